// Loads the input as a door template and reads it into a door the way the
// template and the area's object list do, then writes it back.
#include <cstdint>

#include "../common/FuzzServerObjects.h"
#include "CQVSDoor.h"
#include "GffWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) {
        return 0;
    }
    qelfuzz::UseObjectTable();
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
        qeltest::WriteGffBytes("UTD ",
                               [&](CResGFF& out, CResStruct& outTop) { door.SaveDoor(&out, &outTop); });
    }
    return 0;
}
