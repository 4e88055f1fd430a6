#pragma once
// A button that repeats its action while held: a left press sends event
// 90710 at once, again after the first delay and then once per repeat
// interval until the mouse is released; a right press does the same with
// 90711. The owning screen registers those events. An interval of 0 or
// less does not repeat. Game thread only.
#include <cstdint>

#include "CQVGuiButton.h"

class CQVGuiSpeedButton : public CQVGuiButton {
public:
    static constexpr int kEventRepeatLeft = 90710;
    static constexpr int kEventRepeatRight = 90711;

    void HandleLMouseDown() override;
    void HandleRMouseDown() override;
    void Draw(float seconds) override;

    float m_fRepeatInterval = 0.2f;
    float m_fFirstDelay = 0.5f;
    float m_fCountdown = 0.0f;
    // 1 after a left press, 0 after a right press.
    int32_t m_bDirection = 1;
};
