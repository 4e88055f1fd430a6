#pragma once
// The options menu of the title screen ("optionsmain_p"): five buttons
// open the gameplay, feedback, auto-pause, graphics and sound screens, the
// description box explains the button under the focus, and Back (or the
// cancel input) closes the menu and writes the settings file once.
// Game thread only.
#include "CQVGuiButton.h"
#include "CQVGuiLabel.h"
#include "CQVGuiOptionsPanel.h"

class CQVGuiOptionsMain : public CQVGuiOptionsPanel {
public:
    static constexpr uint32_t kDescGameplay = 42273;
    static constexpr uint32_t kDescFeedback = 136314;
    static constexpr uint32_t kDescAutopause = 42275;
    static constexpr uint32_t kDescGraphics = 48687;
    static constexpr uint32_t kDescSound = 48688;

    explicit CQVGuiOptionsMain(CQVGuiManager* manager);
    ~CQVGuiOptionsMain() override;
    int HandleInputEvent(int event, int value) override;

    void OnGameplayOpt(CQVGuiControl* control);
    void OnFeedbackOpt(CQVGuiControl* control);
    void OnAutopauseOpt(CQVGuiControl* control);
    void OnGraphicsOpt(CQVGuiControl* control);
    void OnSoundOpt(CQVGuiControl* control);

    CQVGuiLabel m_cTitle;
    CQVGuiButton m_cGameplay;
    CQVGuiButton m_cFeedback;
    CQVGuiButton m_cAutopause;
    CQVGuiButton m_cGraphics;
    CQVGuiButton m_cSound;
    CQVGuiButton m_cBack;
    CQVGuiLabel m_aBars[3];

private:
    void Open(CQVGuiControl* control, CQVGuiPanel* screen);
};
