#pragma once
// A scroll bar: a range (maximum), a visible portion and a position shown
// by two arrows, a track and a thumb. It never changes its own values: its
// owner (a list box) sets them and asks which part a point is on. Vertical
// when taller than wide. Game thread only.
#include <cstdint>

#include "CQVGuiControl.h"
#include "CQVGuiDrawable.h"

class CResRef;

class CQVGuiScrollBar : public CQVGuiControl {
public:
    // Parts HitCheckScrollbar reports.
    enum { kPartNone = 0, kPartFirstArrow = 1, kPartSecondArrow = 2, kPartThumb = 3, kPartBefore = 4, kPartAfter = 5 };

    CQVGuiScrollBar();

    void SetExtent(const CQVGuiExtent& extent) override;
    void Draw(float dt) override;
    CQVGuiScrollBar* AsScrollBar() override { return this; }
    void Load(CResGFF* gff, CResStruct& s) override;
    virtual void Initialize(const CQVGuiExtent& extent, const CQVGuiBorderParams& border, const CResRef& arrow,
                            const CResRef& thumb);
    virtual void Initialize(const CQVGuiExtent& extent, CQVGuiScrollBar* prototype);

    // The maximum, when v is not negative and differs; the lower-arrow flag
    // takes lowerArrowAtMax then. Re-lays out.
    void SetMaxValue(int v, int lowerArrowAtMax);
    // Clamped to 0..maximum; re-lays out.
    void SetCurValue(int v);
    // Below 1 counts as 1 (0 only while the maximum is 0); re-lays out when
    // it changes.
    void SetVisibleValue(int v);
    int GetMaxValue() const { return m_nMaxValue; }
    int GetCurValue() const { return m_nCurValue; }
    int GetVisibleValue() const { return m_nVisibleValue; }
    // Whether the second (down or right) arrow can scroll.
    int GetBottomArrowOn() const;
    // The part under the panel-local point (kPart*).
    int HitCheckScrollbar(int x, int y) const;
    int IsVertical() const { return m_cExtent.m_nHeight > m_cExtent.m_nWidth ? 1 : 0; }
    const CQVGuiExtent& GetThumbExtent() const { return m_cThumb.GetExtent(); }

    int32_t m_nMaxValue = 0;
    int32_t m_nCurValue = 0;
    int32_t m_nVisibleValue = 0;
    // "DRAWMODE" bit 0: only the arrows, each only while it can scroll.
    uint8_t m_bArrowsOnly : 1;
    // The lower arrow is tested against the maximum itself (a list that
    // only scrolls).
    uint8_t m_bLowerArrowAtMax : 1;
    CQVGuiBorder m_cBorder;
    CQVGuiImage m_cThumb;
    CQVGuiImage m_cArrow;
    // The arrows' size after fitting them to the bar.
    int32_t m_nArrowWidth = 0;
    int32_t m_nArrowHeight = 0;

private:
    void LayOut();
    void DrawArrow(int second, float dt);
    CQVGuiExtent m_cArrowRect;
};
