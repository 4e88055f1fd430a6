#pragma once
#include <string>
#include <vector>

namespace qeltest {

// One file of a fuzz target's seed corpus.
struct NamedSeed {
    std::string name;
    std::string bytes;
};

// The seeds named "seed<N><extension>" in order, for seeders whose file names
// carry no meaning.
std::vector<NamedSeed> NumberedSeeds(const std::vector<std::string>& seeds,
                                     const std::string& extension = "");

// The body of a seeder's main: writes each seed into the corpus folder given
// as the only argument, making the folder when it is missing. Returns the
// exit code: 0 when every seed was written, 1 when a seed is empty (its
// writer failed) or a file cannot be written, 2 without a folder argument.
int WriteSeedCorpus(int argc, char** argv, const std::vector<NamedSeed>& seeds);

}  // namespace qeltest
