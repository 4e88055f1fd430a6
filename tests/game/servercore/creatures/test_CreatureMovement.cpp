// Creature locomotion: the speed ramp, the move-to-point action, reach and
// rates, sub-areas, party following, invitations, driving, force following,
// camera requests and scripted moves.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "CPathfindInformation.h"
#include "CQVCCreature.h"
#include "CQVSClientTwinServices.h"
#include "CQVSCreature.h"
#include "CQVSCreatureClientCalls.h"
#include "CQVSCreatureStats.h"
#include "CGameObjectArray.h"
#include "CQVSCombatRound.h"
#include "CQVSPlayer.h"
#include "CQVSDoor.h"
#include "CQVSForcedAction.h"
#include "CQVSItem.h"
#include "CQVSModule.h"
#include "CQVSPlaceable.h"
#include "CQVSTrigger.h"
#include "CServerAIMaster.h"
#include "CServerQelAppInternal.h"
#include "CWorldTimer.h"
#include "CreatureSandbox.h"

namespace movement_test {

using qeltest::CreatureSandbox;

// The module of the running game, its current area the sandbox's, so that
// path searches run there.
struct SandboxModule {
    CreatureSandbox& sandbox;
    CQVSModule* module;
    explicit SandboxModule(CreatureSandbox& s) : sandbox(s), module(new CQVSModule(CQelString("mod"), 0)) {
        uint64_t id = CGameObject::INVALID_OBJECT_ID;
        s.Internal()->m_pGameObjectArray->AddInternalObject(id, module, 0);
        module->m_idSelf = id;
        s.Internal()->m_oidModule = id;
        module->m_oidArea = s.Area()->m_idSelf;
    }
    ~SandboxModule() {
        // The sandbox owns the area.
        module->m_oidArea = CGameObject::INVALID_OBJECT_ID;
        module->ClearAreaCache();
        sandbox.Internal()->m_oidModule = CGameObject::INVALID_OBJECT_ID;
        delete module;
    }
};

constexpr uint32_t kNoObject = 0x7F000000;
constexpr int kInProgress = 1;
constexpr int kFailed = 3;

struct Arg {
    uint32_t type;
    uint32_t bits;
};

Arg ObjectArg(uint64_t id) {
    return {CQVSObjectActionNode::PARAMETER_OBJECT, static_cast<uint32_t>(id)};
}
Arg IntArg(int32_t v) {
    return {CQVSObjectActionNode::PARAMETER_INTEGER, static_cast<uint32_t>(v)};
}
Arg FloatArg(float f) {
    Arg a{CQVSObjectActionNode::PARAMETER_FLOAT, 0};
    std::memcpy(&a.bits, &f, sizeof f);
    return a;
}

void QueueAction(CQVSCreature* c, uint32_t type, std::vector<Arg> args) {
    std::vector<uint32_t> types;
    std::vector<void*> values;
    for (Arg& a : args) {
        types.push_back(a.type);
        values.push_back(&a.bits);
    }
    c->AddAction(type, 0xFFFF, types.data(), values.data(), static_cast<int>(args.size()));
}

CQVSObjectActionNode* Head(CQVSCreature* c) {
    CQelLinkedListNode* pos = c->m_lQueuedActions.GetHeadPos();
    return pos != nullptr ? c->m_lQueuedActions.GetAtPos(pos) : nullptr;
}

// A walker in the sandbox's area: walk 1.5 m/s, run 4 m/s, able to move.
CQVSCreature* Walker(CreatureSandbox& sandbox, float x, float y) {
    CQVSCreature* c = sandbox.NewCreature(sandbox.Area(), x, y);
    c->m_pStats->m_fWalkRate = 1.5f;
    c->m_pStats->m_fRunRate = 4.0f;
    c->m_nAIStateMask |= 0x2;
    c->m_nBaseHitPoints = c->m_nCurrentHitPoints = 20;
    c->m_pcPathfindInformation->m_fHeight = 1.8f;
    c->ResetUpdateTimes(sandbox.Day(), sandbox.Time());
    return c;
}

void GivePath(CQVSCreature* c, std::vector<float> xy) {
    CPathfindInformation* s = c->m_pcPathfindInformation;
    s->ResetWayPointData();
    s->m_pfWayPoints = CPathfindInformation::CopyFloats(xy.data(), static_cast<int32_t>(xy.size()));
    s->m_nWayPoints = static_cast<int32_t>(xy.size());
    s->m_nCurrentWayPoint = 0;
}

float Dist2d(const Vector& a, const Vector& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

TEST(CreatureSpeedRamp, RisesBrakesAndKeepsAFloor) {
    CreatureSandbox sandbox;
    CQVSCreature* c = Walker(sandbox, 1.0f, 5.0f);
    struct Case {
        const char* name;
        float previous;
        float pathEnd;  // x of the path's one point; the creature stands at x 1
        uint32_t elapsed;
        float factor;
    } cases[] = {
        // From rest the factor rises by at most elapsed / 1000.
        {"from rest", 0.1f, 25.0f, 100, 0.2f},
        {"at full speed", 1.0f, 25.0f, 100, 1.0f},
        // 0.2 m left of a 0.5 m braking distance at 1 m/s: sqrt(0.4) - 0.05.
        {"braking", 1.0f, 1.2f, 50, std::sqrt(0.4f) - 0.05f},
        // Nearly there: 0.1 less the elapsed seconds, never below 0.1.
        {"floor", 1.0f, 1.001f, 50, 0.1f},
    };
    for (const Case& test : cases) {
        GivePath(c, {test.pathEnd, 5.0f});
        c->m_fSpeedFactor = test.previous;
        const float step = c->ComputeSpeedFactor(1000.0f, test.elapsed);
        EXPECT_NEAR(c->m_fSpeedFactor, test.factor, 1e-5f) << test.name;
        EXPECT_NEAR(step, (test.previous + test.factor) * 1000.0f * test.elapsed * 0.5f / 1e6f, 1e-6f) << test.name;
    }
}

TEST(CreatureSpeedRamp, NeitherWalkerMovesWithoutElapsedTime) {
    CreatureSandbox sandbox;
    CQVSCreature* c = Walker(sandbox, 1.0f, 5.0f);
    GivePath(c, {8.0f, 5.0f});
    c->SetAnimation(10002);
    c->m_nFrameDelta = 0;
    EXPECT_EQ(c->WalkUpdateLocation(), kInProgress);
    EXPECT_FLOAT_EQ(c->m_vPosition.x, 1.0f);
    c->m_nFrameDelta = 100;
    c->m_fSpeedFactor = 1.0f;
    EXPECT_EQ(c->WalkUpdateLocation(), kInProgress);
    // 0.1 s at 1.5 m/s.
    EXPECT_NEAR(c->m_vPosition.x, 1.15f, 1e-3f);
    EXPECT_NEAR(c->m_vOrientation.x, 1.0f, 1e-5f);
}

// Runs AI updates of 100 ms until the queue is empty or the count runs out.
int RunUntilIdle(CreatureSandbox& sandbox, CQVSCreature* c, int updates) {
    for (int i = 0; i < updates; ++i) {
        if (c->m_lQueuedActions.Count() == 0) {
            return i;
        }
        sandbox.Step(100, {c});
    }
    return updates;
}

TEST(CreatureMoveToPoint, FourParametersWalkToThePoint) {
    CreatureSandbox sandbox;
    SandboxModule module(sandbox);
    CQVSCreature* c = Walker(sandbox, 2.0f, 5.0f);
    QueueAction(c, 1, {FloatArg(6.0f), FloatArg(5.0f), FloatArg(0.0f), ObjectArg(sandbox.Area()->m_idSelf)});
    RunUntilIdle(sandbox, c, 60);
    EXPECT_EQ(c->m_lQueuedActions.Count(), 0);
    EXPECT_NEAR(c->m_vPosition.x, 6.0f, 0.01f);
    EXPECT_NEAR(c->m_vPosition.y, 5.0f, 0.01f);
    EXPECT_EQ(c->m_nAnimation, 10000);
}

TEST(CreatureMoveToPoint, ATargetWithinATenthCompletesAtOnce) {
    CreatureSandbox sandbox;
    SandboxModule module(sandbox);
    CQVSCreature* c = Walker(sandbox, 2.0f, 5.0f);
    QueueAction(c, 1, {FloatArg(2.05f), FloatArg(5.0f), FloatArg(0.0f), ObjectArg(sandbox.Area()->m_idSelf)});
    sandbox.Step(100, {c});
    EXPECT_EQ(c->m_lQueuedActions.Count(), 0);
    EXPECT_NEAR(c->m_vPosition.x, 2.05f, 1e-5f);
    EXPECT_FALSE(CQVSObject::AnimationWalking(c->m_nAnimation));
}

TEST(CreatureMoveToPoint, ARangeBehindBlockedSightWalksToThePoint) {
    CreatureSandbox sandbox;
    SandboxModule module(sandbox);
    sandbox.Area()->m_fnLineOfSight = [](const Vector&, const Vector&, Vector*, uint64_t*) { return 0; };
    CQVSCreature* c = Walker(sandbox, 2.0f, 5.0f);
    c->AddMoveToPointAction(0xFFFF, Vector(5.0f, 5.0f, 0.0f), sandbox.Area()->m_idSelf, kNoObject, 0, 5.0f, 0.0f);
    RunUntilIdle(sandbox, c, 60);
    EXPECT_NEAR(c->m_vPosition.x, 5.0f, 0.01f);
}

TEST(CreatureMoveToPoint, ATimeoutBecomesADeadlineThatPlacesTheCreature) {
    CreatureSandbox sandbox;
    SandboxModule module(sandbox);
    CQVSCreature* c = Walker(sandbox, 2.0f, 5.0f);
    const Vector target(20.0f, 5.0f, 0.0f);
    c->AddMoveToPointAction(0xFFFF, target, sandbox.Area()->m_idSelf, kNoObject, 0, 0.0f, 5.0f);
    const uint32_t start = sandbox.Time();
    // The first update turns the timeout into a deadline 5000 ms after the
    // update's world time.
    sandbox.Step(100, {c});
    CQVSObjectActionNode* move = Head(c);
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->m_nActionId, 1u);
    EXPECT_EQ(move->GetInteger(5) & 0x4, 0);
    EXPECT_EQ(static_cast<uint32_t>(move->GetInteger(11)), sandbox.Day());
    EXPECT_EQ(static_cast<uint32_t>(move->GetInteger(12)), start + 100 + 5000);
    // Before the deadline it walks; once it passes, it is placed.
    sandbox.Step(1000, {c});
    EXPECT_LT(c->m_vPosition.x, 19.0f);
    for (int i = 0; i < 5; ++i) {
        sandbox.Step(1000, {c});
    }
    EXPECT_NEAR(Dist2d(c->m_vPosition, target), 0.0f, 1.0f);
    EXPECT_NEAR(c->m_vOrientation.x, 1.0f, 1e-5f);
}

TEST(CreatureMoveToPoint, AFailedSearchWaitsThenFails) {
    for (int player : {0, 1}) {
        CreatureSandbox sandbox;
        SandboxModule module(sandbox);
        CQVSCreature* c = Walker(sandbox, 2.0f, 5.0f);
        c->m_bPlayerControlled = player;
        // No route leads into an area without transitions.
        qeltest::SandboxArea* other = sandbox.NewArea("elsewhere");
        c->AddMoveToPointAction(0xFFFF, Vector(3.0f, 3.0f, 0.0f), other->m_idSelf, kNoObject, 0, 0.0f, 0.0f);
        sandbox.Step(100, {c});
        CQVSObjectActionNode* wait = Head(c);
        ASSERT_NE(wait, nullptr);
        EXPECT_EQ(wait->m_nActionId, 30u);
        if (player) {
            EXPECT_FLOAT_EQ(wait->GetFloat(0), 0.1f);
        } else {
            EXPECT_GE(wait->GetFloat(0), 2.0f);
            EXPECT_LE(wait->GetFloat(0), 3.98f);
        }
        EXPECT_EQ(c->m_lQueuedActions.Count(), 1);
        EXPECT_EQ(c->m_nAnimation, 10000);
    }
}

// A player's reach chain towards a point: the check of the point's radius
// (which queues the walk) and a wait standing for the act, in one group.
void QueueReachChain(CQVSCreature* c, uint64_t areaId, const Vector& point, float radius) {
    QueueAction(c, 18, {FloatArg(point.x), FloatArg(point.y), FloatArg(point.z), ObjectArg(areaId),
                        ObjectArg(kNoObject), IntArg(1), FloatArg(radius), IntArg(0)});
    Arg act = FloatArg(0.1f);
    void* value = &act.bits;
    c->AddAction(30, 0xFFFE, &act.type, &value, 1);
}

TEST(CreatureReach, AWalkBlockedForGoodEndsThePlayersChain) {
    struct Case {
        const char* name;
        int wall;     // a wall across the room between the player and the point
        int stander;  // a creature stands on the point
        int reached;  // the player ends within the radius
    } cases[] = {
        {"open room", 0, 0, 1},
        {"walled off", 1, 0, 0},
        {"a creature on the point", 0, 1, 0},
    };
    for (const Case& test : cases) {
        CreatureSandbox sandbox;
        SandboxModule module(sandbox);
        CQVSCreature* c = Walker(sandbox, 2.0f, 5.0f);
        c->m_bPlayerControlled = 1;
        if (test.wall) {
            sandbox.AddBlocker(sandbox.Area(), Vector(4.5f, -5.0f, 0.0f), Vector(5.0f, 15.0f, 3.0f));
        }
        if (test.stander) {
            Walker(sandbox, 8.0f, 5.0f);
        }
        const Vector point(8.0f, 5.0f, 0.0f);
        QueueReachChain(c, sandbox.Area()->m_idSelf, point, 0.5f);
        RunUntilIdle(sandbox, c, 200);
        // The chain ends either way, so that the player's next order runs.
        EXPECT_EQ(c->m_lQueuedActions.Count(), 0) << test.name;
        EXPECT_EQ(Dist2d(c->m_vPosition, point) <= 0.51f, test.reached != 0) << test.name;
        // The next order is not queued behind anything: it walks.
        c->AddMoveToPointAction(0xFFFF, Vector(2.0f, 8.0f, 0.0f), sandbox.Area()->m_idSelf, kNoObject, 1, 0.0f,
                                0.0f);
        RunUntilIdle(sandbox, c, 100);
        EXPECT_LT(Dist2d(c->m_vPosition, Vector(2.0f, 8.0f, 0.0f)), 0.1f) << test.name;
    }
}

TEST(CreatureReach, UseRangesByKindOfObject) {
    CreatureSandbox sandbox;
    CQVSCreature* c = Walker(sandbox, 2.0f, 5.0f);
    const float p = c->PersonalSpace();
    CQVSCreature* other = Walker(sandbox, 3.45f, 5.0f);
    CQVSPlaceable* precise = new CQVSPlaceable();
    precise->AddToArea(sandbox.Area(), Vector(4.0f, 8.0f, 0.0f), 0);
    precise->m_bPreciseUse = 1;
    CQVSPlaceable* corpse = new CQVSPlaceable();
    corpse->AddToArea(sandbox.Area(), Vector(7.0f, 8.0f, 0.0f), 0);
    corpse->m_bIsCorpse = 1;
    CQVSDoor* door = new CQVSDoor();
    door->AddToArea(sandbox.Area(), 6.0f, 5.0f, 0.0f, 0);
    struct Case {
        const char* name;
        uint64_t id;
        int doorShort;
        float range;
    } cases[] = {
        {"creature", other->m_idSelf, 0, 1.4f},
        {"precise placeable", precise->m_idSelf, 0, 0.1f},
        {"corpse", corpse->m_idSelf, 0, p + 0.75f + 5.0f},
        {"door", door->m_idSelf, 0, p + 0.75f},
        {"door short range", door->m_idSelf, 1, 1.0f},
    };
    for (const Case& test : cases) {
        Vector point;
        float range = 0.0f;
        ASSERT_EQ(c->GetUseRange(test.id, &point, &range, 0, test.doorShort), 1) << test.name;
        EXPECT_NEAR(range, test.range, 1e-5f) << test.name;
    }
    // A creature is in reach within 1.5 m, whatever the sizes.
    EXPECT_EQ(c->GetIsInUseRange(other->m_idSelf, 0.0f, 0, 0), 1);
    other->m_vPosition.x = 3.55f;
    EXPECT_EQ(c->GetIsInUseRange(other->m_idSelf, 0.0f, 0, 0), 0);
    // A precise placeable demands 0.2 m; a wall in the way puts it out of reach.
    c->m_vPosition = Vector(3.85f, 8.0f, 0.0f);
    EXPECT_EQ(c->GetIsInUseRange(precise->m_idSelf, 0.0f, 0, 0), 1);
    c->m_vPosition.x = 3.75f;
    EXPECT_EQ(c->GetIsInUseRange(precise->m_idSelf, 0.0f, 0, 0), 0);
    c->m_vPosition.x = 3.85f;
    sandbox.Area()->m_fnLineOfSight = [](const Vector&, const Vector&, Vector*, uint64_t*) { return 0; };
    EXPECT_EQ(c->GetIsInUseRange(precise->m_idSelf, 0.0f, 0, 0), 0);
}

TEST(CreatureReach, RatesAndFactorHaveTheirBounds) {
    CreatureSandbox sandbox;
    CQVSCreature* c = Walker(sandbox, 2.0f, 5.0f);
    c->m_pStats->m_fWalkRate = 0.05f;
    c->m_pStats->m_fRunRate = 0.5f;
    EXPECT_FLOAT_EQ(c->GetWalkRate(), 100.0f);
    EXPECT_FLOAT_EQ(c->GetRunRate(), 1000.0f);
    c->m_pStats->m_fWalkRate = 1.5f;
    c->m_pStats->m_fRunRate = 4.0f;
    const struct {
        float set;
        float kept;
    } factors[] = {{0.05f, 0.125f}, {0.5f, 0.5f}, {3.0f, 1.5f}};
    for (const auto& f : factors) {
        c->SetMovementRateFactor(f.set);
        EXPECT_FLOAT_EQ(c->GetMovementRateFactor(0), f.kept);
        EXPECT_FLOAT_EQ(c->GetRunRate(), std::max(1000.0f, 4000.0f * f.kept));
    }
}

TEST(CreatureReach, AttackRangeWithoutAWeaponFollowsTheUseRange) {
    CreatureSandbox sandbox;
    CQVSCreature* c = Walker(sandbox, 2.0f, 5.0f);
    CQVSCreature* other = Walker(sandbox, 5.0f, 5.0f);
    EXPECT_NEAR(c->MaxAttackRange(other->m_idSelf, 1, 0), 1.5f, 1e-5f);
    EXPECT_NEAR(c->MaxCleaveRange(other->m_idSelf, 1, 0), 3.5f, 1e-5f);
    EXPECT_NEAR(c->DesiredAttackRange(other->m_idSelf, 1), 1.4f, 1e-5f);
    EXPECT_NEAR(c->DesiredAttackRange(kNoObject, 0), 0.0f, 1e-5f);
}

// A party: the leader in slot 0, the follower in slot 1.
struct Party {
    CQVSCreature* leader;
    CQVSCreature* follower;
    Party(CreatureSandbox& sandbox, float followerX) {
        leader = Walker(sandbox, 9.0f, 5.0f);
        follower = Walker(sandbox, followerX, 5.0f);
        for (CQVSCreature* c : {leader, follower}) {
            c->SetInParty(1, 1);
        }
        CServerPartySlot first;
        first.m_bHasClientCreature = 1;
        first.m_pServerCreature = leader;
        CServerPartySlot second = first;
        second.m_pServerCreature = follower;
        sandbox.m_lPartySlots = {first, second};
    }
};

TEST(CreatureSubAreas, OnlyTheLeaderTakesATransition) {
    CreatureSandbox sandbox;
    Party party(sandbox, 2.0f);
    CQVSTrigger* transition = new CQVSTrigger();
    transition->AddToArea(sandbox.Area(), 2.0f, 5.0f, 0.0f, 0);
    transition->m_bAreaTransition = 1;
    CQVSCreature* stranger = Walker(sandbox, 2.0f, 6.0f);
    CQelArrayList<uint64_t> inside;
    inside.Add(transition->m_idSelf);
    sandbox.TakeEvents();
    // A follower posts nothing and, with nothing else changed, keeps its list.
    EXPECT_EQ(party.follower->HandleSubAreaStateChanges(&inside, nullptr, 1, 1), 0);
    EXPECT_TRUE(sandbox.TakeEvents().empty());
    struct Case {
        CQVSCreature* who;
        uint16_t event;
    } cases[] = {{party.leader, 30}, {stranger, 12}};
    for (const Case& test : cases) {
        EXPECT_EQ(test.who->HandleSubAreaStateChanges(&inside, nullptr, 1, 1), 1);
        std::vector<qeltest::SandboxEvent> events = sandbox.TakeEvents();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].scriptEventType, test.event);
        EXPECT_EQ(events[0].target, transition->m_idSelf);
    }
}

