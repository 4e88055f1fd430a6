/*
 * Builds the strip above the in-game screens, keeps its contents current and turns presses on it
 * into screen or character changes. The constructor loads the controls from the layout and hooks
 * the buttons up from one table of eight rows, whose handlers pass a screen number to the in-game
 * GUI. Update sets what depends on the game's state, the two hints and two pulsing tabs, while
 * Draw picks the creature to show, fills the labels and bars from its server side and then paints
 * the panel. Client, server, party and GUI are looked up afresh on each call and may be missing,
 * so each use tests for null first.
 */
#include "CQVGuiInGameMenu.h"

#include "CClientQelApp.h"
#include "CClientQelAppInternal.h"
#include "CEffectIconObject.h"
#include "CGuiInGame.h"
#include "CItemRepository.h"
#include "CQVCCreature.h"
#include "CQVCJournal.h"
#include "CQVClass.h"
#include "CQVGuiManager.h"
#include "CQVGuiMessageBox.h"
#include "CQVParty.h"
#include "CQVPartyTable.h"
#include "CQVRules.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CServerQelApp.h"
#include "CServerQelAppInternal.h"
#include "QVScreenServices.h"

namespace {

// One row per screen. The row number is the index into m_aTabs and m_aButtons, while screen is the
// number given to the GUI, and the two differ: the map is row 3 but screen 6. In each row the key
// action is 209 plus the screen, so 215 for the map.
struct TopMenuScreen {
    const char* tab;
    const char* button;
    int screen;
    uint32_t toolTip;
    uint32_t keyAction;
    CQVGuiEventFn handler;
};

// Handlers are stored as pointers to members of the control base class, hence the cast. Such a
// pointer may only be called on a CQVGuiInGameMenu, which is why each AddEvent below passes this
// along with it.
CQVGuiEventFn MenuFn(void (CQVGuiInGameMenu::*fn)(CQVGuiControl*)) {
    return static_cast<CQVGuiEventFn>(fn);
}

// In layout order; the buttons' layout IDs are their screen indices.
const TopMenuScreen kTopMenuScreens[CQVGuiInGameMenu::kScreens] = {
    {"LBLH_EQU", "BTN_EQU", 0, 31387, 209, MenuFn(&CQVGuiInGameMenu::OnEquipButtonPressed)},
    {"LBLH_INV", "BTN_INV", 1, 48621, 210, MenuFn(&CQVGuiInGameMenu::OnInvButtonPressed)},
    {"LBLH_CHA", "BTN_CHAR", 2, 48782, 211, MenuFn(&CQVGuiInGameMenu::OnCharButtonPressed)},
    {"LBLH_MAP", "BTN_MAP", 6, 32181, 215, MenuFn(&CQVGuiInGameMenu::OnMapButtonPressed)},
    {"LBLH_ABI", "BTN_ABI", 3, 48623, 212, MenuFn(&CQVGuiInGameMenu::OnAbiButtonPressed)},
    {"LBLH_JOU", "BTN_JOU", 5, 48627, 214, MenuFn(&CQVGuiInGameMenu::OnJouButtonPressed)},
    {"LBLH_OPT", "BTN_OPT", 7, 1584, 216, MenuFn(&CQVGuiInGameMenu::OnOptButtonPressed)},
    {"LBLH_MSG", "BTN_MSG", 4, 48625, 213, MenuFn(&CQVGuiInGameMenu::OnMsgButtonPressed)},
};
// These two are row numbers in the table, used to index m_aTabs. For inventory and journal they
// happen to equal the screen numbers, so a reordering of the rows must change them too.
constexpr int kInventoryTab = 1;
constexpr int kJournalTab = 5;
constexpr int kShoulderLeft = 53;
constexpr int kShoulderRight = 54;
constexpr int kPadShoulderLeft = 243;
constexpr int kPadShoulderRight = 244;
// The hints sit above the second member's portrait.
constexpr int kFirstHintRise = 50;
// Both rises are measured from the same portrait, so the second hint sits 50 above the first one's
// place, not 100.
constexpr int kSecondHintRise = 100;

// Gives 0 when no server is running, so the ship's hint then stays hidden.
int InShipModule() {
    CServerQelAppInternal* server = CServerQelAppInternal::s_pInternal;
    return server != nullptr && server->GetModuleName().CompareNoCase(CQVGuiInGameMenu::kShipModule) ? 1 : 0;
}

// Null when the server, its party table or the item repository is missing; Update then treats the
// party as having no new items.
CItemRepository* PartyItems() {
    CServerQelApp* server = CClientQelAppInternal::Server();
    CQVPartyTable* table = server != nullptr ? server->GetPartyTable() : nullptr;
    return table != nullptr ? table->GetPartyItems() : nullptr;
}

// Switches the tab's pulse on only when it is not on yet, and off.
void PulseTab(CQVGuiLabelHilight& tab, int on) {
    CQVGuiBorderParams& params = tab.m_cBorder.m_cParams;
    // The flag in the border itself tells whether the tab pulses, so repeated calls with the same
    // state leave the parameters alone and no separate record is needed.
    const int pulsing = (params.m_nFlags & CQVGuiBorderParams::kPulsing) != 0;
    if (on && !pulsing)
        params.SetPulsingAlpha(1, 0, 1);
    else if (!on && pulsing)
        params.SetPulsingAlpha(0, 0, 0);
}

// The class table is indexed by ID, so an ID at or past m_nNumClasses, or rules that are not
// loaded, must give an empty text instead of a read outside the table.
CQelString ClassName(uint8_t classId) {
    if (g_pRules == nullptr || g_pRules->m_lstClasses == nullptr || classId >= g_pRules->m_nNumClasses)
        return CQelString("");
    return QVScreenGuiString(static_cast<uint32_t>(g_pRules->m_lstClasses[classId].m_nName));
}

}  // namespace

