/*
 * Fills preallocated label rows from the in-game GUI's buffers and switches one panel between
 * several lists. Adding the panel copies the histories into the rows and then shows the remembered
 * view. A view button reaches ShowView through ChangeMessageDisplay, and left or right input
 * reaches it through SetNewFilter; ShowView then sets visibility and button colours and records
 * the view in the GUI. The effect rows are different: ShowEffects builds them anew from the server
 * creature on each call. Input also feeds a process-wide matcher for a fixed sequence of events.
 */
#include "CQVGuiInGameMessages.h"

#include <cstring>
#include <string>
#include <vector>

#include "CClientQelAppInternal.h"
#include "CEffectIconObject.h"
#include "CQVCCreature.h"
#include "CQVGuiDrawable.h"
#include "CQVGuiManager.h"
#include "CQVParty.h"
#include "CQVSCreature.h"
#include "OrvekFloatingButtonIcon.h"
#include "QVScreenServices.h"

namespace {

// The order must match the kView constants: the index of a tag becomes its button's user value,
// which ChangeMessageDisplay passes to ShowView as the view number.
const char* const kViewButtonTags[4] = {"BTN_DIALOG", "BTN_FEEDBACK", "BTN_COMBAT", "BTN_EFFECTS"};
// Event numbers in the order they must arrive; HandleInputEvent compares against the entry at
// s_nHiddenPosition. 45 and 40 are also events that close the screen.
const int kHiddenSequence[4] = {44, 48, 45, 40};
// The hidden line, scrambled: byte i is raised by i modulo 4.
const unsigned char kHiddenScrambled[] = {83,  112, 111, 104, 111, 111, 103, 35,  105, 116, 34,
                                          117, 101, 98,  102, 108, 110, 104, 34,  119, 104, 102,
                                          34,  112, 101, 116, 117, 100, 103, 102, 117, 49};
constexpr int kMessagesTutorialRow = 12;
// A placeholder that gives a row some extent while its text is measured; SizeMessageRow replaces
// it at once with the real height.
constexpr int kProvisionalRowHeight = 100;
constexpr uint64_t kInGameMessagesNoObject = 0x7F000000;

// Returns null when there is no client or no party yet, so callers must accept a missing token
// object.
CGameObject* MessagesPlayerCharacter() {
    CClientQelAppInternal* client = QVScreenClient();
    return client != nullptr && client->m_pParty != nullptr ? client->m_pParty->GetPlayerCharacter()
                                                            : nullptr;
}

// The length test comes before the character test, so a text of nothing but spaces ends at length
// 0 instead of reading before its start. For "abc" followed by two spaces, full is 5 and length
// stops at 3. Without trailing spaces the string is left untouched.
void TrimTrailingSpaces(CQelString& text) {
    const int full = static_cast<int>(std::strlen(text.CStr()));
    int length = full;
    while (length > 0 && text.CStr()[length - 1] == ' ')
        --length;
    if (length != full)
        text = text.Left(length);
}

// A text expanded with the player character as the token object when it
// holds a token, without its trailing spaces.
CQelString ExpandedMessageText(const CQelString& text) {
    CQelString out = text;
    // Text without '<' or '{' is returned exactly as it came, trailing spaces included; trimming
    // applies just to text that went through the parser.
    if (out.Find('<') >= 0 || out.Find('{') >= 0) {
        QVScreenParse(out, MessagesPlayerCharacter());
        TrimTrailingSpaces(out);
    }
    return out;
}

// Sizes a row to the list's inner width and its text's height.
void SizeMessageRow(CQVGuiLabelHilight& row, int width) {
    // The width has to be set first, because the ideal height depends on how the text wraps at
    // that width. With an ideal height of 32 and a border of 3, the final height is 32 + 2 * 3 =
    // 38.
    row.SetExtent(CQVGuiExtent(0, 0, width, kProvisionalRowHeight));
    CQVGuiExtent e = row.GetExtent();
    e.m_nHeight = row.m_cText.GetIdealHeight() + 2 * row.m_cBorder.m_cParams.GetBorderDim();
    row.SetExtent(e);
}

// The width the list gives its rows (inside its border and beside its scroll
// bar, less its padding): a row measured wider would wrap into more lines
// where the list places it than its height holds.
int ListRowWidth(const CQVGuiListBox& list) {
    // The padding is taken off once for each side: an inner width of 300 with a padding of 4 gives
    // rows 292 wide.
    return list.GetInnerExtent().m_nWidth - 2 * list.m_nPadding;
}

// Allocates a row styled after the list's prototype item, or a plain one when the list has no
// prototype or it is not a highlight label. The caller has to hand the row on to a list, as no
// pointer to it is kept here.
CQVGuiLabelHilight* NewRowLike(CQVGuiListBox& list) {
    auto* row = new CQVGuiLabelHilight();
    CQVGuiLabelHilight* proto = list.m_pProtoItem != nullptr ? list.m_pProtoItem->AsLabelHilight() : nullptr;
    if (proto != nullptr)
        row->Initialize(proto->GetExtent(), proto);
    return row;
}

}  // namespace

