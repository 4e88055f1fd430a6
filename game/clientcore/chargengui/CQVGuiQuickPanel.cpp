/*
 * Drives a three-step sequence held in m_nStep, with one row of controls for each step. Showing
 * the panel first rebuilds the candidate's stats through DoQuickStats; SetState then decides which
 * single row is enabled and how the others look. The portrait and name steps open child screens,
 * which report a cancel through CancelledByChild, while play hands control to the parent. Back
 * goes down one step at a time, and from the first step it leaves the path through CancelPanel.
 */
#include "CQVGuiQuickPanel.h"

#include <cstdio>
#include <vector>

#include "CGuiInGame.h"
#include "COzmObject.h"
#include "CQVCCreature.h"
#include "CQVCLevelUpStats.h"
#include "CQVClass.h"
#include "CQVGuiMainCharGen.h"
#include "CQVGuiManager.h"
#include "CQVGuiMessageBox.h"
#include "CQVGuiNameChargen.h"
#include "CQVGuiPortraitCharGen.h"
#include "CQVRules.h"
#include "CResRef.h"
#include "OrvekFloatingButtonIcon.h"
#include "QVScreenServices.h"

namespace {

constexpr int kQuickSecondAccept = 45;
constexpr int kQuickSecondBack = 46;
constexpr int kQuickCancelEvent = 41;
constexpr uint32_t kQuickConfirmCancel = 109863;
constexpr uint8_t kQuickHighlight = CQVGuiTextParams::kPulsing;

// Touches only the pulsing bit, so the other text flags survive; the cast brings the int result
// back to the 8-bit field.
void QuickTextHighlight(CQVGuiTextParams& text, int on) {
    text.m_nFlags = static_cast<uint8_t>(on ? text.m_nFlags | kQuickHighlight : text.m_nFlags & ~kQuickHighlight);
}

}  // namespace

CQVGuiQuickPanel::CQVGuiQuickPanel(CQVGuiManager* manager, CQVCCreature* candidate)
    : CQVGuiPathPanel(manager, candidate, kStepName, kStepPlay) {
    StartLoadFromLayout(CResRef("quickpnl_p"), 1, 1);
    for (int i = 0; i < kNumSteps; ++i) {
        char tag[20];
        // Layout tags count from 1 and rows from 0, so row 0 binds LBL_1, BTN_STEPNAME1 and
        // LBL_NUM1. The longest of these, BTN_STEPNAME1, takes 13 characters and a terminator,
        // within the 20 available.
        std::snprintf(tag, sizeof tag, "LBL_%d", i + 1);
        Bind(m_aHighlights[i], tag);
        m_aHighlights[i].m_cBorder.m_cParams.SetPulsingAlpha(1, 1, 0);
        std::snprintf(tag, sizeof tag, "BTN_STEPNAME%d", i + 1);
        Bind(m_aStepButtons[i], tag);
        std::snprintf(tag, sizeof tag, "LBL_NUM%d", i + 1);
        Bind(m_aNumbers[i], tag);
    }
    Bind(m_cCancel, "BTN_CANCEL");
    Bind(m_cBack, "BTN_BACK");
    StopLoadFromLayout();

    using Fn = CQVGuiEventFn;
    // Indexed by row, so the order must follow kStepPortrait, kStepName, kStepPlay; swapping two
    // entries would make a row open the wrong step.
    const Fn steps[kNumSteps] = {static_cast<Fn>(&CQVGuiQuickPanel::OnSelectPortraitButton),
                                 static_cast<Fn>(&CQVGuiQuickPanel::OnSelectNameButton),
                                 static_cast<Fn>(&CQVGuiQuickPanel::OnSelectPlayButton)};
    for (int i = 0; i < kNumSteps; ++i) {
        m_aStepButtons[i].AddEvent(CQVGuiControl::kEventAccept, this, steps[i]);
        m_aStepButtons[i].AddEvent(kQuickSecondAccept, this, steps[i]);
    }
    m_cBack.SetFlag(CQVGuiControl::kTakesFocus, 0);
    m_cBack.AddEvent(CQVGuiControl::kEventAccept, this, static_cast<Fn>(&CQVGuiPanel::OnBButtonPressed));
    m_cCancel.SetFlag(CQVGuiControl::kTakesFocus, 0);
    m_cCancel.AddEvent(CQVGuiControl::kEventAccept, this, static_cast<Fn>(&CQVGuiQuickPanel::OnCancelPressed));
    OrvekAddButtonIcon(&m_cCancel, 'x');
    OrvekAddButtonIcon(&m_cBack, 'b');
    // Comes last because it colours, enables and activates controls that must already be bound.
    SetState(kStepPortrait);
}

