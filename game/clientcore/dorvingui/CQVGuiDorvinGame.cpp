/*
 * Runs a match on screen as a state machine over the rules object. Draw counts down a timer and,
 * when none is running and no box lies on top, calls DoGameSequence, which draws cards, steps the
 * computer player and judges the set. Button, card and popup callbacks change the rules object or
 * move m_nState, and the sequence picks that up on a later frame. RefreshDisplay copies the rules
 * object to the controls, so a change to cards, standing flags or state needs a call to it to
 * show.
 */
#include "CQVGuiDorvinGame.h"

#include "CClientQelAppInternal.h"
#include "CGuiInGame.h"
#include "CQVCCreatureStatsServices.h"
#include "CQVDorvin.h"
#include "CQVGuiManager.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQelSound.h"
#include "CResRef.h"
#include "CServerQelAppInternal.h"
#include "OrvekFloatingButtonIcon.h"
#include "QVScreenServices.h"

namespace {

using DvnTableFn = CQVGuiEventFn;

constexpr float kDvnTableDim = 0.667f;
constexpr int kDvnTableFullScreenBG = 2;
constexpr uint8_t kDvnTableSoundGroup = 11;
constexpr int kDvnTableTallTextAlignment = 10;
// The counts of these three arrays are written out again as 5, 3 and 2 where ShowPages is called,
// so change both together.
constexpr uint32_t kDvnSidePagesAfterDraw[] = {38634, 38635, 38636, 38643, 38644};
constexpr uint32_t kDvnTurnPages[] = {38637, 38638, 38639};
constexpr uint32_t kDvnOpeningPages[] = {CQVGuiDorvinGame::kPageOpening1, CQVGuiDorvinGame::kPageOpening2};

const char kDvnStartTurn[] = "mgs_startturn";
const char kDvnDrawMain[] = "mgs_drawmain";
const char kDvnPlaySide[] = "mgs_playside";
const char kDvnWarnBust[] = "mgs_warnbust";
const char kDvnLightOn[] = "dv_playerliteon";
const char kDvnLightOff[] = "DV_PLAYERLITEOFF";
const char kDvnSetLight[] = "dv_rounds_on";

// Null without a server, for kNoObject or when the lookup finds nothing, so callers test the
// result.
CQVSCreature* DvnTableCreature(uint64_t id) {
    CServerQelAppInternal* server = CServerQelAppInternal::s_pInternal;
    return server != nullptr && id != CQVDorvin::kNoObject ? server->GetCreatureByGameObjectID(id) : nullptr;
}

CQVSCreature* DvnTablePlayer() {
    CServerQelAppInternal* server = CServerQelAppInternal::s_pInternal;
    return server != nullptr ? DvnTableCreature(server->GetPlayerCreatureId()) : nullptr;
}

// The creature's full name with the talk-table tokens of its gender; empty
// without a creature.
CQelString DvnTableName(CQVSCreature* creature) {
    if (creature == nullptr || creature->m_pStats == nullptr)
        return CQelString();
    CQelString name = creature->m_pStats->GetFullName();
    QVScreenParse(name, creature);
    return name;
}

// A change card takes both kinds of button: flip for its sign and change for its value.
bool DvnTableCanFlip(int type) {
    return CDorvinCard::IsSignSwitchable(type) || type == CDorvinCard::kChange;
}

// Sign and value count too, since flipping or changing a card alters its text while the type stays
// the same.
bool DvnTableSameCard(const CDorvinCard& a, const CDorvinCard& b) {
    return a.m_nType == b.m_nType && a.m_nSign == b.m_nSign && a.m_nValue == b.m_nValue;
}

void DvnTableShade(CQVGuiDorvinCard& card, float shade) {
    card.m_cBorder.m_cParams.m_vColor = Vector(shade, shade, shade);
    card.m_cLabel.m_cText.m_cParams.SetColor(Vector(shade, shade, shade));
}

}  // namespace

