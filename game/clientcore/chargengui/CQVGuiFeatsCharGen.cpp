/*
 * Lets the player spend feat picks during creation or level-up, using four lists (known, granted,
 * available, chosen) that decide each feat's state. InitiateFeats fills them, a pick or removal
 * changes the chosen list and rebuilds the available one, and BuildButtons then repaints the
 * chart. Choices stay in this screen until accept writes them to the statistics. Accepting the
 * normal pass may open a second instance for bonus picks, which sees the first pass's feats as
 * known. The parent is told only when no further pass follows.
 */
#include "CQVGuiFeatsCharGen.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "CClientQelAppInternal.h"
#include "CGuiInGame.h"
#include "COzmGUIDraw.h"
#include "CQVCCreature.h"
#include "CQVCLevelUpStats.h"
#include "CQVFeat.h"
#include "CQVGuiManager.h"
#include "CQVGuiMessageBox.h"
#include "CQVGuiSkillInfoBox.h"
#include "CQVGuiStepParent.h"
#include "CQVRules.h"
#include "CResRef.h"
#include "OrvekFloatingButtonIcon.h"
#include "QVScreenServices.h"

namespace {

constexpr uint32_t kFeatLevelUpTitle = 1071;
constexpr uint32_t kFeatBonusTitle = 1316;
constexpr uint32_t kFeatAdd = 38455;
constexpr uint32_t kFeatRemove = 38456;
constexpr uint32_t kFeatSelectSuffix = 42487;
constexpr uint32_t kFeatKnown = 42182;
constexpr uint32_t kFeatGranted = 42183;
constexpr uint32_t kFeatUnavailable = 42184;
constexpr uint32_t kFeatRecommended = 42256;
constexpr uint32_t kFeatGrantedList = 42258;
constexpr uint32_t kFeatNoPicks = 42530;
constexpr uint32_t kFeatPicksLeft = 48730;
constexpr uint8_t kFeatTutorial = 18;
constexpr uint64_t kFeatNoObject = 0x7F000000;
constexpr uint16_t kFeatHiddenA = 207;
constexpr uint16_t kFeatHiddenB = 238;

// The id is narrowed to 16 bits before the search, so -1 is looked up as 0xFFFF, the same value as
// kNoFeat.
bool FeatIn(const std::vector<uint16_t>& list, int id) {
    return std::find(list.begin(), list.end(), static_cast<uint16_t>(id)) != list.end();
}

// Gives an empty text when the rules are not loaded or do not know the feat, so sorting by name
// still works.
CQelString FeatNameText(uint16_t id) {
    const CQVFeat* feat = g_pRules != nullptr ? g_pRules->GetFeat(id) : nullptr;
    return feat != nullptr ? GuiTalkText(static_cast<uint32_t>(feat->m_nNameStrref)) : CQelString();
}

CQelString FeatJoined(uint32_t a, uint32_t b) {
    return GuiTalkText(a) + CQelString(" ") + GuiTalkText(b);
}

// The list box takes plain function pointers with an untyped panel, so these two helpers cast back
// to the class that registered itself as the target.
void FeatRowChanged(void* panel, CQVGuiControl* control) {
    static_cast<CQVGuiFeatsCharGen*>(panel)->OnFeatSelectionChanged(control);
}
void FeatRowDoubleClick(void* panel, CQVGuiControl* control) {
    static_cast<CQVGuiFeatsCharGen*>(panel)->OnDoubleClick(control);
}

}  // namespace

