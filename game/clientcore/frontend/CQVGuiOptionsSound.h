#pragma once
// The sound options ("optsound_p"): music, voice-over, effects and movie
// volume sliders that apply while they move, Default, and the button to
// the advanced sound options. A slider whose
// layout maximum is not above 0 counts as one of 100. Game thread only.
#include "CQVGuiButton.h"
#include "CQVGuiLabel.h"
#include "CQVGuiOptionsPanel.h"
#include "CQVGuiSlider.h"

class CQVGuiOptionsSound : public CQVGuiOptionsPanel {
public:
    enum { SLIDER_MUSIC = 0, SLIDER_VO = 1, SLIDER_FX = 2, SLIDER_MOVIE = 3, SLIDER_COUNT = 4 };
    static const uint32_t kDescriptions[SLIDER_COUNT];

    explicit CQVGuiOptionsSound(CQVGuiManager* manager);
    ~CQVGuiOptionsSound() override;
    int HandleInputEvent(int event, int value) override;

    // value / maximum, a maximum of 0 or less counting as 100.
    static float SliderShare(int value, int maximum);
    void SetUpOptions();
    void OnEnterSlider(CQVGuiControl* control);
    void OnExitSlider(CQVGuiControl* control);
    void OnMoveVolumeSlider(CQVGuiControl* control);
    void OnDefault(CQVGuiControl* control) override;
    void OnAdvanced(CQVGuiControl* control);

    CQVGuiSlider m_aSliders[SLIDER_COUNT];
    CQVGuiLabel m_aLabels[SLIDER_COUNT];
    CQVGuiLabel m_cTitle;
    CQVGuiButton m_cBack;
    CQVGuiButton m_cDefault;
    // Opens the advanced sound options.
    CQVGuiButton m_cAdvanced;
    CQVGuiLabel m_aBars[4];
};
