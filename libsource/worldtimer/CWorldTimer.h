#pragma once
#include <cstdint>

// The game world's clock. Snapshots taken once per frame turn the
// microsecond clock into world time (scaled by a game-speed percentage, or
// advanced by a fixed step per snapshot); a calendar time sits on top: a day
// count from year 0 (28-day months, 12-month years) and a time of day in
// milliseconds, with game hours of a configurable number of real minutes.
// All calendar arithmetic is unsigned 32-bit and wraps.
class CWorldTimer {
public:
    // For msFromSetting see m_bMsFromSetting.
    CWorldTimer() : CWorldTimer(0) {}
    explicit CWorldTimer(int msFromSetting);

    // 0 means 5. The offsets are not adjusted.
    void SetMinutesPerHour(unsigned char minutes);
    void SetSnapshotTime();
    uint64_t GetSnapshotTime() const { return m_nSnapshotTime; }
    // 0 while paused.
    uint64_t GetSnapshotTimeDifference() const;
    // Also resets the snapshot times to 0.
    void SetFixedSnapshotRate(int on, int rate);
    void SetSnapshotScale(float factor);
    // A replay following the steps a recorded frame took: the next
    // snapshot moves the clock on by the given microseconds instead of the
    // time read, the snapshots after it by nothing, until
    // ClearNextSnapshotStep. The clock is still read, so that the
    // snapshots after that count from it.
    void SetNextSnapshotStep(uint64_t step);
    void ClearNextSnapshotStep() { m_nStepState = kNoGivenStep; }
    // The microseconds all snapshots have moved the clock on by, counted
    // on through pauses, copies and resets (a frame's steps are the
    // difference of two readings).
    uint64_t GetStepsTaken() const { return m_nStepsTaken; }

    void SetWorldTime(unsigned day, unsigned time, int snapshotFirst);
    // Out-of-range parts are replaced: year 1340, month 6, day 1, hour 23,
    // minute 59, second 56; ms is taken as given.
    void SetWorldTime(unsigned year, unsigned month, unsigned day, unsigned hour, unsigned minute,
                      unsigned second, unsigned ms, int snapshotFirst);
    void GetWorldTime(unsigned* day, unsigned* time) const;
    unsigned GetWorldTimeHour() const;
    unsigned GetWorldTimeMinute() const;
    unsigned GetWorldTimeSecond() const;
    unsigned GetWorldTimeMillisecond() const;

    void ConvertFromCalendarDay(unsigned day, unsigned* year, unsigned* month, unsigned* dayOfMonth) const;
    void ConvertFromTimeOfDay(unsigned t, unsigned* hour, unsigned* minute, unsigned* second,
                              unsigned* ms) const;

    // -2 for a time of day not below the day length, else 0.
    int AddWorldTimes(unsigned d1, unsigned t1, unsigned d2, unsigned t2, unsigned* d, unsigned* t) const;
    // -2 when (d1, t1) is earlier than (d2, t2), else 0.
    int SubtractWorldTimes(unsigned d1, unsigned t1, unsigned d2, unsigned t2, unsigned* d,
                           unsigned* t) const;
    // Milliseconds from (d2, t2) to (d1, t1) with the whole days counted in;
    // 0 when (d1, t1) is the earlier time. Elapsed times read this, never the
    // millisecond part of SubtractWorldTimes alone.
    uint64_t GetTotalMsDifference(unsigned d1, unsigned t1, unsigned d2, unsigned t2) const;
    // 1 later, -1 earlier, 0 equal; -2 for a time not below the day length.
    int CompareWorldTimes(unsigned d1, unsigned t1, unsigned d2, unsigned t2) const;
    // Milliseconds of now minus the given time, whole days left out; 0 when
    // the given time is later.
    unsigned GetTimeDifferenceFromWorldTime(unsigned day, unsigned time) const;
    // Milliseconds from the given time to now with the whole days counted in,
    // held at the largest 32-bit value; 0 when the given time is later.
    uint32_t GetTotalMsSince(unsigned day, unsigned time) const;

    void PauseWorldTimer();
    void UnpauseWorldTimer();
    // Takes over the other's clock and calendar; the scale returns to 100
    // and the last reading stays this timer's own.
    void ResetTimer(const CWorldTimer* other);

    unsigned GetCalendarDayFromSeconds(float seconds) const;
    unsigned GetTimeOfDayFromSeconds(float seconds) const;
    // Moves forward to the next moment with the given time of day; larger
    // parts carry into the next (hours into days).
    void AdvanceToTime(int hour, int minute, int second, int ms);

    int32_t m_bFixedRateOn;
    int32_t m_nFixedRate;          // snapshots per second
    int32_t m_nSnapshotScale;      // percent of real time
    uint64_t m_nSnapshotTime;      // world clock, µs
    uint64_t m_nPrevSnapshotTime;  // µs
    uint64_t m_nLastReading;       // high-resolution timer at the last real-time snapshot, µs
    int32_t m_bPaused;
    uint32_t m_nPausedDay;
    uint32_t m_nPausedTime;
    uint32_t m_nDayOffset;
    uint32_t m_nTimeOffset;
    uint8_t m_nMinutesPerHour;
    // A timer whose clock moves only by the steps its snapshots take counts
    // the world time's milliseconds from the clock's reading when the world
    // time was set, so that the same steps turn them over alike whatever
    // microsecond the clock stood at then. Otherwise (0) they turn over
    // with the clock's own milliseconds, for a timer whose clock is set to
    // given readings.
    uint8_t m_bMsFromSetting;
    // The microseconds past the whole millisecond they count from.
    uint16_t m_nBaseUs;
    uint32_t m_nDayLengthMs;
    uint32_t m_nDayLengthS;
    enum { kNoGivenStep, kStepGiven, kStepTaken };
    int32_t m_nStepState;
    uint64_t m_nNextStep;    // µs
    uint64_t m_nStepsTaken;  // µs

private:
    // The snapshot's move of the clock: the given step, the fixed rate's
    // or the time read.
    void TakeSnapshotStep();
};
