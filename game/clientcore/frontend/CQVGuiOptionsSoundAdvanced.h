#pragma once
// The advanced sound options ("optsoundadv_p"): the environmental-audio
// level (up to the best the sound engine offers, at most 3) and software
// mixing. The choices are held until Back, which applies them, restarts
// the sound engine and writes "EAX" and "Force Software" to the settings
// file; Cancel drops them. Game thread only.
#include "CQVGuiButton.h"
#include "CQVGuiLabel.h"
#include "CQVGuiOptionsCheckbox.h"
#include "CQVGuiOptionsPanel.h"

class CQVGuiOptionsSoundAdvanced : public CQVGuiOptionsPanel {
public:
    static constexpr uint32_t kDescSoftware = 48718;
    static constexpr uint32_t kDescLevel = 48719;

    explicit CQVGuiOptionsSoundAdvanced(CQVGuiManager* manager);
    ~CQVGuiOptionsSoundAdvanced() override;
    int HandleInputEvent(int event, int value) override;

    // The talk-table text of a level.
    static uint32_t LevelText(int level);
    // min(the sound engine's best level, 3).
    static int TopLevel();
    void SetUpOptions();
    void SetNewOptions();
    void SetEAXText();
    void EnableEAXControls(int enable);
    void OnForceSoftware(CQVGuiControl* control);
    void OnEnterOption(CQVGuiControl* control);
    void OnEAXLeft(CQVGuiControl* control);
    void OnEAXRight(CQVGuiControl* control);
    void OnDefault(CQVGuiControl* control) override;
    void OnDiscardChanges(CQVGuiControl* control);

    int GetPendingLevel() const { return m_nLevel; }
    int GetPendingSoftware() const { return m_bSoftware; }
    int GetChanged() const { return m_bChanged; }

    CQVGuiOptionsCheckbox m_cSoftware;
    CQVGuiButton m_cLevel;
    CQVGuiButton m_cLevelRight;
    CQVGuiButton m_cLevelLeft;
    CQVGuiLabel m_cTitle;
    CQVGuiButton m_cBack;
    CQVGuiButton m_cDefault;
    CQVGuiButton m_cCancel;
    CQVGuiLabel m_aBars[4];

private:
    void WriteSetting(const char* key, int value);

    int32_t m_nLevel = 0;
    int32_t m_bSoftware = 0;
    int32_t m_bChanged = 0;
    int32_t m_bDiscard = 0;
};
