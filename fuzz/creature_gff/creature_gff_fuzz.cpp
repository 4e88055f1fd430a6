// Loads the input as a saved creature struct (statistics, items, scripts,
// perceptions, combat round, follow state and object state) into a new
// creature of the server the game starts, saves it again and deletes it.
#include <cstdint>
#include <cstdlib>

#include "../common/FuzzDemoServer.h"
#include "../common/FuzzServerObjects.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"

namespace {

qelfuzz::DemoServer* g_server = nullptr;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (g_server == nullptr) {
        g_server = new qelfuzz::DemoServer();
        g_server->Start();
        std::atexit([] { delete g_server; });
    }
    CResGFF gff;
    CResStruct top;
    if (!qelfuzz::LoadGffInput(data, size, gff, top)) {
        return 0;
    }
    auto* creature = new CQVSCreature();
    if (creature->LoadCreature(&gff, &top, 1)) {
        if (creature->m_pStats->m_nNumMultiClasses > CQVSCreatureStats::kMaxClasses) {
            std::abort();
        }
        qeltest::WriteGffBytes("UTC ", [&](CResGFF& out, CResStruct& outTop) { creature->SaveCreature(&out, &outTop); });
    }
    delete creature;
    return 0;
}