CQVGuiInGameMenu::CQVGuiInGameMenu(CQVGuiManager* manager) : CQVGuiPanel(manager) {
    // The InitControl calls look their controls up by tag in this layout, so they have to stand
    // between the start and the stop of the load.
    StartLoadFromLayout(CResRef("top_p"), 1, 1);
    for (int i = 0; i < kScreens; ++i)
        InitControl(m_aTabs[i], CQelString(kTopMenuScreens[i].tab), 1, 1);
    for (int i = 0; i < kScreens; ++i)
        InitControl(m_aButtons[i], CQelString(kTopMenuScreens[i].button), 1, 1);
    InitControl(m_cClass1, CQelString("LBL_TOP_CLASS1"), 1, 1);
    InitControl(m_cClass2, CQelString("LBL_TOP_CLASS2"), 1, 1);
    InitControl(m_cClass1Level, CQelString("LBL_TOP_CLASS1LEVEL"), 1, 1);
    InitControl(m_cClass2Level, CQelString("LBL_TOP_CLASS2LEVEL"), 1, 1);
    InitControl(m_cCharName, CQelString("LBL_CHARNAME"), 1, 1);
    m_cCharacter.Initialize(this, 1);
    InitControl(m_cChar2, CQelString("LBL_CHAR2"), 1, 1);
    InitControl(m_cLevelUp2, CQelString("LBL_LEVELUP2"), 1, 1);
    InitControl(m_cBack2, CQelString("LBL_BACK2"), 1, 1);
    InitControl(m_cChange2, CQelString("BTN_CHANGE2"), 1, 1);
    InitControl(m_cChar3, CQelString("LBL_CHAR3"), 1, 1);
    InitControl(m_cLevelUp3, CQelString("LBL_LEVELUP3"), 1, 1);
    InitControl(m_cBack3, CQelString("LBL_BACK3"), 1, 1);
    InitControl(m_cChange3, CQelString("BTN_CHANGE3"), 1, 1);
    InitControl(m_cSectionTitle, CQelString("LBL_SECTITLE"), 1, 1);
    for (CQVGuiLabel* label : {&m_cClass1, &m_cClass2, &m_cClass1Level, &m_cClass2Level, &m_cCharName})
        label->SetFlag(CQVGuiControl::kNoHitTest, 1);
    StopLoadFromLayout();

    for (CQVGuiButton* change : {&m_cChange2, &m_cChange3}) {
        // Neither these buttons nor the screen buttons take the focus; the active screen button is
        // set by SetActiveControl and SetActiveControlID.
        change->SetFlag(CQVGuiControl::kTakesFocus, 0);
        change->AddEvent(CQVGuiControl::kEventAccept, this, MenuFn(&CQVGuiInGameMenu::OnChangeCharacter));
    }
    m_bChangeRefused = 0;
    for (int i = 0; i < kScreens; ++i) {
        const TopMenuScreen& screen = kTopMenuScreens[i];
        // The shoulder events reach the active control, which is a screen
        // button: the buttons take them as well as their tabs.
        for (CQVGuiControl* control :
             {static_cast<CQVGuiControl*>(&m_aTabs[i]), static_cast<CQVGuiControl*>(&m_aButtons[i])}) {
            control->AddEvent(kShoulderLeft, this, MenuFn(&CQVGuiInGameMenu::OnShoulderLeft));
            control->AddEvent(kShoulderRight, this, MenuFn(&CQVGuiInGameMenu::OnShoulderRight));
        }
        m_aButtons[i].AddEvent(CQVGuiControl::kEventAccept, this, screen.handler);
        m_aButtons[i].AddEvent(CQVGuiControl::kEventLeave, this, MenuFn(&CQVGuiInGameMenu::OnScreenButtonLeft));
        m_aButtons[i].SetFlag(CQVGuiControl::kTakesFocus, 0);
        m_aButtons[i].m_nToolTipStrRef = screen.toolTip;
        m_aButtons[i].m_nToolTipKeyAction = screen.keyAction;
    }
    SetActiveControl(&m_aButtons[0], 0);
    m_nOverrideCharacter = -1;
    // The hints are no part of the layout. They are placed from the second member's portrait, so
    // its extent must already be loaded here; the copy taken does not follow a later move of the
    // portrait.
    const CQVGuiExtent anchor = m_cChar2.GetExtent();
    m_aHints[0].InitAndAdd(this, 'y', anchor, 0, -kFirstHintRise);
    m_aHints[1].InitAndAdd(this, 'y', anchor, 0, -kSecondHintRise);
}