// Takes over the game object, which the destructor deletes, but does not touch its contents yet;
// play starts in OnPanelAdded. The InitControl calls have to stay between StartLoadFromLayout and
// StopLoadFromLayout.
CQVGuiDorvinGame::CQVGuiDorvinGame(CQVGuiManager* manager, CQVDorvin* game, int help, uint64_t opponent)
    : CQVGuiPanel(manager), m_oidOpponent(opponent), m_pGame(game) {
    m_pEndOfSet = new CQVGuiDorvinPopup<CQVGuiMessageBox>(manager);
    m_pHelp = new CQVGuiDorvinPopup<CQVGuiTutorial>(manager);
    m_bHelp = help;
    m_pHelp->m_bEnabled = help;
    m_pEndOfSet->SetAllowCancel(0);
    StartLoadFromLayout(CResRef("dorvingame_p"), 1, 1);
    InitControl(m_cPlayerName, CQelString("LBL_PLRNAME"), 1, 1);
    InitControl(m_cOpponentName, CQelString("LBL_NPCNAME"), 1, 1);
    InitControl(m_cPlayerTotal, CQelString("LBL_PLRTOTAL"), 1, 1);
    InitControl(m_cOpponentTotal, CQelString("LBL_NPCTOTAL"), 1, 1);
    InitControl(m_cPlayerSideDeck, CQelString("LBL_PLRSIDEDECK"), 1, 1);
    InitControl(m_cOpponentSideDeck, CQelString("LBL_NPCSIDEDECK"), 1, 1);
    InitControl(m_cPlayerTurn, CQelString("LBL_PLRTURN"), 1, 1);
    InitControl(m_cOpponentTurn, CQelString("LBL_NPCTURN"), 1, 1);
    for (int i = 0; i < kSetsToWin; ++i) {
        CQelString tag;
        tag.Format("LBL_PLRSCORE%d", i);
        InitControl(m_aPlayerScore[i], tag, 1, 1);
        tag.Format("LBL_NPCSCORE%d", i);
        InitControl(m_aOpponentScore[i], tag, 1, 1);
    }
    InitControl(m_cFlipIcon, CQelString("LBL_FLIPICON"), 1, 1);
    InitControl(m_cFlipLegend, CQelString("LBL_FLIPLEGEND"), 1, 1);
    InitControl(m_cChangeIcon, CQelString("LBL_CHANGEICON"), 1, 1);
    InitControl(m_cChangeLegend, CQelString("LBL_CHANGELEGEND"), 1, 1);
    for (int i = 0; i < kBoard; ++i) {
        CQelString tag;
        tag.Format("BTN_PLR%d", i);
        InitControl(m_aPlayerBoard[i], tag, 1, 1);
        tag.Format("LBL_PLR%d", i);
        InitControl(m_aPlayerBoard[i].m_cLabel, tag, 1, 1);
        // The label lies on its card. Left out of hit testing, it lets the mouse find the card
        // itself, which is what HandleHandCardDrop compares with.
        m_aPlayerBoard[i].m_cLabel.SetFlag(CQVGuiControl::kNoHitTest, 1);
        tag.Format("BTN_NPC%d", i);
        InitControl(m_aOpponentBoard[i], tag, 1, 1);
        tag.Format("LBL_NPC%d", i);
        InitControl(m_aOpponentBoard[i].m_cLabel, tag, 1, 1);
        m_aOpponentBoard[i].m_cLabel.SetFlag(CQVGuiControl::kNoHitTest, 1);
        // The player's board takes dropped hand cards but is not played.
        m_aPlayerBoard[i].SetEnabled(0);
        m_aPlayerBoard[i].m_bDragEnabled = 0;
        m_aOpponentBoard[i].SetFlag(CQVGuiControl::kNoHitTest, 1);
        m_aOpponentBoard[i].m_bDragEnabled = 0;
    }
    for (int i = 0; i < kHand; ++i) {
        CQelString tag;
        tag.Format("BTN_PLRSIDE%d", i);
        InitControl(m_aPlayerHand[i], tag, 1, 1);
        tag.Format("LBL_PLRSIDE%d", i);
        InitControl(m_aPlayerHand[i].m_cLabel, tag, 1, 1);
        m_aPlayerHand[i].m_cLabel.SetFlag(CQVGuiControl::kNoHitTest, 1);
        tag.Format("BTN_NPCSIDE%d", i);
        InitControl(m_aOpponentHand[i], tag, 1, 1);
        tag.Format("LBL_NPCSIDE%d", i);
        InitControl(m_aOpponentHand[i].m_cLabel, tag, 1, 1);
        m_aOpponentHand[i].m_cLabel.SetFlag(CQVGuiControl::kNoHitTest, 1);
        tag.Format("BTN_FLIP%d", i);
        InitControl(m_aFlip[i], tag, 1, 1);
        tag.Format("BTN_CHANGE%d", i);
        InitControl(m_aChange[i], tag, 1, 1);
        CQVGuiDorvinCard& card = m_aPlayerHand[i];
        card.SetUserValue(i);
        // Hand cards start without focus; ReconnectSidedeckButtons turns it on once the panel has
        // been added.
        card.SetFlag(CQVGuiControl::kTakesFocus, 0);
        card.AddEvent(CQVGuiControl::kEventAccept, this,
                      static_cast<DvnTableFn>(&CQVGuiDorvinGame::HandleHandcardAction));
        card.AddEvent(CQVGuiDorvinCard::kEventDrop, this,
                      static_cast<DvnTableFn>(&CQVGuiDorvinGame::HandleHandCardDrop));
        card.AddEvent(CQVGuiControl::kEventDoubleClick, this,
                      static_cast<DvnTableFn>(&CQVGuiDorvinGame::HandleHandCardDoubleClick));
        card.AddEvent(CQVGuiControl::kEventRightClick, this,
                      static_cast<DvnTableFn>(&CQVGuiDorvinGame::HandleHandCardRightClick));
        m_aOpponentHand[i].SetFlag(CQVGuiControl::kNoHitTest, 1);
        m_aOpponentHand[i].m_bDragEnabled = 0;
        m_aFlip[i].SetUserValue(i);
        m_aFlip[i].SetFlag(CQVGuiControl::kTakesFocus, 0);
        m_aFlip[i].AddEvent(CQVGuiControl::kEventAccept, this,
                            static_cast<DvnTableFn>(&CQVGuiDorvinGame::HandleFlipButtons));
        m_aChange[i].SetUserValue(i);
        m_aChange[i].SetFlag(CQVGuiControl::kTakesFocus, 0);
        m_aChange[i].AddEvent(CQVGuiControl::kEventAccept, this,
                              static_cast<DvnTableFn>(&CQVGuiDorvinGame::HandleChangeButtons));
    }
    InitControl(m_cEndTurn, CQelString("BTN_XTEXT"), 1, 1);
    InitControl(m_cStand, CQelString("BTN_YTEXT"), 1, 1);
    InitControl(m_cForfeit, CQelString("BTN_FORFEITGAME"), 1, 1);
    StopLoadFromLayout();
    m_cEndTurn.AddEvent(CQVGuiControl::kEventAccept, this,
                        static_cast<DvnTableFn>(&CQVGuiDorvinGame::HandleContinue));
    m_cStand.AddEvent(CQVGuiControl::kEventAccept, this,
                      static_cast<DvnTableFn>(&CQVGuiDorvinGame::HandleStand));
    m_cForfeit.AddEvent(CQVGuiControl::kEventAccept, this,
                        static_cast<DvnTableFn>(&CQVGuiDorvinGame::HandleForfeitButton));
    for (CQVGuiButton* button :
         {static_cast<CQVGuiButton*>(&m_cEndTurn), static_cast<CQVGuiButton*>(&m_cStand), &m_cForfeit}) {
        button->SetFlag(CQVGuiControl::kTakesFocus, 0);
        // A text taller than its button gets another alignment; Forfeit keeps the one from the
        // layout.
        if (button != &m_cForfeit && button->m_cText.GetIdealHeight() > button->GetExtent().m_nHeight)
            button->m_cText.m_cParams.SetAlignment(kDvnTableTallTextAlignment);
    }
    OrvekAddButtonIcon(&m_cForfeit, 'b');
    ShowLight(m_cPlayerTurn, kDvnLightOff);
    ShowLight(m_cOpponentTurn, kDvnLightOff);
    m_nFullScreenBG = kDvnTableFullScreenBG;
    // With no creature for the id, the label keeps what the layout gave it.
    if (CQVSCreature* creature = DvnTableCreature(opponent))
        m_cOpponentName.SetText(DvnTableName(creature));
}

