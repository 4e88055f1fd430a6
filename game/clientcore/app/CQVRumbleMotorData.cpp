/*
 * Holds a curve of time and magnitude pairs and evaluates it by linear interpolation. SetKeys
 * checks and copies the caller's arrays; GetMagnitude wraps or rejects the time, has FindSegment
 * locate the keys around it and blends their magnitudes. Evaluation also moves the segment hint,
 * so it changes the object.
 */
#include "CQVRumbleMotorData.h"

#include <cmath>

CQVRumbleMotorData::CQVRumbleMotorData()
    : m_pMagnitudes(nullptr), m_pTimes(nullptr), m_nCount(0), m_nSegmentHint(0) {}

CQVRumbleMotorData::~CQVRumbleMotorData() {
    Free();
}

// The delegated constructor nulls both pointers first, because the assignment starts by deleting
// them.
CQVRumbleMotorData::CQVRumbleMotorData(const CQVRumbleMotorData& other) : CQVRumbleMotorData() {
    *this = other;
}

CQVRumbleMotorData& CQVRumbleMotorData::operator=(const CQVRumbleMotorData& other) {
    // Without this check Free would delete the very arrays that SetKeys is about to copy.
    if (this == &other)
        return *this;
    Free();
    if (other.m_pTimes != nullptr && other.m_pMagnitudes != nullptr && other.m_nCount > 0)
        SetKeys(other.m_pTimes, other.m_pMagnitudes, other.m_nCount);
    return *this;
}

void CQVRumbleMotorData::Free() {
    delete[] m_pMagnitudes;
    delete[] m_pTimes;
    m_pMagnitudes = nullptr;
    m_pTimes = nullptr;
    m_nCount = 0;
    m_nSegmentHint = 0;
}

int CQVRumbleMotorData::SetKeys(const float* times, const float* magnitudes, int count) {
    if (count < 0 || (count > 0 && (times == nullptr || magnitudes == nullptr)))
        return 0;
    for (int i = 0; i < count; ++i) {
        // Strictly rising times keep the divisor in GetMagnitude above zero, so equal neighbours
        // are refused too.
        if (!std::isfinite(times[i]) || !std::isfinite(magnitudes[i]) || (i > 0 && !(times[i] > times[i - 1])))
            return 0;
    }
    Free();
    if (count == 0)
        return 1;
    m_pTimes = new float[count];
    m_pMagnitudes = new float[count];
    for (int i = 0; i < count; ++i) {
        m_pTimes[i] = times[i];
        m_pMagnitudes[i] = magnitudes[i];
    }
    m_nCount = count;
    return 1;
}

float CQVRumbleMotorData::GetEndTime() const {
    return m_pTimes != nullptr && m_nCount > 0 ? m_pTimes[m_nCount - 1] : 0.0f;
}

int CQVRumbleMotorData::FindSegment(float t) const {
    const int last = m_nCount - 2;
    const int hint = m_nSegmentHint >= 0 && m_nSegmentHint <= last ? m_nSegmentHint : 0;
    // Segments run from 0 to count - 2, so a single key has none and gives -1. The second loop
    // covers the part before the hint, for a time that jumped back.
    for (int k = hint; k <= last; ++k) {
        if (m_pTimes[k] <= t && t < m_pTimes[k + 1])
            return k;
    }
    for (int k = 0; k < hint; ++k) {
        if (m_pTimes[k] <= t && t < m_pTimes[k + 1])
            return k;
    }
    return -1;
}

float CQVRumbleMotorData::GetMagnitude(float time, int looping) {
    if (m_pMagnitudes == nullptr || m_pTimes == nullptr || m_nCount <= 0)
        return 0.0f;
    const float end = m_pTimes[m_nCount - 1];
    float t = time;
    if (looping) {
        // Wrapping by repeated subtraction never ends for an end of 0 or
        // less; such a curve is silent. fmod keeps the subtraction's range
        // (0, end]: an exact multiple of end stays at end.
        if (!(end > 0.0f))
            return 0.0f;
        if (t > end) {
            t = std::fmod(t, end);
            if (t == 0.0f)
                t = end;
        }
    } else if (t > end) {
        return 0.0f;
    }
    const int k = FindSegment(t);
    if (k < 0)
        return 0.0f;
    m_nSegmentHint = k;
    // Keys far apart can overflow the difference; the share stays in [0, 1].
    float share = (t - m_pTimes[k]) / (m_pTimes[k + 1] - m_pTimes[k]);
    // The negated test also catches NaN, which infinity divided by infinity gives.
    if (!(share >= 0.0f))
        share = 0.0f;
    else if (share > 1.0f)
        share = 1.0f;
    // Keys (0, 0.2) and (2, 0.6) at time 0.5 give a share of 0.25 and a magnitude of 0.3.
    return m_pMagnitudes[k] + share * (m_pMagnitudes[k + 1] - m_pMagnitudes[k]);
}
