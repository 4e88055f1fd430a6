// The character sheet, the level-up screen and its step panel on the demo
// layouts, and the rules they apply: the hit and Psi points a level adds,
// the automatic level-up's target level, the bonus and penalty colours and
// the copy a level-up restores from.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CClientQelAppInternal.h"
#include "CGuiInGame.h"
#include "CQVCCreature.h"
#include "CQVCLevelUpStats.h"
#include "CQVGuiInGameCharacter.h"
#include "CQVGuiLevelUpCharGen.h"
#include "CQVGuiLevelUpPanel.h"
#include "CQVGuiManager.h"
#include "CQVRules.h"
#include "ClientFrameWorld.h"
#include "DemoGui.h"
#include "LayoutWriter.h"
#include "OzmGlobals.h"
#include "RulesWorld.h"

namespace {

// The screens find their rules, layouts and screen width partly through globals, so the fixture
// sets these up for one test at a time and puts them back. Members are destroyed in reverse order
// of declaration, so the layout source goes before the rules, and the rules before the world whose
// tables were mounted for them.
class LevelUpScreens : public testing::Test {
protected:
    void SetUp() override {
        m_world = std::make_unique<qeltest::RulesWorld>();
        m_world->AddCachedTables();
        // Two skills and powers 0 to 19.
        m_world->Add("Skills",
                     qeltest::NumberedTable({"Label", "KeyAbility"}, {{"s0", "INT"}, {"s1", "DEX"}}));
        std::vector<std::vector<std::string>> powers(20, {"p"});
        m_world->Add("Spells", qeltest::NumberedTable({"Label"}, powers));
        // Mounting follows the last Add and comes before CQVRules is constructed, so the rules are
        // built with every table of this fixture in place.
        m_world->Mount();
        m_rules = std::make_unique<CQVRules>();
        g_pRules = m_rules.get();
        m_source = std::make_unique<qeltest::GuiLayoutSource>();
        // The layouts have to be in the source before a test constructs a screen, because the
        // tests ask for unfound tags right after construction. A failed Put ends SetUp there, and
        // the test body is then skipped.
        for (const char* name : {"character_p", "leveluppnl_p", "maincg_p", "confirm_p", "skillinfo_p"})
            ASSERT_TRUE(m_source->Put(name, demodata::DemoGuiLayoutBytes(name)));
        // The width is a global shared by the whole test program, so it is kept for TearDown. The
        // 800 set here matches the width given to the manager below.
        m_savedWidth = g_nScreenWidth;
        g_nScreenWidth = 800;
        m_client = std::make_unique<clientframetest::ClientFrameWorld>();
        m_client->EnsureGui();
        m_client->App()->InstallGuiHostCalls();
        Manager()->SetSize(800, 600);
    }
    void TearDown() override {
        // The host calls were installed through the client's app, so they are taken out while that
        // client still exists. The rules pointer is cleared last, after the client is gone but
        // before m_rules itself is destroyed, so it never dangles.
        CClientQelAppInternal::UninstallGuiHostCalls();
        m_client.reset();
        g_nScreenWidth = m_savedWidth;
        g_pRules = nullptr;
    }
    CQVGuiManager* Manager() { return m_client->App()->m_pGuiManager; }

