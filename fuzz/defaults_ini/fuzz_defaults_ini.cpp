// The user-defaults reader and its value parsers on arbitrary bytes.
#include "AppDefaults.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::map<std::string, std::string> entries;
    if (!appservices::AppDefaults::Parse(reinterpret_cast<const char*>(data), size, entries))
        return 0;
    // The parser has to keep to its own entry limit; the trap turns a breach into a crash that the
    // fuzzer records.
    if (entries.size() > appservices::AppDefaults::kMaxEntries)
        __builtin_trap();
    // Both parsers run on every value whatever its form; their results are ignored, since only a
    // crash counts here.
    for (const auto& [key, value] : entries) {
        bool b;
        uint32_t u;
        appservices::AppDefaults::ParseBool(value, b);
        appservices::AppDefaults::ParseUInt32(value, u);
    }
    return 0;
}
