/*
 * Runs the side-deck builder by moving card copies between a count per type, m_anAvailable, and
 * ten slots, m_aSideDeck. The constructor builds the rules engine and binds the layout's controls,
 * and OnPanelAdded then fills counts and slots from the party table. After that, clicks, drops and
 * key events here change the deck through AddChosenCard and RemoveChosenCard, which keep counts,
 * pictures, dimming and m_bDeckComplete in step. A full deck lets HandleAcceptButton open the
 * confirmation, whose callback saves the deck and passes the engine to the table screen. Quitting
 * goes through the shared message box instead and ends the game through the client.
 */
#include "CQVGuiDorvinStart.h"

#include "CClientQelAppInternal.h"
#include "CGuiInGame.h"
#include "CQVDorvin.h"
#include "CQVGuiDorvinGame.h"
#include "CQVGuiManager.h"
#include "CQVGuiWagerPopup.h"
#include "CQVPartyTable.h"
#include "CResRef.h"
#include "CServerQelAppInternal.h"
#include "OrvekFloatingButtonIcon.h"
#include "QVScreenServices.h"

namespace {

using DvnSetupFn = CQVGuiEventFn;

// Colour factor for a grid card whose copies are all in the side deck; DimGridCard applies it
// equally to red, green and blue, so the hue stays the same.
constexpr float kDvnSetupDim = 0.667f;
constexpr int kDvnSetupFullScreenBG = 2;

// Null when no server object exists. OnPanelAdded then treats the party as owning no cards and
// having no saved deck, and HandleStartDialog skips the saving.
CQVPartyTable* DvnSetupPartyTable() {
    CServerQelAppInternal* server = CServerQelAppInternal::s_pInternal;
    return server != nullptr ? &server->m_cPartyTable : nullptr;
}

CQVGuiMessageBox* DvnSetupSharedBox() {
    CGuiInGame* gui = QVScreenInGameGui();
    return gui != nullptr ? gui->m_pMessageBox : nullptr;
}

// The help line's text of a card type; 0 for none.
uint32_t DvnSetupHelpText(int type) {
    // Each of the first three grid rows shares one text, so type 8 gives 128419, while the types
    // of the last row have one each. Type 23 and negative types fall through to 0.
    if (type >= 0 && type <= 5)
        return 128418;
    if (type >= 6 && type <= 11)
        return 128419;
    if (type >= 12 && type <= 17)
        return 128420;
    switch (type) {
        case 18:
            return 128423;
        case 19:
            return 128422;
        case 20:
            return 128424;
        case 21:
            return 128425;
        case 22:
            return 128421;
        default:
            return 0;
    }
}

// The card game's random choices start from the seeds the client's event
// capture records and its playback gives back.
void DvnSetupSeedChoice() {
    if (CClientQelAppInternal* client = QVScreenClient())
        client->SeedRecordedChoice();
}

// Links one direction only; the way back needs its own call, as ConnectNeighbours makes where grid
// and side deck meet.
void DvnSetupLink(CQVGuiNavigable& from, int direction, CQVGuiControl& to) {
    from.SetMoveToControl(direction, &to);
}

}  // namespace

