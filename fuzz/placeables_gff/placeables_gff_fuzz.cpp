// Loads the input as a GFF and reads its top struct as a trigger (with its
// geometry) and as a placeable (with its item list); then saves both again.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "CQVSPlaceable.h"
#include "CQVSTrigger.h"
#include "CResGFF.h"
#include "CResStruct.h"

namespace {

// Reads one field of each item element, as an item reader would, and makes no item.
uint64_t ReadItem(CResGFF* gff, CResStruct* s, uint64_t, int) {
    int found = 0;
    gff->ReadFieldCQelString(s, "Tag", found);
    return CGameObject::INVALID_OBJECT_ID;
}

void Save(CQVSTrigger& trigger, CQVSPlaceable& placeable) {
    CResGFF out;
    CResStruct top;
    out.CreateGFFFile(&top, "GIT ", "V2.0");
    trigger.SaveTrigger(&out, &top);
    placeable.SavePlaceable(&out, &top);
    std::vector<uint8_t> bytes;
    uint32_t total = 0;
    out.WriteGFFData(bytes, total);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4 || size > (1u << 16)) {
        return 0;
    }
    CResGFF gff;
    char fileType[5] = {char(data[0]), char(data[1]), char(data[2]), char(data[3]), 0};
    if (!gff.LoadGFFFromMemory(fileType, data, static_cast<uint32_t>(size))) {
        return 0;
    }
    CResStruct top;
    if (!gff.GetTopLevelStruct(&top)) {
        return 0;
    }
    CQVSPlaceable::Calls calls = {};
    calls.LoadItem = &ReadItem;
    CQVSPlaceable::SetCalls(calls);
    CQVSTrigger trigger(1);
    trigger.LoadTrigger(&gff, &top);
    Vector inside;
    trigger.GetClosestPointWithinTrigger(Vector(0.0f, 0.0f, 0.0f), inside);
    CQVSPlaceable placeable(2);
    placeable.LoadPlaceable(&gff, &top, data[4 % size] & 1);
    Save(trigger, placeable);
    return 0;
}