CQVGuiFeatsCharGen::CQVGuiFeatsCharGen(CQVGuiManager* manager, CQVCCreature* creature, int levelUp,
                                       int bonusPass)
    : CQVGuiStepScreen(manager, creature), m_bLevelUp(levelUp ? 1 : 0), m_bBonus(bonusPass ? 1 : 0) {
    StartLoadFromLayout(CResRef("ftchrgen_p"), 1, 1);
    Bind(m_cTitle, "MAIN_TITLE_LBL");
    Bind(m_cSubTitle, "SUB_TITLE_LBL");
    Bind(m_cRemainingBox, "REMAINING_BOX_LBL");
    Bind(m_cRemainingCaption, "STD_SELECTIONS_REMAINING_LBL");
    Bind(m_cRemaining, "STD_REMAINING_SELECTIONS_LBL");
    Bind(m_cFeatList, "LB_FEATS");
    Bind(m_cDescList, "LB_DESC");
    Bind(m_cName, "LBL_NAME");
    Bind(m_cAccept, "BTN_ACCEPT");
    Bind(m_cBack, "BTN_BACK");
    Bind(m_cRecommended, "BTN_RECOMMENDED");
    Bind(m_cSelect, "BTN_SELECT");
    Bind(m_aBars[0], "LBL_BAR1");
    Bind(m_aBars[1], "LBL_BAR2");
    StopLoadFromLayout();

    if (m_bLevelUp)
        m_cTitle.m_cText.m_cParams.SetStrRef(kFeatLevelUpTitle);
    if (m_bBonus)
        m_cSubTitle.m_cText.m_cParams.SetStrRef(kFeatBonusTitle);
    SetUpDescription(GetResolutionTextScalar());
    // Both captions are built once here, because Draw and ShowSelectButton use them repeatedly.
    m_sAddText = FeatJoined(kFeatAdd, kFeatSelectSuffix);
    m_sRemoveText = FeatJoined(kFeatRemove, kFeatSelectSuffix);

    // Needs the list box and labels bound above, since it may fill the chart and write the
    // remaining count.
    InitiateFeats();
    using Fn = CQVGuiCallback;
    m_cFeatList.AddEvent(CQVGuiListBox::kEventRowPress, this, static_cast<Fn>(&FeatRowChanged));
    m_cFeatList.AddEvent(505, this, static_cast<Fn>(&FeatRowDoubleClick));
    m_cFeatList.SetSelectOnLeftClick(1);
    SetUpStepButtons(m_cAccept, m_cBack, &m_cSelect, m_cRecommended);
    SetActiveControl(&m_cFeatList);
}

CQVGuiFeatsCharGen::~CQVGuiFeatsCharGen() {
    // The rows belong to the chart.
    m_cFeatList.ClearItems();
}

void CQVGuiFeatsCharGen::InitiateFeats() {
    CQVCLevelUpStats* stats = Stats();
    if (stats == nullptr)
        return;
    // Only the first creation pass starts from nothing. A level-up must keep the feats the
    // creature has, and a bonus pass must keep the ones the first pass has just written.
    if (!m_bLevelUp && !m_bBonus)
        stats->ClearFeats();
    m_lstKnown.clear();
    // Taken before AddGrantedFeats runs, so that feats the level brings can be told from feats
    // already held. The two hidden ids stay in the statistics but are left out of this list.
    for (uint16_t feat : stats->m_lstFeats) {
        if (feat != kFeatHiddenA && feat != kFeatHiddenB)
            m_lstKnown.push_back(feat);
    }
    m_bShowGranted = 0;
    if (!m_bBonus) {
        std::vector<uint32_t> granted;
        stats->AddGrantedFeats(&granted, !m_bLevelUp);
        std::vector<int> shown;
        for (uint32_t feat : granted) {
            m_lstGranted.push_back(static_cast<uint16_t>(feat));
            // Granted feats already known are still recorded in m_lstGranted, but they are not
            // announced to the player as new.
            if (!FeatIn(m_lstKnown, static_cast<int>(feat)))
                shown.push_back(static_cast<int>(feat));
        }
        CGuiInGame* gui = QVScreenInGameGui();
        if (!shown.empty() && gui != nullptr && gui->m_pSkillInfoBox != nullptr) {
            gui->m_pSkillInfoBox->SetSkillList(shown.data(), static_cast<int>(shown.size()), 1);
            gui->m_pSkillInfoBox->GetMessage().m_cText.m_cParams.SetStrRef(kFeatGrantedList);
            m_bShowGranted = 1;
        }
    }
    stats->CalcNumberFeats(m_nNormal, m_nBonusPicks);
    // Each pass spends one kind of pick and zeroes the other. If the rules give 2 normal and 1
    // bonus, the first pass has m_nPicksLeft 2 and the second has 1.
    if (m_bBonus)
        m_nNormal = 0;
    else
        m_nBonusPicks = 0;
    // The value handed to CanChooseFeat is one more than the pick count, while no picks stay 0: 2
    // picks give 3, 0 picks give 0. It is fixed for the whole pass and does not fall as picks are
    // spent.
    m_nNormalValue = static_cast<uint8_t>(m_nNormal != 0 ? m_nNormal + 1 : 0);
    m_nBonusValue = static_cast<uint8_t>(m_nBonusPicks != 0 ? m_nBonusPicks + 1 : 0);
    m_nPicksLeft = m_nNormal + m_nBonusPicks;
    if (m_nPicksLeft > 0) {
        m_cChart.CreateFeatChart(stats, m_bBonus);
        BuildAvailableList();
        BuildButtons();
    } else {
        // With nothing to pick, the chart is not built at all. The acceptance waits for
        // OnPanelAdded, and it still has to run because it is what opens the bonus pass or tells
        // the parent.
        m_bAcceptWhenAdded = 1;
    }
}

