/*
 * Sorts powers into known, granted, available and chosen lists and colours a chart from them, so
 * the lists are the state and the chart is a view of it. The constructor builds the chart from the
 * server-side statistics, then InitiatePowers fills the lists and counts the picks. A pick passes
 * through OnPowerPicked, which moves the power between the available and chosen lists and then
 * calls BuildButtons to bring chart, button and counter up to date. Chosen powers reach the
 * creature's statistics only in OnAcceptButton, so cancel has nothing to undo.
 */
#include "CQVGuiPowersLevelUp.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "CClientQelAppInternal.h"
#include "CGuiInGame.h"
#include "CQVCCreature.h"
#include "CQVCLevelUpStats.h"
#include "CQVGuiManager.h"
#include "CQVGuiMessageBox.h"
#include "CQVGuiSkillInfoBox.h"
#include "CQVGuiStepParent.h"
#include "CQVRules.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSpell.h"
#include "CQVSpellArray.h"
#include "CResRef.h"
#include "OrvekFloatingButtonIcon.h"
#include "QVScreenServices.h"

namespace {

// References to game text: the first three are joined into the select button's two captions, and
// the rest go to Notice or to the info box's message.
constexpr uint32_t kPowerAdd = 38455;
constexpr uint32_t kPowerRemove = 38456;
constexpr uint32_t kPowerSelectSuffix = 42488;
constexpr uint32_t kPowerKnown = 42185;
constexpr uint32_t kPowerUnavailable = 42186;
constexpr uint32_t kPowerRecommended = 42257;
constexpr uint32_t kPowerCompanionRefused = 42470;
constexpr uint32_t kPowerNoPicks = 42529;
constexpr uint32_t kPowerGrantedRefused = 111634;
constexpr uint32_t kPowerGrantedList = 111635;
constexpr uint32_t kPowerPicksLeft = 125861;
constexpr uint8_t kPowerTutorial = 19;
constexpr uint64_t kPowerNoObject = 0x7F000000;
// Powers only the player character may take.
constexpr uint32_t kPowerPlayerOnlyA = 6;
constexpr uint32_t kPowerPlayerOnlyB = 14;
// As a power's first master entry, this value keeps the power out of the available list.
constexpr int kPowerNeverOffered = -2;

// Negative ids, kNoPower among them, give null before the spell array is asked, so callers may
// pass the current power without testing it.
const CQVSpell* PowerRecordOf(int id) {
    return g_pRules != nullptr && g_pRules->m_pSpellArray != nullptr && id >= 0
               ? g_pRules->m_pSpellArray->GetSpell(id)
               : nullptr;
}

// A power without a record gets an empty name and so sorts first. The text is copied into the
// returned string while the temporary that owns it still exists.
std::string PowerName(uint32_t id) {
    const CQVSpell* power = PowerRecordOf(static_cast<int>(id));
    return power != nullptr ? GuiTalkText(static_cast<uint32_t>(power->m_nName)).CStr() : "";
}

// The sign is tested before the cast; otherwise -1 would be searched for as 4294967295.
bool PowerIn(const std::vector<uint32_t>& list, int id) {
    return id >= 0 && std::find(list.begin(), list.end(), static_cast<uint32_t>(id)) != list.end();
}

// Before the first id whose name is greater, else at the end.
void PowerInsertByName(std::vector<uint32_t>& list, uint32_t id) {
    const std::string name = PowerName(id);
    auto at = list.begin();
    // Equal names do not stop the scan, so a newcomer lands after its namesakes: inserting B into
    // A, B, C puts it at index 2.
    while (at != list.end() && !(PowerName(*at) > name))
        ++at;
    list.insert(at, id);
}

// The callbacks get back, as an untyped pointer, the panel that the constructor handed to
// AddEvent.
void PowerRowChanged(void* panel, CQVGuiControl* control) {
    static_cast<CQVGuiPowersLevelUp*>(panel)->OnPowerSelectionChanged(control);
}
void PowerRowDoubleClick(void* panel, CQVGuiControl* control) {
    static_cast<CQVGuiPowersLevelUp*>(panel)->OnDoubleClick(control);
}

}  // namespace