uint32_t CQVGuiInGameMessages::s_nHiddenPosition = 0;

CQelString CQVGuiInGameMessages::HiddenText() {
    std::string text;
    // The loop runs by the array's size because the bytes carry no terminating zero; c_str()
    // supplies one for the CQelString. The amount taken off repeats 0, 1, 2, 3, so the byte at
    // index 6 is lowered by 2.
    for (size_t i = 0; i < sizeof kHiddenScrambled; ++i)
        text.push_back(static_cast<char>(kHiddenScrambled[i] - i % 4));
    return CQelString(text.c_str());
}

// Loads the layout, binds the controls, then builds the row arrays and wires the buttons. The
// controls must be bound between StartLoadFromLayout and StopLoadFromLayout, and the lists must be
// bound before their prototype items can be used to style the rows.
CQVGuiInGameMessages::CQVGuiInGameMessages(CQVGuiManager* manager) : CQVGuiPanel(manager) {
    StartLoadFromLayout(CResRef("messages_p"), 1, 1);
    InitControl(m_cFeedbackList, CQelString("LB_MESSAGES"), 1, 1);
    InitControl(m_cDialogList, CQelString("LB_DIALOG"), 1, 1);
    InitControl(m_cCombatList, CQelString("LB_COMBAT"), 1, 1);
    InitControl(m_cGoodEffectsList, CQelString("LB_EFFECTS_GOOD"), 1, 1);
    InitControl(m_cBadEffectsList, CQelString("LB_EFFECTS_BAD"), 1, 1);
    InitControl(m_cTitle, CQelString("LBL_MESSAGES"), 1, 1);
    InitControl(m_cGoodCaption, CQelString("LBL_EFFECTS_GOOD"), 1, 1);
    InitControl(m_cBadCaption, CQelString("LBL_EFFECTS_BAD"), 1, 1);
    InitControl(m_cExitButton, CQelString("BTN_EXIT"), 1, 1);
    OrvekAddButtonIcon(&m_cExitButton, 'b');
    InitNumberedControls(m_aBars, "LBL_BAR%d");
    for (int i = 0; i < 4; ++i)
        InitControl(m_aViewButtons[i], CQelString(kViewButtonTags[i]), 1, 1);
    InitControl(m_cFilterCaption, CQelString("LBL_FILTER"), 1, 1);
    StopLoadFromLayout();

    // lists and rows are parallel arrays, so entry l of each must belong to the same history. This
    // order is not the view order used in ShowHistoryView.
    CQVGuiListBox* lists[3] = {&m_cFeedbackList, &m_cDialogList, &m_cCombatList};
    CQVGuiLabelHilight** rows[3] = {&m_pFeedbackRows, &m_pDialogRows, &m_pCombatRows};
    for (int l = 0; l < 3; ++l) {
        CQVGuiLabelHilight* proto =
            lists[l]->m_pProtoItem != nullptr ? lists[l]->m_pProtoItem->AsLabelHilight() : nullptr;
        // The prototype's highlight is changed before the rows are initialized from it, so that
        // the rows start from the changed look. Without a prototype the rows are still allocated,
        // because FillList indexes them regardless.
        if (proto != nullptr) {
            proto->m_cHilight.m_cParams.m_vColor = CGuiInGame::COLOR_NEW_HIGHLIGHT;
            proto->m_cHilight.m_cParams.SetPulsingAlpha(1, 1, 0);
        }
        *rows[l] = new CQVGuiLabelHilight[kRows];
        if (proto != nullptr) {
            for (int r = 0; r < kRows; ++r)
                (*rows[l])[r].Initialize(proto->GetExtent(), proto);
        }
    }
    m_cExitButton.AddEvent(CQVGuiControl::kEventAccept, this,
                           static_cast<CQVGuiEventFn>(&CQVGuiPanel::OnBButtonPressed));
    m_cExitButton.SetFlag(CQVGuiControl::kTakesFocus, 0);
    for (int i = 0; i < 4; ++i) {
        m_aViewButtons[i].AddEvent(CQVGuiControl::kEventAccept, this,
                                   static_cast<CQVGuiEventFn>(&CQVGuiInGameMessages::ChangeMessageDisplay));
        m_aViewButtons[i].SetFlag(CQVGuiControl::kTakesFocus, 0);
        // The index doubles as the view number that ChangeMessageDisplay reads back.
        m_aViewButtons[i].SetUserValue(i);
    }
    m_nRequestedView = 0;
    for (CQVGuiListBox* list : lists)
        list->SetSelectOnLeftClick(1);
    SetActiveControl(&m_cFeedbackList, 0);
}

