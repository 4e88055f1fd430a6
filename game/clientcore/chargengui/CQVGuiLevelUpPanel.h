/*
 * Declares the sequencer that walks a new level through its steps. Button presses arrive through
 * the OnSelect handlers, and the step screens report back through the CQVGuiStepParent overrides,
 * so player input and step results meet in one object. m_nCurrent and m_abShown hold the position
 * and the steps on offer. The granted lists and their pending flags hold feats and powers for the
 * information box.
 */
#pragma once
// The step panel of the level-up screen ("leveluppnl_p"): up to five
// numbered steps (abilities, skills, feats, powers, accept), only those the
// new level offers shown and numbered without gaps, walked strictly in
// order. Entering a step, in either direction, resets its choices from the
// screen's copy. Game thread only.
#include <cstdint>
#include <vector>

#include "CQVGuiButton.h"
#include "CQVGuiLabel.h"
#include "CQVGuiPanel.h"
#include "CQVGuiStepParent.h"

class CQVCCreature;
class CQVCLevelUpStats;
class CQVGuiLevelUpCharGen;

// The two bases sit at different addresses inside the object. A pointer that travels as void*, as
// in ShowGrantedPowers, has to be cast back to the same type it was converted from.
class CQVGuiLevelUpPanel : public CQVGuiPanel, public CQVGuiStepParent {
public:
    enum : int {
        kStepAbilities = 0,
        kStepSkills = 1,
        kStepFeats = 2,
        kStepPowers = 3,
        kStepAccept = 4,
        // Sizes every per-step array below, so a new step goes before it and the numbers stay
        // contiguous from 0.
        kSteps = 5
    };
    static constexpr uint32_t kGrantedFeatsTitle = 42258;
    static constexpr uint32_t kGrantedPowersTitle = 111635;

    CQVGuiLevelUpPanel(CQVGuiManager* manager, CQVCCreature* creature);
    ~CQVGuiLevelUpPanel() override = default;

    void SetParentScreen(CQVGuiLevelUpCharGen* screen) { m_pScreen = screen; }
    void OnPanelAdded() override;
    void ChangeState(int direction);
    int HandleInputEvent(int event, int value) override;
    void SetCanCancel(int flag);

    void OnSelectAbilitiesButton(CQVGuiControl* control);
    void OnSelectSkillsButton(CQVGuiControl* control);
    void OnSelectFeatsButton(CQVGuiControl* control);
    void OnSelectPowersButton(CQVGuiControl* control);
    void OnSelectAcceptButton(CQVGuiControl* control);
    void OnCancelPressed(CQVGuiControl* control);
    void PlayGame();
    static void ShowGrantedPowers(void* panel, CQVGuiControl* control);

    // From the step screens.
    CQVGuiPanel* GetStepPanel() override;
    void CancelledByChild() override;
    void NewAbilityScores(int strength, int charisma, int intelligence, int wisdom, int constitution,
                          int dexterity, int pointsLeft) override;
    void AbilitySelectionCompleted() override;
    void SkillSelectionCompleted() override;
    void FeatSelectionCompleted() override;
    void PowersSelectionCompleted() override;

    int GetCurrentStep() const { return m_nCurrent; }
    int GetFirstShownStep() const { return m_nFirstShown; }
    // Out-of-range steps read as not shown: -1, the starting value of m_nCurrent, and 5 both give
    // 0.
    int IsStepShown(int step) const { return step >= 0 && step < kSteps ? m_abShown[step] : 0; }
    int GetCanCancel() const { return m_bCanCancel; }
    // Unlike IsStepShown, this does not check its index; step has to be 0 to 4. The same holds for
    // GetNumberLabel.
    CQVGuiButton& GetStepButton(int step) { return m_aButtons[step]; }
    CQVGuiLabel& GetNumberLabel(int step) { return m_aNumbers[step]; }
    CQVGuiButton& GetBackButton() { return m_cBack; }
    CQVGuiButton& GetCancelButton() { return m_cCancel; }
    int GetUnfoundTagCount() const { return m_nUnfoundTags; }
    // The granted lists last shown in the information box (feats, powers).
    const std::vector<uint32_t>& GetShownGranted() const { return m_lstShownGranted; }
    int GetShownGrantedTitle() const { return m_nShownGrantedTitle; }

private:
    void Bind(CQVGuiControl& control, const char* tag);
    CQVCLevelUpStats* Stats() const;
    int Pressed(CQVGuiControl* control, int step) const;
    void OpenStep(CQVGuiPanel* screen);
    void StepDone();
    void RefreshBack();
    void TakeDownInfoBox();
    void ShowGrantedList(std::vector<uint32_t>& list, int kind, uint32_t title, int chainPowers);

    // Neither this pointer nor m_pScreen is owned: the defaulted destructor leaves both objects
    // alone.
    CQVCCreature* m_pCreature;
    CQVGuiLevelUpCharGen* m_pScreen = nullptr;
    int32_t m_nCurrent = -1;
    int32_t m_nFirstShown = -1;
    int m_abShown[kSteps] = {};
    int m_bCanCancel = 1;
    int m_bGrantedFeatsPending = 0;
    int m_bGrantedPowersPending = 0;
    int m_nUnfoundTags = 0;
    std::vector<uint32_t> m_lstGrantedFeats;
    std::vector<uint32_t> m_lstGrantedPowers;
    std::vector<uint32_t> m_lstShownGranted;
    int m_nShownGrantedTitle = 0;

    CQVGuiLabelHilight m_aFrames[kSteps];
    // Indexed by step like m_aNumbers and m_abShown, so index 2 is the feats entry in all three.
    CQVGuiButton m_aButtons[kSteps];
    CQVGuiLabel m_aNumbers[kSteps];
    CQVGuiButton m_cBack;
    CQVGuiButton m_cCancel;
};
