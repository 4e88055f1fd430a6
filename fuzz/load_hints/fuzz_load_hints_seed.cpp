// Writes a few load-screen inputs into the corpus folder given as the only
// argument: a module name, the settings file, "loadstoryhints",
// "loadscreenhints" and a movie name, separated by "\n===\n".
#include "SeedCorpus.h"

namespace {

const std::string kSeparator = "\n===\n";

std::string Seed(const std::string& module, const std::string& settings, const std::string& story,
                 const std::string& gameplay, const std::string& movie) {
    return module + kSeparator + settings + kSeparator + story + kSeparator + gameplay + kSeparator + movie;
}

const std::string kStory =
    "2DA V2.0\n\n   AreaNumber StoryHint\n0  1 100\n1  2 101\n2  2 102\n3  10 103\n";
const std::string kGameplay = "2DA V2.0\n\n   GamePlayHint\n0  500\n1  ****\n2  502\n";

const std::vector<std::string> kSeeds = {
    Seed("2_town", "[Game Options]\nUnlockedPlanetSongs=1\n", kStory, kGameplay, "MOVIES:clip"),
    Seed(":end", "", kStory, kGameplay, "LIVE2:movies\\clip"),
    Seed("950QYN", "[Game Options]\nUnlockedPlanetSongs=abc\n", "2DA V2.0\n\n AreaNumber\n", kGameplay,
         "MOVIES:..\\clip"),
};

}  // namespace

int QelWriteSeedCorpus(int argc, char** argv) {
    return qeltest::WriteSeedCorpus(argc, argv, qeltest::NumberedSeeds(kSeeds, ".bin"));
}
