#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace qeltest {

// One resource of an image. The name is written as up to 16 raw bytes (case
// kept); id is written as given, or as the entry's index when negative.
struct RimEntry {
    std::string name;
    uint32_t type = 0;
    std::string bytes;
    int64_t id = -1;
};

// "RIM V1.0": a header padded to tableOffset bytes, the 32-byte entries,
// then each resource's bytes in order.
std::string WriteRimFile(const std::vector<RimEntry>& entries, uint32_t tableOffset = 120);

}  // namespace qeltest
