// The scene frame: culling a tree or room scene into the render buckets,
// the choice of bucket, the 22 pass steps, the draw orders, interleaved
// frame counting and the first frame's emitter pre-run.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "BSPNode.h"
#include "COzmRoom.h"
#include "Camera.h"
#include "Gob.h"
#include "LightManager.h"
#include "MdlNodeEmitter.h"
#include "MdlNodeLight.h"
#include "NewCOzmObject.h"
#include "OzmGL.h"
#include "OzmGlobals.h"
#include "OzmSceneControl.h"
#include "OzmSwitches.h"
#include "Part.h"
#include "RenderBuckets.h"
#include "Scene.h"
#include "SceneBSP.h"
#include "SceneModelBuilder.h"
#include "SceneRender.h"
#include "nodedata.h"

using scenetest::ModelBuilder;

namespace {

// Shared sink for LoggingGob, CountingEmitter and LoggingScene. It is null outside a LogScope, so
// tests that don't watch the draw order can use these classes without collecting anything.
std::vector<std::string>* g_pLog = nullptr;

void Log(const std::string& line) {
    if (g_pLog != nullptr)
        g_pLog->push_back(line);
}

// Collects the log lines of one test and puts the GL table back.
class LogScope {
public:
    // Copies the whole GL table before a test replaces an entry such as Disable. Scopes must not
    // nest: the destructor sets g_pLog to null instead of restoring an outer scope's pointer.
    LogScope() : m_SavedGl(g_OzmGl) { g_pLog = &m_Lines; }
    ~LogScope() {
        // Cleared in the destructor body, because m_Lines is destroyed right after it and a later
        // Log call would write to a dead vector.
        g_pLog = nullptr;
        g_OzmGl = m_SavedGl;
    }
    std::vector<std::string> m_Lines;
    OzmGlApi m_SavedGl;
};

// An object that logs its draws.
class LoggingGob : public Gob {
public:
    // With modelBits 0 no model is created here. Otherwise the object gets a model of its own,
    // registered with AddRef, whose class bits decide its bucket and pass.
    explicit LoggingGob(const char* name, uint16_t modelBits = 0) : Gob(name) {
        if (modelBits != 0) {
            m_pModel = new Model((std::string("frame_bits_") + name).c_str());
            m_pModel->m_nClassBits = modelBits;
            m_pModel->AddRef(this);
        }
    }
    void Render(bool) override { Log(std::string("draw ") + GetName()); }
};

// An emitter that counts its steps and logs its draws.
class CountingEmitter : public PartEmitter {
public:
    CountingEmitter(MdlNodeEmitter* node, const char* name) : PartEmitter(node), m_sName(name) {}
    // Replaces the particle simulation with two totals, so a test can tell the number of steps
    // from their size: 100 steps that add up to 10 seconds were 0.1 each.
    void AnimateParticles(float dt) override {
        ++m_nSteps;
        m_fTime += dt;
    }
    void Update(float) override {}
    void RenderFunc() override { Log("emit " + m_sName); }
    std::string m_sName;
    int m_nSteps = 0;
    float m_fTime = 0.0f;
};

// A scene that logs its pass steps and shadow pass.
class LoggingScene : public Scene {
public:
    explicit LoggingScene(const char* name) : Scene(name) {}
    // Logs before handing over to Scene::RunPassStep, so whatever a step causes, such as the
    // shadow pass, appears after that step's own line.
    void RunPassStep(int step) override {
        Log("step " + std::to_string(step));
        // Takes the stamp at step 1 and keeps it through the other steps. Compared with the stamp
        // after Render, it shows whether the frame was counted before or after drawing.
        m_nStampAtFirstStep = step == 1 ? m_nAnimationStamp : m_nStampAtFirstStep;
        Scene::RunPassStep(step);
    }
    void RenderShadows(int, int, int, int) override { Log("shadows"); }
    uint32_t m_nStampAtFirstStep = 0;
};

// Rooms side by side along x (the shared edge at x = 0), each 20 wide.
COzmRoom* AddRoom(Scene& scene, const char* name, float minX) {
    COzmRoom* room = new COzmRoom(name);
    // Only x varies: minX -20 gives x from -20 to 0 and minX 0 gives 0 to 20, so such a pair
    // shares the edge x = 0. The tests don't delete the room, which goes with its scene.
    room->boxmin = Vector(minX, -10, -10);
    room->boxmax = Vector(minX + 20, 10, 10);
    scene.m_pRooms.Add(room);
    return room;
}

// A tree split at x = 0, a record on every node.
BSPNode* SplitTree() {
    // The plane is x = 0 with its normal along +x. Objects at negative x are filed in the left
    // child and those at positive x in the right one, as the tests with x = -4 and x = 4 show.
    BSPNode* root = new BSPNode(Vector(1, 0, 0), 0.0f);
    root->left = new BSPNode(Vector(1, 0, 0), 0.0f);
    root->right = new BSPNode(Vector(1, 0, 0), 0.0f);
    root->left->leaf = root->right->leaf = 1;
    // The splitting plane's polygon, which the culling walk cuts the view with.
    for (const Vector& corner :
         {Vector(0, -100, -100), Vector(0, 100, -100), Vector(0, 100, 100), Vector(0, -100, 100)})
        root->face.Add(corner);
    // The root needs a record as well, because a test files an emitter directly in it.
    for (BSPNode* node : {root, root->left, root->right})
        NodeDataMake(node);
    return root;
}

// The camera at the origin; everything with z above 0 is outside.
class CameraScope {
public:
    CameraScope() : m_Camera("frame_camera") {
        m_Camera.m_ViewVolume.Reset();
        // The only plane of the view volume, so z alone decides visibility: an object at z = -5 is
        // in view and one at z = 5 is out, whatever its x and y.
        m_Camera.m_ViewVolume.Add(Plane(Vector(0, 0, 1), 0.0f));
        CurrentCamera = &m_Camera;
    }
    // CurrentCamera is a global that would otherwise point at the destroyed member. It becomes
    // null and does not return to an earlier camera.
    ~CameraScope() { CurrentCamera = nullptr; }
    Camera m_Camera;
};

// Counts entries instead of just looking for one, so that an object bucketed twice shows up as 2.
int CountIn(const List<Gob*>& list, Gob* gob) {
    return static_cast<int>(std::count(list.items, list.items + list.count, gob));
}

int CountIn(const List<PartEmitter*>& list, PartEmitter* emitter) {
    return static_cast<int>(std::count(list.items, list.items + list.count, emitter));
}

// An object of a model with one emitter node below its root.
Gob* EmitterObject(const char* model, const char* name) {
    // The emitter is the only child of the root, which is what FirstEmitter relies on when it
    // takes child 0 of the root part.
    ModelBuilder b(model);
    MdlNode* root = b.Dummy("root");
    b.Add(new MdlNodeEmitter, "sparks", root);
    return NewCOzmObject(model, name, nullptr, nullptr);
}

PartEmitter* FirstEmitter(Gob* gob) {
    return gob->m_pRootPart->m_pChildren[0]->AsPartEmitter();
}

}  // namespace

