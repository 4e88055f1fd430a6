/*
 * Turns a running count of microseconds, the snapshot time, into a world date made of a calendar
 * day and milliseconds within that day. SetSnapshotTime moves the count on by a given step, a
 * fixed rate or the real clock; SetWorldTime stores the offsets between the count and a chosen
 * date, and GetWorldTime adds them back. Between snapshots the date therefore stands still. World
 * hours last m_nMinutesPerHour real minutes, so the day length behind nearly all the arithmetic
 * must be set before a date is.
 */
#include "CWorldTimer.h"

#include <cmath>
#include <cstdint>

#include "CQelTimers.h"

namespace {

const unsigned kDaysPerYear = 336;
const unsigned kDaysPerMonth = 28;
const unsigned kMonthsPerYear = 12;
const unsigned kMsPerMinute = 60000;
const unsigned kLastYear = 32000;
const unsigned kDefaultYear = 1340;

uint64_t HighResolutionNow() {
    CQelTimers timers;
    return timers.GetHighResolutionTimer();
}

}  // namespace

CWorldTimer::CWorldTimer(int msFromSetting)
    : m_bFixedRateOn(0),
      m_nFixedRate(0),
      m_nSnapshotScale(100),
      m_nSnapshotTime(0),
      m_nPrevSnapshotTime(0),
      m_nLastReading(0),
      m_bPaused(0),
      m_nPausedDay(0),
      m_nPausedTime(0),
      m_nDayOffset(0),
      m_nTimeOffset(0),
      m_nMinutesPerHour(0),
      m_bMsFromSetting(msFromSetting ? 1 : 0),
      m_nBaseUs(0),
      m_nDayLengthMs(0),
      m_nDayLengthS(0),
      m_nStepState(kNoGivenStep),
      m_nNextStep(0),
      m_nStepsTaken(0) {
    // The day length has to exist first, as SetWorldTime divides by it. Equal snapshot times make
    // the first difference 0.
    SetMinutesPerHour(5);
    m_nSnapshotTime = m_nPrevSnapshotTime = m_nLastReading = HighResolutionNow();
    SetWorldTime(kDefaultYear, 6, 1, 23, 59, 56, 0, 0);
}

// A day is 24 hours of this many minutes: 5 gives 7200000 ms or 7200 s. The offsets are not
// recomputed, so a date set earlier reads differently after a change.
void CWorldTimer::SetMinutesPerHour(unsigned char minutes) {
    m_nMinutesPerHour = minutes == 0 ? 5 : minutes;
    m_nDayLengthMs = m_nMinutesPerHour * 1440000u;
    m_nDayLengthS = m_nMinutesPerHour * 1440u;
}

void CWorldTimer::SetSnapshotTime() {
    // Adds up the steps themselves, so the total carries on when SetFixedSnapshotRate or
    // ResetTimer replaces the snapshot time.
    const uint64_t before = m_nSnapshotTime;
    TakeSnapshotStep();
    m_nStepsTaken += m_nSnapshotTime - before;
}

void CWorldTimer::TakeSnapshotStep() {
    m_nPrevSnapshotTime = m_nSnapshotTime;
    // A given step outranks both the fixed rate and the clock. It is added once; a further
    // snapshot with no new step adds 0.
    if (m_nStepState != kNoGivenStep) {
        // Read although unused here, so that a later clock-driven snapshot does not count this
        // time as well.
        m_nLastReading = HighResolutionNow();
        m_nSnapshotTime += m_nStepState == kStepGiven ? m_nNextStep : 0;
        m_nStepState = kStepTaken;
        return;
    }
    if (m_bFixedRateOn) {
        // The clock is still read, so that the first snapshot after the
        // fixed rate ends counts from the last one, not from the start.
        m_nLastReading = HighResolutionNow();
        // A rate of 0 would divide by zero; the snapshot then stands still.
        if (m_nFixedRate != 0) {
            // The scale is a percentage. Rate 30 gives 33333 microseconds at scale 100 and 16666
            // at scale 50, fractions dropped.
            int64_t step = (static_cast<int64_t>(1000000 / m_nFixedRate) * m_nSnapshotScale) / 100;
            m_nSnapshotTime += static_cast<uint64_t>(step);
        }
        return;
    }
    uint64_t now = HighResolutionNow();
    // At scale 150, 10000 microseconds of real time move the snapshot by 15000.
    m_nSnapshotTime +=
        ((now - m_nLastReading) * static_cast<uint64_t>(static_cast<int64_t>(m_nSnapshotScale))) / 100;
    m_nLastReading = now;
}

