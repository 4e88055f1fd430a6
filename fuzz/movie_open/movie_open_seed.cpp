// Writes the seed corpus of fuzz_movie_open into the folder given as the
// argument: small movies the playback tests encode (raw pictures with a
// sound track, MPEG-4 pictures, pictures alone) in two containers.
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "MovieFixture.h"
#include "SeedCorpus.h"
#include "TempDir.h"

int QelWriteSeedCorpus(int argc, char** argv) {
    qeltest::TempDir folder;
    struct Seed {
        const char* name;
        qeltest::MovieSpec spec;
    };
    std::vector<Seed> specs(4);
    specs[0] = {"raw_sound.mkv", {}};
    specs[1] = {"mpeg4.mkv", {}};
    specs[1].spec.mpeg4 = true;
    specs[1].spec.audioRate = 0;
    specs[2] = {"pictures.avi", {}};
    specs[2].spec.muxer = "avi";
    specs[2].spec.audioRate = 0;
    specs[3] = {"mpeg4_sound.avi", {}};
    specs[3].spec.muxer = "avi";
    specs[3].spec.mpeg4 = true;
    std::vector<qeltest::NamedSeed> seeds;
    for (Seed& s : specs) {
        s.spec.width = 16;
        s.spec.height = 16;
        s.spec.frames = 3;
        s.spec.fps = 10;
        if (s.spec.audioRate != 0) {
            s.spec.audioRate = 8000;
        }
        const std::string path = folder.Join(s.name);
        if (!qeltest::WriteMovie(path, s.spec)) {
            return 1;
        }
        std::ifstream in(path, std::ios::binary);
        seeds.push_back({s.name, std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())});
    }
    return qeltest::WriteSeedCorpus(argc, argv, seeds);
}
