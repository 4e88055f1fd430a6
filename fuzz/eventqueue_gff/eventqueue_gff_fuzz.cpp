// Loads the input as a GFF and reads its "EventQueue" into the AI master's
// queue, saves the queue into a new file, and lets a frame deliver the due
// events to targets that do not exist, which frees their data.
#include <cstdint>
#include <vector>

#include "CResGFF.h"
#include "CServerAIMaster.h"
#include "CWorldTimer.h"

namespace {

CWorldTimer* g_timer = nullptr;

CWorldTimer* Timer(CServerQelAppInternal*) {
    return g_timer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4 || size > (1u << 16)) {
        return 0;
    }
    char fileType[5] = {char(data[0]), char(data[1]), char(data[2]), char(data[3]), 0};
    CResGFF gff;
    if (!gff.LoadGFFFromMemory(fileType, data, uint32_t(size))) {
        return 0;
    }
    CWorldTimer timer;
    timer.SetWorldTime(3, 1000, 0);
    g_timer = &timer;
    CServerAIMaster master;
    CServerAIMaster::ServerCalls calls{};
    calls.GetWorldTimer = &Timer;
    master.SetServerCalls(calls);

    CResStruct top;
    gff.GetTopLevelStruct(&top);
    master.LoadEventQueue(&gff, &top);
    master.AddEventAbsoluteTime(2, 0, 1, 2, CServerAIMaster::EVENT_OPEN_OBJECT, nullptr);

    CResGFF out;
    CResStruct outTop;
    out.CreateGFFFile(&outTop, "GIT ", "V3.2");
    master.SaveEventQueue(&out, &outTop);
    std::vector<uint8_t> bytes;
    uint32_t total = 0;
    out.WriteGFFData(bytes, total);

    master.UpdateState();
    return 0;
}