TEST(CreatureFollow, RatesTheFollowStepLikeTheLeader) {
    CreatureSandbox sandbox;
    Party party(sandbox, 2.0f);
    CServerFollowSlot& slot = sandbox.m_aFollowSlots[1];
    slot.m_vTrailPoint = Vector(2.0f, 5.0f, 0.0f);
    slot.m_vFollowTargetPoint = Vector(18.0f, 5.0f, 0.0f);  // 16 m along
    slot.m_vCurrentFollowPosition = slot.m_vTrailPoint;
    struct Case {
        float leaderSpeed;
        float rate;
    } cases[] = {{0.0f, 4000.0f}, {6.0f, 6000.0f}};
    float factor = 0.0f;
    for (const Case& test : cases) {
        sandbox.m_lPartySlots[0].m_fSpeed = test.leaderSpeed;
        EXPECT_FLOAT_EQ(party.follower->GetFollowLeaderRate(slot, &factor), test.rate);
        EXPECT_FLOAT_EQ(factor, 1.5f);
    }
    slot.m_vFollowTargetPoint = Vector(6.0f, 5.0f, 0.0f);
    party.follower->GetFollowLeaderRate(slot, &factor);
    EXPECT_FLOAT_EQ(factor, 1.2f);
    // The leader still and the follower on its point: 0.6 of the run rate.
    sandbox.m_lPartySlots[0].m_fSpeed = 0.0f;
    slot.m_vFollowTargetPoint = slot.m_vTrailPoint;
    EXPECT_FLOAT_EQ(party.follower->GetFollowLeaderRate(slot, &factor), 2400.0f);
    EXPECT_FLOAT_EQ(factor, 0.9f);
}

