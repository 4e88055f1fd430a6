#include <cstddef>
#include <cstdint>

#include "CLIP.h"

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
    return 0;
}
