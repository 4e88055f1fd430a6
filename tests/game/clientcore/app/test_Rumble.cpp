/*
 * Tests controller rumble from the bottom up: a curve of time and magnitude keys, a pattern that
 * pairs one curve per motor, the client's list of playing instances, and the table reader that
 * builds patterns. The small builders at the top make curves, patterns and tables for the tests
 * below. In the client tests a pattern is started by its index in a table filled by SetUp,
 * UpdateRumble then moves time on and mixes the instances into two motor values, and the tests
 * read those values and the instance list. Time has to be passed in through UpdateRumble, and the
 * frame that starts an instance does not count towards it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "C2DA.h"
#include "CClientQelApp.h"
#include "CClientQelAppInternal.h"
#include "CGuiInGame.h"
#include "CQVCCreature.h"
#include "CQVCommandClientServices.h"
#include "CQVGuiManager.h"
#include "CQVRules.h"
#include "CQVRumblePattern.h"
#include "CSaveGameServices.h"
#include "CTwoDimArrays.h"
#include "ClientFrameWorld.h"
#include "ServerWorld.h"
#include "TwoDAWriter.h"

namespace {

using clientframetest::ClientFrameWorld;

CQVRumbleMotorData Curve(std::vector<float> times, std::vector<float> magnitudes) {
    CQVRumbleMotorData curve;
    // This check is an EXPECT because the function returns a value, and the ASSERT macros can be
    // used only where nothing is returned.
    EXPECT_EQ(curve.SetKeys(times.data(), magnitudes.data(), static_cast<int>(times.size())), 1);
    return curve;
}

CQVRumblePattern Pattern(CQVRumbleMotorData first, CQVRumbleMotorData second, int looping) {
    CQVRumblePattern pattern;
    pattern.m_cFirstMotor = first;
    pattern.m_cSecondMotor = second;
    pattern.m_bLooping = looping;
    return pattern;
}

// A flat curve at the magnitude until the end time.
CQVRumbleMotorData Flat(float magnitude, float end) {
    // Two keys of equal magnitude interpolate to a constant. The end time itself is already
    // silent, so Flat(1.0, 0.5) gives 1 at 0.25 and 0 at 0.5.
    return Curve({0.0f, end}, {magnitude, magnitude});
}

// Rows are labelled 0, 1, 2 and so on to match their position. The labels are made before the
// cells are moved out, since the loop needs their count.
std::string Table(std::vector<std::string> columns, std::vector<std::vector<std::string>> cells) {
    qeltest::TwoDATable table;
    table.columns = std::move(columns);
    for (size_t i = 0; i < cells.size(); ++i)
        table.rowLabels.push_back(std::to_string(i));
    table.cells = std::move(cells);
    return qeltest::WriteTwoDAText(table);
}

void LoadTable(C2DA& table, const std::string& text) {
    // A failed ASSERT leaves only this helper; the calling test carries on with whatever the table
    // then holds.
    ASSERT_TRUE(table.Load2DArrayFromMemory(text.data(), static_cast<uint32_t>(text.size())));
}

TEST(RumbleCurve, WalksItsSegmentsWrapsLoopsAndEndsWhereTheCurveEnds) {
    CQVRumbleMotorData ramp = Curve({0.0f, 1.0f, 2.0f}, {0.0f, 1.0f, 0.0f});
    struct Case {
        float time;
        int looping;
        float expected;
    };
    // One curve object serves the cases in order, so the lookup at 0.25 follows one at 1.5 and has
    // to find an earlier segment again. For the loops the end time of 2.0 is taken off: 2.5
    // becomes 0.5, halfway up the first segment, which reads 0.5.
    const Case cases[] = {
        {0.5f, 0, 0.5f}, {1.5f, 0, 0.5f}, {0.25f, 0, 0.25f},  // backwards: the search wraps
        {-0.5f, 0, 0.0f}, {2.0f, 0, 0.0f}, {2.5f, 0, 0.0f},   // before the start, at and past the end
        {5.0f, 1, 1.0f},  {2.5f, 1, 0.5f},                    // a loop ending at 2.0: 5.0 reads 1.0
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(ramp.GetMagnitude(c.time, c.looping), c.expected) << c.time << " looping " << c.looping;
    }
    // A looping curve that ends at or before 0 cannot be wrapped: silent,
    // and the lookup returns at once.
    CQVRumbleMotorData stuck = Curve({-1.0f, 0.0f}, {1.0f, 1.0f});
    EXPECT_EQ(stuck.GetMagnitude(3.0f, 1), 0.0f);
    // Subtracting the length again and again could never finish here: the curve's end is 0, and a
    // float of 1e30 would not change even if a small length were taken off.
    EXPECT_EQ(stuck.GetMagnitude(1e30f, 1), 0.0f);
    // Keys that do not ascend are refused and the curve kept.
    const float times[] = {0.0f, 0.0f};
    const float magnitudes[] = {1.0f, 1.0f};
    // The second time equals the first, and keys must strictly increase. The old ramp still
    // answering 0.5 below shows that a refused call changes nothing.
    EXPECT_EQ(ramp.SetKeys(times, magnitudes, 2), 0);
    EXPECT_FLOAT_EQ(ramp.GetMagnitude(0.5f, 0), 0.5f);
}

TEST(RumblePattern, RunsUntilItsLaterMotorEndsOrForeverWhenLooping) {
    CQVRumblePattern pattern = Pattern(Flat(1.0f, 0.5f), Flat(0.5f, 1.0f), 0);
    // The values start at -1, which no curve here yields, so a result of 0 must have been written
    // by the call.
    float first = -1.0f, second = -1.0f;
    EXPECT_EQ(pattern.GetMagnitudes(0.25f, first, second), 1);
    EXPECT_FLOAT_EQ(first, 1.0f);
    EXPECT_EQ(pattern.GetMagnitudes(0.75f, first, second), 1);
    EXPECT_EQ(first, 0.0f) << "the first motor has ended";
    EXPECT_FLOAT_EQ(second, 0.5f);
    // The end is exclusive: at exactly 1.0, where the later motor stops, the pattern reports that
    // it is over.
    EXPECT_EQ(pattern.GetMagnitudes(1.0f, first, second), 0);
    pattern.m_bLooping = 1;
    EXPECT_EQ(pattern.GetMagnitudes(100.0f, first, second), 1);
}

// The client as started, over a server world whose rules hold the footstep
// and visual-effect tables, with a GUI.
class RumbleTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_server = std::make_unique<qeltest::ServerWorld>("RUMBTEST", qeltest::SurfaceMaterialRows{});
        m_world = std::make_unique<ClientFrameWorld>();
        m_world->EnsureGui();
        App()->m_bAreaNotReady = 0;
        // The tests refer to these patterns by index, so their order and their magnitudes are part
        // of what the tests expect.
        CQelArrayList<CQVRumblePattern>& table = App()->m_aRumblePatterns;
        table.Add(Pattern(Flat(0.2f, 2.0f), Flat(0.8f, 2.0f), 0));   // 0
        table.Add(Pattern(Flat(0.6f, 2.0f), Flat(0.1f, 2.0f), 0));   // 1
        table.Add(Pattern(Flat(1.0f, 0.5f), Flat(0.5f, 1.0f), 0));   // 2
        table.Add(Pattern(Flat(0.3f, 1.0f), Flat(0.3f, 1.0f), 1));   // 3, looping
    }
    // The client world is taken down before the server world, the reverse of the order in which
    // they were built.
    void TearDown() override {
        m_world.reset();
        m_server.reset();
    }
    CClientQelAppInternal* App() { return m_world->App(); }
    float First() { return App()->m_aRumbleMotors[0]; }
    float Second() { return App()->m_aRumbleMotors[1]; }
    // Lists the pattern numbers in the order in which the instances are stored, so a test can
    // check both content and order.
    std::vector<int> Playing() {
        std::vector<int> patterns;
        for (int i = 0; i < App()->m_aRumbleInstances.m_nCount; ++i)
            patterns.push_back(App()->m_aRumbleInstances[i].m_nPattern);
        return patterns;
    }

    std::unique_ptr<qeltest::ServerWorld> m_server;
    std::unique_ptr<ClientFrameWorld> m_world;
};

TEST_F(RumbleTest, InstancesStartStopAndMixToTheStrongestMotorEach) {
    EXPECT_EQ(App()->PlayRumblePattern(-1), 0);
    // The table holds four patterns, so 3 is the last valid index and 4 is the first one refused.
    EXPECT_EQ(App()->PlayRumblePattern(4), 0) << "past the table";
    EXPECT_EQ(App()->PlayRumblePattern(3), 1);
    EXPECT_EQ(App()->PlayRumblePattern(3), 0) << "a looping pattern plays once";
    EXPECT_EQ(App()->PlayRumblePattern(0), 1);
    EXPECT_EQ(App()->PlayRumblePattern(1), 1);
    EXPECT_EQ(App()->PlayRumblePattern(0), 1) << "another may play again";
    EXPECT_EQ(Playing(), (std::vector<int>{3, 0, 1, 0}));
    App()->UpdateRumble(0.1f);
    // Each motor takes its strongest value separately, not a sum. The first motors give 0.3, 0.2
    // and 0.6, so 0.6 wins; the second give 0.3, 0.8 and 0.1, so 0.8 wins, from a different
    // pattern.
    EXPECT_FLOAT_EQ(First(), 0.6f);
    EXPECT_FLOAT_EQ(Second(), 0.8f);
    // Stop takes the first instance of the pattern and keeps the order.
    EXPECT_EQ(App()->StopRumblePattern(0), 1);
    EXPECT_EQ(Playing(), (std::vector<int>{3, 1, 0}));
    EXPECT_EQ(App()->StopRumblePattern(2), 0);
    // Scripts reach both through the command services and get the results.
    ASSERT_NE(g_cQVCommandClientServices.StopRumblePattern, nullptr);
    EXPECT_EQ(g_cQVCommandClientServices.StopRumblePattern(3), 1);
    // Pattern 3 can start again because its running instance was just stopped; the limit of one
    // applies to what is playing now.
    EXPECT_EQ(g_cQVCommandClientServices.PlayRumblePattern(3), 1);
    EXPECT_EQ(g_cQVCommandClientServices.PlayRumblePattern(9), 0);
}

TEST_F(RumbleTest, APatternRunsUntilItsLaterMotorEndsThenLeaves) {
    ASSERT_EQ(App()->PlayRumblePattern(2), 1);
    App()->UpdateRumble(0.25f);  // the frame it started: its time stands still
    EXPECT_EQ(App()->m_aRumbleInstances[0].m_fTime, 0.0f);
    EXPECT_FLOAT_EQ(First(), 1.0f);
    App()->UpdateRumble(0.5f);  // 0.5 s: the first motor's curve is over
    EXPECT_EQ(First(), 0.0f);
    EXPECT_FLOAT_EQ(Second(), 0.5f);
    ASSERT_EQ(Playing(), (std::vector<int>{2}));
    App()->UpdateRumble(0.5f);  // 1.0 s
    EXPECT_TRUE(Playing().empty());
    EXPECT_EQ(Second(), 0.0f);
}

TEST_F(RumbleTest, TheMotorsRestUnderALoadScreenAFadeOrWithoutTime) {
    ASSERT_EQ(App()->PlayRumblePattern(3), 1);
    App()->UpdateRumble(0.1f);
    ASSERT_FLOAT_EQ(First(), 0.3f);
    // The steps that set and clear a condition are lambdas without captures, which convert to
    // plain function pointers; that is why the client is handed in as an argument.
    struct Case {
        const char* name;
        void (*set)(CClientQelAppInternal*);
        void (*clear)(CClientQelAppInternal*);
        float dt;
    };
    const Case cases[] = {
        {"no time", [](CClientQelAppInternal*) {}, [](CClientQelAppInternal*) {}, 0.0f},
        {"area not ready", [](CClientQelAppInternal* a) { a->m_bAreaNotReady = 1; },
         [](CClientQelAppInternal* a) { a->m_bAreaNotReady = 0; }, 0.1f},
        {"fade out", [](CClientQelAppInternal* a) { a->m_pInGameGui->StartGlobalFade(0, 0.0f, 1.0f, Vector()); },
         [](CClientQelAppInternal* a) { a->m_pInGameGui->StartGlobalFade(1, 0.0f, 1.0f, Vector()); }, 0.1f},
        {"load screen",
         [](CClientQelAppInternal* a) {
             a->m_bLoadScreenChosen = 1;
             a->m_sLoadScreenImage = CQelString("load_x");
             a->ShowLoadScreen(0, 0, 0);
             // Makes sure that the load screen is really up, since otherwise the case would pass
             // or fail for another reason.
             EXPECT_EQ(a->GetLoadScreenVisible(), 1);
         },
         [](CClientQelAppInternal* a) { a->HideLoadScreen(0, 0, 0); }, 0.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.set(App());
        // The time is read after the condition is set and compared after the update, so it must be
        // the update that leaves the instance where it was.
        const float before = App()->m_aRumbleInstances[0].m_fTime;
        App()->UpdateRumble(c.dt);
        EXPECT_EQ(First(), 0.0f);
        EXPECT_EQ(Second(), 0.0f);
        EXPECT_EQ(App()->m_aRumbleInstances[0].m_fTime, before) << "the instance waits";
        c.clear(App());
        App()->UpdateRumble(0.1f);
        EXPECT_FLOAT_EQ(First(), 0.3f) << "plays on";
    }
    // An autosave holds the motors at rest.
    ASSERT_NE(g_cSaveGameServices.StopRumble, nullptr);
    g_cSaveGameServices.StopRumble();
    EXPECT_EQ(First(), 0.0f);
}

TEST_F(RumbleTest, AFootstepOrVisualEffectRumblesOnlyWithinItsCutOff) {
    CTwoDimArrays* arrays = g_pRules->m_p2DArrays;
    C2DA* footsteps = new C2DA();
    LoadTable(*footsteps, Table({"RumblePattern", "RumbleCutOff"}, {{"0", "****"}, {"1", "3.0"}, {"****", "****"}}));
    // Swaps the test's table into the rules and leaves the original in the local pointer. The same
    // swap at the end puts the original back, so that the deletes free the test's tables and not
    // the ones the rules use.
    std::swap(arrays->m_pFootstepSoundsTable, footsteps);
    C2DA* visuals = new C2DA();
    qeltest::TwoDATable effects;
    effects.columns = {"RumblePattern"};
    effects.rowLabels = {"4003"};
    effects.cells = {{"1"}};
    LoadTable(*visuals, qeltest::WriteTwoDAText(effects));
    std::swap(arrays->m_pVisualEffectTable, visuals);

    // The distances lie on either side of the default cut-off of 10, measured from a player who is
    // never moved in this test. A distance equal to the cut-off still counts, as the cases at 10.0
    // and 3.0 show.
    const Vector far(10.5f, 0.0f, 0.0f), edge(10.0f, 0.0f, 0.0f);
    App()->LookUpAndPerformRumbleWithCutOff(0, 0, edge);
    EXPECT_TRUE(Playing().empty()) << "no player creature";
    CQVCCreature* player = new CQVCCreature();
    App()->m_oidPlayerCreature = m_world->Enter(player, 0x80000010);
    struct Case {
        int row;
        uint8_t table;
        Vector at;
        bool plays;
    };
    const Case cases[] = {
        {0, 0, far, false},  {0, 0, edge, true},                  // no cut-off cell: 10
        {1, 0, Vector(3.0f, 0.0f, 0.0f), true}, {1, 0, Vector(0.0f, 3.1f, 0.0f), false},
        {2, 0, edge, false}, {7, 0, edge, false},                 // no pattern, no row
        {4003, 1, edge, true}, {4004, 1, edge, false},            // visual effects by label
    };
    for (const Case& c : cases) {
        // The instance list is emptied first, so anything playing afterwards was started by this
        // case.
        App()->m_aRumbleInstances.SetSize(0);
        App()->LookUpAndPerformRumbleWithCutOff(c.row, c.table, c.at);
        EXPECT_EQ(!Playing().empty(), c.plays) << c.row << " of table " << int(c.table);
    }
    std::swap(arrays->m_pFootstepSoundsTable, footsteps);
    std::swap(arrays->m_pVisualEffectTable, visuals);
    delete footsteps;
    delete visuals;
}

TEST(RumbleTable, RowsOfKeysBecomePatternsAndBadRowsAreSkipped) {
    C2DA table;
    LoadTable(table, Table({"Pattern", "Motor", "Time", "Magnitude", "Looping"},
                           {{"1", "1", "0.0", "0.5", "0"},
                            {"1", "1", "1.0", "2.5", "0"},    // clamped to 1
                            {"1", "2", "0.0", "1.0", "1"},    // looping
                            {"1", "1", "0.5", "1.0", "0"},    // not after the last key: skipped
                            {"1", "3", "0.0", "1.0", "0"},    // no such motor
                            {"-1", "1", "0.0", "1.0", "0"},   // no such pattern
                            {"9999", "1", "0.0", "1.0", "0"}, // past the limit
                            {"1", "2", "****", "1.0", "0"},   // no time
                            {"3", "2", "0.0", "0.25", "0"}}));
    CQelArrayList<CQVRumblePattern> patterns;
    // The count is the highest accepted pattern index plus one: index 3 gives 4, although only
    // patterns 1 and 3 have keys.
    ASSERT_EQ(CQVRumblePattern::ReadTable(table, patterns), 4);
    EXPECT_EQ(patterns[0].m_cFirstMotor.m_nCount, 0) << "an index in between stays empty";
    EXPECT_EQ(patterns[1].m_bLooping, 1);
    EXPECT_EQ(patterns[1].m_cFirstMotor.m_nCount, 2);
    // Halfway between 0.5 and the clamped 1.0 is 0.75. Without the clamp of 2.5 to 1 it would be
    // 1.5.
    EXPECT_FLOAT_EQ(patterns[1].m_cFirstMotor.GetMagnitude(0.5f, 0), 0.75f);
    EXPECT_EQ(patterns[1].m_cSecondMotor.m_nCount, 1);
    EXPECT_EQ(patterns[3].m_bLooping, 0);
    EXPECT_EQ(patterns[3].m_cSecondMotor.m_nCount, 1);
    // A table without the key columns leaves no patterns.
    C2DA other;
    LoadTable(other, Table({"Pattern"}, {{"1"}}));
    // The list still holds the four patterns from the first table, so this call also covers
    // reading into a list that is not empty.
    EXPECT_EQ(CQVRumblePattern::ReadTable(other, patterns), 0);
}

}  // namespace