// The popups' callbacks hold a pointer to this table and reach into the game, so the popups are
// released before the game is deleted.
CQVGuiDorvinGame::~CQVGuiDorvinGame() {
    ReleaseDorvinPopup(m_pManager, m_pEndOfSet);
    ReleaseDorvinPopup(m_pManager, m_pHelp);
    delete m_pGame;
}

void CQVGuiDorvinGame::ShowLight(CQVGuiLabel& label, const char* texture) {
    label.m_cBorder.m_cParams.SetFillImage(CResRef(texture), 0);
}

// A null name is allowed and plays nothing; a tied set relies on that.
void CQVGuiDorvinGame::PlaySound(const char* name) {
    if (g_pQelSound != nullptr && name != nullptr)
        g_pQelSound->PlayOneShotSound(CResRef(name), kDvnTableSoundGroup, 0, 0, 0.0f, 0.0f);
}

void CQVGuiDorvinGame::PlayGui(int index) {
    if (m_pManager != nullptr)
        m_pManager->PlayGuiSound(index);
}

void CQVGuiDorvinGame::ShowPage(uint32_t page, uint32_t okText, uint32_t cancelText) {
    // The box forgets its callback whenever it is taken down, also when it
    // is shown again while its last closing is pending: set it after.
    m_pHelp->ShowHelp(page, okText, cancelText);
    m_pHelp->SetCallback(&CQVGuiDorvinGame::HandleTutorialClose, this);
}

void CQVGuiDorvinGame::ShowPages(const uint32_t* pages, int count) {
    m_pHelp->ShowMultipleHelp(pages, count);
    m_pHelp->SetCallback(&CQVGuiDorvinGame::HandleTutorialClose, this);
}

// Finds the slot by address. A control that is no hand card, or null, gives -1, which the play and
// flip handlers reject.
int CQVGuiDorvinGame::PlayerHandSlotOf(const CQVGuiControl* control) const {
    for (int i = 0; i < kHand; ++i)
        if (control == &m_aPlayerHand[i])
            return i;
    return -1;
}

// The array passed in must have kHand buttons, as the loop compares that many addresses.
int CQVGuiDorvinGame::ButtonSlotOf(const CQVGuiControl* control, const CQVGuiButton* buttons) const {
    for (int i = 0; i < kHand; ++i)
        if (control == &buttons[i])
            return i;
    return -1;
}

// StartNewGame comes first, so the board is clear and the display matches the game before focus
// and arrow links are set.
void CQVGuiDorvinGame::OnPanelAdded() {
    StartNewGame();
    SetActiveControl(&m_aPlayerHand[kHand - 1]);
    if (CQVSCreature* player = DvnTablePlayer())
        m_cPlayerName.SetText(DvnTableName(player));
    ReconnectSidedeckButtons();
    CQVGuiPanel::OnPanelAdded();
}

// While the timer is 0 or more, no step of the match runs. With 0.1 set and frames of 0.03, the
// values are 0.07, 0.04, 0.01 and -0.02: the fourth frame refreshes the display and the fifth
// takes the next step. The countdown goes on under a help box; just the steps wait for the table
// to be on top.
void CQVGuiDorvinGame::Draw(float dt) {
    if (m_fTimer >= 0.0f) {
        m_fTimer -= dt;
        if (m_fTimer < 0.0f)
            RefreshDisplay();
    } else if (m_pManager != nullptr) {
        // A help or message box on top pauses the match.
        while (m_pManager->IsOnTop(this) && DoGameSequence()) {
        }
    }
    CQVGuiPanel::Draw(dt);
}

// Stands the player automatically once the opponent stands with a lower total, as drawing on could
// gain nothing. With the opponent standing at 17, a player total of 18 stands, while 17 plays on.
// Totals of 20 and above are not handled here.
void CQVGuiDorvinGame::TurnCheck() {
    CDorvinPlayer& player = m_pGame->m_aPlayers[0];
    CDorvinPlayer& opponent = m_pGame->m_aPlayers[1];
    const int mine = player.GetTotal();
    const int theirs = opponent.GetTotal();
    if (opponent.m_bStanding && theirs < mine && theirs != CQVDorvin::kBust && mine <= 19 && theirs <= 19)
        player.m_bStanding = 1;
}

// The detour through null makes the second call a real change of control, even though the focus
// ends where it was.
void CQVGuiDorvinGame::RefreshFocus() {
    CQVGuiControl* focus = GetActiveControl();
    SetActiveControl(nullptr);
    SetActiveControl(focus);
}