// Objects are filed in the rooms they touch, then ManageSceneBSP fills the global buckets from the
// rooms' records. The checks run after the camera is gone, since the buckets keep their contents
// until ClearBuckets.
TEST(SceneFrame, CullingTakesEachThingOnceAndHonoursRoomRules) {
    Scene scene("frame_rooms");
    COzmRoom* west = AddRoom(scene, "west", -20);
    COzmRoom* east = AddRoom(scene, "east", 0);
    // On the shared edge: in both rooms, bucketed once.
    Gob* edge = EmitterObject("frame_edge", "edge");
    edge->SetPosition(Vector(0, 0, -5));
    // Around x = 0 this box reaches from -1 to 1, so it overlaps both rooms and the object lands
    // in both records.
    edge->m_vBoundingMin = Vector(-1, -1, -1);
    edge->m_vBoundingMax = Vector(1, 1, 1);
    edge->SetScene(&scene);
    // Behind the camera: culled unless its model names "tavik".
    Gob* tavik = EmitterObject("plc_TaViKfire", "tavik");
    tavik->SetPosition(Vector(5, 0, 5));
    tavik->SetScene(&scene);
    // Also behind the camera and in the east room, but with a model name that lacks "tavik". It is
    // the counterpart that shows the name makes the difference.
    Gob* behind = EmitterObject("plc_fire", "behind");
    behind->SetPosition(Vector(6, 0, 5));
    behind->SetScene(&scene);
    {
        CameraScope camera;
        ManageSceneBSP(&scene);
    }
    EXPECT_TRUE(RoomContains(west, Vector(0, 10, 99))) << "edges are inside; z is ignored";
    EXPECT_TRUE(RoomContains(east, Vector(0, -10, 0)));
    EXPECT_EQ(CountIn(NodeData(west)->m_pRoomGobs, edge), 1);
    EXPECT_EQ(CountIn(NodeData(east)->m_pRoomGobs, edge), 1);
    EXPECT_EQ(CountIn(gobbucket, edge), 1);
    // The object is at (0, 0, -5) and the camera at the origin, so the distance used for sorting
    // is 5.
    EXPECT_NEAR(edge->m_fSortDistance, 5.0f, 1e-4f);
    EXPECT_EQ(CountIn(emitterbucket, FirstEmitter(edge)), 1) << "a room emitter in two rooms";
    EXPECT_EQ(CountIn(emitterbucket, FirstEmitter(tavik)), 1) << "any case of tavik";
    EXPECT_EQ(CountIn(emitterbucket, FirstEmitter(behind)), 0);
    EXPECT_EQ(CountIn(gobbucket, behind), 0);
    // Being culled only keeps the object out of the bucket; its own visible flag must stay as it
    // was.
    EXPECT_TRUE(behind->m_bVisible);
    // A light outside every room goes to all rooms.
    ModelBuilder lamp("frame_lamp");
    MdlNode* lampRoot = lamp.Dummy("root");
    lamp.Add(new MdlNodeLight, "bulb", lampRoot);
    std::unique_ptr<Gob> lit(NewCOzmObject("frame_lamp", "lamp", nullptr, nullptr));
    // The rooms span x from -20 to 20 and y from -10 to 10, so 500 is outside both.
    lit->SetPosition(Vector(500, 500, 0));
    PartLight* light = lit->m_pRootPart->m_pChildren[0]->AsPartLight();
    ASSERT_NE(light, nullptr);
    AddLightToRooms(&scene, light);
    EXPECT_EQ(NodeData(west)->m_pRoomLights.count, 1);
    EXPECT_EQ(NodeData(east)->m_pRoomLights.count, 1);
    for (Gob* gob : {edge, tavik, behind})
        delete gob;
    // The buckets are globals that outlast the test; entries left here would be counted by the
    // next one.
    ClearBuckets(&scene);
}

