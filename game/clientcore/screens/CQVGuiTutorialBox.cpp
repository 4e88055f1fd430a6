/*
 * Walks through the pages of one tutorial row and, on closing, carries out the action that was put
 * off. SetTutorialReason stores the row, shows its first page and picks the close callback from
 * kTutorialReasonActions; SetTutorialInstigator supplies two ids and a value whose use depends on
 * that callback. HandleInputEvent turns pages while there are more, and after that lets the base
 * message box have the event. OnPanelAdded notes whether the pause belongs to someone else, and
 * MessageBoxUnpause, with which each callback begins, acts on that note.
 */
#include "CQVGuiTutorialBox.h"

#include <cstdio>

#include "C2DA.h"
#include "CClientQelAppInternal.h"
#include "CGuiInGame.h"
#include "CQVCCreature.h"
#include "CQVCDoor.h"
#include "CQVCPlaceable.h"
#include "CQVGuiMainInterface.h"
#include "CQVRules.h"
#include "CTlkTable.h"
#include "CTwoDimArrays.h"
#include "QVScreenServices.h"

namespace {

// Taking and lifting the pause both pass this reason, so the two calls have to stay matched.
constexpr uint8_t kTutorialPauseReason = 2;
constexpr int kTutorialMapScreen = 6;

// Controller-button images an "Icon" cell may name; they never replace the
// box's icon.
const char* const kTutorialButtonImages[] = {"WHITEBUTTON", "STARTBUTTON", "XBUTTON",   "YBUTTON",  "Abutton",
                                     "Backbutton",  "Bbutton",     "Blbutton",  "Whbutton", "Xbutton",
                                     "Ybutton",     "uibut_Start", "uibut_X",   "uibut_Y"};

// The reason is the row and the page picks the column: reason 5, page 1 reads row 5 of
// "Message_PC1". A missing table counts as a missing page.
int TutorialPageReference(C2DA* table, uint8_t reason, int page, int* out) {
    char column[24];
    std::snprintf(column, sizeof column, "Message_PC%i", page);
    return table != nullptr && table->GetINTEntry(reason, CQelString(column), out) ? 1 : 0;
}

CGameObject* TutorialClientObject(uint64_t id, uint8_t type) {
    CClientQelAppInternal* client = QVScreenClient();
    return client != nullptr ? client->GetTypedObject(id, type) : nullptr;
}

CQVCCreature* TutorialClientCreature(uint64_t id) {
    CGameObject* object = TutorialClientObject(id, CGameObject::OBJECT_TYPE_CREATURE);
    return object != nullptr ? object->AsQVCCreature() : nullptr;
}

using TutorialAction = void (CQVGuiTutorialBox::*)();

// Turns a member function into the plain function a callback needs. The target must be the box
// itself, which is what SetTutorialReason registers.
template <TutorialAction action>
void RunTutorialAction(void* target, CQVGuiControl*) {
    (static_cast<CQVGuiTutorialBox*>(target)->*action)();
}

// Ties a table row to the callback that runs when the box for that row closes.
struct TutorialReasonAction {
    uint8_t reason;
    CQVGuiCallback callback;
};

// The action of each reason; any other reason only lifts the pause.
const TutorialReasonAction kTutorialReasonActions[] = {
    {0, RunTutorialAction<&CQVGuiTutorialBox::PerformCombatFeat>},
    {1, RunTutorialAction<&CQVGuiTutorialBox::PerformUseGrenade>},
    {2, RunTutorialAction<&CQVGuiTutorialBox::PerformSetMine>},
    {3, RunTutorialAction<&CQVGuiTutorialBox::PerformPsiPower>},
    {4, RunTutorialAction<&CQVGuiTutorialBox::PerformPsiPower>},
    {29, RunTutorialAction<&CQVGuiTutorialBox::MessageBoxUnpause>},
    {30, RunTutorialAction<&CQVGuiTutorialBox::MessageBoxUnpause>},
    {31, RunTutorialAction<&CQVGuiTutorialBox::PerformPlayerFlourishWeapons>},
    {32, RunTutorialAction<&CQVGuiTutorialBox::PerformCombatYButton>},
    {33, RunTutorialAction<&CQVGuiTutorialBox::PerformBash>},
    {34, RunTutorialAction<&CQVGuiTutorialBox::PerformAttack>},
    {39, RunTutorialAction<&CQVGuiTutorialBox::PerformReturnToBase>},
};

}  // namespace

CQVGuiTutorialBox::CQVGuiTutorialBox(CQVGuiManager* manager) : CQVGuiMessageBox(manager) {
    SetFont(CResRef("fnt_d16x16"));
    m_nOpenSound = 15;
}