void CQVGuiFeatsCharGen::OnPanelAdded() {
    CQVGuiPanel::OnPanelAdded();
    if (m_bShowGranted) {
        if (CClientQelAppInternal* client = QVScreenClient())
            client->ShowTutorialWindow(kFeatTutorial, kFeatNoObject, kFeatNoObject, 0);
        ShowGranted();
    }
    if (m_bAcceptWhenAdded) {
        // Cleared before accepting, so that being added again would not accept a second time.
        m_bAcceptWhenAdded = 0;
        OnAcceptButton();
    }
}

void CQVGuiFeatsCharGen::ShowGranted() {
    CClientQelAppInternal* client = QVScreenClient();
    // The pause call is made during creation only; a level-up leaves the pause state alone.
    if (!m_bLevelUp && client != nullptr)
        client->SetPausedByCombat(0, 2, 0);
    CGuiInGame* gui = QVScreenInGameGui();
    if (gui != nullptr && gui->m_pSkillInfoBox != nullptr && m_pManager != nullptr)
        m_pManager->AddPanel(gui->m_pSkillInfoBox, CQVGuiManager::kAddModal, 1);
}

// Only appends: feats already in one of the four lists are skipped, so it can be called after each
// pick to add those whose requirements the chosen feats now meet. Entries that no longer qualify
// are not dropped here, which is why RemoveChosenFeat empties the list first.
void CQVGuiFeatsCharGen::BuildAvailableList() {
    const CQVCLevelUpStats* stats = Stats();
    if (stats == nullptr || g_pRules == nullptr)
        return;
    for (int i = 0; i < g_pRules->m_nNumValidFeats; ++i) {
        const uint16_t id = g_pRules->m_pnValidFeats[i];
        if (FeatIn(m_lstKnown, id) || FeatIn(m_lstGranted, id) || FeatIn(m_lstChosen, id) ||
            FeatIn(m_lstAvailable, id))
            continue;
        if (stats->CanChooseFeat(id, m_nNormalValue, m_nBonusValue, &m_lstChosen))
            m_lstAvailable.push_back(id);
    }
}

void CQVGuiFeatsCharGen::BuildButtons() {
    // Everything starts as unavailable and the lists are then painted over it. The last write
    // counts, so the order of these loops matters when a feat is in more than one list.
    m_cChart.SetSkillStatusAll(CQVGuiSkillFlow::kUnavailable);
    for (uint16_t id : m_lstKnown)
        m_cChart.SetSkillStatus(id, CQVGuiSkillFlow::kKnown);
    for (uint16_t id : m_lstChosen)
        m_cChart.SetSkillStatus(id, CQVGuiSkillFlow::kChosen);
    for (uint16_t id : m_lstAvailable)
        m_cChart.SetSkillStatus(id, CQVGuiSkillFlow::kAvailable);
    for (uint16_t id : m_lstGranted)
        m_cChart.SetSkillStatus(id, CQVGuiSkillFlow::kGranted);
    // True until a current feat exists, so the chart's rows are handed to the list box once and
    // not again on each repaint. An empty chart leaves the current feat at kNoFeat.
    if (m_nCurrent == kNoFeat) {
        CQelArrayList<CQVGuiControl*> rows;
        for (int i = 0; i < m_cChart.GetRowCount(); ++i)
            rows.Add(m_cChart.GetRow(i));
        m_cFeatList.AddControls(rows, 0, 1, 0);
        const int top = m_cChart.SetTopLeft();
        m_nCurrent = top >= 0 ? top : kNoFeat;
    }
    m_cChart.SetSelectedSkill(m_nCurrent);
    if (m_cChart.GetRowCount() > 0)
        m_cFeatList.SetSelectedControl(m_cChart.m_nRememberedRow, 0);
    // The current feat may have just changed state, for example from available to chosen, so its
    // button text and state are worked out again.
    OnEnterFeat(m_nCurrent);
    char text[8];
    std::snprintf(text, sizeof text, "%d", m_nPicksLeft);
    m_cRemaining.SetText(CQelString(text));
}

