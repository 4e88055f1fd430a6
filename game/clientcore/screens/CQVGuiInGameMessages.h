#pragma once
// The messages screen ("messages_p"): the in-game GUI's histories in four
// views (0 conversation, 1 feedback, 2 combat, 3 the party leader's good
// and bad effects). Each history list shows at most 64 rows, built once
// and reused; the view shown last is kept by the in-game GUI. Game thread
// only.
#include <cstdint>

#include "CGuiInGame.h"
#include "CQVGuiButton.h"
#include "CQVGuiLabel.h"
#include "CQVGuiListBox.h"
#include "CQVGuiPanel.h"

class CQVGuiInGameMessages : public CQVGuiPanel {
public:
    static constexpr int kRows = 64;
    enum { kViewDialog = 0, kViewFeedback = 1, kViewCombat = 2, kViewEffects = 3 };
    // The feedback type of the line the hidden sequence appends.
    static constexpr uint32_t kHiddenLineType = 128;

    explicit CQVGuiInGameMessages(CQVGuiManager* manager);
    ~CQVGuiInGameMessages() override;

    int HandleInputEvent(int event, int value) override;
    void OnPanelAdded() override;

    // Fill the three history lists with their first count lines (at most
    // 64), the newest selected.
    void AddMessages(const CGuiInGameMessage* lines, int count);
    void AddDialogMessages(const CGuiInGameDialogMessage* lines, int count);
    void AddCombatMessages(const CGuiInGameMessage* lines, int count);
    void ShowDialogMessages();
    void ShowFeedbackMessages();
    void ShowCombatMessages();
    void ShowEffects();
    void ChangeMessageDisplay(CQVGuiControl* control);
    void SetNewFilter();
    // Fills the lists from the in-game GUI's three histories.
    void UpdateFromHistory(const CGuiInGame& gui);

    // The hidden sequence's position, process-wide; the sequence sets the
    // input layer's hidden camera mode (g_nHSMode).
    static uint32_t s_nHiddenPosition;
    // The text the sequence appends, unscrambled.
    static CQelString HiddenText();

    CQVGuiListBox m_cFeedbackList;
    CQVGuiListBox m_cDialogList;
    CQVGuiListBox m_cCombatList;
    CQVGuiListBox m_cGoodEffectsList;
    CQVGuiListBox m_cBadEffectsList;
    CQVGuiLabel m_cTitle;
    CQVGuiLabel m_cGoodCaption;
    CQVGuiLabel m_cBadCaption;
    CQVGuiButton m_cExitButton;
    CQVGuiLabel m_aBars[6];
    CQVGuiButton m_aViewButtons[4];
    CQVGuiLabel m_cFilterCaption;
    CQVGuiLabelHilight* m_pFeedbackRows = nullptr;
    CQVGuiLabelHilight* m_pDialogRows = nullptr;
    CQVGuiLabelHilight* m_pCombatRows = nullptr;
    uint32_t m_nRequestedView = 0;

private:
    void FillList(CQVGuiListBox& list, CQVGuiLabelHilight* rows, int count, const CQelString* texts,
                  const uint8_t* colours);
    // The feedback and combat histories: their lines with their colours.
    void FillHistoryList(CQVGuiListBox& list, CQVGuiLabelHilight* rows, const CGuiInGameMessage* lines, int count);
    void ShowHistoryView(int view);
    void ColourViewButtons(int highlighted);
    void ShowView(int view);
    void SetRememberedView(int view);
    int RememberedView() const;
};
