// Loads the input as an encounter (template or object-list struct) and as an
// area-of-effect struct, exercises the loaded shapes and writes both back.
#include <cstdint>

#include "../common/FuzzServerObjects.h"
#include "CQVSAreaOfEffectObject.h"
#include "CQVSEncounter.h"
#include "GffWriter.h"

namespace {

// Parses the input once and lets three freshly built objects read the same top struct, whatever
// kind of object it was written for. Each object has its own scope and is gone before the next is
// made. The two that are saved again share one helper, which takes a plain function pointer and an
// untyped object, so the cast in each lambda must match the object passed with it.
void WriteBack(int (*save)(void*, CResGFF*, CResStruct*), void* object) {
    qeltest::WriteGffBytes("GIT ", [&](CResGFF& out, CResStruct& top) { save(object, &out, &top); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The limit is 65536 bytes, and an input of exactly that size is still read.
    if (size > (1u << 16)) {
        return 0;
    }
    qelfuzz::UseObjectTable();
    CResGFF gff;
    if (!gff.LoadGFFFromMemory("UTE ", data, uint32_t(size))) {
        return 0;
    }
    CResStruct top;
    gff.GetTopLevelStruct(&top);
    {
        CQVSEncounter encounter;
        if (encounter.LoadEncounter(&gff, &top)) {
            encounter.GetInActivateArea(Vector(1.0f, 1.0f, 0.0f));
            encounter.BuildSpawnList();
            WriteBack([](void* o, CResGFF* g,
                         CResStruct* s) { return static_cast<CQVSEncounter*>(o)->SaveEncounter(g, s); },
                      &encounter);
        }
    }
    {
        // A new object, so nothing from the template load above carries over.
        CQVSEncounter encounter;
        encounter.LoadEncounterInstance(&gff, &top);
    }
    {
        CQVSAreaOfEffectObject zone;
        zone.LoadEffect(&gff, &top);
        zone.InAreaOfEffect(Vector(1.0f, 1.0f, 0.0f));
        zone.LineSegmentIntersectAreaOfEffect(Vector(0.0f, 0.0f, 0.0f), Vector(2.0f, 3.0f, 0.0f));
        WriteBack([](void* o, CResGFF* g,
                     CResStruct* s) { return static_cast<CQVSAreaOfEffectObject*>(o)->SaveEffect(g, s); },
                  &zone);
    }
    return 0;
}
