/*
 * Turns byte strings into named seed files and writes them to a folder one by one, stopping at the
 * first failure and leaving the earlier files in place.
 */
#include "SeedCorpus.h"

#include <cstdio>
#include <filesystem>

namespace qeltest {

namespace {

bool WriteSeed(const std::filesystem::path& path, const std::string& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose comes first in the test so that the file is closed even after a short write; buffered
    // bytes that cannot be written out show up here.
    return std::fclose(file) == 0 && ok;
}

}  // namespace

std::vector<NamedSeed> NumberedSeeds(const std::vector<std::string>& seeds, const std::string& extension) {
    std::vector<NamedSeed> named;
    named.reserve(seeds.size());
    for (const std::string& bytes : seeds) {
        // The size before the push is the number, so with extension ".rim" the first seed becomes
        // "seed0.rim".
        named.push_back({"seed" + std::to_string(named.size()) + extension, bytes});
    }
    return named;
}

int WriteSeedCorpus(int argc, char** argv, const std::vector<NamedSeed>& seeds) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argc > 0 ? argv[0] : "seeder");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code ignored;
    // An error here is not reported by itself; without the folder, the first WriteSeed cannot open
    // its file and the run ends with 1.
    std::filesystem::create_directories(folder, ignored);
    for (const NamedSeed& seed : seeds) {
        if (seed.bytes.empty()) {
            std::fprintf(stderr, "%s: seed %s came out empty\n", argv[0], seed.name.c_str());
            return 1;
        }
        if (!WriteSeed(folder / seed.name, seed.bytes)) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], (folder / seed.name).c_str());
            return 1;
        }
    }
    return 0;
}

}  // namespace qeltest
