#pragma once
// The gameplay options ("optgameplay_p"): the difficulty (a row of
// "difficultyopt", the table's last row never offered), six switches of
// the options' gameplay flags, Default, and the openers of the key-mapping
// and mouse screens. Every change goes into the options at once.
// Game thread only.
#include "CQVGuiButton.h"
#include "CQVGuiLabel.h"
#include "CQVGuiOptionsCheckbox.h"
#include "CQVGuiOptionsPanel.h"
#include "CQVGuiSlider.h"

class CQVGuiInGameGameplay : public CQVGuiOptionsPanel {
public:
    static constexpr int kSwitchCount = 6;
    static constexpr uint32_t kDescDifficulty = 42265;
    static constexpr uint32_t kDescMouse = 48720;
    static constexpr uint32_t kDescKeyMap = 48723;
    // The description of each switch, in flag-bit order.
    static const uint32_t kSwitchDescriptions[kSwitchCount];

    explicit CQVGuiInGameGameplay(CQVGuiManager* manager);
    ~CQVGuiInGameGameplay() override;
    int HandleInputEvent(int event, int value) override;

    // The highest difficulty offered by a table of rows rows: rows - 2, at
    // least 0.
    static int HighestDifficulty(int rows);
    void SetUpOptions();
    void SetDifficultyText();
    int GetDifficulty() const { return m_nDifficulty; }

    void OnDifficultyLeft(CQVGuiControl* control);
    void OnDifficultyRight(CQVGuiControl* control);
    void OnEnterDiff(CQVGuiControl* control);
    void OnExitDiff(CQVGuiControl* control);
    void OnAutoLevelUp(CQVGuiControl* control);
    void OnInvertCam(CQVGuiControl* control);
    void OnAutoSave(CQVGuiControl* control);
    void OnReverse(CQVGuiControl* control);
    void OnReverseIngame(CQVGuiControl* control);
    void OnCombatMovement(CQVGuiControl* control);
    void OnKeyMap(CQVGuiControl* control);
    void OnMouse(CQVGuiControl* control);
    void OnDefault(CQVGuiControl* control) override;

    CQVGuiButton m_cDifficulty;
    CQVGuiButton m_cDiffLeft;
    CQVGuiButton m_cDiffRight;
    // CB_LEVELUP, CB_INVERTCAM, CB_AUTOSAVE, CB_REVERSE, CB_REVERSE_INGAME,
    // CB_DISABLEMOVE: flag bits 0 to 5.
    CQVGuiOptionsCheckbox m_aSwitches[kSwitchCount];
    CQVGuiLabel m_cTitle;
    CQVGuiSlider m_cSensitivity;
    CQVGuiLabel m_cSensitivityLabel;
    CQVGuiButton m_cBack;
    CQVGuiButton m_cDefault;
    CQVGuiButton m_cKeyMap;
    CQVGuiButton m_cMouse;
    CQVGuiLabel m_aBars[4];

private:
    static int DifficultyRows();
    void FlipBit(CQVGuiControl* control, int bit);
    void Open(CQVGuiPanel* screen);

    int32_t m_nDifficulty = 0;
};