CQVGuiInGameMessages::~CQVGuiInGameMessages() {
    // The history lists do not own their rows: they let go before the
    // rows go.
    m_cFeedbackList.ClearItems();
    m_cDialogList.ClearItems();
    m_cCombatList.ClearItems();
    m_cGoodEffectsList.ClearItems();
    m_cBadEffectsList.ClearItems();
    delete[] m_pFeedbackRows;
    delete[] m_pDialogRows;
    delete[] m_pCombatRows;
}

// Writes the texts into the first count rows and hands those rows to the list. The rows are reused
// on each fill, so whatever a row held before is overwritten here. texts, and colours when given,
// must hold at least count entries; a null colours leaves the rows' text colour alone.
void CQVGuiInGameMessages::FillList(CQVGuiListBox& list, CQVGuiLabelHilight* rows, int count,
                                    const CQelString* texts, const uint8_t* colours) {
    // controls and the row array both have kRows entries, so a larger count would run past them:
    // 100 lines show the first 64. A negative count is treated as empty.
    if (count > kRows)
        count = kRows;
    if (count < 0)
        count = 0;
    const int width = ListRowWidth(list);
    CQVGuiControl* controls[kRows];
    for (int i = 0; i < count; ++i) {
        CQVGuiLabelHilight& row = rows[i];
        row.SetText(texts[i]);
        row.ReSetFont();
        // Colour value 1 gives red; any other value gives the normal text colour.
        if (colours != nullptr)
            row.m_cText.m_cParams.SetDefaultColor(colours[i] == 1 ? CGuiInGame::COLOR_RED
                                                                  : CGuiInGame::COLOR_NEW_TEXT);
        // Sizing comes after SetText and ReSetFont, since the height is measured from the text and
        // its font.
        SizeMessageRow(row, width);
        row.SetActive(0);
        controls[i] = &row;
    }
    list.AddControls(controls, count, 0, 0, 1);
    // Selects the last row, which is the newest line. With count 0 the index passed is -1.
    list.SetSelectedControl(count - 1, 0);
}