CQVGuiDorvinStart::CQVGuiDorvinStart(CQVGuiManager* manager, int wager, int deckRow, int help,
                                     uint64_t opponent)
    : CQVGuiPanel(manager) {
    m_pConfirm = new CQVGuiDorvinPopup<CQVGuiMessageBox>(manager);
    m_pHelp = new CQVGuiDorvinPopup<CQVGuiTutorial>(manager);
    // Kept as well as passed to the pop-up, because HandleStartDialog hands the same flag on to
    // the table screen.
    m_bHelp = help;
    m_pHelp->m_bEnabled = help;
    m_pDorvin = new CQVDorvin();
    m_pDorvin->m_oidOpponent = opponent;
    // Must be set before the first SeedChoice call below, so that the opponent's deck choice
    // already uses the recorded seeds.
    m_pDorvin->m_pfnSeedChoice = DvnSetupSeedChoice;
    // An offered wager is chosen in the pop-up, starting from 1 until it is
    // accepted.
    m_pDorvin->m_nWager = wager;
    // The pop-up exists only for a positive wager. Elsewhere a null m_pWager means that nothing
    // was offered, and OnPanelAdded then gives focus to the grid straight away.
    if (wager > 0) {
        m_pDorvin->m_nWager = 1;
        m_pWager = new CQVGuiWagerPopup(manager, this, wager);
    }
    CDorvinCard deck[CDorvinPlayer::kSideDeckSize];
    // Seeding comes directly before the opponent's deck is loaded and its cards are chosen, and
    // HandleStartDialog seeds again before the player's choice. Moving a random choice ahead of
    // its seeding would make a playback differ from the recording.
    m_pDorvin->SeedChoice();
    m_pDorvin->LoadInitialSideDeck(deckRow, deck);
    // Player 1 is the opponent; player 0 gets the side deck built on this screen, once the start
    // is confirmed.
    m_pDorvin->m_aPlayers[1].ChooseSidedeck(deck);

    // The array has no initial value of its own, and -1 reads as not owned. Until OnPanelAdded
    // fills in real counts, AddChosenCard therefore refuses each type.
    for (int32_t& count : m_anAvailable)
        count = -1;
    StartLoadFromLayout(CResRef("dorvinsetup_p"), 1, 1);
    InitControl(m_cTitle, CQelString("LBL_TITLE"), 1, 1);
    for (int i = 0; i < kGridSlots; ++i) {
        CQelString tag;
        // Tags carry row and column, not the slot number: slot 13 is row 13 / 6 = 2, column 13 % 6
        // = 1, hence BTN_AVAIL21.
        tag.Format("BTN_AVAIL%d%d", i / kGridColumns, i % kGridColumns);
        InitControl(m_aAvail[i], tag, 1, 1);
        tag.Format("LBL_AVAIL%d%d", i / kGridColumns, i % kGridColumns);
        InitControl(m_aAvail[i].m_cLabel, tag, 1, 1);
        // The label lies over its card. Without this flag the control under the mouse could be the
        // label, which GridSlotOf and SideSlotOf do not recognise.
        m_aAvail[i].m_cLabel.SetFlag(CQVGuiControl::kNoHitTest, 1);
        tag.Format("LBL_AVAILNUM%d%d", i / kGridColumns, i % kGridColumns);
        InitControl(m_aAvailNum[i], tag, 1, 1);
        m_aAvailNum[i].SetFlag(CQVGuiControl::kNoHitTest, 1);
        CQVGuiDorvinCard& card = m_aAvail[i];
        // For a grid card this number is also its card type, and OnAvailCardEntered passes it on
        // as such.
        card.SetUserValue(i);
        card.AddEvent(CQVGuiControl::kEventEnter, this,
                      static_cast<DvnSetupFn>(&CQVGuiDorvinStart::OnAvailCardEntered));
        card.AddEvent(CQVGuiDorvinCard::kEventDrop, this,
                      static_cast<DvnSetupFn>(&CQVGuiDorvinStart::HandleAvailCardDrop));
        card.AddEvent(CQVGuiControl::kEventAccept, this,
                      static_cast<DvnSetupFn>(&CQVGuiDorvinStart::HandleMoveCard));
    }
    for (int i = 0; i < kSideDeckSlots; ++i) {
        CQelString tag;
        tag.Format("BTN_CHOSEN%d", i);
        InitControl(m_aChosen[i], tag, 1, 1);
        tag.Format("LBL_CHOSEN%d", i);
        InitControl(m_aChosen[i].m_cLabel, tag, 1, 1);
        m_aChosen[i].m_cLabel.SetFlag(CQVGuiControl::kNoHitTest, 1);
        CQVGuiDorvinCard& card = m_aChosen[i];
        // Here the number is only the position in the side deck, not a card type; the type in a
        // slot is found in m_aSideDeck.
        card.SetUserValue(i);
        card.AddEvent(CQVGuiControl::kEventEnter, this,
                      static_cast<DvnSetupFn>(&CQVGuiDorvinStart::OnChosenCardEntered));
        card.AddEvent(CQVGuiDorvinCard::kEventDrop, this,
                      static_cast<DvnSetupFn>(&CQVGuiDorvinStart::HandleChosenCardDrop));
        card.AddEvent(CQVGuiControl::kEventAccept, this,
                      static_cast<DvnSetupFn>(&CQVGuiDorvinStart::HandleMoveCard));
        card.SetCard(CDorvinCard());
    }
    InitControl(m_cAccept, CQelString("BTN_ATEXT"), 1, 1);
    InitControl(m_cClear, CQelString("BTN_CLEARCARDS"), 1, 1);
    InitControl(m_cLeftText, CQelString("LBL_LTEXT"), 1, 1);
    InitControl(m_cRightText, CQelString("LBL_RTEXT"), 1, 1);
    InitControl(m_cHelpLine, CQelString("LBL_HELP"), 1, 1);
    StopLoadFromLayout();
    m_cAccept.AddEvent(CQVGuiControl::kEventAccept, this,
                       static_cast<DvnSetupFn>(&CQVGuiDorvinStart::HandleAcceptButton));
    m_cClear.AddEvent(CQVGuiControl::kEventAccept, this,
                      static_cast<DvnSetupFn>(&CQVGuiDorvinStart::ClearSideDeck));
    m_cAccept.SetFlag(CQVGuiControl::kTakesFocus, 0);
    m_cClear.SetFlag(CQVGuiControl::kTakesFocus, 0);
    // Grid slot 23 stands for no card type: hidden and out of reach.
    m_aAvail[kGridSlots - 1].SetVisible(0);
    m_aAvail[kGridSlots - 1].m_cLabel.SetVisible(0);
    m_aAvailNum[kGridSlots - 1].SetVisible(0);
    m_aAvail[kGridSlots - 1].SetEnabled(0);
    m_nFullScreenBG = kDvnSetupFullScreenBG;
    // Starting values for the side switch in HandleInputEvent, so that the first jump to either
    // side has a card to land on.
    m_pLastChosen = &m_aChosen[0];
    m_pLastAvail = &m_aAvail[0];
}