void CWorldTimer::SetNextSnapshotStep(uint64_t step) {
    m_nNextStep = step;
    m_nStepState = kStepGiven;
}

uint64_t CWorldTimer::GetSnapshotTimeDifference() const {
    // Snapshots go on while paused; only the reported difference is held at 0.
    return m_bPaused ? 0 : m_nSnapshotTime - m_nPrevSnapshotTime;
}

// Restarts the count at 0 but keeps the day and time offsets, so the date falls back by the time
// dropped until SetWorldTime is called again.
void CWorldTimer::SetFixedSnapshotRate(int on, int rate) {
    m_bFixedRateOn = on;
    m_nFixedRate = rate;
    m_nSnapshotTime = 0;
    m_nPrevSnapshotTime = 0;
    m_nBaseUs = 0;
}

void CWorldTimer::SetSnapshotScale(float factor) {
    // Kept as a whole percentage, cut off toward zero: 1.5 becomes 150 and 0.256 becomes 25.
    m_nSnapshotScale = static_cast<int32_t>(factor * 100.0f);
}

void CWorldTimer::SetWorldTime(unsigned day, unsigned time, int snapshotFirst) {
    if (snapshotFirst == 1) {
        SetSnapshotTime();
    }
    // Keeps the part of a millisecond already run, so that milliseconds count from the moment of
    // setting. Set at 12345678, the base is 678 and the next millisecond comes at 12346678; with a
    // base of 0 it would come at 12346000.
    m_nBaseUs = m_bMsFromSetting ? static_cast<uint16_t>(m_nSnapshotTime % 1000) : 0;
    uint64_t ms = m_nSnapshotTime / 1000;
    m_nDayOffset = day - static_cast<uint32_t>(ms / m_nDayLengthMs);
    // May wrap below zero when the chosen time is earlier in the day than the count; GetWorldTime
    // undoes the wrap.
    m_nTimeOffset = time - static_cast<uint32_t>(ms % m_nDayLengthMs);
}

void CWorldTimer::SetWorldTime(unsigned year, unsigned month, unsigned day, unsigned hour, unsigned minute,
                               unsigned second, unsigned ms, int snapshotFirst) {
    // Parts out of range fall back to the constructor's date: 140 days is month 6, and the hour,
    // minute and second become 23, 59 and 56.
    unsigned calendarDay = (year > kLastYear ? kDefaultYear : year) * kDaysPerYear +
                           (month >= 1 && month <= kMonthsPerYear ? (month - 1) * kDaysPerMonth : 140) +
                           (day >= 1 && day <= kDaysPerMonth ? day - 1 : 0);
    // Minutes up to 59 are taken whatever the hour's length, so the sum can pass a day. With
    // 5-minute hours 23:59:56 makes 10496000 ms; GetWorldTime carries one day of 7200000 and
    // reports 3296000.
    unsigned time = ms +
                    (hour < 24 ? hour * m_nMinutesPerHour * kMsPerMinute : m_nMinutesPerHour * 1380000u) +
                    (minute < 60 ? minute * kMsPerMinute : 3540000u) + (second < 60 ? second * 1000 : 56000u);
    SetWorldTime(calendarDay, time, snapshotFirst);
}

