/*
 * Drives the step list of a level-up: it works out which steps this level calls for, numbers and
 * wires their buttons, and lets the player act on one step at a time until the accept step sends
 * the result. The constructor fixes the set of shown steps from the creature's live statistics,
 * and OnPanelAdded then starts the walk at the first of them. A step button opens a modal screen
 * with this panel as its parent, and the completion and cancel methods bring the walk back through
 * ChangeState. Clearing, cancelling and sending are left to the owning screen behind m_pScreen, so
 * much of the code checks that pointer first.
 */
#include "CQVGuiLevelUpPanel.h"

#include <cstdio>

#include "CGuiInGame.h"
#include "CQVCCreature.h"
#include "CQVCLevelUpStats.h"
#include "CQVGuiAbilitiesCharGen.h"
#include "CQVGuiFeatsCharGen.h"
#include "CQVGuiInGameSkillEntry.h"
#include "CQVGuiLevelUpCharGen.h"
#include "CQVGuiPowersLevelUp.h"
#include "CQVGuiManager.h"
#include "CQVGuiSkillInfoBox.h"
#include "CQVGuiSkillsCharGen.h"
#include "CResRef.h"
#include "OrvekFloatingButtonIcon.h"
#include "QVScreenServices.h"

namespace {

// Further input codes beside kEventAccept and code 40: 45 triggers the step buttons and 46 steps
// back.
constexpr int kLevelUpSecondActivate = 45;
constexpr int kLevelUpSecondBack = 46;

using LevelUpStepFn = void (CQVGuiLevelUpPanel::*)(CQVGuiControl*);
// Indexed by step number, so the order must match the kStep constants; a swapped entry would open
// the wrong screen, or rather do nothing, because Pressed rejects a step that isn't current.
const LevelUpStepFn kLevelUpStepFns[CQVGuiLevelUpPanel::kSteps] = {
    &CQVGuiLevelUpPanel::OnSelectAbilitiesButton, &CQVGuiLevelUpPanel::OnSelectSkillsButton,
    &CQVGuiLevelUpPanel::OnSelectFeatsButton, &CQVGuiLevelUpPanel::OnSelectPowersButton,
    &CQVGuiLevelUpPanel::OnSelectAcceptButton};

// Looked up on each use rather than kept, and null without an in-game GUI, which callers have to
// check.
CQVGuiSkillInfoBox* LevelUpInfoBox() {
    CGuiInGame* gui = QVScreenInGameGui();
    return gui != nullptr ? gui->m_pSkillInfoBox : nullptr;
}

}  // namespace