// Walks one follow step of ms.
int FollowStep(CreatureSandbox& sandbox, CQVSCreature* c, uint32_t ms = 100) {
    sandbox.Advance(ms);
    c->m_nQuickWalkElapsed = ms;
    return c->WalkUpdateLocation_QuickWalk_FollowLeader();
}

TEST(CreatureFollow, TheLeaderNeverRunsTheMachineAndLongRunsReset) {
    CreatureSandbox sandbox;
    Party party(sandbox, 2.0f);
    EXPECT_EQ(party.leader->WalkUpdateLocation_QuickWalk_FollowLeader(), 2);
    CServerFollowSlot& slot = sandbox.m_aFollowSlots[1];
    slot.m_vCurrentFollowPosition = party.follower->m_vPosition;
    // Waiting for a trail that is too short, the 51st run resets the slot.
    slot.m_nFollowState = 5;
    slot.m_nStepCounter = 50;
    EXPECT_EQ(FollowStep(sandbox, party.follower), 2);
    EXPECT_EQ(slot.m_nFollowState, -1);
    EXPECT_EQ(slot.m_nStepCounter, 0);
}

// What the follower's client creature was told to look at, and at what range.
std::vector<std::pair<uint64_t, float>> g_lLooks;

// After its step a follower that moved looks at nothing and faces its way;
// one standing looks at the leader, and its slot turns to the leader only
// when the leader lies outside the client creature's head-turn cone.
TEST(CreatureFollow, AFollowerLooksAtTheLeaderOnlyWhileItStands) {
    struct Case {
        const char* name;
        Vector ahead;   // follow position less the creature's position
        Vector facing;  // the follower's facing before the step
        uint64_t look;  // 0 for the leader's client id
        Vector slotFacing;
    } cases[] = {
        {"moving", Vector(1.0f, 0.0f, 0.0f), Vector(0.0f, 1.0f, 0.0f), kNoObject, Vector(1.0f, 0.0f, 0.0f)},
        // The leader lies along +x; a 40 degree head turn reaches 30 degrees off.
        {"standing, leader in reach", Vector(), Vector(0.866025f, 0.5f, 0.0f), 0, Vector(0.0f, 0.0f, 1.0f)},
        {"standing, leader beyond", Vector(), Vector(0.5f, 0.866025f, 0.0f), 0, Vector(1.0f, 0.0f, 0.0f)},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        CQVCCreature twin;
        CreatureSandbox sandbox;
        g_lLooks.clear();
        g_cQVSClientTwinServices.LookAt = [](CQVCCreature*, uint64_t id, float range) {
            g_lLooks.push_back({id, range});
        };
        g_cQVSClientTwinServices.GetHeadTurnHorizontal = [](CQVCCreature*) { return 40.0f; };
        Party party(sandbox, 2.0f);
        party.follower->AttachmentFromClientObject(&twin);
        party.follower->SetOrientation(test.facing);
        CServerFollowSlot& slot = sandbox.m_aFollowSlots[1];
        // Waiting for a trail too short to follow: the state moves nothing.
        slot.m_nFollowState = 5;
        slot.m_vCurrentFollowPosition = party.follower->m_vPosition + test.ahead;
        slot.m_vFacing = Vector(0.0f, 0.0f, 1.0f);
        FollowStep(sandbox, party.follower);
        const uint64_t look = test.look == 0 ? (party.leader->m_idSelf | 0x80000000ULL) : test.look;
        ASSERT_EQ(g_lLooks.size(), 1u);
        EXPECT_EQ(g_lLooks[0].first, look);
        EXPECT_FLOAT_EQ(g_lLooks[0].second, 8.0f);
        EXPECT_NEAR(slot.m_vFacing.x, test.slotFacing.x, 1e-4f);
        EXPECT_NEAR(slot.m_vFacing.y, test.slotFacing.y, 1e-4f);
        EXPECT_NEAR(slot.m_vFacing.z, test.slotFacing.z, 1e-4f);
        party.follower->DetachFromClientObject();
    }
}