// The flag lets the result be reported once, although both the match-over page and the kMatchOver
// state lead here. More sets won is a win; equal counts, as when leaving at 1 to 1, report 0, a
// loss.
void CQVGuiDorvinGame::EndMatch() {
    if (m_bEnded)
        return;
    m_bEnded = 1;
    MarkForDeletion(0);
    const int won = m_pGame->m_aPlayers[0].m_nSetsWon > m_pGame->m_aPlayers[1].m_nSetsWon ? 1 : 0;
    if (CClientQelAppInternal* client = QVScreenClient())
        client->EndDorvinGame(won, m_pGame->m_nWager, 0, m_oidOpponent);
}

// Does one step of the match. It returns 1 when the next state may run in the same frame and 0
// when the screen should be drawn first or the match waits for the timer, a button or a box.
int CQVGuiDorvinGame::DoGameSequence() {
    CDorvinPlayer& player = m_pGame->m_aPlayers[0];
    CDorvinPlayer& opponent = m_pGame->m_aPlayers[1];
    switch (m_nState) {
        case kStartSet:
            // The flag is flipped right after use, so the opening side alternates from set to set.
            // An opponent who opens goes straight to kOpponentStep, past the turn light, sound and
            // help page of kOpponentTurn.
            m_nState = m_bPlayerOpens ? kPlayerTurn : kOpponentStep;
            m_bPlayerOpens = m_bPlayerOpens ? 0 : 1;
            return 1;
        case kPlayerTurn:
            // A standing player draws no more, but still passes through kPlayerTurnEnd, where the
            // set is judged.
            if (player.m_bStanding) {
                m_nState = kPlayerTurnEnd;
                return 1;
            }
            ShowLight(m_cPlayerTurn, kDvnLightOn);
            ShowLight(m_cOpponentTurn, kDvnLightOff);
            PlaySound(kDvnStartTurn);
            m_nState = kPlayerDraw;
            m_fTimer = 0.1f;
            return 0;
        case kPlayerDraw: {
            player.AddGameCard(m_pGame->DrawCard());
            PlaySound(kDvnDrawMain);
            if (!(m_nHelpShown & kShownFirstDraw)) {
                m_nHelpShown |= kShownFirstDraw;
                ShowPage(kPageFirstDraw, CQVGuiTutorial::kNoText, CQVGuiTutorial::kNoCancel);
                m_pHelp->PlaceRightOf(&m_aPlayerBoard[0]);
            }
            // The turn began with the flag clear, so a set flag means the new card made the player
            // stand. The pause shows that card before the turn ends.
            if (player.m_bStanding)
                m_fTimer = 0.4f;
            if (player.GetTotal() >= 21)
                PlaySound(kDvnWarnBust);
            TurnCheck();
            m_nState = kPlayerWait;
            RefreshFocus();
            RefreshDisplay();
            return 0;
        }
        // Nothing moves on from here by itself unless the player stands; otherwise the button and
        // card handlers change the state. kPlayerPlayed differs in that no further hand card can
        // be played this turn.
        case kPlayerWait:
            TurnCheck();
            [[fallthrough]];
        case kPlayerPlayed:
            if (player.m_bStanding) {
                m_nState = kPlayerTurnEnd;
                return 1;
            }
            return 0;
        case kPlayerTurnEnd: {
            const int total = player.GetTotal();
            if (total >= 21) {
                ShowPage(kPageBust, CQVGuiTutorial::kNoText, CQVGuiTutorial::kNoCancel);
            } else if (total == 20 && !(m_nHelpShown & kShownTwenty)) {
                m_nHelpShown |= kShownTwenty;
                ShowPage(kPageTwenty, CQVGuiTutorial::kNoText, CQVGuiTutorial::kNoCancel);
            }
            // A set decided by the player's total skips the opponent's turn. kAfterTurn asks
            // DetermineWinner again and acts on its answer.
            m_nState = m_pGame->DetermineWinner() != CQVDorvin::kSetGoesOn ? kAfterTurn : kOpponentTurn;
            return 1;
        }
        case kOpponentTurn:
            // A standing opponent takes no steps, so control goes on to judging the set and, if it
            // is still open, back to the player.
            if (opponent.m_bStanding) {
                m_nState = kAfterTurn;
                return 1;
            }
            ShowLight(m_cPlayerTurn, kDvnLightOff);
            ShowLight(m_cOpponentTurn, kDvnLightOn);
            PlaySound(kDvnStartTurn);
            m_nState = kOpponentStep;
            m_fTimer = 0.1f;
            if (!(m_nHelpShown & kShownOpponentTurn)) {
                m_nHelpShown |= kShownOpponentTurn;
                ShowPage(kPageOpponentTurn, CQVGuiTutorial::kNoText, CQVGuiTutorial::kNoCancel);
            }
            return 0;
        case kOpponentStep: {
            // Each call does one step and its answer is fed into the next call, with a redraw in
            // between. A turn may run 0 to 1 (drew), 1 to 4 (ended), and 4 to 0, which closes it.
            const int step = m_pGame->PlayAITurn(opponent, player, m_pGame->m_nAIState);
            m_pGame->m_nAIState = step;
            if (step == 0) {
                m_nState = kAfterTurn;
                m_fTimer = 0.4f;
                // Returning 1 lets kAfterTurn judge the set in this same frame; the 0.4 seconds
                // then hold back whatever state it chose.
                return 1;
            }
            if (step == 1) {
                PlaySound(kDvnDrawMain);
                if (opponent.GetTotal() >= 21)
                    PlaySound(kDvnWarnBust);
            } else if (step == 2) {
                PlaySound(kDvnPlaySide);
            }
            if (step == 1 || step == 2) {
                m_fTimer = 0.2f;
                if (opponent.GetTotal() == 20 && !(m_nHelpShown & kShownTwenty)) {
                    m_nHelpShown |= kShownTwenty;
                    ShowPage(kPageTwenty, CQVGuiTutorial::kNoText, CQVGuiTutorial::kNoCancel);
                }
            } else if (step == 3) {
                PlayGui(0);
            } else if (step == 4) {
                // The opponent's end of turn flashes the player's own End Turn button in red; the
                // player's press flashes it in cyan.
                m_cEndTurn.m_fFlashTime = CQVGuiActivatedButton::kFlashSeconds;
                m_cEndTurn.m_vFlashColour = CGuiInGame::COLOR_RED;
                PlayGui(0);
            }
            RefreshDisplay();
            return 0;
        }
        case kAfterTurn: {
            const int result = m_pGame->DetermineWinner();
            if (result == CQVDorvin::kSetGoesOn) {
                m_nState = kPlayerTurn;
                RefreshDisplay();
                return 0;
            }
            // The tie is the starting case: neither count rises, there is no sound, and a further
            // set follows.
            uint32_t message = kMsgTie;
            m_pszResultSound = nullptr;
            if (result == CQVDorvin::kOpponentWon) {
                ++opponent.m_nSetsWon;
                // The count has already been raised, so this compares the new number of sets and
                // picks the match message at kSetsToWin.
                message = opponent.m_nSetsWon < kSetsToWin ? kMsgLoseSet : kMsgLoseMatch;
                m_pszResultSound = opponent.m_nSetsWon < kSetsToWin ? "mgs_loseset" : "mgs_losematch";
            } else if (result == CQVDorvin::kPlayerWon) {
                // A win with the whole board filled. The service pointer may be null, so it is
                // tested before the call.
                if (player.GetNumCardsPlayed() == kBoard &&
                    g_cQVCCreatureStatsServices.UnlockAchievement != nullptr)
                    g_cQVCCreatureStatsServices.UnlockAchievement(kAchievementNineCards);
                ++player.m_nSetsWon;
                message = player.m_nSetsWon < kSetsToWin ? kMsgWinSet : kMsgWinMatch;
                m_pszResultSound = player.m_nSetsWon < kSetsToWin ? "mgs_winset" : "mgs_winmatch";
            }
            m_pEndOfSet->SetAllowCancel(0);
            m_pEndOfSet->SetMessage(message);
            // Announcing is a state of its own, so a timer still running, such as the pause after
            // the opponent's turn, passes before the box opens.
            m_nState = kAnnounce;
            RefreshDisplay();
            return 0;
        }
        case kAnnounce:
            PlaySound(m_pszResultSound);
            m_pszResultSound = nullptr;
            m_pEndOfSet->SetMessageColors(CGuiInGame::COLOR_DARK_GOLD, CGuiInGame::COLOR_NEW_HIGHLIGHT);
            m_pEndOfSet->SetCallback(&CQVGuiDorvinGame::HandleEndDialog, this);
            if (m_pManager != nullptr)
                m_pManager->AddPanel(m_pEndOfSet, 1, 1);
            // RefreshDisplay lights the winner's lamp in this state, so the state must be set
            // before the call. The match then rests until HandleEndDialog moves it on.
            m_nState = kWaitEndOfSet;
            RefreshDisplay();
            return 0;
        case kWaitEndOfSet:
            return 0;
        case kNextSet:
            StartNewGame();
            return 0;
        case kMatchOver:
            EndMatch();
            return 0;
        default:
            return 0;
    }
}

