#pragma once
// Writes small movie files with libavformat: raw yuv420p pictures of one
// colour (or an MPEG-4 encoding of them) and mono 16-bit PCM, in any muxer.
#include <cstdint>
#include <string>

namespace qeltest {

struct MovieSpec {
    int width = 64;
    int height = 48;
    int frames = 10;
    int fps = 25;
    // Limited-range picture values.
    uint8_t y = 110, cb = 100, cr = 170;
    int audioRate = 22050;  // 0: no sound track
    bool mpeg4 = false;     // encode instead of storing raw pictures
    const char* muxer = "matroska";
};

// The PCM sample n of every fixture's sound track.
int16_t MovieSampleAt(int n);

bool WriteMovie(const std::string& path, const MovieSpec& spec);

}  // namespace qeltest