CQVGuiInGameMenu::~CQVGuiInGameMenu() = default;

void CQVGuiInGameMenu::SetActiveControlID(int index, int withSound) {
    // An index outside the control list is ignored, and the active control stays as it was.
    if (index < 0 || index >= m_lControls.m_nCount)
        return;
    CQVGuiControl* control = m_lControls[index];
    // Changing the active control can send the old button its leave event while it still counts as
    // the active one. Without the flag OnScreenButtonLeft could light the old button again,
    // leaving two highlighted.
    m_bSwitching = 1;
    SetActiveControl(control, withSound);
    m_bSwitching = 0;
    // The strip shown again keeps its active control, whose highlight went
    // when the pointer left it or the strip was hidden.
    if (control != nullptr && !control->IsActive())
        control->SetActive(1);
}

void CQVGuiInGameMenu::OnScreenButtonLeft(CQVGuiControl* control) {
    // Only the active control is lit again, and only when its highlight is really gone; other
    // buttons lose theirs as usual when the pointer leaves.
    if (!m_bSwitching && control != nullptr && control == GetActiveControl() && !control->IsActive())
        control->SetActive(1);
}

// DrawOtherMembers sets the visibility again from the member count in parties of up to three, but
// it leaves the enabled state as set here.
void CQVGuiInGameMenu::ShowChangeButtons(int show) {
    for (CQVGuiButton* change : {&m_cChange2, &m_cChange3}) {
        change->SetVisible(show);
        change->SetEnabled(show);
    }
}

// Takes the screen number, not the table row. Without an in-game GUI the press has no effect.
void CQVGuiInGameMenu::SwitchTo(int screen) {
    if (CGuiInGame* gui = QVScreenInGameGui())
        gui->SwitchToQVInGameGui(screen);
}

