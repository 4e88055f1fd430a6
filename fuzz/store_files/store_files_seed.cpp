// Writes the seed corpus of fuzz_store_files into the folder given as the
// argument: each of the store's files behind its selector byte.
#include "SeedCorpus.h"

int QelWriteSeedCorpus(int argc, char** argv) {
    const std::vector<qeltest::NamedSeed> seeds = {
        {"store", std::string(1, '\0') + "; the local store\n[Store]\nAccountId = 12\r\nLanguage=german\n"},
        {"achievements", std::string(1, '\1') + "[Achievements]\nfirst_steps=1\n# kept\n[Other]\nx=1\n"},
        {"workshop", std::string(1, '\2') + "[42]\nTitle=Forty-two\n[42]\n[0x10]\n[7]\nTitle = Seven \n"},
    };
    return qeltest::WriteSeedCorpus(argc, argv, seeds);
}
