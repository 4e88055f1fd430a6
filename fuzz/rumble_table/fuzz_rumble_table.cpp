// Feeds arbitrary bytes to the rumble table reader as a 2DA: the patterns it
// makes must stay within their limits, give magnitudes from 0 to 1 at any
// time (looping or not) and finish every lookup.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "C2DA.h"
#include "CQVRumblePattern.h"

namespace {

void Check(bool ok) {
    if (!ok)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    C2DA table;
    if (!table.Load2DArrayFromMemory(reinterpret_cast<const char*>(data), static_cast<uint32_t>(size)))
        return 0;
    CQelArrayList<CQVRumblePattern> patterns;
    const int count = CQVRumblePattern::ReadTable(table, patterns);
    Check(count == patterns.m_nCount && count >= 0 && count <= CQVRumblePattern::kMaxPatterns);
    static const float kTimes[] = {-1.0f, 0.0f, 0.016f, 0.5f, 1.0f, 3.75f, 1e6f, 1e30f, INFINITY, NAN};
    for (int p = 0; p < count; ++p) {
        CQVRumblePattern& pattern = patterns[p];
        Check(pattern.m_cFirstMotor.m_nCount <= CQVRumblePattern::kMaxKeys);
        Check(pattern.m_cSecondMotor.m_nCount <= CQVRumblePattern::kMaxKeys);
        for (float time : kTimes) {
            float first = -1.0f, second = -1.0f;
            pattern.GetMagnitudes(time, first, second);
            Check(first >= 0.0f && first <= 1.0f + 1e-6f && second >= 0.0f && second <= 1.0f + 1e-6f);
        }
    }
    return 0;
}
