// Loads the input as a GFF and reads its "EventQueue" into the AI master's
// queue, saves the queue into a new file, and lets a frame deliver the due
// events to targets that do not exist, which frees their data.
#include <cstdint>

#include "../common/FuzzServerObjects.h"
#include "CServerAIMaster.h"
#include "CWorldTimer.h"
#include "GffWriter.h"

namespace {

CWorldTimer* g_timer = nullptr;

CWorldTimer* Timer(CServerQelAppInternal*) {
    return g_timer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CResGFF gff;
    CResStruct top;
    if (!qelfuzz::LoadGffInput(data, size, gff, top)) {
        return 0;
    }
    CWorldTimer timer;
    timer.SetWorldTime(3, 1000, 0);
    g_timer = &timer;
    CServerAIMaster master;
    CServerAIMaster::ServerCalls calls{};
    calls.GetWorldTimer = &Timer;
    master.SetServerCalls(calls);

    master.LoadEventQueue(&gff, &top);
    master.AddEventAbsoluteTime(2, 0, 1, 2, CServerAIMaster::EVENT_OPEN_OBJECT, nullptr);

    qeltest::WriteGffBytes("GIT ",
                           [&](CResGFF& out, CResStruct& outTop) { master.SaveEventQueue(&out, &outTop); });

    master.UpdateState();
    return 0;
}
