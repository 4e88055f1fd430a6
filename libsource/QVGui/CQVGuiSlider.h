#pragma once
// A slider: an integer value 0..maximum that the player changes with the
// direction keys, the wheel, clicks on the track or by dragging the thumb.
// Vertical when taller than wide. Game thread only.
#include <cstdint>

#include "CQVGuiControl.h"
#include "CQVGuiDrawable.h"

class CResRef;

class CQVGuiSlider : public CQVGuiNavigable {
public:
    enum { kPartNone = 0, kPartThumb = 1, kPartBefore = 2, kPartAfter = 3 };
    static constexpr int kEventWheelUp = 500;
    static constexpr int kEventWheelDown = 501;

    void SetExtent(const CQVGuiExtent& extent) override;
    int HandleMouseCapturedMovement(int x, int y) override;
    void HandleLMouseDown() override;
    void Draw(float dt) override;
    int HandleInputEvent(int event, int value) override;
    CQVGuiSlider* AsSlider() override { return this; }
    void Load(CResGFF* gff, CResStruct& s) override;
    virtual void Initialize(const CQVGuiExtent& extent, const CQVGuiBorderParams& border,
                            const CQVGuiBorderParams& highlight, const CResRef& thumb);
    virtual void Initialize(const CQVGuiExtent& extent, CQVGuiSlider* prototype);

    // Clamped to 0..maximum; re-lays out.
    void SetCurValue(int v);
    // Taken when not negative; the value is clamped into the new range.
    void SetMaxValue(int v);
    int GetCurValue() const { return m_nCurValue; }
    int GetMaxValue() const { return m_nMaxValue; }
    // The part under the panel-local point (kPart*).
    int HitCheckSlider(int x, int y) const;
    int IsVertical() const { return m_cExtent.m_nHeight > m_cExtent.m_nWidth ? 1 : 0; }

    int32_t m_nPressedPart = kPartNone;
    int32_t m_nMaxValue = 0;
    int32_t m_nCurValue = 0;
    // The GUI sound a key or wheel step that changes the value plays.
    int8_t m_nChangeSound = 1;
    CQVGuiBorder m_cBorder;
    CQVGuiBorder m_cHilight;
    CQVGuiImage m_cThumb;

private:
    void LayOutThumb();
};