// This and the seven handlers after it use neither the control nor its event value, so they may be
// called directly with null.
void CQVGuiInGameMenu::OnEquipButtonPressed(CQVGuiControl*) {
    SwitchTo(0);
}
void CQVGuiInGameMenu::OnInvButtonPressed(CQVGuiControl*) {
    SwitchTo(1);
}
void CQVGuiInGameMenu::OnCharButtonPressed(CQVGuiControl*) {
    SwitchTo(2);
}
void CQVGuiInGameMenu::OnAbiButtonPressed(CQVGuiControl*) {
    SwitchTo(3);
}
void CQVGuiInGameMenu::OnMsgButtonPressed(CQVGuiControl*) {
    SwitchTo(4);
}
void CQVGuiInGameMenu::OnJouButtonPressed(CQVGuiControl*) {
    SwitchTo(5);
}
void CQVGuiInGameMenu::OnMapButtonPressed(CQVGuiControl*) {
    SwitchTo(6);
}
void CQVGuiInGameMenu::OnOptButtonPressed(CQVGuiControl*) {
    SwitchTo(7);
}

void CQVGuiInGameMenu::OnShoulderLeft(CQVGuiControl* control) {
    // An event value of 0 is a release. Dropping it makes one press and release step one screen,
    // not two.
    if (control == nullptr || control->GetLastEventValue() == 0)
        return;
    if (CGuiInGame* gui = QVScreenInGameGui())
        gui->PrevQVInGameGui();
}

void CQVGuiInGameMenu::OnShoulderRight(CQVGuiControl* control) {
    if (control == nullptr || control->GetLastEventValue() == 0)
        return;
    if (CGuiInGame* gui = QVScreenInGameGui())
        gui->NextQVInGameGui();
}

int CQVGuiInGameMenu::HandleInputEvent(int event, int value) {
    // A pad press is first sent as the matching shoulder event and then passed on as itself: 243
    // with value 1 gives 53 with 1, then 243 with 1. The inner call cannot recurse further, since
    // 53 and 54 are not pad codes. Releases are not translated, and the result returned is that of
    // the original event.
    if ((event == kPadShoulderLeft || event == kPadShoulderRight) && (value & 1) != 0)
        HandleInputEvent(event == kPadShoulderLeft ? kShoulderLeft : kShoulderRight, 1);
    return CQVGuiPanel::HandleInputEvent(event, value);
}

void CQVGuiInGameMenu::OnChangeCharacter(CQVGuiControl* control) {
    if (control == nullptr || control->GetLastEventValue() == 0)
        return;
    CGuiInGame* gui = QVScreenInGameGui();
    if (m_bChangeRefused) {
        // The message box belongs to the GUI and is shared, so the cancel button, sound and
        // callback left by its last user are all set again before it is opened. The null callback
        // means that closing it runs nothing.
        CQVGuiMessageBox* box = gui != nullptr ? gui->m_pMessageBox : nullptr;
        if (box != nullptr && m_pManager != nullptr) {
            box->SetAllowCancel(0);
            box->m_nOpenSound = 2;
            box->SetCallback(nullptr, nullptr);
            box->SetMessage(kChangeRefused);
            m_pManager->AddPanel(box, CQVGuiManager::kAddModal, 1);
        }
    } else if (CClientQelAppInternal* client = QVScreenClient()) {
        // The direction names the button pressed: 1 for the second member's, 2 for the third's.
        // The sound plays only when the client reports that the character did change.
        const uint8_t direction = control == &m_cChange3 ? 2 : 1;
        if (client->ChangeCharacterToNextLivingPartyMember(0, 0, direction) && m_pManager != nullptr)
            m_pManager->PlayGuiSound(1);
    }
    // Runs after a refused or failed change as well, so the abilities and inventory screens are
    // refreshed in every case.
    if (gui != nullptr) {
        gui->UpdateAbilitiesCharacter();
        gui->UpdateInventory();
    }
}