CQVGuiDorvinStart::~CQVGuiDorvinStart() {
    ReleaseDorvinPopup(m_pManager, m_pConfirm);
    ReleaseDorvinPopup(m_pManager, m_pHelp);
    ReleaseDorvinPopup(m_pManager, m_pWager);
    // HandleStartDialog sets the pointer to null when it hands the engine over, and deleting null
    // does nothing. After a quit the engine is still held here and goes with the screen.
    delete m_pDorvin;
}

// Compares addresses, so null, a label or a button gives -1. The callers rely on this to tell
// which side a control belongs to.
int CQVGuiDorvinStart::GridSlotOf(const CQVGuiControl* control) const {
    for (int i = 0; i < kGridSlots; ++i)
        if (control == &m_aAvail[i])
            return i;
    return -1;
}

int CQVGuiDorvinStart::SideSlotOf(const CQVGuiControl* control) const {
    for (int i = 0; i < kSideDeckSlots; ++i)
        if (control == &m_aChosen[i])
            return i;
    return -1;
}

// Shades a type's border and label and switches dragging with them, so a type with no copy left
// cannot be dragged. The range check lets callers pass a type without testing it first.
void CQVGuiDorvinStart::DimGridCard(int type, int dim) {
    if (type < 0 || type >= kGridSlots)
        return;
    CQVGuiDorvinCard& card = m_aAvail[type];
    const float shade = dim ? kDvnSetupDim : 1.0f;
    card.m_cBorder.m_cParams.m_vColor = Vector(shade, shade, shade);
    card.m_cLabel.m_cText.m_cParams.SetColor(Vector(shade, shade, shade));
    card.m_bDragEnabled = dim ? 0 : 1;
}

void CQVGuiDorvinStart::ShowCount(int type) {
    if (type < 0 || type >= kGridSlots)
        return;
    CQelString text;
    // The -1 of a type that is not owned is shown as 0.
    text.Format("%d", m_anAvailable[type] < 0 ? 0 : m_anAvailable[type]);
    m_aAvailNum[type].SetText(text);
}

