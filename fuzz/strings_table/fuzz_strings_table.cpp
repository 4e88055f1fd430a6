// The string-table reader on arbitrary bytes.
#include "AppStrings.h"

#include <cstddef>
#include <cstdint>

// Parses the input and, only when Parse accepts it, traps if a key or value is more than four
// bytes over kMaxStringBytes; rejected input simply ends the run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    appservices::AppStrings::Table table;
    if (appservices::AppStrings::Parse(reinterpret_cast<const char*>(data), size, table)) {
        for (const auto& [key, value] : table) {
            if (key.size() > appservices::AppStrings::kMaxStringBytes + 4 ||
                value.size() > appservices::AppStrings::kMaxStringBytes + 4)
                __builtin_trap();
        }
    }
    return 0;
}
