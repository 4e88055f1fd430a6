// Loads the input as a door template and reads it into a door the way the
// template and the area's object list do, then writes it back.
#include <cstdint>
#include <vector>

#include "CGameObjectArray.h"
#include "CQVSDoor.h"
#include "CResGFF.h"
#include "CResStruct.h"

namespace {

CGameObjectArray* g_table = nullptr;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static CGameObjectArray table(1);
    if (size > (1u << 16)) {
        return 0;
    }
    g_table = &table;
    CQVSObject::ServerCalls calls = {};
    calls.GetObjectArray = [] { return g_table; };
    CQVSObject::SetServerCalls(calls);
    CResGFF gff;
    if (!gff.LoadGFFFromMemory("UTD ", data, uint32_t(size))) {
        return 0;
    }
    CResStruct top;
    gff.GetTopLevelStruct(&top);
    for (int fromTemplate = 0; fromTemplate < 2; ++fromTemplate) {
        CQVSDoor door;
        door.LoadDoor(&gff, &top, fromTemplate);
        door.GetOpenLockDC();
        door.GetDisarmDC();
        door.GetLinkedObject();
        CResGFF out;
        CResStruct outTop;
        out.CreateGFFFile(&outTop, "UTD ", "V2.0");
        door.SaveDoor(&out, &outTop);
        std::vector<uint8_t> bytes;
        uint32_t total = 0;
        out.WriteGFFData(bytes, total);
    }
    return 0;
}
