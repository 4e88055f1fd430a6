// Input: the saved module capsule "GAMEINPROGRESS:demo.sav", loaded the way a
// saved game is (module information, factions, limbo creatures, the area with
// its objects, the finish) and run for three frames; a player then takes the
// first character of its player list, and the module is unloaded.
// The server is the one the game starts, over the demo data. A whole module
// loads for each input, so this program runs far fewer inputs a second than
// fuzz_saved_game, which reads the game in progress's other files into one
// module loaded for the whole run.
#include <cstdint>
#include <cstdlib>

#include "../common/FuzzDemoServer.h"
#include "../common/FuzzSeeds.h"
#include "CQVSModuleSave.h"
#include "CQVSPlayer.h"
#include "WinRuntimeExtras.h"

namespace {

// Made before the first input and stopped by an exit handler registered
// after the start, so that it stops before the statics the start made go
// away.
qelfuzz::DemoServer* g_server = nullptr;

void Start() {
    g_server = new qelfuzz::DemoServer();
    g_server->Start();
    std::atexit([] { delete g_server; });
    // The stored game must load, or the inputs would not get past the
    // module's information.
    g_server->StoreModuleInProgress("demo");
    CServerQelAppModuleLoad::UnloadModule(g_server->App());
}

// The character goes from the object table; the player keeps no pointer.
void Drop(CQVSPlayer& player) {
    CQVSPlayer::DestroyCharacterObject(player.GetGameObject());
    player.SetGameObject(nullptr);
}

}  // namespace

// The server starts before the first input, so its start does not count
// against that input's time.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qelfuzz::AbsoluteFuzzerPaths(argc, argv);
    qelfuzz::WriteSeedsIfAsked((*argv)[0]);
    Start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 18)) {
        return 0;
    }
    // Objects draw rolls from the random numbers: each input starts them
    // from the same seed.
    srand_wincompatible(1);
    qelfuzz::DemoServer::WriteAliasFile("GAMEINPROGRESS:demo", CQVSModuleSave::kTypeSav, data, size);
    if (g_server->LoadModule("demo")) {
        for (int frame = 0; frame < 3; ++frame) {
            g_server->Frame();
        }
        CQVSPlayer player(2);
        uint8_t classCount = 0;
        int32_t classes[2] = {};
        uint8_t levels[2] = {};
        uint32_t experience = 0;
        player.m_nPlayerListIndex = 0;
        player.GetCharacterInfoFromIFO(classCount, classes, levels, experience);
        player.LoadCharacterFromIFO(0, 1, 1);
        Drop(player);
    }
    CServerQelAppModuleLoad::UnloadModule(g_server->App());
    return 0;
}
