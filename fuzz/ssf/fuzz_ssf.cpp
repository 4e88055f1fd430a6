// Reads every entry of arbitrary bytes as a sound-set resource; the buffer
// is an exact-size copy, so a read past its end is caught.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "CResSSF.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::unique_ptr<uint8_t[]> copy(new uint8_t[size > 0 ? size : 1]);
    if (size > 0) {
        std::memcpy(copy.get(), data, size);
    }
    uint32_t sum = 0;
    for (int entry = -1; entry <= CResSSF::kNumEntries + 1; ++entry) {
        uint32_t strref = 0;
        if (CResSSF::GetEntry(size > 0 ? copy.get() : nullptr, size, entry, strref)) {
            sum += strref;
        }
    }
    volatile uint32_t sink = sum;
    (void)sink;
    return 0;
}
