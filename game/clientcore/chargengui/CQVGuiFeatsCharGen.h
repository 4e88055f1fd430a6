#pragma once
// The feat screen of character creation and level-up: the feat lines as a
// chart inside a list box, the known, granted, available and chosen feats,
// the picks the level allows (normal feats in one pass, bonus feats in a
// second pass opened by the first's acceptance), the class's recommended
// feats, and the chosen feats written to the statistics on accept. Game
// thread only.
#include <cstdint>
#include <vector>

#include "CQVGuiButton.h"
#include "CQVGuiLabel.h"
#include "CQVGuiListBox.h"
#include "CQVGuiStepScreen.h"
#include "CQVGuiSkillFlowChart.h"
#include "CQelString.h"

class CQVCCreature;
class CQVCLevelUpStats;
class CQVGuiStepParent;

class CQVGuiFeatsCharGen : public CQVGuiStepScreen {
public:
    enum State : int { kAvailable, kChosen, kKnown, kGranted, kUnavailable };
    static constexpr uint16_t kNoFeat = 0xFFFF;

    CQVGuiFeatsCharGen(CQVGuiManager* manager, CQVCCreature* creature, int levelUp, int bonusPass);
    ~CQVGuiFeatsCharGen() override;

    void OnPanelAdded() override;
    void Draw(float dt) override;

    void OnEnterFeat(int id);
    void OnFeatPicked(int id);
    void AddChosenFeat(uint16_t id);
    void RemoveChosenFeat(uint16_t id);
    void OnRecommendButton() override;
    void OnAcceptButton() override;
    void HandleCancelButton() override;
    void OnFeatSelectionChanged(CQVGuiControl* control);
    void OnDoubleClick(CQVGuiControl* control);
    int GetState(int id) const;

    const std::vector<uint16_t>& GetChosen() const { return m_lstChosen; }
    const std::vector<uint16_t>& GetAvailable() const { return m_lstAvailable; }
    const std::vector<uint16_t>& GetGranted() const { return m_lstGranted; }
    int GetPicksLeft() const { return m_nPicksLeft; }
    int GetCurrentFeat() const { return m_nCurrent; }
    int IsBonusPass() const { return m_bBonus; }
    CQVGuiSkillFlowChart& GetChart() { return m_cChart; }
    CQVGuiListBox& GetFeatList() { return m_cFeatList; }
    CQVGuiButton& GetSelectButton() { return m_cSelect; }

private:
    int StepInput(int event) override;
    void InitiateFeats();
    void BuildAvailableList();
    void BuildButtons();
    void ShowSelectButton();
    void ShowGranted();
    void SetDescription(uint32_t strRef);

    int m_bLevelUp;
    int m_bBonus;
    int m_bShowGranted = 0;
    // A pass without picks accepts itself once it is added (its parent is
    // known by then).
    int m_bAcceptWhenAdded = 0;
    int m_nCurrent = kNoFeat;
    int m_nState = kUnavailable;
    std::vector<uint16_t> m_lstKnown;
    std::vector<uint16_t> m_lstGranted;
    std::vector<uint16_t> m_lstAvailable;
    std::vector<uint16_t> m_lstChosen;
    uint8_t m_nNormal = 0;
    uint8_t m_nBonusPicks = 0;
    uint8_t m_nNormalValue = 0;
    uint8_t m_nBonusValue = 0;
    int m_nPicksLeft = 0;
    CQVGuiSkillFlowChart m_cChart;
    CQelString m_sAddText;
    CQelString m_sRemoveText;

    CQVGuiLabel m_cTitle, m_cSubTitle, m_cRemainingBox, m_cRemainingCaption, m_cRemaining, m_cName;
    CQVGuiListBox m_cFeatList;
    CQVGuiButton m_cAccept, m_cBack, m_cRecommended, m_cSelect;
    CQVGuiLabel m_aBars[2];
};
