/*
 * Writes lip-sync keys as binary and room layouts as text. WriteLip appends fixed-size fields to a
 * string, while WriteLayout streams lines and uses PutPlaces for the sections that share the
 * name-and-position form.
 */
#include "LipLytWriter.h"
#include "LittleEndianBytes.h"

#include <cstring>
#include <sstream>

namespace qeltest {

namespace {

void PutF32(std::string& out, float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof(bits));
    Put32(out, bits);
}

void PutPlaces(std::ostringstream& out, const LytLayout& layout, const char* word,
               const std::vector<LytPlace>& places) {
    // The count line is written even for an empty list, so a layout without rooms still says
    // "roomcount 0".
    out << word << " " << places.size() << layout.lineEnd;
    for (const LytPlace& p : places) {
        out << layout.indent << p.name << " " << p.x << " " << p.y << " " << p.z << layout.lineEnd;
    }
}

}  // namespace

std::string WriteLip(float length, const std::vector<LipKey>& keys, int64_t keyCount) {
    std::string out = "LIP V1.0";
    PutF32(out, length);
    // The override changes the stored number alone; all keys are still written, so a keyCount of 0
    // is followed by every key.
    Put32(out, keyCount >= 0 ? static_cast<uint32_t>(keyCount) : static_cast<uint32_t>(keys.size()));
    for (const LipKey& k : keys) {
        PutF32(out, k.time);
        out.push_back(static_cast<char>(k.viseme));
    }
    return out;
}

std::string WriteLayout(const LytLayout& layout) {
    // Default stream formatting keeps six significant digits, so 1234.567 is written as 1234.57.
    std::ostringstream out;
    for (const std::string& line : layout.preamble) {
        out << line << layout.lineEnd;
    }
    out << "beginlayout" << layout.lineEnd;
    PutPlaces(out, layout, "roomcount", layout.rooms);
    // Once more turns false it stays false: with no tracks, filled obstacles and door hooks are
    // both left out.
    bool more = !layout.tracks.empty();
    if (more) {
        PutPlaces(out, layout, "trackcount", layout.tracks);
    }
    more = more && !layout.obstacles.empty();
    if (more) {
        PutPlaces(out, layout, "obstaclecount", layout.obstacles);
    }
    more = more && !layout.doorHooks.empty();
    if (more) {
        out << "doorhookcount " << layout.doorHooks.size() << layout.lineEnd;
        for (const LytDoorHook& d : layout.doorHooks) {
            out << layout.indent << d.first << " " << d.second << " " << d.value << " " << d.x << " " << d.y
                << " " << d.z << " " << d.q[0] << " " << d.q[1] << " " << d.q[2] << " " << d.q[3]
                << layout.lineEnd;
        }
    }
    out << "donelayout" << layout.lineEnd;
    return out.str();
}

}  // namespace qeltest