void CQVGuiDorvinStart::OnPanelAdded() {
    if (m_pWager != nullptr && m_pManager != nullptr) {
        // While the wager pop-up is open no card here has focus; the first grid card gets it below
        // only when there is no pop-up.
        SetActiveControl(nullptr);
        m_pManager->AddPanel(m_pWager, 1, 1);
    }
    // The party's collection: a type it does not own shows no card.
    CQVPartyTable* table = DvnSetupPartyTable();
    for (int type = 0; type < kGridSlots; ++type) {
        // kOwnedTypes is 23 but the grid has 24 slots, so the type is tested before the table is
        // read; the last slot always counts as not owned.
        const int owned = table != nullptr && type < kOwnedTypes ? table->m_nDorvinCards[type] : 0;
        m_anAvailable[type] = owned > 0 ? owned : -1;
        if (owned <= 0)
            m_aAvail[type].SetCard(CDorvinCard());
    }
    // The last side deck, as far as the party still owns its cards. Saved
    // types index the counts, so anything outside the owned types is
    // dropped first.
    m_bDeckComplete = 1;
    for (int slot = 0; slot < kSideDeckSlots; ++slot) {
        const int saved = table != nullptr ? table->m_nSideDeck[slot] : -1;
        m_aSideDeck[slot] = CDorvinCard();
        // Each restored card takes a copy, so duplicates are limited by what is owned. With one
        // copy of type 4 saved in two slots, the first slot takes it and the count drops to 0; the
        // second stays empty and the deck is incomplete.
        if (saved >= 0 && saved < kOwnedTypes && m_anAvailable[saved] >= 1) {
            m_aSideDeck[slot] = CDorvinCard(saved, 0, 0);
            --m_anAvailable[saved];
        } else {
            m_bDeckComplete = 0;
        }
        m_aChosen[slot].SetCard(m_aSideDeck[slot]);
    }
    for (int type = 0; type < kGridSlots; ++type) {
        ShowCount(type);
        // Only a count of exactly 0 dims: the type is owned but its copies are all in the side
        // deck. This runs after the restoring loop so that it sees the final counts.
        DimGridCard(type, m_anAvailable[type] == 0);
    }
    ConnectNeighbours();
    if (m_pWager == nullptr)
        SetActiveControl(&m_aAvail[0]);
    ShowDisabledButtons();
    m_pHelp->ShowMultipleHelp(kHelpPages, 3);
    CQVGuiPanel::OnPanelAdded();
    OrvekAddButtonIcon(&m_cClear, 'y');
}

