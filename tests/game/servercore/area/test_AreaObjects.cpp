/*
 * Checks how an area turns the lists of its GIT resource into live objects, and how it takes in
 * cameras, saved map data and path points. A test writes its resources with WriteData, has Load
 * create the area and run LoadArea, then examines the result through ObjectsOf, the posted events
 * or the area's own fields. Creature loading, cameras and map data go through lambdas that SetUp
 * installs in g_cQVSAreaServices; the camera and map lambdas leave their traces in gCameras and
 * gMapData. These globals outlive a test, so SetUp clears them, and tests that loop over cases
 * clear the one they read before every load. The path point test bypasses Load and calls
 * LoadPathPoints directly.
 */
#include <cstring>

#include "AreaWorld.h"
#include "CQVSAreaServices.h"
#include "CQVSCreature.h"
#include "CQVSDoor.h"
#include "CQVSItem.h"
#include "CQVSPlaceable.h"
#include "CQVSStore.h"
#include "CResList.h"
#include "CServerQelAppInternal.h"
#include "LipLytWriter.h"

namespace areatest {
namespace {

using Fill = std::function<void(CResGFF&, CResStruct&)>;

struct CameraLog {
    // Starts at -1 so that no call at all can be told from a call with a count of 0.
    int initialized = -1;
    int set = 0;
    float lastFieldOfView = 0.0f;
};
CameraLog gCameras;

// Holds its own copy of the words, so a test can look at them after the load has returned.
struct MapData {
    int calls = 0;
    std::vector<uint32_t> words;
    int32_t resolutionX = 0;
};
MapData gMapData;

class ObjectsTest : public AreaTest {
protected:
    // The base set-up runs first; the globals and services are then put in place before any test
    // loads an area.
    void SetUp() override {
        AreaTest::SetUp();
        gCameras = CameraLog{};
        gMapData = MapData{};
        CQVSAreaServices& s = g_cQVSAreaServices;
        // Fails for the name "broken" alone: strcmp gives 0 there, so the lambda returns 0, while
        // "guard" gives 1. Creature tests therefore need no template file on disk.
        s.CreatureLoadFromTemplate = [](CQVSCreature*, const CResRef& name) {
            return int(std::strcmp(name.GetResRefStr(), "broken") != 0);
        };
        // Reports success without reading the element, so a creature loaded this way gets nothing
        // from this call.
        s.CreatureLoad = [](CQVSCreature*, CResGFF*, CResStruct*, int) { return 1; };
        s.InitializePlaceableCameras = [](int count) { gCameras.initialized = count; };
        s.SetPlaceableCamera = [](int, int32_t, const Vector&, const Quaternion&, float, float, float fov,
                                  float) {
            ++gCameras.set;
            // Overwritten at each call, so the value left is that of the last camera.
            gCameras.lastFieldOfView = fov;
        };
        s.LoadSavedAreaMapData = [](const uint32_t* words, uint32_t count, int32_t x, int32_t) {
            ++gMapData.calls;
            // The count is in words, not bytes, as the end pointer is words + count.
            gMapData.words.assign(words, words + count);
            gMapData.resolutionX = x;
        };
    }

    // Both resources must be written before LoadArea looks for them. The check on the result is an
    // EXPECT, so a failed load is reported but the area still comes back and the test goes on.
    CQVSArea* Load(const std::string& name, const Fill& are, const Fill& git, int savedGame = 0) {
        WriteData(name + ".are", WriteGff("ARE ", are));
        WriteData(name + ".git", WriteGff("GIT ", git));
        CQVSArea* area = NewArea(name.c_str());
        EXPECT_EQ(area->LoadArea(savedGame), 1);
        return area;
    }

