/*
 * Checks how a module turns a world day and a time of day into its hour, date and day state.
 * ComputeDayState is tested on its own with a table of hours. The other tests drive UpdateTime on
 * a module with dawn at 6 and dusk at 18, where the result depends on the state left by the update
 * before, so the order of the calls matters.
 */
#include <gtest/gtest.h>

#include "CQVSModule.h"
#include "CQVSPlayer.h"
#include "CWorldTimer.h"
#include "ModuleWorld.h"

namespace moduletest {
namespace {

// Dawn and dusk last for their own hour: with 6 and 18, hour 6 is dawn and hour 7 is already day.
// With dawn 18 and dusk 6 the day runs across midnight, so 19 and 5 are day while 7 and 17 are
// night. Equal hours give day, even at that very hour.
TEST(ModuleDayState, FollowsDawnAndDusk) {
    struct Case {
        uint32_t dawn, dusk, hour;
        uint8_t state;
    } cases[] = {
        {6, 18, 5, CQVSModule::DAY_STATE_NIGHT},  {6, 18, 6, CQVSModule::DAY_STATE_DAWN},
        {6, 18, 7, CQVSModule::DAY_STATE_DAY},    {6, 18, 18, CQVSModule::DAY_STATE_DUSK},
        {6, 18, 19, CQVSModule::DAY_STATE_NIGHT}, {18, 6, 7, CQVSModule::DAY_STATE_NIGHT},
        {18, 6, 17, CQVSModule::DAY_STATE_NIGHT}, {18, 6, 19, CQVSModule::DAY_STATE_DAY},
        {18, 6, 5, CQVSModule::DAY_STATE_DAY},    {9, 9, 9, CQVSModule::DAY_STATE_DAY},
        {9, 9, 3, CQVSModule::DAY_STATE_DAY},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CQVSModule::ComputeDayState(c.hour, c.dawn, c.dusk), c.state)
            << c.dawn << "/" << c.dusk << " at " << c.hour;
    }
}

class ModuleCalendarTest : public ModuleTest {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        App()->m_lPlayerList.AddTail(new CQVSPlayer(1));
        m_pModule = new CQVSModule(CQelString("caltest"), 0);
        m_pModule->m_nDawnHour = 6;
        m_pModule->m_nDuskHour = 18;
    }
    void TearDown() override {
        delete m_pModule;
        ModuleTest::TearDown();
    }
    // Calendar day of a date (28-day months, 12-month years).
    static uint32_t Day(uint32_t year, uint32_t month, uint32_t day) {
        // Counts days from zero, so neighbouring dates differ by one: 1340/6/28 is (16080 + 5) *
        // 28 + 27 = 450407 and 1340/7/1 is 16086 * 28 = 450408.
        return (year * 12 + month - 1) * 28 + day - 1;
    }
    uint32_t Hour(uint32_t hour) { return hour * App()->m_pWorldTimer->m_nDayLengthMs / 24; }
    // Sets the module's calendar to the date, then updates it to the next one.
    uint32_t Flags(uint32_t y0, uint32_t m0, uint32_t d0, uint32_t h0, uint32_t y1, uint32_t m1, uint32_t d1,
                   uint32_t h1) {
        m_pModule->UpdateTime(Day(y0, m0, d0), Hour(h0), 0);
        // Drops what the starting update recorded, so that the flags returned come from the second
        // update.
        gRecord.timeFlags.clear();
        m_pModule->UpdateTime(Day(y1, m1, d1), Hour(h1), 1000);
        return gRecord.timeFlags.empty() ? 0 : gRecord.timeFlags.back();
    }
    CQVSModule* m_pModule = nullptr;
};

// The flags add up as bits: 1 for the day state, 2 for the hour, 4 for the day, 8 for the month
// and 16 for the year. Going from hour 5 to 6 passes from night to dawn, hence 1 | 2.
TEST_F(ModuleCalendarTest, ChangeFlags) {
    struct Case {
        const char* what;
        uint32_t from[4], to[4];
        uint32_t flags;
    } cases[] = {
        {"nothing", {1340, 3, 5, 10}, {1340, 3, 5, 10}, 0},
        {"hour", {1340, 3, 5, 10}, {1340, 3, 5, 11}, 2},
        {"dawn", {1340, 3, 5, 5}, {1340, 3, 5, 6}, 1 | 2},
        {"month end", {1340, 6, 28, 23}, {1340, 7, 1, 0}, 2 | 4 | 8},
        {"year end", {1340, 12, 28, 23}, {1341, 1, 1, 0}, 2 | 4 | 8 | 16},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Flags(c.from[0], c.from[1], c.from[2], c.from[3], c.to[0], c.to[1], c.to[2], c.to[3]),
                  c.flags)
            << c.what;
    }
    EXPECT_EQ(m_pModule->m_nCurrentYear, 1341u);
    EXPECT_EQ(m_pModule->m_nCurrentMonth, 1u);
}

// Elapsed time counts when the state before the update was dawn. The first update at hour 6 enters
// dawn and still gives 0, the next adds 250, and the one to hour 7 adds its 50 for 300 because it
// leaves dawn. At hour 8 the earlier state is day, so the time is back to 0.
TEST_F(ModuleCalendarTest, TransitionTimeGrowsWhileDawnOrDusk) {
    struct Step {
        uint32_t hour, elapsed, transition;
    } steps[] = {{5, 100, 0}, {6, 100, 0}, {6, 250, 250}, {7, 50, 300}, {8, 70, 0}};
    for (const Step& s : steps) {
        m_pModule->UpdateTime(Day(1340, 1, 1), Hour(s.hour), s.elapsed);
        EXPECT_EQ(m_pModule->m_nTransitionTime, s.transition) << "hour " << s.hour;
    }
}

}  // namespace
}  // namespace moduletest