void CWorldTimer::GetWorldTime(unsigned* day, unsigned* time) const {
    uint32_t d;
    uint32_t t;
    if (m_bPaused) {
        d = m_nPausedDay;
        t = m_nPausedTime;
    } else {
        // A clock set back below the base (to 0) is a millisecond short of
        // it.
        const bool belowBase = m_nSnapshotTime < m_nBaseUs;
        uint64_t ms = belowBase ? 0 : (m_nSnapshotTime - m_nBaseUs) / 1000;
        d = static_cast<uint32_t>(ms / m_nDayLengthMs) + m_nDayOffset;
        t = static_cast<uint32_t>(ms % m_nDayLengthMs) + m_nTimeOffset - (belowBase ? 1u : 0u);
        // A time above the largest value less a day is a wrapped negative.
        while (t > UINT32_MAX - m_nDayLengthMs) {
            --d;
            t += m_nDayLengthMs;
        }
        d += t / m_nDayLengthMs;
        t %= m_nDayLengthMs;
    }
    if (day != nullptr) {
        *day = d;
    }
    if (time != nullptr) {
        *time = t;
    }
}

unsigned CWorldTimer::GetWorldTimeHour() const {
    unsigned t = 0;
    GetWorldTime(nullptr, &t);
    // Real minutes divided by the hour's length: 3296000 ms is 54 minutes, which at 5 per hour is
    // hour 10, with minute 4 left over.
    return t / kMsPerMinute / m_nMinutesPerHour;
}

unsigned CWorldTimer::GetWorldTimeMinute() const {
    unsigned t = 0;
    GetWorldTime(nullptr, &t);
    return t / kMsPerMinute % m_nMinutesPerHour;
}

unsigned CWorldTimer::GetWorldTimeSecond() const {
    unsigned t = 0;
    GetWorldTime(nullptr, &t);
    return t / 1000 % 60;
}

unsigned CWorldTimer::GetWorldTimeMillisecond() const {
    unsigned t = 0;
    GetWorldTime(nullptr, &t);
    return t % 1000;
}

// Day 450380 gives year 1340, month 6, day 1. Years from 32768 on are replaced by the default,
// while month and day still come from the number given. Null outputs are skipped.
void CWorldTimer::ConvertFromCalendarDay(unsigned day, unsigned* year, unsigned* month,
                                         unsigned* dayOfMonth) const {
    if (year != nullptr) {
        *year = day >= 32768u * kDaysPerYear ? kDefaultYear : day / kDaysPerYear;
    }
    if (month != nullptr) {
        *month = day / kDaysPerMonth % kMonthsPerYear + 1;
    }
    if (dayOfMonth != nullptr) {
        *dayOfMonth = day % kDaysPerMonth + 1;
    }
}

void CWorldTimer::ConvertFromTimeOfDay(unsigned t, unsigned* hour, unsigned* minute, unsigned* second,
                                       unsigned* ms) const {
    if (hour != nullptr) {
        *hour = t / kMsPerMinute / m_nMinutesPerHour;
    }
    if (minute != nullptr) {
        *minute = t / kMsPerMinute % m_nMinutesPerHour;
    }
    if (second != nullptr) {
        *second = t / 1000 % 60;
    }
    if (ms != nullptr) {
        *ms = t % 1000;
    }
}

int CWorldTimer::AddWorldTimes(unsigned d1, unsigned t1, unsigned d2, unsigned t2, unsigned* d,
                               unsigned* t) const {
    // With both times below a day, the sum holds at most one extra day, so a single carry is
    // enough. On -2 the outputs are not written.
    if (t1 >= m_nDayLengthMs || t2 >= m_nDayLengthMs) {
        return -2;
    }
    unsigned day = d1 + d2;
    unsigned time = t1 + t2;
    if (time >= m_nDayLengthMs) {
        ++day;
        time -= m_nDayLengthMs;
    }
    *d = day;
    *t = time;
    return 0;
}

