// Writes a few event-capture files into the corpus folder given as the only
// argument: every line kind, frames holding line ends and zero bytes, lines
// out of time order, frame lines around a load's frames, and the seeds of
// random choices between frames.
#include <string>
#include <vector>

#include "SeedCorpus.h"

namespace {

const std::vector<std::string> kSeeds = {
    "100 K 65\n100 C 97\n120 I 218 1\n130 X 1.500000 -2.000000 0.000000\n130 O 1.000000 0.000000 0.000000\n130 T -1.000000 0.500000 0.000000\n131 R 4294967295\n",
    std::string("50 M 0 0 6 P\x0a\x00\x0a\x00\n\n", 18) + "40 V 7.500000 -0.250000 3.000000\n",
    "90 Y 80000012 1.000000 2.000000 3.000000\n-5 M 4 1 0 \n",
    "0 F 0\n0 R 17\n0 K 65\n0 S 103333 0 33333\n33 F 1\n40 M 0 0 1 P\n35 M 0 0 1 S\n66 F 0 333 -33333\n66 X 1.000000 2.000000 3.000000\n66 S 4294967295 1 2\n",
    "0 F 0\n0 R 5\n0 D 4294967295\n33 F 0 333 0\n33 R 6\n33 D 0\n20 D 123456789\n",
};

}  // namespace

int QelWriteSeedCorpus(int argc, char** argv) {
    return qeltest::WriteSeedCorpus(argc, argv, qeltest::NumberedSeeds(kSeeds, ".cap"));
}