    std::unique_ptr<qeltest::RulesWorld> m_world;
    std::unique_ptr<CQVRules> m_rules;
    std::unique_ptr<qeltest::GuiLayoutSource> m_source;
    std::unique_ptr<clientframetest::ClientFrameWorld> m_client;
    int m_savedWidth = 0;
};

TEST_F(LevelUpScreens, DemoLayoutsHoldEveryTag) {
    CQVGuiInGameCharacter sheet(Manager());
    EXPECT_EQ(sheet.GetUnfoundTagCount(), 0);
    EXPECT_FALSE(sheet.GetStatLabel("LBL_PSIMASTERY").IsVisible());
    EXPECT_EQ(sheet.GetPreviewCreature() != nullptr, true);
    CQVGuiLevelUpPanel panel(Manager(), nullptr);
    EXPECT_EQ(panel.GetUnfoundTagCount(), 0);
    // Without a creature only the accept step is offered, numbered 1.
    for (int step = 0; step < CQVGuiLevelUpPanel::kSteps; ++step)
        EXPECT_EQ(panel.IsStepShown(step), step == CQVGuiLevelUpPanel::kStepAccept ? 1 : 0) << step;
    // The accept step reads 1 although its index is kStepAccept: the number follows the steps on
    // show, not the step's place in the list.
    EXPECT_EQ(panel.GetNumberLabel(CQVGuiLevelUpPanel::kStepAccept).GetText(), CQelString("1"));
    // A creature id that names nothing: the screen refuses to level.
    CQVGuiLevelUpCharGen screen(Manager(), 0x12345, sheet.GetPreviewCreature());
    EXPECT_EQ(screen.GetUnfoundTagCount(), 0);
    EXPECT_EQ(screen.HasCreature(), 0);
    EXPECT_EQ(screen.GetStepPanel(), nullptr);
}

TEST_F(LevelUpScreens, GainsTargetsAndColours) {
    struct Gain {
        int die, live, server, level, want;
    };
    // The wanted values fit die + live + (live - server) * level, raised to 1 where it falls
    // lower. With die 10, a modifier gone from 2 to 3 and level 3 this is 10 + 3 + 1 * 3 = 16;
    // with die 0, a modifier gone from 1 to 0 and level 5 it is -5, which becomes 1.
    const Gain kGains[] = {
        {10, 2, 2, 3, 12},  // plain die plus modifier
        {10, 3, 2, 3, 16},  // a raised modifier counts for every old level
        {4, -3, -3, 1, 1},  // never below 1
        {0, 0, 1, 5, 1},    // a fallen modifier, still at least 1
        {8, 1, 0, 7, 16},
    };
    for (const Gain& g : kGains)
        EXPECT_EQ(CQVGuiLevelUpCharGen::LevelGain(g.die, g.live, g.server, g.level), g.want)
            << g.die << " " << g.live << " " << g.server << " " << g.level;

    // Entry L is the experience that takes a character past level L: entry 1 is 1000 and leads to
    // level 2, entry 2 is 2000 and leads to level 3.
    for (int level = 0; level < CQVRules::kNumExperienceLevels; ++level)
        m_rules->m_nExperienceTable[level] = 1000 * level;
    struct Target {
        uint32_t experience;
        int level, want;
    };
    // A threshold counts as reached when the experience equals it, so 1999 stops at 2 and 2000
    // gives 3. The last row also needs an unsigned comparison: read as a signed int its experience
    // would be -1 and reach no threshold.
    const Target kTargets[] = {
        {1000, 1, 2},  // exactly the next level
        {2000, 1, 3},  // two levels: L + 2
        {1999, 1, 2},
        {0xFFFFFFFFu, 3, CQVRules::kNumExperienceLevels - 1},  // past the table's end
    };
    for (const Target& t : kTargets)
        EXPECT_EQ(CQVGuiInGameCharacter::AutoLevelupTarget(t.experience, t.level), t.want) << t.experience;

    // One label serves all three cases, so each call must replace the colour left by the one
    // before; the zero case would otherwise still show the penalty colour.
    CQVGuiLabel label;
    const struct {
        int value;
        const Vector& colour;
    } kColours[] = {
        {3, CGuiInGame::COLOR_NEW_BONUS}, {-1, CGuiInGame::COLOR_RED}, {0, CGuiInGame::COLOR_NEW_TEXT}};
    for (const auto& c : kColours) {
        CQVGuiInGameCharacter::SetLabelBonusPenaltyColour(label, c.value);
        const Vector got = label.m_cText.m_cParams.m_vColor;
        EXPECT_EQ(got.x, c.colour.x) << c.value;
        EXPECT_EQ(got.z, c.colour.z) << c.value;
    }
}

TEST_F(LevelUpScreens, CopyKeepsWhatALevelUpChanges) {
    CQVCLevelUpStats source;
    source.m_sFullName = CQelString("Ana Vel");
    source.m_nExperience = 4321;
    source.m_nGoodEvil = 70;
    source.m_nMaxHitPoints = 30;
    source.m_nCurrentHitPoints = 25;
    source.m_nCurrentPsiPoints = 4;
    source.m_nTemporaryPsiPoints = 2;
    source.m_nSkillPoints = 3;
    // Skill 1 is the last of the two rows in the fixture's Skills table, so the copy has to reach
    // the end of the ranks.
    source.m_nSkillRank[1] = 2;
    source.AddFeat(7);
    source.AddFeat(9);
    source.AddKnownSpell(0, 12);
    source.m_nClassLevel[0] = 3;
    // The target starts with a feat and a known spell that the source lacks. They must be gone
    // afterwards, which shows that the lists are replaced and not merged.
    CQVCLevelUpStats target;
    target.AddFeat(100);
    target.AddKnownSpell(0, 50);
    CQVGuiLevelUpCharGen::CopyCreatureStats(source, target);
    EXPECT_EQ(target.m_sFullName, CQelString("Ana Vel"));
    EXPECT_EQ(target.m_nExperience, 4321u);
    EXPECT_EQ(target.m_nGoodEvil, 70);
    EXPECT_EQ(target.m_nMaxHitPoints, 30);
    EXPECT_EQ(target.m_nCurrentHitPoints, 25);
    // 4 current and 2 temporary points in the source make 6.
    EXPECT_EQ(target.m_nCurrentPsiPoints, 6) << "the Psi-point bonus joins the current points";
    EXPECT_EQ(target.m_nSkillPoints, 3);
    EXPECT_EQ(target.m_nSkillRank[1], 2);
    EXPECT_EQ(target.m_lstFeats, (std::vector<uint16_t>{7, 9}));
    EXPECT_EQ(target.m_lstKnownSpells[0], (std::vector<uint32_t>{12}));
    EXPECT_EQ(target.GetLevel(), 3);
}

}  // namespace