// Runs the same kind of scene through a tree instead of rooms. The objects are declared after the
// scene, so they are destroyed while it still exists.
TEST(SceneFrame, TreeEmittersCountPerVisitAndTavikGetsNoPassInTrees) {
    Scene scene("frame_tree");
    scene.m_pBSP = SplitTree();
    std::unique_ptr<Gob> tavikObject(EmitterObject("tavik_tree", "treetavik"));
    Gob* tavik = tavikObject.get();
    tavik->SetPosition(Vector(3, 0, 5));
    // A radius of 0.5 at x = 3 spans 2.5 to 3.5, clear of the plane at x = 0, so the object
    // belongs to the right leaf alone.
    tavik->m_pModel->m_fRadius = 0.5f;
    tavik->SetScene(&scene);
    std::unique_ptr<Gob> frontObject(EmitterObject("tree_front", "front"));
    Gob* front = frontObject.get();
    front->SetPosition(Vector(-3, 0, -5));
    front->m_pModel->m_fRadius = 0.5f;
    front->SetScene(&scene);
    // A tree emitter filed in a node is taken each time the node is visited.
    PartEmitter* twice = FirstEmitter(front);
    {
        CameraScope camera;
        ManageSceneBSP(&scene);
        EXPECT_EQ(CountIn(emitterbucket, FirstEmitter(tavik)), 0) << "the tavik pass is for rooms only";
        EXPECT_EQ(CountIn(emitterbucket, twice), 1);
        EXPECT_EQ(CountIn(gobbucket, front), 1);
        EXPECT_EQ(CountIn(gobbucket, tavik), 1) << "without rooms every object is drawn";
        // Files the emitter in the root by hand and processes that node directly. The bucket isn't
        // cleared in between, so the new entry adds to the one from ManageSceneBSP and the count
        // goes from 1 to 2.
        NodeData(scene.m_pBSP)->m_pEmitters.Add(twice);
        List<Plane> planes;
        ProcessParts(scene.m_pBSP, &scene, planes);
        EXPECT_EQ(CountIn(emitterbucket, twice), 2);
    }
    // Undoes the filing by hand, so that the later ManageSceneBSP calls don't find the emitter in
    // the root too.
    NodeData(scene.m_pBSP)->m_pEmitters.Remove(twice);
    // The object named c_FocusGob keeps its node when the objects are filed again.
    nodedata* left = NodeData(scene.m_pBSP->left);
    scene.m_cFocusGob.m_pModel->m_fRadius = 0.5f;
    scene.m_cFocusGob.SetPosition(Vector(-4, 0, 0));
    SceneBSPAddGob(&scene, &scene.m_cFocusGob);
    // The starting point must hold first: if the object weren't in the left node now, finding it
    // there later would say nothing about being kept.
    ASSERT_EQ(NodeHasGob(scene.m_pBSP->left, &scene.m_cFocusGob), 1);
    // Moves it across the plane without refiling. If ManageSceneBSP filed it again it would go to
    // the right node, so staying on the left shows that it was passed over.
    scene.m_cFocusGob.SetPosition(Vector(4, 0, 0));
    ManageSceneBSP(&scene);
    EXPECT_EQ(NodeHasGob(scene.m_pBSP->left, &scene.m_cFocusGob), 1);
    EXPECT_EQ(left->m_pGobs.count, 2) << "front and the focus object";
    EXPECT_EQ(NodeHasGob(scene.m_pBSP->right, tavik), 1) << "the others are filed again";
    // An object without a model is filed too, and leaves with the scene.
    {
        Gob bare("frame_bare");
        bare.SetScene(&scene);
        ManageSceneBSP(&scene);
        // BSPSearch returns a node for which NodeHasGob holds, or null, so the search covers the
        // tree wherever the object without a model was put.
        EXPECT_NE(BSPSearch(scene.m_pBSP, Vector(), NodeHasGob, &bare), nullptr);
        bare.SetScene(nullptr);
        EXPECT_EQ(BSPSearch(scene.m_pBSP, Vector(), NodeHasGob, &bare), nullptr);
    }
    // Filed by hand above, so it is taken out by hand; it is a member of the scene and has no
    // SetScene call to undo.
    SceneBSPRemoveGob(&scene, &scene.m_cFocusGob);
    ClearBuckets(&scene);
}