// Wires directional movement in passes, where later links overwrite earlier ones: first
// wrap-around inside each block, then the crossings between side deck and grid, then the accept
// button. Changing the order would bring back wrap-around links that the crossings are meant to
// replace.
void CQVGuiDorvinStart::ConnectNeighbours() {
    using N = CQVGuiNavigable;
    for (int n = 0; n < kSideDeckSlots; ++n) {
        // The side deck is two columns of five: one step sideways is 1 and one step up or down is
        // 2, modulo 10. Adding 9 or 8 steps back by 1 or 2 without a negative remainder, so slot 0
        // goes up to slot 8 until the accept link replaces it.
        DvnSetupLink(m_aChosen[n], N::kLeft, m_aChosen[(n + 9) % 10]);
        DvnSetupLink(m_aChosen[n], N::kRight, m_aChosen[(n + 1) % 10]);
        DvnSetupLink(m_aChosen[n], N::kUp, m_aChosen[(n + 8) % 10]);
        DvnSetupLink(m_aChosen[n], N::kDown, m_aChosen[(n + 2) % 10]);
    }
    const int last = kGridSlots - 1;  // slot 23, skipped
    // A link that would land on the hidden slot 23 goes one more step the same way. Down from 17
    // gives 23, and (23 + 6 + 24) % 24 = 5, the top of that column; adding 24 keeps the sum
    // positive when the step is -6.
    auto skip = [](int slot, int step) {
        return slot == kGridSlots - 1 ? (slot + step + kGridSlots) % kGridSlots : slot;
    };
    for (int i = 0; i < last; ++i) {
        const int row = i / kGridColumns;
        const int rowStart = row * kGridColumns;
        // The last row is one card shorter and ends at slot 22.
        const int rowEnd = row == kGridRows - 1 ? last - 1 : rowStart + kGridColumns - 1;
        DvnSetupLink(m_aAvail[i], N::kUp, m_aAvail[skip((i + 18) % 24, -6)]);
        DvnSetupLink(m_aAvail[i], N::kDown, m_aAvail[skip((i + 6) % 24, 6)]);
        DvnSetupLink(m_aAvail[i], N::kLeft, m_aAvail[i == rowStart ? rowEnd : i - 1]);
        DvnSetupLink(m_aAvail[i], N::kRight, m_aAvail[i == rowEnd ? rowStart : i + 1]);
        if (i == rowStart) {
            // Grid row r borders on side-deck row r, slots 2r and 2r + 1. For row 2, left from
            // slot 12 leads to side slot 5, and right from slot 17 leads to side slot 4.
            DvnSetupLink(m_aAvail[i], N::kLeft, m_aChosen[2 * row + 1]);
            DvnSetupLink(m_aChosen[2 * row + 1], N::kRight, m_aAvail[i]);
        }
        if (i == rowEnd) {
            DvnSetupLink(m_aAvail[i], N::kRight, m_aChosen[2 * row]);
            DvnSetupLink(m_aChosen[2 * row], N::kLeft, m_aAvail[i]);
        }
        if (row == 0)
            DvnSetupLink(m_aAvail[i], N::kUp, m_cAccept);
        if (i >= 18)
            DvnSetupLink(m_aAvail[i], N::kDown, m_cAccept);
    }
    DvnSetupLink(m_aChosen[0], N::kUp, m_cAccept);
    DvnSetupLink(m_aChosen[1], N::kUp, m_cAccept);
    DvnSetupLink(m_aChosen[8], N::kDown, m_cAccept);
    DvnSetupLink(m_aChosen[9], N::kDown, m_cAccept);
    // The grid has four rows and the side deck five, so slots 8 and 9 have no grid row beside them
    // and lead to each other on their outer sides.
    DvnSetupLink(m_aChosen[9], N::kRight, m_aChosen[8]);
    DvnSetupLink(m_aChosen[8], N::kLeft, m_aChosen[9]);
    DvnSetupLink(m_cAccept, N::kDown, m_aAvail[0]);
    DvnSetupLink(m_cAccept, N::kUp, m_aAvail[last - 1]);
    for (int d = 0; d < 4; ++d)
        m_aAvail[last].SetMoveToControl(d, nullptr);
}

void CQVGuiDorvinStart::ShowDisabledButtons() {
    // Follows m_bDeckComplete, so whoever changes that flag has to call this afterwards, as
    // AddChosenCard and RemoveChosenCard do.
    m_cAccept.SetEnabled(m_bDeckComplete);
    const Vector& colour = m_bDeckComplete ? CGuiInGame::COLOR_DORVIN_GOLD : CGuiInGame::COLOR_DARK_TAN;
    m_cAccept.m_cText.m_cParams.SetDefaultColor(colour);
    m_cAccept.m_cBorder.m_cParams.m_vColor = colour;
}

void CQVGuiDorvinStart::UpdateHelpText(int type) {
    uint32_t text = DvnSetupHelpText(type);
    CQVGuiControl* focus = GetActiveControl();
    const int grid = GridSlotOf(focus);
    // A type the party does not own shows an empty card, so its help text is withheld too.
    if (grid >= 0 && m_anAvailable[grid] == -1)
        text = 0;
    // Side-deck cards send their slot number as the type, which would pick an unrelated text; with
    // focus on that side the line is left blank instead.
    if (SideSlotOf(focus) >= 0 || text == 0)
        m_cHelpLine.SetText(CQelString(""));
    else
        m_cHelpLine.SetText(QVScreenTalkText(text));
}

