#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace qeltest {

// A data archive named in a key file. fileName carries its extension
// ("data\\models.qif"); size is written as given.
struct KeyArchive {
    std::string fileName;
    uint32_t size = 0;
    uint16_t location = 1;  // 1: always beside the key file
};

// One key. The name is written as up to 16 raw bytes (case kept).
struct KeyEntry {
    std::string name;
    uint16_t type = 0;
    uint32_t id = 0;
};

// The stored id of entry n of archive a.
inline uint32_t KeyId(uint32_t archive, uint32_t entry) {
    return (archive & 0x3FF) << 20 | (entry & 0x3FFF);
}

struct KeyFileContents {
    std::vector<KeyArchive> archives;
    std::vector<KeyEntry> keys;
};

// "KEY " "V1  ": header, archive table, archive names, then the keys.
std::string WriteKeyFile(const KeyFileContents& contents);

// "QIFF" "V1  ": header, the table of variable-size resources (entry n
// holds id n), then each resource's bytes in order.
struct QiffResource {
    std::string bytes;
    uint32_t type = 0;
};
std::string WriteQiffFile(const std::vector<QiffResource>& resources);

}  // namespace qeltest