    // Collects objects in the sequence that Order gives, which lets tests index the result. The
    // cast is unchecked: the caller must pair T with a type value that stands for it, or use a
    // common base such as CQVSObject.
    template <typename T>
    std::vector<T*> ObjectsOf(CQVSArea* area, uint8_t type) {
        std::vector<T*> out;
        for (uint64_t id : Order(area)) {
            CGameObject* object = server->GetGameObject(id);
            // Ids that the server no longer resolves are skipped, so the vector holds no null
            // pointers.
            if (object != nullptr && object->m_nObjectType == type) {
                out.push_back(static_cast<T*>(object));
            }
        }
        return out;
    }
};

// Leaves the top struct empty, for resources that must exist but whose content does not matter to
// the test.
void NoFields(CResGFF&, CResStruct&) {}

// Adds one element of structId to the list, filled by fill.
void Element(CResGFF& g, CResList& list, uint32_t structId, const Fill& fill) {
    CResStruct element;
    // The element has to be attached to its list before fill runs, because fill writes its fields
    // into that struct.
    g.AddListElement(&element, &list, structId);
    fill(g, element);
}

// These field names suit creatures, items, stores, waypoints, triggers, encounters and sounds
// here. Doors and placeables are placed with "X" instead, and area effects with "PositionX".
void At(CResGFF& g, CResStruct& s, float x, float y, float z) {
    g.WriteFieldFLOAT(&s, x, "XPosition");
    g.WriteFieldFLOAT(&s, y, "YPosition");
    g.WriteFieldFLOAT(&s, z, "ZPosition");
}

// Five elements go in and two creatures come out, the first and the last written. The three
// between them each fail for a different reason, which shows that one failure does not stop the
// list.
TEST_F(ObjectsTest, TemplatedCreaturesNeedTheirTemplateAndABadElementGoesAlone) {
    CQVSArea* area = Load("crits", NoFields, [](CResGFF& g, CResStruct& t) {
        g.WriteFieldBYTE(&t, 1, "UseTemplates");
        CResList list;
        g.AddList(&list, &t, "Creature List");
        Element(g, list, 4, [](CResGFF& g, CResStruct& s) {
            g.WriteFieldCResRef(&s, CResRef("guard"), "TemplateResRef");
            At(g, s, 3, 4, 0);
        });
        Element(g, list, 4, [](CResGFF& g, CResStruct& s) { At(g, s, 1, 1, 0); });
        Element(g, list, 4, [](CResGFF& g, CResStruct& s) {
            g.WriteFieldCResRef(&s, CResRef("broken"), "TemplateResRef");
        });
        // The template "guard" would load, so the struct id 5 in place of 4 is the sole reason for
        // dropping this element.
        Element(g, list, 5, [](CResGFF& g, CResStruct& s) {
            g.WriteFieldCResRef(&s, CResRef("guard"), "TemplateResRef");
        });
        Element(g, list, 4, [](CResGFF& g, CResStruct& s) {
            g.WriteFieldCResRef(&s, CResRef("guard"), "TemplateResRef");
            At(g, s, 1, 2, 0);
        });
    });
    std::vector<CQVSCreature*> creatures = ObjectsOf<CQVSCreature>(area, CGameObject::OBJECT_TYPE_CREATURE);
    ASSERT_EQ(creatures.size(), 2u) << "no template, a failed template and a wrong struct id are dropped";
    // The creature at (1, 2) was written last but comes first, ahead of the one at (3, 4): the
    // order follows x, not the file.
    EXPECT_EQ(creatures[0]->m_vPosition.x, 1.0f);
    EXPECT_EQ(creatures[1]->m_vPosition.y, 4.0f);
    EXPECT_EQ(creatures[1]->GetAreaId(), area->m_idSelf);
    EXPECT_EQ(TakeEvents().size(), 2u) << "each creature posts its enter event";
}

// An authored area names the items lying in it by their templates, as it
// does its other objects.
TEST_F(ObjectsTest, TemplatedItemsComeFromTheirTemplate) {
    WriteData("pad.uti", WriteGff("UTI ", [](CResGFF& g, CResStruct& t) {
        // The tag is written in the template and not in the element, so finding it on the item
        // proves that pad.uti was read.
        g.WriteFieldCQelString(&t, CQelString("pad_from_template"), "Tag");
    }));
    CQVSArea* area = Load("items", NoFields, [](CResGFF& g, CResStruct& t) {
        g.WriteFieldBYTE(&t, 1, "UseTemplates");
        CResList items;
        g.AddList(&items, &t, "List");
        Element(g, items, 0, [](CResGFF& g, CResStruct& s) {
            g.WriteFieldCResRef(&s, CResRef("pad"), "TemplateResRef");
            At(g, s, 4, 1, 0);
        });
        // Carries a tag and a position of its own, which do not save it: with UseTemplates set,
        // the missing template name decides.
        Element(g, items, 0, [](CResGFF& g, CResStruct& s) {
            g.WriteFieldCQelString(&s, CQelString("no_template"), "Tag");
            At(g, s, 5, 1, 0);
        });
    });
    std::vector<CQVSItem*> items = ObjectsOf<CQVSItem>(area, CGameObject::OBJECT_TYPE_ITEM);
    ASSERT_EQ(items.size(), 1u) << "an item without its template is dropped";
    EXPECT_EQ(items[0]->m_sTag, "pad_from_template");
    EXPECT_FLOAT_EQ(items[0]->m_vPosition.x, 4.0f);
}

// Facings are expected as unit vectors. A written y of 2 has to come out as (0, 1), and so does
// the facing that holds just a tiny x.
TEST_F(ObjectsTest, AStoreReadsResRefAndNormalisesItsFacing) {
    WriteData("shop.utm", WriteGff("UTM ", NoFields));
    CQVSArea* area = Load("shops", NoFields, [](CResGFF& g, CResStruct& t) {
        g.WriteFieldBYTE(&t, 1, "UseTemplates");
        CResList list;
        g.AddList(&list, &t, "StoreList");
        Element(g, list, 11, [](CResGFF& g, CResStruct& s) {
            g.WriteFieldCResRef(&s, CResRef("shop"), "ResRef");
            g.WriteFieldFLOAT(&s, 2.0f, "YOrientation");
            At(g, s, 1, 0, 0);
        });
        Element(g, list, 11, [](CResGFF& g, CResStruct& s) {
            g.WriteFieldCResRef(&s, CResRef("shop"), "TemplateResRef");
        });
        Element(g, list, 11, [](CResGFF& g, CResStruct& s) {
            g.WriteFieldCResRef(&s, CResRef("shop"), "ResRef");
            // Scaling this up to unit length would give (1, 0). The test expects (0, 1), so a
            // length this small must count as no facing.
            g.WriteFieldFLOAT(&s, 0.001f, "XOrientation");
            At(g, s, 2, 0, 0);
        });
    });
    std::vector<CQVSStore*> stores = ObjectsOf<CQVSStore>(area, CGameObject::OBJECT_TYPE_STORE);
    ASSERT_EQ(stores.size(), 2u) << "a store named only by TemplateResRef is dropped";
    // Both survivors must end with the same facing, so their order does not matter.
    for (CQVSStore* store : stores) {
        EXPECT_EQ(store->m_vOrientation.x, 0.0f);
        EXPECT_EQ(store->m_vOrientation.y, 1.0f);
    }
}

TEST_F(ObjectsTest, AWaypointEndsOnTheWalkmeshHeight) {
    qeltest::LytLayout layout;
    layout.rooms = {{"wpfloor", 0, 0, 0}};
    // The layout bears the area's name and places the room at the origin. It and the walkmesh must
    // be written before Load runs LoadArea.
    WriteData("wps.lyt", qeltest::WriteLayout(layout));
    WriteData("wpfloor.wok", FloorRoomText("wpfloor", 10.0f, 2.5f));
    CQVSArea* area = Load("wps", NoFields, [](CResGFF& g, CResStruct& t) {
        CResList list;
        g.AddList(&list, &t, "WaypointList");
        // The floor here lies at 2.5, so the written height of 10 must give way to 2.5.
        Element(g, list, 5, [](CResGFF& g, CResStruct& s) { At(g, s, 5, 5, 10); });
        // Lies far outside the single room, so the written height of 7 is not kept either and
        // becomes 0.
        Element(g, list, 5, [](CResGFF& g, CResStruct& s) { At(g, s, 50, 50, 7); });
    });
    std::vector<CQVSObject*> waypoints = ObjectsOf<CQVSObject>(area, CGameObject::OBJECT_TYPE_WAYPOINT);
    ASSERT_EQ(waypoints.size(), 2u);
    EXPECT_FLOAT_EQ(waypoints[0]->m_vPosition.z, 2.5f);
    EXPECT_FLOAT_EQ(waypoints[1]->m_vPosition.z, 0.0f) << "no room under the point";
}

// All three elements get the same x and bearing, so the checks on the first door hold whichever
// survivor comes first.
TEST_F(ObjectsTest, DoorsLoadAloneJoinTheTrapListAndFaceTheirBearing) {
    WriteData("plaindoor.utd", WriteGff("UTD ", [](CResGFF& g, CResStruct& t) {
                  g.WriteFieldCQelString(&t, CQelString("plain"), "Tag");
              }));
    WriteData("trapdoor.utd", WriteGff("UTD ", [](CResGFF& g, CResStruct& t) {
                  g.WriteFieldCQelString(&t, CQelString("trapped"), "Tag");
                  g.WriteFieldBYTE(&t, 1, "TrapFlag");
              }));
    CQVSArea* area = Load("doors", NoFields, [](CResGFF& g, CResStruct& t) {
        g.WriteFieldBYTE(&t, 1, "UseTemplates");
        CResList list;
        g.AddList(&list, &t, "Door List");
        // The missing template stands between two good ones, so the last door shows that loading
        // goes on after a failure.
        for (const char* name : {"plaindoor", "nosuchdoor", "trapdoor"}) {
            Element(g, list, 8, [name](CResGFF& g, CResStruct& s) {
                g.WriteFieldCResRef(&s, CResRef(name), "TemplateResRef");
                // A quarter turn in radians: its sine is 1, which is why the orientation's y is
                // expected to be 1.
                g.WriteFieldFLOAT(&s, 1.5707964f, "Bearing");
                g.WriteFieldFLOAT(&s, 4.0f, "X");
            });
        }
    });
    std::vector<CQVSDoor*> doors = ObjectsOf<CQVSDoor>(area, CGameObject::OBJECT_TYPE_DOOR);
    ASSERT_EQ(doors.size(), 2u) << "a door whose template is missing is dropped alone";
    EXPECT_EQ(doors[0]->m_vPosition.x, 4.0f);
    EXPECT_NEAR(doors[0]->m_vOrientation.y, 1.0f, 1e-6);
    EXPECT_FLOAT_EQ(doors[0]->m_fBearing, 1.5707964f);
    // TrapFlag is set in trapdoor.utd alone, so the list must hold that one door. The ASSERT also
    // keeps the index 0 below from reading an empty list.
    ASSERT_EQ(area->m_aTrapObjects.m_nCount, 1);
    EXPECT_TRUE(server->GetGameObject(area->m_aTrapObjects[0])->AsQVSObject()->m_sTag == "trapped");
}

// Runs one element of each kind through the same steps, with the list name, struct id and position
// field that its kind uses.
TEST_F(ObjectsTest, EachKindLoadsThroughItsOwnReader) {
    struct Case {
        const char* list;
        uint32_t structId;
        const char* templateFile;  // null: no template
        const char* templateType;
        Fill templateFill;
        Fill elementFill;
        uint8_t objectType;
        // Serves as the expected position; it must agree with the x that elementFill writes.
        float x;
    };
    const Case cases[] = {
        {"TriggerList", 1, "trig.utt", "UTT ", NoFields,
         [](CResGFF& g, CResStruct& s) {
             g.WriteFieldCResRef(&s, CResRef("trig"), "TemplateResRef");
             At(g, s, 6, 1, 0);
         },
         CGameObject::OBJECT_TYPE_TRIGGER, 6},
        {"Encounter List", 7, "enc.ute", "UTE ", NoFields,
         [](CResGFF& g, CResStruct& s) {
             g.WriteFieldCResRef(&s, CResRef("enc"), "TemplateResRef");
             At(g, s, 7, 1, 0);
             CResList geometry;
             g.AddList(&geometry, &s, "Geometry");
             for (float x : {0.0f, 2.0f, 2.0f}) {
                 Element(g, geometry, 1, [x](CResGFF& g, CResStruct& v) {
                     g.WriteFieldFLOAT(&v, x, "X");
                     g.WriteFieldFLOAT(&v, x == 2.0f ? 1.0f : 0.0f, "Y");
                 });
             }
         },
         CGameObject::OBJECT_TYPE_ENCOUNTER, 7},
        {"SoundList", 6, "snd.uts", "UTS ",
         [](CResGFF& g, CResStruct& t) { g.WriteFieldFLOAT(&t, 0.0f, "ZPosition"); },
         [](CResGFF& g, CResStruct& s) {
             g.WriteFieldCResRef(&s, CResRef("snd"), "TemplateResRef");
             At(g, s, 8, 1, 0);
         },
         CGameObject::OBJECT_TYPE_SOUND, 8},
        {"Placeable List", 9, "crate.utp", "UTP ", NoFields,
         [](CResGFF& g, CResStruct& s) {
             g.WriteFieldCResRef(&s, CResRef("crate"), "TemplateResRef");
             // Placeables take their position from "X", unlike the kinds above that go through At.
             g.WriteFieldFLOAT(&s, 9.0f, "X");
         },
         CGameObject::OBJECT_TYPE_PLACEABLE, 9},
        {"AreaEffectList", 13, nullptr, nullptr, NoFields,
         [](CResGFF& g, CResStruct& s) { g.WriteFieldFLOAT(&s, 3.0f, "PositionX"); },
         CGameObject::OBJECT_TYPE_AREA_OF_EFFECT, 3},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        // Area effects have no template, so no file is written for them; they must load even
        // though UseTemplates is set below.
        if (c.templateFile != nullptr) {
            WriteData(c.templateFile, WriteGff(c.templateType, c.templateFill));
        }
        // The counter gives each case its own area, kinds0 to kinds4, so that no case reads
        // resources of another. Capturing by reference is fine because Load runs the fill before
        // it returns.
        CQVSArea* area = Load("kinds" + std::to_string(n++), NoFields, [&](CResGFF& g, CResStruct& t) {
            g.WriteFieldBYTE(&t, 1, "UseTemplates");
            CResList list;
            g.AddList(&list, &t, c.list);
            Element(g, list, c.structId, c.elementFill);
        });
        std::vector<CQVSObject*> objects = ObjectsOf<CQVSObject>(area, c.objectType);
        // An ASSERT, since the lines below index the first object; a failure ends the whole test
        // and skips the remaining cases.
        ASSERT_EQ(objects.size(), 1u);
        EXPECT_FLOAT_EQ(objects[0]->m_vPosition.x, c.x);
        EXPECT_EQ(objects[0]->GetAreaId(), area->m_idSelf);
    }
}

TEST_F(ObjectsTest, ASavedInteriorHasNoWeatherAndItsObjectsKeepTheirIds) {
    // Flags of 1 make the area an interior, and the last argument of 1 asks for a saved-game load.
    CQVSArea* area = Load(
        "saved", [](CResGFF& g, CResStruct& t) { g.WriteFieldDWORD(&t, 1, "Flags"); },
        [](CResGFF& g, CResStruct& t) {
            // Both weather fields are written as 1 so that the values checked below can come only
            // from the interior rule, not from fields that were left out.
            g.WriteFieldBYTE(&t, 1, "CurrentWeather");
            g.WriteFieldBYTE(&t, 1, "WeatherStarted");
            CResList list;
            g.AddList(&list, &t, "Creature List");
            Element(g, list, 4, [](CResGFF& g, CResStruct& s) { g.WriteFieldDWORD(&s, 0x1234, "ObjectId"); });
        },
        1);
    // 255 stands for no weather; the saved value of 1 must not get through.
    EXPECT_EQ(area->m_nWeatherKind, 255);
    EXPECT_EQ(area->m_bWeatherStarted, 0);
    // The id stored in the element becomes the object's id. A fresh id would break references to
    // it held elsewhere in a save.
    EXPECT_EQ(Order(area), (std::vector<uint64_t>{0x1234}));
    EXPECT_TRUE(TakeEvents().empty()) << "a saved game posts no enter events";
}

// Placeables of the area's file ask for fresh ids but are not made at run
// time: their "Static" flag holds (and without it, not usable means static).
TEST_F(ObjectsTest, PlaceablesOfTheAreaFileKeepTheirStaticFlag) {
    CQVSArea* area = Load("statics", NoFields, [](CResGFF& g, CResStruct& t) {
        CResList list;
        g.AddList(&list, &t, "Placeable List");
        Element(g, list, 9, [](CResGFF& g, CResStruct& s) {
            g.WriteFieldBYTE(&s, 1, "Static");
            g.WriteFieldFLOAT(&s, 1.0f, "X");
        });
        // An explicit 0 wins: the placeable is not static even though no "Useable" field says that
        // it can be used.
        Element(g, list, 9, [](CResGFF& g, CResStruct& s) {
            g.WriteFieldBYTE(&s, 0, "Static");
            g.WriteFieldFLOAT(&s, 2.0f, "X");
        });
        // Has no "Static" field, so the value is derived from "Useable": 1 means usable and
        // therefore not static.
        Element(g, list, 9, [](CResGFF& g, CResStruct& s) {
            g.WriteFieldBYTE(&s, 1, "Useable");
            g.WriteFieldFLOAT(&s, 3.0f, "X");
        });
    });
    std::vector<CQVSPlaceable*> placeables = ObjectsOf<CQVSPlaceable>(area, CGameObject::OBJECT_TYPE_PLACEABLE);
    ASSERT_EQ(placeables.size(), 3u);
    for (CQVSPlaceable* placeable : placeables) {
        // The x position identifies the element, so the result does not depend on the order of
        // loading. The plot flag is expected to follow the static flag.
        const int expected = placeable->m_vPosition.x == 1.0f ? 1 : 0;
        EXPECT_EQ(placeable->m_bStatic, expected) << placeable->m_vPosition.x;
        EXPECT_EQ(placeable->m_bPlotObject, expected) << placeable->m_vPosition.x;
    }
}

TEST_F(ObjectsTest, MoreThanSeventyCamerasSetNone) {
    struct Case {
        int count;
        int initialized;
        int set;
    };
    // At 70 every camera is set. At 71 the services are not even asked to initialise, which leaves
    // the -1. An empty list still initialises, with a count of 0.
    const Case cases[] = {{70, 70, 70}, {71, -1, 0}, {0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        // Without this reset the case of 71 would see the 70 left behind by the case before it.
        gCameras = CameraLog{};
        Load("cams" + std::to_string(c.count), NoFields, [&](CResGFF& g, CResStruct& t) {
            CResList list;
            g.AddList(&list, &t, "CameraList");
            for (int i = 0; i < c.count; ++i) {
                // No field of view is written, so the 55 checked below is the default. All cameras
                // share the id 3, and still each one is set.
                Element(g, list, 14, [](CResGFF& g, CResStruct& s) { g.WriteFieldINT(&s, 3, "CameraID"); });
            }
        });
        EXPECT_EQ(gCameras.initialized, c.initialized);
        EXPECT_EQ(gCameras.set, c.set);
        if (c.set > 0) {
            EXPECT_EQ(gCameras.lastFieldOfView, 55.0f);
        }
    }
}

// The word count handed on is the smaller of the declared and the stored size, divided by 4. A
// declared 4096 with 8 stored bytes gives 2 words, and 4 with 8 gives 1.
TEST_F(ObjectsTest, SavedMapDataIsHandedOnOnlyAsFarAsTheFieldReaches) {
    struct Case {
        const char* name;
        uint32_t declared;
        uint32_t stored;
        size_t words;
    };
    const Case cases[] = {
        {"declared beyond the field", 4096, 8, 2},
        {"declared within the field", 4, 8, 1},
        {"declared beyond the whole file", 0xFFFFFFF0u, 12, 3},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gMapData = MapData{};
        Load("maps" + std::to_string(n++), NoFields, [&](CResGFF& g, CResStruct& t) {
            CResStruct map;
            g.AddStructToStruct(&map, &t, "AreaMap", 0);
            g.WriteFieldINT(&map, 10, "AreaMapResX");
            g.WriteFieldDWORD(&map, c.declared, "AreaMapDataSize");
            std::vector<uint32_t> words(c.stored / 4);
            for (size_t i = 0; i < words.size(); ++i) {
                // Each word carries its index, so the last one shows where the data was cut: with
                // three words it is 0xA0000002.
                words[i] = 0xA0000000u + static_cast<uint32_t>(i);
            }
            g.WriteFieldVOID(&map, words.data(), c.stored, "AreaMapData");
        });
        ASSERT_EQ(gMapData.calls, 1);
        // Must stop the test on a mismatch, because calling back() on an empty vector is
        // undefined.
        ASSERT_EQ(gMapData.words.size(), c.words);
        EXPECT_EQ(gMapData.words.back(), 0xA0000000u + static_cast<uint32_t>(c.words - 1));
        EXPECT_EQ(gMapData.resolutionX, 10);
    }
}

// One row of the path file: connections is the length of a run in the shared connection array, and
// first is where the run begins.
struct PathPoint {
    float x;
    uint32_t connections;
    uint32_t first;
    uint32_t structId;
};

// Each point claims the run from first to first + connections, which must lie inside the array. In
// the second case a run of 2 from index 2 needs 4 entries where 3 exist. In the third, 0xFFFFFFFF
// + 1 wraps to 0 in 32 bits, so a plain sum would pass the check. Destinations must be below the
// point count: 2 is refused with two points.
TEST_F(ObjectsTest, PathPointsLoadOnlyWhenEveryConnectionStaysInside) {
    struct Case {
        const char* name;
        // False leaves the list out altogether, which is a different input from a list with no
        // elements; both are refused.
        bool hasPoints;
        std::vector<PathPoint> points;
        std::vector<uint32_t> destinations;
        int result;
        uint32_t pointCount;
        uint32_t connectionCount;
    };
    const Case cases[] = {
        {"valid", true, {{1, 2, 0, 2}, {2, 1, 2, 2}, {3, 0, 3, 2}}, {1, 2, 0}, 1, 3, 3},
        {"a run of connections past the array", true, {{1, 2, 0, 2}, {2, 2, 2, 2}}, {1, 0, 1}, 0, 0, 0},
        {"an overflowing first connection", true, {{1, 1, 0xFFFFFFFFu, 2}}, {0}, 0, 0, 0},
        {"a destination not below the point count", true, {{1, 1, 0, 2}, {2, 1, 1, 2}}, {1, 2}, 0, 0, 0},
        {"an empty point list", true, {}, {0}, 0, 0, 0},
        {"another struct id leaves the point zeroed", true, {{1, 1, 0, 2}, {5, 9, 9, 7}}, {1}, 1, 2, 1},
        {"connections without points", false, {}, {0}, 0, 0, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string name = "paths" + std::to_string(n++);
        WriteData(name + ".pth", WriteGff("PTH ", [&](CResGFF& g, CResStruct& t) {
                      CResList points;
                      if (c.hasPoints) {
                          g.AddList(&points, &t, "Path_Points");
                      }
                      for (const PathPoint& p : c.points) {
                          Element(g, points, p.structId, [&](CResGFF& g, CResStruct& s) {
                              g.WriteFieldFLOAT(&s, p.x, "X");
                              g.WriteFieldFLOAT(&s, 0.0f, "Y");
                              // The single n is part of the field names that the loader looks up,
                              // here and in the list "Path_Conections".
                              g.WriteFieldDWORD(&s, p.connections, "Conections");
                              g.WriteFieldDWORD(&s, p.first, "First_Conection");
                          });
                      }
                      CResList connections;
                      g.AddList(&connections, &t, "Path_Conections");
                      for (uint32_t d : c.destinations) {
                          Element(g, connections, 3, [&](CResGFF& g, CResStruct& s) {
                              g.WriteFieldDWORD(&s, d, "Destination");
                          });
                      }
                  }));
        WriteData(name + ".are", WriteGff("ARE ", NoFields));
        // LoadArea is not run here: the path file is loaded by a direct call, which is why no GIT
        // resource is written.
        CQVSArea* area = NewArea(name.c_str());
        EXPECT_EQ(area->LoadPathPoints(), c.result);
        // A refused file must leave both counts at 0, so that later users of the graph do not walk
        // a half-loaded one.
        EXPECT_EQ(area->m_nPathPointCount, c.pointCount);
        EXPECT_EQ(area->m_nConnectionCount, c.connectionCount);
        // True just for the case with the foreign struct id. Its second point stays zeroed, so the
        // run of 9 from 9 in that row is never taken up and cannot make the load fail.
        if (c.pointCount == 2) {
            // The zeroed point sorts first by x.
            EXPECT_EQ(area->m_pPathPoints[0].m_fX, 0.0f);
            EXPECT_EQ(area->m_pPathPoints[0].m_nConnections, 0u);
        }
    }
    EXPECT_EQ(NewArea("nopaths")->LoadPathPoints(), 1) << "no path file: nothing to load";
}

}  // namespace
}  // namespace areatest