int CQVGuiDorvinStart::AddChosenCard(int type, int slot) {
    // Refuses both 0, where no copy is left, and -1, where the type is not owned. The count
    // therefore never drops below 0 here.
    if (type < 0 || type >= kOwnedTypes || m_anAvailable[type] <= 0)
        return 0;
    if (slot < 0) {
        for (int i = 0; i < kSideDeckSlots && slot < 0; ++i)
            if (m_aSideDeck[i].m_nType == CDorvinCard::kNoCard)
                slot = i;
        if (slot < 0)
            return 0;
    }
    if (slot >= kSideDeckSlots)
        return 0;
    // A slot given by the caller is overwritten without returning its old card to the counts.
    // Callers must empty it with RemoveChosenCard first, as both drop handlers do.
    m_aSideDeck[slot] = CDorvinCard(type, 0, 0);
    --m_anAvailable[type];
    ShowCount(type);
    // The side-deck card takes the grid card's picture and text.
    CQVGuiDorvinCard& card = m_aChosen[slot];
    card.m_cCard = m_aSideDeck[slot];
    card.m_cBorder.m_cParams.SetFillImage(m_aAvail[type].m_cBorder.m_cParams.m_cFill, 0);
    card.m_cLabel.SetText(m_aAvail[type].m_cLabel.GetText());
    if (m_anAvailable[type] == 0)
        DimGridCard(type, 1);
    // Completeness is worked out afresh from the ten slots, since filling one slot says nothing
    // about the others.
    m_bDeckComplete = 1;
    for (const CDorvinCard& chosen : m_aSideDeck)
        if (chosen.m_nType == CDorvinCard::kNoCard)
            m_bDeckComplete = 0;
    ShowDisabledButtons();
    return 1;
}

int CQVGuiDorvinStart::RemoveChosenCard(int slot) {
    if (slot < 0 || slot >= kSideDeckSlots || m_aSideDeck[slot].m_nType == CDorvinCard::kNoCard)
        return 0;
    // Taking out a single card is enough to make the deck incomplete, so no scan is needed here.
    m_bDeckComplete = 0;
    ShowDisabledButtons();
    const int type = m_aSideDeck[slot].m_nType;
    m_aSideDeck[slot] = CDorvinCard();
    if (type >= 0 && type < kGridSlots) {
        ++m_anAvailable[type];
        ShowCount(type);
        // The count has just gone up from 0 or more, so at least one copy is free and the card can
        // be bright and draggable again.
        DimGridCard(type, 0);
    }
    m_aChosen[slot].SetCard(CDorvinCard());
    return 1;
}

void CQVGuiDorvinStart::OnChosenCardEntered(CQVGuiControl* control) {
    UpdateHelpText(control != nullptr ? static_cast<int>(control->GetUserValue()) : -1);
    ShowDisabledButtons();
}

void CQVGuiDorvinStart::OnAvailCardEntered(CQVGuiControl* control) {
    UpdateHelpText(control != nullptr ? static_cast<int>(control->GetUserValue()) : -1);
    ShowDisabledButtons();
}

void CQVGuiDorvinStart::HandleMoveCard(CQVGuiControl* control) {
    if (control == nullptr || control->GetLastEventValue() == 0)
        return;
    if (m_pManager != nullptr)
        m_pManager->PlayGuiSound(0);
    CQVGuiControl* focus = GetActiveControl();
    // A card moves only if it also has the focus. A side-deck card goes back to the grid, and a
    // grid card goes to the first empty slot, since -1 leaves the choice to AddChosenCard.
    if (focus == control) {
        const int side = SideSlotOf(control);
        const int grid = GridSlotOf(control);
        if (side >= 0) {
            if (RemoveChosenCard(side) && m_pManager != nullptr)
                m_pManager->PlayGuiSound(0);
        } else if (grid >= 0 && AddChosenCard(grid, -1)) {
            if (m_pManager != nullptr)
                m_pManager->PlayGuiSound(0);
            // The card that fills the tenth slot moves focus on to the accept button, ready for
            // the confirmation.
            if (m_bDeckComplete)
                SetActiveControl(&m_cAccept);
        }
    }
    ShowDisabledButtons();
}

