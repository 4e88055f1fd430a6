#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace qeltest {

struct LipKey {
    float time;
    uint8_t viseme;
};

// A lip-sync resource: "LIP V1.0", the length, the key count, then 5-byte
// keys. keyCount overrides the stored count when not negative.
std::string WriteLip(float length, const std::vector<LipKey>& keys, int64_t keyCount = -1);

struct LytPlace {
    std::string name;
    float x, y, z;
};

struct LytDoorHook {
    std::string first, second;
    int value;
    float x, y, z;
    float q[4];
};

// Layout text. Each section after the rooms is written only when the one
// before it was and the section is non-empty; "donelayout" closes the text.
struct LytLayout {
    std::vector<std::string> preamble;  // lines before "beginlayout"
    std::vector<LytPlace> rooms, tracks, obstacles;
    std::vector<LytDoorHook> doorHooks;
    std::string indent = "   ";
    std::string lineEnd = "\r\n";
};
std::string WriteLayout(const LytLayout& layout);

}  // namespace qeltest
