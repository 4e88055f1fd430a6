/*
 * Walks the player through the six steps of custom character creation, one at a time. m_nStep is
 * the shared state: SetState writes it, repaints the rows and enables just the current step's
 * button. A step button builds the matching screen, which edits the candidate and reports back
 * through the completion methods, and these call SetState with the next step. Going back or
 * cancelling also undoes work through the parent screen, so the parent should be set before the
 * player can reach those paths.
 */
#include "CQVGuiCustomPanel.h"

#include <cstdio>

#include "CGuiInGame.h"
#include "COzmObject.h"
#include "CQVCCreature.h"
#include "CQVCLevelUpStats.h"
#include "CQVGuiAbilitiesCharGen.h"
#include "CQVGuiFeatsCharGen.h"
#include "CQVGuiMainCharGen.h"
#include "CQVGuiManager.h"
#include "CQVGuiMessageBox.h"
#include "CQVGuiNameChargen.h"
#include "CQVGuiPortraitCharGen.h"
#include "CQVGuiSkillsCharGen.h"
#include "CResRef.h"
#include "OrvekFloatingButtonIcon.h"
#include "QVScreenServices.h"

namespace {

constexpr int kCustomSecondAccept = 45;
constexpr int kCustomSecondBack = 46;
constexpr int kCustomCancelEvent = 41;
constexpr uint32_t kCustomConfirmCancel = 109863;

void CustomTextPulse(CQVGuiTextParams& text, int on) {
    text.SetPulsing(on);
}

}  // namespace

CQVGuiCustomPanel::CQVGuiCustomPanel(CQVGuiManager* manager, CQVCCreature* candidate)
    : CQVGuiPathPanel(manager, candidate, kStepAbilities, kStepPlay) {
    // Controls are bound between StartLoadFromLayout and StopLoadFromLayout. Layout tags count
    // from 1 while the arrays count from 0, so step 0 pairs with LBL_1, BTN_STEPNAME1 and
    // LBL_NUM1.
    StartLoadFromLayout(CResRef("custpnl_p"), 0, 1);
    for (int i = 0; i < kNumSteps; ++i) {
        // The longest tag built here, BTN_STEPNAME6, takes 14 bytes with its terminator.
        char tag[20];
        std::snprintf(tag, sizeof tag, "LBL_%d", i + 1);
        Bind(m_aHighlights[i], tag);
        m_aHighlights[i].m_cBorder.m_cParams.SetFillStyle(CQVGuiBorderParams::kFillStretch);
        m_aHighlights[i].m_cHilight.m_cParams.SetFillStyle(CQVGuiBorderParams::kFillStretch);
        m_aHighlights[i].m_cHilight.m_cParams.SetPulsingAlpha(1, 0, 1);
        std::snprintf(tag, sizeof tag, "BTN_STEPNAME%d", i + 1);
        Bind(m_aStepButtons[i], tag);
        std::snprintf(tag, sizeof tag, "LBL_NUM%d", i + 1);
        Bind(m_aNumbers[i], tag);
    }
    Bind(m_cBack, "BTN_BACK");
    Bind(m_cCancel, "BTN_CANCEL");
    StopLoadFromLayout();

    using Fn = CQVGuiEventFn;
    // The order must match the kStep values, because the loop below uses one index for both the
    // button and its handler.
    const Fn steps[kNumSteps] = {static_cast<Fn>(&CQVGuiCustomPanel::OnSelectPortraitButton),
                                 static_cast<Fn>(&CQVGuiCustomPanel::OnSelectAbilitiesButton),
                                 static_cast<Fn>(&CQVGuiCustomPanel::OnSelectSkillsButton),
                                 static_cast<Fn>(&CQVGuiCustomPanel::OnSelectFeatsButton),
                                 static_cast<Fn>(&CQVGuiCustomPanel::OnSelectNameButton),
                                 static_cast<Fn>(&CQVGuiCustomPanel::OnSelectPlayButton)};
    for (int i = 0; i < kNumSteps; ++i) {
        m_aStepButtons[i].AddEvent(CQVGuiControl::kEventAccept, this, steps[i]);
        m_aStepButtons[i].AddEvent(kCustomSecondAccept, this, steps[i]);
    }
    m_cBack.AddEvent(CQVGuiControl::kEventAccept, this, static_cast<Fn>(&CQVGuiPanel::OnBButtonPressed));
    m_cCancel.AddEvent(CQVGuiControl::kEventAccept, this,
                       static_cast<Fn>(&CQVGuiCustomPanel::OnCancelPressed));
    // Comes after binding, since SetState writes colours and enabled flags into the bound
    // controls.
    SetState(kStepPortrait);
    OrvekAddButtonIcon(&m_cBack, 'b');
    OrvekAddButtonIcon(&m_cCancel, 'x');
}

