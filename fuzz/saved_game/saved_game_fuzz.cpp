// Input: one selector byte, then the bytes of a file of the game in progress
// that the server reads back, or of a template it makes objects from.
// Selector mod 4:
//   0  a saved factions file ("REPUTE"), read as a saved game's module load
//      reads it (its faction list, then its reputation cells) into factions
//      of its own that stand in for the server's while the running module's
//      objects look up their reputations toward one another; the module's
//      own factions come back after;
//   1  a character file, read as the local character ("TEMP:temp_char"), as
//      a character of the server vault and as the stored party table
//      ("TEMP:pifo") a module move reads its characters from;
//   2  an area's object list ("GIT ") whose "AreaMap" the running area reads
//      into the module's explored map (a 88-column grid);
//   3  a sound-object and a waypoint template in a resource folder of
//      their own, each read by its object's template load.
// The server is the one the game starts, over the demo data; the module it
// runs is the demo module loaded back from a game in progress once, before
// the first input, and kept for the whole run. The saved module itself is
// fuzz_saved_module's input.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "../common/FuzzDemoServer.h"
#include "../common/FuzzScratch.h"
#include "../common/FuzzSeeds.h"
#include "../common/FuzzServerObjects.h"
#include "CQVSArea.h"
#include "CQVSAreaMap.h"
#include "CQVSModule.h"
#include "CQVSPlayer.h"
#include "CQVSSoundObject.h"
#include "CQVSWaypoint.h"
#include "CQelAliasList.h"
#include "CResIFO.h"
#include "CFactionManager.h"
#include "CQVSModuleServices.h"
#include "CServerQelAppInternal.h"
#include "WinRuntimeExtras.h"

namespace {

// Made before the first input and stopped by an exit handler registered
// after the start, so that it stops before the statics the start made go
// away.
qelfuzz::DemoServer* g_server = nullptr;
CQVSModule* g_module = nullptr;  // the module every input reads into

void Start() {
    g_server = new qelfuzz::DemoServer();
    g_server->Start();
    std::atexit([] { delete g_server; });
    // The module runs from the stored game, its map drawn over the area.
    g_server->StoreModuleInProgress("demo");
    if ((g_module = g_server->App().GetModule()) == nullptr || g_module->GetArea() == nullptr) {
        std::abort();
    }
    g_module->GetAreaMap()->Initialize(1, 88, 0, 0, 0, 0.0f, 0.0f, 20.0f, 10.0f, 588, 294, 1);
    // The templates' own folder: an input rescans these two files, not the
    // whole override folder of the demo data.
    const std::filesystem::path templates = qelfuzz::ScratchFolder("fuzz_saved_game") / "templates";
    std::filesystem::create_directories(templates);
    g_pQelBase->m_pcAliasList->Add(CQelString("FUZZTPL"), CQelString(templates.c_str()));
    g_pQelResMan->AddResourceDirectory(CQelString("FUZZTPL:"));
}

// The character goes from the object table; the player keeps no pointer.
void Drop(CQVSPlayer& player) {
    CQVSPlayer::DestroyCharacterObject(player.GetGameObject());
    player.SetGameObject(nullptr);
}

void LoadCharacters(const uint8_t* data, size_t size) {
    CQVSPlayer player(1);
    qelfuzz::DemoServer::WriteAliasFile("TEMP:temp_char", CQVSPlayer::kCharacterResourceType, data, size);
    player.LoadLocalCharacter();
    Drop(player);
    qelfuzz::DemoServer::WriteAliasFile("SERVERVAULT:fuzz", CQVSPlayer::kCharacterResourceType, data, size);
    player.LoadServerCharacter(CResRef("fuzz"));
    Drop(player);
    qelfuzz::DemoServer::WriteAliasFile("TEMP:pifo", CResIFO::RESOURCE_TYPE, data, size);
    for (int32_t index : {0, 1}) {
        player.m_nSavedCharacterIndex = index;
        player.LoadCharacterFromIFO(-1, 1, 1);
        Drop(player);
    }
}

// The factions file through the readers the module load calls; the
// server's factions are swapped out meanwhile, so the input leaves nothing.
void LoadSavedFactions(const uint8_t* data, size_t size) {
    CResGFF gff;
    CResStruct top;
    CResList list;
    const CQVSModuleServices& services = g_cQVSModuleServices;
    // The load reads the file only as a factions file.
    if (size < 4 || std::memcmp(data, "FAC ", 4) != 0 || !qelfuzz::LoadGffInput(data, size, gff, top) ||
        !gff.GetList(&list, &top, "FactionList")) {
        return;
    }
    CServerQelAppInternal& app = g_server->App();
    CFactionManager* running = app.m_pFactionManager;
    auto* factions = new CFactionManager();
    app.m_pFactionManager = factions;
    if (services.LoadFactionsFromSaveGame(factions, &gff, &list)) {
        const int hasCells = gff.GetList(&list, &top, "RepList");
        services.LoadReputationsFromSaveGame(factions, &gff, hasCells ? &list : nullptr);
        if (CQVSArea* area = g_module->GetArea()) {
            const CQelArrayList<uint64_t>& ids = area->m_aGameObjects;
            const int count = std::min(ids.m_nCount, 8);
            for (int i = 0; i < count; ++i) {
                for (int j = 0; j < count; ++j) {
                    (void)factions->GetReputation(ids[i], ids[j]);
                }
            }
        }
    }
    app.m_pFactionManager = running;
    delete factions;
}

void LoadMap(const uint8_t* data, size_t size) {
    CQVSArea* area = g_module->GetArea();
    CResGFF gff;
    CResStruct top;
    if (!qelfuzz::LoadGffInput(data, size, gff, top)) {
        return;
    }
    area->LoadMaps(&gff, &top);
    CQVSAreaMap* map = g_module->GetAreaMap();
    map->IsWorldPointExplored(Vector(5.0f, 5.0f, 0.0f));
    map->SetWorldPointExplored(Vector(19.0f, 9.0f, 0.0f), 3);
    uint32_t count = 0;
    int32_t columns = 0;
    int32_t rows = 0;
    map->GetMapData(count, columns, rows);
}

void LoadTemplates(const uint8_t* data, size_t size) {
    qelfuzz::DemoServer::WriteAliasFile("FUZZTPL:fuzz", CQVSSoundObject::RESOURCE_TYPE_UTS, data, size);
    qelfuzz::DemoServer::WriteAliasFile("FUZZTPL:fuzz", CQVSWaypoint::RESOURCE_TYPE_UTW, data, size);
    g_pQelResMan->UpdateResourceDirectory(CQelString("FUZZTPL:"));
    {
        CQVSSoundObject sound;
        sound.LoadFromTemplate(CResRef("fuzz"));
    }
    CQVSWaypoint waypoint;
    waypoint.LoadFromTemplate(CResRef("fuzz"));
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
    if (size < 1 || size > (1u << 18)) {
        return 0;
    }
    // Objects draw rolls from the random numbers: each input starts them
    // from the same seed.
    srand_wincompatible(1);
    const uint8_t* body = data + 1;
    const size_t bodySize = size - 1;
    switch (data[0] % 4) {
        case 0:
            LoadSavedFactions(body, bodySize);
            break;
        case 1:
            LoadCharacters(body, bodySize);
            break;
        case 2:
            LoadMap(body, bodySize);
            break;
        default:
            LoadTemplates(body, bodySize);
            break;
    }
    return 0;
}