void CQVGuiInGameMessages::AddMessages(const CGuiInGameMessage* lines, int count) {
    FillHistoryList(m_cFeedbackList, m_pFeedbackRows, lines, count);
}

void CQVGuiInGameMessages::AddCombatMessages(const CGuiInGameMessage* lines, int count) {
    FillHistoryList(m_cCombatList, m_pCombatRows, lines, count);
}

void CQVGuiInGameMessages::FillHistoryList(CQVGuiListBox& list, CQVGuiLabelHilight* rows, const CGuiInGameMessage* lines,
                                           int count) {
    // The clamp is needed here as well as in FillList, because the local arrays are filled before
    // FillList is called.
    count = count < 0 ? 0 : count > kRows ? kRows : count;
    CQelString texts[kRows];
    uint8_t colours[kRows];
    for (int i = 0; i < count; ++i) {
        texts[i] = ExpandedMessageText(lines[i].m_sText);
        colours[i] = lines[i].m_nColour;
    }
    FillList(list, rows, count, texts, colours);
}

// Joins speaker and line into one text, so "Guard" and "Halt" become "Guard: Halt". When the
// speaker is empty after expansion, the separator is left out and the line stands alone. The
// speaker goes through token expansion, while the line's text is used as it is.
void CQVGuiInGameMessages::AddDialogMessages(const CGuiInGameDialogMessage* lines, int count) {
    count = count < 0 ? 0 : count > kRows ? kRows : count;
    CQelString texts[kRows];
    for (int i = 0; i < count; ++i) {
        const CQelString speaker = ExpandedMessageText(lines[i].m_sSpeaker);
        texts[i] = speaker.CStr()[0] != '\0' ? speaker + CQelString(": ") + lines[i].m_sText
                                             : lines[i].m_sText;
    }
    FillList(m_cDialogList, m_pDialogRows, count, texts, nullptr);
}

void CQVGuiInGameMessages::UpdateFromHistory(const CGuiInGame& gui) {
    AddMessages(gui.GetMessageBuffer(), static_cast<int>(gui.GetMessageBufferSize()));
    AddDialogMessages(gui.GetDialogBuffer(), static_cast<int>(gui.GetDialogBufferSize()));
    AddCombatMessages(gui.GetCombatBuffer(), static_cast<int>(gui.GetCombatBufferSize()));
}

// The GUI's copy comes first because it outlives this panel's state and is what the Show methods
// update. m_nRequestedView serves as the fallback when there is no in-game GUI.
int CQVGuiInGameMessages::RememberedView() const {
    const CGuiInGame* gui = QVScreenInGameGui();
    return gui != nullptr ? gui->m_nMessagesView : static_cast<int>(m_nRequestedView);
}

void CQVGuiInGameMessages::SetRememberedView(int view) {
    if (CGuiInGame* gui = QVScreenInGameGui())
        gui->m_nMessagesView = static_cast<uint8_t>(view);
}

// Exactly one button gets the highlight colour when highlighted is 0 to 3; a value outside that
// range leaves all four in the normal colour.
void CQVGuiInGameMessages::ColourViewButtons(int highlighted) {
    for (int i = 0; i < 4; ++i)
        m_aViewButtons[i].m_cText.m_cParams.SetDefaultColor(i == highlighted ? CGuiInGame::COLOR_NEW_HIGHLIGHT
                                                                             : CGuiInGame::COLOR_NEW_TEXT);
}