// Only the object named c_FocusGob keeps its node: the focus object of a
// later scene carries a number and is filed again like any other object.
TEST(SceneFrame, AFocusObjectNamedWithANumberIsFiledAgain) {
    // Must stay alive while the second scene is made: it holds the name c_FocusGob, which is why
    // the later focus object becomes c_FocusGob1.
    Scene first("frame_first");
    Scene scene("frame_later");
    ASSERT_STREQ(first.m_cFocusGob.GetName(), "c_FocusGob");
    ASSERT_STREQ(scene.m_cFocusGob.GetName(), "c_FocusGob1");
    scene.m_pBSP = SplitTree();
    Gob& focus = scene.m_cFocusGob;
    focus.m_pModel->m_fRadius = 0.5f;
    focus.SetPosition(Vector(-4, 0, 0));
    SceneBSPAddGob(&scene, &focus);
    ASSERT_EQ(NodeHasGob(scene.m_pBSP->left, &focus), 1);
    // The same move as in the test before, with the opposite result: this object must change from
    // the left node to the right one.
    focus.SetPosition(Vector(4, 0, 0));
    {
        CameraScope camera;
        ManageSceneBSP(&scene);
    }
    EXPECT_EQ(NodeHasGob(scene.m_pBSP->left, &focus), 0);
    EXPECT_EQ(NodeHasGob(scene.m_pBSP->right, &focus), 1);
    SceneBSPRemoveGob(&scene, &focus);
    ClearBuckets(&scene);
}

// The shadow volumes end under the lowest room only while every room's box
// holds all its drawn geometry.
TEST(SceneFrame, ShadowReceiversFloorIsTheLowestRoomWhenEveryRoomIsBoxed) {
    // Each value past kNone spoils the second room in one way, so every false row has a single
    // cause.
    enum Extra { kNone, kBackground, kAnimated, kUnboxed };
    struct Case {
        const char* name;
        int rooms;
        Extra second;
        bool floor;
    } cases[] = {
        {"no rooms", 0, kNone, false},
        {"two boxed rooms", 2, kNone, true},
        {"background geometry", 2, kBackground, false},
        {"animated meshes", 2, kAnimated, false},
        {"a room without a box", 2, kUnboxed, false},
    };
    for (const Case& c : cases) {
        Scene scene("frame_floor");
        for (int i = 0; i < c.rooms; ++i) {
            COzmRoom* room = AddRoom(scene, i == 0 ? "floor_a" : "floor_b", 20.0f * static_cast<float>(i));
            // The second room is the lower one, so the expected -7.5 can't come from merely taking
            // the first room's floor of -3.
            room->boxmin.z = i == 0 ? -3.0f : -7.5f;
            if (i == 1) {
                room->m_bHasBackgroundGeometry = c.second == kBackground;
                room->m_bHasAnimatedGeometry = c.second == kAnimated;
                if (c.second == kUnboxed) {
                    // A minimum above the maximum on each axis is an inverted box, which stands
                    // for a room without one.
                    room->boxmin = Vector(100000.0f, 100000.0f, 100000.0f);
                    room->boxmax = Vector(-100000.0f, -100000.0f, -100000.0f);
                }
            }
        }
        // Starts above both floors, so -7.5 must have been written by the call. The value is
        // checked only when the call returns true.
        float lowest = 1.0f;
        EXPECT_EQ(scene.ShadowReceiversFloor(lowest), c.floor) << c.name;
        if (c.floor) {
            EXPECT_EQ(lowest, -7.5f) << c.name;
        }
    }
}