void CQVGuiQuickPanel::Bind(CQVGuiControl& control, const char* tag) {
    const CQelString name(tag);
    InitControl(control, name, 1, 1);
    if (!(control.GetTag() == name))
        ++m_nUnfoundTags;
}

void CQVGuiQuickPanel::OnPanelAdded() {
    // The stats are rebuilt before the parent is told, so that whatever it reads in
    // AbilitiesChanged is already the new set.
    DoQuickStats();
    if (m_pParent != nullptr)
        m_pParent->AbilitiesChanged();
    CQVGuiPanel::OnPanelAdded();
}

// Works on the level-up form of the stats only: with no candidate, or stats of another type, the
// cast yields null and nothing changes. Scores are set before feats and skills, so that later
// steps which look at abilities find the recommended values.
void CQVGuiQuickPanel::DoQuickStats() {
    auto* stats = m_pCandidate != nullptr ? dynamic_cast<CQVCLevelUpStats*>(m_pCandidate->m_pStats) : nullptr;
    if (stats == nullptr)
        return;
    const uint8_t c = stats->GetCurrentClass();
    // A class index outside the rules table gives null. The scores are then left alone, while the
    // feat and skill steps still run.
    const CQVClass* rules = g_pRules != nullptr && g_pRules->m_lstClasses != nullptr && c < g_pRules->m_nNumClasses
                                ? &g_pRules->m_lstClasses[c]
                                : nullptr;
    if (rules != nullptr) {
        stats->SetSTRBase(rules->m_nRecommendedSTR);
        stats->SetDEXBase(rules->m_nRecommendedDEX, 1);
        stats->SetCONBase(rules->m_nRecommendedCON);
        stats->SetWISBase(rules->m_nRecommendedWIS);
        stats->SetINTBase(rules->m_nRecommendedINT);
        stats->SetCHABase(rules->m_nRecommendedCHA);
    }
    stats->AddGrantedFeats(nullptr, true);
    stats->AddGrantedPowers(nullptr);
    std::vector<uint16_t> package;
    stats->AddDefaultPackageFeats(c, &package, 1, 1);
    for (uint16_t feat : package) {
        // A package feat may already have come from the granted feats above; the test keeps it
        // from being added a second time.
        if (!stats->HasFeat(feat))
            stats->AddFeat(feat);
    }
    // Starting from zero keeps points left over from an earlier showing out of the new total.
    stats->m_nSkillPoints = 0;
    stats->AddSkillPointsPerLevel();
    stats->AddDefaultPackageSkills(c, 1);
    stats->UpdateAbilityModifiedSkillRanks();
}

// Repaints all three rows from the step number alone, so it can be called for a move in either
// direction. Back is enabled only past the portrait step.
void CQVGuiQuickPanel::SetState(int step) {
    m_nStep = step;
    m_cBack.SetEnabled(step != kStepPortrait);
    m_cBack.m_cText.m_cParams.SetColor(step != kStepPortrait ? CGuiInGame::COLOR_NEW_TEXT : CGuiInGame::DISABLED_TEXT);
    for (int i = 0; i < kNumSteps; ++i) {
        CQVGuiTextParams& number = m_aNumbers[i].m_cText.m_cParams;
        CQVGuiTextParams& name = m_aStepButtons[i].m_cText.m_cParams;
        if (i == step) {
            m_aHighlights[i].SetActive(1);
            m_aNumbers[i].SetEnabled(1);
            m_aStepButtons[i].SetEnabled(1);
            number.SetColor(CGuiInGame::COLOR_NEW_HIGHLIGHT);
            name.SetColor(CGuiInGame::COLOR_NEW_HIGHLIGHT);
            m_aStepButtons[i].m_cBorder.m_cParams.m_vColor = CGuiInGame::COLOR_NEW_HIGHLIGHT;
            QuickTextHighlight(number, 1);
            QuickTextHighlight(name, 1);
            continue;
        }
        m_aHighlights[i].SetActive(0);
        QuickTextHighlight(number, 0);
        QuickTextHighlight(name, 0);
        // With step 1, row 0 is done: normal text and a green border. Row 2 is still to come:
        // green text and a border in the disabled colour. Both are disabled, so only row 1 can be
        // pressed.
        const bool done = i < step;
        number.SetColor(done ? CGuiInGame::COLOR_NEW_TEXT : CGuiInGame::COLOR_NEW_GREEN);
        name.SetColor(done ? CGuiInGame::COLOR_NEW_TEXT : CGuiInGame::COLOR_NEW_GREEN);
        m_aStepButtons[i].m_cBorder.m_cParams.m_vColor = done ? CGuiInGame::COLOR_NEW_GREEN : CGuiInGame::DISABLED_TEXT;
        m_aNumbers[i].SetEnabled(0);
        m_aStepButtons[i].SetEnabled(0);
    }
    // The range test guards the array index; a step outside 0 to 2 leaves every row disabled and
    // the active control unchanged.
    if (step >= 0 && step < kNumSteps)
        SetActiveControl(&m_aStepButtons[step]);
}