// Chooses between a further set and the end of the match from the sets won. The state is set here
// as well as the page shown, so accepting the next-set page needs no code of its own: the sequence
// finds kNextSet when the table is on top again.
void CQVGuiDorvinGame::HandleEndDialog(void* target, CQVGuiControl*) {
    auto* self = static_cast<CQVGuiDorvinGame*>(target);
    if (self == nullptr || self->m_pGame == nullptr)
        return;
    const CQVDorvin& game = *self->m_pGame;
    if (game.m_aPlayers[0].m_nSetsWon >= kSetsToWin || game.m_aPlayers[1].m_nSetsWon >= kSetsToWin) {
        self->ShowPage(kPageMatchOver, CQVGuiTutorial::kNoText, CQVGuiTutorial::kNoCancel);
        self->m_nState = kMatchOver;
    } else {
        self->ShowPage(kPageNextSet, CQVGuiTutorial::kNoText, kTextNextSetCancel);
        self->m_nState = kNextSet;
    }
}

// Acts on the page that was showing when the help box closed. Some pages lead on to the next group
// of help; others are questions put by HandleContinue, HandleStand or HandlePlayHandCard, whose
// action is carried out here on acceptance.
void CQVGuiDorvinGame::HandleTutorialClose(void* target, CQVGuiControl*) {
    auto* self = static_cast<CQVGuiDorvinGame*>(target);
    if (self == nullptr || self->m_pGame == nullptr)
        return;
    // The page number indexes m_lPages below, so a box with no current page is ignored.
    CQVGuiTutorial& help = *self->m_pHelp;
    if (help.m_nPage < 0 || help.m_nPage >= help.GetPageCount())
        return;
    const uint32_t page = help.m_lPages[help.m_nPage];
    // Declining a warning leaves the turn as it was, so the player can choose again. Declining the
    // next set ends the match, with the result taken from the sets won so far.
    if (!help.m_bAccepted) {
        if (page == kPageNextSet || page == kPageMatchOver)
            self->m_nState = kMatchOver;
        return;
    }
    switch (page) {
        case kPageFirstDraw:
            // A new group is shown from inside the closing callback; ShowPages sets the callback
            // anew, which keeps the chain going.
            self->ShowPages(kDvnSidePagesAfterDraw, 5);
            help.PlaceAbove(&self->m_aPlayerHand[0]);
            break;
        case kPageSideCards:
        case kPageSideCardsLast:
            self->ShowPages(kDvnTurnPages, 3);
            help.PlaceAbove(&self->m_cEndTurn);
            break;
        case kPageStand:
            self->m_pGame->m_aPlayers[0].m_bStanding = 1;
            // Standing also ends the turn; the two pages differ just in the flag.
            [[fallthrough]];
        case kPageEndTurn:
            self->m_nState = kPlayerTurnEnd;
            self->m_fTimer = 0.4f;
            self->RefreshDisplay();
            break;
        case kPagePlaySide:
            // The slot was checked and stored by HandlePlayHandCard before it asked; it is reset
            // to -1 once used.
            self->m_pGame->UsePlayerSidedeckCard(self->m_nPendingSideCard);
            self->m_nPendingSideCard = -1;
            self->PlaySound(kDvnPlaySide);
            self->m_nState = kPlayerPlayed;
            self->RefreshDisplay();
            self->ReconnectSidedeckButtons();
            break;
        case kPageMatchOver:
            self->EndMatch();
            break;
        default:
            break;
    }
}

