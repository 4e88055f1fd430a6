// Writes area descriptions, object lists and path points into the corpus
// folder given as the argument.
#include <string>
#include <vector>

#include "CResList.h"
#include "GffWriter.h"
#include "SeedCorpus.h"

namespace {

// Builds one small area by hand: an expansion, a room with one sound in its own nested list, and a
// map struct. Fields left out here are simply absent, so the reader also meets a description that
// lacks them.
void Description(CResGFF& g, CResStruct& top) {
    g.WriteFieldDWORD(&top, 1, "Flags");
    g.WriteFieldINT(&top, 50, "ChanceRain");
    g.WriteFieldFLOAT(&top, -5.0f, "MoonFogNear");
    g.WriteFieldINT(&top, 0, "DirtyFormulaTwo");
    CResList list;
    g.AddList(&list, &top, "Expansion_List");
    CResStruct element;
    g.AddListElement(&element, &list, 0);
    g.WriteFieldINT(&element, 3, "Expansion_ID");
    // The handles list and element are taken over here from Expansion_List, which is finished.
    // From this point element means the room, so PartSounds has to be added while it still does.
    g.AddList(&list, &top, "Rooms");
    g.AddListElement(&element, &list, 0);
    g.WriteFieldCQelString(&element, CQelString("room01"), "RoomName");
    CResList sounds;
    g.AddList(&sounds, &element, "PartSounds");
    CResStruct sound;
    g.AddListElement(&sound, &sounds, 0);
    g.WriteFieldCResRef(&sound, CResRef("drip"), "Sound");
    CResStruct map;
    g.AddStructToStruct(&map, &top, "Map", 0);
    g.WriteFieldINT(&map, 10, "MapResX");
    g.WriteFieldFLOAT(&map, 0.5f, "MapPt1X");
    g.WriteFieldDWORD(&top, 10, "StealthXPMax");
}

// Fills seven object lists with two elements each, then one camera, the map and the properties.
// The argument changes nothing but the UseTemplates byte, so the two seeds made from it hold the
// same objects.
void Objects(CResGFF& g, CResStruct& top, int useTemplates) {
    g.WriteFieldBYTE(&top, static_cast<uint8_t>(useTemplates), "UseTemplates");
    g.WriteFieldBYTE(&top, 1, "CurrentWeather");
    struct Kind {
        const char* list;
        uint32_t structId;
        const char* templateLabel;
    };
    // The StoreList row is the one whose template label is ResRef, which is why the label is part
    // of the table.
    const Kind kinds[] = {{"Creature List", 4, "TemplateResRef"},
                          {"Door List", 8, "TemplateResRef"},
                          {"TriggerList", 1, "TemplateResRef"},
                          {"Encounter List", 7, "TemplateResRef"},
                          {"WaypointList", 5, "TemplateResRef"},
                          {"Placeable List", 9, "TemplateResRef"},
                          {"StoreList", 11, "ResRef"}};
    // The id runs on across the lists and is not reset for each kind: creatures get 0x100 and
    // 0x101, doors 0x102 and 0x103, stores 0x10C and 0x10D. No two objects share one.
    uint32_t id = 0x100;
    for (const Kind& kind : kinds) {
        CResList list;
        g.AddList(&list, &top, kind.list);
        for (int i = 0; i < 2; ++i) {
            CResStruct element;
            g.AddListElement(&element, &list, kind.structId);
            g.WriteFieldCResRef(&element, CResRef("tmpl"), kind.templateLabel);
            g.WriteFieldDWORD(&element, id++, "ObjectId");
            g.WriteFieldFLOAT(&element, float(i * 3), "XPosition");
            g.WriteFieldFLOAT(&element, float(i * 2), "X");
        }
    }
    CResList cameras;
    g.AddList(&cameras, &top, "CameraList");
    CResStruct camera;
    g.AddListElement(&camera, &cameras, 14);
    g.WriteFieldINT(&camera, 2, "CameraID");
    CResStruct map;
    g.AddStructToStruct(&map, &top, "AreaMap", 0);
    // 64 agrees with the data below counted in bits, two words of 32, while sizeof(words) passes 8
    // bytes. A change to the array needs this number changed too.
    g.WriteFieldDWORD(&map, 64, "AreaMapDataSize");
    const uint32_t words[2] = {0xFFFFFFFFu, 1};
    g.WriteFieldVOID(&map, words, sizeof(words), "AreaMapData");
    CResStruct properties;
    g.AddStructToStruct(&properties, &top, "AreaProperties", 0);
    g.WriteFieldDWORD(&properties, 5, "StealthXPMax");
}

// Each point owns a run of the shared connection list, given by a first index and a count. Firsts
// is the running sum of counts: point 0 owns entries 0 and 1, point 1 owns entry 2, and point 2
// owns none, its first index 3 being the list's end.
void PathPoints(CResGFF& g, CResStruct& top) {
    CResList points;
    g.AddList(&points, &top, "Path_Points");
    const uint32_t counts[3] = {2, 1, 0};
    const uint32_t firsts[3] = {0, 2, 3};
    for (int i = 0; i < 3; ++i) {
        CResStruct point;
        g.AddListElement(&point, &points, 2);
        g.WriteFieldFLOAT(&point, float(i), "X");
        g.WriteFieldFLOAT(&point, 1.0f, "Y");
        g.WriteFieldDWORD(&point, counts[i], "Conections");
        g.WriteFieldDWORD(&point, firsts[i], "First_Conection");
    }
    CResList connections;
    g.AddList(&connections, &top, "Path_Conections");
    // Destinations are indices into the three points, so they stay below 3. In list order they
    // join point 0 to 1 and 2, and point 1 back to 0.
    for (uint32_t destination : {1u, 2u, 0u}) {
        CResStruct connection;
        g.AddListElement(&connection, &connections, 3);
        g.WriteFieldDWORD(&connection, destination, "Destination");
    }
}

}  // namespace

int QelWriteSeedCorpus(int argc, char** argv) {
    return qeltest::WriteSeedCorpus(
        argc, argv,
        qeltest::NumberedSeeds({
            qeltest::WriteGffBytes("ARE ", Description),
            qeltest::WriteGffBytes("GIT ", [](CResGFF& g, CResStruct& top) { Objects(g, top, 1); }),
            qeltest::WriteGffBytes("GIT ", [](CResGFF& g, CResStruct& top) { Objects(g, top, 0); }),
            qeltest::WriteGffBytes("PTH ", PathPoints),
        }));
}
