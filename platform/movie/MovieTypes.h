#pragma once
#include <cstdint>
#include <vector>

enum MoviePixelFormat {
    kMoviePixelRGBA = 0,
    kMoviePixelBGRA = 1,
};

struct MovieInfo {
    int width = 0;
    int height = 0;
    int rateNum = 0;  // frames per second = rateNum / rateDen
    int rateDen = 1;
    int frameCount = 0;     // from the file's header or duration; playback also ends at the stream's end
    int audioRate = 0;      // 0: no sound track
    int audioChannels = 0;  // 1 or 2
};

struct MovieFrame {
    std::vector<uint8_t> pixels;  // 4 bytes per pixel, rows top down
    int width = 0;
    int height = 0;
    int pitch = 0;      // bytes per row
    int64_t ptsUs = 0;  // presentation time from the movie's start
    int index = 0;      // 0-based decode order
};

struct MovieAudio {
    std::vector<int16_t> samples;  // interleaved, MovieInfo::audioChannels per frame
    int64_t ptsUs = 0;
};
