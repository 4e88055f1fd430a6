#pragma once
// The card game's set-up screen ("dorvinsetup_p"), opened by the start of a
// card game: it creates the match's rules engine, deals the opponent its
// hand from its deck row, lets the player build a side deck of exactly ten
// cards from the card types the party owns (restoring the last side deck
// used), asks for the wager in its pop-up when one is offered and, once
// confirmed, stores the side deck in the party table, deals the player's
// hand and hands the engine to the table screen. Quitting reports a lost
// game. Game thread only.
#include <cstdint>

#include "CQVGuiActivatedButton.h"
#include "CQVGuiButton.h"
#include "CQVGuiDorvinCard.h"
#include "CQVGuiDorvinPopup.h"
#include "CQVGuiLabel.h"
#include "CQVGuiMessageBox.h"
#include "CQVGuiPanel.h"
#include "CQVGuiTutorial.h"

class CQVDorvin;
class CQVGuiWagerPopup;

class CQVGuiDorvinStart : public CQVGuiPanel {
public:
    // The grid: 4 rows of 6; slot i is card type i, slot 23 has none.
    static constexpr int kGridRows = 4;
    static constexpr int kGridColumns = 6;
    static constexpr int kGridSlots = kGridRows * kGridColumns;
    static constexpr int kOwnedTypes = 23;
    static constexpr int kSideDeckSlots = 10;
    // Events of the screen's own input.
    static constexpr int kEventToGrid = 53;
    static constexpr int kEventToSideDeck = 54;
    static constexpr int kEventSwitchSide = 186;
    // Talk-table texts.
    static constexpr uint32_t kConfirmStart = 32322;
    static constexpr uint32_t kDeckIncomplete = 38630;
    static constexpr uint32_t kConfirmQuit = 42424;
    static constexpr uint32_t kHelpPages[3] = {38627, 38628, 38629};

    CQVGuiDorvinStart(CQVGuiManager* manager, int wager, int deckRow, int help, uint64_t opponent);
    ~CQVGuiDorvinStart() override;

    void OnPanelAdded() override;
    int HandleInputEvent(int event, int down) override;

    void ShowDisabledButtons();
    void UpdateHelpText(int type);
    // 1 when the type went into the slot (a negative slot: the first empty
    // one).
    int AddChosenCard(int type, int slot);
    int RemoveChosenCard(int slot);

    // Card callbacks.
    void OnChosenCardEntered(CQVGuiControl* control);
    void OnAvailCardEntered(CQVGuiControl* control);
    void HandleMoveCard(CQVGuiControl* control);
    void HandleChosenCardDrop(CQVGuiControl* control);
    void HandleAvailCardDrop(CQVGuiControl* control);
    void HandleAcceptButton(CQVGuiControl* control);
    void ClearSideDeck(CQVGuiControl* control);
    // Message box callbacks (the target is the screen).
    static void HandleStartDialog(void* target, CQVGuiControl* control);
    static void HandleQuitDialog(void* target, CQVGuiControl* control);
    // The shared message box with the quit question (the pop-up asks it too).
    void AskToQuit();

    // The grid slot of a card control, or -1; the side-deck slot, or -1.
    int GridSlotOf(const CQVGuiControl* control) const;
    int SideSlotOf(const CQVGuiControl* control) const;

    CQVGuiLabel m_cTitle;
    CQVGuiDorvinCard m_aAvail[kGridSlots];
    CQVGuiLabel m_aAvailNum[kGridSlots];
    CQVGuiDorvinCard m_aChosen[kSideDeckSlots];
    CQVGuiActivatedButton m_cAccept;
    CQVGuiButton m_cClear;
    CQVGuiLabel m_cLeftText;
    CQVGuiLabel m_cRightText;
    CQVGuiLabel m_cHelpLine;

    // Per card type: the copies not in the side deck; -1 for a type the
    // party does not own.
    int32_t m_anAvailable[kGridSlots];
    CDorvinCard m_aSideDeck[kSideDeckSlots];
    int32_t m_bDeckComplete = 0;
    CQVGuiWagerPopup* m_pWager = nullptr;
    // Owned until the table screen takes it over.
    CQVDorvin* m_pDorvin = nullptr;
    int32_t m_bHelp = 0;
    CQVGuiDorvinCard* m_pLastChosen = nullptr;
    CQVGuiDorvinCard* m_pLastAvail = nullptr;
    CQVGuiDorvinPopup<CQVGuiMessageBox>* m_pConfirm = nullptr;
    CQVGuiDorvinPopup<CQVGuiTutorial>* m_pHelp = nullptr;

private:
    void DimGridCard(int type, int dim);
    void ShowCount(int type);
    void ConnectNeighbours();
    void ShowSharedBox(uint32_t message, int allowCancel, CQVGuiCallback callback);
};