namespace {

// Both comparisons on each axis are strict, so rectangles that only share an edge do not meet:
// left 0 with width 10 against left 10 fails at 10 < 10. The extents are compared as they stand,
// so both must be measured from the same origin.
bool Meet(const CQVGuiExtent& a, const CQVGuiExtent& b) {
    return a.m_nLeft < b.m_nLeft + b.m_nWidth && b.m_nLeft < a.m_nLeft + a.m_nWidth &&
           a.m_nTop < b.m_nTop + b.m_nHeight && b.m_nTop < a.m_nTop + a.m_nHeight;
}

}  // namespace

// The step panel of a level-up lies clear of the figure of the level-up
// screen under it: the figure shows whole while the steps are chosen.
TEST_F(LevelUpScreens, TheStepPanelLeavesTheFigureInView) {
    // The sheet is made first because it supplies the preview creature, and being declared first
    // it also outlives the screen that is given it.
    CQVGuiInGameCharacter sheet(Manager());
    CQVGuiLevelUpPanel panel(Manager(), nullptr);
    CQVGuiLevelUpCharGen screen(Manager(), 0x12345, sheet.GetPreviewCreature());
    const CQVGuiControl* figure = nullptr;
    // The figure is looked up by its tag, so the test does not depend on the order of the
    // controls. Empty slots are skipped, and the last match would win.
    for (int i = 0; i < screen.GetControlCount(); ++i)
        if (screen.GetControl(i) != nullptr && screen.GetControl(i)->GetTag() == CQelString("MODEL_LBL"))
            figure = screen.GetControl(i);
    // Without this stop a layout lacking the tag would lead to a null dereference at GetExtent.
    ASSERT_NE(figure, nullptr);
    const CQVGuiExtent& steps = panel.GetExtent();
    const CQVGuiExtent& view = figure->GetExtent();
    EXPECT_FALSE(Meet(steps, view)) << "steps " << steps.m_nLeft << "," << steps.m_nTop << " " << steps.m_nWidth
                                    << "x" << steps.m_nHeight << "; figure " << view.m_nLeft << "," << view.m_nTop
                                    << " " << view.m_nWidth << "x" << view.m_nHeight;
}
