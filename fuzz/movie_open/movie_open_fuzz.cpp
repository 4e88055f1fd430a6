// Writes the input to a temporary ".bik" file, opens it as a movie and decodes
// a bounded number of steps.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "../common/FuzzScratch.h"
#include "CMovieDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::string path = [] {
        const char* tmp = std::getenv("TMPDIR");
        return std::string(tmp && *tmp ? tmp : "/tmp") + "/fuzz_movie_open_" + std::to_string(getpid()) +
               ".bik";
    }();
    if (!qelfuzz::WriteBytes(path, data, size))
        return 0;
    CMovieDecoder decoder;
    if (decoder.Open(path.c_str(), 0, kMoviePixelRGBA)) {
        std::vector<MovieFrame> frames;
        std::vector<MovieAudio> audio;
        for (int i = 0; i < 64 && decoder.Step(frames, audio); ++i) {
            frames.clear();
            audio.clear();
        }
    }
    std::remove(path.c_str());
    return 0;
}
