// Loads the input as a GFF and restores an object's state from its top
// struct: the effect list, the action queue with its parameters, and a
// script location and talent; then saves the object again.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "CGameEffect.h"
#include "CQVSObject.h"
#include "CResGFF.h"
#include "CScriptLocation.h"
#include "CScriptTalent.h"

namespace {

class FuzzObject : public CQVSObject {
public:
    FuzzObject() : CQVSObject(OBJECT_TYPE_PLACEABLE, 1) {}
    void AIUpdate() override {}
    void EventHandler(uint32_t, uint64_t, void*, uint32_t, uint32_t) override {}
};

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
    FuzzObject object;
    object.LoadObjectState(&gff, &top);
    CScriptLocation location;
    location.LoadLocation(&gff, &top);
    CScriptTalent talent;
    talent.LoadTalent(&gff, &top);

    CResGFF out;
    CResStruct outTop;
    out.CreateGFFFile(&outTop, "TST ", "V2.0");
    object.SaveObjectState(&out, &outTop);
    std::vector<uint8_t> bytes;
    uint32_t total = 0;
    out.WriteGFFData(bytes, total);
    return 0;
}
