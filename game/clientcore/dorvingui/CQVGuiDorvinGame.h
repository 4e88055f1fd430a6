#pragma once
// The card game table ("dorvingame_p"): the full-screen panel on which a
// match is played against the computer opponent. It owns the prepared rules
// engine (both hands dealt) and runs the match as a timed sequence stepped
// from its drawing: the player's and the opponent's turns alternate, the
// player draws, plays, flips and changes hand cards, ends the turn or
// stands, help pages show when help is on, each set's result is announced
// and the first side to win three sets takes the match, which is reported
// to the client application. Game thread only.
#include <cstdint>

#include "CDorvinCard.h"
#include "CQVGuiActivatedButton.h"
#include "CQVGuiButton.h"
#include "CQVGuiDorvinCard.h"
#include "CQVGuiDorvinPopup.h"
#include "CQVGuiLabel.h"
#include "CQVGuiMessageBox.h"
#include "CQVGuiPanel.h"
#include "CQVGuiTutorial.h"

class CQVDorvin;

class CQVGuiDorvinGame : public CQVGuiPanel {
public:
    static constexpr int kBoard = 9;
    static constexpr int kHand = 4;
    static constexpr int kSetsToWin = 3;
    static constexpr int kAchievementNineCards = 32;
    // The sequence's states.
    enum : int {
        kStartSet = 0,
        kPlayerTurn = 1,
        kPlayerDraw = 2,
        kPlayerWait = 3,
        kPlayerPlayed = 4,
        kPlayerTurnEnd = 5,
        kOpponentTurn = 6,
        kOpponentStep = 7,
        kAfterTurn = 8,
        kAnnounce = 9,
        kWaitEndOfSet = 10,
        kNextSet = 11,
        kMatchOver = 12,
    };
    // Help-shown flags.
    enum : int {
        kShownFirstDraw = 0x02,
        kShownOpponentTurn = 0x04,
        kShownOpening = 0x08,
        kShownTwenty = 0x10
    };
    // Help pages and texts.
    enum : uint32_t {
        kPageOpening1 = 38631,
        kPageOpening2 = 38632,
        kPageFirstDraw = 38633,
        kPageSideCards = 38636,
        kPageSideCardsLast = 38644,
        kPageStand = 38640,
        kPageEndTurn = 38641,
        kPagePlaySide = 38642,
        kPageOpponentTurn = 38645,
        kPageTwenty = 38646,
        kPageBust = 38647,
        kPageNextSet = 38648,
        kPageMatchOver = 38649,
        kTextPlaySide = 32330,
        kTextEndTurn = 32332,
        kTextStand = 32333,
        kTextNextSetCancel = 38625,
        kMsgWinSet = 32334,
        kMsgLoseSet = 32335,
        kMsgWinMatch = 32336,
        kMsgLoseMatch = 32337,
        kMsgTie = 32338,
        kMsgForfeit = 42425,
    };

    CQVGuiDorvinGame(CQVGuiManager* manager, CQVDorvin* game, int help, uint64_t opponent);
    ~CQVGuiDorvinGame() override;

    void OnPanelAdded() override;
    void Draw(float dt) override;
    int HandleInputEvent(int event, int down) override;

    // One step of the match; 1 to step again at once.
    int DoGameSequence();
    void RefreshDisplay();
    void StartNewGame();
    void SetHandEnabled(int enable);
    void ReconnectSidedeckButtons();

    void HandleHandcardAction(CQVGuiControl* control);
    void HandleHandCardDrop(CQVGuiControl* control);
    void HandleHandCardDoubleClick(CQVGuiControl* control);
    void HandleHandCardRightClick(CQVGuiControl* control);
    void HandleFlipButtons(CQVGuiControl* control);
    void HandleChangeButtons(CQVGuiControl* control);
    void HandleContinue(CQVGuiControl* control);
    void HandleStand(CQVGuiControl* control);
    void HandleForfeitButton(CQVGuiControl* control);
    static void HandleQuitDialog(void* target, CQVGuiControl* control);
    static void HandleEndDialog(void* target, CQVGuiControl* control);
    static void HandleTutorialClose(void* target, CQVGuiControl* control);
    void HandlePlayHandCard(int slot);
    void HandleFlipHandCard(int slot);
    void HandleChangeHandCard(int slot);

    CQVDorvin* GetGame() const { return m_pGame; }

    CQVGuiLabel m_cPlayerName;
    CQVGuiLabel m_cOpponentName;
    CQVGuiLabel m_cPlayerTotal;
    CQVGuiLabel m_cOpponentTotal;
    CQVGuiLabel m_cPlayerSideDeck;
    CQVGuiLabel m_cOpponentSideDeck;
    CQVGuiLabel m_cPlayerTurn;
    CQVGuiLabel m_cOpponentTurn;
    CQVGuiLabel m_aPlayerScore[kSetsToWin];
    CQVGuiLabel m_aOpponentScore[kSetsToWin];
    CQVGuiLabel m_cFlipIcon;
    CQVGuiLabel m_cFlipLegend;
    CQVGuiLabel m_cChangeIcon;
    CQVGuiLabel m_cChangeLegend;
    CQVGuiDorvinCard m_aPlayerBoard[kBoard];
    CQVGuiDorvinCard m_aOpponentBoard[kBoard];
    CQVGuiDorvinCard m_aPlayerHand[kHand];
    CQVGuiDorvinCard m_aOpponentHand[kHand];
    CQVGuiButton m_aFlip[kHand];
    CQVGuiButton m_aChange[kHand];
    CQVGuiActivatedButton m_cEndTurn;
    CQVGuiActivatedButton m_cStand;
    CQVGuiButton m_cForfeit;
    CQVGuiDorvinPopup<CQVGuiMessageBox>* m_pEndOfSet = nullptr;
    CQVGuiDorvinPopup<CQVGuiTutorial>* m_pHelp = nullptr;

    // The result sound of the set just decided, played once when announced.
    const char* m_pszResultSound = nullptr;
    int32_t m_nState = kStartSet;
    float m_fTimer = -1.0f;
    int32_t m_nHelpShown = 0;
    int32_t m_nPendingSideCard = -1;
    int32_t m_bPlayerOpens = 1;
    int32_t m_bHelp = 0;
    uint64_t m_oidOpponent;

private:
    void PlaySound(const char* name);
    void PlayGui(int index);
    // The player is made standing when the opponent already loses to them.
    void TurnCheck();
    void RefreshFocus();
    void EndMatch();
    void ShowPage(uint32_t page, uint32_t okText, uint32_t cancelText);
    void ShowPages(const uint32_t* pages, int count);
    int PlayerHandSlotOf(const CQVGuiControl* control) const;
    int ButtonSlotOf(const CQVGuiControl* control, const CQVGuiButton* buttons) const;
    void ShowLight(CQVGuiLabel& label, const char* texture);
    int32_t m_bEnded = 0;

    CQVDorvin* m_pGame;
};
