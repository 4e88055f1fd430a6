#pragma once
// A card game button shown in gold while enabled and in the disabled text
// colour while not, which can flash for 0.8 seconds (three pulses towards
// the flash colour) to draw the eye. A screen starts a flash by setting the
// flash time to kFlashSeconds and the flash colour. Game thread only.
#include "CQVGuiButton.h"
#include "Vector.h"

class CQVGuiActivatedButton : public CQVGuiButton {
public:
    static constexpr float kFlashSeconds = 0.8f;

    CQVGuiActivatedButton();
    ~CQVGuiActivatedButton() override;

    void Draw(float dt) override;
    void SetEnabled(int enabled) override;

    // Seconds of flashing left; below 0 when not flashing.
    float m_fFlashTime = -1.0f;
    Vector m_vFlashColour{0.0f, 0.0f, 0.0f};

private:
    void ShowColour(const Vector& colour);
};