// Clears the boards but keeps sets won, so it serves the first set and each later one. The page
// for reaching 20 may appear again in every set, while the opening pages come once per table.
void CQVGuiDorvinGame::StartNewGame() {
    m_pGame->ClearGameBoard();
    m_nState = kStartSet;
    RefreshDisplay();
    m_nHelpShown &= ~kShownTwenty;
    if (!(m_nHelpShown & kShownOpening)) {
        m_nHelpShown |= kShownOpening;
        ShowPages(kDvnOpeningPages, 2);
    }
    SetHandEnabled(1);
}

// The shared end of click, double click and drop. It needs kPlayerWait, so the state change to
// kPlayerPlayed limits the player to one hand card per turn.
void CQVGuiDorvinGame::HandlePlayHandCard(int slot) {
    if (m_nState != kPlayerWait || slot < 0 || slot >= kHand || !m_pGame->CanUsePlayerSidedeckCard(slot))
        return;
    // With help on, a card played at 12 or below is first questioned. At 12 the slot is kept and
    // the page shown; at 13 the card is played at once.
    if (m_bHelp && m_pGame->m_aPlayers[0].GetTotal() <= 12) {
        m_nPendingSideCard = slot;
        PlayGui(0);
        ShowPage(kPagePlaySide, kTextPlaySide, CQVGuiTutorial::kNoCancel);
        return;
    }
    m_pGame->UsePlayerSidedeckCard(slot);
    TurnCheck();
    PlaySound(kDvnPlaySide);
    m_nState = kPlayerPlayed;
    m_fTimer = 0.4f;
    m_aPlayerHand[slot].m_bSelectable = 0;
    m_aPlayerHand[slot].SetActive(0);
    RefreshDisplay();
    ReconnectSidedeckButtons();
}

void CQVGuiDorvinGame::HandleHandcardAction(CQVGuiControl* control) {
    // An event value of 0 is ignored, so the handler acts on one half of a press and release.
    if (control == nullptr || control->GetLastEventValue() == 0)
        return;
    HandlePlayHandCard(PlayerHandSlotOf(control));
    SetHandEnabled(0);
}

void CQVGuiDorvinGame::HandleHandCardDoubleClick(CQVGuiControl* control) {
    if (m_nState == kPlayerWait)
        HandlePlayHandCard(PlayerHandSlotOf(control));
}

void CQVGuiDorvinGame::HandleHandCardDrop(CQVGuiControl* control) {
    if (m_nState != kPlayerWait || m_pManager == nullptr)
        return;
    // The drop lands on whatever control is under the mouse, and any card place of the player's
    // board will do. A drop elsewhere plays nothing.
    CQVGuiControl* target = m_pManager->GetControlUnderMouse();
    for (const CQVGuiDorvinCard& board : m_aPlayerBoard) {
        if (target == &board) {
            HandlePlayHandCard(PlayerHandSlotOf(control));
            return;
        }
    }
}

void CQVGuiDorvinGame::HandleHandCardRightClick(CQVGuiControl* control) {
    if (control == nullptr || control->GetLastEventValue() == 0)
        return;
    HandleFlipHandCard(PlayerHandSlotOf(control));
}

void CQVGuiDorvinGame::HandleFlipButtons(CQVGuiControl* control) {
    if (control == nullptr || control->GetLastEventValue() == 0)
        return;
    HandleFlipHandCard(ButtonSlotOf(control, m_aFlip));
}

void CQVGuiDorvinGame::HandleChangeButtons(CQVGuiControl* control) {
    if (control == nullptr || control->GetLastEventValue() == 0)
        return;
    HandleChangeHandCard(ButtonSlotOf(control, m_aChange));
}

// Not tied to a state, so a sign can be set up during the opponent's turn too. An empty slot holds
// no switchable type and is refused by the type test.
void CQVGuiDorvinGame::HandleFlipHandCard(int slot) {
    if (slot < 0 || slot >= kHand)
        return;
    CDorvinCard& card = m_pGame->m_aPlayers[0].m_aHand[slot];
    if (!DvnTableCanFlip(card.m_nType))
        return;
    card.m_nSign = card.m_nSign ? 0 : 1;
    PlayGui(0);
    RefreshDisplay();
}

