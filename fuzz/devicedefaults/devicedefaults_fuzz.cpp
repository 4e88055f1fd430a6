// The GPU quality table reader on arbitrary text, looked up for a few cards,
// and the same text read as the table file the client loads at its start
// ("devicedefaults.ini" of the working folder).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "../common/FuzzScratch.h"
#include "GraphicsSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    static const DWORD kCards[][2] = {{0, 0}, {0x10DE, 0xA29}, {0x1002, 0x6798}, {0xFFFFFFFFu, 0xFFFFFFFFu}};
    for (const auto& card : kCards)
        GraphicsSettings::FindQualityLevel(text, size, card[0], card[1]);
    // The file reader, from a private working folder.
    static const bool moved = chdir(qelfuzz::ScratchFolder("fuzz_devicedefaults").c_str()) == 0;
    if (!moved || !qelfuzz::WriteBytes("devicedefaults.ini", data, size))
        std::abort();
    GraphicsSettings::LoadCardQualitySettings();
    return 0;
}