// The marker is put in the bucket beforehand: with neither tree nor rooms, ManageSceneBSP must
// return without clearing or refilling the buckets, yet still mark the light manager as updated.
TEST(SceneFrame, NoTreeAndNoRoomsLeavesTheBucketsAlone) {
    Scene scene("frame_gui");
    Gob marker("frame_marker");
    gobbucket.Add(&marker);
    // This static flag may still be 1 from an earlier test, so it is reset to make the later check
    // depend on this call.
    LightManager::cm_bLightManagerUpdated = 0;
    ManageSceneBSP(&scene);
    EXPECT_EQ(LightManager::cm_bLightManagerUpdated, 1);
    EXPECT_EQ(CountIn(gobbucket, &marker), 1);
    ClearBuckets(&scene);
}

TEST(SceneFrame, EachDrawnObjectGoesToOneBucket) {
    // The rows overlap on purpose to show which rule wins. The hologram comes before distortion,
    // and distortion before bit 0x0010. Bits 0x0012 without EnableDistortion go to the psi push
    // bucket while 0x0010 alone goes to the glowblade one, so bit 0x0002 wins over 0x0010. Bit
    // 0x0040 keeps an object at z = 5 that is culled without it.
    struct Case {
        const char* name;
        uint16_t modelBits;
        bool hologram;
        bool distortion;
        float z;
        List<Gob*>* expected;
    } cases[] = {
        {"hologram", 0x0012, true, true, -5, &g_listHologramBucket},
        {"distorted", 0x0010, false, true, -5, &g_listPsiPushBucket},
        {"distortmodel", 0x0012, false, false, -5, &g_listPsiPushBucket},
        {"blade", 0x0010, false, false, -5, &g_listGlowbladeBucket},
        {"plain", 0x0008, false, false, -5, &gobbucket},
        {"always", 0x0040, false, false, 5, &gobbucket},
        {"hidden", 0x0008, false, false, 5, nullptr},
    };
    Scene scene("frame_buckets");
    // Spans x from -10 to 10, so every object, placed at x = 0 and y = 0, is inside and only z and
    // the bits differ.
    AddRoom(scene, "only", -10);
    std::vector<std::unique_ptr<LoggingGob>> objects;
    for (const Case& c : cases) {
        objects.emplace_back(new LoggingGob(c.name, c.modelBits));
        LoggingGob* gob = objects.back().get();
        gob->SetPosition(Vector(0, 0, c.z));
        gob->EnableHologram(c.hologram);
        if (c.distortion)
            gob->EnableDistortion();
        gob->SetScene(&scene);
    }
    {
        CameraScope camera;
        ManageSceneBSP(&scene);
    }
    List<Gob*>* buckets[] = {&g_listHologramBucket, &g_listPsiPushBucket, &g_listGlowbladeBucket, &gobbucket};
    for (size_t i = 0; i < objects.size(); ++i) {
        // Adds up all four buckets, because finding the object in the expected one doesn't exclude
        // a second entry elsewhere. A null expected bucket means a total of 0.
        int total = 0;
        for (List<Gob*>* bucket : buckets) {
            const int n = CountIn(*bucket, objects[i].get());
            total += n;
            if (bucket == cases[i].expected) {
                EXPECT_EQ(n, 1) << cases[i].name;
            }
        }
        EXPECT_EQ(total, cases[i].expected != nullptr ? 1 : 0) << cases[i].name;
    }
    for (auto& gob : objects)
        gob->SetScene(nullptr);
    ClearBuckets(&scene);
}

