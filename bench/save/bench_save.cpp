// One saving frame: the module with 500 creatures in its information file,
// the party and story files, the save description and the capsule of a
// game in progress that holds a 5 MB file.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "CGameObjectArray.h"
#include "CQVReentrantServerStats.h"
#include "CQVSCreature.h"
#include "CQVSModule.h"
#include "CQelAliasList.h"
#include "CQelBase.h"
#include "CQelResMan.h"
#include "CResGFF.h"
#include "CSaveGameServices.h"
#include "CServerQelApp.h"
#include "CServerQelAppInternal.h"
#include "CServerQelAppSave.h"
#include "CServerQelAppServices.h"
#include "PVXPathCase.h"
#include "PVXPaths.h"
#include "PVXRuntime.h"
#include "TempDir.h"

namespace {

// World builds one complete game setup on disk and in memory, and the benchmark then saves it
// repeatedly, so setup cost stays outside the timing. The engine finds its parts through global
// pointers and service tables, so the constructor fills these in order, base and aliases first,
// then the resource manager, then the server. The module and its creatures are added only once the
// server has been initialized. SaveCreature is hooked into the saving services to supply creature
// fields, and the destructor undoes the setup from the server back to the base.
CQVReentrantServerStats g_stats;

// Reads the global alias list, so g_pQelBase must be set and its aliases loaded before the first
// call.
std::string RealFolder(const char* alias) {
    std::string folder;
    PVX::TranslatePathText(g_pQelBase->m_pcAliasList->GetAliasPath(CQelString(alias), 0).CStr(), folder);
    return folder;
}

// Stands in for a creature's saved fields: a few dozen values per creature.
int SaveCreature(CQVSCreature* creature, CResGFF* gff, CResStruct* s) {
    int ok = 1;
    char label[16];
    for (int i = 0; i < 40; ++i) {
        std::snprintf(label, sizeof(label), "Field%d", i);
        // The id is cut to 32 bits before i is added. One zero result clears ok for good, yet the
        // remaining fields are still written.
        ok &= gff->WriteFieldDWORD(s, static_cast<uint32_t>(creature->m_idSelf) + static_cast<uint32_t>(i),
                                   label);
    }
    return ok;
}

struct World {
    // Declared first, so it is destroyed last, after every member that may still use its folders.
    qeltest::IsolatedEnvironment env;
    // Captured during member initialization, before the constructor body changes the working
    // directory.
    std::string oldCwd = std::filesystem::current_path().string();
    std::unique_ptr<CQelBase> base{new CQelBase()};
    std::unique_ptr<CQelResMan> resman;
    CServerQelApp* server = nullptr;

    World() {
        std::filesystem::current_path(env.Root().Path());
        PVXPathCase::Clear();
        g_pQelBase = base.get();
        base->LoadAliases(CQelString("qvMirel2.ini"));
        PVX::Internal::SetInitialized(true);
        resman.reset(new CQelResMan());
        g_pQelResMan = resman.get();
        g_cServerQelAppServices.GetReentrantServerStats = [] { return &g_stats; };
        g_cSaveGameServices.SaveCreature = &SaveCreature;
        server = new CServerQelApp();
        server->StartServices();
        server->Initialize();
        CServerQelAppInternal* app = server->m_pcInternal;
        auto* module = new CQVSModule(CQelString("benchmod"), 0);
        uint64_t id = 0x7F000000;
        // The variable is read again after the call, so the module's own id and m_oidModule take
        // whatever value it holds then.
        app->m_pGameObjectArray->AddInternalObject(id, module, 0);
        module->m_idSelf = id;
        app->m_oidModule = id;
        for (int i = 0; i < 500; ++i) {
            auto* creature = new CQVSCreature();
            uint64_t creatureId = 0x7F000000;
            app->m_pGameObjectArray->AddInternalObject(creatureId, creature, 0);
            creature->m_idSelf = creatureId;
            module->m_aLimboCreatures.Add(creatureId);
        }
        // The folders must exist before big.sav is opened, because an ofstream creates no
        // directories and a failed open would pass silently here.
        for (const char* alias : {"SAVES", "GAMEINPROGRESS"}) {
            std::filesystem::create_directories(RealFolder(alias));
        }
        // The temporary stream closes at the end of this statement, so all 5,242,880 bytes are
        // written out before any save starts.
        std::ofstream(RealFolder("GAMEINPROGRESS") + "/big.sav", std::ios::binary)
            << std::string(5 * 1024 * 1024, 'x');
        PVXPathCase::Clear();
    }
    ~World() {
        server->Uninitialize();
        server->StopServices();
        delete server;
        g_cSaveGameServices = CSaveGameServices{};
        g_cServerQelAppServices = CServerQelAppServices{};
        resman.reset();
        g_pQelResMan = nullptr;
        PVX::Internal::SetInitialized(false);
        base.reset();
        g_pQelBase = nullptr;
        // Members are destroyed after this body, so the process has left env's root by the time
        // env goes away.
        std::filesystem::current_path(oldCwd);
    }
};

void BM_SaveFrameWith500ObjectsAnd5MB(benchmark::State& state) {
    World world;
    CServerQelAppInternal& app = *world.server->m_pcInternal;
    for (auto _ : state) {
        // The second call runs only if the first returned nonzero, and a zero from either ends the
        // run with an error.
        if (!CServerQelAppSave::SaveGame(app, 5, CQelString("bench"), nullptr, 0) ||
            !CServerQelAppSave::StallEventSaveGame(app)) {
            state.SkipWithError("the save failed");
            break;
        }
    }
}
BENCHMARK(BM_SaveFrameWith500ObjectsAnd5MB)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
