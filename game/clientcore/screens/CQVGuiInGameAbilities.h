#pragma once
// The abilities screen ("abilities_p"), screen 3 of the top menu: for the
// party member under control, one of three views: the skills with base
// rank, bonus and total; the Psi powers as a chart with their Psi-point
// cost for this character; the feats as a chart. The focused entry's
// description fills a scrolling list. The in-game GUI keeps the view
// across openings. The screen reads creature state and changes nothing.
// Game thread only.
#include <cstdint>

#include "CQVGuiButton.h"
#include "CQVGuiInGameSkillEntry.h"
#include "CQVGuiLabel.h"
#include "CQVGuiListBox.h"
#include "CQVGuiPanel.h"
#include "CQVGuiSkillFlowChart.h"
#include "CQelArrayList.h"

class CQVCCreature;
class CQVSCreature;

// One skill of the skill view: the skill, its base rank and its bonus.
struct CQVGuiSkillStruct {
    uint8_t m_nSkill = 0;
    int8_t m_nBaseRank = 0;
    int8_t m_nBonus = 0;
};

class CQVGuiInGameAbilities : public CQVGuiPanel {
public:
    enum { kViewSkills = 0, kViewPowers = 1, kViewFeats = 2 };
    static constexpr int kSkillRows = 10;
    static constexpr int kNoPower = -1;
    static constexpr int kNoFeat = 0xFFFF;

    explicit CQVGuiInGameAbilities(CQVGuiManager* manager);
    ~CQVGuiInGameAbilities() override;

    int HandleInputEvent(int event, int value) override;
    void OnPanelAdded() override;
    void OnPanelRemoved() override;

    // The character shown (client creature, not owned); its server twin
    // gives every value. Null keeps what is shown.
    void SetCharacter(CQVCCreature* creature);
    // The party's slot 0 again (the controlled character changed).
    void UpdateCharacter();
    void UpdateView();
    void CreateSkillList();
    // The chart's first node's id; -1 for an empty chart.
    int CreateFeatList();
    int CreatePowerList();
    void OnEnterSkill(CQVGuiControl* row);
    void OnEnterPower(int id);
    void OnEnterFeat(int id);
    void OnAbilitySelectionChanged(CQVGuiControl* list);
    void SetButtonColor(CQVGuiControl* button);
    void OnSkillsButtonPressed(CQVGuiControl* button);
    void OnPowersButtonPressed(CQVGuiControl* button);
    void OnFeatsButtonPressed(CQVGuiControl* button);
    void SetDescription(const CQelString& text);
    void SetDescription(uint32_t stringRef);
    void UpdateDescriptionListBox(int hasText);

    int GetView() const;
    void SetView(int view);
    // The shown character's last class uses Psi powers.
    int CharacterUsesPowers() const;

    CQelArrayList<CQVGuiSkillStruct> m_lstSkills;
    CQVGuiInGameSkillEntry m_aSkillRows[kSkillRows];
    CQVGuiLabel m_cDescription;
    CQVGuiLabel m_cSkillRank;
    CQVGuiLabel m_cRankValue;
    CQVGuiLabel m_cBonus;
    CQVGuiLabel m_cBonusValue;
    CQVGuiLabel m_cTotal;
    CQVGuiLabel m_cTotalValue;
    CQVGuiLabel m_cName;
    CQVGuiLabel m_cInfoBack;
    CQVGuiButton m_cFeatsButton;
    CQVGuiButton m_cPowersButton;
    CQVGuiButton m_cSkillsButton;
    CQVGuiLabel m_aBars[6];
    CQVGuiLabel m_cFilter;
    CQVGuiLabel m_cAbilitiesTitle;
    CQVGuiListBox m_cFeatDescription;
    CQVGuiListBox m_cAbilityList;
    CQVGuiListBox m_cDescriptionList;
    CQVGuiButton m_cExitButton;
    uint8_t m_nSkillRow = 0;
    CQVCCreature* m_pCharacter = nullptr;
    CQVGuiSkillFlowChart m_cPowerChart;
    CQVGuiSkillFlowChart m_cFeatChart;
    // The view without an in-game GUI to keep it.
    uint8_t m_nOwnView = 0;

private:
    CQVSCreature* ServerCharacter() const;
    int RebuildChart(CQVGuiSkillFlowChart& chart, int powers);
    void ShowChartRows(CQVGuiSkillFlowChart& chart);
    void ShowValueLabels(int show);
    void SetValue(CQVGuiLabel& label, const CQelString& text, const Vector& colour);
};
