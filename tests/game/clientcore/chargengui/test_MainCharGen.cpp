#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CQVCCreature.h"
#include "CQVCLevelUpStats.h"
#include "CQVGui3DSceneView.h"
#include "CQVGuiClassSelection.h"
#include "CQVGuiMainCharGen.h"
#include "CQVGuiManager.h"
#include "CQVRules.h"
#include "DemoGui.h"
#include "GuiRecordingLayer.h"
#include "LayoutWriter.h"
#include "RulesWorld.h"

namespace {

using qeltest::NumberedTable;

// The character generation screen on the demo layout over a class
// selection, with one class of hit die 10 whose armour bonus at level 1 is
// 2, and a candidate made the way the class selection makes one.
class MainCharGen : public testing::Test {
protected:
    void SetUp() override {
        m_world.AddCachedTables();
        m_world.Add("CLASSES", NumberedTable({"Label", "Name", "HitDie", "ArmorClassColumn"},
                                             {{"Fighter", "0", "10", "A"}}));
        m_world.Add("ACBonus", NumberedTable({"A"}, {{"0"}, {"2"}, {"3"}}));
        m_world.Mount();
        m_rules = std::make_unique<CQVRules>();
        g_pRules = m_rules.get();
        m_source = std::make_unique<qeltest::GuiLayoutSource>();
        ASSERT_TRUE(m_source->Put("maincg_p", demodata::DemoGuiLayoutBytes("maincg_p")));
        m_man.SetSize(800, 600);
        m_saved3D = g_bDo3DGUIs;
        // No GUI models here: the scene is left alone.
        g_bDo3DGUIs = 0;
        m_candidate.reset(CQVGuiClassSelection::NewCandidate(0, 0));
        m_selection = new CQVGuiClassSelection(&m_man, CQelString("001grl"));
        m_man.AddPanel(m_selection, CQVGuiManager::kAddModal | CQVGuiManager::kAddFullScreen, 0);
    }
    void TearDown() override {
        g_bDo3DGUIs = m_saved3D;
        g_pRules = nullptr;
    }
    // Made and shown as the class selection shows it.
    CQVGuiMainCharGen* Show() {
        auto* screen = new CQVGuiMainCharGen(&m_man, m_candidate.get(), m_selection);
        m_man.AddPanel(screen, CQVGuiManager::kAddModal | CQVGuiManager::kAddFullScreen, 1);
        return screen;
    }
    CQVCLevelUpStats& Stats() { return *static_cast<CQVCLevelUpStats*>(m_candidate->m_pStats); }

