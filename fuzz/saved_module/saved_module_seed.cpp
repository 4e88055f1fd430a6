// Writes the seed corpus of fuzz_saved_module into the folder given as the
// argument: the demo module stored as a game in progress by the server's own
// save.
#include <string>
#include <vector>

#include "../common/FuzzDemoServer.h"
#include "CServerQelAppSave.h"
#include "SeedCorpus.h"

int QelWriteSeedCorpus(int argc, char** argv) {
    qelfuzz::DemoServer server;
    server.Start();
    if (!server.LoadModule("demo") || CServerQelAppSave::StoreCurrentModule(server.App()) != 1) {
        return 1;
    }
    const std::vector<qeltest::NamedSeed> seeds = {
        {"capsule", qelfuzz::DemoServer::ReadAliasFile("GAMEINPROGRESS:demo", 2057)},
    };
    return qeltest::WriteSeedCorpus(argc, argv, seeds);
}
