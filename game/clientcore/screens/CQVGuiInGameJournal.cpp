/*
 * Lists the quests of the client's journal, either the active or the done ones, and shows the text
 * of the entered quest. One bit in the in-game GUI decides which of the two lists is meant, and
 * the small accessors send each request for an entry, sort key or change mark to that list. Rows
 * refer to quests by position, so they are rebuilt when the list is swapped or sorted from the
 * pad, and Draw rebuilds them when the journal marks the shown list as changed. Quests that were
 * looked at are collected in m_lSeen and lose their changed mark when the list is swapped or the
 * screen closes.
 */
#include "CQVGuiInGameJournal.h"

#include "C2DA.h"
#include "CClientQelAppInternal.h"
#include "COzmGUIDraw.h"
#include "CGuiInGame.h"
#include "CQVCJournal.h"
#include "CQVGuiInGameMessages.h"
#include "CQVCCreature.h"
#include "CQVGuiManager.h"
#include "CQVParty.h"
#include "CQVRules.h"
#include "CResRef.h"
#include "CTwoDimArrays.h"
#include "OrvekFloatingButtonIcon.h"
#include "QVScreenServices.h"

namespace {

constexpr uint32_t kJournalShowActiveText = 49145;
constexpr uint32_t kJournalShowDoneText = 49146;
constexpr uint32_t kJournalFilterTimeText = 50676;
constexpr uint32_t kJournalFilterPlanetText = 50679;
constexpr uint8_t kJournalShowsDone = 0x1;

CQVCJournal* JournalQuestList() {
    CClientQelAppInternal* client = QVScreenClient();
    return client != nullptr ? client->m_pQuestJournal : nullptr;
}

int JournalClientLanguage() {
    CClientQelAppInternal* client = QVScreenClient();
    return client != nullptr ? client->m_nClientLanguage : 0;
}

CGameObject* JournalPlayerCharacter() {
    CClientQelAppInternal* client = QVScreenClient();
    return client != nullptr && client->m_pParty != nullptr ? client->m_pParty->GetPlayerCharacter() : nullptr;
}

// The text in the client's language, its tokens expanded for the player
// character when it has any.
CQelString JournalText(const CQelString& text) {
    // Parsing changes the string in place, so it works on a copy and the caller's text stays as it
    // was.
    CQelString out = text;
    if (out.Find('<') >= 0 || out.Find('{') >= 0)
        QVScreenParse(out, JournalPlayerCharacter());
    return out;
}

CQelString JournalLocalText(const CQelLocString& text) {
    CQelString out;
    text.GetString(JournalClientLanguage(), &out, 0);
    return out;
}

// The planetary table's name of the planet; empty without one.
CQelString JournalPlanetName(int planet) {
    // The rules, the arrays and the table are each checked, as is the lookup itself. The caller
    // treats an empty name as no planet.
    if (g_pRules == nullptr || g_pRules->m_p2DArrays == nullptr ||
        g_pRules->m_p2DArrays->m_pPlanetaryTable == nullptr)
        return CQelString();
    int ref = 0;
    if (!g_pRules->m_p2DArrays->m_pPlanetaryTable->GetINTEntry(planet, CQelString("Name"), &ref))
        return CQelString();
    return GuiTalkText(static_cast<uint32_t>(ref));
}

// The sort key after the current one: right 0 -> 1 -> 3 -> 0, left
// 0 -> 3 -> 1 -> 0; 2 goes to 1 on left and 3 on right.
int JournalNextSortKey(int key, int right) {
    switch (key) {
        case 0:
            return right ? 1 : 3;
        case 1:
            return right ? 3 : 0;
        case 2:
            return right ? 3 : 1;
        case 3:
            return right ? 0 : 1;
        default:
            return 0;
    }
}

}  // namespace

