#pragma once
// The power screen of a level-up: the power lines the creature's last
// class may learn as a chart inside a list box, the known, granted,
// available and chosen powers (each list in name order), the picks the
// level allows, the class's recommended powers, and the chosen powers
// added to the last class slot on accept. Game thread only.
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

class CQVGuiPowersLevelUp : public CQVGuiStepScreen {
public:
    enum State : int { kKnown, kChosen, kAvailable, kGranted, kUnavailable };
    static constexpr int kNoPower = -1;

    // A creature without statistics (or none) leaves the screen empty; a
    // creature without a server twin is not the player character.
    CQVGuiPowersLevelUp(CQVGuiManager* manager, CQVCCreature* creature);
    ~CQVGuiPowersLevelUp() override;

    void OnPanelAdded() override;
    // A power the screen neither adds nor removes shows its select button
    // dimmed, then the panel draws.
    void Draw(float dt) override;

    void OnEnterPower(int id);
    void OnPowerPicked(int id);
    void AddChosenPower(uint32_t id);
    void RemoveChosenPower(uint32_t id);
    void OnRecommendButton() override;
    void OnAcceptButton() override;
    void HandleCancelButton() override;
    void OnPowerSelectionChanged(CQVGuiControl* control);
    // A double click on the chart's selected node picks it.
    void OnDoubleClick(CQVGuiControl* control);
    int GetState(int id) const;

    const std::vector<uint32_t>& GetChosen() const { return m_lstChosen; }
    const std::vector<uint32_t>& GetAvailable() const { return m_lstAvailable; }
    int GetPicksLeft() const { return m_nPicksLeft; }
    int GetCurrentPower() const { return m_nCurrent; }
    int IsPlayerCharacter() const { return m_bPlayer; }
    CQVGuiSkillFlowChart& GetChart() { return m_cChart; }
    CQVGuiListBox& GetPowerList() { return m_cPowerList; }
    CQVGuiButton& GetSelectButton() { return m_cSelect; }
    const CQelString& GetRemoveText() const { return m_sRemoveText; }

private:
    int StepInput(int event) override;
    void InitiatePowers();
    void BuildAvailableList();
    void BuildButtons();
    void SetDescription(uint32_t strRef);

    int m_bPlayer = 0;
    int m_bShowGranted = 0;
    int m_nCurrent = kNoPower;
    int m_nState = kUnavailable;
    std::vector<uint32_t> m_lstKnown;
    std::vector<uint32_t> m_lstGranted;
    std::vector<uint32_t> m_lstAvailable;
    std::vector<uint32_t> m_lstChosen;
    int m_nPicksLeft = 0;
    int m_nLimit = 0;
    CQVGuiSkillFlowChart m_cChart;
    CQelString m_sAddText;
    CQelString m_sRemoveText;

    CQVGuiLabel m_cTitle, m_cSubTitle, m_cRemainingBox, m_cRemainingCaption, m_cRemaining, m_cName;
    CQVGuiListBox m_cPowerList;
    CQVGuiButton m_cSelect, m_cRecommended, m_cAccept, m_cBack;
    CQVGuiLabel m_aBars[2];
};
