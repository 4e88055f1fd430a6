// The light manager over a recording GL table: ranking, candidates, the
// scene-wide fades with their limit and evictions, the per-object fades,
// the GL light values, the shadow choice and the vertex programs' lights.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "COzmInternal.h"
#include "COzmObjectLightContainer.h"
#include "COzmRoom.h"
#include "Camera.h"
#include "Gob.h"
#include "LightManager.h"
#include "MdlNodeLight.h"
#include "OzmGL.h"
#include "OzmGLScene.h"
#include "OzmGlobals.h"
#include "Part.h"
#include "Scene.h"
#include "VertexProgram.h"
#include "nodedata.h"

#include <GL/gl.h>
#include <GL/glext.h>

namespace {

// The tests run a LightManager against GL function tables whose entries append each call to one
// static log, then check both the manager's lists and what reached GL. The fixture installs the
// recorder before a test and afterwards puts back the tables and the globals the manager reads:
// DeltaT, the head light switch, the current camera and the one-object setting. Lights are built
// by hand and either go through the manager's own candidate and ranking steps or straight into its
// sorted list. The lookup helpers search the log from its end, so they see the latest value since
// the last clear; a check that something was not sent needs the log cleared first.
struct LightCall {
    std::string what;  // "enable", "disable", "fv", "f", "env"
    // Holds the capability for "enable" and "disable", the light for "fv" and "f", and the program
    // target for "env".
    unsigned target = 0;
    // The light parameter, or the register index for "env"; it stays 0 for the two switches.
    unsigned name = 0;
    // An "f" entry fills the first component and leaves the others 0.
    float v[4] = {};
};

// A function-local static lets lambdas without captures reach the log. Pointers handed out by
// LastLight and LastEnv point into this vector, so the next recorded call or a clear can
// invalidate them.
std::vector<LightCall>& LightManagerCalls() {
    static std::vector<LightCall> calls;
    return calls;
}

// Clears the log as well, so calls from an earlier test cannot satisfy a lookup in this one.
void InstallRecorder() {
    LightManagerCalls().clear();
    g_OzmGl.Enable = [](unsigned cap) { LightManagerCalls().push_back({"enable", cap, 0, {}}); };
    g_OzmGl.Disable = [](unsigned cap) { LightManagerCalls().push_back({"disable", cap, 0, {}}); };
    g_OzmGlScene.Lightfv = [](unsigned light, unsigned name, const float* v) {
        // Reads four floats for any parameter name, so callers of Lightfv must pass an array of at
        // least four.
        LightManagerCalls().push_back({"fv", light, name, {v[0], v[1], v[2], v[3]}});
    };
    g_OzmGlScene.Lightf = [](unsigned light, unsigned name, float value) {
        LightManagerCalls().push_back({"f", light, name, {value, 0, 0, 0}});
    };
    g_OzmGlScene.ProgramEnvParameter4fARB = [](unsigned target, unsigned index, float x, float y, float z,
                                               float w) {
        LightManagerCalls().push_back({"env", target, index, {x, y, z, w}});
    };
}

// The last value written to a GL light parameter.
const LightCall* LastLight(unsigned light, unsigned name) {
    for (auto it = LightManagerCalls().rbegin(); it != LightManagerCalls().rend(); ++it)
        if ((it->what == "fv" || it->what == "f") && it->target == light && it->name == name)
            return &*it;
    // Null means the parameter was not written since the last clear, which some tests assert on
    // purpose.
    return nullptr;
}

// Matches on the register index alone; the program target is recorded but not compared.
const LightCall* LastEnv(unsigned index) {
    for (auto it = LightManagerCalls().rbegin(); it != LightManagerCalls().rend(); ++it)
        if (it->what == "env" && it->name == index)
            return &*it;
    return nullptr;
}

// Whether GL_LIGHT1 + i was last switched on.
bool LightOn(int i) {
    for (auto it = LightManagerCalls().rbegin(); it != LightManagerCalls().rend(); ++it)
        if (it->target == static_cast<unsigned>(GL_LIGHT1 + i) && (it->what == "enable" || it->what == "disable"))
            return it->what == "enable";
    // A light that was never switched since the last clear counts as off, the same as one that was
    // disabled.
    return false;
}

// A light with its own node; at (x, y, 0), radius 10, white, dynamic type 1.
struct TestLight {
    explicit TestLight(float x = 0, float y = 0) : part(&node) {
        part.m_vPosition = Vector(x, y, 0);
        // No scene updates these parts, so the world position is set by hand; tests that move a
        // light write this field.
        part.m_vWorldPosition = part.m_vPosition;
        part.m_fRadius = 10.0f;
        part.m_nDynamicType = 1;
        part.m_bAffectDynamic = 1;
        part.m_vColor = Vector(1, 1, 1);
    }
    // Must stay declared before part: members are built in this order, and part receives the
    // node's address in its constructor.
    MdlNodeLight node;
    PartLight part;
};

class LightManagerTest : public ::testing::Test {
protected:
    // The globals are saved before the test body can change them; the recorder goes in last.
    void SetUp() override {
        m_fDeltaT = DeltaT;
        m_nHeadLight = COzmInternal::m_nHeadLightEnabled;
        InstallRecorder();
    }
    void TearDown() override {
        // Assigning fresh tables drops the recording lambdas, so later tests do not write into
        // this log.
        g_OzmGl = OzmGlApi{};
        g_OzmGlScene = OzmGlSceneApi{};
        DeltaT = m_fDeltaT;
        COzmInternal::m_nHeadLightEnabled = m_nHeadLight;
        LightManager::m_pOnlyGob = nullptr;
        CurrentCamera = nullptr;
    }