CQVGuiPowersLevelUp::CQVGuiPowersLevelUp(CQVGuiManager* manager, CQVCCreature* creature)
    : CQVGuiStepScreen(manager, creature) {
    StartLoadFromLayout(CResRef("pwrlvlup_p"), 1, 1);
    Bind(m_cTitle, "MAIN_TITLE_LBL");
    Bind(m_cSubTitle, "SUB_TITLE_LBL");
    Bind(m_cRemainingBox, "REMAINING_BOX_LBL");
    Bind(m_cRemainingCaption, "SELECTIONS_REMAINING_LBL");
    Bind(m_cRemaining, "REMAINING_SELECTIONS_LBL");
    Bind(m_cPowerList, "LB_POWERS");
    Bind(m_cDescList, "LB_DESC");
    Bind(m_cName, "LBL_POWER");
    Bind(m_cSelect, "SELECT_BTN");
    Bind(m_cRecommended, "RECOMMENDED_BTN");
    Bind(m_cAccept, "ACCEPT_BTN");
    Bind(m_cBack, "BACK_BTN");
    Bind(m_aBars[0], "LBL_BAR1");
    Bind(m_aBars[1], "LBL_BAR2");
    StopLoadFromLayout();

    SetUpDescription();
    m_sAddText = GuiTalkText(kPowerAdd) + CQelString(" ") + GuiTalkText(kPowerSelectSuffix);
    m_sRemoveText = GuiTalkText(kPowerRemove) + CQelString(" ") + GuiTalkText(kPowerSelectSuffix);

    // No twin: not the player character, and no chart to build from.
    CQVSCreature* twin = m_pCreature != nullptr ? m_pCreature->GetServerCreature() : nullptr;
    CQVSCreatureStats* server = twin != nullptr ? twin->m_pStats : nullptr;
    m_bPlayer = server != nullptr && server->m_bIsPC != 0 ? 1 : 0;
    if (server != nullptr)
        m_cChart.CreatePowerChart(server, 1);
    // Has to come after the chart, the player flag and the two captions are set, because it ends
    // in BuildButtons, which reads all of them.
    InitiatePowers();

    using Fn = CQVGuiCallback;
    // Attached after the first fill, so selecting the starting row cannot call back into a
    // half-built panel.
    m_cPowerList.AddEvent(CQVGuiListBox::kEventRowPress, this, static_cast<Fn>(&PowerRowChanged));
    m_cPowerList.AddEvent(505, this, static_cast<Fn>(&PowerRowDoubleClick));
    m_cPowerList.SetSelectOnLeftClick(1);
    SetUpStepButtons(m_cAccept, m_cBack, &m_cSelect, m_cRecommended);
    SetActiveControl(&m_cPowerList);
}

CQVGuiPowersLevelUp::~CQVGuiPowersLevelUp() {
    // The list's rows are controls that belong to the chart, so they are taken out of the list
    // while both still exist.
    m_cPowerList.ClearItems();
}

// Without statistics this returns before the chart rows are put in the list, which leaves the
// lists empty and the picks at zero.
void CQVGuiPowersLevelUp::InitiatePowers() {
    CQVCLevelUpStats* stats = Stats();
    if (stats == nullptr)
        return;
    // Gathers known powers from the first two class slots at most, merged into a single list
    // sorted by name.
    for (uint8_t slot = 0; slot < stats->m_nNumClasses && slot < 2; ++slot) {
        for (int k = 0; k < stats->GetNumberKnownSpells(slot, 0); ++k)
            PowerInsertByName(m_lstKnown, stats->GetKnownSpell(slot, 0, k));
    }
    m_bShowGranted = 0;
    std::vector<uint32_t> granted;
    stats->AddGrantedPowers(&granted);
    std::vector<int> shown;
    // Each granted power is recorded, in the order given, but only those not already known go into
    // the info box, so the player is told of new ones alone.
    for (uint32_t power : granted) {
        m_lstGranted.push_back(power);
        if (!PowerIn(m_lstKnown, static_cast<int>(power)))
            shown.push_back(static_cast<int>(power));
    }
    CGuiInGame* gui = QVScreenInGameGui();
    if (!shown.empty() && gui != nullptr && gui->m_pSkillInfoBox != nullptr) {
        gui->m_pSkillInfoBox->SetSkillList(shown.data(), static_cast<int>(shown.size()), 2);
        gui->m_pSkillInfoBox->GetMessage().m_cText.m_cParams.SetStrRef(kPowerGrantedList);
        // The box is only filled here; OnPanelAdded puts it on screen, after this panel has itself
        // been added.
        m_bShowGranted = 1;
    }
    m_nPicksLeft = stats->ComputeNumberKnownSpellsLeft();
    // Fixed from the opening pick count and not lowered as picks are spent: with two picks, each
    // later availability test is still given 3.
    m_nLimit = m_nPicksLeft + 1;
    BuildAvailableList();
    BuildButtons();
}