CQVGuiTutorialBox::~CQVGuiTutorialBox() = default;

C2DA* CQVGuiTutorialBox::Table() {
    return g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr ? g_pRules->m_p2DArrays->m_pTutorialTable
                                                                    : nullptr;
}

int CQVGuiTutorialBox::TutorialReasonIsValid(uint8_t reason) {
    int strRef = 0;
    return TutorialPageReference(Table(), reason, 0, &strRef);
}

int CQVGuiTutorialBox::SetTutorialReason(uint8_t reason) {
    // Tested before anything is stored, so a refused reason leaves the page, text and callback as
    // they were.
    if (!TutorialReasonIsValid(reason))
        return 0;
    m_nReason = reason;
    // The page is reset before SetNextMessage, which shows page 0 and leaves m_nPage at 1.
    m_nPage = 0;
    SetNextMessage();
    // Stays in force for a reason that has no entry in the table.
    CQVGuiCallback callback = RunTutorialAction<&CQVGuiTutorialBox::MessageBoxUnpause>;
    for (const TutorialReasonAction& entry : kTutorialReasonActions) {
        if (entry.reason == reason)
            callback = entry.callback;
    }
    SetCallback(callback, this);
    return 1;
}

// The ids are kept raw and looked up only when the action runs, so an object that has gone by then
// is simply not found.
void CQVGuiTutorialBox::SetTutorialInstigator(uint64_t first, uint64_t second, uint32_t value) {
    m_oidFirst = first;
    m_oidSecond = second;
    m_nValue = value;
}

// Shows page m_nPage and moves on. For a row with pages 0 and 1, the first call shows page 0 with
// the more-pages text on the button, the second shows page 1 with the OK text, and the third
// returns 0 and leaves the box unchanged.
uint32_t CQVGuiTutorialBox::SetNextMessage() {
    C2DA* table = Table();
    int strRef = 0;
    const int found = TutorialPageReference(table, m_nReason, m_nPage, &strRef);
    ++m_nPage;
    if (!found)
        return 0;
    int next = 0;
    // m_nPage is already one ahead here, so this only peeks at whether a further page exists to
    // choose the button's text.
    SetOkButtonMessage(TutorialPageReference(table, m_nReason, m_nPage, &next) ? kMorePagesText : kOkText);
    CQelString icon;
    if (table != nullptr && table->GetCQelStringEntry(m_nReason, CQelString("Icon"), &icon) &&
        icon.CStr()[0] != '\0') {
        // CompareNoCase is true on a match, so one hit in the list is enough to leave the box's
        // icon alone.
        bool button = false;
        for (const char* name : kTutorialButtonImages)
            button = button || icon.CompareNoCase(CQelString(name));
        if (!button)
            SetIcon(CResRef(icon.CStr()));
    }
    SetAllowCancel(0);
    SetMessage(static_cast<uint32_t>(strRef));
    return static_cast<uint32_t>(strRef);
}

void CQVGuiTutorialBox::SetMessage(uint32_t stringRef) {
    // Without a string table the box gets an empty message.
    CQelString text = g_pTlkTable != nullptr ? g_pTlkTable->GetSimpleString(stringRef) : CQelString();
    if (g_pTlkTable != nullptr)
        g_pTlkTable->ParseStr(text);
    CQVGuiMessageBox::SetMessage(text);
}

int CQVGuiTutorialBox::HandleInputEvent(int event, int value) {
    const bool pageEvent = event == 39 || event == 40 || event == 45 || event == 46 || event == 502;
    // Only a press, with a nonzero value, turns the page. When SetNextMessage returns 0 the event
    // falls through to the base box.
    if (value != 0 && pageEvent && SetNextMessage() != 0)
        return 1;
    return CQVGuiMessageBox::HandleInputEvent(event, value);
}

void CQVGuiTutorialBox::OnPanelAdded() {
    CQVGuiMessageBox::OnPanelAdded();
    // A screen's first-time window comes up while the screen set opens,
    // before the client switches to the GUI's input: closing it must go back
    // to the screens, not to play (which would mark the set closed).
    CGuiInGame* gui = QVScreenInGameGui();
    const int screensOpen = gui != nullptr && gui->GetQVGuiStatus() == 3;
    if (m_nSavedInputClass == 0 && screensOpen)
        m_nSavedInputClass = 2;
    // The open screens hold the game's pause (their own request may not
    // have taken effect yet): the window leaves it to them, so that closing
    // it does not run the game under the screens, nor leave it paused once
    // they close.
    CClientQelAppInternal* client = QVScreenClient();
    // True whenever the pause is not the box's own. The box then neither takes it here nor lifts
    // it in MessageBoxUnpause.
    m_bCombatWasPaused = screensOpen || (client != nullptr && client->GetPausedByCombat());
    if (!m_bCombatWasPaused && client != nullptr)
        client->SetPausedByCombat(1, kTutorialPauseReason, 0);
}