    // count lights at x = 0, 1, 2 ... added to the manager.
    std::vector<std::unique_ptr<TestLight>> MakeLights(int count) {
        // The lights sit behind unique_ptr because the manager is given raw PartLight pointers:
        // the vector may grow and move its elements, but the lights keep their addresses.
        std::vector<std::unique_ptr<TestLight>> lights;
        for (int i = 0; i < count; ++i) {
            lights.push_back(std::make_unique<TestLight>(static_cast<float>(i), 0.0f));
            m_cManager.AddLight(&lights.back()->part);
        }
        return lights;
    }

    // The scene-wide lights step with the given candidates in order.
    void Step(std::initializer_list<PartLight*> candidates, float dt) {
        DeltaT = dt;
        // The sorted list is filled directly, so ranking is bypassed and the candidates arrive in
        // exactly the order the test wrote them. The enabled and previous lists carry over from
        // step to step, which is what lets a fade progress over several calls.
        m_cManager.m_pSortedLights.Reset();
        for (PartLight* light : candidates)
            m_cManager.m_pSortedLights.Add(light);
        m_cManager.ControlLightsFade(m_cManager.m_pEnabledLights, m_cManager.m_pPreviousSortedLights,
                                     m_cManager.m_pSortedLights, 0);
    }

    // Tells whether the light holds one of the enabled places. A light that is fading out still
    // counts until it is removed from the list.
    bool Enabled(PartLight* light) {
        const List<PartLight*>& on = m_cManager.m_pEnabledLights;
        return std::find(on.items, on.items + on.count, light) != on.items + on.count;
    }