int CWorldTimer::SubtractWorldTimes(unsigned d1, unsigned t1, unsigned d2, unsigned t2, unsigned* d,
                                    unsigned* t) const {
    if (CompareWorldTimes(d1, t1, d2, t2) == -1) {
        return -2;
    }
    unsigned day = d1 - d2;
    unsigned time = t1 - t2;
    // Borrows a day: with a day of 7200000 ms, day 10 at 1000 less day 9 at 5000 is 0 days and
    // 7196000 ms.
    if (t1 < t2) {
        --day;
        time += m_nDayLengthMs;
    }
    *d = day;
    *t = time;
    return 0;
}

// An end earlier than the start gives 0, never a wrapped value. The product is 64-bit because 597
// days of 7200000 ms already exceed 32 bits.
uint64_t CWorldTimer::GetTotalMsDifference(unsigned d1, unsigned t1, unsigned d2, unsigned t2) const {
    unsigned days = 0;
    unsigned ms = 0;
    if (SubtractWorldTimes(d1, t1, d2, t2, &days, &ms) != 0) {
        return 0;
    }
    return static_cast<uint64_t>(days) * m_nDayLengthMs + ms;
}

uint32_t CWorldTimer::GetTotalMsSince(unsigned day, unsigned time) const {
    unsigned nowDay = 0;
    unsigned now = 0;
    GetWorldTime(&nowDay, &now);
    const uint64_t diff = GetTotalMsDifference(nowDay, now, day, time);
    // Long spans stop at the largest 32-bit value instead of wrapping to a short one.
    return diff > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(diff);
}

// Gives 1, 0 or -1 for later, equal or earlier, and -2 when either time is not below the day
// length.
int CWorldTimer::CompareWorldTimes(unsigned d1, unsigned t1, unsigned d2, unsigned t2) const {
    if (t1 >= m_nDayLengthMs || t2 >= m_nDayLengthMs) {
        return -2;
    }
    if (d1 != d2) {
        return d1 > d2 ? 1 : -1;
    }
    if (t1 != t2) {
        return t1 > t2 ? 1 : -1;
    }
    return 0;
}

unsigned CWorldTimer::GetTimeDifferenceFromWorldTime(unsigned day, unsigned time) const {
    unsigned nowDay = 0;
    unsigned nowTime = 0;
    GetWorldTime(&nowDay, &nowTime);
    unsigned d = 0;
    unsigned t = 0;
    if (SubtractWorldTimes(nowDay, nowTime, day, time, &d, &t) != 0) {
        return 0;
    }
    // Only the part below a day is returned: a gap of 2 days and 500 ms gives 500.
    return t;
}

void CWorldTimer::PauseWorldTimer() {
    if (m_bPaused) {
        return;
    }
    // Must run before the flag is set, since a paused GetWorldTime returns these very fields. The
    // early return keeps a second pause from moving the frozen date.
    GetWorldTime(&m_nPausedDay, &m_nPausedTime);
    m_bPaused = 1;
}

void CWorldTimer::UnpauseWorldTimer() {
    if (!m_bPaused) {
        return;
    }
    // Ties the frozen date to the present snapshot, so the time spent paused never shows in the
    // world date.
    SetWorldTime(m_nPausedDay, m_nPausedTime, 0);
    m_bPaused = 0;
}

void CWorldTimer::ResetTimer(const CWorldTimer* other) {
    if (other == nullptr || other == this) {
        return;
    }
    m_bFixedRateOn = other->m_bFixedRateOn;
    m_nFixedRate = other->m_nFixedRate;
    m_nSnapshotTime = other->m_nSnapshotTime;
    m_nPrevSnapshotTime = other->m_nPrevSnapshotTime;
    m_bPaused = other->m_bPaused;
    m_nPausedDay = other->m_nPausedDay;
    m_nPausedTime = other->m_nPausedTime;
    m_nDayOffset = other->m_nDayOffset;
    m_nTimeOffset = other->m_nTimeOffset;
    m_nBaseUs = other->m_nBaseUs;
    m_nMinutesPerHour = other->m_nMinutesPerHour;
    m_nDayLengthMs = other->m_nDayLengthMs;
    m_nDayLengthS = other->m_nDayLengthS;
    // The scale is not taken over but goes back to normal speed. The last clock reading and any
    // given step also remain this timer's own.
    m_nSnapshotScale = 100;
}

