/*
 * Serialises a TlkFile into a 20-byte header, fixed-size entries and then the joined texts, with
 * optional overrides for single fields.
 */
#include "TlkWriter.h"
#include "LittleEndianBytes.h"

#include <cstring>

namespace qeltest {

std::string WriteTlk(const TlkFile& file) {
    const uint32_t entrySize = file.version == "V3.0" ? 40 : 36;
    const uint32_t count = static_cast<uint32_t>(file.entries.size());
    // Two V3.0 entries put the texts at 20 + 2 * 40 = 100.
    const uint32_t dataOffset = 20 + count * entrySize;
    std::string out = "TLK ";
    // Padding and then cutting keeps the version at four bytes, so a short "V3" gets two trailing
    // spaces.
    out += (file.version + "    ").substr(0, 4);
    Put32(out, file.language);
    // The overrides change just the stored number; the real entries and texts are still written
    // where they would be without them.
    Put32(out, file.countOverride >= 0 ? static_cast<uint32_t>(file.countOverride) : count);
    Put32(out, file.stringDataOffsetOverride >= 0 ? static_cast<uint32_t>(file.stringDataOffsetOverride)
                                                   : dataOffset);
    std::string data;
    for (const TlkEntry& entry : file.entries) {
        uint32_t flags = 1;
        if (!entry.sound.empty()) {
            flags |= 2;
        }
        if (entry.soundLength != 0.0f) {
            flags |= 4;
        }
        Put32(out, entry.flags >= 0 ? static_cast<uint32_t>(entry.flags) : flags);
        // A short name is filled up with zero bytes; one of 16 bytes or more is cut and has no
        // terminator.
        char sound[16] = {};
        std::memcpy(sound, entry.sound.data(), entry.sound.size() < 16 ? entry.sound.size() : 16);
        out.append(sound, 16);
        Put32(out, 0);
        Put32(out, 0);
        // Text offsets count from the start of the string data: "ab" followed by "cde" gives 0 and
        // 2.
        Put32(out, entry.textOffset >= 0 ? static_cast<uint32_t>(entry.textOffset)
                                          : static_cast<uint32_t>(data.size()));
        Put32(out, entry.textLength >= 0 ? static_cast<uint32_t>(entry.textLength)
                                          : static_cast<uint32_t>(entry.text.size()));
        if (entrySize == 40) {
            uint32_t bits = 0;
            // Copies the float's bit pattern unchanged, so that Put32 can write it like the
            // integer fields.
            std::memcpy(&bits, &entry.soundLength, sizeof(bits));
            Put32(out, bits);
        }
        data += entry.text;
    }
    return out + data;
}

}  // namespace qeltest
