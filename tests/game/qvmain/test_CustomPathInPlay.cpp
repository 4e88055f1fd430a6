// The custom path on the running client and the demo data: the class
// selection for the first module, a candidate picked, the custom path's
// six steps (portrait, abilities, skills, feats, name, play) with their
// screens on the demo layouts, and the new game it starts, whose player
// creature holds the scores, skill ranks and feat chosen on the way.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CAppManager.h"
#include "CClientQelApp.h"
#include "CClientQelAppInternal.h"
#include "CClientShellServices.h"
#include "CGuiInGame.h"
#include "CQVCCreature.h"
#include "CQVCLevelUpStats.h"
#include "CQVGuiAbilitiesCharGen.h"
#include "CQVGuiClassSelection.h"
#include "CQVGuiCustomPanel.h"
#include "CQVGuiFeatsCharGen.h"
#include "CQVGuiMainCharGen.h"
#include "CQVGuiManager.h"
#include "CQVGuiMessageBox.h"
#include "CQVGuiNameChargen.h"
#include "CQVGuiPortraitCharGen.h"
#include "CQVGuiQuickOrCustomPanel.h"
#include "CQVGuiSkillFlowChart.h"
#include "CQVGuiSkillInfoBox.h"
#include "CQVGuiSkillsCharGen.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CTlkTable.h"
#include "NewGameFixture.h"

