// Dumps the input as a GFF file; a dump said to rebuild exactly must build
// back to the input's bytes.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "GffJson.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) {
        return 0;
    }
    const std::vector<uint8_t> bytes(data, data + size);
    std::string json;
    std::string error;
    std::string notExact;
    if (!modtool::DumpGff(bytes, &json, &error, &notExact) || !notExact.empty()) {
        return 0;
    }
    std::vector<uint8_t> built;
    if (!modtool::BuildGff(json, &built, &error) || built != bytes) {
        std::abort();
    }
    return 0;
}
