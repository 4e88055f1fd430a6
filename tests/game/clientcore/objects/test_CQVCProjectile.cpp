// The client projectile: the plan every type builds, the motion laws that
// land on time, the impact (animation, sticking, hit visuals, parry
// reactions) and degenerate flights that must stay finite and end.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "CQVCCombatAttackData.h"
#include "CQVCCreature.h"
#include "CQVCDoor.h"
#include "CQVCObjectServices.h"
#include "CQVCPlaceable.h"
#include "CQVCProjectile.h"
#include "CTwoDimArrays.h"
#include "EffectWorld.h"
#include "WinRuntimeExtras.h"

namespace effecttest {
namespace {

// Rejects NaN as well as both infinities, so one call catches a division by zero distance and one
// by zero time.
bool Finite(const Vector& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// One expected step of a plan. The cases fill it by position, so the field order here must match
// the order of numbers in their braces.
struct Step {
    uint8_t kind;
    uint32_t duration;
    uint32_t lead;
    float radius;
    int childCount;
    int childType;
    int soundRow;
};

// Flattens a plan into copies, with the step being flown first and the queued ones after it. The
// current step is held apart from the list, so index 0 is the first step right after launch.
// Copies keep a plan readable once the projectile has moved on and dropped its own steps.
std::vector<CProjectileBehavior> Plan(CQVCProjectile* projectile) {
    std::vector<CProjectileBehavior> steps;
    if (projectile->m_pCurrentBehavior != nullptr) {
        steps.push_back(*projectile->m_pCurrentBehavior);
    }
    // Walks the queue without taking anything out of it. The element is read before GetNext moves
    // the position on, and a null position ends the walk, so an empty queue adds nothing.
    for (CQelLinkedListNode* pos = projectile->m_lstBehaviors.GetHeadPos(); pos != nullptr;) {
        steps.push_back(*projectile->m_lstBehaviors.GetAtPos(pos));
        projectile->m_lstBehaviors.GetNext(pos);
    }
    return steps;
}

// Holds the world the projectiles fly in. Bursts flip the global bWentLeft, so the fixture saves
// it on entry and puts it back on exit, which keeps one test's bursts from choosing the side for
// the next.
class ProjectileTest : public ::testing::Test {
protected:
    ProjectileTest() { m_nSavedWentLeft = bWentLeft; }
    ~ProjectileTest() override { bWentLeft = m_nSavedWentLeft; }

    // Set up the way the creators do, from the origin toward (10, 0, 0).
    CQVCProjectile* Fire(uint32_t type, uint32_t d, uint64_t target = CGameObject::INVALID_OBJECT_ID,
                         const Vector& point = Vector(10.0f, 0.0f, 0.0f), bool model = true) {
        CQVCProjectile* projectile = new CQVCProjectile();
        if (model) {
            EXPECT_EQ(projectile->LoadModel(CResRef("vpr_bolt"), 255, 0), 1);
        }
        projectile->SetPosition(m_vStart);
        projectile->SetOrientation(Vector(1.0f, 0.0f, 0.0f));
        projectile->AttachToScene(m_world.m_pScene);
        projectile->SetAnimation(static_cast<uint16_t>(1));
        // This point counts when the target id is invalid. With a valid target the object's
        // position wins: a grenade fired at an object at x = 20 ends its plan there although the
        // point still says 10.
        projectile->m_vTargetPoint = point;
        projectile->SetDesiredTargetObject(target, CQelString());
        projectile->SetDesiredPositionTimer(d);
        // These three values reappear in the plans, which is how the tests recognise them: 400 ms
        // as the second step of types 14 and 16, and 0.5 as the arrival radius of type 16's first
        // step.
        projectile->m_vSecondLegPoint = Vector(0.0f, 10.0f, 0.0f);
        projectile->m_nSecondLegMs = 400;
        projectile->m_fShieldRadius = 0.5f;
        // Has to come last. Choosing the type builds the plan from the position, target, timer and
        // second leg set above, so a value changed after this line would not be in the steps.
        projectile->SetProjectileType(type);
        return projectile;
    }

    template <class T>
    T* Twin(const Vector& position) {
        T* twin = new T();
        // The counter gives each twin its own id, which lets one test hold several targets at once
        // and aim at them by m_idSelf.
        m_world.m_world.Enter(twin, m_nextId++);
        twin->m_vPosition = position;
        return twin;
    }

    EffectWorld m_world;
    Vector m_vStart = Vector(0.0f, 0.0f, 0.0f);
    uint64_t m_nextId = 700;
    int m_nSavedWentLeft = 0;
};

TEST_F(ProjectileTest, EveryTypeBuildsItsPlan) {
    // The ground's surface value comes back as the sound row of the grenade steps, types 11 and
    // 12. The other types keep -1, which stands for no row.
    m_world.m_pScene->m_nSurface = 8;
    srand_wincompatible(3);
    struct Case {
        uint32_t type;
        std::vector<Step> steps;
    };
    // With 1000 ms to spend, type 8 splits the flight into 500, 300 and 200 ms, and types 11 and
    // 12 into 600, 200, 100 and 100. Type 6 gets 2500 ms whatever it was given. In type 50 the
    // first step's lead of 600 equals the second step's duration. Type 17 builds no steps at all.
    const std::vector<Case> cases = {
        {1, {{1, 1000, 0, -1.0f, 0, 0, -1}}},
        {2, {{2, 1000, 0, -1.0f, 0, 0, -1}}},
        {3, {{1, 500, 0, 0.0f, 0, 0, -1}, {11, 0, 0, 0.0f, 0, 0, -1}, {1, 500, 0, -1.0f, 0, 0, -1}}},
        {4, {{4, 1000, 0, -1.0f, 0, 0, -1}}},
        {5, {{5, 1000, 0, -1.0f, 0, 0, -1}}},
        {6, {{6, 2500, 0, -1.0f, 0, 0, -1}}},
        {7, {{7, 1000, 0, -1.0f, 0, 0, -1}}},
        {8, {{2, 500, 0, -1.0f, 0, 0, -1}, {2, 300, 0, -1.0f, 0, 0, -1}, {2, 200, 0, -1.0f, 0, 0, -1}}},
        {9, {{9, 1000, 0, -1.0f, 0, 0, -1}}},
        {10, {{12, 1000, 0, -1.0f, 0, 0, -1}}},
        {11,
         {{2, 600, 0, 0.0f, 0, 0, 8},
          {2, 200, 0, 0.0f, 0, 0, 8},
          {2, 100, 0, 0.0f, 0, 0, 8},
          {2, 100, 0, 0.0f, 0, 0, 8}}},
        {12,
         {{2, 600, 0, 0.0f, 0, 0, 8},
          {2, 200, 0, 0.0f, 0, 0, 8},
          {2, 100, 0, 0.0f, 0, 0, 8},
          {2, 100, 0, 0.0f, 0, 0, 8}}},
        {13, {{2, 1000, 0, -1.0f, 0, 0, -1}, {2, 750, 0, 0.0f, 0, 0, -1}}},
        {14, {{1, 1000, 0, 0.0f, 0, 1, -1}, {1, 400, 0, 0.0f, 0, 1, -1}}},
        {15, {{1, 1000, 0, 0.0f, 0, 1, -1}, {1, 1000, 0, 0.0f, 0, 1, -1}}},
        {16, {{1, 1000, 0, 0.5f, 0, 1, -1}, {1, 400, 0, 0.0f, 0, 1, -1}}},
        {50, {{2, 1000, 600, -1.0f, 0, 0, -1}, {4, 600, 0, -1.0f, 3, 9, -1}}},
        {17, {}},
    };
    for (const Case& c : cases) {
        CQVCProjectile* projectile = Fire(c.type, 1000);
        const std::vector<CProjectileBehavior> plan = Plan(projectile);
        // Stops the test on a wrong count, because the loop below uses one index for both lists.
        ASSERT_EQ(plan.size(), c.steps.size()) << "type " << c.type;
        for (size_t i = 0; i < plan.size(); ++i) {
            const Step& want = c.steps[i];
            EXPECT_EQ(plan[i].m_nKind, want.kind) << "type " << c.type << " step " << i;
            // The double ballistic's hop is timed from a computed length.
            EXPECT_NEAR(plan[i].m_nDuration, want.duration, c.type == 13 ? 1u : 0u)
                << "type " << c.type << " step " << i;
            EXPECT_EQ(plan[i].m_nLeadTime, want.lead) << "type " << c.type << " step " << i;
            EXPECT_FLOAT_EQ(plan[i].m_fArrivalRadius, want.radius) << "type " << c.type << " step " << i;
            EXPECT_EQ(plan[i].m_nChildCount, want.childCount) << "type " << c.type << " step " << i;
            EXPECT_EQ(plan[i].m_nChildType, want.childType) << "type " << c.type << " step " << i;
            EXPECT_EQ(plan[i].m_nSoundRow, want.soundRow) << "type " << c.type << " step " << i;
        }
        if (c.type == 1) {
            // The first step's duration and destination are the flight's.
            EXPECT_EQ(projectile->m_nTimer, 1000u);
            EXPECT_EQ(projectile->m_vTargetPoint, Vector(10.0f, 0.0f, 0.0f));
        }
    }
}

TEST_F(ProjectileTest, HighBallisticRisesJumpsAndComesDown) {
    // An odd time shows where the spare millisecond goes: 1001 / 2 gives 500 for the rise, and the
    // descent takes the remaining 501, so the two still add up to the whole flight.
    CQVCProjectile* projectile = Fire(3, 1001);
    const std::vector<CProjectileBehavior> plan = Plan(projectile);
    ASSERT_EQ(plan.size(), 3u);
    EXPECT_EQ(plan[0].m_vDestination, Vector(0.0f, 0.0f, 30.0f));
    EXPECT_EQ(plan[1].m_vDestination, Vector(10.0f, 0.0f, 30.0f));
    EXPECT_EQ(plan[2].m_nDuration, 501u);
    // The rise uses up exactly this frame. The jump has a duration of 0 and is finished within the
    // same frame, so the projectile is already above its target with the descent's full 501 ms on
    // the timer.
    m_world.Frame(500);
    EXPECT_EQ(projectile->m_vPosition, Vector(10.0f, 0.0f, 30.0f));
    EXPECT_EQ(projectile->m_nTimer, 501u);
    // The id is taken while the projectile exists, because the last frame removes it and the
    // pointer must not be used after that. Only the table lookup by id is valid then.
    const uint64_t id = projectile->m_idSelf;
    m_world.Frame(501);
    EXPECT_EQ(projectile->m_vPosition, Vector(10.0f, 0.0f, 0.0f));
    EXPECT_EQ(projectile->m_bImpacted, 1);
    // Impact and removal are a frame apart. The impacted projectile stays for one frame, which is
    // what lets the tests read its final position and m_bImpacted.
    m_world.Frame(1);
    EXPECT_FALSE(m_world.InTable(id));
}

TEST_F(ProjectileTest, SpiralStartsBesideItsTargetWhenItHasNoTimeForALeadIn) {
    // The spiral itself takes 2500 ms, so at 2500 or less nothing is left for a lead-in and the
    // projectile is put at the side point at once, 2 units off the target.
    for (uint32_t d : {2500u, 1000u, 0u}) {
        srand_wincompatible(11);
        // Peeks at the side the projectile will draw. Seeding again with the same number replays
        // the draw, so an odd value means y = 2 and an even one y = -2.
        const int side = rand_wincompatible() % 2;
        srand_wincompatible(11);
        CQVCProjectile* projectile = Fire(6, d);
        EXPECT_EQ(projectile->m_vPosition, Vector(10.0f, side == 1 ? 2.0f : -2.0f, 0.0f)) << d;
        EXPECT_EQ(Plan(projectile).size(), 1u) << d;
    }
    // A longer flight leads in to the side point first.
    CQVCProjectile* projectile = Fire(6, 4000);
    const std::vector<CProjectileBehavior> plan = Plan(projectile);
    ASSERT_EQ(plan.size(), 2u);
    EXPECT_EQ(plan[0].m_nKind, CProjectileBehavior::kSpiralLeadIn);
    // 4000 - 2500 leaves 1500 ms for the lead-in.
    EXPECT_EQ(plan[0].m_nDuration, 1500u);
    EXPECT_FLOAT_EQ(plan[0].m_fArrivalRadius, 2.0f);
    // The side of this shot was not peeked at, so just the distance from the line of flight is
    // checked.
    EXPECT_FLOAT_EQ(std::fabs(plan[0].m_vDestination.y), 2.0f);
}

TEST_F(ProjectileTest, BounceWithoutNearGroundIsOneHopAndGrenadeRowsAreSurfaceBits) {
    // Ground 5 units below the flight is too far away for type 8 to bounce on, so its three hops
    // become one that keeps the full 1000 ms.
    m_world.m_pScene->m_fHeight = -5.0f;
    std::vector<CProjectileBehavior> plan = Plan(Fire(8, 1000));
    ASSERT_EQ(plan.size(), 1u);
    EXPECT_EQ(plan[0].m_nKind, CProjectileBehavior::kBallistic);
    EXPECT_EQ(plan[0].m_nDuration, 1000u);
    // The grenade's hops land on the ground and name its surface bit.
    m_world.m_pScene->m_nSurface = 1 << 5;
    plan = Plan(Fire(11, 1000));
    ASSERT_EQ(plan.size(), 4u);
    // The probes lie at 0.8, 0.9, 0.95 and 1.0 of the way, which over 10 units gives these x
    // values. The last hop therefore ends at the target's own x.
    const float x[] = {8.0f, 9.0f, 9.5f, 10.0f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(plan[i].m_nSoundRow, 32);
        EXPECT_FLOAT_EQ(plan[i].m_vDestination.x, x[i]);
        EXPECT_FLOAT_EQ(plan[i].m_vDestination.z, -5.0f);
    }
    // Without ground under every probe: one hop to the target.
    m_world.m_pScene->m_fnHeight = [](const Vector& p) { return p.x > 9.7f ? NAN : 0.0f; };
    plan = Plan(Fire(12, 1000));
    ASSERT_EQ(plan.size(), 1u);
    EXPECT_EQ(plan[0].m_nSoundRow, -1);
}

TEST_F(ProjectileTest, GrenadeAtATargetObjectProbesTowardIt) {
    twintest::TestTwin* target = new twintest::TestTwin(CGameObject::OBJECT_TYPE_PLACEABLE);
    m_world.m_world.Enter(target, m_nextId++);
    target->m_vPosition = Vector(20.0f, 0.0f, 0.0f);
    const std::vector<CProjectileBehavior> plan = Plan(Fire(11, 1000, target->m_idSelf));
    ASSERT_EQ(plan.size(), 4u);
    // 0.8 of the 20 units to the object. Had the probes followed the target point at x = 10, this
    // would be 8.
    EXPECT_FLOAT_EQ(plan[0].m_vDestination.x, 16.0f);
    EXPECT_FLOAT_EQ(plan[3].m_vDestination.x, 20.0f);
}

TEST_F(ProjectileTest, StepsLandExactlyWhenTheirTimeRunsOut) {
    for (uint32_t type : {1u, 2u, 5u, 4u, 9u}) {
        srand_wincompatible(type);
        CQVCProjectile* projectile = Fire(type, 1000);
        const uint64_t id = projectile->m_idSelf;
        if (type == 5) {
            // Accelerating: from rest, 2d / t².
            EXPECT_EQ(projectile->m_vVelocity, Vector(0.0f, 0.0f, 0.0f));
            // Over 10 units in 1 second this is 2 * 10 / 1 = 20 along x.
            EXPECT_EQ(projectile->m_vAcceleration, Vector(20.0f, 0.0f, 0.0f));
        }
        // 14 frames of 70 ms make 980 ms, just short of the 1000. The 15th frame would overshoot
        // to 1050, yet the position must be exactly the target, so the step has to end on its
        // destination instead of moving on by the whole frame.
        for (int frame = 0; frame < 14; ++frame) {
            m_world.Frame(70);
            EXPECT_TRUE(Finite(projectile->m_vPosition));
        }
        EXPECT_EQ(projectile->m_bImpacted, 0) << type;
        m_world.Frame(70);
        EXPECT_EQ(projectile->m_bImpacted, 1) << type;
        EXPECT_EQ(projectile->m_vPosition, Vector(10.0f, 0.0f, 0.0f)) << type;
        m_world.Frame(70);
        EXPECT_FALSE(m_world.InTable(id)) << type;
    }
}

TEST_F(ProjectileTest, BurstsFanOutToAlternateSides) {
    bWentLeft = 0;
    srand_wincompatible(21);
    CQVCProjectile* first = Fire(4, 1000);
    // Each burst flips the flag before it is read here, 0 to 1 and back to 0, and the flag decides
    // the sign of the sideways speed.
    EXPECT_EQ(bWentLeft, 1);
    CQVCProjectile* second = Fire(4, 1000);
    EXPECT_EQ(bWentLeft, 0);
    // A random spread may come out as 0, so either shot alone is allowed to fly straight. The sum
    // below demands that at least one of them really leaves the line.
    EXPECT_GE(first->m_vVelocity.y, 0.0f);
    EXPECT_LE(second->m_vVelocity.y, 0.0f);
    EXPECT_GT(std::fabs(first->m_vVelocity.y) + std::fabs(second->m_vVelocity.y), 0.0f);
}

TEST_F(ProjectileTest, ArrivalRadiusZeroHandsTheTimeLeftToTheNextStep) {
    // The projectile starts on its target point, so the first step of type 14, whose arrival
    // radius is 0, has arrived long before its 1000 ms are over.
    m_vStart = Vector(10.0f, 0.0f, 0.0f);
    CQVCProjectile* projectile = Fire(14, 1000);
    m_world.Frame(100);
    ASSERT_NE(projectile->m_pCurrentBehavior, nullptr);
    EXPECT_EQ(projectile->m_pCurrentBehavior->m_vDestination, Vector(0.0f, 10.0f, 0.0f));
    // The first frame leaves 900 of the 1000 ms. They are added to the second step's own 400 and
    // not lost, which makes 1300.
    EXPECT_EQ(projectile->m_nTimer, 400u + 900u);
}

TEST_F(ProjectileTest, ImpactPlaysSticksAndSpawnsHitVisuals) {
    m_world.SetTable(&CTwoDimArrays::m_pVisualEffectTable, {"imp_impact_node"}, {{"4024", {"fx_blood"}}});
    m_world.m_mParts["vpr_bolt"]["root"] = Vector(0.0f, 0.0f, 0.0f);
    CQVCPlaceable* crate = Twin<CQVCPlaceable>(Vector(10.0f, 0.0f, 0.0f));
    crate->m_sModelStem = CQelString("crate");
    CQVCDoor* door = Twin<CQVCDoor>(Vector(10.0f, 0.0f, 0.0f));
    door->m_cModelName = CResRef("door01");
    CQVCCreature* creature = Twin<CQVCCreature>(Vector(10.0f, 0.0f, 0.0f));
    struct Case {
        CQVCObject* target;
        const char* node;
    };
    for (const Case& c : {Case{crate, "crate_impact"}, Case{door, "door01impc"}, Case{creature, "impact"}}) {
        // A flight of 100 ms ends in the single frame below, and the projectile is still there to
        // be read because removal waits for the next frame.
        CQVCProjectile* projectile = Fire(1, 100, c.target->m_idSelf);
        // The node is already chosen at launch, from the kind of target: the crate's stem with
        // "_impact", the door's model name with "impc", and plain "impact" for a creature.
        EXPECT_EQ(projectile->m_sTargetNode, c.node);
        projectile->SetSpawnCombatVisualOnImpact(1, 1, 7);
        EffectModel* model = m_world.LastModel("vpr_bolt");
        m_world.Frame(100);
        EXPECT_EQ(projectile->m_bImpacted, 1);
        EXPECT_EQ(model->m_vPlays.back().name, "impact01");
        EXPECT_EQ(model->m_vPlays.back().flags & 1, 1);
        // The projectile's model must hang on the target's own model for part 255, at the node
        // chosen above, with its "root" part as the point of contact.
        EXPECT_EQ(model->m_pParent, c.target->m_pAnimBase->GetModel(255)) << c.node;
        EXPECT_EQ(model->m_sParentPart, c.node);
        EXPECT_EQ(model->m_nAttachMode, 0);
        EXPECT_EQ(model->m_sSetPart, "root");
        // Only the creature uses up the pending hit visual. On the crate and the door it stays at
        // 1, so the fx_blood model looked up after the loop comes from the creature's hit.
        EXPECT_EQ(projectile->m_nSpawnVisual, c.target == creature ? 0 : 1);
    }
    EXPECT_NE(m_world.LastModel("fx_blood"), nullptr);
    // Impact kind 1 does not stick.
    CQVCProjectile* loose = Fire(1, 100, crate->m_idSelf);
    loose->m_nImpactMode = 1;
    EffectModel* model = m_world.LastModel("vpr_bolt");
    m_world.Frame(100);
    EXPECT_EQ(model->m_pParent, nullptr);
    // The hit visual's record: result 2 with the flag, 1 without.
    for (int critical : {1, 0}) {
        // No frame has run since the impact, so the projectile still exists and can take new hit
        // values. The 12 must come out as the total damage.
        loose->SetSpawnCombatVisualOnImpact(1, critical, 12);
        CQVCCombatAttackData attack;
        loose->FillImpactAttack(attack);
        EXPECT_EQ(attack.m_nAttackResult, critical ? 2 : 1);
        EXPECT_EQ(attack.m_nTotalDamage, 12);
        EXPECT_EQ(attack.m_bRanged, 1);
    }
}

TEST_F(ProjectileTest, ParriedShotsPlayTheReactionOnceNearTheEnd) {
    // The stand-in server creature is alive.
    int token = 0;
    // The services are global, so the old entry is kept and put back at the end, or later tests
    // would find no creature down.
    auto* savedDown = g_cQVCObjectServices.IsCreatureDown;
    g_cQVCObjectServices.IsCreatureDown = [](CQVSObject*) { return 0; };
    for (uint32_t type : {14u, 15u, 16u}) {
        CQVCCreature* creature = Twin<CQVCCreature>(Vector(10.0f, 0.0f, 0.0f));
        creature->AttachmentFromServerObject(reinterpret_cast<CQVSObject*>(&token));
        twintest::RecordingWrapper* wrapper = static_cast<twintest::RecordingWrapper*>(creature->m_pAnimBase);
        Fire(type, 500, creature->m_idSelf);
        // 300 of the 500 ms pass without a reaction. The next three frames, at 400, 450 and 460
        // ms, each come near enough to the end to set it off, so a count of one shows that it is
        // not repeated.
        m_world.Frames(100, 3);
        EXPECT_TRUE(wrapper->m_vOverlays.empty()) << type;
        m_world.Frame(100);
        m_world.Frame(50);
        m_world.Frame(10);
        // Type 16 flies the same kind of path, but the creature plays no reaction to it.
        if (type == 16) {
            EXPECT_TRUE(wrapper->m_vOverlays.empty());
        } else {
            ASSERT_EQ(wrapper->m_vOverlays.size(), 1u) << type;
            EXPECT_TRUE(wrapper->m_vOverlays[0].first == 10300 || wrapper->m_vOverlays[0].first == 10301);
            EXPECT_EQ(wrapper->m_vOverlays[0].second, 1);
        }
        creature->DetachFromServerObject();
    }
    g_cQVCObjectServices.IsCreatureDown = savedDown;
}

TEST_F(ProjectileTest, DegenerateFlightsStayFiniteAndEnd) {
    struct Case {
        const char* name;
        uint32_t type;
        uint32_t d;
        Vector start;
        Vector target;
    };
    // The cases aim at the divisors of the motion laws: a time of 0, a distance of 0, and a spiral
    // given 100 ms where it takes 2500. The unknown type must leave the world as well.
    const std::vector<Case> cases = {
        {"spiral shorter than its spiral", 6, 100, Vector(0, 0, 0), Vector(10, 0, 0)},
        {"spiral with a lead-in", 6, 4000, Vector(12, -20, 0), Vector(10, 0, 0)},
        {"no time", 5, 0, Vector(0, 0, 0), Vector(10, 0, 0)},
        {"burst with no time", 9, 0, Vector(0, 0, 0), Vector(10, 0, 0)},
        {"at its own target", 13, 500, Vector(10, 0, 0), Vector(10, 0, 0)},
        {"burst at its own target", 4, 500, Vector(10, 0, 0), Vector(10, 0, 0)},
        {"test plan", 50, 700, Vector(0, 0, 0), Vector(10, 0, 0)},
        {"unknown type", 40, 300, Vector(0, 0, 0), Vector(10, 0, 0)},
    };
    for (const Case& c : cases) {
        for (int side = 0; side < 2; ++side) {
            srand_wincompatible(static_cast<unsigned>(side));
            m_vStart = c.start;
            CQVCProjectile* projectile = Fire(c.type, c.d, CGameObject::INVALID_OBJECT_ID, c.target);
            const uint64_t id = projectile->m_idSelf;
            EXPECT_TRUE(Finite(projectile->m_vVelocity)) << c.name;
            EXPECT_TRUE(Finite(projectile->m_vAcceleration)) << c.name;
            int frames = 0;
            // The table is asked first because the pointer is dead once the id is gone. The limit
            // of 400 frames, about 13 seconds, is well beyond the longest flight here, so a
            // projectile that stays on fails the check below instead of hanging the test.
            while (m_world.InTable(id) && frames < 400) {
                EXPECT_TRUE(Finite(projectile->m_vPosition)) << c.name;
                m_world.Frame(33);
                ++frames;
            }
            EXPECT_FALSE(m_world.InTable(id)) << c.name;
        }
    }
}

TEST_F(ProjectileTest, SpiralLeadInAlongOneAxisHasNoAccelerationAcrossTheOther) {
    // A lead-in whose side point lies on the projectile's x or y.
    for (const Vector& side : {Vector(0.0f, 8.0f, 0.0f), Vector(8.0f, 0.0f, 0.0f)}) {
        CQVCProjectile* projectile = Fire(1, 1000);
        // Swaps the step built by Fire for one made by hand. The projectile owns its current step,
        // so the old one is deleted and the new one allocated with new. Type 1 has a single step,
        // so nothing is queued behind it.
        delete projectile->m_pCurrentBehavior;
        projectile->m_pCurrentBehavior = new CProjectileBehavior();
        projectile->m_pCurrentBehavior->m_nKind = CProjectileBehavior::kSpiralLeadIn;
        projectile->m_pCurrentBehavior->m_vDestination = side;
        projectile->m_nTimer = 1000;
        // Velocity and acceleration were worked out for the old step and have to be computed again
        // from the new kind, destination and timer.
        projectile->SetProjectileVelAndAccel(Vector(1.0f, 1.0f, 0.0f));
        EXPECT_TRUE(Finite(projectile->m_vAcceleration));
        // The projectile starts at the origin, so the axis on which the side point is 0 has no
        // distance to cover. Its acceleration must be exactly 0, not the NaN of 0 / 0.
        EXPECT_EQ(side.x == 0.0f ? projectile->m_vAcceleration.x : projectile->m_vAcceleration.y, 0.0f);
        // It flies there on finite steps and ends.
        const uint64_t id = projectile->m_idSelf;
        for (int i = 0; i < 9; ++i) {
            m_world.Frame(100);
            EXPECT_TRUE(Finite(projectile->m_vPosition));
        }
        // After 900 of the 1000 ms it must have covered more than 5 of the 8 units.
        EXPECT_GT(projectile->m_vPosition.x + projectile->m_vPosition.y, 5.0f);
        m_world.Frames(100, 3);
        EXPECT_FALSE(m_world.InTable(id));
    }
}

TEST_F(ProjectileTest, FlightsEndWhateverTheirAnimation) {
    CQVCProjectile* projectile = Fire(1, 200);
    // Replaces the animation that Fire set. The 200 ms are over after two frames and the third
    // removes the projectile, so the end of a flight depends on its timer and not on what it
    // plays.
    projectile->SetAnimation(static_cast<uint16_t>(0));
    const uint64_t id = projectile->m_idSelf;
    m_world.Frames(100, 4);
    EXPECT_FALSE(m_world.InTable(id));
}

}  // namespace
}  // namespace effecttest