// A missing layout tag is not fatal: the control's tag then differs from the requested name and
// the miss is only counted, for GetUnfoundTagCount to report.
void CQVGuiCustomPanel::Bind(CQVGuiControl& control, const char* tag) {
    const CQelString name(tag);
    InitControl(control, name, 1, 1);
    if (!(control.GetTag() == name))
        ++m_nUnfoundTags;
}

// Repaints every row from the new step, so callers can jump forwards or backwards without undoing
// the old look. With step 2, rows 0 and 1 are painted as done, row 2 pulses and is enabled, and
// rows 3 to 5 are painted as locked. Done rows are disabled too, so an earlier step is reached
// again by going back.
void CQVGuiCustomPanel::SetState(int step) {
    m_nStep = step;
    const bool back = step > kStepPortrait;
    m_cBack.SetEnabled(back ? 1 : 0);
    m_cBack.m_cText.m_cParams.SetColor(back ? CGuiInGame::COLOR_NEW_TEXT : CGuiInGame::COLOR_NEW_GREEN);
    m_cBack.m_cBorder.m_cParams.m_vColor = back ? CGuiInGame::COLOR_NEW_GREEN : CGuiInGame::DISABLED_TEXT;
    for (int i = 0; i < kNumSteps; ++i) {
        CQVGuiTextParams& number = m_aNumbers[i].m_cText.m_cParams;
        CQVGuiTextParams& name = m_aStepButtons[i].m_cText.m_cParams;
        if (i == step) {
            m_aHighlights[i].SetActive(1);
            m_aHighlights[i].m_cText.m_cParams.SetColor(CGuiInGame::COLOR_NEW_HIGHLIGHT);
            CustomTextPulse(m_aHighlights[i].m_cText.m_cParams, 1);
            m_aNumbers[i].SetEnabled(1);
            m_aStepButtons[i].SetEnabled(1);
            number.SetColor(CGuiInGame::COLOR_NEW_HIGHLIGHT);
            name.SetColor(CGuiInGame::COLOR_NEW_HIGHLIGHT);
            CustomTextPulse(number, 1);
            CustomTextPulse(name, 1);
            m_aStepButtons[i].m_cBorder.m_cParams.m_vColor = CGuiInGame::COLOR_NEW_HIGHLIGHT;
            continue;
        }
        const bool done = i < step;
        m_aHighlights[i].SetActive(0);
        m_aNumbers[i].SetEnabled(0);
        m_aStepButtons[i].SetEnabled(0);
        CustomTextPulse(number, 0);
        CustomTextPulse(name, 0);
        number.SetColor(done ? CGuiInGame::COLOR_NEW_TEXT : CGuiInGame::COLOR_NEW_GREEN);
        name.SetColor(done ? CGuiInGame::COLOR_NEW_TEXT : CGuiInGame::COLOR_NEW_GREEN);
        m_aStepButtons[i].m_cBorder.m_cParams.m_vColor =
            done ? CGuiInGame::COLOR_NEW_GREEN : CGuiInGame::DISABLED_TEXT;
    }
    // The step is stored without clamping; this test keeps an out-of-range value from indexing
    // past the six buttons. It runs after the loop so that the button is already enabled when it
    // becomes active.
    if (step >= 0 && step < kNumSteps)
        SetActiveControl(&m_aStepButtons[step]);
}

// An event value of 0 is not a press and is ignored. A null control counts as a press, which lets
// code call the handlers directly. A candidate is required because the step screens are built
// around it.
int CQVGuiCustomPanel::StepPressed(CQVGuiControl* control, int step) const {
    if (control != nullptr && control->GetLastEventValue() == 0)
        return 0;
    return m_nStep >= step && m_pCandidate != nullptr ? 1 : 0;
}

void CQVGuiCustomPanel::OnSelectPortraitButton(CQVGuiControl* control) {
    if (!StepPressed(control, kStepPortrait))
        return;
    OpenPortraitScreen(CQVGuiPortraitCharGen::kParentCustom);
}

void CQVGuiCustomPanel::OnSelectAbilitiesButton(CQVGuiControl* control) {
    if (!StepPressed(control, kStepAbilities))
        return;
    auto* screen = new CQVGuiAbilitiesCharGen(m_pManager, m_pCandidate, CQVGuiAbilitiesCharGen::kCreation);
    // The parent must be known before the screen opens, as the screen reports completion or
    // cancelling through it.
    screen->SetParent(this);
    OpenStep(screen, CQVGuiManager::kAddModal | CQVGuiManager::kAddFullScreen);
}

void CQVGuiCustomPanel::OnSelectSkillsButton(CQVGuiControl* control) {
    if (!StepPressed(control, kStepSkills))
        return;
    auto* screen = new CQVGuiSkillsCharGen(m_pManager, m_pCandidate, CQVGuiSkillsCharGen::kCreation);
    screen->SetParent(this);
    OpenStep(screen, CQVGuiManager::kAddModal | CQVGuiManager::kAddFullScreen);
}