void CQVGuiPowersLevelUp::OnPanelAdded() {
    CQVGuiPanel::OnPanelAdded();
    if (!m_bShowGranted)
        return;
    if (CClientQelAppInternal* client = QVScreenClient())
        client->ShowTutorialWindow(kPowerTutorial, kPowerNoObject, kPowerNoObject, 0);
    CGuiInGame* gui = QVScreenInGameGui();
    if (gui != nullptr && gui->m_pSkillInfoBox != nullptr && m_pManager != nullptr)
        m_pManager->AddPanel(gui->m_pSkillInfoBox, CQVGuiManager::kAddModal, 1);
}

// Only adds to the available list and drops nothing from it. That suits a new choice, which can
// open further powers; after a removal the caller must clear the list first, as RemoveChosenPower
// does.
void CQVGuiPowersLevelUp::BuildAvailableList() {
    const CQVCLevelUpStats* stats = Stats();
    const int count =
        g_pRules != nullptr && g_pRules->m_pSpellArray != nullptr ? g_pRules->m_pSpellArray->m_nNumSpells : 0;
    if (stats == nullptr)
        return;
    for (int id = 0; id < count; ++id) {
        // A power already in one of the four lists is passed over, so repeated calls create no
        // duplicates.
        if (PowerIn(m_lstKnown, id) || PowerIn(m_lstChosen, id) || PowerIn(m_lstAvailable, id) ||
            PowerIn(m_lstGranted, id))
            continue;
        const CQVSpell* power = PowerRecordOf(id);
        if (power == nullptr || power->m_nMasterSpells[0] == kPowerNeverOffered || power->m_nName == 0)
            continue;
        // The chosen list goes along so that the test can take account of picks not yet written to
        // the statistics.
        if (stats->CanChooseSpell(static_cast<uint32_t>(id), m_nLimit, &m_lstChosen))
            PowerInsertByName(m_lstAvailable, static_cast<uint32_t>(id));
    }
}

void CQVGuiPowersLevelUp::BuildButtons() {
    // Everything is reset first, since a power that has just left a list would otherwise keep its
    // old status on the chart.
    m_cChart.SetSkillStatusAll(CQVGuiSkillFlow::kUnavailable);
    for (uint32_t id : m_lstKnown)
        m_cChart.SetSkillStatus(static_cast<int>(id), CQVGuiSkillFlow::kKnown);
    for (uint32_t id : m_lstChosen)
        m_cChart.SetSkillStatus(static_cast<int>(id), CQVGuiSkillFlow::kChosen);
    for (uint32_t id : m_lstAvailable) {
        // A companion sees these two powers as unavailable, yet they stay in the available list.
        // GetState therefore still reports kAvailable, and OnPowerPicked can answer with the
        // companion notice instead of the general one.
        const bool refused = !m_bPlayer && (id == kPowerPlayerOnlyA || id == kPowerPlayerOnlyB);
        m_cChart.SetSkillStatus(static_cast<int>(id),
                                refused ? CQVGuiSkillFlow::kUnavailable : CQVGuiSkillFlow::kAvailable);
    }
    for (uint32_t id : m_lstGranted)
        m_cChart.SetSkillStatus(static_cast<int>(id), CQVGuiSkillFlow::kGranted);
    // The rows enter the list box only while no power is current, which is the case on the first
    // call; later calls change statuses on the rows already there.
    if (m_nCurrent == kNoPower) {
        CQelArrayList<CQVGuiControl*> rows;
        for (int i = 0; i < m_cChart.GetRowCount(); ++i)
            rows.Add(m_cChart.GetRow(i));
        m_cPowerList.AddControls(rows, 0, 1, 0);
        m_nCurrent = m_cChart.SetTopLeft();
    }
    m_cChart.SetSelectedSkill(m_nCurrent);
    if (m_cChart.GetRowCount() > 0)
        m_cPowerList.SetSelectedControl(m_cChart.m_nRememberedRow, 0);
    // Run again even when the current power is unchanged, because its state may have moved between
    // available and chosen and the button must follow.
    OnEnterPower(m_nCurrent);
    char text[8];
    std::snprintf(text, sizeof text, "%d", m_nPicksLeft);
    m_cRemaining.SetText(CQelString(text));
}

// The lists are tested in a fixed order, so a power that is both known and granted reports kKnown.
int CQVGuiPowersLevelUp::GetState(int id) const {
    if (PowerIn(m_lstKnown, id))
        return kKnown;
    if (PowerIn(m_lstChosen, id))
        return kChosen;
    if (PowerIn(m_lstAvailable, id))
        return kAvailable;
    if (PowerIn(m_lstGranted, id))
        return kGranted;
    return kUnavailable;
}

