// Writes an encounter with geometry, creatures, spawn points and saved
// lists, and a rectangular zone, into the corpus folder given as the argument.
#include <string>

#include "../common/FuzzServerObjects.h"
#include "CQVSAreaOfEffectObject.h"
#include "CQVSEncounter.h"
#include "SeedCorpus.h"

// Fills an encounter and a zone through their fields and setters, then stores each with its own
// save method, so the seeds have the layout those classes write. Both objects stay alive until the
// corpus is written, as the save lambdas refer to them.
int QelWriteSeedCorpus(int argc, char** argv) {
    qelfuzz::UseObjectTable();
    CQVSEncounter encounter;
    encounter.m_sTag = "camp_ambush";
    // A square with sides of 6; the spawn point at (2, 2) added further down lies inside it.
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
    // The entry with m_fCR 4 goes in before the one with 1, so the list is not in rising order.
    encounter.m_aCreatureList.Add(chief);
    encounter.m_aCreatureList.Add(orc);
    CEncounterSpawnPoint point;
    point.m_vPosition = Vector(2, 2, 0);
    point.m_fOrientation = 1.5f;
    encounter.m_aSpawnPoints.Add(point);
    for (uint64_t id : {11u, 12u, 13u}) {
        encounter.m_aActivateAreaList.Add(id);
    }
    // Runs once both creature entries are in the list, so that it sees them.
    encounter.BuildSpawnList();

    CQVSAreaOfEffectObject zone;
    zone.SetShape(CQVSAreaOfEffectObject::SHAPE_RECTANGLE, 4.0f, 6.0f);
    zone.m_sTag = "vfx_wall";
    zone.m_sScripts[CQVSAreaOfEffectObject::SCRIPT_ON_ENTER] = "wall_enter";
    zone.SetDuration(CQVSAreaOfEffectObject::DURATION_TYPE_TEMPORARY, 30.0f);

    return qeltest::WriteSeedCorpus(
        argc, argv,
        {{"encounter.ute",
          qelfuzz::SavedGffBytes("UTE ",
                                 [&](CResGFF* g, CResStruct* s) { return encounter.SaveEncounter(g, s); })},
         {"zone.ute",
          qelfuzz::SavedGffBytes("UTE ", [&](CResGFF* g, CResStruct* s) { return zone.SaveEffect(g, s); })}});
}