TEST(CreatureFollow, AStrangerOnTheTrailSendsTheFollowerAhead) {
    CreatureSandbox sandbox;
    Party party(sandbox, 1.0f);
    CServerFollowTrail& trail = sandbox.m_cFollowTrail;
    for (int i = 0; i < 9; ++i) {
        trail.ProcessPoint(Vector(1.0f + i, 5.0f, 0.0f), 0.0f, 0.5f);
    }
    CQVSCreature* stranger = Walker(sandbox, 2.5f, 5.0f);
    CServerFollowSlot& slot = sandbox.m_aFollowSlots[1];
    slot.m_nFollowState = 2;
    slot.m_nTrailIndex = 2;
    slot.m_vTrailPoint = trail.m_vPoints[2];
    slot.m_nFollowTargetIndex = 8;
    slot.m_vFollowTargetPoint = trail.m_vPoints[8];
    slot.m_vCurrentFollowPosition = party.follower->m_vPosition;
    FollowStep(sandbox, party.follower, 1000);
    EXPECT_EQ(slot.m_nFollowState, 10);
    FollowStep(sandbox, party.follower, 1000);
    EXPECT_EQ(slot.m_nFollowState, 2);
    EXPECT_GT(slot.m_vTrailPoint.x, stranger->m_vPosition.x);
    EXPECT_GT(party.follower->m_vPosition.x, stranger->m_vPosition.x);
}

