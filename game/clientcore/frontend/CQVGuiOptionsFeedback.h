#pragma once
// The feedback options ("optfeedback_p"): a list of eight check boxes, each
// one bit of the options' feedback word, changed at once; Default restores
// the feedback defaults. Game thread only.
#include "CQVGuiButton.h"
#include "CQVGuiLabel.h"
#include "CQVGuiListBox.h"
#include "CQVGuiOptionsPanel.h"

class CQVGuiOptionsFeedback : public CQVGuiOptionsPanel {
public:
    static constexpr int kRowCount = 8;
    struct Row {
        uint32_t caption;
        uint32_t description;
        int bit;
        CQVGuiEventFn callback;
    };
    // Caption, description, bit of the feedback word and callback of each row.
    static const Row kRows[kRowCount];

    explicit CQVGuiOptionsFeedback(CQVGuiManager* manager);
    ~CQVGuiOptionsFeedback() override;
    int HandleInputEvent(int event, int value) override;

    void PopulateOptionsListbox();
    void SetUpOptions();
    void OnHide(CQVGuiControl* control);
    void OnTutorial(CQVGuiControl* control);
    void OnSubtitles(CQVGuiControl* control);
    void OnMiniMap(CQVGuiControl* control);
    void OnFloaty(CQVGuiControl* control);
    void OnSummary(CQVGuiControl* control);
    void OnHideInGameGUI(CQVGuiControl* control);
    void OnEnableToolTips(CQVGuiControl* control);
    void OnDefault(CQVGuiControl* control) override;

    CQVGuiListBox m_cOptions;
    CQVGuiLabel m_cTitle;
    CQVGuiButton m_cBack;
    CQVGuiButton m_cDefault;
    CQVGuiLabel m_aBars[3];

private:
    void FlipRow(CQVGuiControl* control, int row);
};
