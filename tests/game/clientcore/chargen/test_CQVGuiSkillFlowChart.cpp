/*
 * Checks the chart that lays feats or powers out in rows of three nodes, from a base to the two
 * that build on it. The fixture mounts small rule tables and builds the global rules from them.
 * The tests then fill a chart from creature or level-up statistics, read node ids, statuses and
 * row geometry back, and walk the selection with input events. A chart has to be filled before
 * moves or statuses have anything to act on; an empty one answers -1.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CGuiInGame.h"
#include "CQVCLevelUpStats.h"
#include "CQVGuiSkillFlowChart.h"
#include "CQVRules.h"
#include "CQVSCreatureStats.h"
#include "OzmGlobals.h"
#include "RulesWorld.h"

namespace {

using qeltest::NumberedTable;
using Rows = std::vector<std::vector<std::string>>;

// Feats: 1 base, 2 its improvement, 3 its mastery (needs 1 and 2), 4 a
// second base, 5 a third, 6 an improvement of 5, 207 never shown. Class 0
// takes 1 to 4 and 6 as normal feats ("A" list). Powers, by ordering code:
// 0 hostile line 1, 1 passive line 1, 2 friendly line 1, 3 friendly line 1
// rank 1, 4 without a code; 5 is not a player power.
class SkillFlowChartTest : public testing::Test {
protected:
    void SetUp() override {
        m_world.AddCachedTables();
        m_world.Add("CLASSES", NumberedTable({"Name", "FeatsTable"}, {{"1", "A"}}));
        // The row index is the feat id, so 240 blank rows make room for 207; only the rows set
        // below carry a name and an icon.
        Rows feats(240, {"****", "****", "****", "****", "****"});
        feats[1] = {"1", "ic_1", "****", "****", "0"};
        feats[2] = {"1", "ic_2", "1", "****", "0"};
        feats[3] = {"1", "ic_3", "1", "2", "0"};
        feats[4] = {"1", "ic_4", "****", "****", "0"};
        feats[5] = {"1", "ic_5", "****", "****", "4"};
        feats[6] = {"1", "ic_6", "5", "****", "0"};
        feats[207] = {"1", "ic_x", "****", "****", "0"};
        m_world.Add("Feat", NumberedTable({"Name", "Icon", "PrereqFeat1", "PrereqFeat2", "A_List"}, feats));
        m_world.Add("Spells", NumberedTable({"Label", "Name", "UserType", "PSIHOSTILE", "PSIPASSIVE",
                                             "PSIFRIENDLY", "PSIPRIORITY", "Warden", "IconResRef"},
                                            {{"h", "1", "1", "1", "****", "****", "0", "1", "ip_h"},
                                             {"p", "1", "1", "****", "1", "****", "0", "1", "ip_p"},
                                             {"f", "1", "1", "****", "****", "1", "0", "1", "ip_f"},
                                             {"f2", "1", "1", "****", "****", "1", "1", "1", "ip_f2"},
                                             {"n", "1", "1", "****", "****", "****", "****", "1", "ip_n"},
                                             {"x", "1", "2", "****", "****", "1", "0", "1", "ip_x"}}));
        m_world.Mount();
        // The rules are built after Mount, when the tables added above can be found, and are
        // shared through g_pRules.
        m_rules = std::make_unique<CQVRules>();
        g_pRules = m_rules.get();
        m_savedWidth = g_nScreenWidth;
        g_nScreenWidth = 800;
    }
    // Runs before the fixture's members are destroyed, so g_pRules is cleared while m_rules still
    // exists and is not left dangling. The screen width is global too, and one test changes it.
    void TearDown() override {
        g_pRules = nullptr;
        g_nScreenWidth = m_savedWidth;
    }
    static std::vector<int> Row(const CQVGuiSkillFlowChart& chart, int r) {
        return {chart.GetNodeId(0, r), chart.GetNodeId(1, r), chart.GetNodeId(2, r)};
    }

    qeltest::RulesWorld m_world;
    std::unique_ptr<CQVRules> m_rules;
    unsigned m_savedWidth = 0;
};

// Feat 3 stays in the third node although feat 2 is missing: a node's place comes from its depth,
// not from how many feats are known. Feat 6 gets no row because its base 5 is unknown, and 207 is
// dropped, so five known feats give two rows.
TEST_F(SkillFlowChartTest, InGameFeatLinesHoldOnlyKnownFeatsUnderAKnownBase) {
    CQVSCreatureStats stats(nullptr);
    // Feat 3 known without 2; 6 known without its base 5.
    stats.m_lstFeats = {1, 3, 4, 6, 207};
    CQVGuiSkillFlowChart chart;
    chart.CreateFeatChart(&stats);
    ASSERT_EQ(chart.GetRowCount(), 2);
    EXPECT_EQ(Row(chart, 0), (std::vector<int>{1, -1, 3}));
    EXPECT_EQ(Row(chart, 1), (std::vector<int>{4, -1, -1}));
    stats.m_lstFeats = {1};
    chart.CreateFeatChart(&stats);
    ASSERT_EQ(chart.GetRowCount(), 1);
    EXPECT_EQ(Row(chart, 0), (std::vector<int>{1, -1, -1})) << "unknown improvements stay off the line";

    std::vector<int> sorted;
    CQVGuiSkillFlowChart::BuildSortedFeatList(sorted);
    EXPECT_EQ(sorted, (std::vector<int>{1, 4, 5, 2, 6, 3})) << "by depth, ties in id order; 207 left out";
}

// The level-up overload shows what the class may take, held or not, so row 0 is complete with no
// feat known. Feat 6 is on the class's list, but its base 5 is not selectable, so their line gets
// no row.
TEST_F(SkillFlowChartTest, ChoiceFeatLinesFollowTheClassAndCompanionColumns) {
    CQVCLevelUpStats stats;
    CQVGuiSkillFlowChart chart;
    chart.CreateFeatChart(&stats, 0);
    ASSERT_EQ(chart.GetRowCount(), 2) << "feat 5 is not the class's";
    EXPECT_EQ(Row(chart, 0), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(Row(chart, 1), (std::vector<int>{4, -1, -1}));
    stats.AddFeat(5);
    chart.CreateFeatChart(&stats, 0);
    EXPECT_EQ(chart.GetRowCount(), 2) << "held but not selectable: no row";
}

// The list sorts by priority first and by line second: 2, 1 and 0 share priority 0, 3 has priority
// 1, and 4 without a code comes last. In the chart 3 becomes the second node of the friendly line,
// while 4 is listed but gets no row.
TEST_F(SkillFlowChartTest, PowersRunFriendlyPassiveHostileAndUncodedNeverStartARow) {
    std::vector<int> sorted;
    CQVGuiSkillFlowChart::BuildSortedPowerList(sorted);
    EXPECT_EQ(sorted, (std::vector<int>{2, 1, 0, 3, 4}));
    CQVSCreatureStats stats(nullptr);
    stats.m_nNumMultiClasses = 1;
    stats.m_ClassInfo[0].m_nClass = 3;
    CQVGuiSkillFlowChart chart;
    chart.CreatePowerChart(&stats, 1);
    ASSERT_EQ(chart.GetRowCount(), 3);
    EXPECT_EQ(Row(chart, 0), (std::vector<int>{2, 3, -1}));
    EXPECT_EQ(Row(chart, 1), (std::vector<int>{1, -1, -1}));
    EXPECT_EQ(Row(chart, 2), (std::vector<int>{0, -1, -1}));
    chart.CreatePowerChart(&stats, 0);
    EXPECT_EQ(chart.GetRowCount(), 0) << "nothing known";
}

TEST_F(SkillFlowChartTest, StatusesApplyInOrderTheLaterWinning) {
    CQVCLevelUpStats stats;
    CQVGuiSkillFlowChart chart;
    chart.CreateFeatChart(&stats, 0);
    chart.SetSkillStatusAll(CQVGuiSkillFlow::kUnavailable);
    chart.SetSkillStatus(2, CQVGuiSkillFlow::kAvailable);
    chart.SetSkillStatus(2, CQVGuiSkillFlow::kGranted);
    // An empty node also answers -1 as its id, so this call must not pass for a real feat; row 0
    // is expected to stay as it was.
    chart.SetSkillStatus(-1, CQVGuiSkillFlow::kChosen);
    CQVGuiSkillFlow* row = chart.GetRow(0);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->GetStatus(0), CQVGuiSkillFlow::kUnavailable);
    EXPECT_EQ(row->GetStatus(1), CQVGuiSkillFlow::kGranted);
    EXPECT_EQ(row->GetStatus(2), CQVGuiSkillFlow::kUnavailable);
    EXPECT_FLOAT_EQ(row->m_aIcons[1].m_cParams.m_fAlpha, 1.0f);
    // Arrow i leads into node i + 1, so its visibility follows the node at its right end.
    EXPECT_FLOAT_EQ(row->m_aArrows[0].m_cParams.m_fAlpha, 1.0f) << "the arrow into a granted node shows";
    EXPECT_FLOAT_EQ(row->m_aArrows[1].m_cParams.m_fAlpha, 0.0f) << "the arrow into an unavailable node hides";
    EXPECT_FLOAT_EQ(row->m_aIcons[2].m_cParams.m_fAlpha, 0.25f);
    const Vector& red = row->m_aBacks[2].m_cParams.m_vColor;
    EXPECT_FLOAT_EQ(red.x, CGuiInGame::COLOR_RED.x);
    EXPECT_FLOAT_EQ(red.y, CGuiInGame::COLOR_RED.y);
    // Selection re-applies the status and pulses the background.
    row->SetSkillSelected(1, 1);
    EXPECT_NE(row->m_aBacks[1].m_cParams.m_nFlags & CQVGuiImageParams::kPulsing, 0);
    EXPECT_EQ(row->GetStatus(1), CQVGuiSkillFlow::kGranted);
}

TEST_F(SkillFlowChartTest, MovesWrapAndStopAtEmptyNodes) {
    CQVCLevelUpStats stats;
    CQVGuiSkillFlowChart chart;
    chart.CreateFeatChart(&stats, 0);
    // Gives the moves a starting node. Each HandleInput below returns the id selected after the
    // move, even when the selection could not move.
    ASSERT_EQ(chart.SetTopLeft(), 1);
    struct Move {
        int event;
        int id;
    };
    // The steps form one walk, each starting where the last ended, so they cannot be reordered.
    // The rows are {1, 2, 3} and {4}: from feat 3 in the third column, down lands on 4, and the
    // next down wraps to 1 in the first column.
    const Move moves[] = {{48, 2}, {64, 3}, {48, 3},  // right to the end, no further
                          {50, 4},                    // down: row 1 has only node 0
                          {50, 1},                    // down from the last row wraps
                          {49, 4}, {61, 1},           // up from row 0 wraps to the last
                          {47, 1}, {63, 1}};          // left at node 0 stays
    for (const Move& m : moves)
        EXPECT_EQ(chart.HandleInput(m.event), m.id) << "event " << m.event;
    EXPECT_EQ(chart.GetRow(0)->IsSelected(0), 1);
    EXPECT_EQ(chart.GetRow(1)->IsSelected(0), 0);
    chart.SetSelectedSkill(3);
    EXPECT_EQ(chart.GetSelectedId(), 3);
    EXPECT_EQ(chart.GetRow(0)->IsSelected(0), 0);
    chart.SetSelectedSkill(99);
    EXPECT_EQ(chart.GetSelectedId(), 3) << "an unknown id changes nothing";
}

TEST_F(SkillFlowChartTest, AnEmptyChartAnswersNoNode) {
    CQVGuiSkillFlowChart chart;
    chart.CreateFeatChart(static_cast<CQVSCreatureStats*>(nullptr));
    EXPECT_EQ(chart.GetRowCount(), 0);
    EXPECT_EQ(chart.SetTopLeft(), -1);
    for (int event : {47, 48, 49, 50, 61, 62, 63, 64})
        EXPECT_EQ(chart.HandleInput(event), -1);
    chart.SetSelectedSkill(0xFFFF);
    chart.SetSelectedSkill(-1);
    chart.SetSkillStatus(-1, 0);
    EXPECT_EQ(chart.GetSelectedId(), -1);
    EXPECT_EQ(chart.GetNodeId(0, 0), -1);
}

TEST_F(SkillFlowChartTest, RowGeometryFollowsTheTextScale) {
    struct Case {
        unsigned width;
        int node;
    };
    // Nodes grow by half between the two screen widths, from 44 to 66, while the row stays 262
    // wide, so the gaps between nodes shrink.
    for (const Case& c : {Case{800, 44}, Case{2048, 66}}) {
        g_nScreenWidth = c.width;
        CQVGuiSkillFlow row;
        row.SetExtent(CQVGuiExtent(10, 20, 1, 1));
        const CQVGuiExtent& e = row.GetExtent();
        EXPECT_EQ(e.m_nHeight, c.node) << c.width;
        EXPECT_EQ(e.m_nWidth, 262) << "no GUI manager: the base width";
        // The nodes sit at the left, centre and right of the row: at width 800 they start at x =
        // 10, 119 and 228.
        EXPECT_EQ(row.m_aBacks[0].GetExtent().m_nLeft, 10);
        EXPECT_EQ(row.m_aBacks[0].GetExtent().m_nWidth, c.node - 4);
        EXPECT_EQ(row.m_aBacks[2].GetExtent().m_nLeft, 10 + 262 - c.node);
        EXPECT_EQ(row.m_aBacks[1].GetExtent().m_nLeft, 10 + (262 - c.node) / 2);
        // Node 2 gets no id, so the hit at x = 267 falls back to node 0, as does one outside the
        // row. At width 800 the first hit is x = 122, inside node 1.
        row.SetNode(0, 7, CResRef("ic_1"));
        row.SetNode(1, 8, CResRef("ic_2"));
        EXPECT_EQ(row.SkillHitCheckMouse(10 + (262 - c.node) / 2 + 3, 25), 8);
        EXPECT_EQ(row.SkillHitCheckMouse(10 + 262 - 5, 25), 7) << "node 2 is empty: the first node's id";
        EXPECT_EQ(row.SkillHitCheckMouse(-50, -50), 7);
    }
}

}  // namespace
