// Writes the input to a temporary ".bik" file, opens it as a movie and decodes
// a bounded number of steps.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "../common/FuzzScratch.h"
#include "../common/FuzzSeeds.h"
#include "CMovieDecoder.h"

extern "C" {
#include <libavutil/log.h>
}

extern "C" int LLVMFuzzerInitialize(int*, char*** argv) {
    qelfuzz::WriteSeedsIfAsked((*argv)[0]);
    // The decoder's complaints about broken inputs would flood the output.
    av_log_set_level(AV_LOG_QUIET);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = (qelfuzz::ScratchFolder("fuzz_movie_open") / "input.bik").string();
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
    return 0;
}