void CQVGuiDorvinStart::HandleChosenCardDrop(CQVGuiControl* control) {
    const int from = SideSlotOf(control);
    if (from < 0 || m_pManager == nullptr)
        return;
    CQVGuiControl* target = m_pManager->GetControlUnderMouse();
    const int to = SideSlotOf(target);
    if (to == from)
        return;
    if (to >= 0) {
        // Exchanges the two slots; removing and adding keeps the counts.
        const int moved = m_aSideDeck[from].m_nType;
        const int other = m_aSideDeck[to].m_nType;
        // Both slots are emptied before either is filled, so each type has a free copy when it is
        // added again. With type 4 in slot 2 and type 9 in slot 7, both counts rise by one and
        // fall by one, and the cards have changed places.
        RemoveChosenCard(from);
        RemoveChosenCard(to);
        if (moved >= 0)
            AddChosenCard(moved, to);
        if (other >= 0)
            AddChosenCard(other, from);
    } else if (GridSlotOf(target) >= 0) {
        // A drop on any grid card takes the card out, whichever type lies there; a drop on neither
        // side leaves it where it was.
        RemoveChosenCard(from);
    }
}

void CQVGuiDorvinStart::HandleAvailCardDrop(CQVGuiControl* control) {
    const int grid = GridSlotOf(control);
    if (grid < 0 || m_pManager == nullptr)
        return;
    const int to = SideSlotOf(m_pManager->GetControlUnderMouse());
    if (to < 0)
        return;
    // Emptying the target first returns its card to the counts, so AddChosenCard can overwrite the
    // slot without losing a copy.
    RemoveChosenCard(to);
    AddChosenCard(grid, to);
}

void CQVGuiDorvinStart::ClearSideDeck(CQVGuiControl* control) {
    // A null control is accepted as a direct call; an event carrying the value 0 is ignored.
    if (control != nullptr && control->GetLastEventValue() == 0)
        return;
    for (int slot = 0; slot < kSideDeckSlots; ++slot)
        RemoveChosenCard(slot);
}

void CQVGuiDorvinStart::ShowSharedBox(uint32_t message, int allowCancel, CQVGuiCallback callback) {
    CQVGuiMessageBox* box = DvnSetupSharedBox();
    if (box == nullptr || m_pManager == nullptr)
        return;
    box->SetAllowCancel(allowCancel);
    // Without a callback the target is null as well, and the box is a plain notice, as for the
    // incomplete deck. The box belongs to the in-game GUI, so message, callback and cancel setting
    // are set anew at each use.
    box->SetCallback(callback, callback != nullptr ? this : nullptr);
    box->SetMessage(message);
    box->SetMessageColors(CGuiInGame::COLOR_DARK_GOLD, CGuiInGame::COLOR_NEW_HIGHLIGHT);
    m_pManager->AddPanel(box, 1, 1);
}

void CQVGuiDorvinStart::HandleAcceptButton(CQVGuiControl* control) {
    if (control != nullptr && control->GetLastEventValue() == 0)
        return;
    if (m_pManager == nullptr)
        return;
    m_pManager->PlayGuiSound(0);
    if (!m_bDeckComplete) {
        ShowSharedBox(kDeckIncomplete, 0, nullptr);
        return;
    }
    m_pConfirm->SetCallback(&CQVGuiDorvinStart::HandleStartDialog, this);
    m_pConfirm->SetMessage(kConfirmStart);
    m_pConfirm->SetMessageColors(CGuiInGame::COLOR_DARK_GOLD, CGuiInGame::COLOR_NEW_HIGHLIGHT);
    m_pManager->AddPanel(m_pConfirm, 1, 1);
}

