// Writes the seed corpus of fuzz_saved_module into the folder given as the
// argument: the demo module stored as a game in progress by the server's own
// save.
#include <vector>

#include "../common/FuzzDemoServer.h"
#include "SeedCorpus.h"

int QelWriteSeedCorpus(int argc, char** argv) {
    qelfuzz::DemoServer server;
    server.Start();
    const std::vector<qeltest::NamedSeed> seeds = {{"capsule", server.StoreModuleInProgress("demo")}};
    return qeltest::WriteSeedCorpus(argc, argv, seeds);
}