// The room is in the scene on both passes and only m_pCurrentRoom changes, so that pointer is what
// turns on the shadows and the extra depth change at step 21.
TEST(SceneFrame, TheFrameRunsTheTwentyTwoStepsAndOnlyRoomsGetShadowsAndEffects) {
    for (bool currentRoom : {false, true}) {
        LogScope log;
        // Logs only the depth test and ignores other capabilities without calling GL. The LogScope
        // is declared before the scene, so the real entry returns only after the scene is
        // destroyed.
        g_OzmGl.Disable = [](unsigned cap) {
            if (cap == enableTranslationTable[OZM_DEPTH_TEST])
                Log("depth off");
        };
        LoggingScene scene("frame_steps");
        COzmRoom* room = AddRoom(scene, "room", -10);
        scene.m_pCurrentRoom = currentRoom ? room : nullptr;
        scene.Render();
        // Gives 24 lines without a current room (22 steps and two depth changes) and 26 with one.
        // The whole list is compared, so an extra or misplaced entry fails too.
        std::vector<std::string> expected;
        for (int step = 1; step <= 22; ++step) {
            expected.push_back("step " + std::to_string(step));
            if (step == 9 && currentRoom)
                expected.push_back("shadows");
            if (step == 15)
                expected.push_back("depth off");  // the debug squares draw on top
            if (step == 20)
                expected.push_back("depth off");  // the lens flares draw on top
            if (step == 21 && currentRoom)
                expected.push_back("depth off");
        }
        EXPECT_EQ(log.m_Lines, expected) << currentRoom;
        ClearBuckets(&scene);
    }
}

TEST(SceneFrame, GuiScenesDrawEveryObjectInListOrder) {
    LogScope log;
    Scene scene("frame_view");
    LoggingGob a("view_a"), b("view_b");
    a.SetScene(&scene);
    b.SetScene(&scene);
    // The objects joined as a, b. This moves b to the front, and the draws must follow the list
    // without any sorting.
    scene.RenderGobFirst(&b);
    scene.Render();
    EXPECT_EQ(log.m_Lines, (std::vector<std::string>{"draw view_b", "draw view_a"}));
    a.SetScene(nullptr);
    b.SetScene(nullptr);
}

// Fills gobbucket by hand and skips culling, so the sort distances stay as the table sets them.
TEST(SceneFrame, ObjectsDrawByAlphaThenFarthestFirstAndPsiSightSplitsThePass) {
    struct Case {
        const char* name;
        float alpha;
        bool transparent;
        float distance;
        uint16_t bits;
    };
    // In the second table distances 1, 5 and 3 must draw as 5, 3, 1. In the psi table the 0x8
    // object is first in the bucket but draws last, and plain at distance 2 comes before person at
    // 3.
    struct Table {
        bool psi;
        std::vector<Case> objects;
        std::vector<std::string> drawn;
    } tables[] = {
        {false, {{"half", 0.5f, false, 1, 0}, {"opaque", 1.0f, false, 9, 0}}, {"draw opaque", "draw half"}},
        {false,
         {{"near", 1, true, 1, 0}, {"far", 1, true, 5, 0}, {"mid", 1, true, 3, 0}},
         {"draw far", "draw mid", "draw near"}},
        {true,
         {{"psi", 1, false, 1, 0x8}, {"plain", 1, false, 2, 0}, {"person", 1, false, 3, 0x4}},
         {"draw plain", "draw person", "draw psi"}},
    };
    OzmDisableInterleavedAnimations();
    int table = 0;
    for (const Table& t : tables) {
        LogScope log;
        Scene scene("frame_order");
        std::vector<std::unique_ptr<LoggingGob>> objects;
        for (const Case& c : t.objects) {
            objects.emplace_back(new LoggingGob(c.name, c.bits));
            objects.back()->m_fAlpha = c.alpha;
            objects.back()->m_bHasTransparency = c.transparent;
            objects.back()->m_fSortDistance = c.distance;
            gobbucket.Add(objects.back().get());
        }
        // A global switch, set only around this call so that the next table and later tests start
        // without it.
        g_PsiSight = t.psi ? 1 : 0;
        scene.DoGobBuckets();
        g_PsiSight = 0;
        // Names taken before get a number appended.
        std::vector<std::string> drawn;
        for (std::string line : log.m_Lines) {
            // Strips the number a taken name receives, so "draw plain1" becomes "draw plain". No
            // name in the tables ends in a digit, so nothing else is lost.
            while (!line.empty() && line.back() >= '0' && line.back() <= '9')
                line.pop_back();
            drawn.push_back(line);
        }
        EXPECT_EQ(drawn, t.drawn) << "table " << table++;
        ClearBuckets(&scene);
    }
}

