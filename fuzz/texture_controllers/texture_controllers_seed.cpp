// Writes a small seed corpus of procedural texture records into the folder
// given as the only argument: the header bytes, then parameter text.
#include <string>
#include <vector>

#include "SeedCorpus.h"

namespace {

// kind, width, height, bytes per texel, numx, numy, frames, step (1/100 s).
std::string Record(std::vector<int> header, const std::string& text) {
    std::string bytes;
    for (int b : header)
        bytes.push_back(static_cast<char>(b));
    return bytes + text;
}

}  // namespace

int QelWriteSeedCorpus(int argc, char** argv) {
    const std::vector<std::string> seeds = {
        Record({0, 32, 32, 4, 1, 1, 6, 4}, "waterwidth 8\nwaterheight 8\ndistort 1\nchannelscale2 0.5\n"),
        Record({1, 16, 16, 4, 1, 1, 12, 2}, "speed 2\n"),
        Record({2, 16, 16, 1, 1, 1, 4, 30}, "channelscale 2\n0.5\n1\n"),
        Record({3, 16, 16, 2, 1, 1, 9, 5},
               "pellocwidth 4\npellocheight 0\nchanneltranslate endlist\n0.5\nendlist\n"),
        Record({4, 8, 8, 4, 1, 1, 4, 4}, "distort 1\ndistortangle 0\ndistortionamplitude 40\n"),
        Record({5, 8, 8, 4, 2, 2, 8, 60}, "fps 0\nfps 2\n"),
        Record({6, 8, 4, 3, 1, 1, 3, 4}, "channeltranslate1 0.25\n"),
        Record({7, 8, 8, 4, 1, 1, 3, 4}, "speed -1\n"),
        Record({8, 4, 4, 4, 1, 1, 2, 4}, ""),
        Record({0, 255, 255, 4, 0, 0, 2, 255}, "waterwidth 0\nwaterheight 100000\n"),
    };
    return qeltest::WriteSeedCorpus(argc, argv, qeltest::NumberedSeeds(seeds, ".bin"));
}