// The first list that holds the id decides, so a feat both known and granted is reported as known.
// An id in none of them, including kNoFeat, is unavailable.
int CQVGuiFeatsCharGen::GetState(int id) const {
    if (FeatIn(m_lstAvailable, id))
        return kAvailable;
    if (FeatIn(m_lstChosen, id))
        return kChosen;
    if (FeatIn(m_lstKnown, id))
        return kKnown;
    if (FeatIn(m_lstGranted, id))
        return kGranted;
    return kUnavailable;
}

void CQVGuiFeatsCharGen::ShowSelectButton() {
    CQVGuiTextParams& text = m_cSelect.m_cText.m_cParams;
    switch (m_nState) {
        case kAvailable:
        case kChosen:
            m_cSelect.SetText(m_nState == kAvailable ? m_sAddText : m_sRemoveText);
            text.SetColor(CGuiInGame::COLOR_NEW_TEXT);
            m_cSelect.m_cBorder.m_cParams.m_vColor = CGuiInGame::COLOR_NEW_GREEN;
            break;
        // Known and granted feats show the remove caption with a disabled border, because they
        // cannot be taken back on this screen.
        case kKnown:
        case kGranted:
            m_cSelect.SetText(m_sRemoveText);
            text.SetColor(CGuiInGame::COLOR_NEW_TEXT);
            m_cSelect.m_cBorder.m_cParams.m_vColor = CGuiInGame::DISABLED_ICON_COLOR;
            break;
        default:
            m_cSelect.SetText(m_sAddText);
            text.SetColor(CGuiInGame::COLOR_NEW_GREEN);
            m_cSelect.m_cBorder.m_cParams.m_vColor = CGuiInGame::DISABLED_ICON_COLOR;
            break;
    }
    OrvekAddButtonIcon(&m_cSelect, 'x');
}

void CQVGuiFeatsCharGen::OnEnterFeat(int id) {
    m_nState = GetState(id);
    // Anything outside 0 to 0xFFFE becomes kNoFeat, so the narrowing cast below cannot turn a bad
    // id into some other feat.
    m_nCurrent = id >= 0 && id < kNoFeat ? id : kNoFeat;
    ShowSelectButton();
    const CQVFeat* feat = g_pRules != nullptr && m_nCurrent != kNoFeat
                              ? g_pRules->GetFeat(static_cast<uint16_t>(m_nCurrent))
                              : nullptr;
    // An empty chart has no current feat: name and description stay empty.
    m_cName.SetText(feat != nullptr ? GuiTalkText(static_cast<uint32_t>(feat->m_nNameStrref)) : CQelString());
    SetDescription(feat != nullptr ? static_cast<uint32_t>(feat->m_nDescriptionStrref)
                                   : CQVGuiTextParams::kNoStrRef);
}

void CQVGuiFeatsCharGen::SetDescription(uint32_t strRef) {
    ShowDescription(strRef == CQVGuiTextParams::kNoStrRef ? CQelString() : GuiTalkText(strRef),
                    GetResolutionTextScalar());
}

void CQVGuiFeatsCharGen::Draw(float dt) {
    // The locked look of the select button is applied again on each frame, ahead of the base class
    // drawing the controls.
    if (m_nState == kUnavailable)
        ShowLockedSelect(m_cSelect, m_sAddText, 0);
    else if (m_nState == kKnown || m_nState == kGranted)
        ShowLockedSelect(m_cSelect, m_sRemoveText, 1);
    CQVGuiPanel::Draw(dt);
}

