#pragma once
// The ability score screen of character creation (mode 0: scores bought
// from a pool at rising prices, 8 to 18) and of level-up (mode 1: one point
// every fourth level). It works on its own copy of the six scores (in
// screen order: Strength, Dexterity, Constitution, Wisdom, Intelligence,
// Charisma) and writes them back only on accept. The minus and plus
// buttons act on the selected row. Game thread only.
#include "CQVGuiButton.h"
#include "CQVGuiLabel.h"
#include "CQVGuiListBox.h"
#include "CQVGuiStepScreen.h"

class CQVCCreature;
class CQVCLevelUpStats;
class CQVGuiStepParent;

class CQVGuiAbilitiesCharGen : public CQVGuiStepScreen {
public:
    enum : int { kCreation = 0, kLevelUp = 1 };
    static constexpr int kRows = 6;
    static constexpr int kLowest = 8;
    static constexpr int kHighest = 18;

    CQVGuiAbilitiesCharGen(CQVGuiManager* manager, CQVCCreature* creature, int mode);
    ~CQVGuiAbilitiesCharGen() override;

    void OnPanelAdded() override;

    // The price of raising a creation score one point (3 at 18, though it
    // cannot be raised).
    static int RaisePrice(int score);
    // The refund of lowering a creation score one point (0 at 8).
    static int LowerRefund(int score);
    // The statistics' index of a screen row.
    static int StatIndex(int row);

    void OnPlusButton();
    void OnMinusButton();
    void OnRecommendButton() override;
    void OnAcceptButton() override;
    void CompletePanel();
    void HandleCancelButton() override;
    void OnEnterPointsButton(CQVGuiControl* button);
    void OnExitPointsButton(CQVGuiControl* button);
    // Makes the row the selected one, as entering its points button does.
    void SelectRow(int row);

    int GetScore(int row) const { return row >= 0 && row < kRows ? m_aScores[row] : 0; }
    int GetPointsLeft() const { return m_nPointsLeft; }
    int GetSelectedRow() const { return m_nSelected; }
    CQVGuiButton& GetPointsButton(int row) { return m_aPoints[row]; }
    CQVGuiButton& GetMinusButton(int row) { return m_aMinus[row]; }
    CQVGuiButton& GetPlusButton(int row) { return m_aPlus[row]; }
    CQVGuiLabel& GetModifierLabel(int row) { return m_aModifier[row]; }
    CQVGuiLabel& GetRemainingLabel() { return m_cRemaining; }
    CQVGuiLabel& GetCostLabel() { return m_cCost; }
    CQVGuiLabel& GetDescription() { return m_cDescription; }

private:
    int CanRecommend() const override;
    int StepInput(int event) override;
    int Floor(int row) const { return m_nMode == kLevelUp ? m_aFloor[row] : kLowest; }
    void ShowRow(int row);
    void ShowRemaining();
    void SetDescription(uint32_t strRef);

    int m_nMode;
    int m_aScores[kRows] = {};
    int m_aFloor[kRows] = {};
    int m_nSelected = 0;
    int m_nPointsLeft = 0;
    Vector m_vNormal{1.0f, 1.0f, 1.0f};

    CQVGuiLabel m_cTitle, m_cSubTitle, m_cRemainingBox, m_cRemaining, m_cRemainingCaption, m_cCostCaption,
        m_cCost;
    CQVGuiButton m_cAccept, m_cRecommended, m_cBack;
    CQVGuiButton m_aPoints[kRows], m_aMinus[kRows], m_aPlus[kRows];
    CQVGuiLabel m_aName[kRows], m_aModifier[kRows];
    CQVGuiLabel m_aBars[4];
    CQVGuiLabel m_cPortrait;
};
