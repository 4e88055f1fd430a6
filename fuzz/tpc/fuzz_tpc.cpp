#include <cstddef>
#include <cstdint>
#include <vector>

#include "CResTPC.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    CResTPC res;
    res.m_pResource = bytes.data();
    res.m_nSize = static_cast<uint32_t>(size);
    if (!res.OnResourceServiced()) {
        return 0;
    }
    // The mip data and the parameter text must both lie within the resource.
    const uint8_t* txi = res.GetTPCTXIPtr();
    unsigned sum = 0;
    for (const uint8_t* p = res.GetTPCDataPtr(); p < txi + res.GetTPCTXISize(); ++p) {
        sum += *p;
    }
    volatile unsigned sink = sum;
    (void)sink;
    return 0;
}