// Walking away from an open container closes it, whichever walker moves
// the player's creature: the AI pass, the quick walk or the drive.
TEST(CreatureWalk, EveryStepClosesThePlayersOpenContainer) {
    enum Mover { kAIPass, kQuickWalk, kDrive };
    for (int mover : {kAIPass, kQuickWalk, kDrive}) {
        SCOPED_TRACE(mover == kQuickWalk ? "quick walk" : mover == kDrive ? "drive" : "AI pass");
        CreatureSandbox sandbox;
        CQVSCreature* c = Walker(sandbox, 2.0f, 5.0f);
        CQVSPlayer* player = sandbox.MakePlayer(c->m_idSelf);
        std::unique_ptr<CQVSItem> box(new CQVSItem());
        box->SetFlag(CQVSItem::kFlagWindowOpen, 1);
        player->m_pContainerGUI->m_oidContainer = box->m_idSelf;
        if (mover == kDrive) {
            // Forward along heading 0.
            c->m_nFrameDelta = 100;
            ASSERT_EQ(c->AddDriveAction(0xFFFF, c->m_vPosition, 0, 7, 0x1, 1), 1);
            EXPECT_EQ(CQVSCreature::AIActionDrive(c, Head(c)), kInProgress);
            EXPECT_GT(c->m_vPosition.x, 2.0f);
            EXPECT_EQ(box->GetFlag(CQVSItem::kFlagWindowOpen), 0);
            continue;
        }
        GivePath(c, {8.0f, 5.0f});
        c->SetAnimation(10002);
        if (mover == kQuickWalk) {
            c->m_bVisibleToPlayer = 1;
            c->m_nMovementState = 0;
            c->WalkUpdateLocation_QuickWalk(1);
            sandbox.Advance(100);
            EXPECT_EQ(c->WalkUpdateLocation_QuickWalk(0), kInProgress);
        } else {
            c->m_nFrameDelta = 100;
            EXPECT_EQ(c->WalkUpdateLocation(), kInProgress);
        }
        EXPECT_GT(c->m_vPosition.x, 2.0f);
        EXPECT_EQ(box->GetFlag(CQVSItem::kFlagWindowOpen), 0);
    }
}

// A jump closes the player's open container as a walk does: a move whose
// deadline passed places the creature at once.
TEST(CreatureJump, AJumpClosesThePlayersOpenContainer) {
    CreatureSandbox sandbox;
    CQVSCreature* c = Walker(sandbox, 2.0f, 5.0f);
    CQVSPlayer* player = sandbox.MakePlayer(c->m_idSelf);
    std::unique_ptr<CQVSItem> box(new CQVSItem());
    box->SetFlag(CQVSItem::kFlagWindowOpen, 1);
    player->m_pContainerGUI->m_oidContainer = box->m_idSelf;
    CQVSForcedAction forced;
    forced.m_oidTargetArea = sandbox.Area()->m_idSelf;
    forced.m_vTarget = Vector(10.0f, 5.0f, 0.0f);
    EXPECT_EQ(c->ForceMoveToPoint(&forced), 1);
    EXPECT_NEAR(Dist2d(c->m_vPosition, forced.m_vTarget), 0.0f, 1.0f) << "the creature is placed";
    EXPECT_EQ(box->GetFlag(CQVSItem::kFlagWindowOpen), 0);
    EXPECT_EQ(player->m_pContainerGUI->m_oidContainer, kNoObject);
}

std::vector<uint32_t> g_lMessages;

