#pragma once
// Cursor files made in memory: ".cur" files of 32-bit images and animated
// cursors in RIFF "ACON" form.
#include <cstdint>
#include <string>
#include <vector>

namespace qeltest {

struct CurEntry {
    int width = 16;  // 1 to 256
    int height = 16;
    uint16_t hotX = 0;
    uint16_t hotY = 0;
    uint8_t colourCount = 0;      // the directory's byte, 0 meaning 256 or more
    uint32_t argb = 0xFF20A040u;  // every pixel
};

// One directory entry and one image per entry, images in entry order.
std::string WriteCur(const std::vector<CurEntry>& entries);

// A RIFF chunk: id, little-endian size, body and, for an odd size, a pad
// byte. sizeField >= 0 is written instead of the body's size.
std::string AniChunk(const std::string& id, const std::string& body, int64_t sizeField = -1);
// A RIFF or LIST chunk of the given type holding content.
std::string AniList(const std::string& id, const std::string& type, const std::string& content);
// "RIFF" "ACON" holding an "anih" header and a "fram" list of one "icon"
// chunk per frame.
std::string WriteAni(const std::vector<std::string>& frames);

}  // namespace qeltest
