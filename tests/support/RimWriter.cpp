/*
 * Builds a RIM image in memory: the header and entry table are laid out as zero bytes and patched
 * in place, then the resource bytes are appended.
 */
#include "RimWriter.h"
#include "LittleEndianBytes.h"

#include <algorithm>

namespace qeltest {

std::string WriteRimFile(const std::vector<RimEntry>& entries, uint32_t tableOffset) {
    // The header fields end at byte 20, so a smaller offset would put the table on top of them.
    tableOffset = std::max<uint32_t>(tableOffset, 20);
    std::string out(tableOffset + 32 * entries.size(), '\0');
    out.replace(0, 8, "RIM V1.0");
    Put32At(out, 12, static_cast<uint32_t>(entries.size()));
    Put32At(out, 16, tableOffset);
    for (size_t i = 0; i < entries.size(); ++i) {
        const RimEntry& e = entries[i];
        size_t at = tableOffset + 32 * i;
        out.replace(at, std::min<size_t>(e.name.size(), 16), e.name, 0, 16);
        Put32At(out, at + 16, e.type);
        Put32At(out, at + 20, e.id < 0 ? static_cast<uint32_t>(i) : static_cast<uint32_t>(e.id));
        // The current length is where this resource will start: with two entries and offset 120,
        // the first gets 184.
        Put32At(out, at + 24, static_cast<uint32_t>(out.size()));
        Put32At(out, at + 28, static_cast<uint32_t>(e.bytes.size()));
        out += e.bytes;
    }
    return out;
}

}  // namespace qeltest