void CQVGuiInGameMenu::Update(float) {
    const int inShip = InShipModule();
    CClientQelAppInternal* client = QVScreenClient();
    CQVParty* party = client != nullptr ? client->m_pParty : nullptr;
    // A missing party counts like one with several members: null or two members give 2, a lone
    // member gives 0.
    const int partyTest = party == nullptr || party->GetNumMembers() > 1 ? 2 : 0;
    CGuiInGame* gui = QVScreenInGameGui();
    const int onEquipment = gui != nullptr && gui->m_nCurrentScreen == 0 ? 1 : 0;
    // The two conditions exclude each other, so at most one hint shows. On the equipment screen
    // aboard the ship it is the second, whatever the party's size; elsewhere it is the first, if
    // the party test passes.
    m_aHints[0].SetVisible(partyTest == 2 && !(onEquipment && inShip));
    m_aHints[1].SetVisible(inShip && onEquipment);
    CItemRepository* items = PartyItems();
    PulseTab(m_aTabs[kInventoryTab], items != nullptr && items->m_nNewItemCount > 0);
    CQVCJournal* journal = client != nullptr ? client->m_pQuestJournal : nullptr;
    PulseTab(m_aTabs[kJournalTab], journal != nullptr && journal->HasNewEntries());
}

// Null has two meanings, told apart by suppress. With no client or party it stays 0 and Draw still
// paints the strip with its earlier contents; with an override member that has no client creature
// it becomes 1 and Draw paints nothing.
CQVCCreature* CQVGuiInGameMenu::ShownCharacter(int* suppress) {
    *suppress = 0;
    CClientQelAppInternal* client = QVScreenClient();
    if (client == nullptr || client->m_pParty == nullptr)
        return nullptr;
    if (m_nOverrideCharacter == -1)
        return client->m_pParty->GetPlayerCharacter();
    CServerQelApp* server = CClientQelAppInternal::Server();
    CQVPartyTable* table = server != nullptr ? server->GetPartyTable() : nullptr;
    // The party table holds server object IDs, while the party looks creatures up by client ID, so
    // the ID must be converted first.
    const uint64_t serverId = table != nullptr ? table->GetNPCObject(m_nOverrideCharacter) : 0x7F000000;
    CQVCCreature* creature = client->m_pParty->ClientCreature(ServerToClientObjectId(serverId));
    *suppress = creature == nullptr ? 1 : 0;
    return creature;
}

// Fills the controls but paints nothing itself. The portrait needs only the client creature;
// without a server creature the bars, name and classes keep what the last call gave them.
void CQVGuiInGameMenu::DrawCharacter(CQVCCreature* creature) {
    CQVSCreature* server = creature->GetServerCreature();
    m_cCharacter.m_cPortrait.m_cBorder.m_cParams.SetFillImage(creature->GetPortrait(uint8_t{1}), 0);
    if (server == nullptr)
        return;
    CQVGuiProgressBar& health = m_cCharacter.m_cVitality;
    health.SetMaxValue(server->GetMaxHitPoints(1));
    health.SetCurValue(server->GetCurrentHitPoints(0));
    health.m_cProgress.m_cParams.m_vColor =
        server->m_bPoisoned ? CGuiInGame::COLOR_GREEN : CGuiInGame::COLOR_RED;
    CQVSCreatureStats* stats = server->m_pStats;
    const int maxPsi = server->GetMaxPsiPoints();
    CQVGuiProgressBar& psi = m_cCharacter.m_cPsi;
    // A creature without psi points gets an empty bar of 0 out of 1, so the bar's maximum is never
    // 0. With a maximum of 40, 25 current and 5 temporary points it shows 30 of 40.
    psi.SetMaxValue(maxPsi > 0 ? maxPsi : 1);
    psi.SetCurValue(maxPsi > 0 && stats != nullptr ? stats->m_nCurrentPsiPoints + stats->m_nTemporaryPsiPoints
                                                   : 0);
    m_cCharacter.m_nCurrentVitality = health.GetCurValue();
    m_cCharacter.m_nMaxVitality = health.GetMaxValue();
    m_cCharacter.m_nCurrentForce = psi.GetCurValue();
    m_cCharacter.m_nMaxPsi = maxPsi;
    m_cCharacter.m_bToolTipDirty = 1;
    int state = 0, good = 0, bad = 0;
    // The first match wins: dead or, for a party member, out of hit points gives 1, a waiting
    // level-up 4, debilitated 2. A debilitated character who can level up therefore shows 4.
    if (server->GetDead() || (server->m_bPartyMember && server->GetCurrentHitPoints(0) <= 0)) {
        state = 1;
    } else if (stats != nullptr && stats->CanLevelUp()) {
        state = 4;
    } else if (server->IsDebilitated(0)) {
        state = 2;
    } else {
        // Effect icons are counted only in state 0; in the other states both counts stay 0. Three
        // icons, two of them good, give good 2 and bad 1.
        for (int i = 0; i < server->m_lstEffectIcons.m_nCount; ++i)
            (server->m_lstEffectIcons[i]->m_bGood ? good : bad) += 1;
    }
    m_cCharacter.Show(1, state, good, bad);
    CQelString name = creature->GetName();
    // Only names with a token or tag bracket need the parser, so plain names skip it on each
    // drawing.
    if (name.Find('<') >= 0 || name.Find('{') >= 0)
        QVScreenParse(name, creature);
    m_cCharName.SetText(name);
    if (stats == nullptr)
        return;
    // With a single class the second name and level are set to empty texts; otherwise those of a
    // character shown earlier would remain.
    const int two = stats->m_nNumMultiClasses >= 2;
    CQelString level1, level2;
    level1.Format("%d", stats->GetClassLevel(0, 0));
    if (two)
        level2.Format("%d", stats->GetClassLevel(1, 0));
    m_cClass1.SetText(ClassName(stats->GetClass(0)));
    m_cClass1Level.SetText(level1);
    m_cClass2.SetText(two ? ClassName(stats->GetClass(1)) : CQelString(""));
    m_cClass2Level.SetText(level2);
}