// Whole days are counted by division rather than repeated subtraction: the
// two agree, and subtraction stops making progress once seconds outgrow the
// float's precision.
unsigned CWorldTimer::GetCalendarDayFromSeconds(float seconds) const {
    const double dayLength = m_nDayLengthS;
    // Written as a negated test so that NaN gives 0 too, along with negative values and anything
    // under a day.
    if (!(seconds >= dayLength)) {
        return 0;
    }
    double days = std::floor(static_cast<double>(seconds) / dayLength);
    return days >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<unsigned>(days);
}

unsigned CWorldTimer::GetTimeOfDayFromSeconds(float seconds) const {
    // Infinity is refused because fmod would return NaN, which has no defined conversion to
    // unsigned. For 15000 s and a day of 7200 s the rest is 600 s, or 600000 ms.
    if (!(seconds >= 0.0f) || std::isinf(seconds)) {
        return 0;
    }
    float rest = std::fmod(seconds, static_cast<float>(m_nDayLengthS));
    return static_cast<unsigned>(rest * 1000.0f);
}

// Moves forward to the next moment with the given time of day; negative parts leave the clock
// alone. Parts that are too large carry upward, so hour 25 means hour 1 a day later.
void CWorldTimer::AdvanceToTime(int hour, int minute, int second, int ms) {
    if (hour < 0 || minute < 0 || second < 0 || ms < 0) {
        return;
    }
    unsigned day = 0;
    unsigned now = 0;
    GetWorldTime(&day, &now);
    uint64_t year = day / kDaysPerYear;
    uint64_t month = day / kDaysPerMonth % kMonthsPerYear + 1;
    uint64_t dayOfMonth = day % kDaysPerMonth + 1;

    // 64-bit so that large parts carry without overflowing.
    uint64_t s = static_cast<uint64_t>(second) + static_cast<uint64_t>(ms) / 1000;
    uint64_t m = static_cast<uint64_t>(minute) + s / 60;
    uint64_t h = static_cast<uint64_t>(hour) + m / 60;
    uint64_t carry = h / 24;
    uint64_t target = static_cast<uint64_t>(ms) % 1000 + h % 24 * m_nMinutesPerHour * kMsPerMinute +
                      m % 60 * kMsPerMinute + s % 60 * 1000;
    // A time already gone by today means tomorrow: at 3296000 ms with 5-minute hours, hour 9 is
    // 2700000, so one day is added. A target equal to now adds none.
    if (carry == 0 && target < now && target < m_nDayLengthMs) {
        carry = 1;
    }

    if (carry != 0) {
        // Counts days from 0 so that division carries cleanly: day 28 of month 12 plus 1 gives
        // index 28, hence month 13 and day 1, which becomes month 1 of the next year.
        uint64_t dayIndex = dayOfMonth - 1 + carry;
        month += dayIndex / kDaysPerMonth;
        dayOfMonth = dayIndex % kDaysPerMonth + 1;
        year += (month - 1) / kMonthsPerYear;
        month = (month - 1) % kMonthsPerYear + 1;
        // A carry past the last year leaves the clock unchanged, whereas without a carry such a
        // year is replaced by the default.
        if (year > kLastYear) {
            return;
        }
    } else if (year > kLastYear) {
        year = kDefaultYear;
    }
    unsigned newDay =
        static_cast<unsigned>(year * kDaysPerYear + (month - 1) * kDaysPerMonth + dayOfMonth - 1);
    SetWorldTime(newDay, static_cast<unsigned>(target), 0);
}