// Shows one history list and hides the other two along with the effect controls. view indexes a
// three-entry array, so it must be 0, 1 or 2; the effects view has its own method.
void CQVGuiInGameMessages::ShowHistoryView(int view) {
    // Ordered by the kView constants: dialog, feedback, combat. Reordering either side would show
    // the wrong history.
    CQVGuiListBox* lists[3] = {&m_cDialogList, &m_cFeedbackList, &m_cCombatList};
    for (int i = 0; i < 3; ++i)
        lists[i]->SetVisible(i == view);
    for (CQVGuiControl* control :
         {static_cast<CQVGuiControl*>(&m_cGoodEffectsList), static_cast<CQVGuiControl*>(&m_cBadEffectsList),
          static_cast<CQVGuiControl*>(&m_cGoodCaption), static_cast<CQVGuiControl*>(&m_cBadCaption)})
        control->SetVisible(0);
    ColourViewButtons(view);
    SetActiveControl(lists[view], 0);
    SetRememberedView(view);
}

void CQVGuiInGameMessages::ShowDialogMessages() {
    ShowHistoryView(kViewDialog);
}

void CQVGuiInGameMessages::ShowFeedbackMessages() {
    ShowHistoryView(kViewFeedback);
}

void CQVGuiInGameMessages::ShowCombatMessages() {
    ShowHistoryView(kViewCombat);
}

// Rebuilds both effect lists from the leader's current effect icons. The lists are cleared before
// the leader is looked up, so a missing client, party or server creature leaves an empty view and
// not the effects of an earlier call.
void CQVGuiInGameMessages::ShowEffects() {
    for (CQVGuiListBox* list : {&m_cFeedbackList, &m_cDialogList, &m_cCombatList})
        list->SetVisible(0);
    for (CQVGuiControl* control :
         {static_cast<CQVGuiControl*>(&m_cGoodEffectsList), static_cast<CQVGuiControl*>(&m_cBadEffectsList),
          static_cast<CQVGuiControl*>(&m_cGoodCaption), static_cast<CQVGuiControl*>(&m_cBadCaption)})
        control->SetVisible(1);
    ColourViewButtons(kViewEffects);
    m_cGoodEffectsList.ClearItems();
    m_cBadEffectsList.ClearItems();
    // Remembered even without a leader, so that moving on from the empty
    // view goes on from the effects view.
    SetRememberedView(kViewEffects);
    CClientQelAppInternal* client = QVScreenClient();
    CQVCCreature* leader =
        client != nullptr && client->m_pParty != nullptr ? client->m_pParty->GetPlayerCharacter() : nullptr;
    CQVSCreature* server = leader != nullptr ? leader->GetServerCreature() : nullptr;
    if (server == nullptr)
        return;
    CQelArrayList<CQVGuiControl*> good, bad;
    for (int i = 0; i < server->m_lstEffectIcons.m_nCount; ++i) {
        const CEffectIconObject* icon = server->m_lstEffectIcons[i];
        // An icon without a name reference has no text to show and gets no row.
        if (icon == nullptr || icon->m_nNameStrRef == 0)
            continue;
        CQVGuiListBox& list = icon->m_bGood ? m_cGoodEffectsList : m_cBadEffectsList;
        CQVGuiLabelHilight* row = NewRowLike(list);
        row->SetText(GuiTalkText(static_cast<uint32_t>(icon->m_nNameStrRef)));
        row->m_cText.m_cParams.SetDefaultColor(CGuiInGame::COLOR_NEW_TEXT);
        SizeMessageRow(*row, list.GetInnerExtent().m_nWidth);
        (icon->m_bGood ? good : bad).Add(row);
    }
    // The rows are collected first and added per list in one call. An empty collection is skipped,
    // so that row 0 is selected just where it exists.
    for (auto* pair : {&good, &bad}) {
        CQVGuiListBox& list = pair == &good ? m_cGoodEffectsList : m_cBadEffectsList;
        if (pair->m_nCount == 0)
            continue;
        list.AddControls(*pair, 1, 1, 1);
        list.SetSelectedControl(0, 0);
    }
}