    qeltest::RulesWorld m_world;
    std::unique_ptr<CQVRules> m_rules;
    std::unique_ptr<qeltest::GuiLayoutSource> m_source;
    // Declared before the manager: the manager deletes the panels it lists,
    // which must not outlive the candidate.
    std::unique_ptr<CQVCCreature> m_candidate;
    qeltest::GuiRecordingLayer m_rec;
    CQVGuiManager m_man;
    CQVGuiClassSelection* m_selection = nullptr;
    int32_t m_saved3D = 1;
};

TEST_F(MainCharGen, BindsTheDemoLayoutAndShowsNameAndClass) {
    CQVGuiMainCharGen* screen = Show();
    EXPECT_EQ(screen->GetUnfoundTagCount(), 0);
    // The class names come from the talk table: the text up to the level.
    const std::string classes = m_candidate->m_pStats->GetClassesString(' ').CStr();
    ASSERT_NE(classes.find(" (1)"), std::string::npos);
    EXPECT_EQ(screen->GetClassString().CStr(), classes.substr(0, classes.find('(')));
    EXPECT_STREQ(screen->GetLabel(CQVGuiMainCharGen::kClass).GetText().CStr(),
                 screen->GetClassString().CStr());
    EXPECT_STREQ(screen->GetLabel(CQVGuiMainCharGen::kName).GetText().CStr(), "");
    screen->SetNameString(CQelString("Ada Moss"));
    EXPECT_STREQ(screen->GetLabel(CQVGuiMainCharGen::kName).GetText().CStr(), "Ada Moss");
    // The quick-or-custom choice is on show, on top of the screen.
    EXPECT_EQ(screen->GetVisiblePanel(), CQVGuiMainCharGen::kQuickOrCustom);
    EXPECT_EQ(m_man.GetTopModalPanel(), screen->GetSubPanel(1));
}

// The same number changes nothing; a number outside 1 to 3 leaves none on
// show, and later requests only record that, without popping the screen.
TEST_F(MainCharGen, SetVisiblePanelSwapsTheSubPanelOnShow) {
    CQVGuiMainCharGen* screen = Show();
    CQVGuiPanel* choice = screen->GetSubPanel(1);
    CQVGuiPanel* quick = screen->GetSubPanel(2);
    const int modal = m_man.GetModalCount();
    screen->SetVisiblePanel(1);
    EXPECT_EQ(m_man.GetModalCount(), modal);
    EXPECT_EQ(m_man.GetTopModalPanel(), choice);

    screen->SetVisiblePanel(2);
    EXPECT_EQ(screen->GetVisiblePanel(), 2);
    EXPECT_EQ(m_man.GetTopModalPanel(), quick);
    EXPECT_FALSE(m_man.PanelExists(choice));
    EXPECT_EQ(m_man.GetModalCount(), modal);
    screen->SetVisiblePanel(2);
    EXPECT_EQ(m_man.GetTopModalPanel(), quick);

    screen->SetVisiblePanel(5);
    EXPECT_EQ(screen->GetVisiblePanel(), CQVGuiMainCharGen::kNoPanel);
    EXPECT_FALSE(m_man.PanelExists(quick));
    EXPECT_EQ(m_man.GetTopModalPanel(), screen);
    for (int n : {2, 1, 3, 0}) {
        screen->SetVisiblePanel(n);
        EXPECT_EQ(screen->GetVisiblePanel(), CQVGuiMainCharGen::kNoPanel) << n;
        EXPECT_EQ(m_man.GetTopModalPanel(), screen) << n;
    }
}

// Listed sub-panels go with the manager's next update, the others at once;
// the screen goes too and the class selection is back on top. Sanitizers
// catch a sub-panel deleted twice or left behind.
TEST_F(MainCharGen, RemoveSubPanelsRetiresEachOnce) {
    for (int shown : {1, 2, 3}) {
        CQVGuiMainCharGen* screen = Show();
        screen->SetVisiblePanel(shown);
        CQVGuiPanel* listed = screen->GetSubPanel(shown);
        screen->RemoveSubPanels();
        for (int n : {1, 2, 3})
            EXPECT_EQ(screen->GetSubPanel(n), nullptr);
        EXPECT_TRUE(listed->GetFlag(CQVGuiPanel::kDeletePending)) << shown;
        EXPECT_TRUE(screen->GetFlag(CQVGuiPanel::kDeletePending));
        m_man.Update(0.0f);
        EXPECT_FALSE(m_man.PanelExists(screen));
        EXPECT_EQ(m_man.GetTopModalPanel(), m_selection) << shown;
    }
    // A screen deleted without retiring its sub-panels frees them too.
    CQVGuiMainCharGen* screen = Show();
    m_man.RemovePanel(screen);
    delete screen;
}

// Armour class = 10 + Dexterity modifier + the armour adjustment + the
// class's armour bonus; vitality = hit die + base hit points + the
// Constitution modifier; the saves and scores show in their labels.
TEST_F(MainCharGen, AbilitiesChangedShowsTheDerivedValues) {
    CQVGuiMainCharGen* screen = Show();
    CQVCLevelUpStats& stats = Stats();
    stats.SetSTRBase(15);
    stats.SetDEXBase(14, 1);
    stats.SetCONBase(12);
    stats.SetWISBase(13);
    stats.m_nDexModifierAdjustment = -1;
    stats.m_nBaseMaxHitPoints = 3;
    screen->AbilitiesChanged();
    EXPECT_EQ(stats.m_nArmourClass, 10 + 2 - 1 + 2);
    auto text = [&](CQVGuiMainCharGen::Label label) {
        return std::string(screen->GetLabel(label).GetText().CStr());
    };
    EXPECT_EQ(text(CQVGuiMainCharGen::kDefence), "13");
    EXPECT_EQ(text(CQVGuiMainCharGen::kVitality), "14");
    EXPECT_EQ(text(CQVGuiMainCharGen::kStrScore), "15");
    EXPECT_EQ(text(CQVGuiMainCharGen::kDexScore), "14");
    EXPECT_EQ(text(CQVGuiMainCharGen::kChaScore), "8");
    EXPECT_EQ(text(CQVGuiMainCharGen::kFortitude), std::to_string(stats.m_nFortitudeSave));
    EXPECT_EQ(text(CQVGuiMainCharGen::kReflex), std::to_string(stats.m_nReflexSave));
    EXPECT_EQ(text(CQVGuiMainCharGen::kWill), std::to_string(stats.m_nWillSave));
    EXPECT_EQ(stats.m_nWillSave, 1) << "the Wisdom modifier";
}

TEST_F(MainCharGen, ClearAbilitiesReturnsToEightsAndEmptiesThePackage) {
    CQVGuiMainCharGen* screen = Show();
    CQVCLevelUpStats& stats = Stats();
    stats.SetSTRBase(16);
    stats.SetDEXBase(15, 1);
    stats.SetINTBase(14);
    screen->AbilitiesChanged();
    stats.m_nSkillPoints = 7;
    stats.m_nSkillRank[0] = 2;
    stats.AddFeat(5);
    stats.AddBonusFeat(6);
    stats.AddKnownSpell(0, 3);
    stats.m_lstStartingItems.push_back(CResRef("g_w_blade"));

    screen->ClearAbilities();
    for (int i = 0; i < CQVCCreatureStats::kNumAbilities; ++i)
        EXPECT_EQ(stats.m_nAbilityScore[i], 8) << i;
    EXPECT_EQ(stats.m_nArmourClass, 10 - 1 + 2) << "the Dexterity modifier replaced, the class bonus kept";
    for (auto label : {CQVGuiMainCharGen::kStrScore, CQVGuiMainCharGen::kChaScore,
                       CQVGuiMainCharGen::kDefence, CQVGuiMainCharGen::kFortitude, CQVGuiMainCharGen::kReflex,
                       CQVGuiMainCharGen::kVitality, CQVGuiMainCharGen::kWill})
        EXPECT_STREQ(screen->GetLabel(label).GetText().CStr(), "") << label;
    EXPECT_EQ(stats.m_nSkillPoints, 0);
    EXPECT_EQ(stats.m_nSkillRank[0], 0);
    EXPECT_FALSE(stats.HasFeat(5));
    EXPECT_FALSE(stats.HasBonusFeat(6));
    EXPECT_EQ(stats.GetNumberKnownSpells(0, 0), 0);
    EXPECT_TRUE(stats.m_lstStartingItems.empty());
}

// With the 3D scenes off nothing touches the view's scene, while the
// screen is made, drawn and told of a new portrait.
TEST_F(MainCharGen, WithoutThe3DScenesTheViewStaysEmpty) {
    CQVGuiMainCharGen* screen = Show();
    CQVGuiScene* scene = screen->GetModelView().GetScene();
    screen->Draw(0.1f);
    screen->PortraitChanged();
    EXPECT_EQ(scene->GetModelCount(), 0);
    EXPECT_EQ(m_candidate->GetModel(255, 0), nullptr);
}

// The new game started from the screen with no client behind the GUI
// fails: the screen and its sub-panels go, the class selection stays.
TEST_F(MainCharGen, BeginPlayGameWithoutAClientReturnsToTheClassSelection) {
    CQVGuiMainCharGen* screen = Show();
    m_selection->SetPickedCandidate(m_candidate.get());
    EXPECT_EQ(screen->BeginPlayGame(), 0);
    m_man.Update(0.0f);
    EXPECT_FALSE(m_man.PanelExists(screen));
    EXPECT_TRUE(m_man.PanelExists(m_selection));
    EXPECT_FALSE(m_selection->GetFlag(CQVGuiPanel::kDeletePending));
    EXPECT_EQ(m_man.GetTopModalPanel(), m_selection);
}

}  // namespace