void CQVGuiDorvinGame::HandleChangeHandCard(int slot) {
    if (slot < 0 || slot >= kHand)
        return;
    CDorvinCard& card = m_pGame->m_aPlayers[0].m_aHand[slot];
    if (card.m_nType != CDorvinCard::kChange)
        return;
    // A fresh value of 0 becomes 2, and later presses alternate: 0, 2, 1, 2.
    card.m_nValue = card.m_nValue < 2 ? 2 : 1;
    PlayGui(0);
    RefreshDisplay();
}

void CQVGuiDorvinGame::HandleContinue(CQVGuiControl* control) {
    // A null control counts as a press, so the handler can be called directly as well as from the
    // button.
    if (control != nullptr && control->GetLastEventValue() == 0)
        return;
    CDorvinPlayer& player = m_pGame->m_aPlayers[0];
    // Accepts the press while the player may act, either before or after playing a hand card.
    if (player.m_bStanding || (m_nState != kPlayerWait && m_nState != kPlayerPlayed))
        return;
    m_cEndTurn.m_fFlashTime = CQVGuiActivatedButton::kFlashSeconds;
    m_cEndTurn.m_vFlashColour = CGuiInGame::COLOR_CYAN;
    PlayGui(0);
    // With help on, ending the turn at 16 or more asks first, because the next draw may go over
    // 20. The state stays unchanged until HandleTutorialClose sees the page accepted.
    if (m_bHelp && player.GetTotal() >= 16) {
        ShowPage(kPageEndTurn, kTextEndTurn, CQVGuiTutorial::kNoCancel);
        return;
    }
    m_nState = kPlayerTurnEnd;
    m_fTimer = 0.4f;
    RefreshDisplay();
}

void CQVGuiDorvinGame::HandleStand(CQVGuiControl* control) {
    if (control != nullptr && control->GetLastEventValue() == 0)
        return;
    CDorvinPlayer& player = m_pGame->m_aPlayers[0];
    if (player.m_bStanding || (m_nState != kPlayerWait && m_nState != kPlayerPlayed))
        return;
    PlayGui(0);
    // The opposite warning: standing at 13 or less is questioned, as a low total is easily beaten.
    // The flag is not set until the page is accepted.
    if (m_bHelp && player.GetTotal() <= 13) {
        ShowPage(kPageStand, kTextStand, CQVGuiTutorial::kNoCancel);
        return;
    }
    player.m_bStanding = 1;
    m_nState = kPlayerTurnEnd;
    m_fTimer = 0.4f;
    RefreshDisplay();
}

void CQVGuiDorvinGame::HandleForfeitButton(CQVGuiControl* control) {
    if (control != nullptr && control->GetLastEventValue() == 0)
        return;
    PlayGui(0);
    CGuiInGame* gui = QVScreenInGameGui();
    // Uses the message box of the in-game interface, not m_pEndOfSet, so callback and cancel
    // choice are set anew before it is shown.
    CQVGuiMessageBox* box = gui != nullptr ? gui->m_pMessageBox : nullptr;
    if (box == nullptr || m_pManager == nullptr)
        return;
    box->SetAllowCancel(1);
    box->SetCallback(&CQVGuiDorvinGame::HandleQuitDialog, this);
    box->SetMessage(kMsgForfeit);
    box->SetMessageColors(CGuiInGame::COLOR_DARK_GOLD, CGuiInGame::COLOR_NEW_HIGHLIGHT);
    m_pManager->AddPanel(box, 1, 1);
}

void CQVGuiDorvinGame::HandleQuitDialog(void* target, CQVGuiControl*) {
    auto* self = static_cast<CQVGuiDorvinGame*>(target);
    CGuiInGame* gui = QVScreenInGameGui();
    // The answer does nothing when declined or when the match has already ended, so the result is
    // not sent twice.
    if (self == nullptr || gui == nullptr || gui->m_pMessageBox == nullptr ||
        !gui->m_pMessageBox->m_bAccepted || self->m_bEnded)
        return;
    // A forfeit is a loss, whatever the sets won.
    self->m_bEnded = 1;
    self->MarkForDeletion(0);
    if (CClientQelAppInternal* client = QVScreenClient())
        client->EndDorvinGame(0, self->m_pGame->m_nWager, 0, self->m_oidOpponent);
}

int CQVGuiDorvinGame::HandleInputEvent(int event, int down) {
    // Passes null because no button was pressed; HandleForfeitButton takes that as a press. The
    // event still goes on to the panel.
    if (down && (event == CQVGuiControl::kEventBack || event == 46))
        HandleForfeitButton(nullptr);
    return CQVGuiPanel::HandleInputEvent(event, down);
}

// The value works in reverse on the two turn buttons: 1 switches End Turn and Stand off, 0 on.
// RefreshDisplay then sets both again from the standing flag and the state, so its answer is the
// one that remains.
void CQVGuiDorvinGame::SetHandEnabled(int enable) {
    for (int i = 0; i < kHand; ++i)
        if (m_pGame->m_aPlayers[0].m_aHand[i].m_nType == CDorvinCard::kNoCard)
            m_aPlayerHand[i].m_bSelectable = 0;
    m_cEndTurn.SetEnabled(enable ? 0 : 1);
    m_cStand.SetEnabled(enable ? 0 : 1);
    RefreshDisplay();
}

