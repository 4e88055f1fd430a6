#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "CResTGA.h"

// Services the bytes once as the resource's own buffer (changed in place) and
// once as resource-image memory, then reads every pixel delivered.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (int owned = 0; owned < 2; ++owned) {
        std::vector<uint8_t> bytes(data, data + size);
        CResTGA res;
        res.m_pResource = bytes.data();
        res.m_nSize = static_cast<uint32_t>(size);
        res.m_bOwnsData = owned;
        if (!res.OnResourceServiced()) {
            continue;
        }
        const uint8_t* pixels = static_cast<const uint8_t*>(res.GetTGADataPtr());
        unsigned sum = 0;
        for (uint32_t i = 0; i < res.GetTGASize(); ++i) {
            sum += pixels[i];
        }
        volatile unsigned sink = sum;
        (void)sink;
        if (!owned && std::memcmp(bytes.data(), data, size) != 0) {
            __builtin_trap();
        }
    }
    return 0;
}