void CQVGuiPowersLevelUp::OnEnterPower(int id) {
    m_nState = GetState(id);
    m_nCurrent = id;
    // Only available and chosen powers can be toggled, so only they get the active border and the
    // button icon. A granted power, for example, has the remove caption with a disabled border.
    const bool open = m_nState == kAvailable || m_nState == kChosen;
    m_cSelect.SetText(m_nState == kAvailable || m_nState == kUnavailable ? m_sAddText : m_sRemoveText);
    m_cSelect.m_cText.m_cParams.SetColor(m_nState == kUnavailable ? CGuiInGame::COLOR_NEW_GREEN
                                                                  : CGuiInGame::COLOR_NEW_TEXT);
    m_cSelect.m_cBorder.m_cParams.m_vColor =
        open ? CGuiInGame::COLOR_NEW_GREEN : CGuiInGame::DISABLED_ICON_COLOR;
    if (open)
        OrvekAddButtonIcon(&m_cSelect, 'x');
    // An empty chart has no current power: nothing is looked up.
    const CQVSpell* power = PowerRecordOf(id);
    m_cName.SetText(power != nullptr ? GuiTalkText(static_cast<uint32_t>(power->m_nName)) : CQelString());
    SetDescription(power != nullptr ? static_cast<uint32_t>(power->m_nDescription)
                                    : CQVGuiTextParams::kNoStrRef);
}

void CQVGuiPowersLevelUp::SetDescription(uint32_t strRef) {
    ShowDescription(strRef == CQVGuiTextParams::kNoStrRef ? CQelString() : GuiTalkText(strRef));
}

void CQVGuiPowersLevelUp::OnPowerPicked(int id) {
    // Stops the negative id that stands for no selection from bringing up the unavailable notice.
    if (id < 0)
        return;
    switch (GetState(id)) {
        case kAvailable:
            // Tested before the pick count, so a companion is told the real reason even when no
            // picks are left.
            if (!m_bPlayer &&
                (id == static_cast<int>(kPowerPlayerOnlyA) || id == static_cast<int>(kPowerPlayerOnlyB))) {
                Notice(kPowerCompanionRefused);
            } else if (m_nPicksLeft > 0) {
                AddChosenPower(static_cast<uint32_t>(id));
                BuildButtons();
            } else {
                Notice(kPowerNoPicks);
            }
            break;
        case kChosen:
            RemoveChosenPower(static_cast<uint32_t>(id));
            BuildButtons();
            break;
        case kKnown:
            Notice(kPowerKnown);
            break;
        case kGranted:
            Notice(kPowerGrantedRefused);
            break;
        default:
            Notice(kPowerUnavailable);
            break;
    }
}

// An id that is not available is ignored without a notice and costs no pick, which lets
// OnRecommendButton offer its whole list.
void CQVGuiPowersLevelUp::AddChosenPower(uint32_t id) {
    auto at = std::find(m_lstAvailable.begin(), m_lstAvailable.end(), id);
    if (at == m_lstAvailable.end())
        return;
    m_lstAvailable.erase(at);
    PowerInsertByName(m_lstChosen, id);
    --m_nPicksLeft;
    BuildAvailableList();
}

// Gives back the pick for this power and for each chosen power that loses its prerequisite with
// it.
void CQVGuiPowersLevelUp::RemoveChosenPower(uint32_t id) {
    auto at = std::find(m_lstChosen.begin(), m_lstChosen.end(), id);
    if (at == m_lstChosen.end())
        return;
    m_lstChosen.erase(at);
    ++m_nPicksLeft;
    const CQVCLevelUpStats* stats = Stats();
    bool removed = true;
    // The scan restarts after each removal, because erasing invalidates the iterator and may break
    // a further prerequisite. If B needs A and C needs B, removing A drops B on the first pass and
    // C on the second, returning three picks in all; a pass that finds nothing ends the loop.
    while (removed && stats != nullptr) {
        removed = false;
        for (auto it = m_lstChosen.begin(); it != m_lstChosen.end(); ++it) {
            if (!stats->HasSpellPrereq(*it, &m_lstChosen)) {
                m_lstChosen.erase(it);
                ++m_nPicksLeft;
                removed = true;
                break;
            }
        }
    }
    // Entries here may have depended on a power just removed, so the list is rebuilt from nothing.
    m_lstAvailable.clear();
    BuildAvailableList();
}