void CQVGuiInGameMenu::DrawOtherMembers() {
    CClientQelAppInternal* client = QVScreenClient();
    CQVParty* party = client != nullptr ? client->m_pParty : nullptr;
    const int members = party != nullptr ? party->GetNumMembers() : 0;
    struct Member {
        CQVGuiLabel* portrait;
        CQVGuiLabel* levelUp;
        CQVGuiLabel* back;
        CQVGuiButton* change;
    };
    const Member slots[2] = {{&m_cChar2, &m_cLevelUp2, &m_cBack2, &m_cChange2},
                             {&m_cChar3, &m_cLevelUp3, &m_cBack3, &m_cChange3}};
    // The strip has room for two others. In a larger party the slots are left exactly as they
    // were, not hidden.
    if (members > 3)
        return;
    for (int slot = 0; slot < 2; ++slot) {
        const Member& m = slots[slot];
        // Slot 0 shows member 1 and slot 1 member 2. With two members, 1 < 2 fills the first slot
        // and 2 < 2 fails, hiding the second; with no party both are hidden.
        CQVCCreature* creature =
            slot + 1 < members ? party->ClientCreature(party->GetCharacter(slot + 1)) : nullptr;
        // Visibility follows the member count, not the creature. A member whose creature is not
        // found keeps its slot with the portrait set before, and no level-up mark.
        const int shown = slot + 1 < members ? 1 : 0;
        for (CQVGuiControl* control :
             {static_cast<CQVGuiControl*>(m.portrait), static_cast<CQVGuiControl*>(m.back),
              static_cast<CQVGuiControl*>(m.change)})
            control->SetVisible(shown);
        CQVSCreature* server = creature != nullptr ? creature->GetServerCreature() : nullptr;
        m.levelUp->SetVisible(shown && server != nullptr && server->m_pStats != nullptr &&
                              server->m_pStats->CanLevelUp());
        if (shown && creature != nullptr)
            m.portrait->m_cBorder.m_cParams.SetFillImage(creature->GetPortrait(uint8_t{1}), 0);
    }
}

void CQVGuiInGameMenu::Draw(float elapsed) {
    int suppress = 0;
    CQVCCreature* creature = ShownCharacter(&suppress);
    if (suppress)
        return;
    // Must come before the panel's drawing, which paints the texts and bars filled here.
    if (creature != nullptr)
        DrawCharacter(creature);
    CQVGuiPanel::Draw(elapsed);
    m_cCharacter.DrawEffects(elapsed, 0);
    // Runs after the panel is painted, so changes to the other members' slots appear with the next
    // drawing.
    DrawOtherMembers();
}