// ---- Actions ----

void CQVGuiTutorialBox::MessageBoxUnpause() {
    CClientQelAppInternal* client = QVScreenClient();
    if (!m_bCombatWasPaused && client != nullptr)
        client->SetPausedByCombat(0, kTutorialPauseReason, 0);
    m_bCombatWasPaused = 0;
}

CQVCCreature* CQVGuiTutorialBox::FirstCreature() const {
    // Null when the client is gone, the id is unknown or the object is no creature. The actions
    // that use it then do no more than lift the pause.
    return TutorialClientCreature(m_oidFirst);
}

void CQVGuiTutorialBox::PerformCombatFeat() {
    // The pause is lifted before the order is given, as in the other actions.
    MessageBoxUnpause();
    if (CQVCCreature* c = FirstCreature())
        c->PerformCombatFeat(m_nValue, c);
}

void CQVGuiTutorialBox::PerformUseGrenade() {
    MessageBoxUnpause();
    // m_nValue selects what is used, the first id is the user and the second the creature it is
    // used on.
    if (CQVCCreature* c = FirstCreature())
        c->PerformUseHostileItem(m_nValue, TutorialClientCreature(m_oidSecond));
}

void CQVGuiTutorialBox::PerformSetMine() {
    MessageBoxUnpause();
    // The second id is the item here, not a target, and the place is the creature's own position.
    if (CQVCCreature* c = FirstCreature())
        c->PerformUseItem(m_oidSecond, 0, CGameObject::INVALID_OBJECT_ID, c->m_vPosition);
}

void CQVGuiTutorialBox::PerformPsiPower() {
    MessageBoxUnpause();
    // The second id carries a small number here: only its low byte is passed on, so 0x7F000000
    // would give 0.
    if (CQVCCreature* c = FirstCreature())
        c->PerformCastSpell(m_nValue, c->m_idSelf, Vector(0.0f, 0.0f, 0.0f), static_cast<uint8_t>(m_oidSecond & 0xFF),
                            0, 0, 0);
}

void CQVGuiTutorialBox::PerformPlayerFlourishWeapons() {
    MessageBoxUnpause();
    if (CClientQelAppInternal* client = QVScreenClient())
        client->PlayerFlourishWeapons();
}

void CQVGuiTutorialBox::PerformCombatYButton() {
    MessageBoxUnpause();
    // Hands the press to the HUD's own handler instead of repeating its logic.
    CGuiInGame* gui = QVScreenInGameGui();
    if (gui != nullptr && gui->m_pHud != nullptr)
        gui->m_pHud->OnCombatYButton();
}

void CQVGuiTutorialBox::PerformBash() {
    MessageBoxUnpause();
    CQVCCreature* c = FirstCreature();
    if (c == nullptr)
        return;
    // m_nValue tells what the second id is: nonzero for a door, 0 for a placeable. A wrong kind
    // finds no object and nothing happens.
    if (m_nValue != 0) {
        CGameObject* object = TutorialClientObject(m_oidSecond, CGameObject::OBJECT_TYPE_DOOR);
        if (CQVCDoor* door = object != nullptr ? object->AsQVCDoor() : nullptr)
            door->MenuActionBash(0, c);
    } else {
        CGameObject* object = TutorialClientObject(m_oidSecond, CGameObject::OBJECT_TYPE_PLACEABLE);
        if (CQVCPlaceable* placeable = object != nullptr ? object->AsQVCPlaceable() : nullptr)
            placeable->BashPlaceable(0, c);
    }
}

void CQVGuiTutorialBox::PerformAttack() {
    MessageBoxUnpause();
    CQVCCreature* c = FirstCreature();
    CQVCCreature* target = c != nullptr ? TutorialClientCreature(m_oidSecond) : nullptr;
    // The call is made on the creature being attacked, and the attacker is the argument.
    if (target != nullptr)
        target->ActionMenuAttack(0, c);
}

void CQVGuiTutorialBox::PerformReturnToBase() {
    MessageBoxUnpause();
    CGuiInGame* gui = QVScreenInGameGui();
    // Acts as if the X button had been pressed on the map screen, if that screen exists.
    if (gui != nullptr && gui->m_apScreens[kTutorialMapScreen] != nullptr)
        gui->m_apScreens[kTutorialMapScreen]->OnXButtonPressed(nullptr);
}
