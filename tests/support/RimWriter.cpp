#include "RimWriter.h"

#include <algorithm>

namespace qeltest {

namespace {

void Put32(std::string& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    }
}

}  // namespace

std::string WriteRimFile(const std::vector<RimEntry>& entries, uint32_t tableOffset) {
    tableOffset = std::max<uint32_t>(tableOffset, 20);
    std::string out(tableOffset + 32 * entries.size(), '\0');
    out.replace(0, 8, "RIM V1.0");
    Put32(out, 12, static_cast<uint32_t>(entries.size()));
    Put32(out, 16, tableOffset);
    for (size_t i = 0; i < entries.size(); ++i) {
        const RimEntry& e = entries[i];
        size_t at = tableOffset + 32 * i;
        out.replace(at, std::min<size_t>(e.name.size(), 16), e.name, 0, 16);
        Put32(out, at + 16, e.type);
        Put32(out, at + 20, e.id < 0 ? static_cast<uint32_t>(i) : static_cast<uint32_t>(e.id));
        Put32(out, at + 24, static_cast<uint32_t>(out.size()));
        Put32(out, at + 28, static_cast<uint32_t>(e.bytes.size()));
        out += e.bytes;
    }
    return out;
}

}  // namespace qeltest
