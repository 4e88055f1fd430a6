#pragma once
// The demo screen ("demo_p"): one full-screen image, with an optional
// talk-table text, that a script shows for a time. Input is ignored for the
// duration; the first event after it dismisses the screen with a
// one-second fade from black, and at twice the duration it closes by
// itself. While it is active no global fade can start. Game thread only.
#include <cstdint>

#include "CQVGuiLabel.h"
#include "CQVGuiPanel.h"

class CResRef;

class CQVDemoScreen : public CQVGuiPanel {
public:
    // stringRef 0: no text; a non-zero textX or textY replaces the text
    // label's position.
    explicit CQVDemoScreen(CQVGuiManager* manager, uint32_t durationMs = 0, uint32_t stringRef = 0, int textX = 0,
                           int textY = 0);
    ~CQVDemoScreen() override;

    // The background image; the clock starts again.
    void SetImage(const CResRef& image);
    void Update(float dt) override;
    int HandleInputEvent(int event, int value) override;

    CQVGuiLabel m_cText;
    uint32_t m_nStartTime = 0;
    uint32_t m_nDuration = 0;
    int32_t m_bActive = 1;

private:
    // Ends the screen: inactive, the fade from black, the in-game GUI
    // hides it.
    void Finish();
};
