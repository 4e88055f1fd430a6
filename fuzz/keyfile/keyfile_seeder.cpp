// Writes a seed corpus of key files and data archives (each behind the
// fuzz target's selector byte) into the folder given as the only argument.
#include <string>
#include <vector>

#include "KeyFileWriter.h"
#include "SeedCorpus.h"

int QelWriteSeedCorpus(int argc, char** argv) {
    qeltest::KeyFileContents keys;
    keys.archives = {{"data\\x.qif", 64, 2}, {"data\\missing.qif", 0, 1}};
    keys.keys = {{"one", 3, qeltest::KeyId(0, 0)},
                 {"Two", 2002, qeltest::KeyId(0, 1)},
                 {"three", 3, qeltest::KeyId(1, 0)},
                 {"one", 3, qeltest::KeyId(0, 1)}};
    const std::vector<std::string> seeds = {
        std::string(1, '\0') + qeltest::WriteKeyFile(keys),
        std::string(1, '\0') + qeltest::WriteKeyFile({{}, {{"only", 3, 0}}}),
        std::string(1, '\1') + qeltest::WriteQiffFile({{"abc", 3}, {"", 4}, {"0123456789", 2002}}),
        std::string(1, '\1') + qeltest::WriteQiffFile({{"x", 0}}),
    };
    return qeltest::WriteSeedCorpus(argc, argv, qeltest::NumberedSeeds(seeds));
}
