/*
 * Evaluates two motor curves at one time and builds such patterns from a table. ReadTable first
 * gathers the accepted rows into growing vectors per pattern and motor, then hands each finished
 * curve to SetKeys, so the output list is only touched once all rows are read.
 */
#include "CQVRumblePattern.h"

#include <cmath>
#include <vector>

#include "C2DA.h"
#include "CQelString.h"

int CQVRumblePattern::GetMagnitudes(float time, float& first, float& second) {
    first = m_cFirstMotor.GetMagnitude(time, m_bLooping);
    second = m_cSecondMotor.GetMagnitude(time, m_bLooping);
    if (m_bLooping)
        return 1;
    // The pattern runs until the later of the two ends: with last keys at 1 and 2 seconds, time
    // 1.5 still returns 1 while the first motor gives 0.
    if (time < m_cFirstMotor.GetEndTime())
        return 1;
    return time < m_cSecondMotor.GetEndTime() ? 1 : 0;
}

namespace {

struct MotorKeys {
    std::vector<float> times;
    std::vector<float> magnitudes;
};

struct PatternKeys {
    MotorKeys motors[2];
    int looping = 0;
};

}  // namespace

int CQVRumblePattern::ReadTable(const C2DA& table, CQelArrayList<CQVRumblePattern>& out) {
    const int patternColumn = table.GetColumnIndex(CQelString("Pattern"));
    const int motorColumn = table.GetColumnIndex(CQelString("Motor"));
    const int timeColumn = table.GetColumnIndex(CQelString("Time"));
    const int magnitudeColumn = table.GetColumnIndex(CQelString("Magnitude"));
    const int loopingColumn = table.GetColumnIndex(CQelString("Looping"));
    std::vector<PatternKeys> patterns;
    // The looping column is optional; if one of the other four is absent, the result is an empty
    // list.
    if (patternColumn >= 0 && motorColumn >= 0 && timeColumn >= 0 && magnitudeColumn >= 0) {
        for (int row = 0; row < table.GetNumRows(); ++row) {
            int pattern = -1, motor = 0;
            float time = 0.0f, magnitude = 0.0f;
            if (!table.GetINTEntry(row, patternColumn, &pattern) || !table.GetINTEntry(row, motorColumn, &motor) ||
                !table.GetFLOATEntry(row, timeColumn, &time) || !table.GetFLOATEntry(row, magnitudeColumn, &magnitude))
                continue;
            if (pattern < 0 || pattern >= kMaxPatterns || (motor != 1 && motor != 2) || !std::isfinite(time) ||
                !std::isfinite(magnitude))
                continue;
            // A first row for pattern 5 creates entries 0 to 5. The reference below is taken after
            // the resize, which may move the entries.
            if (static_cast<size_t>(pattern) >= patterns.size())
                patterns.resize(static_cast<size_t>(pattern) + 1);
            PatternKeys& keys = patterns[static_cast<size_t>(pattern)];
            int looping = 0;
            // This comes before the key check, so a row whose key is dropped there can still make
            // its pattern loop.
            if (loopingColumn >= 0 && table.GetINTEntry(row, loopingColumn, &looping) && looping != 0)
                keys.looping = 1;
            MotorKeys& curve = keys.motors[motor - 1];
            // Times 0, 0.5, 0.3, 0.8 keep 0, 0.5 and 0.8, since a dropped key does not become the
            // one compared against.
            if (static_cast<int>(curve.times.size()) >= kMaxKeys || (!curve.times.empty() && !(time > curve.times.back())))
                continue;
            curve.times.push_back(time);
            curve.magnitudes.push_back(magnitude < 0.0f ? 0.0f : (magnitude > 1.0f ? 1.0f : magnitude));
        }
    }
    out.SetSize(0);
    for (const PatternKeys& keys : patterns) {
        CQVRumblePattern pattern;
        pattern.m_bLooping = keys.looping;
        const MotorKeys& a = keys.motors[0];
        const MotorKeys& b = keys.motors[1];
        // The row checks already ensure finite, rising keys, and a motor without rows passes a
        // count of 0, which SetKeys accepts.
        pattern.m_cFirstMotor.SetKeys(a.times.data(), a.magnitudes.data(), static_cast<int>(a.times.size()));
        pattern.m_cSecondMotor.SetKeys(b.times.data(), b.magnitudes.data(), static_cast<int>(b.times.size()));
        out.Add(pattern);
    }
    return out.m_nCount;
}
