#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <vector>

#include "CWorldTimer.h"
#include "PVXPerformanceCounter.h"

namespace {

uint64_t g_microseconds = 0;
uint64_t TestCounter() {
    return g_microseconds;
}

class CWorldTimerTest : public testing::Test {
protected:
    void SetUp() override {
        g_microseconds = 987654321;
        PVX::SetPerformanceCounterSource(&TestCounter, 1000000);
    }
    void TearDown() override { PVX::SetPerformanceCounterSource(nullptr, 0); }

    struct Now {
        unsigned day, time;
        bool operator==(const Now& o) const { return day == o.day && time == o.time; }
    };
    static Now Read(const CWorldTimer& timer) {
        Now now{};
        timer.GetWorldTime(&now.day, &now.time);
        return now;
    }
};

TEST_F(CWorldTimerTest, NewTimerStartsOnTheOutOfRangeDefaults) {
    for (uint64_t start : {0ull, 987654321ull, 0x123456789abcdull}) {
        g_microseconds = start;
        CWorldTimer timer;
        unsigned day = 0, time = 0, year = 0, month = 0, dayOfMonth = 0;
        timer.GetWorldTime(&day, &time);
        EXPECT_EQ(day, 450381u) << start;
        EXPECT_EQ(time, 3296000u) << start;
        timer.ConvertFromCalendarDay(day, &year, &month, &dayOfMonth);
        EXPECT_EQ(year, 1340u);
        EXPECT_EQ(month, 6u);
        EXPECT_EQ(dayOfMonth, 2u);
        EXPECT_EQ(timer.m_nDayLengthMs, 7200000u);
        EXPECT_EQ(timer.m_nDayLengthS, 7200u);
        EXPECT_EQ(timer.GetSnapshotTime(), start);

        CWorldTimer other;
        other.SetWorldTime(40000, 13, 31, 24, 60, 60, 0, 0);
        unsigned d2 = 0, t2 = 0;
        other.GetWorldTime(&d2, &t2);
        EXPECT_EQ(d2, day);
        EXPECT_EQ(t2, time);
    }
}

TEST_F(CWorldTimerTest, MinutesPerHourSetTheDayLength) {
    const struct {
        unsigned char minutes;
        unsigned expectMinutes, ms, s;
    } cases[] = {{0, 5, 7200000, 7200}, {2, 2, 2880000, 2880}, {255, 255, 367200000, 367200}};
    CWorldTimer timer;
    for (const auto& c : cases) {
        timer.SetMinutesPerHour(c.minutes);
        EXPECT_EQ(timer.m_nMinutesPerHour, c.expectMinutes);
        EXPECT_EQ(timer.m_nDayLengthMs, c.ms);
        EXPECT_EQ(timer.m_nDayLengthS, c.s);
    }
}

TEST_F(CWorldTimerTest, CalendarArithmetic) {
    CWorldTimer timer;  // 7,200,000 ms a day
    const unsigned L = 7200000;
    const struct {
        unsigned d1, t1, d2, t2;
        int add;
        unsigned addDay, addTime;
        int sub;
        unsigned subDay, subTime;
        int cmp;
    } cases[] = {
        {1, 7000000, 0, 400000, 0, 2, 200000, 0, 1, 6600000, 1},
        {5, 100, 2, 200, 0, 7, 300, 0, 2, L - 100, 1},
        {2, 200, 5, 100, 0, 7, 300, -2, 0, 0, -1},
        {3, 50, 3, 50, 0, 6, 100, 0, 0, 0, 0},
        {1, L, 0, 0, -2, 0, 0, 0, 1, L, -2},  // a time at the day length is invalid
        {0, 0, 1, L, -2, 0, 0, 0, UINT32_MAX - 1, 0, -2},
    };
    for (const auto& c : cases) {
        unsigned d = 0, t = 0;
        EXPECT_EQ(timer.AddWorldTimes(c.d1, c.t1, c.d2, c.t2, &d, &t), c.add) << c.d1 << "," << c.t1;
        if (c.add == 0) {
            EXPECT_EQ(d, c.addDay);
            EXPECT_EQ(t, c.addTime);
        }
        d = t = 0;
        EXPECT_EQ(timer.SubtractWorldTimes(c.d1, c.t1, c.d2, c.t2, &d, &t), c.sub) << c.d1 << "," << c.t1;
        if (c.sub == 0) {
            EXPECT_EQ(d, c.subDay);
            EXPECT_EQ(t, c.subTime);
        }
        EXPECT_EQ(timer.CompareWorldTimes(c.d1, c.t1, c.d2, c.t2), c.cmp);
    }
}

TEST_F(CWorldTimerTest, TimeOfDayParts) {
    CWorldTimer timer;
    timer.SetMinutesPerHour(2);
    timer.SetWorldTime(1000, 3 * 120000 + 1 * 60000 + 7 * 1000 + 89, 0);
    EXPECT_EQ(timer.GetWorldTimeHour(), 3u);
    EXPECT_EQ(timer.GetWorldTimeMinute(), 1u);
    EXPECT_EQ(timer.GetWorldTimeSecond(), 7u);
    EXPECT_EQ(timer.GetWorldTimeMillisecond(), 89u);
    unsigned year = 0, month = 0, day = 0;
    timer.ConvertFromCalendarDay(11010048, &year, &month, &day);
    EXPECT_EQ(year, 1340u);
    timer.ConvertFromCalendarDay(11010047, &year, &month, &day);
    EXPECT_EQ(year, 32767u);
    EXPECT_EQ(month, 12u);
    EXPECT_EQ(day, 28u);
}

TEST_F(CWorldTimerTest, SnapshotsFollowScaleAndFixedRate) {
    const struct {
        int fixedOn, rate;
        float scale;
        uint64_t expectStep;
    } cases[] = {
        {0, 0, 1.0f, 1000000}, {0, 0, 0.5f, 500000}, {0, 0, 2.0f, 2000000},
        {1, 30, 1.0f, 33333},  {1, 30, 2.0f, 66666}, {1, 0, 1.0f, 0},  // a zero rate stands still
    };
    for (const auto& c : cases) {
        CWorldTimer timer;
        if (c.fixedOn) {
            timer.SetFixedSnapshotRate(1, c.rate);
            EXPECT_EQ(timer.GetSnapshotTime(), 0u);
        }
        timer.SetSnapshotScale(c.scale);
        timer.SetSnapshotTime();  // the fixed step ignores the counter
        uint64_t before = timer.GetSnapshotTime();
        g_microseconds += 1000000;
        timer.SetSnapshotTime();
        EXPECT_EQ(timer.GetSnapshotTime() - before, c.expectStep) << c.rate << " " << c.scale;
        EXPECT_EQ(timer.GetSnapshotTimeDifference(), c.expectStep);
    }
}

// The fixed rate ended (a replay's end), the next snapshot counts the time
// since the last fixed snapshot, not all the time the fixed rate ran.
TEST_F(CWorldTimerTest, TheFirstSnapshotAfterTheFixedRateCountsFromTheLastOne) {
    CWorldTimer timer;
    timer.SetFixedSnapshotRate(1, 30);
    for (int i = 0; i < 90; ++i) {
        g_microseconds += 1000000;
        timer.SetSnapshotTime();
    }
    const uint64_t fixedEnd = timer.GetSnapshotTime();
    timer.SetFixedSnapshotRate(0, 30);
    g_microseconds += 50000;
    timer.SetSnapshotTime();
    EXPECT_EQ(timer.GetSnapshotTime(), 50000u) << "the fixed rate ran to " << fixedEnd;
    EXPECT_EQ(timer.GetSnapshotTimeDifference(), 50000u);
}

// A step given ahead (a replay following a recorded frame) stands in for
// the time read or the fixed rate; the snapshots after it in the frame take
// nothing, and once it is cleared they count from the clock as read at the
// last of them.
TEST_F(CWorldTimerTest, AGivenStepStandsInForTheFramesSnapshots) {
    const struct {
        int fixedOn;
        uint64_t given, readAfter, expectAfter;
    } cases[] = {
        {0, 103333, 20000, 20000},
        {0, 0, 20000, 20000},
        {1, 83333, 20000, 33333},
    };
    for (const auto& c : cases) {
        CWorldTimer timer;
        if (c.fixedOn)
            timer.SetFixedSnapshotRate(1, 30);
        timer.SetSnapshotTime();
        const uint64_t before = timer.GetSnapshotTime();
        const uint64_t takenBefore = timer.GetStepsTaken();
        timer.SetNextSnapshotStep(c.given);
        g_microseconds += 5000000;
        timer.SetSnapshotTime();
        EXPECT_EQ(timer.GetSnapshotTime() - before, c.given) << c.given;
        EXPECT_EQ(timer.GetSnapshotTimeDifference(), c.given);
        g_microseconds += 10000;
        timer.SetSnapshotTime();
        EXPECT_EQ(timer.GetSnapshotTime() - before, c.given) << "a second snapshot of the frame";
        EXPECT_EQ(timer.GetStepsTaken() - takenBefore, c.given);
        timer.ClearNextSnapshotStep();
        g_microseconds += c.readAfter;
        timer.SetSnapshotTime();
        EXPECT_EQ(timer.GetSnapshotTimeDifference(), c.expectAfter) << c.given;
    }
}

// The steps taken count what the snapshots moved, not where copies and
// fixed-rate restarts put the clock: a frame's steps read back as taken.
TEST_F(CWorldTimerTest, StepsTakenCountOnlyTheSnapshots) {
    CWorldTimer timer;
    CWorldTimer other;
    timer.SetSnapshotTime();
    const uint64_t start = timer.GetStepsTaken();
    g_microseconds += 30000;
    timer.SetSnapshotTime();
    g_microseconds += 5000000;
    other.SetSnapshotTime();
    timer.ResetTimer(&other);
    timer.SetFixedSnapshotRate(1, 30);
    timer.SetSnapshotTime();
    EXPECT_EQ(timer.GetStepsTaken() - start, 30000u + 33333u);
}

TEST_F(CWorldTimerTest, PauseFreezesAndUnpauseResumes) {
    CWorldTimer timer;
    timer.SetWorldTime(10, 1000, 1);
    g_microseconds += 2000000;
    timer.SetSnapshotTime();
    EXPECT_TRUE((Read(timer) == Now{10, 3000}));

    timer.PauseWorldTimer();
    for (int i = 0; i < 3; ++i) {
        g_microseconds += 5000000;
        timer.SetSnapshotTime();
        EXPECT_TRUE((Read(timer) == Now{10, 3000}));
        EXPECT_EQ(timer.GetSnapshotTimeDifference(), 0u);
    }
    timer.UnpauseWorldTimer();
    EXPECT_TRUE((Read(timer) == Now{10, 3000}));
    g_microseconds += 1000000;
    timer.SetSnapshotTime();
    EXPECT_TRUE((Read(timer) == Now{10, 4000}));

    // Crossing midnight and back across a day boundary via the offsets.
    timer.SetWorldTime(10, 7199500, 0);
    g_microseconds += 1000000;
    timer.SetSnapshotTime();
    EXPECT_TRUE((Read(timer) == Now{11, 500}));

    CWorldTimer copy;
    copy.SetSnapshotScale(3.0f);
    copy.ResetTimer(&timer);
    EXPECT_TRUE((Read(copy) == Read(timer)));
    EXPECT_EQ(copy.m_nSnapshotScale, 100);
}

TEST_F(CWorldTimerTest, TimeDifferenceLeavesWholeDaysOut) {
    CWorldTimer timer;
    timer.SetWorldTime(20, 5000, 0);
    EXPECT_EQ(timer.GetTimeDifferenceFromWorldTime(18, 1000), 4000u);
    EXPECT_EQ(timer.GetTimeDifferenceFromWorldTime(19, 6000), 7199000u);
    EXPECT_EQ(timer.GetTimeDifferenceFromWorldTime(20, 6000), 0u);
}

TEST_F(CWorldTimerTest, TotalDifferenceCountsWholeDays) {
    CWorldTimer timer;  // 7,200,000 ms a day
    EXPECT_EQ(timer.GetTotalMsDifference(20, 5000, 18, 1000), 2 * 7200000ull + 4000);
    EXPECT_EQ(timer.GetTotalMsDifference(20, 5000, 19, 6000), 7199000ull);
    EXPECT_EQ(timer.GetTotalMsDifference(20, 5000, 20, 5000), 0ull);
    EXPECT_EQ(timer.GetTotalMsDifference(20, 5000, 20, 6000), 0ull) << "an earlier time gives 0";
    EXPECT_EQ(timer.GetTotalMsDifference(0xFFFFFFFF, 0, 0, 0), 0xFFFFFFFFull * 7200000ull);
}

TEST_F(CWorldTimerTest, TotalMsSinceCountsWholeDaysAndHoldsAt32Bits) {
    CWorldTimer timer;
    timer.SetWorldTime(20, 5000, 0);
    EXPECT_EQ(timer.GetTotalMsSince(18, 1000), 2 * 7200000u + 4000);
    EXPECT_EQ(timer.GetTotalMsSince(20, 6000), 0u) << "a later time gives 0";
    timer.SetWorldTime(1000, 0, 0);
    EXPECT_EQ(timer.GetTotalMsSince(0, 0), UINT32_MAX) << "1000 days do not fit 32 bits";
}

TEST_F(CWorldTimerTest, SecondsToCalendar) {
    CWorldTimer timer;  // 7,200 s a day
    const struct {
        float seconds;
        unsigned days, timeOfDay;
    } cases[] = {
        {0.0f, 0, 0},
        {7199.5f, 0, 7199500},
        {7200.0f, 1, 0},
        {14400.25f, 2, 250},
        {-5.0f, 0, 0},
        {1e30f, 0xFFFFFFFFu, 0},  // no endless subtraction on huge values
        {1e12f, 138888888, 2304000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(timer.GetCalendarDayFromSeconds(c.seconds), c.days) << c.seconds;
        if (c.seconds < 1e20f) {
            EXPECT_EQ(timer.GetTimeOfDayFromSeconds(c.seconds), c.timeOfDay) << c.seconds;
        }
    }
}

TEST_F(CWorldTimerTest, AdvanceToTimeMovesToTheNextMatchingMoment) {
    const unsigned H = 300000;  // one game hour at 5 minutes per hour
    const struct {
        unsigned year, month, day, hour;
        int toHour, toMinute;
        unsigned expectYear, expectMonth, expectDay, expectTime;
    } cases[] = {
        {1340, 3, 10, 7, 6, 0, 1340, 3, 11, 6 * H},
        {1340, 3, 10, 5, 6, 0, 1340, 3, 10, 6 * H},
        {1340, 3, 10, 6, 6, 0, 1340, 3, 10, 6 * H},    // equal time: the date stays
        {1340, 12, 28, 7, 6, 0, 1341, 1, 1, 6 * H},    // across 28/12 into the next year
        {1340, 5, 28, 7, 6, 0, 1340, 6, 1, 6 * H},     // across a month end
        {1340, 5, 28, 1, 54, 0, 1340, 6, 2, 6 * H},    // 54 hours carry two days
        {1340, 5, 26, 1, 123, 0, 1340, 6, 3, 3 * H},   // five days across a 28-day month's end
        {1340, 12, 27, 1, 102, 0, 1341, 1, 3, 6 * H},  // four days into the next year
        {1340, 12, 27, 1, 6, 90, 1340, 12, 27, 7 * H + 30 * 60000},
        {32000, 12, 28, 7, 6, 0, 32000, 12, 28, 7 * H},  // past the last year: unchanged
    };
    for (const auto& c : cases) {
        CWorldTimer timer;
        timer.SetWorldTime(c.year, c.month, c.day, c.hour, 0, 0, 0, 0);
        timer.AdvanceToTime(c.toHour, c.toMinute, 0, 0);
        unsigned day = 0, time = 0, year = 0, month = 0, dayOfMonth = 0;
        timer.GetWorldTime(&day, &time);
        timer.ConvertFromCalendarDay(day, &year, &month, &dayOfMonth);
        EXPECT_EQ(year, c.expectYear) << c.month << "/" << c.day << " " << c.hour;
        EXPECT_EQ(month, c.expectMonth) << c.month << "/" << c.day << " " << c.hour;
        EXPECT_EQ(dayOfMonth, c.expectDay) << c.month << "/" << c.day << " " << c.hour;
        EXPECT_EQ(time, c.expectTime) << c.month << "/" << c.day << " " << c.hour;
    }

    CWorldTimer timer;
    unsigned before = 0, after = 0, t = 0;
    timer.GetWorldTime(&before, &t);
    timer.AdvanceToTime(-1, 0, 0, 0);
    timer.GetWorldTime(&after, &t);
    EXPECT_EQ(after, before);
    EXPECT_EQ(t, 3296000u);
}

// Two runs of the same frames read the clock at different microseconds.
// A timer moved by the frames' steps counts the world time's milliseconds
// from its setting: the same steps turn them over alike, and so a heartbeat
// counted in world milliseconds comes in the same frame, whatever the
// clock read when the world time was set (before that the clock may have
// taken steps of its own, a load's). A timer whose clock is set to the
// recorded readings turns them over with the readings' milliseconds,
// wherever its world time was set.
TEST_F(CWorldTimerTest, TheSameFramesTurnTheWorldTimeAlikeWhateverTheClockReadAtItsSetting) {
    const uint64_t steps[] = {33333, 16667, 999, 1, 40210, 33333, 33334, 500, 499, 1001, 33333, 29000, 33333};
    const unsigned kHeartbeatMs = 158;
    const struct {
        uint64_t start, ownStep;
    } runs[] = {
        {987654000, 0}, {987654321, 0}, {987654999, 0}, {5000999, 123457}, {777, 0}, {42424242, 68},
    };
    for (int msFromSetting : {1, 0}) {
        std::vector<unsigned> firstTimes;
        std::vector<size_t> firstBeats;
        for (const auto& r : runs) {
            g_microseconds = r.start;
            CWorldTimer timer(msFromSetting);
            if (msFromSetting) {
                // Its first setting is the new timer's.
                const Now made = Read(timer);
                timer.SetNextSnapshotStep(33333);
                timer.SetSnapshotTime();
                timer.ClearNextSnapshotStep();
                EXPECT_EQ(Read(timer).time - made.time, 33u) << r.start;
            }
            g_microseconds += r.ownStep;
            timer.SetSnapshotTime();
            g_microseconds += r.ownStep / 2;
            timer.SetWorldTime(10, 0, 1);
            // The recorded readings, a whole millisecond on from the
            // setting's.
            uint64_t reading = timer.GetSnapshotTime() / 1000 * 1000 + 1000;
            const Now set = Read(timer);
            unsigned beatDay = set.day, beatTime = set.time;
            std::vector<unsigned> times;
            std::vector<size_t> beats;
            for (size_t i = 0; i < std::size(steps); ++i) {
                reading += steps[i];
                if (msFromSetting) {
                    timer.SetNextSnapshotStep(steps[i]);
                    // The clock read in the frame counts for nothing.
                    g_microseconds += 7 + 1000 * i;
                    timer.SetSnapshotTime();
                    timer.ClearNextSnapshotStep();
                } else {
                    timer.m_nSnapshotTime = reading;
                }
                const Now now = Read(timer);
                times.push_back(now.time - set.time);
                if (timer.GetTotalMsSince(beatDay, beatTime) >= kHeartbeatMs) {
                    beats.push_back(i);
                    beatDay = now.day;
                    beatTime = now.time;
                }
            }
            if (firstTimes.empty()) {
                firstTimes = times;
                firstBeats = beats;
            }
            EXPECT_EQ(times, firstTimes) << msFromSetting << " " << r.start;
            EXPECT_EQ(beats, firstBeats) << msFromSetting << " " << r.start;
        }
        EXPECT_EQ(firstTimes[0], msFromSetting ? 33u : 34u);
        EXPECT_EQ(firstBeats, std::vector<size_t>{msFromSetting ? 7u : 6u});
    }
}

}  // namespace