    LightManager m_cManager;
    float m_fDeltaT = 0.0f;
    short m_nHeadLight = 0;
};

// lightcmp has the shape of a qsort comparison: it takes pointers to light pointers, and -1 puts
// the first argument ahead. The table goes through the keys in falling order of weight, each row
// setting the weaker keys against the expected answer to show that the stronger one decides.
TEST_F(LightManagerTest, LightcmpRanksBlackPriorityTypeDistanceAddress) {
    // Both lights live in one array so that comparing their addresses with < is well defined; the
    // address is the last tie-breaker.
    TestLight lights[2];
    PartLight* a = &lights[0].part;
    PartLight* b = &lights[1].part;
    PartLight* lower = a < b ? a : b;
    struct Case {
        const char* what;
        Vector colourA, colourB;
        int priorityA, priorityB, typeA, typeB;
        float distanceA, distanceB;
        int expected;
    };
    const Vector white(1, 1, 1), black(0, 0, 0);
    const Case cases[] = {
        {"black a after any", black, white, 1, 9, 1, 1, 0, 5, 1},
        {"black b after any", white, black, 9, 1, 1, 1, 5, 0, -1},
        {"both black: a answers 1", black, black, 1, 1, 1, 1, 0, 0, 1},
        {"lower priority first", white, white, 2, 3, 0, 1, 5, 0, -1},
        {"type 1 before 2", white, white, 3, 3, 1, 2, 5, 0, -1},
        {"type 2 before 0", white, white, 3, 3, 2, 0, 5, 0, -1},
        {"type 0 after 1", white, white, 3, 3, 0, 1, 0, 5, 1},
        {"nearer first", white, white, 3, 3, 2, 2, 0.25f, 0.5f, -1},
        {"farther after", white, white, 3, 3, 2, 2, 0.75f, 0.5f, 1},
    };
    // Each row sets every compared field on both lights, so nothing carries over from the row
    // before.
    for (const Case& c : cases) {
        a->m_vColor = c.colourA;
        b->m_vColor = c.colourB;
        a->m_nPriority = c.priorityA;
        b->m_nPriority = c.priorityB;
        a->m_nDynamicType = c.typeA;
        b->m_nDynamicType = c.typeB;
        a->m_fPriorityDistance = c.distanceA;
        b->m_fPriorityDistance = c.distanceB;
        EXPECT_EQ(lightcmp(&a, &b), c.expected) << c.what;
    }
    // Priority 0 takes the node's; all equal: the lower address first.
    a->m_nPriority = b->m_nPriority = 0;
    // Both parts have priority 0 here, so the equal node values of 4 make a full tie down to the
    // address.
    lights[0].node.m_nLightPriority = lights[1].node.m_nLightPriority = 4;
    a->m_nDynamicType = b->m_nDynamicType = 1;
    a->m_fPriorityDistance = b->m_fPriorityDistance = 1.0f;
    // The arguments are ordered so that the lower address comes first, whichever of a and b that
    // is.
    EXPECT_EQ(lightcmp(&lower, lower == a ? &b : &a), -1);
    // The parts still say 0, so the node values decide: 2 against 4 puts a first.
    lights[0].node.m_nLightPriority = 2;
    EXPECT_EQ(lightcmp(&a, &b), -1);
    // A priority on the part replaces the node's: b now counts as 1 against a's 2 from its node,
    // and the order turns round.
    b->m_nPriority = 1;
    EXPECT_EQ(lightcmp(&a, &b), 1);
}

// A light is a candidate when its distance in x and y, less its own radius, is below the radius
// asked for. With 5 asked for, light 1 gives 14 - 10 = 4 and is in, while light 2 gives 16 - 10 =
// 6 and is out.
TEST_F(LightManagerTest, CandidatesUseXAndYOnlyAndRankingDropsDarkAndFarLights) {
    auto lights = MakeLights(5);
    lights[0]->part.m_vWorldPosition = Vector(0, 0, 500);  // z is ignored
    lights[1]->part.m_vWorldPosition = Vector(14, 0, 0);   // 14 - 10 < 5
    lights[2]->part.m_vWorldPosition = Vector(0, -16, 0);  // 16 - 10 > 5
    lights[3]->part.m_fRadius = 0.0f;                      // never a candidate
    // At x = 4 this light would be well within reach, so its dynamic fields alone keep it out.
    lights[4]->part.m_bAffectDynamic = 0;
    lights[4]->part.m_nDynamicType = 0;  // not dynamic at all
    m_cManager.SetupLightsForThisPositionAndRadius(Vector(0, 0, 0), 5.0f);
    ASSERT_EQ(m_cManager.m_pRenderLights.count, 2);
    EXPECT_EQ(m_cManager.m_pRenderLights[0], &lights[0]->part);
    EXPECT_EQ(m_cManager.m_pRenderLights[1], &lights[1]->part);

    // The list form doubles the reach and skips black lights.
    List<PartLight*> list;
    for (auto& light : lights)
        list.Add(&light->part);
    // Light 0 is now in the list twice, yet the result below holds it once.
    list.Add(&lights[0]->part);
    lights[1]->part.m_vColor = Vector(0, 0, 0);
    // The doubled reach is 10, so light 2 with its 6 now passes. Light 1 is near enough but black,
    // and lights 3 and 4 stay out as before.
    m_cManager.SetupLightsForThisPositionAndRadius(Vector(0, 0, 0), 5.0f, list);
    ASSERT_EQ(m_cManager.m_pRenderLights.count, 2);
    EXPECT_EQ(m_cManager.m_pRenderLights[1], &lights[2]->part);

    // Ranking: a black light or one without radius is 100000 away; only
    // lights within their radius illuminate unless all are asked for.
    m_cManager.AddRenderLight(&lights[1]->part);
    // AddRenderLight puts in lights that the candidate step had refused, so the ranking has to
    // cope with them itself.
    m_cManager.AddRenderLight(&lights[3]->part);
    m_cManager.PrioritizeLights(Vector(0, 0, 0), false);
    EXPECT_FLOAT_EQ(lights[1]->part.m_fPriorityDistance, 100000.0f);
    EXPECT_FLOAT_EQ(lights[3]->part.m_fPriorityDistance, 100000.0f);
    // The priority distance is the distance divided by the light's radius: 16 / 10 = 1.6. Above 1
    // the point lies outside the light.
    EXPECT_FLOAT_EQ(lights[2]->part.m_fPriorityDistance, 1.6f);
    // Light 0 still has z = 500 and survives, so the ranking ignores height as well.
    ASSERT_EQ(m_cManager.m_pSortedLights.count, 1);
    EXPECT_EQ(m_cManager.m_pSortedLights[0], &lights[0]->part);
    m_cManager.PrioritizeLights(Vector(0, 0, 0), true);
    // Asking for all brings back light 2 at 1.6, but not the black light or the one without
    // radius.
    ASSERT_EQ(m_cManager.m_pSortedLights.count, 2);
    EXPECT_EQ(m_cManager.m_pSortedLights[1], &lights[2]->part);
    // The bump light: the first of the first three that is dynamic and not
    // ambient only.
    ASSERT_EQ(m_cManager.GetBumpMapLights()->count, 1);
    EXPECT_EQ((*m_cManager.GetBumpMapLights())[0], &lights[0]->part);
    // Light 0 keeps first place in the ranking but can no longer be the bump light, so the choice
    // moves on to the next in line.
    lights[0]->part.m_bAmbientOnly = 1;
    m_cManager.PrioritizeLights(Vector(0, 0, 0), true);
    EXPECT_EQ((*m_cManager.GetBumpMapLights())[0], &lights[2]->part);
}

// Light 0 is listed in both rooms as an own light and light 1 in both as a frame light; light 2 is
// a black frame light with a flare colour, and light 3 belongs to a room that cannot be seen from
// here.
TEST_F(LightManagerTest, RoomLightsComeFromVisibleRoomsAndFlaresGoToTheirOwnList) {
    auto lights = MakeLights(4);
    COzmRoom room("hall"), seen("yard"), unseen("cellar");
    room.m_pVisibleRooms.Add(&seen);
    NodeDataMake(&room)->m_pLights.Add(&lights[0]->part);
    NodeDataMake(&room)->m_pRoomLights.Add(&lights[1]->part);
    NodeDataMake(&seen)->m_pLights.Add(&lights[0]->part);
    NodeDataMake(&seen)->m_pRoomLights.Add(&lights[1]->part);
    NodeDataMake(&seen)->m_pRoomLights.Add(&lights[2]->part);
    NodeDataMake(&unseen)->m_pLights.Add(&lights[3]->part);
    // Black and with a flare colour, the light gives no illumination but can still show a flare,
    // so it ends up in the flare list and not among the room lights.
    lights[2]->part.m_vColor = Vector(0, 0, 0);
    lights[2]->node.m_pFlareColorShifts.Add(Vector(1, 0, 0));
    m_cManager.CollectLightsForGivenRoom(&room);
    // Visible rooms first; a room's own lights may repeat, frame lights not.
    ASSERT_EQ(m_cManager.m_pRoomLights.count, 3);
    EXPECT_EQ(m_cManager.m_pRoomLights[0], &lights[0]->part);
    EXPECT_EQ(m_cManager.m_pRoomLights[1], &lights[1]->part);
    EXPECT_EQ(m_cManager.m_pRoomLights[2], &lights[0]->part);
    ASSERT_EQ(m_cManager.GetLensFlareLights()->count, 1);
    EXPECT_EQ((*m_cManager.GetLensFlareLights())[0], &lights[2]->part);
    // The repeat of light 0 disappears when candidates are taken from the room lights, so callers
    // may leave duplicates in that list.
    m_cManager.SetupLightsForThisGob(Vector(0, 0, 0), 1.0f);
    EXPECT_EQ(m_cManager.m_pRenderLights.count, 2);
}

// Three lights can be enabled at once. The test fills the places, then asks for a fourth light
// that has to wait, then for one that does not wait.
TEST_F(LightManagerTest, AFourthWantedLightWaitsForAFadeOutAndANonFadingOneEvicts) {
    auto lights = MakeLights(5);
    PartLight* a = &lights[0]->part;
    PartLight* b = &lights[1]->part;
    PartLight* c = &lights[2]->part;
    PartLight* d = &lights[3]->part;
    // Twelve steps of 0.1 make 1.2 seconds, longer than the one-second fade, so the weights reach
    // 1 and stop there.
    for (int i = 0; i < 12; ++i)
        Step({a, b, c}, 0.1f);
    EXPECT_FLOAT_EQ(a->m_fWeight, 1.0f);
    EXPECT_TRUE(LightOn(0) && LightOn(1) && LightOn(2));
    // d becomes wanted ahead of the others; c is no longer wanted and fades
    // over one second, and only then d gets its place.
    d->m_nPriority = 1;
    int steps = 0;
    // The bound of 20 makes the test fail instead of hanging if d never gets in.
    while (!Enabled(d) && steps < 20) {
        Step({d, a, b}, 0.1f);
        ++steps;
        if (!Enabled(d)) {
            // While d waits, c must still hold its place; losing it earlier would show as a sudden
            // change of light.
            EXPECT_TRUE(Enabled(c)) << steps;
        }
    }
    // From weight 1, c needs ten steps of 0.1 to reach 0. Rounding in the repeated subtraction may
    // leave a small rest, so an eleventh step is allowed.
    EXPECT_GE(steps, 10);
    EXPECT_LE(steps, 11);
    EXPECT_FALSE(Enabled(c));
    EXPECT_EQ(m_cManager.m_pEnabledLights[0], d) << "enabled lights sort by lightcmp";
    // d enters from 0 and has had one or two steps at most to rise.
    EXPECT_LT(d->m_fWeight, 0.25f);
    // GL sees the faded colour: weight x multiplier.
    const LightCall* diffuse = LastLight(GL_LIGHT1, GL_DIFFUSE);
    ASSERT_NE(diffuse, nullptr);
    // The light is white, so its red component equals the weight.
    EXPECT_FLOAT_EQ(diffuse->v[0], d->m_fWeight);

    // A light that does not fade evicts an unwanted one and is full at once.
    PartLight* e = &lights[4]->part;
    lights[4]->node.m_bFadingLight = 0;
    e->m_nPriority = 1;
    e->m_vWorldPosition = Vector(-1, 0, 0);
    // The places are held by d, a and b. b is missing from the candidates, so it loses its place
    // in this same step although it has not faded out.
    Step({e, d, a}, 0.1f);
    EXPECT_TRUE(Enabled(e));
    EXPECT_FLOAT_EQ(e->m_fWeight, 1.0f);
    EXPECT_FALSE(Enabled(b));
    // The eviction swaps one light for another; the limit of three still holds.
    EXPECT_EQ(m_cManager.m_pEnabledLights.count, 3);

    // A light the manager no longer knows leaves at once.
    m_cManager.RemoveLight(a, false);
    // a was at full weight, yet it goes without a fade because the manager no longer holds it.
    Step({e, d}, 0.1f);
    EXPECT_FALSE(Enabled(a));
    // Two lights remain in the first two slots, so the third GL light has to be switched off
    // explicitly.
    EXPECT_FALSE(LightOn(2));
}

// The candidates belong to the owner, another object and the owner again. After one step a single
// light is enabled and the second GL light is not on.
TEST_F(LightManagerTest, TheBlindLightsObjectLimitsTheLightsToItsOwn) {
    auto lights = MakeLights(3);
    Gob owner("blind_owner"), other("blind_other");
    lights[0]->part.m_pGob = &owner;
    lights[1]->part.m_pGob = &other;
    lights[2]->part.m_pGob = &owner;
    LightManager::m_pOnlyGob = &owner;
    Step({&lights[0]->part, &lights[1]->part, &lights[2]->part}, 0.1f);
    EXPECT_EQ(m_cManager.m_pEnabledLights.count, 1);
    EXPECT_FALSE(LightOn(1));
    // The two objects are declared after the lights and so are destroyed first; clearing the
    // pointers keeps the lights from referring to dead objects.
    for (auto& light : lights)
        light->part.m_pGob = nullptr;
}

// Each object keeps its own fade state in a container, apart from the scene-wide fade, and weights
// here move by 3 per second: 0.3 for each step of 0.1.
TEST_F(LightManagerTest, ObjectLightsFadeByThemselvesAndAnUnchangedContainerMakesNoGlCalls) {
    auto lights = MakeLights(2);
    PartLight* a = &lights[0]->part;
    PartLight* b = &lights[1]->part;
    lights[0]->node.m_bFadingLight = 0;
    // Casting shadows is set on one of the two lights, the one expected below as the container's
    // distinguished light.
    a->m_bCastShadows = 1;
    // A multiplier of 4 would show in the diffuse value checked below if it were applied.
    a->m_fMultiplier = 4.0f;
    COzmObjectLightContainer container;
    DeltaT = 0.1f;
    auto step = [&] {
        m_cManager.m_pSortedLights.Reset();
        m_cManager.m_pSortedLights.Add(a);
        m_cManager.m_pSortedLights.Add(b);
        // The log is cleared just before the call, so it holds the GL traffic of one step alone.
        LightManagerCalls().clear();
        m_cManager.EnableHighestPriorityLightsFade(3, &container);
    };
    step();
    ASSERT_EQ(container.m_pLights.count, 2);
    // A light enters with weight 0 and moves from the next step on, while the distinguished weight
    // already rises in the first.
    EXPECT_FLOAT_EQ(container.m_pWeights[0], 0.0f);
    EXPECT_EQ(container.m_pDistinguishedLight, a);
    EXPECT_FLOAT_EQ(container.m_fDistinguishedWeight, 0.3f);
    step();
    EXPECT_FLOAT_EQ(container.m_pWeights[0], 1.0f) << "a non-fading light is full at once";
    EXPECT_NEAR(container.m_pWeights[1], 0.3f, 1e-6f);
    EXPECT_FALSE(LightManagerCalls().empty());
    // The multiplier is not applied here; the weight is.
    const LightCall* diffuse = LastLight(GL_LIGHT1, GL_DIFFUSE);
    ASSERT_NE(diffuse, nullptr);
    // White times weight 1 gives 1; with the multiplier it would be 4.
    EXPECT_FLOAT_EQ(diffuse->v[0], 1.0f);
    EXPECT_FALSE(LightOn(2));
    for (int i = 0; i < 5; ++i)
        step();
    // After the second step b stood at 0.3. Five more steps pass through 0.6 and 0.9 and are then
    // held at 1, so the last of them already sent the final values.
    EXPECT_FLOAT_EQ(container.m_pWeights[1], 1.0f);
    step();
    EXPECT_TRUE(LightManagerCalls().empty()) << "same lights and weights as last sent";
    // Another light choice in between makes the next object send again.
    m_cManager.EnableHighestPriorityLights(3);
    // The container itself has not changed, but GL now holds what another call sent, so the skip
    // must not apply.
    step();
    EXPECT_FALSE(LightManagerCalls().empty());
    // A light out of the top fades out at three per second and leaves.
    for (int i = 0; i < 4; ++i) {
        m_cManager.m_pSortedLights.Reset();
        m_cManager.m_pSortedLights.Add(a);
        m_cManager.EnableHighestPriorityLightsFade(3, &container);
    }
    // b falls from 1 through 0.7, 0.4 and 0.1 and reaches the end of its fade in the fourth step.
    EXPECT_EQ(container.m_pLights.count, 1);
    // Lights and weights are parallel lists matched by index, so an entry has to leave both.
    EXPECT_EQ(container.m_pWeights.count, 1);
}

TEST_F(LightManagerTest, GlLightsCarryTheColourAndAttenuation) {
    struct Case {
        float radius;
        float attenuation;
    };
    // The attenuation is 4.5 / r^2: radius 3 gives 4.5 / 9 = 0.5. Radius 0.05 would give 1800 and
    // radius 0 would divide by zero; both are held at 450, the value for radius 0.1.
    for (const Case& c : {Case{3.0f, 0.5f}, Case{0.0f, 450.0f}, Case{0.05f, 450.0f}}) {
        // Slot 2 is GL_LIGHT3, because the slots start at GL_LIGHT1 and GL_LIGHT0 belongs to the
        // head light.
        SetLightGL(2, Vector(1, 2, 3), Vector(0.5f, 0.25f, 1), c.radius, 0);
        EXPECT_FLOAT_EQ(LastLight(GL_LIGHT3, GL_QUADRATIC_ATTENUATION)->v[0], c.attenuation) << c.radius;
    }
    // In OpenGL a w of 1 makes this a positional light; attenuation has no effect on a directional
    // one.
    EXPECT_FLOAT_EQ(LastLight(GL_LIGHT3, GL_POSITION)->v[3], 1.0f);
    EXPECT_FLOAT_EQ(LastLight(GL_LIGHT3, GL_SPECULAR)->v[1], 0.25f);
    EXPECT_FLOAT_EQ(LastLight(GL_LIGHT3, GL_AMBIENT)->v[0], 0.0f);
    // The last argument makes the light ambient only: the colour moves to the ambient term and
    // diffuse becomes black.
    SetLightGL(0, Vector(1, 2, 3), Vector(0.5f, 0.25f, 1), 1.0f, 1);
    EXPECT_FLOAT_EQ(LastLight(GL_LIGHT1, GL_AMBIENT)->v[0], 0.5f);
    EXPECT_FLOAT_EQ(LastLight(GL_LIGHT1, GL_DIFFUSE)->v[0], 0.0f);
}

// Each slot takes five registers counting down from 87: position first, then ambient, diffuse, one
// more, and attenuation last. Three slots therefore cover 87 to 73, starting at 87, 82 and 77.
TEST_F(LightManagerTest, TheHeadLightFollowsItsSwitchAndTakesTheFirstProgramSlot) {
    Camera camera("lights_camera");
    camera.SetPosition(Vector(5, 6, 7));
    CurrentCamera = &camera;
    auto lights = MakeLights(1);
    PartLight* a = &lights[0]->part;
    a->m_fWeight = 0.5f;
    a->m_fRadius = 3.0f;
    m_cManager.m_pSortedLights.Add(a);
    // Both 1 and -1 count as on, so the two rounds expect identical registers.
    for (short headLight : {short(1), short(-1)}) {
        // Without this clear the second round could pass on values the first one left in the log.
        LightManagerCalls().clear();
        COzmInternal::m_nHeadLightEnabled = headLight;
        m_cManager.SetUpVertexProgramLightShaderConstants(3, 0);
        ASSERT_NE(LastEnv(87), nullptr);
        EXPECT_FLOAT_EQ(LastEnv(87)->v[0], 5.0f) << "head light at the camera";
        EXPECT_FLOAT_EQ(LastEnv(87)->v[3], 0.0f);
        EXPECT_FLOAT_EQ(LastEnv(86)->v[0], 0.2f);
        EXPECT_FLOAT_EQ(LastEnv(85)->v[0], 0.8f);
        EXPECT_FLOAT_EQ(LastEnv(82)->v[0], 0.0f) << "the scene light starts at 82";
        EXPECT_FLOAT_EQ(LastEnv(80)->v[0], 0.5f) << "diffuse x weight";
        // With radius 3 this is 9 / 18 = 0.5, the same falloff the fixed GL lights get.
        EXPECT_FLOAT_EQ(LastEnv(78)->v[2], 0.5f) << "9 / (2 r^2)";
        EXPECT_FLOAT_EQ(LastEnv(77)->v[3], 0.0f) << "the unused slot is cleared";
        // A cleared slot keeps a constant attenuation of 1, so a program that divides by the
        // attenuation does not divide by zero.
        EXPECT_FLOAT_EQ(LastEnv(73)->v[0], 1.0f);
        EXPECT_EQ(LastEnv(72), nullptr) << "three slots in all";
    }
    LightManagerCalls().clear();
    COzmInternal::m_nHeadLightEnabled = 0;
    // With the switch off the scene light moves up into the first slot, whose ambient and diffuse
    // registers held 0.2 and 0.8 for the head light.
    m_cManager.SetUpVertexProgramLightShaderConstants(1, 0);
    EXPECT_FLOAT_EQ(LastEnv(86)->v[1], 0.0f) << "the scene light starts at 87";
    EXPECT_FLOAT_EQ(LastEnv(85)->v[1], 0.5f);
    // The switch decides GL_LIGHT0; -1 counts as on.
    COzmInternal::m_nHeadLightEnabled = -1;
    LightManagerCalls().clear();
    m_cManager.EnableLights();
    // EnableLights also rewrites the switch, turning -1 into 1.
    EXPECT_EQ(COzmInternal::m_nHeadLightEnabled, 1);
    EXPECT_FLOAT_EQ(LastLight(GL_LIGHT0, GL_POSITION)->v[2], 7.0f);
    COzmInternal::m_nHeadLightEnabled = 0;
    LightManagerCalls().clear();
    m_cManager.EnableLightsDynamicOnly();
    // With the switch off no position is sent for GL_LIGHT0 at all.
    EXPECT_EQ(LastLight(GL_LIGHT0, GL_POSITION), nullptr);
    EXPECT_EQ(m_cManager.m_nDynamicOnly, 1);
}

// The function appends program text that reads the registers the constant set-up fills, so both
// must agree on the numbering down from 87.
TEST_F(LightManagerTest, TheLightCodeIsWrittenForEachSlot) {
    std::string text = "base;";
    LightManager::SetupVertexProgramLights(text, 2, 0);
    EXPECT_EQ(text, "base;") << "no camera, nothing";
    Camera camera("code_camera");
    CurrentCamera = &camera;
    LightManager::SetupVertexProgramLights(text, 0, 0);
    EXPECT_EQ(text, "base;");
    LightManager::SetupVertexProgramLights(text, 2, 0);
    // Slot 0 reads its position from 87; slot 1 uses 82 to 78, with diffuse in 80 and attenuation
    // in 78.
    EXPECT_NE(text.find("ADD vReg0, -vReg10, program.env[87];"), std::string::npos);
    EXPECT_NE(text.find("DP3 vReg3.w, vReg3, program.env[78];"), std::string::npos);
    EXPECT_NE(text.find("MUL vReg1, vReg0.y, program.env[80];"), std::string::npos);
    // Two slots were asked for, so nothing may refer to the third one's registers.
    EXPECT_EQ(text.find("program.env[77]"), std::string::npos);
    const std::string tail = "MOV result.color, vFinalColour;\n";
    // The colour output has to come last, after the slots have added their share to it.
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    EXPECT_FLOAT_EQ(LastEnv(78)->v[0], 1.0f) << "slots are cleared";
}

// Index 2 returns the main shadow light; 0 and 1 return the lists filled by the shadow ranking.
// Lights 0 and 1 qualify as main, one for not being dynamic and the other for its radius of 2000,
// and the lower priority number wins: 3 before 5.
TEST_F(LightManagerTest, ShadowLightsChooseTheMainLightAndFadeInTheirOwnLists) {
    auto lights = MakeLights(3);
    for (auto& light : lights)
        light->part.m_bCastShadows = 1;
    lights[0]->part.m_nDynamicType = 0;
    lights[0]->node.m_nLightPriority = 5;
    lights[1]->part.m_fRadius = 2000.0f;
    lights[1]->node.m_nLightPriority = 3;
    lights[2]->node.m_nLightPriority = 1;  // dynamic and small: not a main light
    List<PartLight*>* main = m_cManager.GetShadowLights(2);
    ASSERT_EQ(main->count, 1);
    EXPECT_EQ((*main)[0], &lights[1]->part);
    EXPECT_EQ(m_cManager.m_pMainShadowLight, &lights[1]->part);
    // Nothing fills the shadow candidates in a frame.
    m_cManager.m_pRenderLights.Add(&lights[2]->part);
    m_cManager.PrioritizeLights(Vector(0, 0, 0), true);
    // Ranking the ordinary lights does not touch the shadow lists, although a shadow-casting light
    // has just been ranked.
    EXPECT_EQ(m_cManager.GetShadowLights(0)->count, 0);
    EXPECT_EQ(m_cManager.GetShadowLights(1)->count, 0);
    // Filled, the fade rises DeltaT / 0.3 per call.
    DeltaT = 0.03f;
    m_cManager.PrioritizeShadow();
    // The call itself moves the fade: 0.03 / 0.3 = 0.1.
    ASSERT_EQ(m_cManager.GetShadowLights(0)->count, 1);
    EXPECT_NEAR(lights[2]->part.m_fShadowFade, 0.1f, 1e-6f);
    // Called for its side effect: asking again in the same frame raises the fade a second time, to
    // 0.2.
    m_cManager.GetShadowLights(0);
    EXPECT_NEAR(lights[2]->part.m_fShadowFade, 0.2f, 1e-6f);
}

}  // namespace