void CQVGuiDorvinGame::RefreshDisplay() {
    // Pairs each player with their own controls, so one loop serves both sides.
    struct Side {
        CDorvinPlayer& player;
        CQVGuiDorvinCard* board;
        CQVGuiLabel& total;
        CQVGuiLabel* lights;
    };
    Side sides[2] = {{m_pGame->m_aPlayers[0], m_aPlayerBoard, m_cPlayerTotal, m_aPlayerScore},
                     {m_pGame->m_aPlayers[1], m_aOpponentBoard, m_cOpponentTotal, m_aOpponentScore}};
    for (Side& side : sides) {
        int changed = 0;
        // A standing side is dimmed until the result is shown. States are compared by number here,
        // so their order in the enumeration matters.
        const float shade = side.player.m_bStanding && m_nState < kWaitEndOfSet ? kDvnTableDim : 1.0f;
        for (int i = 0; i < kBoard; ++i) {
            if (!DvnTableSameCard(side.board[i].GetCard(), side.player.m_aBoard[i])) {
                side.board[i].SetCard(side.player.m_aBoard[i]);
                changed = 1;
            }
            DvnTableShade(side.board[i], shade);
        }
        // The total is rewritten when a board card differs from the one shown; an unchanged board
        // keeps its text.
        if (changed) {
            CQelString text;
            text.Format("%d", side.player.GetTotal());
            side.total.SetText(text);
        }
        if (m_nState == kWaitEndOfSet && side.player.m_nSetsWon >= 1 && side.player.m_nSetsWon <= kSetsToWin) {
            // One lamp is lit per call, the one for the latest set: a second win lights index 1.
            // Earlier lamps stay lit because nothing here turns them off.
            auto& lamp = side.lights[side.player.m_nSetsWon - 1];
            ShowLight(lamp, kDvnSetLight);
        }
    }
    int anyFlip = 0;
    int anyChange = 0;
    for (int i = 0; i < kHand; ++i) {
        const CDorvinCard& held = m_pGame->m_aPlayers[0].m_aHand[i];
        if (!DvnTableSameCard(m_aPlayerHand[i].GetCard(), held))
            m_aPlayerHand[i].SetCard(held);
        const int flip = DvnTableCanFlip(held.m_nType) ? 1 : 0;
        const int change = held.m_nType == CDorvinCard::kChange ? 1 : 0;
        anyFlip |= flip;
        anyChange |= change;
        m_aFlip[i].SetVisible(flip);
        m_aFlip[i].SetEnabled(flip);
        m_aChange[i].SetVisible(change);
        m_aChange[i].SetEnabled(change);
        DvnTableShade(m_aPlayerHand[i], m_nState == kPlayerWait ? 1.0f : kDvnTableDim);
        // Shows just whether the opponent's slot is filled. The real card is not passed to the
        // control, so its type cannot be read from the screen.
        const int faceDown = m_pGame->m_aPlayers[1].m_aHand[i].m_nType != CDorvinCard::kNoCard;
        const int shown = faceDown ? CDorvinCard::kFaceDown : CDorvinCard::kNoCard;
        if (m_aOpponentHand[i].GetCard().m_nType != shown)
            m_aOpponentHand[i].SetCard(CDorvinCard(shown, 0, 0));
    }
    m_cFlipIcon.SetVisible(anyFlip);
    m_cFlipLegend.SetVisible(anyFlip);
    m_cChangeIcon.SetVisible(anyChange);
    m_cChangeLegend.SetVisible(anyChange);
    // The same condition that HandleContinue and HandleStand test, so the buttons are enabled
    // exactly when their handlers would act.
    const int canAct =
        !m_pGame->m_aPlayers[0].m_bStanding && (m_nState == kPlayerWait || m_nState == kPlayerPlayed) ? 1 : 0;
    m_cEndTurn.SetEnabled(canAct);
    m_cStand.SetEnabled(canAct);
    if (GetActiveControl() == &m_cEndTurn && m_nState != kOpponentTurn && m_nState != kOpponentStep)
        RefreshFocus();
}

// Links the controls for the arrow keys in a row: Stand, the hand cards from left to right, End
// Turn. Each card has its flip button below it, and up leads back to the card. The outer flip
// buttons also lead sideways to Stand and End Turn.
void CQVGuiDorvinGame::ReconnectSidedeckButtons() {
    using N = CQVGuiNavigable;
    // Clears the vertical links first; down is set again below, while up from a hand card stays
    // without a target.
    for (int i = 0; i < kHand; ++i) {
        m_aPlayerHand[i].SetMoveToControl(N::kUp, nullptr);
        m_aPlayerHand[i].SetMoveToControl(N::kDown, nullptr);
    }
    for (int i = 0; i < kHand; ++i) {
        m_aFlip[i].SetMoveToControl(N::kUp, &m_aPlayerHand[i]);
        m_aPlayerHand[i].SetMoveToControl(N::kDown, &m_aFlip[i]);
        if (i == 0) {
            m_aPlayerHand[i].SetMoveToControl(N::kLeft, &m_cStand);
            m_aFlip[i].SetMoveToControl(N::kLeft, &m_cStand);
            m_cStand.SetMoveToControl(N::kRight, &m_aPlayerHand[i]);
        } else {
            m_aPlayerHand[i].SetMoveToControl(N::kLeft, &m_aPlayerHand[i - 1]);
        }
        if (i == kHand - 1) {
            m_aPlayerHand[i].SetMoveToControl(N::kRight, &m_cEndTurn);
            m_aFlip[i].SetMoveToControl(N::kRight, &m_cEndTurn);
            m_cEndTurn.SetMoveToControl(N::kLeft, &m_aPlayerHand[i]);
        } else {
            m_aPlayerHand[i].SetMoveToControl(N::kRight, &m_aPlayerHand[i + 1]);
        }
        m_aPlayerHand[i].SetFlag(CQVGuiControl::kTakesFocus, 1);
        m_aPlayerHand[i].m_bSelectable = 1;
    }
}
