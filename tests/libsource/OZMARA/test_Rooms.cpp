// Rooms of a layout, the visibility graph between them, and tiles in the
// space partition.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "COzmRoom.h"
#include "COzmTriangleBin.h"
#include "Gob.h"
#include "LightManager.h"
#include "NewCOzmObject.h"
#include "OzmGrass.h"
#include "Part.h"
#include "RoomFixture.h"
#include "Scene.h"
#include "TileData.h"
#include "nodedata.h"

using roomtest::RoomModel;
using roomtest::RoomModelOptions;

namespace {

// A set drops order and duplicates, so comparisons made through it see only which rooms are
// listed. Tests that care about duplicates check the list's count instead.
std::set<std::string> VisibleNames(COzmRoom* room) {
    std::set<std::string> names;
    for (int i = 0; i < room->m_pVisibleRooms.count; ++i)
        names.insert(room->m_pVisibleRooms[i]->m_szName);
    return names;
}

}  // namespace

class RoomTest : public roomtest::ServedTest {};

TEST_F(RoomTest, LayoutCountsTakeEffectFromTheNextLine) {
    Hold(RoomModel("lay_a"));
    Hold(RoomModel("lay_b"));
    Hold(RoomModel("lay_c"));
    // The loaders find this text under the layout's name plus its extension. The third room has a
    // model and a well-formed line, so only the count of 2 can keep it out. Indents and line ends
    // are mixed to show that the reader accepts them.
    roomtest::Served()["lay1.lyt"] =
        "#MAXLAYOUT ASCII\r\n"
        "beginlayout\r\n"
        "   RoomCount 2\r\n"
        "\tlay_a 0 0 0\r\n"
        "  lay_b 10.0 0.0 0.0\r\n"
        "  lay_c 20.0 0.0 0.0\r\n"
        "donelayout\r\n";
    Scene scene("layout");
    EXPECT_EQ(scene.SpawnRooms("lay1"), 2);
    ASSERT_EQ(scene.GetNumRooms(), 2);
    EXPECT_STREQ(scene.GetRoom(0)->m_szName, "lay_a");
    EXPECT_STREQ(scene.GetRoom(1)->m_szName, "lay_b");
    // An index past the end and a negative one both answer nullptr.
    EXPECT_EQ(scene.GetRoom(2), nullptr);
    EXPECT_EQ(scene.GetRoom(-1), nullptr);
    EXPECT_EQ(scene.FindRoom("LAY_B"), scene.GetRoom(1));
    EXPECT_EQ(scene.FindRoom("lay_c"), nullptr);
    // The second room stands where its line put it.
    EXPECT_FLOAT_EQ(scene.GetRoom(1)->boxmin.x, 10.0f);
    // A missing layout spawns nothing and answers 0.
    EXPECT_EQ(scene.SpawnRooms("nolayout"), 0);
    // The failed call leaves the rooms already spawned in place.
    EXPECT_EQ(scene.GetNumRooms(), 2);
}

TEST_F(RoomTest, LayoutLinesAreReadWithinTheirFields) {
    Hold(RoomModel("lay_d"));
    const std::string longName(300, 'x');
    // Of the three lay_d lines the first lacks a number and the second has letters for numbers.
    // Only the last makes a room, so the spawn answers 1. Of the two tracks only lay_track has a
    // model.
    roomtest::Served()["lay2.lyt"] =
        "roomcount TRUE\n" + longName + " 1 2 3\n"  // read and dropped: no such model
        "roomcount 3\nlay_d 0 0\nlay_d x y z\nlay_d 5 5 5\n"
        "trackcount 2\nnotrack 0 0 0\nlay_track 1 2 3\n";
    // The model only has to be there by the time SpawnRooms reads the layout, not when the text is
    // set up.
    Hold(RoomModel("lay_track"));
    Scene scene("layout2");
    EXPECT_EQ(scene.SpawnRooms("lay2"), 1);
    // The box starting at x 5 shows that the room came from the line with 5 5 5.
    EXPECT_FLOAT_EQ(scene.GetRoom(0)->boxmin.x, 5.0f);
    // A track is a live object of its model, placed and in the scene.
    Gob* track = FindGob("lay_track");
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->GetPosition(), Vector(1, 2, 3));
    EXPECT_EQ(track->GetScene(), &scene);
    // The track is deleted while the scene it belongs to still exists.
    delete track;
}