TEST(SceneFrame, EmittersOfOneObjectDrawByRenderOrderAndEqualKeysSortSafely) {
    LogScope log;
    Scene scene("frame_emitters");
    Gob owner("frame_owner");
    std::vector<std::unique_ptr<MdlNodeEmitter>> nodes;
    std::vector<std::unique_ptr<CountingEmitter>> emitters;
    const int orders[] = {3, -1, 2};
    for (int order : orders) {
        nodes.emplace_back(new MdlNodeEmitter);
        // The field is unsigned, so -1 is stored as 65535. It must still draw before 2 and 3,
        // which means the order has to read the value as signed.
        nodes.back()->m_sData.m_nRenderOrder = static_cast<uint16_t>(order);
        emitters.emplace_back(new CountingEmitter(nodes.back().get(), std::to_string(order).c_str()));
        // All three share one owner, since render order is what decides between emitters of the
        // same object.
        emitters.back()->m_pGob = &owner;
        emitterbucket.Add(emitters.back().get());
    }
    scene.DoEmitterBucket();
    EXPECT_EQ(log.m_Lines, (std::vector<std::string>{"emit -1", "emit 2", "emit 3"}));
    // Ten thousand equal keys: the object order keeps them as they were, the
    // emitter order falls back on the address.
    ClearBuckets(&scene);
    Gob same("frame_same");
    // Alternates two objects with equal keys. A stable sort must leave even places with same and
    // odd places with owner; a comparison that called equal keys less would disturb that.
    for (int i = 0; i < 10000; ++i)
        gobbucket.Add(i % 2 == 0 ? &same : &owner);
    std::stable_sort(gobbucket.items, gobbucket.items + gobbucket.count, GobOrderLess);
    for (int i = 0; i < 10000; ++i)
        ASSERT_EQ(gobbucket[i], i % 2 == 0 ? &same : &owner);
    MdlNodeEmitter node;
    std::vector<std::unique_ptr<CountingEmitter>> many;
    for (int i = 0; i < 10000; ++i) {
        many.emplace_back(new CountingEmitter(&node, "same"));
        emitterbucket.Add(many.back().get());
    }
    std::stable_sort(emitterbucket.items, emitterbucket.items + emitterbucket.count, EmitterOrderLess);
    // For equal keys EmitterOrderLess puts the higher address first, so each neighbour must be
    // lower than the one before it.
    for (int i = 1; i < emitterbucket.count; ++i)
        ASSERT_GT(emitterbucket[i - 1], emitterbucket[i]);
    // An element must never be less than itself: the standard sorts require a strict order and
    // have undefined behaviour without it.
    EXPECT_FALSE(EmitterOrderLess(many[0].get(), many[0].get()));
    EXPECT_FALSE(GobOrderLess(&same, &same));
    ClearBuckets(&scene);
}

TEST(SceneFrame, TheEmitterPassStepsAtMostATenthOfASecond) {
    Scene scene("frame_emitter_step");
    Gob owner("frame_step_owner");
    owner.EnableForceAnimations();
    MdlNodeEmitter node;
    CountingEmitter emitter(&node, "step");
    emitter.m_pGob = &owner;
    const float savedDelta = DeltaT;
    // A frame of 0.5 s is cut to 0.1, one of 0.05 passes unchanged, and 0.1 checks the limit
    // itself.
    const struct {
        float delta, step;
    } cases[] = {{0.5f, 0.1f}, {0.05f, 0.05f}, {0.1f, 0.1f}};
    for (const auto& c : cases) {
        DeltaT = c.delta;
        // AnimateParticles adds to m_fTime, so without the reset a case would include the steps of
        // those before it.
        emitter.m_fTime = 0.0f;
        emitterbucket.Add(&emitter);
        scene.DoEmitterBucket();
        EXPECT_FLOAT_EQ(emitter.m_fTime, c.step) << c.delta;
        ClearBuckets(&scene);
    }
    DeltaT = savedDelta;
}

