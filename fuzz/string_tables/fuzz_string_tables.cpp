// The supplementary string files ("override/custom.txt",
// "override/gamepad.txt"): their bytes read both with and without the
// Latin-1 conversion, then every entry asked for in every language.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "OrvekLocalizedStrings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (bool convert : {true, false}) {
        OrvekLocalizedStrings table(nullptr, convert);
        table.GetImpl()->ReadBytes(reinterpret_cast<const char*>(data), size, convert);
        size_t total = 0;
        for (int language = 0; language < 5; ++language) {
            for (int index = -1; index <= 11; ++index)
                total += std::strlen(table.GetString(index, 11, language));
        }
        if (total > size * 2 + 1)
            __builtin_trap();
    }
    return 0;
}