CQVGuiInGameJournal::CQVGuiInGameJournal(CQVGuiManager* manager) : CQVGuiPanel(manager) {
    // The messages screen is created together with this one and owned by it, though the manager
    // holds it while it is open.
    m_pMessages = new CQVGuiInGameMessages(manager);
    StartLoadFromLayout(CResRef("journal_p"), 1, 1);
    InitControl(m_cTitle, CQelString("LBL_TITLE"), 1, 1);
    InitControl(m_cItems, CQelString("LB_ITEMS"), 1, 1);
    InitControl(m_cDescriptionList, CQelString("LBL_ITEM_DESCRIPTION"), 1, 1);
    InitControl(m_cSwapText, CQelString("BTN_SWAPTEXT"), 1, 1);
    InitControl(m_cExit, CQelString("BTN_EXIT"), 1, 1);
    OrvekAddButtonIcon(&m_cSwapText, 'a');
    OrvekAddButtonIcon(&m_cExit, 'b');
    InitControl(m_cFilterTime, CQelString("BTN_FILTER_TIME"), 1, 1);
    InitControl(m_cFilterName, CQelString("BTN_FILTER_NAME"), 1, 1);
    InitControl(m_cFilterPlanet, CQelString("BTN_FILTER_PLANET"), 1, 1);
    InitControl(m_cMessagesButton, CQelString("BTN_MESSAGES"), 1, 1);
    OrvekAddButtonIcon(&m_cMessagesButton, 'x');
    InitNumberedControls(m_aBars, "LBL_BAR%d");
    StopLoadFromLayout();

    m_fTextScale = GetResolutionTextScalar();
    m_cFilterTime.SetText(QVScreenGuiString(kJournalFilterTimeText));
    m_cFilterPlanet.SetText(QVScreenGuiString(kJournalFilterPlanetText));
    if (CQVGuiLabel* proto = m_cDescriptionList.m_pProtoItem != nullptr ? m_cDescriptionList.m_pProtoItem->AsLabel()
                                                                         : nullptr) {
        CQVGuiExtent extent = proto->GetExtent();
        // The scaled height is cut to a whole number: a prototype height of 20 at a scale of 1.5
        // gives 30.
        extent.m_nHeight = static_cast<int>(static_cast<float>(extent.m_nHeight) * m_fTextScale);
        m_cDescription.Initialize(extent, proto, 1.0f);
    }
    // Changing the prototype colours the rows too, because each row is initialised from it.
    // OnControlExited puts these same colours back on a row that was marked new.
    if (CQVGuiButton* proto = m_cItems.m_pProtoItem != nullptr ? m_cItems.m_pProtoItem->AsButton() : nullptr) {
        proto->m_cBorder.m_cParams.m_vColor = CGuiInGame::COLOR_NEW_GREEN;
        proto->m_cHilight.m_cParams.m_vColor = CGuiInGame::COLOR_NEW_HIGHLIGHT;
        proto->m_cHilight.m_cParams.SetPulsingAlpha(1, 1, 0);
    }
    m_cItems.m_bShowScrollBar = 1;
    m_cItems.SetSelectOnLeftClick(1);

    // These buttons take no focus, so the item list stays the active control.
    auto button = [this](CQVGuiButton& b, CQVGuiEventFn fn) {
        b.SetFlag(CQVGuiControl::kTakesFocus, 0);
        b.AddEvent(CQVGuiControl::kEventAccept, this, fn);
    };
    button(m_cSwapText, static_cast<CQVGuiEventFn>(&CQVGuiPanel::OnAButtonPressed));
    button(m_cExit, static_cast<CQVGuiEventFn>(&CQVGuiPanel::OnBButtonPressed));
    button(m_cMessagesButton, static_cast<CQVGuiEventFn>(&CQVGuiPanel::OnXButtonPressed));
    const auto filter = static_cast<CQVGuiEventFn>(&CQVGuiInGameJournal::OnFilterPressed);
    button(m_cFilterTime, filter);
    button(m_cFilterName, filter);
    button(m_cFilterPlanet, filter);
    // OnFilterPressed reads the sort key back from the user value. UpdateFilterLabelHighlights
    // uses the same keys as indexes into its array of buttons, so the two have to agree.
    m_cFilterTime.SetUserValue(CQVCSortedJournalArrayList::SORT_DATE);
    m_cFilterName.SetUserValue(CQVCSortedJournalArrayList::SORT_NAME);
    m_cFilterPlanet.SetUserValue(CQVCSortedJournalArrayList::SORT_PLANET);
    SetSwapText();
    UpdateFilterLabelHighlights();
    SetActiveControl(&m_cItems, 0);
}

