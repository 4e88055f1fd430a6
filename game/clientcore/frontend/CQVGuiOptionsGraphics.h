#pragma once
// The graphics options ("optgraphics_p"): brightness (the gamma ramp, at
// once), shadows, grass and the Psi speed effect, the display-mode list
// (outside play only) and the advanced graphics options. A change of the
// Psi speed effect re-initialises the renderer when the screen closes. A
// slider whose layout maximum is not above 0 counts as one of 100.
// Game thread only.
#include "CQVGuiButton.h"
#include "CQVGuiLabel.h"
#include "CQVGuiOptionsCheckbox.h"
#include "CQVGuiOptionsPanel.h"
#include "CQVGuiSlider.h"

class CQVGuiOptionsGraphics : public CQVGuiOptionsPanel {
public:
    // The description id of the Psi speed box: its text is custom string 1.
    static constexpr uint32_t kDescPsiSpeed = 4294967196u;
    static constexpr uint32_t kDescGamma = 42310;
    static constexpr uint32_t kStrNoModeChangeInPlay = 115761;

    CQVGuiOptionsGraphics(CQVGuiManager* manager, int inGame);
    ~CQVGuiOptionsGraphics() override;
    int HandleInputEvent(int event, int value) override;

    // The gamma of a brightness value on a slider of that maximum.
    static float GammaFor(int value, int maximum);
    void SetUpOptions();
    void OnEnterSlider(CQVGuiControl* control);
    void OnExitSlider(CQVGuiControl* control);
    void OnEnterCheck(CQVGuiControl* control);
    void ShowDisplayMode();
    void OnMoveGammaSlider(CQVGuiControl* control);
    void OnResolution(CQVGuiControl* control);
    void OnShadows(CQVGuiControl* control);
    void OnGrass(CQVGuiControl* control);
    void OnPsiSpeed(CQVGuiControl* control);
    void OnAdvanced(CQVGuiControl* control);
    void OnDefault(CQVGuiControl* control) override;

    int GetReInitialize() const { return m_bReInitialize; }
    int GetInGame() const { return m_bInGame; }

    CQVGuiSlider m_cGamma;
    CQVGuiLabel m_cTitle;
    CQVGuiLabel m_cGammaLabel;
    CQVGuiLabel m_cResolutionLabel;
    CQVGuiButton m_cResolution;
    CQVGuiButton m_cResolutionLeft;
    CQVGuiButton m_cResolutionRight;
    CQVGuiOptionsCheckbox m_cShadows;
    CQVGuiOptionsCheckbox m_cGrass;
    CQVGuiOptionsCheckbox m_cPsiSpeed;
    CQVGuiButton m_cAdvanced;
    CQVGuiButton m_cBack;
    CQVGuiButton m_cDefault;
    CQVGuiLabel m_aBars[4];

protected:
    CQelString DescriptionText(uint32_t stringId) override;

private:
    void ReInitializeRenderer();

    int32_t m_bInGame = 0;
    int32_t m_bReInitialize = 0;
};
