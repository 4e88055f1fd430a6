// Reads the input as JSON: what reads must write, read again and write the
// same text; then builds it as a GFF dump and as a talk-table dump, and a
// GFF file built must load in the game's reader and dump again.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "CResGFF.h"
#include "GffJson.h"
#include "ModJson.h"
#include "TlkJson.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) {
        return 0;
    }
    const std::string text(reinterpret_cast<const char*>(data), size);
    modtool::JsonValue value;
    std::string error;
    if (modtool::ParseJson(text, &value, &error)) {
        const std::string once = modtool::WriteJson(value);
        modtool::JsonValue again;
        if (!modtool::ParseJson(once, &again, &error) || modtool::WriteJson(again) != once) {
            std::abort();
        }
    }
    std::vector<uint8_t> gff;
    if (modtool::BuildGff(text, &gff, &error)) {
        CResGFF read;
        if (gff.size() < 4 || !read.LoadGFFFromMemory(std::string(gff.begin(), gff.begin() + 4).c_str(),
                                                      gff.data(), static_cast<uint32_t>(gff.size()))) {
            std::abort();
        }
        std::string json;
        std::string notExact;
        modtool::DumpGff(gff, &json, &error, &notExact);
    }
    std::string tlk;
    modtool::BuildTlk(text, &tlk, &error);
    return 0;
}