CQVGuiInGameJournal::~CQVGuiInGameJournal() {
    // The description list points at m_cDescription, a member of this object, so it is emptied
    // before the members go away.
    m_cItems.ClearItems();
    m_cDescriptionList.ClearItems();
    // Also while the manager ends: its removal takes the messages screen
    // off the manager's closing list, which would delete it a second time.
    if (m_pManager != nullptr && m_pMessages != nullptr)
        m_pManager->RemovePanel(m_pMessages);
    delete m_pMessages;
}

// The accessors below all ask this, so flipping the one bit switches the entries, the sort key and
// the change mark together. Without an in-game GUI the active quests are shown.
int CQVGuiInGameJournal::ShowingDone() const {
    const CGuiInGame* gui = QVScreenInGameGui();
    return gui != nullptr && (gui->m_nJournalFilter & kJournalShowsDone) != 0 ? 1 : 0;
}

// PopulateItemListBox relies on getting null past the last entry to end its loop. Without a
// journal the result is null at once, which gives an empty list.
SJournalEntry* CQVGuiInGameJournal::GetQuestEntryAt(int position) {
    CQVCJournal* journal = JournalQuestList();
    if (journal == nullptr)
        return nullptr;
    return ShowingDone() ? journal->GetDoneEntryAt(position) : journal->GetActiveEntryAt(position);
}

int CQVGuiInGameJournal::ShownSortKey() const {
    CQVCJournal* journal = JournalQuestList();
    if (journal == nullptr)
        return 0;
    return ShowingDone() ? journal->GetDoneSortBy() : journal->GetActiveSortBy();
}

// Affects the shown list alone; the other one keeps its own key until it is shown.
void CQVGuiInGameJournal::SetShownSortKey(int key) {
    CQVCJournal* journal = JournalQuestList();
    if (journal == nullptr)
        return;
    if (ShowingDone())
        journal->SetDoneSortBy(key);
    else
        journal->SetActiveSortBy(key);
}

int CQVGuiInGameJournal::ShownChanged() const {
    CQVCJournal* journal = JournalQuestList();
    if (journal == nullptr)
        return 0;
    return ShowingDone() ? journal->m_cDone.m_bChanged : journal->m_cActive.m_bChanged;
}

void CQVGuiInGameJournal::ClearShownChanged() {
    CQVCJournal* journal = JournalQuestList();
    if (journal == nullptr)
        return;
    if (ShowingDone())
        journal->ClearDoneHasChanged();
    else
        journal->ClearActiveHasChanged();
}

void CQVGuiInGameJournal::SetSwapText() {
    m_cSwapText.SetText(QVScreenGuiString(ShowingDone() ? kJournalShowDoneText : kJournalShowActiveText));
    OrvekAddButtonIcon(&m_cSwapText, 'a');
}

void CQVGuiInGameJournal::Draw(float dt) {
    // PopulateItemListBox clears the mark it is called for, so each change costs one rebuild and
    // not one on every frame.
    if (ShownChanged())
        PopulateItemListBox();
    CQVGuiPanel::Draw(dt);
}

