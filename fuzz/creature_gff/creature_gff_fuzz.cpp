// Loads the input as a saved creature struct (statistics, items, scripts,
// perceptions, combat round, follow state and object state) into a new
// creature of the server the game starts, saves it again and deletes it.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "../common/FuzzDemoServer.h"
#include "../common/FuzzSeeds.h"
#include "../common/FuzzServerObjects.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CResGFF.h"
#include "CServerAIMaster.h"
#include "CQVPartyTable.h"
#include "WinRuntimeExtras.h"

namespace {

qelfuzz::DemoServer* g_server = nullptr;

}  // namespace

// The server starts before the first input, so its start does not count
// against that input's time.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qelfuzz::AbsoluteFuzzerPaths(argc, argv);
    qelfuzz::WriteSeedsIfAsked((*argv)[0]);
    g_server = new qelfuzz::DemoServer();
    g_server->Start();
    std::atexit([] { delete g_server; });
    // Made at a creature's first load otherwise, and kept from then on.
    CQVSCreature::PartyTable()->GetPartyItems();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One file read and one file written for the run: loading and creating
    // start each from empty, and what they keep is only the room they grew.
    static CResGFF* in = new CResGFF();
    static CResGFF* out = new CResGFF();
    static std::vector<uint8_t>* bytes = new std::vector<uint8_t>();
    CResStruct top;
    if (!qelfuzz::LoadGffInput(data, size, *in, top)) {
        in->ReleaseResource();
        return 0;
    }
    // A creature draws its perception rolls from the random numbers.
    srand_wincompatible(1);
    const qelfuzz::DemoServer::NextIds ids = g_server->MarkIds();
    auto* creature = new CQVSCreature();
    CResStruct outTop;
    if (creature->LoadCreature(in, &top, 1) && out->CreateGFFFile(&outTop, "UTC ", "V3.2")) {
        if (creature->m_pStats->m_nNumMultiClasses > CQVSCreatureStats::kMaxClasses) {
            std::abort();
        }
        creature->SaveCreature(out, &outTop);
        uint32_t written = 0;
        bytes->clear();
        out->WriteGFFData(*bytes, written);
    }
    delete creature;
    // Events the creature queued for itself would meet the next inputs; the
    // queue was empty before the first.
    g_server->App().m_pServerAIMaster->ClearEventQueue();
    g_server->RestoreIds(ids);
    // Nothing of the input's file stays behind but the grown room.
    in->ReleaseResource();
    out->ReleaseResource();
    return 0;
}