TEST_F(RoomTest, RoomHoldsItsStaticPartsAndBox) {
    Model* model = Hold(RoomModel("room_parts"));
    // The count is taken before spawning, so the check below measures only what the room adds,
    // which is three references.
    const int refs = model->m_nRefCount;
    Scene scene("rooms");
    // SpawnRoom answers with the live object of a room, not with success. This room has no
    // animated node, so the answer is nullptr although the room is made; the unknown model gives
    // nullptr and no room, hence the count of 1.
    EXPECT_EQ(scene.SpawnRoom("room_parts", Vector(10, 20, 0), Quaternion()), nullptr);
    EXPECT_EQ(scene.SpawnRoom("no_such_room", Vector(), Quaternion()), nullptr);
    ASSERT_EQ(scene.GetNumRooms(), 1);
    COzmRoom* room = scene.GetRoom(0);
    nodedata* data = NodeData(room);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->m_pMeshes.count, 2);
    ASSERT_NE(data->m_pAABB, nullptr);
    EXPECT_EQ(data->m_pLights.count, 1);
    EXPECT_EQ(model->m_nRefCount, refs + 3);
    EXPECT_NE(model->m_nClassBits & 0x100, 0);
    // Corners rounded to 0.001.
    EXPECT_NEAR(room->boxmin.x, 10.0f, 1e-5f);
    EXPECT_NEAR(room->boxmin.y, 20.0f, 1e-5f);
    // The model's box is 4 wide in x and y, so a room placed at (10,20) ends at (14,24).
    EXPECT_NEAR(room->boxmax.x, 14.0f, 1e-5f);
    EXPECT_NEAR(room->boxmax.y, 24.0f, 1e-5f);
    EXPECT_EQ(data->m_pAABB->m_vWorldBoxMax, room->boxmax);
    // Flattened: every part in world space, without parent or object.
    for (int i = 0; i < data->m_pMeshes.count; ++i) {
        EXPECT_EQ(data->m_pMeshes[i]->m_pParent, nullptr);
        EXPECT_EQ(data->m_pMeshes[i]->m_pGob, nullptr);
        // With no parent or object left to supply it, the room's position has to be in each part
        // itself.
        EXPECT_EQ(data->m_pMeshes[i]->m_vPosition, Vector(10, 20, 0));
    }
    EXPECT_NE(scene.m_pLightManager->m_pAllLights.count, 0);
}

TEST_F(RoomTest, RoomWithoutBoxTreeHasAnEmptyBoxAndBackgroundSetsItsFlag) {
    RoomModelOptions plain;
    plain.boxTree = false;
    Hold(RoomModel("room_nobox", plain));
    RoomModelOptions background;
    background.background = true;
    Hold(RoomModel("room_back", background));
    Scene scene("rooms2");
    scene.SpawnRoom("room_nobox", Vector(), Quaternion());
    scene.SpawnRoom("room_back", Vector(), Quaternion());
    COzmRoom* plainRoom = scene.FindRoom("room_nobox");
    // The minimum lies above the maximum on each axis, so no point can be inside this box.
    EXPECT_EQ(plainRoom->boxmin, Vector(100000, 100000, 100000));
    EXPECT_EQ(plainRoom->boxmax, Vector(-100000, -100000, -100000));
    EXPECT_FALSE(plainRoom->m_bHasBackgroundGeometry);
    EXPECT_TRUE(scene.FindRoom("room_back")->m_bHasBackgroundGeometry);
    // No hit check ever reaches an empty box.
    Vector hit;
    EXPECT_EQ(scene.HitCheck(Vector(1, 1, 5), Vector(1, 1, -5), &hit, nullptr), 0);
}

TEST_F(RoomTest, AnimatedNodeStaysALiveObject) {
    RoomModelOptions options;
    options.animatedNode = true;
    Hold(RoomModel("room_anim", options));
    Scene scene("rooms3");
    COzmObject* object = scene.SpawnRoom("room_anim", Vector(5, 0, 0), Quaternion());
    // With an animated node there is something left to move, so SpawnRoom answers with the object
    // that the room also keeps as m_pRoomGob.
    ASSERT_NE(object, nullptr);
    Gob* gob = static_cast<Gob*>(object);
    EXPECT_EQ(scene.GetRoom(0)->m_pRoomGob, gob);
    ASSERT_NE(gob->m_pRootPart, nullptr);
    ASSERT_EQ(gob->m_pRootPart->m_pChildren.count, 1);
    EXPECT_STREQ(gob->m_pRootPart->m_pChildren[0]->Name(), "room_anima");
    // Here the room's position is carried by the object and the root part stays at the origin.
    // Having it in both places would move the animated parts twice. The static meshes are still
    // flattened, two as in the plain room.
    EXPECT_EQ(gob->m_pRootPart->m_vPosition, Vector());
    EXPECT_EQ(NodeData(scene.GetRoom(0))->m_pMeshes.count, 2);
    EXPECT_EQ(gob->GetPosition(), Vector(5, 0, 0));
}

TEST_F(RoomTest, VisibilityIsSymmetricAndKeptOnce) {
    Scene scene("vis1");
    COzmRoom* a = new COzmRoom("a");
    COzmRoom* b = new COzmRoom("b");
    // The rooms go straight into the scene's list, so this test needs neither a layout nor models.
    scene.m_pRooms.Add(a);
    scene.m_pRooms.Add(b);
    scene.SetVisibility(a, b, 1);
    // Setting the same pair again must not add a second entry on either side.
    scene.SetVisibility(a, b, 1);
    EXPECT_EQ(a->m_pVisibleRooms.count, 1);
    EXPECT_EQ(b->m_pVisibleRooms.count, 1);
    // The pair is cleared with its rooms swapped, and both lists still empty.
    scene.SetVisibility(b, a, 0);
    EXPECT_EQ(a->m_pVisibleRooms.count, 0);
    EXPECT_EQ(b->m_pVisibleRooms.count, 0);
    // The current room and the graph switch.
    EXPECT_EQ(scene.EnableVisibilityGraph(), 0);
    scene.SetCurrentRoom(1);
    EXPECT_EQ(scene.m_pCurrentRoom, b);
    EXPECT_EQ(scene.EnableVisibilityGraph(), 1);
    EXPECT_EQ(scene.GetIgnoreVisibilityGraph(), 0);
    scene.DisableVisibilityGraph();
    EXPECT_EQ(scene.GetIgnoreVisibilityGraph(), 1);
    // Index 2 is past the two rooms, so the current room is cleared rather than left at b.
    scene.SetCurrentRoom(2);
    EXPECT_EQ(scene.m_pCurrentRoom, nullptr);
}

