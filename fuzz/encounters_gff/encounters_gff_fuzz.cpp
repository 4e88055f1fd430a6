// Loads the input as an encounter (template or object-list struct) and as an
// area-of-effect struct, exercises the loaded shapes and writes both back.
#include <cstdint>
#include <vector>

#include "CGameObjectArray.h"
#include "CQVSAreaOfEffectObject.h"
#include "CQVSEncounter.h"
#include "CResGFF.h"
#include "CResStruct.h"

namespace {

CGameObjectArray* g_table = nullptr;

void WriteBack(int (*save)(void*, CResGFF*, CResStruct*), void* object) {
    CResGFF out;
    CResStruct top;
    out.CreateGFFFile(&top, "GIT ", "V2.0");
    save(object, &out, &top);
    std::vector<uint8_t> bytes;
    uint32_t total = 0;
    out.WriteGFFData(bytes, total);
}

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