// Binds the layout's controls, then decides once which steps this level has. The statistics are
// changed on the way, since skill points and granted feats and powers are applied here, so the
// creature must already be the one being levelled.
CQVGuiLevelUpPanel::CQVGuiLevelUpPanel(CQVGuiManager* manager, CQVCCreature* creature)
    : CQVGuiPanel(manager), m_pCreature(creature) {
    StartLoadFromLayout(CResRef("leveluppnl_p"), 1, 1);
    for (int i = 0; i < kSteps; ++i) {
        char tag[20];
        std::snprintf(tag, sizeof tag, "LBL_%d", i + 1);
        Bind(m_aFrames[i], tag);
        std::snprintf(tag, sizeof tag, "BTN_STEPNAME%d", i + 1);
        Bind(m_aButtons[i], tag);
        std::snprintf(tag, sizeof tag, "LBL_NUM%d", i + 1);
        Bind(m_aNumbers[i], tag);
    }
    Bind(m_cBack, "BTN_BACK");
    Bind(m_cCancel, "BTN_CANCEL");
    StopLoadFromLayout();

    // The creature already carries its raised level.
    CQVCLevelUpStats* stats = Stats();
    if (stats != nullptr) {
        // Abilities are offered at levels divisible by four: 8 % 4 is 0 and shows the step, 7 % 4
        // is 3 and hides it.
        m_abShown[kStepAbilities] = stats->GetLevel() % 4 == 0 ? 1 : 0;
        // Zeroed first so that the test below sees only the points this level adds, not a
        // remainder from before.
        stats->m_nSkillPoints = 0;
        stats->AddSkillPointsPerLevel();
        m_abShown[kStepSkills] = stats->m_nSkillPoints != 0 ? 1 : 0;
        uint8_t normal = 0, bonus = 0;
        stats->CalcNumberFeats(normal, bonus);
        // Both counts are promoted to int before the addition, so the sum can't wrap at 255.
        m_abShown[kStepFeats] = normal + bonus > 0 ? 1 : 0;
        // With no feat to choose there is no feat step, so the feats that come with the level are
        // added right here and remembered, to be shown once the panel is up. Powers are handled
        // the same way below.
        if (!m_abShown[kStepFeats]) {
            stats->AddGrantedFeats(&m_lstGrantedFeats, false);
            m_bGrantedFeatsPending = m_lstGrantedFeats.empty() ? 0 : 1;
        }
        m_abShown[kStepPowers] = stats->ComputeNumberKnownSpellsLeft() != 0 ? 1 : 0;
        if (!m_abShown[kStepPowers]) {
            stats->AddGrantedPowers(&m_lstGrantedPowers);
            m_bGrantedPowersPending = m_lstGrantedPowers.empty() ? 0 : 1;
        }
    }
    // The accept step is shown for every level, so a forward search from the start finds a step
    // even when there is nothing to choose.
    m_abShown[kStepAccept] = 1;
    int number = 0;
    for (int i = 0; i < kSteps; ++i) {
        if (!m_abShown[i]) {
            m_aFrames[i].SetVisible(0);
            m_aNumbers[i].SetVisible(0);
            m_aButtons[i].SetVisible(0);
            continue;
        }
        char text[12];
        // Numbers count only the shown steps. With abilities and powers hidden, skills, feats and
        // accept read 1, 2 and 3 although their indices are 1, 2 and 4.
        std::snprintf(text, sizeof text, "%d", ++number);
        m_aNumbers[i].SetText(CQelString(text));
        m_aButtons[i].AddEvent(CQVGuiControl::kEventAccept, this,
                               static_cast<CQVGuiEventFn>(kLevelUpStepFns[i]));
        m_aButtons[i].AddEvent(kLevelUpSecondActivate, this, static_cast<CQVGuiEventFn>(kLevelUpStepFns[i]));
    }
    m_cBack.AddEvent(CQVGuiControl::kEventAccept, this,
                     static_cast<CQVGuiEventFn>(&CQVGuiPanel::OnBButtonPressed));
    m_cCancel.AddEvent(CQVGuiControl::kEventAccept, this,
                       static_cast<CQVGuiEventFn>(&CQVGuiLevelUpPanel::OnCancelPressed));
    OrvekAddButtonIcon(&m_cBack, 'b');
}

// Ties a control to its layout tag. A control that doesn't carry the tag afterwards is counted as
// unfound instead of stopping the load.
void CQVGuiLevelUpPanel::Bind(CQVGuiControl& control, const char* tag) {
    const CQelString name(tag);
    InitControl(control, name, 1, 1);
    if (!(control.GetTag() == name))
        ++m_nUnfoundTags;
}

// Null when there is no creature or when its statistics aren't of the level-up kind; callers must
// handle both.
CQVCLevelUpStats* CQVGuiLevelUpPanel::Stats() const {
    return m_pCreature != nullptr ? dynamic_cast<CQVCLevelUpStats*>(m_pCreature->m_pStats) : nullptr;
}

CQVGuiPanel* CQVGuiLevelUpPanel::GetStepPanel() {
    return m_pScreen;
}

void CQVGuiLevelUpPanel::ShowGrantedList(std::vector<uint32_t>& list, int kind, uint32_t title,
                                         int chainPowers) {
    // Recorded before the early return, so the shown list and title are known even when no box can
    // be displayed.
    m_lstShownGranted = list;
    m_nShownGrantedTitle = static_cast<int>(title);
    CQVGuiSkillInfoBox* box = LevelUpInfoBox();
    if (box == nullptr || m_pManager == nullptr)
        return;
    std::vector<int> ids(list.begin(), list.end());
    box->SetSkillList(ids.data(), static_cast<int>(ids.size()), kind);
    box->GetMessage().SetText(QVScreenGuiString(title));
    // The callback is written in both cases. The powers list reuses the box of the feats list, and
    // a callback left over from it would open the powers list again.
    box->SetCallback(chainPowers ? this : nullptr,
                     chainPowers ? &CQVGuiLevelUpPanel::ShowGrantedPowers : nullptr);
    m_pManager->AddPanel(box, CQVGuiManager::kAddModal, 1);
}

