// Writes an encounter with geometry, creatures, spawn points and saved
// lists, and a rectangular zone, into the corpus folder given as the argument.
#include <cstdio>
#include <string>
#include <vector>

#include "CGameObjectArray.h"
#include "CQVSAreaOfEffectObject.h"
#include "CQVSEncounter.h"
#include "CResGFF.h"
#include "CResStruct.h"

namespace {

CGameObjectArray* g_table = nullptr;

template <typename Save>
bool Write(const std::string& path, Save save) {
    CResGFF gff;
    CResStruct top;
    if (!gff.CreateGFFFile(&top, "UTE ", "V2.0") || !save(&gff, &top)) {
        return false;
    }
    std::vector<uint8_t> bytes;
    uint32_t total = 0;
    if (!gff.WriteGFFData(bytes, total)) {
        return false;
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: encounters_gff_seed <corpus folder>\n");
        return 2;
    }
    CGameObjectArray table(1);
    g_table = &table;
    CQVSObject::ServerCalls calls = {};
    calls.GetObjectArray = [] { return g_table; };
    CQVSObject::SetServerCalls(calls);
    std::string folder = argv[1];

    CQVSEncounter encounter;
    encounter.m_sTag = "camp_ambush";
    for (Vector v : {Vector(0, 0, 0), Vector(6, 0, 0), Vector(6, 6, 0), Vector(0, 6, 0)}) {
        encounter.m_aVertices.Add(v);
    }
    CEncounterListEntry orc;
    orc.m_cResRef = CResRef("camp_orc");
    orc.m_fCR = 1.0f;
    orc.m_nGuaranteedCount = 1;
    CEncounterListEntry chief;
    chief.m_cResRef = CResRef("camp_chief");
    chief.m_fCR = 4.0f;
    chief.m_bSingleSpawn = 1;
    encounter.m_aCreatureList.Add(chief);
    encounter.m_aCreatureList.Add(orc);
    CEncounterSpawnPoint point;
    point.m_vPosition = Vector(2, 2, 0);
    point.m_fOrientation = 1.5f;
    encounter.m_aSpawnPoints.Add(point);
    for (uint64_t id : {11u, 12u, 13u}) {
        encounter.m_aActivateAreaList.Add(id);
    }
    encounter.BuildSpawnList();

    CQVSAreaOfEffectObject zone;
    zone.SetShape(CQVSAreaOfEffectObject::SHAPE_RECTANGLE, 4.0f, 6.0f);
    zone.m_sTag = "vfx_wall";
    zone.m_sScripts[CQVSAreaOfEffectObject::SCRIPT_ON_ENTER] = "wall_enter";
    zone.SetDuration(CQVSAreaOfEffectObject::DURATION_TYPE_TEMPORARY, 30.0f);

    bool ok = Write(folder + "/encounter.ute",
                    [&](CResGFF* g, CResStruct* s) { return encounter.SaveEncounter(g, s); }) &&
              Write(folder + "/zone.ute", [&](CResGFF* g, CResStruct* s) { return zone.SaveEffect(g, s); });
    return ok ? 0 : 1;
}
