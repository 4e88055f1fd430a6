// Loads the input as a GFF and reads its top struct as a trigger (with its
// geometry) and as a placeable (with its item list); then saves both again.
#include <cstddef>
#include <cstdint>

#include "../common/FuzzServerObjects.h"
#include "CQVSPlaceable.h"
#include "CQVSTrigger.h"
#include "GffWriter.h"

namespace {

// Reads one field of each item element, as an item reader would, and makes no item.
uint64_t ReadItem(CResGFF* gff, CResStruct* s, uint64_t, int) {
    int found = 0;
    gff->ReadFieldCQelString(s, "Tag", found);
    return CGameObject::INVALID_OBJECT_ID;
}

void Save(CQVSTrigger& trigger, CQVSPlaceable& placeable) {
    qeltest::WriteGffBytes("GIT ", [&](CResGFF& out, CResStruct& top) {
        trigger.SaveTrigger(&out, &top);
        placeable.SavePlaceable(&out, &top);
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CResGFF gff;
    CResStruct top;
    if (!qelfuzz::LoadGffInput(data, size, gff, top)) {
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