void CQVGuiLevelUpPanel::OnPanelAdded() {
    CQVGuiPanel::OnPanelAdded();
    // Starting at -1 makes the forward search begin at step 0, and the step it lands on becomes
    // the first shown one, which marks where going back turns into cancelling.
    m_nCurrent = -1;
    ChangeState(0);
    m_nFirstShown = m_nCurrent;
    // Done here as well as in RefreshBack, because the ChangeState call above ran before
    // m_nFirstShown was set and may have left the back button enabled.
    if (!m_bCanCancel) {
        m_cBack.SetEnabled(0);
        m_cBack.m_cText.m_cParams.SetColor(CGuiInGame::DISABLED_TEXT);
        m_cCancel.SetVisible(0);
    }
    CQVCLevelUpStats* stats = Stats();
    if (stats == nullptr)
        return;
    // Listing again adds nothing twice, and lists only what it added: the
    // lists of the construction are the ones shown.
    std::vector<uint32_t> granted;
    // When both lists are pending the feats come first and the box's callback brings up the powers
    // afterwards, so the two never compete for the one box.
    if (m_bGrantedFeatsPending) {
        stats->AddGrantedFeats(&granted, false);
        ShowGrantedList(m_lstGrantedFeats, CQVGuiInGameSkillEntry::kFeat, kGrantedFeatsTitle,
                        m_bGrantedPowersPending);
    } else if (m_bGrantedPowersPending) {
        stats->AddGrantedPowers(&granted);
        ShowGrantedList(m_lstGrantedPowers, CQVGuiInGameSkillEntry::kPower, kGrantedPowersTitle, 0);
    }
}

// Callback of the info box, static because it is handed over as a plain function; target is the
// panel that ShowGrantedList passed along.
void CQVGuiLevelUpPanel::ShowGrantedPowers(void* target, CQVGuiControl*) {
    auto* panel = static_cast<CQVGuiLevelUpPanel*>(target);
    CQVCLevelUpStats* stats = panel != nullptr ? panel->Stats() : nullptr;
    if (stats == nullptr)
        return;
    std::vector<uint32_t> granted;
    stats->AddGrantedPowers(&granted);
    if (!panel->m_lstGrantedPowers.empty())
        panel->ShowGrantedList(panel->m_lstGrantedPowers, CQVGuiInGameSkillEntry::kPower, kGrantedPowersTitle,
                               0);
}

void CQVGuiLevelUpPanel::TakeDownInfoBox() {
    CQVGuiSkillInfoBox* box = LevelUpInfoBox();
    if (box == nullptr || m_pManager == nullptr || !m_pManager->PanelExists(box))
        return;
    // The box leaves the modal stack only if it is on top, as popping otherwise would take down
    // some other panel.
    if (m_pManager->GetTopModalPanel() == box)
        m_pManager->PopModalPanel();
    m_pManager->RemovePanel(box);
}

void CQVGuiLevelUpPanel::SetCanCancel(int flag) {
    m_bCanCancel = flag;
    RefreshBack();
    m_cCancel.SetVisible(flag ? 1 : 0);
}

void CQVGuiLevelUpPanel::RefreshBack() {
    // Going back is possible with cancelling allowed, or with an earlier step to return to. If
    // cancelling is off and the first shown step is 1, the button is off at step 1 and on at step
    // 2.
    const int enabled = m_bCanCancel || m_nCurrent != m_nFirstShown ? 1 : 0;
    m_cBack.SetEnabled(enabled);
    m_cBack.m_cText.m_cParams.SetColor(enabled ? CGuiInGame::COLOR_NEW_TEXT : CGuiInGame::DISABLED_TEXT);
}

