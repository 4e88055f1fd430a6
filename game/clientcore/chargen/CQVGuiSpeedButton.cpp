/*
 * Each press fires one event and arms a countdown; Draw then runs it down by the frame time and
 * fires the repeats, but only while this button holds the manager's mouse capture.
 */
#include "CQVGuiSpeedButton.h"

#include "CQVGuiManager.h"

void CQVGuiSpeedButton::HandleLMouseDown() {
    m_bDirection = 1;
    CQVGuiButton::HandleLMouseDown();
    HandleInputEvent(kEventRepeatLeft, 1);
    m_fCountdown = m_fFirstDelay;
}

void CQVGuiSpeedButton::HandleRMouseDown() {
    m_bDirection = 0;
    CQVGuiButton::HandleRMouseDown();
    HandleInputEvent(kEventRepeatRight, 1);
    m_fCountdown = m_fFirstDelay;
}

void CQVGuiSpeedButton::Draw(float seconds) {
    CQVGuiButton::Draw(seconds);
    CQVGuiManager* manager = GetManager();
    if (manager == nullptr || manager->GetCapturedObject() != this || !(m_fRepeatInterval > 0.0f))
        return;
    m_fCountdown -= seconds;
    // One long frame can owe several repeats: 0.5 left less 1.0 gives -0.5, and an interval of 0.2
    // then fires three times, ending at 0.1.
    while (m_fCountdown < 0.0f) {
        const float next = m_fCountdown + m_fRepeatInterval;
        // An interval too small to move the countdown would never end.
        if (next == m_fCountdown)
            break;
        m_fCountdown = next;
        HandleInputEvent(m_bDirection ? kEventRepeatLeft : kEventRepeatRight, 1);
    }
}
