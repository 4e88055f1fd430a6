// A lip-sync resource as the parser reads it, then its keys as a speaking
// creature turns them into the renderer's viseme keys: every key of an
// accepted track is a fraction of the track's length.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "CLIP.h"
#include "CQVCCreature.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CLIP lip;
    if (!lip.ParseLip(data, static_cast<uint32_t>(size))) {
        return 0;
    }
    // Every key, plus one past the end.
    float sum = 0.0f;
    for (uint32_t i = 0; i <= lip.GetNumVisemes() && i < 100000; ++i) {
        sum += lip.GetTimeIndex(static_cast<int>(i)) + lip.GetVisemeIndex(static_cast<int>(i));
    }
    volatile float sink = sum;
    (void)sink;

    const int count = static_cast<int>(lip.GetNumVisemes() < 100000 ? lip.GetNumVisemes() : 100000);
    std::vector<float> times(static_cast<size_t>(count));
    std::vector<uint8_t> visemes(times.size());
    for (int i = 0; i < count; ++i) {
        times[static_cast<size_t>(i)] = lip.GetTimeIndex(i);
        visemes[static_cast<size_t>(i)] = lip.GetVisemeIndex(i);
    }
    std::vector<float> keys(times.size());
    std::vector<float> values(times.size());
    const float delay = 0.125f;
    if (CQVCCreature::MakeVisemeKeys(times.data(), visemes.data(), count, lip.GetAnimLength(), delay, keys.data(),
                                     values.data())) {
        for (int i = 0; i < count; ++i) {
            if (!std::isfinite(keys[static_cast<size_t>(i)]) || keys[static_cast<size_t>(i)] < 0.0f ||
                keys[static_cast<size_t>(i)] > 1.0f + delay / lip.GetAnimLength() + 1e-3f) {
                std::abort();
            }
        }
    }
    return 0;
}
