#pragma once
// The auto-pause options ("optautopause_p"): six check boxes for the
// situations that pause the game. The marks go into the options when the
// screen closes; Default sets the auto-pause defaults at once. Adding the
// screen leaves the mouse camera-rotation toggle alone. Game thread only.
#include "CQVGuiButton.h"
#include "CQVGuiLabel.h"
#include "CQVGuiOptionsCheckbox.h"
#include "CQVGuiOptionsPanel.h"

class CQVGuiInGameAutoPause : public CQVGuiOptionsPanel {
public:
    static constexpr int kBoxCount = 6;
    // Check box k shows bit kFirstBit + k of the feedback and auto-pause word.
    static constexpr int kFirstBit = 11;
    static const uint32_t kDescriptions[kBoxCount];

    explicit CQVGuiInGameAutoPause(CQVGuiManager* manager);
    ~CQVGuiInGameAutoPause() override;
    int HandleInputEvent(int event, int value) override;
    int ShouldFreeMouseOnAdd() override { return 0; }

    void SetupOptions();
    void SaveRows() override;
    void OnDefault(CQVGuiControl* control) override;

    // CB_ENDROUND, CB_ENEMYSIGHTED, CB_MINESIGHTED, CB_PARTYKILLED,
    // CB_ACTIONMENU, CB_TRIGGERS.
    CQVGuiOptionsCheckbox m_aBoxes[kBoxCount];
    CQVGuiLabel m_cTitle;
    CQVGuiButton m_cDefault;
    CQVGuiButton m_cBack;
    CQVGuiLabel m_aBars[4];
};