void CQVGuiQuickPanel::OnSelectPortraitButton(CQVGuiControl* control) {
    // A null control means a direct call from code and counts as a press; a real control must
    // carry a nonzero event value.
    if ((control != nullptr && control->GetLastEventValue() == 0) || m_pCandidate == nullptr)
        return;
    OpenPortraitScreen(CQVGuiPortraitCharGen::kParentQuick);
}

void CQVGuiQuickPanel::OnSelectNameButton(CQVGuiControl* control) {
    if ((control != nullptr && control->GetLastEventValue() == 0) || m_nStep < kStepName || m_pCandidate == nullptr)
        return;
    OpenNameScreen(CQVGuiNameChargen::kParentQuick);
}

void CQVGuiQuickPanel::OnSelectPlayButton(CQVGuiControl* control) {
    // Play needs exactly the last step, whereas the name handler accepts its own step or a later
    // one.
    if ((control != nullptr && control->GetLastEventValue() == 0) || m_nStep != kStepPlay)
        return;
    if (m_pParent != nullptr)
        m_pParent->BeginPlayGame();
}

void CQVGuiQuickPanel::OnCancelPressed(CQVGuiControl*) {
    // On the first step the path is left at once; from later steps the player is asked first.
    if (m_nStep == kStepPortrait) {
        CancelPanel();
        return;
    }
    AskToCancel(kQuickConfirmCancel);
}

void CQVGuiQuickPanel::CancelPanel() {
    if (m_pParent != nullptr) {
        m_pParent->SetVisiblePanel(CQVGuiMainCharGen::kQuickOrCustom);
        m_pParent->ClearAbilities();
    }
    // The panel is rewound so that its next showing starts at the portrait step again.
    SetState(kStepPortrait);
}

// The step does not advance here. The current row's name gets its highlight colour and pulse back,
// and on the portrait step the parent is also told to refresh the portrait.
void CQVGuiQuickPanel::CancelledByChild() {
    if (m_nStep == kStepPortrait && m_pParent != nullptr)
        m_pParent->PortraitChanged();
    if (m_nStep >= 0 && m_nStep < kNumSteps) {
        CQVGuiTextParams& name = m_aStepButtons[m_nStep].m_cText.m_cParams;
        name.SetColor(CGuiInGame::COLOR_NEW_HIGHLIGHT);
        QuickTextHighlight(name, 1);
    }
}

int CQVGuiQuickPanel::HandleInputEvent(int input, int pressed) {
    if (pressed) {
        if (input == CQVGuiControl::kEventBack || input == kQuickSecondBack) {
            if (m_pManager != nullptr)
                m_pManager->PlayGuiSound(0);
            // Pressing back from play gives steps 2, 1 and 0, and the next press cancels the path.
            if (m_nStep > kStepPortrait)
                SetState(m_nStep - 1);
            else
                CancelPanel();
            return 1;
        }
        if (input == kQuickCancelEvent) {
            OnCancelPressed();
            return 1;
        }
        if (input == kQuickSecondAccept && m_pManager != nullptr)
            m_pManager->PlayGuiSound(0);
    }
    return CQVGuiPanel::HandleInputEvent(input, pressed);
}