// A creature in a walled corridor leaves no way round it: the player's
// creature stops and is told; anyone else stops silently.
TEST(CreatureWalk, NoDetourTellsOnlyThePlayer) {
    const CQVSCreatureClientCalls saved = g_cCreatureClientCalls;
    g_cCreatureClientCalls.SetPartyCombatMessage = [](uint64_t, uint32_t stringRef) {
        g_lMessages.push_back(stringRef);
    };
    for (int player : {1, 0}) {
        SCOPED_TRACE(player ? "the player's creature" : "another creature");
        g_lMessages.clear();
        CreatureSandbox sandbox;
        sandbox.AddBlocker(sandbox.Area(), Vector(0.0f, 0.0f, 0.0f), Vector(20.0f, 4.3f, 3.0f));
        sandbox.AddBlocker(sandbox.Area(), Vector(0.0f, 5.7f, 0.0f), Vector(20.0f, 10.0f, 3.0f));
        CQVSCreature* c = Walker(sandbox, 2.0f, 5.0f);
        c->m_bPlayerControlled = player;
        Walker(sandbox, 4.0f, 5.0f);
        GivePath(c, {9.0f, 5.0f});
        c->SetAnimation(10002);
        c->m_fSpeedFactor = 1.0f;
        int result = kInProgress;
        for (int i = 0; i < 40 && result == kInProgress; ++i) {
            c->m_nFrameDelta = 100;
            result = c->WalkUpdateLocation();
        }
        EXPECT_LT(c->m_vPosition.x, 4.0f);
        EXPECT_EQ(g_lMessages, player ? std::vector<uint32_t>{47859} : std::vector<uint32_t>{});
    }
    g_cCreatureClientCalls = saved;
}

// A pushed player's creature lays the party's trail where the push takes it.
TEST(CreatureWalk, APushLaysTheTrailAtEachNewPoint) {
    CreatureSandbox sandbox;
    Party party(sandbox, 2.0f);
    party.leader->m_bPlayerControlled = 1;
    CServerFollowTrail& trail = sandbox.m_cFollowTrail;
    trail.Reset(party.leader->m_vPosition, 0.0f);
    GivePath(party.leader, {9.0f, 5.0f, 19.0f, 5.0f});
    party.leader->m_nMovementState = 4;
    // 0.2 s at 25 m/s: 5 m along.
    party.leader->m_nQuickWalkElapsed = 200;
    EXPECT_EQ(party.leader->WalkUpdateLocation_QuickWalk_PsiPushed(), kInProgress);
    EXPECT_NEAR(party.leader->m_vPosition.x, 14.0f, 1e-3f);
    ASSERT_EQ(trail.m_nCount, 2);
    EXPECT_NEAR(trail.m_vPoints[trail.m_nNewest].x, 14.0f, 1e-3f);
    // The end of the push is the newest point too.
    party.leader->m_nQuickWalkElapsed = 1000;
    EXPECT_EQ(party.leader->WalkUpdateLocation_QuickWalk_PsiPushed(), 2);
    EXPECT_NEAR(trail.m_vPoints[trail.m_nNewest].x, 19.0f, 1e-3f);
}

TEST(CreatureInvitations, OfferedInvitationsLastThirtySeconds) {
    struct Case {
        uint32_t age;
        int valid;
    } cases[] = {{30000, 1}, {30001, 0}};
    for (const Case& test : cases) {
        CreatureSandbox sandbox;
        CQVSCreature* host = Walker(sandbox, 2.0f, 5.0f);
        CQVSCreature* guest = Walker(sandbox, 3.0f, 5.0f);
        host->AddToInvitationsOffered(guest->m_idSelf);
        sandbox.Advance(test.age);
        EXPECT_EQ(host->GetIsInInvitationsOffered(guest->m_idSelf), test.valid) << test.age;
        EXPECT_EQ(host->GetNumInvited(), test.valid) << test.age;
    }
}

TEST(CreatureDrive, SideStepsAndBlockedDrives) {
    CreatureSandbox sandbox;
    CQVSCreature* c = Walker(sandbox, 5.0f, 5.0f);
    c->m_nFrameDelta = 100;
    // A step to the left of heading 0 is 0.8 m long and moves at 1.6 m/s.
    ASSERT_EQ(c->AddDriveAction(0xFFFF, c->m_vPosition, 0, 7, 0x4, 1), 1);
    EXPECT_EQ(CQVSCreature::AIActionDrive(c, Head(c)), kInProgress);
    CPathfindInformation* s = c->m_pcPathfindInformation;
    EXPECT_NEAR(s->m_pfWayPoints[0], 5.0f, 1e-5f);
    EXPECT_NEAR(s->m_pfWayPoints[1], 5.8f, 1e-5f);
    EXPECT_EQ(c->m_nAnimation, 10078);
    EXPECT_NEAR(c->m_vPosition.y, 5.0f + 0.16f, 1e-4f);
    // A claimed position far beyond what the creature could reach is ignored.
    c->ClearAllActions(0);
    c->AddDriveAction(0xFFFF, Vector(9.0f, 5.0f, 0.0f), 0, 8, 0x1, 1);
    CQVSCreature::AIActionDrive(c, Head(c));
    EXPECT_LT(c->m_vPosition.x, 6.0f);
    // Walled in on every side: the drive fails and the creature stops.
    c->ClearAllActions(0);
    const Vector at = c->m_vPosition;
    sandbox.AddBlocker(sandbox.Area(), Vector(at.x - 3.0f, at.y + 0.55f, 0.0f), Vector(at.x + 3.0f, at.y + 3.0f, 3.0f));
    sandbox.AddBlocker(sandbox.Area(), Vector(at.x - 3.0f, at.y - 3.0f, 0.0f), Vector(at.x + 3.0f, at.y - 0.55f, 3.0f));
    sandbox.AddBlocker(sandbox.Area(), Vector(at.x + 0.55f, at.y - 3.0f, 0.0f), Vector(at.x + 3.0f, at.y + 3.0f, 3.0f));
    sandbox.AddBlocker(sandbox.Area(), Vector(at.x - 3.0f, at.y - 3.0f, 0.0f), Vector(at.x - 0.55f, at.y + 3.0f, 3.0f));
    c->AddDriveAction(0xFFFF, at, 0, 9, 0x3, 1);
    EXPECT_EQ(CQVSCreature::AIActionDrive(c, Head(c)), kFailed);
    EXPECT_EQ(c->m_bDriving, 0);
    EXPECT_EQ(c->m_nAnimation, 10000);
}

