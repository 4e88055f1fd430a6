#pragma once
#include <cstdint>

// One vibration motor's magnitude curve: magnitudes at key times (seconds,
// ascending), linear between keys. The segment hint keeps where the last
// lookup ended, so a curve played forward is walked once rather than
// searched from its start every frame.
class CQVRumbleMotorData {
public:
    CQVRumbleMotorData();
    ~CQVRumbleMotorData();
    CQVRumbleMotorData(const CQVRumbleMotorData& other);
    CQVRumbleMotorData& operator=(const CQVRumbleMotorData& other);

    // Replaces the keys with copies of count pairs; 0 (keys unchanged) when
    // count is negative, a value is not finite or the times do not ascend.
    int SetKeys(const float* times, const float* magnitudes, int count);
    // The magnitude at the time; 0 without keys, before the first key, at or
    // past the end of a curve that does not loop, and for a looping curve
    // whose last key time is 0 or less (it cannot be wrapped).
    float GetMagnitude(float time, int looping);
    // The last key time; 0 without keys.
    float GetEndTime() const;

    float* m_pMagnitudes;
    float* m_pTimes;
    int32_t m_nCount;
    int32_t m_nSegmentHint;

private:
    void Free();
    // The segment k with times[k] <= t < times[k + 1]; -1 when none.
    int FindSegment(float t) const;
};
