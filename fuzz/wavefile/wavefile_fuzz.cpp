// Reads the input as a WAVE image in memory, borrowed and copied, and through
// the info call that the sound resources use.
#include <cstdint>
#include <cstring>

#include "CWaveFile.h"
#include "MilesAPI.h"

namespace {

uint32_t Touch(const CWaveFile& w) {
    uint32_t sum = 0;
    for (uint32_t i = 0; i < w.m_dataLength; i += 97)
        sum += w.m_pData[i];
    for (uint32_t i = 0; i < w.m_formatSize; ++i)
        sum += w.m_pFormat[i];
    return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    volatile uint32_t sink = 0;
    for (int borrow = 0; borrow < 2; ++borrow) {
        CWaveFile w;
        if (w.LoadMemory(data, size, borrow) == CWaveFile::kOk)
            sink = sink + Touch(w);
    }
    AILSOUNDINFO info;
    std::memset(&info, 0, sizeof info);
    if (AIL_WAV_info(data, &info, static_cast<U32>(size)) == 1 && info.data_len)
        sink = sink + static_cast<const uint8_t*>(info.data_ptr)[info.data_len - 1];
    (void)sink;
    return 0;
}
