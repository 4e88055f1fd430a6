#pragma once
// The mouse options ("optmouse_p"): the sensitivity slider and the check
// box that swaps the mouse buttons. The sensitivity changes the options at
// once; the swap is also written to the settings file at each toggle.
// Game thread only.
#include "CQVGuiButton.h"
#include "CQVGuiLabel.h"
#include "CQVGuiOptionsCheckbox.h"
#include "CQVGuiOptionsPanel.h"
#include "CQVGuiSlider.h"

class CQVGuiOptionsMouse : public CQVGuiOptionsPanel {
public:
    static constexpr uint32_t kDescSensitivity = 48721;
    static constexpr uint32_t kDescReverse = 48722;

    explicit CQVGuiOptionsMouse(CQVGuiManager* manager);
    ~CQVGuiOptionsMouse() override;
    int HandleInputEvent(int event, int value) override;

    void SetUpOptions();
    void OnMoveMouseSenSlider(CQVGuiControl* control);
    void OnEnterSlider(CQVGuiControl* control);
    void OnExitSlider(CQVGuiControl* control);
    void OnRevMouseButtons(CQVGuiControl* control);
    void OnEnterRevMouseButtons(CQVGuiControl* control);
    void OnDefault(CQVGuiControl* control) override;

    CQVGuiSlider m_cSensitivity;
    CQVGuiLabel m_cSensitivityLabel;
    CQVGuiOptionsCheckbox m_cReverse;
    CQVGuiLabel m_cTitle;
    CQVGuiButton m_cBack;
    CQVGuiButton m_cDefault;
    CQVGuiLabel m_aBars[4];
};