void CQVGuiInGameJournal::PopulateItemListBox() {
    CQVGuiButton* proto = m_cItems.m_pProtoItem != nullptr ? m_cItems.m_pProtoItem->AsButton() : nullptr;
    CQVGuiExtent row;
    if (proto != nullptr) {
        row = proto->GetExtent();
        row.m_nHeight = static_cast<int>(static_cast<float>(row.m_nHeight) * m_fTextScale);
    }
    // The prototype gives the height, but the width comes from the list, less its padding on both
    // sides: 400 with a padding of 5 gives 390.
    row.m_nWidth = m_cItems.GetInnerExtent().m_nWidth - 2 * m_cItems.m_nPadding;
    std::vector<CQVGuiControl*> rows;
    for (int position = 0;; ++position) {
        SJournalEntry* quest = GetQuestEntryAt(position);
        if (quest == nullptr)
            break;
        auto* entry = new CQVGuiJournalItemEntry();
        // The position is the row's sole link to its quest. It counts in the shown list as it
        // stands now, so a row must not outlive a swap of the lists.
        entry->m_nPosition = position;
        if (proto != nullptr)
            entry->Initialize(row, proto);
        entry->AddEvent(CQVGuiControl::kEventEnter, this,
                        static_cast<CQVGuiEventFn>(&CQVGuiInGameJournal::OnControlEntered));
        entry->AddEvent(CQVGuiControl::kEventLeave, this,
                        static_cast<CQVGuiEventFn>(&CQVGuiInGameJournal::OnControlExited));
        entry->SetText(JournalText(JournalLocalText(quest->m_sName)));
        // A changed quest is drawn in the bonus colours. kNew on the row lets OnControlExited know
        // that there are colours to put back.
        if (quest->m_nFlags & SJournalEntry::FLAG_CHANGED) {
            entry->m_nEntryFlags |= CQVGuiJournalItemEntry::kNew;
            entry->m_cBorder.m_cParams.m_vColor = CGuiInGame::COLOR_NEW_BONUS;
            entry->m_cBorder.m_cParams.m_fAlpha = 0.5f;
            entry->m_cHilight.m_cParams.m_vColor = CGuiInGame::COLOR_NEW_BONUS;
        }
        rows.push_back(entry);
    }
    m_cItems.AddControls(rows.empty() ? nullptr : rows.data(), static_cast<int>(rows.size()), 1, 1, 0);
    if (!rows.empty()) {
        m_cItems.SetSelectedControl(0, 0);
    } else {
        m_cItems.SetSelectedControl(-1, 0);
        m_cDescription.SetText(CQelString());
        // No row can be entered, so the handler is called with null to size the emptied
        // description label and put it in its list.
        OnControlEntered(nullptr);
    }
    // Comes last because Draw would otherwise find the mark still set and build the list again.
    ClearShownChanged();
}

void CQVGuiInGameJournal::OnControlEntered(CQVGuiControl* control) {
    // The cast is unchecked, so the handler must be attached to nothing but CQVGuiJournalItemEntry
    // rows. Null is allowed and skips the quest, leaving the label's present text to be laid out.
    auto* row = static_cast<CQVGuiJournalItemEntry*>(control);
    if (row != nullptr) {
        m_cDescriptionList.ClearItems();
        if (SJournalEntry* quest = GetQuestEntryAt(row->m_nPosition)) {
            bool seen = false;
            for (int p : m_lSeen)
                seen = seen || p == row->m_nPosition;
            // Each position is kept once. The quest itself is not touched yet, so its changed mark
            // lasts until MarkNewQuestsObserved runs.
            if (!seen)
                m_lSeen.push_back(row->m_nPosition);
            CQelString text = JournalLocalText(quest->m_sText);
            // A planet without a name gives no heading (not a bare colon).
            const CQelString planet =
                quest->m_nPlanet != -1 ? JournalPlanetName(quest->m_nPlanet) : CQelString();
            // The planet's name goes on a line of its own above the quest text. It is added before
            // JournalText, so tokens are expanded in the heading as well.
            if (planet.CStr()[0] != '\0')
                text = planet + CQelString(":\n") + text;
            m_cDescription.SetText(JournalText(text));
        }
    }
    CQVGuiExtent extent = m_cDescription.GetExtent();
    const int ideal = m_cDescription.m_cText.m_cParams.m_sText.CStr()[0] != '\0'
                          ? m_cDescription.m_cText.GetIdealHeight()
                          : m_cDescription.m_cText.GetFontHeight();
    // The measured height is multiplied by the text scale, so an ideal height of 120 at a scale of
    // 1.5 gives 180. An empty text is measured as one line of the font.
    extent.m_nHeight = static_cast<int>(static_cast<float>(ideal) * m_fTextScale);
    m_cDescription.SetExtent(extent);
    CQVGuiControl* only = &m_cDescription;
    m_cDescriptionList.AddControls(&only, 1, 0, 0, 0);
    m_cDescriptionList.SetSelectedControl(0, 0);
}