// Acts as a toggle: an available feat is taken, a chosen one is given back, and other states only
// explain themselves in a notice. The lists change first and BuildButtons follows, since the chart
// is painted from them.
void CQVGuiFeatsCharGen::OnFeatPicked(int id) {
    if (id < 0 || id >= kNoFeat)
        return;
    switch (GetState(id)) {
        case kAvailable:
            if (m_nPicksLeft > 0) {
                AddChosenFeat(static_cast<uint16_t>(id));
                BuildButtons();
            } else {
                Notice(kFeatNoPicks);
            }
            break;
        case kChosen:
            RemoveChosenFeat(static_cast<uint16_t>(id));
            BuildButtons();
            break;
        case kGranted:
            Notice(kFeatGranted);
            break;
        case kKnown:
            Notice(kFeatKnown);
            break;
        default:
            Notice(kFeatUnavailable);
            break;
    }
}

// Does not check the pick count itself; OnFeatPicked does so before calling. An id that is not
// available is ignored, so neither list can end up with a duplicate.
void CQVGuiFeatsCharGen::AddChosenFeat(uint16_t id) {
    auto at = std::find(m_lstAvailable.begin(), m_lstAvailable.end(), id);
    if (at == m_lstAvailable.end())
        return;
    m_lstAvailable.erase(at);
    const CQelString name = FeatNameText(id);
    auto place = m_lstChosen.begin();
    // Keeps the chosen feats sorted by name, with equal names in order of picking. Adding "B" to
    // "A", "C" stops at "C" and inserts before it. The std::string makes this a comparison of text
    // and not of pointers.
    while (place != m_lstChosen.end() && !(std::string(FeatNameText(*place).CStr()) > name.CStr()))
        ++place;
    m_lstChosen.insert(place, id);
    --m_nPicksLeft;
    BuildAvailableList();
}

void CQVGuiFeatsCharGen::RemoveChosenFeat(uint16_t id) {
    auto at = std::find(m_lstChosen.begin(), m_lstChosen.end(), id);
    if (at == m_lstChosen.end())
        return;
    m_lstChosen.erase(at);
    ++m_nPicksLeft;
    const CQVCLevelUpStats* stats = Stats();
    bool removed = true;
    // Giving up one feat can break others that were built on it. If B needs A and C needs B,
    // removing A drops B, then C, and returns three picks in total. Erasing invalidates the
    // iterator and may also affect feats already checked, so the scan restarts after each removal
    // until a full pass finds nothing.
    while (removed && stats != nullptr) {
        removed = false;
        for (auto it = m_lstChosen.begin(); it != m_lstChosen.end(); ++it) {
            if (!stats->HasFeatPrereq(*it, &m_lstChosen)) {
                m_lstChosen.erase(it);
                ++m_nPicksLeft;
                removed = true;
                break;
            }
        }
    }
    // Some available feats may have depended on what was just removed, so the list is built again
    // from nothing.
    m_lstAvailable.clear();
    BuildAvailableList();
}

void CQVGuiFeatsCharGen::OnRecommendButton() {
    CQVCLevelUpStats* stats = Stats();
    if (stats == nullptr)
        return;
    std::vector<uint16_t> recommended;
    stats->AddDefaultPackageFeats(stats->GetCurrentClass(), &recommended, !m_bBonus, m_bBonus);
    // Each call removes at least the front entry and gives its pick back, so the loop ends with an
    // empty list and the picks restored.
    while (!m_lstChosen.empty())
        RemoveChosenFeat(m_lstChosen.front());
    // A recommended feat that is not available at its turn is skipped. The order matters: one that
    // needs another recommended feat becomes available only after that one has been added.
    for (uint16_t id : recommended)
        AddChosenFeat(id);
    CGuiInGame* gui = QVScreenInGameGui();
    if (gui != nullptr && gui->m_pSkillInfoBox != nullptr && m_pManager != nullptr) {
        std::vector<int> ids(recommended.begin(), recommended.end());
        gui->m_pSkillInfoBox->SetSkillList(ids.data(), static_cast<int>(ids.size()), 1);
        gui->m_pSkillInfoBox->GetMessage().m_cText.m_cParams.SetStrRef(kFeatRecommended);
        m_pManager->AddPanel(gui->m_pSkillInfoBox, CQVGuiManager::kAddModal, 1);
    }
    BuildButtons();
}