// The common end of the button and left/right paths. An unknown view number changes nothing, so
// the current lists stay visible.
void CQVGuiInGameMessages::ShowView(int view) {
    switch (view) {
        case kViewDialog:
            ShowDialogMessages();
            break;
        case kViewFeedback:
            ShowFeedbackMessages();
            break;
        case kViewCombat:
            ShowCombatMessages();
            break;
        case kViewEffects:
            ShowEffects();
            break;
        default:
            break;
    }
}

void CQVGuiInGameMessages::ChangeMessageDisplay(CQVGuiControl* control) {
    // Events with value 0 are ignored, so the view changes on the press and not on the release.
    if (control == nullptr || control->GetLastEventValue() == 0)
        return;
    ShowView(static_cast<int>(control->GetUserValue()));
}

// Shows m_nRequestedView, which the caller must set beforehand. The colours are reset first; the
// Show method then highlights the matching button.
void CQVGuiInGameMessages::SetNewFilter() {
    for (CQVGuiButton& button : m_aViewButtons)
        button.m_cText.m_cParams.SetDefaultColor(CGuiInGame::COLOR_NEW_TEXT);
    ShowView(static_cast<int>(m_nRequestedView));
}

// Acts on presses (nonzero value) and passes each event on to the base panel whether or not it was
// handled here. The sequence check runs after the switch, so an event can both do its normal work
// and advance the sequence.
int CQVGuiInGameMessages::HandleInputEvent(int event, int value) {
    if (value != 0) {
        switch (event) {
            case 40:
            case 41:
            case 45:
            case 46:
            case 223:
                MarkForRemoval(0);
                break;
            case 42:
                if (m_pManager != nullptr)
                    m_pManager->PlayGuiSound(1);
                if (CClientQelAppInternal* client = QVScreenClient())
                    client->ChangeCharacterToNextLivingPartyMember(0, 0, 1);
                break;
            case CQVGuiControl::kEventLeft: {
                // Stepping starts from the remembered view, because a click on a view button
                // updates that one and not m_nRequestedView. Left wraps from 0 to 3 and otherwise
                // goes down by one, so 2 becomes 1; right mirrors this, wrapping from 3 to 0.
                const int view = RememberedView();
                m_nRequestedView = view <= 0 ? kViewEffects : view - 1;
                SetNewFilter();
                break;
            }
            case CQVGuiControl::kEventRight: {
                const int view = RememberedView();
                m_nRequestedView = view >= kViewEffects ? kViewDialog : view + 1;
                SetNewFilter();
                break;
            }
            default:
                break;
        }
        // Being static, the position carries over when the screen is closed and opened again. It
        // stays between 0 and 3, as reaching 4 resets it at once.
        if (event == kHiddenSequence[s_nHiddenPosition % 4]) {
            if (++s_nHiddenPosition == 4) {
                s_nHiddenPosition = 0;
                if (CGuiInGame* gui = QVScreenInGameGui())
                    gui->AppendToMsgBuffer(HiddenText(), kHiddenLineType, 0);
                // Set even when there is no in-game GUI to receive the line.
                g_nHSMode = 1;
            }
        } else {
            // A wrong event may itself be the start of a new attempt. With 44, 44, 48, 45, 40 the
            // second 44 fails against 48 but sets the position to 1, so the sequence still
            // completes.
            s_nHiddenPosition = event == kHiddenSequence[0] ? 1 : 0;
        }
    }
    return CQVGuiPanel::HandleInputEvent(event, value);
}

// The lists are filled before a view is shown, so the visible list already holds the current
// histories. They are filled once per opening; lines that arrive later appear after another call
// to UpdateFromHistory.
void CQVGuiInGameMessages::OnPanelAdded() {
    CQVGuiPanel::OnPanelAdded();
    if (const CGuiInGame* gui = QVScreenInGameGui())
        UpdateFromHistory(*gui);
    ShowView(RememberedView());
    if (CClientQelAppInternal* client = QVScreenClient())
        client->ShowTutorialWindow(kMessagesTutorialRow, kInGameMessagesNoObject, kInGameMessagesNoObject, 0);
}
