// Writes the administrator commands the client sends, and near misses, into
// the corpus folder given as the argument.
#include <string>
#include <vector>

#include "SeedCorpus.h"

// Builds short command strings, each led by a raw mode byte, and hands them to the corpus writer
// as numbered seeds. The fuzz target takes that byte modulo 3 as the server mode and passes on the
// rest as the frame.
int QelWriteSeedCorpus(int argc, char** argv) {
    // The mode byte is added as a one-character string because a literal starting with a zero byte
    // would convert to an empty string.
    const std::vector<std::string> seeds = {
        std::string(1, '\0') + "sModule.Load demo", std::string(1, '\1') + "sModule.Run",
        std::string(1, '\1') + "sModule.Run ",      std::string(1, '\0') + "sModule.Load",
        std::string(1, '\0') + "sModule.Load ",     std::string(1, '\2') + "sModule Load x",
        std::string(1, '\0') + "sEcho ab",          std::string(1, '\0') + "sEcho",
        std::string(1, '\1') + "sServerStatus.GetStatus", std::string(1, '\0') + "sServerStatus.GetModuleList",
        std::string(1, '\0') + "sServerStatus.GetPlayerList", std::string(1, '\2') + "sModule.Save 7 name",
        std::string(1, '\0') + "sControl.Say hello", std::string(1, '\0') + "sControl.Boot. x",
        std::string(1, '\0') + "sJoiningRestrictions.MaxPlayers 6\nJoiningRestrictions.AllowLocal 1",
    };
    return qeltest::WriteSeedCorpus(argc, argv, qeltest::NumberedSeeds(seeds));
}
