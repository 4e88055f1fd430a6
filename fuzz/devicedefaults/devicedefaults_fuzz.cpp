// The GPU quality table reader on arbitrary text, looked up for a few cards.
#include <cstddef>
#include <cstdint>

#include "GraphicsSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    static const DWORD kCards[][2] = {{0, 0}, {0x10DE, 0xA29}, {0x1002, 0x6798}, {0xFFFFFFFFu, 0xFFFFFFFFu}};
    for (const auto& card : kCards)
        GraphicsSettings::FindQualityLevel(text, size, card[0], card[1]);
    return 0;
}