// Each pass uses a new scene, since the pre-run belongs to a scene's first frame. One emitter sits
// in a room's record and one only in the scene's list, which separates the pre-run from the normal
// emitter pass.
TEST(SceneFrame, FirstFramePreRunsEmittersAndInterleavingCountsAfterDrawing) {
    for (bool interleaved : {false, true}) {
        if (interleaved)
            OzmEnableInterleavedAnimations();
        MdlNodeEmitter node;  // outlives the scene, which destroys the room's emitter
        LoggingScene scene("frame_first");
        COzmRoom* room = AddRoom(scene, "room", -10);
        auto* inRoom = new CountingEmitter(&node, "room");  // the room's record owns it
        NodeData(room)->m_pEmitters.Add(inRoom);
        CountingEmitter inScene(&node, "scene");
        scene.m_pEmitters.Add(&inScene);
        const float savedDelta = DeltaT;
        DeltaT = 0.05f;
        scene.Render();
        EXPECT_EQ(inScene.m_nSteps, 100);
        // 100 steps adding up to 10 seconds are 0.1 each, so the pre-run uses its own step and not
        // the DeltaT of 0.05.
        EXPECT_NEAR(inScene.m_fTime, 10.0f, 1e-3f);
        EXPECT_EQ(inRoom->m_nSteps, 101) << "the pre-run, then its step in the emitter pass";
        // Interleaved frames draw with the old stamp and count afterwards, so step 1 sees 0;
        // otherwise counting comes first and it sees 1. Both end the frame at 1.
        EXPECT_EQ(scene.m_nStampAtFirstStep, interleaved ? 0u : 1u);
        EXPECT_EQ(scene.m_nAnimationStamp, 1u);
        scene.Render();
        EXPECT_EQ(inScene.m_nSteps, 100) << "only on the first frame";
        EXPECT_EQ(scene.m_nStampAtFirstStep, interleaved ? 1u : 2u);
        DeltaT = savedDelta;
        // inScene is a local declared after the scene and so dies first; the scene's list must not
        // keep its address.
        scene.m_pEmitters.Remove(&inScene);
        ClearBuckets(&scene);
        OzmDisableInterleavedAnimations();
    }
}

TEST(SceneFrame, FilingPartsByKind) {
    Scene scene("frame_filing");
    scene.m_pBSP = SplitTree();
    ModelBuilder b("frame_parts");
    MdlNode* root = b.Dummy("root");
    b.Add(new MdlNodeLight, "lamp", root);
    b.Add(new MdlNodeEmitter, "smoke", root);
    b.Add(new MdlNodeTriMesh, "wall", root);
    std::unique_ptr<Gob> gob(NewCOzmObject("frame_parts", "parts", nullptr, nullptr));
    gob->SetPosition(Vector(-5, 0, 0));
    Part* lamp = gob->m_pRootPart->m_pChildren[0];
    Part* smoke = gob->m_pRootPart->m_pChildren[1];
    PartTriMesh* wall = gob->m_pRootPart->m_pChildren[2]->AsPartTriMesh();
    // Set by hand to x from -3 to -2, wholly on the negative side, so the mesh is filed in the
    // left leaf only.
    wall->m_vWorldBoxMin = Vector(-3, -1, -1);
    wall->m_vWorldBoxMax = Vector(-2, 1, 1);
    nodedata* left = NodeData(scene.m_pBSP->left);
    // Adds everything twice to show the difference: the light and the emitter are kept once, while
    // the mesh gets a second entry.
    for (int twice = 0; twice < 2; ++twice) {
        EXPECT_EQ(SceneBSPAddPart(&scene, lamp, nullptr), 1);
        SceneBSPAddPart(&scene, smoke, nullptr);
        SceneBSPAddPart(&scene, wall, nullptr);
    }
    EXPECT_EQ(left->m_pLights.count, 1);
    EXPECT_EQ(left->m_pEmitters.count, 1);
    EXPECT_EQ(left->m_pMeshes.count, 2) << "meshes are added every time";
    EXPECT_EQ(scene.m_pLightManager->m_pAllLights.count, 1);
    SceneBSPRemovePart(&scene, lamp);
    SceneBSPRemovePart(&scene, smoke);
    SceneBSPRemovePart(&scene, wall);
    EXPECT_EQ(left->m_pLights.count, 0);
    EXPECT_EQ(left->m_pEmitters.count, 0);
    EXPECT_EQ(left->m_pMeshes.count, 1) << "one occurrence per removal";
    EXPECT_EQ(scene.m_pLightManager->m_pAllLights.count, 0);
    // Takes out the second mesh entry. The object is destroyed before the scene, so an entry left
    // behind would point at a dead part.
    SceneBSPRemovePart(&scene, wall);
    Scene empty("frame_notree");
    EXPECT_EQ(SceneBSPAddPart(&empty, lamp, nullptr), 0);
}
