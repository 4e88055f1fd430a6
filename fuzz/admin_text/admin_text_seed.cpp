// Writes the administrator commands the client sends, and near misses, into
// the corpus folder given as the argument.
#include <string>
#include <vector>

#include "SeedCorpus.h"

int QelWriteSeedCorpus(int argc, char** argv) {
    const std::vector<std::string> seeds = {
        std::string(1, '\0') + "sModule.Load demo", std::string(1, '\1') + "sModule.Run",
        std::string(1, '\1') + "sModule.Run ",      std::string(1, '\0') + "sModule.Load",
        std::string(1, '\0') + "sModule.Load ",     std::string(1, '\2') + "sModule Load x",
    };
    return qeltest::WriteSeedCorpus(argc, argv, qeltest::NumberedSeeds(seeds));
}
