// Reads the resource-override list from arbitrary text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "XUtils.h"

// Both calls fill the same dictionary, so the second parse runs over whatever entries the first
// may have left.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    Win32ResDict dict;
    PVX::ParseResourceOverrides(text, "CURSOR", dict);
    PVX::ParseResourceOverrides(text, "", dict);
    return 0;
}
