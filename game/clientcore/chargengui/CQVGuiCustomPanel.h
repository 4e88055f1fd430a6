#pragma once
// The custom path of character generation: a sub-panel of the character
// generation screen with six steps walked strictly in order (portrait,
// abilities, skills, feats, name, play). Each step's button opens the
// screen that edits one aspect of the candidate; its completion moves the
// path on one step; back goes one step back (back to the skills clears the
// feats, back to the abilities resets the scores and the pool of 30).
// Game thread only.
#include "CQVGuiButton.h"
#include "CQVGuiLabel.h"
#include "CQVGuiPathPanel.h"
#include "CQVGuiStepParent.h"
#include "CQelString.h"

class CQVCCreature;
class CQVGuiMainCharGen;
class CQVGuiManager;

class CQVGuiCustomPanel : public CQVGuiPathPanel, public CQVGuiStepParent {
public:
    enum : int {
        kStepPortrait = 0,
        kStepAbilities = 1,
        kStepSkills = 2,
        kStepFeats = 3,
        kStepName = 4,
        kStepPlay = 5,
        kNumSteps = 6
    };
    static constexpr int kStartingAbilityPoints = 30;

    // The candidate is not owned.
    CQVGuiCustomPanel(CQVGuiManager* manager, CQVCCreature* candidate);
    ~CQVGuiCustomPanel() override = default;

    void SetParentPanel(CQVGuiMainCharGen* parent) { m_pParent = parent; }

    int HandleInputEvent(int input, int pressed) override;
    void SetState(int step) override;
    int GetState() const { return m_nStep; }

    void OnSelectPortraitButton(CQVGuiControl* control);
    void OnSelectAbilitiesButton(CQVGuiControl* control);
    void OnSelectSkillsButton(CQVGuiControl* control);
    void OnSelectFeatsButton(CQVGuiControl* control);
    void OnSelectNameButton(CQVGuiControl* control);
    void OnSelectPlayButton(CQVGuiControl* control);
    void OnCancelPressed(CQVGuiControl* control = nullptr);
    // Back to the quick-or-custom choice with the scores reset.
    void CancelPanel() override;

    // From the step screens.
    CQVGuiPanel* GetStepPanel() override { return this; }
    void CancelledByChild() override;
    void AbilityCreationCompleted() override;
    void SkillCreationCompleted() override;
    void FeatCreationCompleted() override;

    CQVGuiButton& GetStepButton(int row) { return m_aStepButtons[row]; }
    CQVGuiButton& GetBackButton() { return m_cBack; }
    CQVGuiButton& GetCancelButton() { return m_cCancel; }
    int GetUnfoundTagCount() const { return m_nUnfoundTags; }

private:
    void Bind(CQVGuiControl& control, const char* tag);
    // Acts on a press once the path has reached the step.
    int StepPressed(CQVGuiControl* control, int step) const;
    void ResetAbilities();

    CQVGuiLabelHilight m_aHighlights[kNumSteps];
    CQVGuiButton m_aStepButtons[kNumSteps];
    CQVGuiLabel m_aNumbers[kNumSteps];
    CQVGuiButton m_cBack;
    CQVGuiButton m_cCancel;
    int m_nStep = kStepPortrait;
    int m_nUnfoundTags = 0;
};