void CQVGuiCustomPanel::OnSelectFeatsButton(CQVGuiControl* control) {
    if (!StepPressed(control, kStepFeats))
        return;
    // Zero for both flags means creation, first pass. That screen opens its own bonus pass when
    // one is due, so FeatCreationCompleted arrives once, after the last pass.
    auto* screen = new CQVGuiFeatsCharGen(m_pManager, m_pCandidate, 0, 0);
    screen->SetParent(this);
    OpenStep(screen, CQVGuiManager::kAddModal | CQVGuiManager::kAddFullScreen);
}

void CQVGuiCustomPanel::OnSelectNameButton(CQVGuiControl* control) {
    if (!StepPressed(control, kStepName))
        return;
    OpenNameScreen(CQVGuiNameChargen::kParentCustom);
}

// Does not use StepPressed, because starting the game needs the parent screen rather than the
// candidate.
void CQVGuiCustomPanel::OnSelectPlayButton(CQVGuiControl* control) {
    if (control != nullptr && control->GetLastEventValue() == 0)
        return;
    if (m_nStep >= kStepPlay && m_pParent != nullptr)
        m_pParent->BeginPlayGame();
}

void CQVGuiCustomPanel::OnCancelPressed(CQVGuiControl* control) {
    if (control != nullptr && control->GetLastEventValue() == 0)
        return;
    // On the first step the panel closes without a question; from the second step on, the player
    // is asked first.
    if (m_nStep == kStepPortrait) {
        CancelPanel();
        return;
    }
    AskToCancel(kCustomConfirmCancel);
}

// The scores and the pool have to go back together: restoring the 30 points while keeping raised
// scores would let the player spend them twice.
void CQVGuiCustomPanel::ResetAbilities() {
    if (m_pParent != nullptr)
        m_pParent->ClearAbilities();
    if (m_pCandidate != nullptr && m_pCandidate->m_pStats != nullptr)
        m_pCandidate->m_pStats->m_nAbilityPointsLeft = kStartingAbilityPoints;
}

// Without a parent only the step is rewound. Otherwise the choice panel is shown again and the
// scores are reset before the path returns to the portrait.
void CQVGuiCustomPanel::CancelPanel() {
    if (m_pParent != nullptr) {
        m_pParent->SetVisiblePanel(CQVGuiMainCharGen::kQuickOrCustom);
        ResetAbilities();
    }
    SetState(kStepPortrait);
}

// The step does not move when a screen is cancelled. Only the name's highlight colour and pulse
// are put back, so the same step can be opened again.
void CQVGuiCustomPanel::CancelledByChild() {
    if (m_nStep >= 0 && m_nStep < kNumSteps) {
        CQVGuiTextParams& name = m_aStepButtons[m_nStep].m_cText.m_cParams;
        name.SetColor(CGuiInGame::COLOR_NEW_HIGHLIGHT);
        CustomTextPulse(name, 1);
    }
}

// The parent refreshes what depends on the scores before the path moves on. The target step is a
// constant, not m_nStep + 1, so a repeated report cannot skip a step.
void CQVGuiCustomPanel::AbilityCreationCompleted() {
    if (m_pParent != nullptr)
        m_pParent->AbilitiesChanged();
    SetState(kStepSkills);
}

void CQVGuiCustomPanel::SkillCreationCompleted() {
    SetState(kStepFeats);
}

void CQVGuiCustomPanel::FeatCreationCompleted() {
    SetState(kStepName);
}

int CQVGuiCustomPanel::HandleInputEvent(int input, int pressed) {
    if (pressed) {
        if (input == CQVGuiControl::kEventBack || input == kCustomSecondBack) {
            if (m_pManager != nullptr)
                m_pManager->PlayGuiSound(0);
            if (m_nStep == kStepPortrait) {
                CancelPanel();
            } else {
                SetState(m_nStep - 1);
                // m_nStep already holds the new step here. Going back from 3 to 2 clears the
                // feats, and from 2 to 1 resets the scores. Going from 4 to 3 clears nothing here,
                // because the feat screen empties the list itself when its first creation pass
                // opens.
                if (m_nStep == kStepSkills && m_pParent != nullptr)
                    m_pParent->ClearFeats();
                if (m_nStep == kStepAbilities)
                    ResetAbilities();
            }
        } else if (input == kCustomCancelEvent) {
            OnCancelPressed();
        } else if (input == kCustomSecondAccept && m_pManager != nullptr) {
            // Only the sound is played here; the step itself opens through the event bound to its
            // button.
            m_pManager->PlayGuiSound(0);
        }
    }
    // Handled presses are passed on as well, and so are releases, so the base class sees each
    // input.
    return CQVGuiPanel::HandleInputEvent(input, pressed);
}
