// Input: one byte, then a creature template ("UTC ") that the override
// folder serves. A new creature of the server the game starts (over the demo
// data and its rule tables) loads itself from the template, with or without
// its items' own templates (bit 0 of the first byte), the way an area's
// creature list, an encounter and a script command make creatures; then it
// goes again.
#include <cstdint>
#include <cstdlib>

#include "../common/FuzzDemoServer.h"
#include "CQVSCreature.h"
#include "CQelResMan.h"

namespace {

const uint16_t kTypeUtc = 2027;

// Made at the first input and stopped by an exit handler registered after
// the start, so that it stops before the statics the start made go away.
qelfuzz::DemoServer* g_server = nullptr;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 16)) {
        return 0;
    }
    if (g_server == nullptr) {
        g_server = new qelfuzz::DemoServer();
        g_server->Start();
        std::atexit([] { delete g_server; });
    }
    qelfuzz::DemoServer::WriteAliasFile("OVERRIDE:fztemplate", kTypeUtc, data + 1, size - 1);
    g_pQelResMan->UpdateResourceDirectory(CQelString("OVERRIDE:"));
    auto* creature = new CQVSCreature();
    creature->LoadFromTemplate(CResRef("fztemplate"), data[0] & 1);
    delete creature;
    return 0;
}