TEST_F(RoomTest, VisibilitySavesAndLoadsTheSameSets) {
    Scene scene("vis2");
    for (const char* name : {"r0", "r1", "r2", "r3"})
        scene.m_pRooms.Add(new COzmRoom(name));
    scene.SetVisibility(scene.GetRoom(0), scene.GetRoom(1), 1);
    scene.SetVisibility(scene.GetRoom(0), scene.GetRoom(3), 1);
    scene.SetVisibility(scene.GetRoom(2), scene.GetRoom(1), 1);
    ASSERT_EQ(scene.SaveVisibility(dir.Path().c_str(), "graph"), 1);
    const std::string text = dir.ReadFile("graph.VIS");
    // Each pair is written twice, once under each of its rooms: r0 with r1 appears in both lists.
    // A header gives the room's name and the number of indented lines that follow it.
    EXPECT_EQ(text, "r0 2\n  r1\n  r3\nr1 2\n  r0\n  r2\nr2 1\n  r1\nr3 1\n  r0\n");
    // The sets are copied by name first, because loading rebuilds the lists they are compared
    // with.
    std::vector<std::set<std::string>> before;
    for (int i = 0; i < 4; ++i)
        before.push_back(VisibleNames(scene.GetRoom(i)));
    roomtest::Served()["graph.vis"] = text;
    EXPECT_EQ(scene.LoadVisibility("graph"), 1);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(VisibleNames(scene.GetRoom(i)), before[i]) << i;
    // A missing file still empties every list.
    EXPECT_EQ(scene.LoadVisibility("nograph"), 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(scene.GetRoom(i)->m_pVisibleRooms.count, 0);
}

TEST_F(RoomTest, VisibilityReaderSkipsUnknownRoomsAndStopsAtTheEnd) {
    Scene scene("vis3");
    for (const char* name : {"r0", "r1", "r2"})
        scene.m_pRooms.Add(new COzmRoom(name));
    // Only the last block adds anything. The lines under ghost are taken as headers without a
    // count, and so is the r0 after r1. The final header promises five names: nobody is unknown,
    // r2 is added, and then the text ends.
    roomtest::Served()["odd.vis"] =
        "ghost 2\n  r1\n  r2\n"      // unknown room: its list lines read as headers
        "r1 0\n  r0\n"               // no count: skipped
        "r2 x\n"                     // no number
        "r0 5\n  nobody\n  r2\n";    // ends three lines early
    EXPECT_EQ(scene.LoadVisibility("odd"), 1);
    EXPECT_EQ(VisibleNames(scene.GetRoom(0)), std::set<std::string>({"r2"}));
    EXPECT_EQ(VisibleNames(scene.GetRoom(1)), std::set<std::string>());
    // The line r2 x gave this room nothing; r0 is here because r0's own list named r2 and
    // visibility is set on both sides.
    EXPECT_EQ(VisibleNames(scene.GetRoom(2)), std::set<std::string>({"r0"}));
}

TEST_F(RoomTest, SaveVisibilityRefusesPathsOutsideItsFolder) {
    Scene scene("vis4");
    scene.m_pRooms.Add(new COzmRoom("r0"));
    // A parent step, either kind of slash, an empty name, a name of 260 characters and a null name
    // are each answered with 0.
    EXPECT_EQ(scene.SaveVisibility(dir.Path().c_str(), "../up"), 0);
    EXPECT_EQ(scene.SaveVisibility(dir.Path().c_str(), "a/b"), 0);
    EXPECT_EQ(scene.SaveVisibility(dir.Path().c_str(), "a\\b"), 0);
    EXPECT_EQ(scene.SaveVisibility(dir.Path().c_str(), ""), 0);
    EXPECT_EQ(scene.SaveVisibility(dir.Path().c_str(), std::string(260, 'n').c_str()), 0);
    EXPECT_EQ(scene.SaveVisibility(dir.Path().c_str(), nullptr), 0);
    // An empty folder means the working folder.
    EXPECT_EQ(scene.SaveVisibility("", "here"), 1);
    // A room that sees no other still gets its header, with a count of 0.
    EXPECT_EQ(dir.ReadFile("here.VIS"), "r0 0\n");
    EXPECT_EQ(scene.SaveVisibility((dir.Path() + "/missing/deeper").c_str(), "x"), 1);
}