// Puts back the colours of the row alone. The quest keeps its changed flag until
// MarkNewQuestsObserved, so a rebuild before then shows it as new again.
void CQVGuiInGameJournal::OnControlExited(CQVGuiControl* control) {
    auto* row = static_cast<CQVGuiJournalItemEntry*>(control);
    if (row == nullptr || (row->m_nEntryFlags & CQVGuiJournalItemEntry::kNew) == 0)
        return;
    row->m_nEntryFlags &= static_cast<uint8_t>(~CQVGuiJournalItemEntry::kNew);
    row->m_cBorder.m_cParams.m_vColor = CGuiInGame::COLOR_NEW_GREEN;
    row->m_cHilight.m_cParams.m_vColor = CGuiInGame::COLOR_NEW_HIGHLIGHT;
}

// Looks the collected positions up in the list shown at this moment, so it has to run before the
// shown list is swapped. A position that no longer has an entry is skipped.
void CQVGuiInGameJournal::MarkNewQuestsObserved() {
    for (int position : m_lSeen) {
        if (SJournalEntry* quest = GetQuestEntryAt(position))
            quest->m_nFlags &= static_cast<uint8_t>(~SJournalEntry::FLAG_CHANGED);
    }
    m_lSeen.clear();
}

// Stores the key as the general choice and hands it to the shown list. The rows are not rebuilt
// here; Draw does that once the list's change mark is set.
void CQVGuiInGameJournal::OnFilterPressed(CQVGuiControl* button) {
    if (button == nullptr)
        return;
    g_nJournalSortType = static_cast<int>(button->GetUserValue());
    SetShownSortKey(g_nJournalSortType);
    UpdateFilterLabelHighlights();
}

void CQVGuiInGameJournal::UpdateFilterLabelHighlights() {
    // Indexed by sort key. Key 2 has no button, so with that key no label is highlighted.
    CQVGuiButton* buttons[4] = {&m_cFilterTime, &m_cFilterName, nullptr, &m_cFilterPlanet};
    for (CQVGuiButton* b : buttons) {
        if (b != nullptr)
            b->m_cText.m_cParams.SetDefaultColor(CGuiInGame::COLOR_NEW_TEXT);
    }
    // The sort type is a global that other code can set, so its range is checked before it is used
    // as an index.
    if (g_nJournalSortType >= 0 && g_nJournalSortType < 4 && buttons[g_nJournalSortType] != nullptr)
        buttons[g_nJournalSortType]->m_cText.m_cParams.SetDefaultColor(CGuiInGame::COLOR_NEW_HIGHLIGHT);
}

