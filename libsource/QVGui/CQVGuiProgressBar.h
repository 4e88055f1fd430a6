#pragma once
// A progress bar: a background border and a progress border filled in
// proportion to current / maximum, from the left (or top) edge or from the
// right (or bottom) one; and the reveal bar, which uncovers an unscaled
// progress border instead of stretching it. Vertical when taller than
// wide. Game thread only.
#include <cstdint>

#include "CQVGuiControl.h"
#include "CQVGuiDrawable.h"

class CQVGuiProgressBar : public CQVGuiControl {
public:
    CQVGuiProgressBar();

    void SetExtent(const CQVGuiExtent& extent) override;
    void Draw(float dt) override;
    CQVGuiProgressBar* AsProgressBar() override { return this; }
    void Load(CResGFF* gff, CResStruct& s) override;
    virtual void Initialize(const CQVGuiExtent& extent, const CQVGuiBorderParams& background,
                            const CQVGuiBorderParams& progress);
    virtual void Initialize(const CQVGuiExtent& extent, CQVGuiProgressBar* prototype);

    // Taken when not negative and different; re-lays out.
    void SetMaxValue(int v);
    // Clamped to 0..maximum; re-lays out when it changes.
    void SetCurValue(int v);
    int GetMaxValue() const { return m_nMaxValue; }
    int GetCurValue() const { return m_nCurValue; }
    int IsVertical() const { return m_cExtent.m_nHeight > m_cExtent.m_nWidth ? 1 : 0; }

    int32_t m_nMaxValue = 0;
    int32_t m_nCurValue = 0;
    // "STARTFROMLEFT": the fill grows from the left (top) edge, else from
    // the right (bottom) one.
    uint8_t m_bStartFromLeft : 1;
    CQVGuiBorder m_cBackground;
    CQVGuiBorder m_cProgress;

protected:
    // The filled share of length: trunc(current / maximum * length).
    int FilledLength(int length) const;
};

class CQVGuiProgressBarReveal : public CQVGuiProgressBar {
public:
    void SetExtent(const CQVGuiExtent& extent) override;
    void Draw(float dt) override;

    // The part of the extent that shows the progress border.
    CQVGuiExtent m_cReveal;
};