void CQVGuiFeatsCharGen::OnAcceptButton() {
    // Unspent picks block the accept only while something can still be chosen; otherwise the
    // player would be stuck on this screen.
    if (m_nPicksLeft > 0 && !m_lstAvailable.empty()) {
        Notice(kFeatPicksLeft);
        return;
    }
    CQVCLevelUpStats* stats = Stats();
    if (stats != nullptr) {
        for (uint16_t id : m_lstChosen) {
            if (!stats->HasFeat(id))
                stats->AddFeat(id);
        }
    }
    Close();
    // The list box lets go of the rows before the chart that owns them is cleared.
    m_cFeatList.ClearItems();
    m_cChart.ClearChart();
    uint8_t normal = 0, bonus = 0;
    // Asked after the chosen feats have been written, so the bonus count reflects the statistics
    // as they stand now.
    if (stats != nullptr)
        stats->CalcNumberFeats(normal, bonus);
    CQVGuiStepParent* parent = m_pParent;
    if (m_bBonus || bonus == 0) {
        if (parent == nullptr)
            return;
        if (m_bLevelUp)
            parent->FeatSelectionCompleted();
        else
            parent->FeatCreationCompleted();
        return;
    }
    auto* next = new CQVGuiFeatsCharGen(m_pManager, m_pCreature, m_bLevelUp, 1);
    // Must come before AddPanel: a bonus pass without picks accepts itself as soon as it is added
    // and then reports to this parent.
    next->SetParent(parent);
    if (m_pManager != nullptr)
        m_pManager->AddPanel(next, CQVGuiManager::kAddModal | CQVGuiManager::kAddFullScreen, 1);
    else
        delete next;
}

void CQVGuiFeatsCharGen::HandleCancelButton() {
    CQVCLevelUpStats* stats = Stats();
    // Cancelling creation drops the feats written so far, while a cancelled level-up must not wipe
    // the ones the creature already had.
    if (!m_bLevelUp && stats != nullptr)
        stats->ClearFeats();
    if (m_pParent == nullptr)
        return;
    CQVGuiStepParent* parent = m_pParent;
    Close();
    parent->CancelledByChild();
}

void CQVGuiFeatsCharGen::OnFeatSelectionChanged(CQVGuiControl*) {
    const int id = ChartNodeUnderMouse(m_cFeatList);
    // A press between the feats leaves the current selection and its description as they were.
    if (id == CQVGuiSkillFlow::kNoNode)
        return;
    m_cChart.SetSelectedSkill(id);
    OnEnterFeat(id);
}

void CQVGuiFeatsCharGen::OnDoubleClick(CQVGuiControl*) {
    const int id = ChartNodeUnderMouse(m_cFeatList);
    // The feat under the mouse must also be the selected one, so two quick presses on different
    // feats do not pick anything.
    if (id != CQVGuiSkillFlow::kNoNode && id == m_cChart.GetSelectedId())
        OnFeatPicked(id);
}

int CQVGuiFeatsCharGen::StepInput(int event) {
    switch (event) {
        case 41: {
            if (m_pManager != nullptr)
                m_pManager->PlayGuiSound(0);
            const int id = m_cChart.GetSelectedId();
            // With nothing selected, kNoFeat is passed and OnFeatPicked returns without a notice.
            OnFeatPicked(id >= 0 ? id : kNoFeat);
            break;
        }
        case 47:
        case 48:
        case 49:
        case 50:
        case 61:
        case 62:
        case 63:
        case 64:
            // The chart moves its own selection and returns the feat it lands on; the list box is
            // then moved to the same row. These events return 1, while the pick event above falls
            // through to -1.
            OnEnterFeat(m_cChart.HandleInput(event));
            if (m_cChart.GetRowCount() > 0)
                m_cFeatList.SetSelectedControl(m_cChart.m_nRememberedRow, 0);
            return 1;
        default:
            break;
    }
    return -1;
}
