#pragma once
// Full-screen still images, each shown for at least the display time and
// faded in and out over a quarter second: the intro's legal notice. Works
// synchronously: SetImage waits, fades and draws frames itself. Takes no
// input. Game thread only.
#include <cstdint>

#include "CQelString.h"
#include "CQVGuiPanel.h"

class CQVGuiLegalScreen : public CQVGuiPanel {
public:
    static constexpr uint32_t kFadeMs = 250;
    static constexpr uint32_t kWaitSleepMs = 50;
    static constexpr uint32_t kFadeSleepMs = 20;

    CQVGuiLegalScreen(CQVGuiManager* manager, uint32_t displayMs);

    // Ends the image shown (waiting out its display time, fading it out),
    // then shows the named one, fading it in; an empty or invalid name ends
    // the sequence on a blank, transparent panel.
    void SetImage(const CQelString& name);
    const CQelString& GetImage() const { return m_sImage; }
    uint32_t GetDisplayTime() const { return m_nDisplayMs; }
    // When the current image was shown (low-resolution timer).
    uint32_t GetShownTime() const { return m_nShownMs; }

    // Images shown by every legal screen of the run.
    static inline int s_nImagesShown = 0;

private:
    // Moves the alpha towards target by the time elapsed, drawing a frame
    // at each step.
    void Fade(float target);

    uint32_t m_nDisplayMs;
    uint32_t m_nShownMs = 0;
    int32_t m_bShown = 0;
    CQelString m_sImage;
};