// A drive into a wall bends: each side halves the angle between its last
// walkable direction and its last blocked one, and drops out at a blocked
// test unless the other side's test was blocked too. Straight into the
// wall nothing bent is walkable and the right-hand perpendicular is taken
// at a quarter of the step; at 60 degrees to the wall the left side's first
// walkable bend, 45 degrees off, is kept with its cosine as the scale.
TEST(CreatureDrive, DrivingIntoAWallBendsAlongIt) {
    struct Case {
        const char* name;
        int32_t heading;  // tenths of a degree
        float scale;
        float dy;  // the sign of the move across the heading 0
    } cases[] = {
        {"straight in", 0, 0.25f, -1.0f},
        {"at 60 degrees", 600, 0.70710677f, 1.0f},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        CreatureSandbox sandbox;
        CQVSCreature* c = Walker(sandbox, 5.0f, 5.0f);
        const float r = c->PersonalSpace();
        // The wall's face a hair beyond the creature's reach.
        sandbox.AddBlocker(sandbox.Area(), Vector(5.0f + r + 1e-5f, 0.0f, 0.0f), Vector(8.0f, 10.0f, 3.0f));
        c->m_nFrameDelta = 100;
        ASSERT_EQ(c->AddDriveAction(0xFFFF, c->m_vPosition, test.heading, 7, 0x1, 1), 1);
        EXPECT_EQ(CQVSCreature::AIActionDrive(c, Head(c)), kInProgress);
        EXPECT_NEAR(c->m_fDriveSpeedScale, test.scale, 1e-4f);
        EXPECT_LE(c->m_vPosition.x, 5.0f + 1e-4f);
        EXPECT_GT((c->m_vPosition.y - 5.0f) * test.dy, 0.0f);
    }
}

// The queued actions, head first.
std::vector<CQVSObjectActionNode*> Queue(CQVSCreature* c) {
    std::vector<CQVSObjectActionNode*> nodes;
    for (CQelLinkedListNode* pos = c->m_lQueuedActions.GetHeadPos(); pos != nullptr; pos = pos->m_pNext) {
        nodes.push_back(c->m_lQueuedActions.GetAtPos(pos));
    }
    return nodes;
}

// Runs the head of the queue through the action table (an update whose
// time slice is spent after one action).
void RunQueue(CreatureSandbox& sandbox, CQVSCreature* c) {
    c->RunActions(sandbox.Day(), sandbox.Time(), 0);
}

TEST(CreatureForceFollow, KeepsItsPlaceAndWaitsWhileSettled) {
    CreatureSandbox sandbox;
    CQVSCreature* leader = Walker(sandbox, 5.0f, 5.0f);
    CQVSCreature* c = Walker(sandbox, 2.0f, 5.0f);
    // Not settled: move to the place beside the leader, wait, then follow again.
    QueueAction(c, 55, {ObjectArg(leader->m_idSelf), IntArg(1), FloatArg(-1.0f), FloatArg(0.5f), IntArg(0),
                        FloatArg(0.0f), FloatArg(0.0f)});
    CQVSObjectActionNode* node = c->m_lQueuedActions.RemoveHead();
    EXPECT_EQ(CQVSCreature::AIActionForceFollowObject(c, node), 2);
    std::vector<CQVSObjectActionNode*> q = Queue(c);
    ASSERT_EQ(q.size(), 3u);
    EXPECT_EQ(q[0]->m_nActionId, 1u);
    EXPECT_FLOAT_EQ(q[0]->GetFloat(0), 4.0f);
    EXPECT_FLOAT_EQ(q[0]->GetFloat(1), 5.5f);
    EXPECT_EQ(static_cast<uint32_t>(q[0]->GetInteger(4)), static_cast<uint32_t>(leader->m_idSelf));
    EXPECT_EQ(q[0]->GetInteger(5) & 1, 1);
    EXPECT_FLOAT_EQ(q[0]->GetFloat(9), -1.0f);
    EXPECT_EQ(q[1]->m_nActionId, 30u);
    EXPECT_FLOAT_EQ(q[1]->GetFloat(0), 0.25f);
    EXPECT_EQ(q[1]->m_nGroupActionId, node->m_nGroupActionId);
    EXPECT_EQ(q[2]->m_nActionId, 55u);
    EXPECT_NE(q[2]->m_nGroupActionId, node->m_nGroupActionId);
    EXPECT_EQ(q[2]->GetInteger(4), 0);  // the leader stood 6.6 m from (0, 0)
    EXPECT_FLOAT_EQ(q[2]->GetFloat(5), 4.0f);
    EXPECT_FLOAT_EQ(q[2]->GetFloat(6), 5.5f);
    delete node;

    // The leader where it was: settled. Then it moves within and beyond the
    // follow range (5 m).
    CQVSObjectActionNode* again = q[2];
    c->m_lQueuedActions.Remove(c->m_lQueuedActions.GetTailPos());
    c->ClearAllActions(0);
    EXPECT_EQ(CQVSCreature::AIActionForceFollowObject(c, again), 2);
    ASSERT_EQ(Queue(c).size(), 3u);
    CQVSObjectActionNode* settled = c->m_lQueuedActions.RemoveTail();
    EXPECT_EQ(settled->GetInteger(4), 1);
    c->ClearAllActions(0);
    struct Case {
        float leaderX;
        int result;
        size_t queued;
    } cases[] = {{9.0f, 1, 0u}, {10.0f, 2, 3u}};
    for (const Case& test : cases) {
        leader->m_vPosition.x = test.leaderX;
        EXPECT_EQ(CQVSCreature::AIActionForceFollowObject(c, settled), test.result) << test.leaderX;
        q = Queue(c);
        ASSERT_EQ(q.size(), test.queued) << test.leaderX;
        if (test.queued > 0) {
            EXPECT_EQ(q[2]->GetInteger(4), 0);
            EXPECT_FLOAT_EQ(q[2]->GetFloat(5), test.leaderX - 1.0f);
        }
    }
    delete settled;
    delete again;
    c->ClearAllActions(0);

    // A missing object fails.
    QueueAction(c, 55, {ObjectArg(0x12345), IntArg(0), FloatArg(1.0f), FloatArg(0.0f)});
    node = c->m_lQueuedActions.RemoveHead();
    EXPECT_EQ(CQVSCreature::AIActionForceFollowObject(c, node), kFailed);
    delete node;
}

