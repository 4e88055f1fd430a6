/*
 * Checks what LoadArea makes of an area description: stored values, defaults, limits and the
 * arguments handed to the area map service. Load() writes the description under the area's name,
 * creates the area and loads it. The map arguments leave the area through a service call, so
 * RecordMapInit catches them in gMap for the checks to read. Further tests cover a missing or
 * shortened description, and a layout whose rooms bring their own walkmeshes.
 */
#include <cstring>

#include "AreaWorld.h"
#include "CQVSAreaServices.h"
#include "CQVSRoom.h"
#include "CResList.h"
#include "LipLytWriter.h"
#include "WarningsLog.h"

namespace areatest {
namespace {

// The value -1 for present matches neither 0 nor 1, so a call that never came cannot pass for an
// absent map.
struct MapInit {
    int calls = 0;
    int present = -1;
    int32_t resolution = 0;
    int32_t points[4] = {0, 0, 0, 0};
    int32_t zoom = 0;
};
MapInit gMap;

// Installed as a plain function in the service table, so it can only report through the global
// gMap. The unnamed arguments are not checked.
void RecordMapInit(int present, int32_t resolution, int32_t, int32_t p1x, int32_t p1y, int32_t p2x,
                   int32_t p2y, float, float, float, float, int32_t zoom) {
    ++gMap.calls;
    gMap.present = present;
    gMap.resolution = resolution;
    gMap.points[0] = p1x;
    gMap.points[1] = p1y;
    gMap.points[2] = p2x;
    gMap.points[3] = p2y;
    gMap.zoom = zoom;
}

using Fill = std::function<void(CResGFF&, CResStruct&)>;

class DescriptionTest : public AreaTest {
protected:
    // The file has to be written before LoadArea runs, and its name must equal the area's, because
    // that is how the area finds its description.
    CQVSArea* Load(const std::string& name, const Fill& fill, int expected = 1) {
        WriteData(name + ".are", WriteGff("ARE ", fill));
        CQVSArea* area = NewArea(name.c_str());
        EXPECT_EQ(area->LoadArea(0), expected);
        return area;
    }
};

// Writes the map points as FLOAT fields. The type of the field, not its name, decides how the
// loader reads a point.
void FloatMap(CResGFF& gff, CResStruct& top, float p1x, float p1y, float p2x, float p2y) {
    CResStruct map;
    gff.AddStructToStruct(&map, &top, "Map", 0);
    gff.WriteFieldINT(&map, 10, "MapResX");
    gff.WriteFieldINT(&map, 2, "MapZoom");
    gff.WriteFieldFLOAT(&map, p1x, "MapPt1X");
    gff.WriteFieldFLOAT(&map, p1y, "MapPt1Y");
    gff.WriteFieldFLOAT(&map, p2x, "MapPt2X");
    gff.WriteFieldFLOAT(&map, p2y, "MapPt2Y");
}

TEST_F(DescriptionTest, HeaderValuesLoadAsTheAreaKeepsThem) {
    struct Case {
        const char* name;
        bool mapTexture;
        Fill fill;
        std::function<void(CQVSArea*)> check;
    };
    // Each case writes just the fields it is about; what it leaves out is loaded with its default,
    // which some checks rely on.
    const Case cases[] = {
        {"an interior zeroes all five weather chances", false,
         [](CResGFF& g, CResStruct& t) {
             // The value 1 in Flags makes the area an interior; the exterior case below leaves the
             // field out.
             g.WriteFieldDWORD(&t, 1, "Flags");
             g.WriteFieldINT(&t, 50, "ChanceRain");
             g.WriteFieldINT(&t, 40, "ChanceSnow");
             g.WriteFieldINT(&t, 30, "ChanceFog");
             g.WriteFieldINT(&t, 20, "ChanceLightning");
             g.WriteFieldINT(&t, 10, "WindPower");
         },
         [](CQVSArea* a) {
             // One sum is enough for five fields: the written values are all positive, so a single
             // one that was kept would make it more than 0.
             EXPECT_EQ(a->m_nChanceRain + a->m_nChanceSnow + a->m_nChanceFog + a->m_nChanceLightning +
                           a->m_nWindPower,
                       0);
         }},
        {"an exterior keeps its weather chances", false,
         [](CResGFF& g, CResStruct& t) {
             g.WriteFieldINT(&t, 50, "ChanceRain");
             g.WriteFieldINT(&t, 30, "ChanceFog");
             g.WriteFieldINT(&t, 10, "WindPower");
         },
         [](CQVSArea* a) {
             EXPECT_EQ(a->m_nChanceRain, 50);
             EXPECT_EQ(a->m_nChanceFog, 30);
             EXPECT_EQ(a->m_nWindPower, 10);
         }},
        {"negative fog distances become 0", false,
         [](CResGFF& g, CResStruct& t) {
             g.WriteFieldFLOAT(&t, -5.0f, "MoonFogNear");
             g.WriteFieldFLOAT(&t, -1.0f, "SunFogFar");
             g.WriteFieldFLOAT(&t, 30.0f, "SunFogNear");
         },
         [](CQVSArea* a) {
             EXPECT_EQ(a->m_fMoonFogNear, 0.0f);
             EXPECT_EQ(a->m_fSunFogFar, 0.0f);
             EXPECT_EQ(a->m_fSunFogNear, 30.0f);
             EXPECT_EQ(a->m_fMoonFogFar, 10000.0f) << "default";
         }},
        {"dirt formulas 0 and 1 trade places", false,
         [](CResGFF& g, CResStruct& t) {
             // The stored values are 0 for a written 1, 1 for a written 0, and an unchanged 3.
             g.WriteFieldINT(&t, 1, "DirtyFormulaOne");
             g.WriteFieldINT(&t, 0, "DirtyFormulaTwo");
             g.WriteFieldINT(&t, 3, "DirtyFormulaThree");
             // Only the second size is written, so slot 0 shows the default of 16 while slot 1
             // holds 8.
             g.WriteFieldINT(&t, 8, "DirtySizeTwo");
         },
         [](CQVSArea* a) {
             EXPECT_EQ(a->m_nDirtyFormula[0], 0);
             EXPECT_EQ(a->m_nDirtyFormula[1], 1);
             EXPECT_EQ(a->m_nDirtyFormula[2], 3);
             EXPECT_EQ(a->m_nDirtySize[1], 8);
             EXPECT_EQ(a->m_nDirtySize[0], 16);
         }},
        {"a missing dirt formula is the default 1, stored as 0", false, [](CResGFF&, CResStruct&) {},
         [](CQVSArea* a) { EXPECT_EQ(a->m_nDirtyFormula[2], 0); }},
        {"an empty grass texture name becomes grass", false,
         [](CResGFF& g, CResStruct& t) { g.WriteFieldCResRef(&t, CResRef(""), "Grass_TexName"); },
         [](CQVSArea* a) { EXPECT_STREQ(a->m_cGrassTexture.GetResRefStr(), "grass"); }},
        {"a grass texture name is kept", false,
         [](CResGFF& g, CResStruct& t) { g.WriteFieldCResRef(&t, CResRef("TallGrass"), "Grass_TexName"); },
         [](CQVSArea* a) { EXPECT_STREQ(a->m_cGrassTexture.GetResRefStr(), "tallgrass"); }},
        {"float map points are fractions of 588 by 294", true,
         [](CResGFF& g, CResStruct& t) { FloatMap(g, t, 0.5f, 0.5f, 1.0f, 0.0f); },
         [](CQVSArea*) {
             EXPECT_EQ(gMap.present, 1);
             EXPECT_EQ(gMap.resolution, 10);
             EXPECT_EQ(gMap.zoom, 2);
             // The first point is 0.5 * 588 = 294 and 0.5 * 294 = 147; the second is 1.0 * 588 =
             // 588 and 0.0 * 294 = 0.
             EXPECT_EQ(std::vector<int32_t>(gMap.points, gMap.points + 4),
                       (std::vector<int32_t>{294, 147, 588, 0}));
         }},
        {"integer map points are pixels", true,
         [](CResGFF& g, CResStruct& t) {
             CResStruct map;
             g.AddStructToStruct(&map, &t, "Map", 0);
             g.WriteFieldINT(&map, 100, "MapResX");
             // The same field names as in FloatMap, but of type INT, so the values must arrive
             // unscaled.
             g.WriteFieldINT(&map, 12, "MapPt1X");
             g.WriteFieldINT(&map, 34, "MapPt1Y");
             g.WriteFieldINT(&map, 56, "MapPt2X");
             g.WriteFieldINT(&map, 78, "MapPt2Y");
         },
         [](CQVSArea*) {
             EXPECT_EQ(gMap.present, 1);
             EXPECT_EQ(std::vector<int32_t>(gMap.points, gMap.points + 4),
                       (std::vector<int32_t>{12, 34, 56, 78}));
         }},
        {"a map without its texture is absent", false,
         [](CResGFF& g, CResStruct& t) { FloatMap(g, t, 0.5f, 0.5f, 1.0f, 0.0f); },
         [](CQVSArea*) {
             // The description holds a resolution of 10 and a zoom of 2, yet without the texture
             // the service gets the fallback values 88 and 1.
             EXPECT_EQ(gMap.present, 0);
             EXPECT_EQ(gMap.resolution, 88);
             EXPECT_EQ(gMap.zoom, 1);
         }},
        {"the tag is lower-cased and scripts are held as text", false,
         [](CResGFF& g, CResStruct& t) {
             g.WriteFieldCQelString(&t, CQelString("MyArea"), "Tag");
             g.WriteFieldCResRef(&t, CResRef("enter_s"), "OnEnter");
         },
         [](CQVSArea* a) {
             EXPECT_STREQ(a->m_sTag.CStr(), "myarea");
             EXPECT_STREQ(a->m_sScripts[CQVSArea::kScriptEnter].CStr(), "enter_s");
         }},
        {"stealth experience is capped to its maximum", false,
         [](CResGFF& g, CResStruct& t) {
             g.WriteFieldDWORD(&t, 10, "StealthXPMax");
             g.WriteFieldDWORD(&t, 50, "StealthXPCurrent");
         },
         [](CQVSArea* a) {
             EXPECT_EQ(a->m_nStealthXPMax, 10u);
             // The current value was written as 50, above the maximum of 10, so it is cut to 10.
             EXPECT_EQ(a->m_nStealthXPCurrent, 10u);
         }},
        {"rooms keep their part sounds with the room's name", false,
         [](CResGFF& g, CResStruct& t) {
             CResList rooms;
             g.AddList(&rooms, &t, "Rooms");
             CResStruct room;
             g.AddListElement(&room, &rooms, 0);
             g.WriteFieldCQelString(&room, CQelString("hall"), "RoomName");
             // The same variable now stands for the second list element, so the rating and the
             // sounds written below belong to the cellar alone.
             g.AddListElement(&room, &rooms, 0);
             g.WriteFieldCQelString(&room, CQelString("cellar"), "RoomName");
             g.WriteFieldINT(&room, 7, "PsiRating");
             CResList sounds;
             g.AddList(&sounds, &room, "PartSounds");
             for (const char* sound : {"drip", "wind"}) {
                 CResStruct s;
                 g.AddListElement(&s, &sounds, 0);
                 g.WriteFieldCResRef(&s, CResRef(sound), "Sound");
                 g.WriteFieldBYTE(&s, 1, "Looping");
             }
         },
         [](CQVSArea* a) {
             ASSERT_EQ(a->m_nAreRoomCount, 2);
             EXPECT_EQ(a->m_pAreRoomPsiRating[1], 7);
             // Sounds lie in one flat list for the whole area; each entry carries the name of its
             // room, since its index says nothing about that.
             ASSERT_EQ(a->m_nPartSoundCount, 2);
             EXPECT_STREQ(a->m_aPartSoundRoom[1]->CStr(), "cellar");
             EXPECT_STREQ(a->m_aPartSoundSound[1]->GetResRefStr(), "wind");
             EXPECT_EQ(a->m_aPartSoundLooping[0], 1);
         }},
    };
    g_cQVSAreaServices.InitializeAreaMap = RecordMapInit;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, because the check below wants exactly one call and must not see
        // values of the case before.
        gMap = MapInit{};
        // Each case gets its own name, are0, are1 and so on, so that no description or map texture
        // written earlier is found by a later case.
        std::string name = "are" + std::to_string(n++);
        if (c.mapTexture) {
            // Only the presence of the texture matters, so the content can be anything. For area
            // are7 the file is lbl_mapare7.tga.
            WriteData("lbl_map" + name + ".tga", "not read");
        }
        CQVSArea* area = Load(name, c.fill);
        // The service is called once per load whether or not there is a map; its first argument
        // tells which.
        EXPECT_EQ(gMap.calls, 1);
        c.check(area);
    }
}

TEST_F(DescriptionTest, WithoutItsDescriptionAnAreaDoesNotLoad) {
    EXPECT_EQ(NewArea("nothere")->LoadArea(0), 0);
    // A local object outside the fixture's list, so it is destroyed at the end of this test and
    // not in TearDown.
    CQVSArea unnamed;
    EXPECT_EQ(unnamed.LoadArea(0), 0) << "an area without a name has no description to read";
}

// An area description cut short is named in the warnings log, with the
// byte where it ends.
TEST_F(DescriptionTest, ADescriptionCutShortIsNamedWithTheByte) {
    const std::string whole = WriteGff("ARE ", [](CResGFF& gff, CResStruct& top) {
        gff.WriteFieldCQelString(&top, CQelString("an area of the test"), "Tag");
    });
    // The file ends after 40 bytes, which is the position the warning has to name.
    WriteData("cutarea.are", whole.substr(0, 40));
    // The log may already hold text, so its length before the load marks where the new text
    // starts.
    const std::string before = qeltest::ReadWarningsLog();
    EXPECT_EQ(NewArea("cutarea")->LoadArea(0), 0);
    const std::string added = qeltest::ReadWarningsLog().substr(before.size());
    EXPECT_NE(added.find("In the game data file \"cutarea.are\" at byte 40: "), std::string::npos) << added;
}

TEST_F(DescriptionTest, LayoutRoomsLoadTheirWalkmeshesAndFindTheirAreRooms) {
    qeltest::LytLayout layout;
    // The layout order is rooma, roomb, roomc, while the description lists ROOMB and then rooma.
    // The differing order and case show that rooms are matched by name without regard to case. The
    // third room has neither a walkmesh file nor a description entry, and the area must load all
    // the same.
    layout.rooms = {{"rooma", 0, 0, 0}, {"roomb", 10, 0, 0}, {"roomc", 40, 0, 0}};
    WriteData("rooms.lyt", qeltest::WriteLayout(layout));
    WriteData("rooma.wok", FloorRoomText("rooma", 10.0f, 1.0f));
    WriteData("roomb.wok", FloorRoomText("roomb", 10.0f, 3.0f));
    CQVSArea* area = Load("rooms", [](CResGFF& g, CResStruct& t) {
        CResList rooms;
        g.AddList(&rooms, &t, "Rooms");
        for (const char* name : {"ROOMB", "rooma"}) {
            CResStruct room;
            g.AddListElement(&room, &rooms, 0);
            g.WriteFieldCQelString(&room, CQelString(name), "RoomName");
        }
    });
    ASSERT_EQ(area->m_nRoomCount, 3);
    // Layout room 0, rooma, is entry 1 of the description, and layout room 1, roomb, is entry 0.
    EXPECT_EQ(area->m_pLayoutToAreRoom[0], 1);
    EXPECT_EQ(area->m_pLayoutToAreRoom[1], 0);
    EXPECT_EQ(area->m_pLayoutToAreRoom[2], CQVSArea::kNoAreRoom);
    struct Probe {
        Vector point;
        float height;
    };
    // The probes start at z 10, above both floors. At x 15 the point lies in roomb, which the
    // layout moves to x 10 through 20, so its height is 3. At x 30 there is no floor, and the
    // height is 0.
    const Probe probes[] = {{Vector(5, 5, 10), 1.0f}, {Vector(15, 5, 10), 3.0f}, {Vector(30, 5, 10), 0.0f}};
    for (const Probe& p : probes) {
        EXPECT_FLOAT_EQ(area->ComputeHeight(p.point, 1), p.height) << p.point.x;
    }
}

}  // namespace
}  // namespace areatest