namespace {

constexpr int kCustomPress = 1;
// The demo's Toughness and its improvement, the rows the rules give more
// hit points.
constexpr uint16_t kToughness = 84;
constexpr uint16_t kImprovedToughness = 124;

class CustomPath : public newgame::NewGame {
protected:
    CQVGuiManager* Manager() { return m_client->GetQVGuiManager(); }
    CQVGuiPanel* Top() { return Manager()->GetTopModalPanel(); }
    template <typename T>
    T* TopAs() {
        return dynamic_cast<T*>(Top());
    }
    static std::string Tlk(uint32_t strRef) { return g_pTlkTable->GetSimpleString(strRef).CStr(); }
    void Step(CQVGuiCustomPanel* custom, int step) {
        custom->GetStepButton(step).HandleInputEvent(CQVGuiControl::kEventAccept, kCustomPress);
    }
    // Buys the scores (screen order) from a pool of 30 and accepts.
    void BuyScores(CQVGuiCustomPanel* custom, const int (&scores)[6]) {
        Step(custom, CQVGuiCustomPanel::kStepAbilities);
        auto* abilities = TopAs<CQVGuiAbilitiesCharGen>();
        ASSERT_NE(abilities, nullptr);
        EXPECT_EQ(abilities->GetUnfoundTagCount(), 0);
        ASSERT_EQ(abilities->GetPointsLeft(), 30);
        for (int row = 0; row < 6; ++row) {
            abilities->OnEnterPointsButton(&abilities->GetPointsButton(row));
            for (int guard = 0; guard < 10 && abilities->GetScore(row) < scores[row]; ++guard)
                abilities->HandleInputEvent(48, kCustomPress);
        }
        EXPECT_EQ(abilities->GetPointsLeft(), 0);
        abilities->HandleInputEvent(CQVGuiControl::kEventAccept, kCustomPress);
        Frame();
    }
    // Buys four ranks each of the class skills 0 and 3 and accepts.
    void BuySkills(CQVGuiCustomPanel* custom) {
        Step(custom, CQVGuiCustomPanel::kStepSkills);
        auto* skills = TopAs<CQVGuiSkillsCharGen>();
        ASSERT_NE(skills, nullptr);
        EXPECT_EQ(skills->GetUnfoundTagCount(), 0);
        for (int row : {0, 3}) {
            skills->OnEnterPointsButton(&skills->GetPointsButton(row));
            for (int i = 0; i < 4; ++i)
                skills->HandleInputEvent(48, kCustomPress);
        }
        EXPECT_EQ(skills->GetPointsLeft(), 0);
        skills->HandleInputEvent(CQVGuiControl::kEventAccept, kCustomPress);
        Frame();
    }
};

TEST_F(CustomPath, FromTheTitleMenuThroughEveryStepIntoTheDemoModule) {
    RecordAdmin();
    EXPECT_EQ(g_cClientShellServices.CreateServer(), 1);
    auto* selection = new CQVGuiClassSelection(Manager(), CQelString("001grl"));
    Manager()->AddPanel(selection, CQVGuiManager::kAddFullScreen, 1);
    selection->GetButton(3).HandleInputEvent(CQVGuiControl::kEventAccept, kCustomPress);
    CQVCCreature* candidate = selection->GetPickedCandidate();
    ASSERT_NE(candidate, nullptr);
    auto* choice = TopAs<CQVGuiQuickOrCustomPanel>();
    ASSERT_NE(choice, nullptr);
    CQVGuiMainCharGen* screen = choice->GetParent();
    auto& stats = *static_cast<CQVCLevelUpStats*>(candidate->m_pStats);

    // Custom: step 0; only the current step acts; back at step 0 leaves.
    choice->GetCustomButton().HandleInputEvent(CQVGuiControl::kEventAccept, kCustomPress);
    auto* custom = TopAs<CQVGuiCustomPanel>();
    ASSERT_NE(custom, nullptr);
    EXPECT_EQ(custom->GetUnfoundTagCount(), 0);
    EXPECT_EQ(custom->GetState(), CQVGuiCustomPanel::kStepPortrait);
    Step(custom, CQVGuiCustomPanel::kStepAbilities);
    EXPECT_EQ(Top(), custom) << "the abilities step waits for the portrait";
    EXPECT_FALSE(custom->GetStepButton(1).IsEnabled());
    custom->HandleInputEvent(CQVGuiControl::kEventBack, kCustomPress);
    EXPECT_EQ(screen->GetVisiblePanel(), CQVGuiMainCharGen::kQuickOrCustom);
    static_cast<CQVGuiQuickOrCustomPanel*>(screen->GetSubPanel(1))
        ->GetCustomButton()
        .HandleInputEvent(CQVGuiControl::kEventAccept, kCustomPress);
    ASSERT_EQ(Top(), custom);

    // Portrait: the first female portrait accepted.
    Step(custom, CQVGuiCustomPanel::kStepPortrait);
    auto* portrait = TopAs<CQVGuiPortraitCharGen>();
    ASSERT_NE(portrait, nullptr);
    portrait->HandleInputEvent(CQVGuiControl::kEventAccept, kCustomPress);
    EXPECT_EQ(custom->GetState(), CQVGuiCustomPanel::kStepAbilities);
    EXPECT_EQ(Top(), custom);
    Frame();

    // Abilities bought from the pool; back from skills resets them.
    BuyScores(custom, {14, 8, 16, 14, 14, 10});
    EXPECT_EQ(custom->GetState(), CQVGuiCustomPanel::kStepSkills);
    EXPECT_EQ(stats.m_nAbilityScore[2], 16);
    EXPECT_STREQ(screen->GetLabel(CQVGuiMainCharGen::kConScore).GetText().CStr(), "16");
    custom->HandleInputEvent(CQVGuiControl::kEventBack, kCustomPress);
    EXPECT_EQ(custom->GetState(), CQVGuiCustomPanel::kStepAbilities);
    EXPECT_EQ(stats.m_nAbilityScore[2], 8);
    EXPECT_EQ(stats.m_nAbilityPointsLeft, 30);
    BuyScores(custom, {16, 10, 16, 14, 10, 8});
    ASSERT_EQ(custom->GetState(), CQVGuiCustomPanel::kStepSkills);

    // Skills: INT 10 and the warden's base of 2 give 4 x 2 points.
    BuySkills(custom);
    ASSERT_EQ(custom->GetState(), CQVGuiCustomPanel::kStepFeats);
    EXPECT_EQ(stats.m_nSkillRank[0], 4);
    EXPECT_EQ(stats.m_nSkillRank[3], 4);

    // Feats: the player's granted feat is listed first in the information
    // box; one pick; the base feat, Toughness (84), opens its improvement
    // (124).
    Step(custom, CQVGuiCustomPanel::kStepFeats);
    CQVGuiSkillInfoBox* info = m_client->GetInGameGui()->m_pSkillInfoBox;
    ASSERT_EQ(Top(), info);
    EXPECT_EQ(info->GetUnfoundTagCount(), 0);
    EXPECT_EQ(info->GetShownCount(), 1);
    info->GetOkButton().HandleInputEvent(CQVGuiControl::kEventAccept, kCustomPress);
    auto* feats = TopAs<CQVGuiFeatsCharGen>();
    ASSERT_NE(feats, nullptr);
    EXPECT_EQ(feats->GetUnfoundTagCount(), 0);
    // The chart's rows: the base feat with its improvement, the focus, and
    // the player's granted feat, named.
    ASSERT_EQ(feats->GetChart().GetRowCount(), 3);
    EXPECT_EQ(feats->GetFeatList().GetNumControls(), 3);
    EXPECT_EQ(feats->GetCurrentFeat(), kToughness);
    EXPECT_EQ(feats->GetPicksLeft(), 1);
    EXPECT_EQ(feats->GetState(kImprovedToughness), CQVGuiFeatsCharGen::kUnavailable);
    feats->HandleInputEvent(41, kCustomPress);
    EXPECT_EQ(feats->GetChosen(), std::vector<uint16_t>{kToughness});
    EXPECT_EQ(feats->GetState(kImprovedToughness), CQVGuiFeatsCharGen::kAvailable);
    EXPECT_EQ(feats->GetPicksLeft(), 0);
    feats->HandleInputEvent(CQVGuiControl::kEventAccept, kCustomPress);
    EXPECT_EQ(custom->GetState(), CQVGuiCustomPanel::kStepName);
    EXPECT_EQ(stats.HasFeat(kToughness), 1);
    Frame();

    // Back to skills clears the feats; the steps are walked again.
    custom->HandleInputEvent(CQVGuiControl::kEventBack, kCustomPress);
    custom->HandleInputEvent(CQVGuiControl::kEventBack, kCustomPress);
    EXPECT_EQ(custom->GetState(), CQVGuiCustomPanel::kStepSkills);
    EXPECT_EQ(stats.HasFeat(kToughness), 0);
    BuySkills(custom);
    Step(custom, CQVGuiCustomPanel::kStepFeats);
    if (Top() == info)
        info->GetOkButton().HandleInputEvent(CQVGuiControl::kEventAccept, kCustomPress);
    feats = TopAs<CQVGuiFeatsCharGen>();
    ASSERT_NE(feats, nullptr);
    feats->HandleInputEvent(41, kCustomPress);
    feats->HandleInputEvent(CQVGuiControl::kEventAccept, kCustomPress);
    ASSERT_EQ(custom->GetState(), CQVGuiCustomPanel::kStepName);
    Frame();

    // Name, then cancel asks (109863) and declining keeps the step.
    Step(custom, CQVGuiCustomPanel::kStepName);
    auto* name = TopAs<CQVGuiNameChargen>();
    ASSERT_NE(name, nullptr);
    name->GetEditBox().SetValue(CQelString("Ida Vane"));
    name->HandleDoneButton();
    ASSERT_EQ(custom->GetState(), CQVGuiCustomPanel::kStepPlay);
    EXPECT_STREQ(screen->GetNameString().CStr(), "Ida Vane");
    custom->OnCancelPressed();
    CQVGuiMessageBox* box = m_client->GetInGameGui()->m_pMessageBox;
    ASSERT_EQ(Top(), box);
    EXPECT_EQ(std::string(box->GetText().CStr()), Tlk(109863));
    box->m_bAccepted = 0;
    CQVGuiCustomPanel::ConfirmCancel(custom, nullptr);
    Manager()->RemovePanel(box);
    EXPECT_EQ(custom->GetState(), CQVGuiCustomPanel::kStepPlay);
    Frame();

    // Play: the module loads and the player creature holds the choices.
    Step(custom, CQVGuiCustomPanel::kStepPlay);
    ASSERT_TRUE(WaitForReply("SServerStatus.ModuleRunning 001grl"));
    for (int i = 0;
         i < 80 && (FirstPlayer() == nullptr || FirstPlayer()->m_nLoginState != CQVSPlayer::LOGIN_IN_GAME ||
                    m_client->GetPlayerCreature() == nullptr);
         ++i) {
        usleep(25000);
        Frame();
    }
    CQVCCreature* player = m_client->GetPlayerCreature();
    ASSERT_NE(player, nullptr);
    CQVSCreature* twin = player->GetServerCreature();
    ASSERT_NE(twin, nullptr);
    const CQVSCreatureStats& s = *twin->m_pStats;
    EXPECT_EQ(s.m_nStrengthBase, 16);
    EXPECT_EQ(s.m_nDexterityBase, 10);
    EXPECT_EQ(s.m_nConstitutionBase, 16);
    EXPECT_EQ(s.m_nWisdomBase, 14);
    EXPECT_EQ(s.m_nIntelligenceBase, 10);
    EXPECT_EQ(s.m_nCharismaBase, 8);
    ASSERT_GE(s.m_lstSkillRanks.size(), 4u);
    EXPECT_EQ(s.m_lstSkillRanks[0], 4);
    EXPECT_EQ(s.m_lstSkillRanks[3], 4);
    EXPECT_EQ(s.HasFeat(kToughness), 1);
    EXPECT_EQ(s.HasFeat(kImprovedToughness), 0);
    // The abilities screen's feat chart of the player holds the feat's line
    // (and the granted feat's).
    CQVGuiSkillFlowChart chart;
    chart.CreateFeatChart(twin->m_pStats);
    ASSERT_EQ(chart.GetRowCount(), 2);
    EXPECT_EQ(chart.GetNodeId(0, 0), kToughness);
    EXPECT_EQ(chart.GetNodeId(1, 0), -1);
}

}  // namespace
