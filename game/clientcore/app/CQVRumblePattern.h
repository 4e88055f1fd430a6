#pragma once
#include <cstdint>

#include "CQVRumbleMotorData.h"
#include "CQelArrayList.h"

class C2DA;

// A rumble pattern: a magnitude curve for each of the game pad's two motors
// and whether it loops.
class CQVRumblePattern {
public:
    // Patterns a table may define (indices 0 to kMaxPatterns - 1) and keys a
    // motor may hold.
    static constexpr int kMaxPatterns = 256;
    static constexpr int kMaxKeys = 64;

    CQVRumblePattern() : m_bLooping(0) {}

    // The two motors' magnitudes at the time; non-zero while the pattern
    // still runs: a looping one always, another while the time is below its
    // first motor's last key time (its second's when the first has no keys).
    int GetMagnitudes(float time, float& first, float& second);

    // Fills patterns from a "rumble" table, one row per key: "Pattern" (the
    // index), "Motor" (1 or 2), "Time" (seconds) and "Magnitude" (0 to 1;
    // outside values are clamped), and "Looping" (non-zero on any row of a
    // pattern makes it loop). A motor's keys come in row order. A row with a
    // missing or out-of-range cell, a time not above its motor's previous
    // key, or past the key limit is skipped. The table ends after its
    // highest pattern index; indices in between stay empty patterns.
    // Returns the number of patterns.
    static int ReadTable(const C2DA& table, CQelArrayList<CQVRumblePattern>& out);

    CQVRumbleMotorData m_cFirstMotor;
    CQVRumbleMotorData m_cSecondMotor;
    int32_t m_bLooping;
};

// One playing pattern: its index, the seconds it has played and whether it
// started this frame (its time then stands still once).
struct CQVRumbleInstance {
    int32_t m_nPattern = 0;
    float m_fTime = 0.0f;
    int32_t m_bJustStarted = 0;
};
