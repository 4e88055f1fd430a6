// Writes a small seed corpus of letter tables into the folder given as the
// only argument.
#include <string>
#include <vector>

#include "LtrWriter.h"
#include "SeedCorpus.h"

int QelWriteSeedCorpus(int argc, char** argv) {
    const std::vector<std::string> seeds = {
        qeltest::WriteLtr(qeltest::MakeEvenLtr(4)),
        qeltest::WriteLtr(qeltest::MakeSingleLetterLtr(3, 1)),
        qeltest::WriteLtr(qeltest::MakeEvenLtr(2), 1),
    };
    return qeltest::WriteSeedCorpus(argc, argv, qeltest::NumberedSeeds(seeds));
}
