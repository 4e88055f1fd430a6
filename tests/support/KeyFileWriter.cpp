/*
 * Builds key files and the archives of resources as byte strings. Both writers work out absolute
 * offsets from the fixed header and entry sizes, then advance them by the length of each variable
 * part. Counts and offsets therefore match the contents, while ids, types and archive sizes in a
 * key file are written as given.
 */
#include "KeyFileWriter.h"
#include "LittleEndianBytes.h"

namespace qeltest {

std::string WriteKeyFile(const KeyFileContents& contents) {
    const uint32_t archiveTable = 24;
    // Two archives take 24 bytes of table after the 24-byte header, so their names start at 48.
    uint32_t nameOffset = archiveTable + 12 * static_cast<uint32_t>(contents.archives.size());
    std::string table;
    std::string names;
    for (const KeyArchive& a : contents.archives) {
        Put32(table, a.size);
        Put32(table, nameOffset + static_cast<uint32_t>(names.size()));
        // The stored length includes the terminating zero.
        Put16(table, static_cast<uint32_t>(a.fileName.size() + 1));
        Put16(table, a.location);
        names += a.fileName;
        names.push_back('\0');
    }
    std::string out = "KEY V1  ";
    Put32(out, static_cast<uint32_t>(contents.archives.size()));
    Put32(out, static_cast<uint32_t>(contents.keys.size()));
    Put32(out, archiveTable);
    // This is where the keys begin, known only once all names are gathered; hence the table and
    // names are built before the header.
    Put32(out, nameOffset + static_cast<uint32_t>(names.size()));
    out += table;
    out += names;
    for (const KeyEntry& k : contents.keys) {
        // Cutting and then padding gives exactly 16 bytes, so each key takes 22.
        std::string name = k.name.substr(0, 16);
        name.resize(16, '\0');
        out += name;
        Put16(out, k.type);
        Put32(out, k.id);
    }
    return out;
}

std::string WriteQiffFile(const std::vector<QiffResource>& resources) {
    const uint32_t entryTable = 20;
    uint32_t offset = entryTable + 16 * static_cast<uint32_t>(resources.size());
    std::string out = "QIFFV1  ";
    Put32(out, static_cast<uint32_t>(resources.size()));
    Put32(out, 0);
    Put32(out, entryTable);
    for (size_t i = 0; i < resources.size(); ++i) {
        Put32(out, static_cast<uint32_t>(i));
        Put32(out, offset);
        Put32(out, static_cast<uint32_t>(resources[i].bytes.size()));
        Put32(out, resources[i].type);
        // An empty resource does not advance the offset and shares it with the next one.
        offset += static_cast<uint32_t>(resources[i].bytes.size());
    }
    for (const QiffResource& r : resources) {
        out += r.bytes;
    }
    return out;
}

}  // namespace qeltest
