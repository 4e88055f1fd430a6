#pragma once
// The quick path of character generation: a sub-panel of the character
// generation screen, which creates it, shows it and retires it. Each time it
// is shown it gives the candidate its class's recommended scores, granted
// and package feats and package skills, then walks three steps: portrait,
// name and play. Game thread only.
#include "CQVGuiButton.h"
#include "CQVGuiLabel.h"
#include "CQVGuiPathPanel.h"
#include "CQelString.h"

class CQVCCreature;
class CQVGuiMainCharGen;
class CQVGuiManager;

class CQVGuiQuickPanel : public CQVGuiPathPanel {
public:
    enum : int { kStepPortrait = 0, kStepName = 1, kStepPlay = 2, kNumSteps = 3 };

    // The candidate is not owned.
    CQVGuiQuickPanel(CQVGuiManager* manager, CQVCCreature* candidate);
    ~CQVGuiQuickPanel() override = default;

    void OnPanelAdded() override;
    int HandleInputEvent(int input, int pressed) override;
    // The class's recommended scores, granted feats and powers, package
    // feats and skills (the package is cleared by a cancel in between).
    void DoQuickStats();
    void SetState(int step) override;
    int GetState() const { return m_nStep; }

    void OnSelectPortraitButton(CQVGuiControl* control);
    void OnSelectNameButton(CQVGuiControl* control);
    void OnSelectPlayButton(CQVGuiControl* control);
    void OnCancelPressed(CQVGuiControl* control = nullptr);
    // Back to the quick-or-custom choice with the package cleared.
    void CancelPanel() override;
    // From the portrait and name screens.
    void CancelledByChild();

    CQVGuiButton& GetStepButton(int row) { return m_aStepButtons[row]; }
    CQVGuiLabel& GetStepHighlight(int row) { return m_aHighlights[row]; }
    CQVGuiLabel& GetStepNumber(int row) { return m_aNumbers[row]; }
    CQVGuiButton& GetBackButton() { return m_cBack; }
    int GetUnfoundTagCount() const { return m_nUnfoundTags; }

private:
    void Bind(CQVGuiControl& control, const char* tag);

    CQVGuiLabelHilight m_aHighlights[kNumSteps];
    CQVGuiButton m_aStepButtons[kNumSteps];
    CQVGuiLabel m_aNumbers[kNumSteps];
    CQVGuiButton m_cCancel;
    CQVGuiButton m_cBack;
    int m_nStep = kStepPortrait;
    int m_nUnfoundTags = 0;
};