void CQVGuiPowersLevelUp::OnRecommendButton() {
    CQVCLevelUpStats* stats = Stats();
    if (stats == nullptr)
        return;
    std::vector<uint32_t> recommended;
    stats->AddDefaultPackageSpells(&recommended);
    // Hands all picks back before the recommendation is applied. One call may remove several
    // powers, so the loop takes the front element until none remain instead of walking the list.
    while (!m_lstChosen.empty())
        RemoveChosenPower(m_lstChosen.front());
    // The order of the recommendation matters: a power that needs another one on the list is
    // accepted only if that one has been added before it.
    for (uint32_t id : recommended)
        AddChosenPower(id);
    CGuiInGame* gui = QVScreenInGameGui();
    if (gui != nullptr && gui->m_pSkillInfoBox != nullptr && m_pManager != nullptr) {
        // The box names the full recommendation, including powers that AddChosenPower passed over.
        std::vector<int> ids(recommended.begin(), recommended.end());
        gui->m_pSkillInfoBox->SetSkillList(ids.data(), static_cast<int>(ids.size()), 2);
        gui->m_pSkillInfoBox->GetMessage().m_cText.m_cParams.SetStrRef(kPowerRecommended);
        // The info box is shared through the in-game interface and may already be on the manager,
        // so it is taken off before it is added again.
        m_pManager->RemovePanel(gui->m_pSkillInfoBox);
        m_pManager->AddPanel(gui->m_pSkillInfoBox, CQVGuiManager::kAddModal, 1);
    }
    BuildButtons();
}

void CQVGuiPowersLevelUp::OnAcceptButton() {
    // Unspent picks block the accept only while something is left to take; with an empty available
    // list the player can go on.
    if (m_nPicksLeft > 0 && !m_lstAvailable.empty()) {
        Notice(kPowerPicksLeft);
        return;
    }
    CQVCLevelUpStats* stats = Stats();
    if (stats != nullptr && stats->m_nNumClasses > 0) {
        // The last class slot receives the powers: with two classes that is slot 1. The test for
        // at least one class keeps the subtraction from wrapping to 255.
        for (uint32_t id : m_lstChosen)
            stats->AddKnownSpell(static_cast<uint8_t>(stats->m_nNumClasses - 1), id);
    }
    // Copied before Close so that the call to the parent does not read this panel's members.
    CQVGuiStepParent* parent = m_pParent;
    Close();
    if (parent != nullptr)
        parent->PowersSelectionCompleted();
}

void CQVGuiPowersLevelUp::HandleCancelButton() {
    // With no parent to report to, the cancel is ignored and the panel stays open.
    if (m_pParent == nullptr)
        return;
    CQVGuiStepParent* parent = m_pParent;
    Close();
    parent->CancelledByChild();
}

void CQVGuiPowersLevelUp::OnPowerSelectionChanged(CQVGuiControl*) {
    const int id = ChartNodeUnderMouse(m_cPowerList);
    // A press on a row but off any node leaves the current power as it was.
    if (id == CQVGuiSkillFlow::kNoNode)
        return;
    m_cChart.SetSelectedSkill(id);
    OnEnterPower(id);
}

void CQVGuiPowersLevelUp::OnDoubleClick(CQVGuiControl*) {
    const int id = ChartNodeUnderMouse(m_cPowerList);
    if (id != CQVGuiSkillFlow::kNoNode && id == m_cChart.GetSelectedId())
        OnPowerPicked(id);
}

void CQVGuiPowersLevelUp::Draw(float dt) {
    // The locked look is applied on each frame for powers that cannot be toggled. The captions
    // match those OnEnterPower picks, and available or chosen powers keep the look set there.
    if (m_nState == kKnown || m_nState == kGranted)
        ShowLockedSelect(m_cSelect, m_sRemoveText, 1);
    else if (m_nState == kUnavailable)
        ShowLockedSelect(m_cSelect, m_sAddText, 0);
    CQVGuiPanel::Draw(dt);
}

int CQVGuiPowersLevelUp::StepInput(int event) {
    switch (event) {
        case 41:
            // Acts as a toggle on the chart's selected node, taking the same route as a double
            // click.
            OnPowerPicked(m_cChart.GetSelectedId());
            if (m_pManager != nullptr)
                m_pManager->PlayGuiSound(0);
            break;
        case 47:
        case 48:
        case 49:
        case 50:
        case 61:
        case 62:
        case 63:
        case 64:
            // The chart moves its own selection and returns the resulting id, which becomes the
            // current power, so chart and description stay together.
            OnEnterPower(m_cChart.HandleInput(event));
            break;
        default:
            break;
    }
    return -1;
}
