/*
 * Replaces the performance counter with a variable, so that the microsecond and millisecond timers
 * can be checked as exact differences at several counter frequencies.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "CQelTimers.h"
#include "PVXPerformanceCounter.h"

namespace {

uint64_t g_counter = 0;
uint64_t TestCounter() {
    return g_counter;
}

TEST(CQelTimers, FollowTheCounterAtItsFrequency) {
    struct Case {
        uint64_t frequency;
        uint64_t start;
        uint64_t step;
        uint64_t expectMicroseconds;
        uint32_t expectMilliseconds;
    };
    const Case cases[] = {
        {1000000, 5, 1000000, 1000000, 1000},
        {1000, 0, 1000, 1000000, 1000},
        {3, 0, 7, 2333333, 2333},  // fractions of a count are truncated
    };
    for (const Case& c : cases) {
        PVX::SetPerformanceCounterSource(&TestCounter, c.frequency);
        g_counter = c.start;
        CQelTimers timers;
        uint64_t high = timers.GetHighResolutionTimer();
        uint32_t low = timers.GetLowResolutionTimer();
        g_counter += c.step;
        // Seven counts at 3 per second are 7 * 1000000 / 3 = 2333333 microseconds.
        EXPECT_EQ(timers.GetHighResolutionTimer() - high, c.expectMicroseconds) << c.frequency;
        EXPECT_EQ(timers.GetLowResolutionTimer() - low, c.expectMilliseconds) << c.frequency;
    }
    // The source stays set beyond the loop, so later tests would go on reading g_counter without
    // this.
    PVX::SetPerformanceCounterSource(nullptr, 0);
}

}  // namespace