int CQVGuiInGameJournal::HandleInputEvent(int event, int pressed) {
    if (pressed == 0)
        return CQVGuiPanel::HandleInputEvent(event, pressed);
    // While the messages screen is open this panel lies behind it, so a press is reported as
    // handled and goes no further.
    if (m_pManager != nullptr && m_pMessages != nullptr && m_pManager->PanelExists(m_pMessages))
        return 1;
    switch (event) {
        case 39: {
            // Must come before the bit is flipped, because the seen positions belong to the list
            // that is still shown.
            MarkNewQuestsObserved();
            // The key is read from the old list and given to the new one after the flip, so the
            // order stays the same. If the active quests are sorted by key 3, the done quests are
            // sorted by 3 as well.
            const int key = ShownSortKey();
            if (CGuiInGame* gui = QVScreenInGameGui())
                gui->m_nJournalFilter ^= kJournalShowsDone;
            SetShownSortKey(key);
            SetSwapText();
            PopulateItemListBox();
            if (m_pManager != nullptr)
                m_pManager->PlayGuiSound(0);
            break;
        }
        case 40:
        case 45:
        case 46:
        case 223: {
            CGuiInGame* gui = QVScreenInGameGui();
            if (gui != nullptr && gui->HideQVInGameGui(0)) {
                if (CClientQelAppInternal* client = QVScreenClient())
                    client->SetInputClass(0, 0);
            }
            break;
        }
        case 41:
            if (m_pManager != nullptr && m_pMessages != nullptr) {
                m_pManager->PlayGuiSound(0);
                m_pManager->AddPanel(m_pMessages, CQVGuiManager::kAddFullScreen, 1);
                // The order of the two calls matters: this panel is sent back last and so ends up
                // behind the messages screen.
                m_pManager->SendPanelToBack(m_pMessages);
                m_pManager->SendPanelToBack(this);
            }
            break;
        case 42:
            if (m_pManager != nullptr)
                m_pManager->PlayGuiSound(1);
            if (CClientQelAppInternal* client = QVScreenClient())
                client->ChangeCharacterToNextLivingPartyMember(0, 0, 1);
            break;
        case CQVGuiControl::kEventLeft:
        case CQVGuiControl::kEventRight:
            // Steps from the key the shown list really uses, which can differ from the global one
            // after OnPanelAdded has overridden it. Right from key 1 gives 3, and left from 1
            // gives 0.
            g_nJournalSortType = JournalNextSortKey(ShownSortKey(), event == CQVGuiControl::kEventRight);
            SetShownSortKey(g_nJournalSortType);
            UpdateFilterLabelHighlights();
            // Positions now stand for other quests, so the rows are rebuilt at once.
            PopulateItemListBox();
            break;
        case 57:
        case 58:
            m_cDescriptionList.HandleInputEvent(event == 57 ? CQVGuiControl::kEventUp : CQVGuiControl::kEventDown, 1);
            break;
        default:
            break;
    }
    return CQVGuiPanel::HandleInputEvent(event, pressed);
}

void CQVGuiInGameJournal::OnPanelAdded() {
    int key = g_nJournalSortType;
    // The override holds for one opening: it is cleared as it is used, and the list is sorted by
    // key 0. g_nJournalSortType keeps its value, so the next opening can go back to it.
    if (g_bOverrideJournalSortType != 0) {
        g_bOverrideJournalSortType = 0;
        key = 0;
    }
    // The key is set before the rows are built, since they take their order from the list.
    SetShownSortKey(key);
    SetSwapText();
    PopulateItemListBox();
    m_cExit.HandleMouseOver(0);
    CQVGuiPanel::OnPanelAdded();
}

void CQVGuiInGameJournal::OnPanelRemoved() {
    // The messages screen cannot stay open without this one. It is marked for removal and not
    // deleted, because the destructor still owns it.
    if (m_pManager != nullptr && m_pMessages != nullptr && m_pManager->PanelExists(m_pMessages))
        m_pMessages->MarkForRemoval(0);
    // The second place where seen quests lose their mark; without it, quests read before closing
    // would show as new at the next opening.
    MarkNewQuestsObserved();
    CQVGuiPanel::OnPanelRemoved();
}