// Moves to the nearest shown step, backwards for direction 1 and forwards otherwise. If there is
// none, the current step stays and only the back button is refreshed.
void CQVGuiLevelUpPanel::ChangeState(int direction) {
    if (direction == 1 && m_nCurrent == m_nFirstShown) {
        if (m_bCanCancel && m_pScreen != nullptr) {
            // The box may hold a callback pointing at this panel, so it is taken down before the
            // level-up is cancelled.
            TakeDownInfoBox();
            m_pScreen->CancelLevelUp();
        }
        return;
    }
    int found = -1;
    if (direction == 1) {
        for (int step = m_nCurrent - 1; step >= 0 && found < 0; --step)
            if (m_abShown[step])
                found = step;
    } else {
        for (int step = m_nCurrent + 1; step < kSteps && found < 0; ++step)
            if (m_abShown[step])
                found = step;
    }
    if (found >= 0) {
        if (m_pScreen != nullptr) {
            // The step being entered is cleared in either direction, so it starts without earlier
            // choices. Hidden steps are never entered here, which leaves the feats and powers
            // granted for them alone.
            switch (found) {
                case kStepAbilities:
                    m_pScreen->ClearAbilities();
                    break;
                case kStepSkills:
                    m_pScreen->ClearSkills();
                    break;
                case kStepFeats:
                    m_pScreen->ClearFeats();
                    break;
                case kStepPowers:
                    m_pScreen->ClearPowers();
                    break;
                default:
                    break;
            }
        }
        m_nCurrent = found;
        for (int i = 0; i < kSteps; ++i) {
            const int current = i == m_nCurrent ? 1 : 0;
            m_aFrames[i].SetActive(current);
            m_aNumbers[i].SetEnabled(current);
            m_aButtons[i].SetEnabled(current);
            m_aNumbers[i].m_cText.m_cParams.SetPulsing(current);
            m_aButtons[i].m_cText.m_cParams.SetPulsing(current);
            if (current) {
                m_aNumbers[i].m_cText.m_cParams.SetColor(CGuiInGame::COLOR_NEW_HIGHLIGHT);
                m_aButtons[i].m_cText.m_cParams.SetColor(CGuiInGame::COLOR_NEW_HIGHLIGHT);
            }
        }
        SetActiveControl(&m_aButtons[m_nCurrent]);
    }
    RefreshBack();
}

int CQVGuiLevelUpPanel::HandleInputEvent(int event, int value) {
    if (value != 0) {
        if (event == 40 || event == kLevelUpSecondBack) {
            if (m_pManager != nullptr)
                m_pManager->PlayGuiSound(0);
            ChangeState(1);
        } else if (event == kLevelUpSecondActivate && m_pManager != nullptr) {
            m_pManager->PlayGuiSound(0);
        }
    }
    return CQVGuiPanel::HandleInputEvent(event, value);
}

// A null control counts as a press, an event value of 0 does not. Requiring the current step keeps
// the player from opening steps out of order.
int CQVGuiLevelUpPanel::Pressed(CQVGuiControl* control, int step) const {
    if (control != nullptr && control->GetLastEventValue() == 0)
        return 0;
    return m_nCurrent == step && m_pCreature != nullptr ? 1 : 0;
}

// Takes over the new screen: without a manager to show it, it is deleted here, so callers must not
// use it afterwards.
void CQVGuiLevelUpPanel::OpenStep(CQVGuiPanel* screen) {
    if (m_pManager == nullptr) {
        delete screen;
        return;
    }
    m_pManager->AddPanel(screen, CQVGuiManager::kAddModal | CQVGuiManager::kAddFullScreen, 1);
}

void CQVGuiLevelUpPanel::OnSelectAbilitiesButton(CQVGuiControl* control) {
    if (!Pressed(control, kStepAbilities))
        return;
    auto* screen = new CQVGuiAbilitiesCharGen(m_pManager, m_pCreature, CQVGuiAbilitiesCharGen::kLevelUp);
    screen->SetParent(this);
    OpenStep(screen);
}

void CQVGuiLevelUpPanel::OnSelectSkillsButton(CQVGuiControl* control) {
    if (!Pressed(control, kStepSkills))
        return;
    auto* screen = new CQVGuiSkillsCharGen(m_pManager, m_pCreature, CQVGuiSkillsCharGen::kLevelUp);
    screen->SetParent(this);
    OpenStep(screen);
}

