#pragma once
// The skill screen of character creation (mode 0) and level-up (mode 1):
// eight rows, one per skill of the skill table, on which skill points are
// spent at once through the rules of choosing (a class skill rank costs 1
// up to level + 3, another usable skill 2 up to (level + 3) / 2). The minus
// and plus buttons act on the selected row. Game thread only.
#include "CQVGuiButton.h"
#include "CQVGuiLabel.h"
#include "CQVGuiListBox.h"
#include "CQVGuiStepScreen.h"
#include "CQelString.h"

class CQVCCreature;
class CQVCLevelUpStats;
class CQVGuiStepParent;

class CQVGuiSkillsCharGen : public CQVGuiStepScreen {
public:
    enum : int { kCreation = 0, kLevelUp = 1 };
    static constexpr int kRows = 8;
    enum : int { kRowStealth = 2, kRowPersuade = 4, kRowTreatInjury = 7 };

    CQVGuiSkillsCharGen(CQVGuiManager* manager, CQVCCreature* creature, int mode);
    ~CQVGuiSkillsCharGen() override;

    void OnPanelAdded() override;

    void OnPlusButton();
    void OnMinusButton();
    void OnRecommendButton() override;
    void OnAcceptButton() override;
    static void ConfirmAccept(void* panel, CQVGuiControl* control);
    void CompletePanel();
    void HandleCancelButton() override;
    void OnEnterPointsButton(CQVGuiControl* button);
    void OnExitPointsButton(CQVGuiControl* button);
    // Makes the row the selected one, as entering its points button does.
    void SelectRow(int row);

    int IsClassSkill(int skill) const;
    int IsRestricted(int row) const;
    int GetMaxRank(int row) const;
    int GetRank(int row) const;
    int GetPointsLeft() const { return m_nPointsLeft; }
    int GetSelectedRow() const { return m_nSelected; }
    int IsPlayerCharacter() const { return m_bPlayer; }
    CQVGuiButton& GetPointsButton(int row) { return m_aPoints[row]; }
    CQVGuiButton& GetMinusButton(int row) { return m_aMinus[row]; }
    CQVGuiButton& GetPlusButton(int row) { return m_aPlus[row]; }
    CQVGuiButton& GetRecommendedButton() { return m_cRecommended; }
    CQVGuiLabel& GetRemainingLabel() { return m_cRemaining; }
    CQVGuiLabel& GetCostLabel() { return m_cCost; }
    CQVGuiLabel& GetClassSkillLabel() { return m_cClassSkill; }

private:
    int StepInput(int event) override;
    // The rows the skill table has, at most eight.
    int RowCount() const;
    void ShowRow(int row);
    void ShowRemaining();
    void SetDescription(const CQelString& text);
    int TwinTagged(const char* tag) const;

    int m_nMode;
    int m_nPointsLeft = 0;
    int m_nOpeningPoints = 0;
    int m_nSelected = 0;
    int8_t m_aFloor[kRows] = {};
    int m_bPlayer = 0;
    int m_bAutomech = 0;
    CQelString m_asDescriptions[kRows];

    CQVGuiLabel m_cTitle, m_cSubTitle, m_cRemainingBox, m_cRemainingCaption, m_cCostCaption;
    CQVGuiLabel m_cRemaining, m_cCost, m_cClassSkill;
    CQVGuiButton m_cAccept, m_cBack, m_cRecommended;
    CQVGuiLabel m_aBars[2];
    CQVGuiButton m_aPoints[kRows], m_aMinus[kRows], m_aPlus[kRows];
    CQVGuiLabel m_aName[kRows];
};