void CQVGuiDorvinStart::HandleStartDialog(void* target, CQVGuiControl*) {
    auto* self = static_cast<CQVGuiDorvinStart*>(target);
    // Runs when the confirmation closes, whatever the answer, so the accepted flag decides. A null
    // engine means it was already handed over, which stops a second start.
    if (self == nullptr || !self->m_pConfirm->m_bAccepted || self->m_pDorvin == nullptr)
        return;
    if (CQVPartyTable* table = DvnSetupPartyTable())
        for (int slot = 0; slot < kSideDeckSlots; ++slot)
            table->m_nSideDeck[slot] = self->m_aSideDeck[slot].m_nType;
    CDorvinCard deck[kSideDeckSlots];
    for (int slot = 0; slot < kSideDeckSlots; ++slot)
        deck[slot] = self->m_aSideDeck[slot];
    // The second seeding, directly before the player's choice, matches the one before the
    // opponent's in the constructor.
    self->m_pDorvin->SeedChoice();
    self->m_pDorvin->m_aPlayers[0].ChooseSidedeck(deck);
    CQVGuiManager* manager = self->m_pManager;
    if (manager == nullptr)
        return;
    if (manager->GetTopModalPanel() == self)
        manager->PopModalPanel();
    self->MarkForDeletion(0);
    // The engine is taken out and the member cleared before the new screen is made, so this
    // screen's destructor cannot delete an engine the table is using. The members are still read
    // after MarkForDeletion, so the screen must outlive that call.
    CQVDorvin* engine = self->m_pDorvin;
    self->m_pDorvin = nullptr;
    auto* table = new CQVGuiDorvinGame(manager, engine, self->m_bHelp, engine->m_oidOpponent);
    manager->AddPanel(table, 3, 1);
}

void CQVGuiDorvinStart::AskToQuit() {
    ShowSharedBox(kConfirmQuit, 1, &CQVGuiDorvinStart::HandleQuitDialog);
}

void CQVGuiDorvinStart::HandleQuitDialog(void* target, CQVGuiControl*) {
    auto* self = static_cast<CQVGuiDorvinStart*>(target);
    CQVGuiMessageBox* box = DvnSetupSharedBox();
    if (self == nullptr || box == nullptr || !box->m_bAccepted)
        return;
    // The wager pop-up can ask the quit question as well and may still be open at this point, so
    // it is taken down before the screen goes.
    if (self->m_pWager != nullptr && self->m_pManager != nullptr &&
        self->m_pManager->PanelExists(self->m_pWager))
        self->m_pManager->RemovePanel(self->m_pWager);
    self->MarkForDeletion(0);
    // Read from the engine, which still belongs to this screen unless the match has started; the 0
    // and kNoObject values cover that case.
    const int wager = self->m_pDorvin != nullptr ? self->m_pDorvin->m_nWager : 0;
    const uint64_t opponent =
        self->m_pDorvin != nullptr ? self->m_pDorvin->m_oidOpponent : CQVDorvin::kNoObject;
    if (CClientQelAppInternal* client = QVScreenClient())
        client->EndDorvinGame(0, wager, 0, opponent);
}

int CQVGuiDorvinStart::HandleInputEvent(int event, int down) {
    if (down) {
        CQVGuiControl* focus = GetActiveControl();
        // The single switch event is turned into one of the two directed ones by where the focus
        // is. With focus on neither side it leads to the side deck. The base class then also
        // receives the replaced event.
        if (event == kEventSwitchSide)
            event = SideSlotOf(focus) >= 0 ? kEventToGrid : kEventToSideDeck;
        if (event == CQVGuiControl::kEventBack || event == 46) {
            if (m_pManager != nullptr)
                m_pManager->PlayGuiSound(0);
            AskToQuit();
        } else if (event == 42) {
            if (m_pManager != nullptr)
                m_pManager->PlayGuiSound(0);
            for (int slot = 0; slot < kSideDeckSlots; ++slot)
                RemoveChosenCard(slot);
        } else if (event == kEventToGrid) {
            // The slot being left is remembered, so switching back returns to the same card rather
            // than to the first one.
            if (SideSlotOf(focus) >= 0)
                m_pLastChosen = &m_aChosen[SideSlotOf(focus)];
            if (GridSlotOf(focus) < 0 && m_pLastAvail != nullptr) {
                SetActiveControl(m_pLastAvail);
                if (m_pManager != nullptr)
                    m_pManager->PlayGuiSound(1);
            }
        } else if (event == kEventToSideDeck) {
            if (GridSlotOf(focus) >= 0)
                m_pLastAvail = &m_aAvail[GridSlotOf(focus)];
            if (SideSlotOf(focus) < 0 && m_pLastChosen != nullptr) {
                SetActiveControl(m_pLastChosen);
                if (m_pManager != nullptr)
                    m_pManager->PlayGuiSound(1);
            }
        }
    }
    return CQVGuiPanel::HandleInputEvent(event, down);
}