void CQVGuiLevelUpPanel::OnSelectFeatsButton(CQVGuiControl* control) {
    if (!Pressed(control, kStepFeats))
        return;
    uint8_t normal = 0, bonus = 0;
    if (CQVCLevelUpStats* stats = Stats())
        stats->CalcNumberFeats(normal, bonus);
    // The last argument is 1 when the level gives no normal feats, for instance 0 normal and 1
    // bonus.
    auto* screen = new CQVGuiFeatsCharGen(m_pManager, m_pCreature, 1, normal == 0 ? 1 : 0);
    screen->SetParent(this);
    OpenStep(screen);
}

void CQVGuiLevelUpPanel::OnSelectPowersButton(CQVGuiControl* control) {
    if (!Pressed(control, kStepPowers))
        return;
    auto* screen = new CQVGuiPowersLevelUp(m_pManager, m_pCreature);
    screen->SetParent(this);
    OpenStep(screen);
}

void CQVGuiLevelUpPanel::OnSelectAcceptButton(CQVGuiControl* control) {
    if (!Pressed(control, kStepAccept))
        return;
    PlayGame();
}

void CQVGuiLevelUpPanel::OnCancelPressed(CQVGuiControl* control) {
    if (control != nullptr && control->GetLastEventValue() == 0)
        return;
    if (!m_bCanCancel || m_pScreen == nullptr)
        return;
    // Undone in the reverse of the step order, and before CancelLevelUp ends the level-up.
    m_pScreen->ClearPowers();
    m_pScreen->ClearFeats();
    m_pScreen->ClearSkills();
    m_pScreen->ClearAbilities();
    TakeDownInfoBox();
    m_pScreen->CancelLevelUp();
}

void CQVGuiLevelUpPanel::PlayGame() {
    CQVCLevelUpStats* stats = Stats();
    // Hidden steps never ran a screen, so their grants are added once more before sending.
    // StepDone then finds no step beyond accept and leaves the current one in place.
    if (stats != nullptr && !m_abShown[kStepFeats]) {
        stats->AddGrantedFeats(nullptr, false);
        StepDone();
    }
    if (stats != nullptr && !m_abShown[kStepPowers]) {
        stats->AddGrantedPowers(nullptr);
        StepDone();
    }
    if (m_pScreen != nullptr)
        m_pScreen->BeginPlayGame();
}

void CQVGuiLevelUpPanel::StepDone() {
    if (m_pScreen != nullptr)
        m_pScreen->SetVisible(1);
    ChangeState(0);
}

void CQVGuiLevelUpPanel::CancelledByChild() {
    // Stepping back by one makes the forward search land on the same step again: from 2 it goes to
    // 1, searches from 2 and finds 2. The step is thereby re-entered and its choices cleared.
    --m_nCurrent;
    ChangeState(0);
    if (m_pScreen != nullptr)
        m_pScreen->SetVisible(1);
}

// The scores run strength, charisma, intelligence, wisdom, constitution, dexterity. All are ints,
// so a mixed-up order would compile unnoticed.
void CQVGuiLevelUpPanel::NewAbilityScores(int strength, int charisma, int intelligence, int wisdom,
                                          int constitution, int dexterity, int pointsLeft) {
    if (m_pScreen != nullptr)
        m_pScreen->NewAbilityScores(strength, charisma, intelligence, wisdom, constitution, dexterity,
                                    pointsLeft);
}

// Unlike the other completions, this one also tells the screen that the abilities changed, before
// the next step is entered.
void CQVGuiLevelUpPanel::AbilitySelectionCompleted() {
    if (m_pScreen != nullptr) {
        m_pScreen->SetVisible(1);
        m_pScreen->AbilitiesChanged();
    }
    ChangeState(0);
}

void CQVGuiLevelUpPanel::SkillSelectionCompleted() {
    StepDone();
}

void CQVGuiLevelUpPanel::FeatSelectionCompleted() {
    StepDone();
}

void CQVGuiLevelUpPanel::PowersSelectionCompleted() {
    StepDone();
}