TEST(CreatureForceFollow, FormsUpOnThePartyAnchorAndTheCheckRestartsIt) {
    CreatureSandbox sandbox;
    CQVSCreature* leader = Walker(sandbox, 5.0f, 5.0f);
    CQVSCreature* c = Walker(sandbox, 2.0f, 5.0f);
    c->m_bPartyMember = 1;
    // The anchor turned a quarter about the vertical: the offset (1, 0) lies at +y.
    sandbox.m_bHasFormationAnchor = 1;
    sandbox.m_vFormationAnchor = Vector(10.0f, 2.0f, 0.0f);
    sandbox.m_qFormationOrientation = Quaternion(Vector(0.0f, 0.0f, 1.0f), 1.5707964f);
    // The check puts a fresh force follow in front of itself.
    QueueAction(c, 58, {ObjectArg(leader->m_idSelf), IntArg(0), FloatArg(1.0f), FloatArg(0.0f)});
    CQVSObjectActionNode* check = c->m_lQueuedActions.RemoveHead();
    EXPECT_EQ(CQVSCreature::AIActionCheckForceFollowObject(c, check), 2);
    std::vector<CQVSObjectActionNode*> q = Queue(c);
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[0]->m_nActionId, 55u);
    EXPECT_EQ(q[0]->GetInteger(4), 0);
    EXPECT_FLOAT_EQ(q[0]->GetFloat(5), 2.0f);
    EXPECT_FLOAT_EQ(q[0]->GetFloat(6), 5.0f);
    EXPECT_EQ(q[1]->m_nActionId, 58u);
    EXPECT_FLOAT_EQ(q[1]->GetFloat(2), 1.0f);
    EXPECT_NE(q[0]->m_nGroupActionId, q[1]->m_nGroupActionId);
    delete check;
    CQVSObjectActionNode* follow = c->m_lQueuedActions.RemoveHead();
    EXPECT_EQ(CQVSCreature::AIActionForceFollowObject(c, follow), 2);
    q = Queue(c);
    ASSERT_EQ(q.size(), 4u);
    EXPECT_NEAR(q[0]->GetFloat(0), 10.0f, 1e-5f);
    EXPECT_NEAR(q[0]->GetFloat(1), 3.0f, 1e-5f);
    EXPECT_FLOAT_EQ(q[1]->GetFloat(0), 0.1f);  // a party member waits less
    EXPECT_EQ(q[3]->m_nActionId, 58u);
    delete follow;
}

TEST(CreatureCamera, OnlyAControllingPlayerIsAskedToMoveItsCamera) {
    CreatureSandbox sandbox;
    CQVSCreature* c = Walker(sandbox, 2.0f, 5.0f);
    CQVSPlayer* player = nullptr;
    for (int withPlayer : {0, 1}) {
        player = withPlayer ? sandbox.MakePlayer(c->m_idSelf) : nullptr;
        QueueAction(c, 22, {IntArg(0xB), FloatArg(1.5f), FloatArg(2.5f), FloatArg(3.5f), IntArg(2)});
        RunQueue(sandbox, c);
        EXPECT_TRUE(c->m_lQueuedActions.GetHeadPos() == nullptr);
        ASSERT_EQ(sandbox.m_pMessage->m_lCameras.size(), static_cast<size_t>(withPlayer));
    }
    const qeltest::RecordingMessage::Camera& sent = sandbox.m_pMessage->m_lCameras[0];
    EXPECT_EQ(sent.player, player);
    EXPECT_EQ(sent.flags, 0xB);
    EXPECT_FLOAT_EQ(sent.values[0], 1.5f);
    EXPECT_FLOAT_EQ(sent.values[2], 3.5f);
    EXPECT_EQ(sent.fourth, 2);
}

// A puppet follows the owner the party table names: far from it, the
// puppet queues a run to the owner and follows on.
TEST(CreatureFollowOwner, APuppetRunsAfterTheOwnerThePartyTableNames) {
    CreatureSandbox sandbox;
    CQVSCreature* owner = Walker(sandbox, 12.0f, 5.0f);
    sandbox.MakePlayer(owner->m_idSelf);
    CQVSCreature* puppet = Walker(sandbox, 2.0f, 5.0f);
    puppet->m_bIsPuppet = 1;
    sandbox.PartyTable().m_oidPUPObjects[1] = puppet->m_idSelf;
    owner->m_nAssignedPup = 1;
    auto node = std::make_unique<CQVSObjectActionNode>(70);
    node->m_nParamType[0] = CQVSObjectActionNode::PARAMETER_FLOAT;
    node->m_pParameter[0] = FloatArg(3.0f).bits;
    node->m_nNumParams = 1;
    const int complete = CQVSObject::ACTION_COMPLETE;
    EXPECT_EQ(CQVSCreature::AIActionFollowOwner(puppet, node.get()), complete);
    std::vector<uint32_t> types;
    for (CQelLinkedListNode* pos = puppet->m_lQueuedActions.GetHeadPos(); pos != nullptr; pos = pos->m_pNext) {
        types.push_back(puppet->m_lQueuedActions.GetAtPos(pos)->m_nActionId);
    }
    EXPECT_EQ(types, (std::vector<uint32_t>{1, 70})) << "a run to the owner, then following on";
    sandbox.PartyTable().m_oidPUPObjects[1] = kNoObject;
}

TEST(CreatureCutsceneMove, TheRoundCarriesTheMoveInsideOneCombatAction) {
    CreatureSandbox sandbox;
    CQVSCreature* c = Walker(sandbox, 2.0f, 5.0f);
    CQVSCreature* target = Walker(sandbox, 6.0f, 5.0f);
    sandbox.MakePlayer(c->m_idSelf);
    // A player's creature out of combat drops what it was doing.
    QueueAction(c, 30, {FloatArg(5.0f)});
    EXPECT_EQ(c->AddCutsceneMoveActions(target->m_idSelf, 3, Vector(7.0f, 8.0f, 0.0f)), 1);
    EXPECT_EQ(c->AddCutsceneMoveActions(target->m_idSelf, 4, Vector(1.0f, 1.0f, 0.0f)), 1);
    std::vector<CQVSObjectActionNode*> q = Queue(c);
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0]->m_nActionId, 63u);
    EXPECT_EQ(q[0]->GetInteger(0), 1);
    std::vector<CQVSCombatRoundAction*>& scheduled = c->m_pcCombatRound->m_lstScheduledActions;
    ASSERT_EQ(scheduled.size(), 2u);
    EXPECT_EQ(scheduled[0]->m_nActionType, 12);
    EXPECT_EQ(scheduled[0]->m_oidTarget, target->m_idSelf);
    EXPECT_FLOAT_EQ(scheduled[0]->m_vPowerTarget[1], 8.0f);
    EXPECT_EQ(scheduled[0]->m_nThirdValue, 3);
    EXPECT_EQ(scheduled[1]->m_nThirdValue, 4);
    // The round holds four actions; a fifth is dropped.
    for (int i = 0; i < 3; ++i) {
        c->AddCutsceneMoveActions(target->m_idSelf, 5 + i, Vector());
    }
    EXPECT_EQ(scheduled.size(), 4u);
    EXPECT_EQ(scheduled[3]->m_nThirdValue, 6);
}

}  // namespace movement_test
