/*
 * Places objects at known positions in a sandbox area and checks which of them the search commands
 * answer with. Tests create objects, run a command by number through Call and pop the result with
 * Object, Int or Float. Nearest-object searches are compared with a full sort, while shapes,
 * criteria, perception and persistent areas use hand-made layouts. A First command sets a cursor
 * in the area or trigger and a Next command moves it, so the order of these calls is part of what
 * is tested. The fixture also supplies the module that tag searches go through.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "CGameObjectArray.h"
#include "CQVRules.h"
#include "CQVSAreaOfEffectObject.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSModule.h"
#include "CQVSPlaceable.h"
#include "CQVSTrigger.h"
#include "CQVSWaypoint.h"
#include "CQVVirtualMachineCommands.h"
#include "CQVVisibilityNode.h"
#include "CScriptLocation.h"
#include "CServerQelAppInternal.h"
#include "CQVSPlayer.h"
#include "CVirtualMachine.h"
#include "CVirtualMachineInternal.h"
#include "CommandHarness.h"
#include "CreatureSandbox.h"
#include "WinRuntimeExtras.h"

namespace {

using qeltest::CommandArg;
using qeltest::ObjectArg;
using qeltest::StructArg;

const uint32_t kSearchCommandsNone = 0x7F000000;
// All fifteen low bits are set. BruteForce takes a mask that contains them all as any type, which
// also admits objects for which MaskOf gives 0.
const int kAny = 32767;

class SearchCommands : public ::testing::Test {
protected:
    // The sandbox is complete before this body runs, so its area can be given to the module at
    // once. The module has to be in the object array before its id is made the server's current
    // module.
    SearchCommands() {
        sandbox.m_cVirtualMachine.SetCommandImplementer(Commands());
        // The rules are reached through a global pointer, and the criteria test changes this
        // count, so the old value is kept for the destructor.
        savedRaces = g_pRules->m_nNumRaces;
        module = new CQVSModule(CQelString("searchmod"), 0);
        EXPECT_EQ(Internal()->m_pGameObjectArray->AddInternalObject(module->m_idSelf, module, 0),
                  CGameObjectArray::SUCCESS);
        module->m_oidArea = sandbox.Area()->m_idSelf;
        Internal()->m_oidModule = module->m_idSelf;
        // Called after each change of the server's module id, here and in the destructor, so that
        // an earlier lookup result is not used for the new id.
        Internal()->ClearLastModuleFound();
    }
    ~SearchCommands() override {
        g_pRules->m_nNumRaces = savedRaces;
        Internal()->m_oidModule = kSearchCommandsNone;
        Internal()->ClearLastModuleFound();
        // The sandbox owns the area.
        module->m_oidArea = kSearchCommandsNone;
        // The module leaves the array before it is deleted, so its id cannot lead to a dead object
        // while the sandbox is taken down.
        Internal()->m_pGameObjectArray->Delete(module->m_idSelf);
        delete module;
        sandbox.m_cVirtualMachine.SetCommandImplementer(nullptr);
    }

    CServerQelAppInternal* Internal() { return sandbox.Internal(); }
    CQVVirtualMachineCommands* Commands() { return Internal()->m_pVirtualMachineCommands; }
    // An argc of -1 leaves the count to the harness, while an explicit one makes the command
    // believe that trailing arguments were left out. The caller counts as valid unless it is
    // kSearchCommandsNone.
    qeltest::CommandCall Call(int id, const std::vector<CommandArg>& args, int argc = -1,
                              uint32_t caller = kSearchCommandsNone) {
        return qeltest::CallCommand(Commands(), id, args, argc, caller, caller != kSearchCommandsNone);
    }
    // The start value 12345 is no id that a test expects, so a failed pop also fails the
    // comparison at the call site.
    uint32_t Object(int id, const std::vector<CommandArg>& args, int argc = -1,
                    uint32_t caller = kSearchCommandsNone) {
        EXPECT_EQ(Call(id, args, argc, caller).code, 0) << id;
        uint32_t value = 12345;
        EXPECT_TRUE(g_pVirtualMachine->StackPopObject(&value)) << id;
        return value;
    }
    int Int(int id, const std::vector<CommandArg>& args, uint32_t caller = kSearchCommandsNone) {
        EXPECT_EQ(Call(id, args, -1, caller).code, 0) << id;
        int value = -12345;
        EXPECT_TRUE(g_pVirtualMachine->StackPopInteger(&value)) << id;
        return value;
    }
    float Float(int id, const std::vector<CommandArg>& args, uint32_t caller = kSearchCommandsNone) {
        EXPECT_EQ(Call(id, args, -1, caller).code, 0) << id;
        float value = -12345.0f;
        EXPECT_TRUE(g_pVirtualMachine->StackPopFloat(&value)) << id;
        return value;
    }
    static ObjectArg O(const CGameObject* o) { return ObjectArg{static_cast<uint32_t>(o->m_idSelf)}; }
    static uint32_t Id(const CGameObject* o) { return static_cast<uint32_t>(o->m_idSelf); }

    // Objects alive at 10 hit points; creatures that are no player characters.
    CQVSCreature* NewCreature(float x, float y) {
        CQVSCreature* creature = sandbox.NewCreature(sandbox.Area(), x, y);
        creature->m_nCurrentHitPoints = creature->m_nBaseHitPoints = 10;
        // With the flag cleared, a criterion on player characters matches just those creatures for
        // which a test sets it again.
        creature->m_pStats->m_bIsPC = 0;
        return creature;
    }
    CQVSPlaceable* NewPlaceable(float x, float y) {
        CQVSPlaceable* placeable = new CQVSPlaceable();
        placeable->m_nCurrentHitPoints = placeable->m_nBaseHitPoints = 10;
        placeable->AddToArea(sandbox.Area(), Vector(x, y, 0.0f), 0);
        return placeable;
    }
    CQVSWaypoint* NewWaypoint(float x, float y) {
        CQVSWaypoint* waypoint = new CQVSWaypoint();
        waypoint->AddToArea(sandbox.Area(), x, y, 0.0f, 0);
        return waypoint;
    }
    // A player creature, so that the location forms and shapes can run.
    CQVSCreature* MakePlayer(float x, float y) {
        CQVSCreature* player = NewCreature(x, y);
        // The single player is player 0.
        sandbox.MakePlayer(player->m_idSelf)->m_nPlayerID = 0;
        return player;
    }
    // The argument holds a raw pointer, so the location is stored in the fixture and lives until
    // the test ends. Through unique_ptr its address stays the same when the vector grows, which
    // lets one call take two locations.
    StructArg Location(float x, float y, float z = 0.0f) {
        locations.emplace_back(new CScriptLocation());
        locations.back()->m_vPosition = Vector(x, y, z);
        return StructArg{CQVVirtualMachineCommands::STRUCTURE_LOCATION, locations.back().get()};
    }

    qeltest::CreatureSandbox sandbox;
    CQVSModule* module = nullptr;
    uint8_t savedRaces = 0;
    std::vector<std::unique_ptr<CScriptLocation>> locations;
};

// Gives the object's bit in the search masks. Types not listed give 0, so in BruteForce they match
// nothing but a search for any type.
int MaskOf(const CGameObject* o) {
    switch (o->m_nObjectType) {
        case CGameObject::OBJECT_TYPE_CREATURE: return 1;
        case CGameObject::OBJECT_TYPE_PLACEABLE: return 64;
        case CGameObject::OBJECT_TYPE_WAYPOINT: return 32;
        default: return 0;
    }
}

// The nth nearest object of the mask (every one but the target), sorted
// the slow way.
uint32_t BruteForce(const std::vector<CQVSObject*>& objects, const CQVSObject* target, const Vector& origin,
                    int mask, int nth) {
    std::vector<std::pair<float, uint32_t>> sorted;
    for (CQVSObject* o : objects) {
        if (o == target || ((mask & kAny) != kAny && (mask & MaskOf(o)) == 0)) {
            continue;
        }
        // The squared distance sorts in the same order as the distance itself, so no root is
        // needed.
        const Vector d = o->m_vPosition - origin;
        sorted.emplace_back(d.x * d.x + d.y * d.y + d.z * d.z, static_cast<uint32_t>(o->m_idSelf));
    }
    // Pairs compare by distance and then by id. Equal distances would be ordered by id here, which
    // need not be the command's order, so the random scenes rely on having none.
    std::sort(sorted.begin(), sorted.end());
    // nth counts from 1. With three matches, 1 to 3 give an object, while 0 and 4 give no object.
    return nth >= 1 && nth <= static_cast<int>(sorted.size()) ? sorted[nth - 1].second : kSearchCommandsNone;
}

// Random scenes of about twenty objects without ties: both the object form
// and the location form find what a full sort finds.
TEST_F(SearchCommands, NearestObjectsMatchABruteForceSortInRandomScenes) {
    // A fixed seed repeats the same scenes on each run with the same library, so a failing round
    // can be reproduced from its number.
    std::mt19937 random(11);
    std::uniform_real_distribution<float> x(0.5f, 29.5f);
    std::uniform_real_distribution<float> y(0.5f, 9.5f);
    CQVSCreature* player = MakePlayer(x(random), y(random));
    std::vector<CQVSObject*> objects = {player};
    for (int i = 0; i < 21; ++i) {
        // Two separate statements fix the order in which the coordinates are drawn; as arguments
        // of one call they could be evaluated in either order.
        const float px = x(random);
        const float py = y(random);
        // The remainder deals out seven creatures, seven placeables and seven waypoints. With the
        // player that makes 22 objects, eight of them creatures.
        objects.push_back(i % 3 == 0 ? static_cast<CQVSObject*>(NewCreature(px, py))
                          : i % 3 == 1 ? static_cast<CQVSObject*>(NewPlaceable(px, py))
                                       : static_cast<CQVSObject*>(NewWaypoint(px, py)));
    }
    // In 64 | 128 the second bit belongs to no object in the scene, so it must not disturb the
    // first. The mask 2 matches nothing and checks the empty answer.
    const int masks[] = {kAny, 1, 64, 32, 1 | 32, 64 | 128, 2};
    for (int round = 0; round < 60; ++round) {
        CQVSObject* target = objects[random() % objects.size()];
        // The 7 is the number of masks above and has to change with them.
        const int mask = masks[random() % 7];
        const int nth = static_cast<int>(random() % 6) + 1;
        EXPECT_EQ(Object(227, {mask, O(target), nth}), BruteForce(objects, target, target->m_vPosition, mask, nth))
            << "round " << round;
        const Vector at(x(random), y(random), 0.0f);
        // The location form has no target to leave out, so the sort gets a null target and each
        // object of the mask counts.
        EXPECT_EQ(Object(228, {mask, Location(at.x, at.y), nth}), BruteForce(objects, nullptr, at, mask, nth))
            << "location round " << round;
    }
}

// Equal distances rank in the walk's order: s+1 before s-1, s-2 before s+2.
TEST_F(SearchCommands, TiesFollowTheWalkOrder) {
    // The objects stand in one row at x 8, 9, 10, 11 and 12 with the target in the middle. Each
    // pair is equally far from it, so only the order of the walk decides.
    CQVSWaypoint* target = NewWaypoint(10.0f, 5.0f);
    CQVSPlaceable* left = NewPlaceable(9.0f, 5.0f);
    CQVSPlaceable* right = NewPlaceable(11.0f, 5.0f);
    CQVSCreature* farLeft = NewCreature(8.0f, 5.0f);
    CQVSCreature* farRight = NewCreature(12.0f, 5.0f);
    EXPECT_EQ(Object(227, {64, O(target), 1}), Id(right));
    EXPECT_EQ(Object(227, {64, O(target), 2}), Id(left));
    EXPECT_EQ(Object(227, {1, O(target), 1}), Id(farLeft));
    EXPECT_EQ(Object(227, {1, O(target), 2}), Id(farRight));
    // Any type: never the target itself; nth 0 and an nth past the matches
    // give nothing.
    EXPECT_EQ(Object(227, {kAny, O(target), 1}), Id(right));
    EXPECT_EQ(Object(227, {kAny, O(target), 0}), kSearchCommandsNone);
    // Four objects remain besides the target, so the fifth nearest does not exist.
    EXPECT_EQ(Object(227, {kAny, O(target), 5}), kSearchCommandsNone);
    EXPECT_EQ(Object(227, {kAny, ObjectArg{kSearchCommandsNone}, 1}), kSearchCommandsNone);
    target->m_sTag = "door_key";
    farRight->m_sTag = "door_key";
    // From left at x 9 the tagged objects are 1 and 3 away, which ranks the target first. The tag
    // is found whatever its letter case.
    EXPECT_EQ(Object(229, {std::string("DOOR_Key"), O(left), 1}), Id(target));
    EXPECT_EQ(Object(229, {std::string("door_key"), O(left), 2}), Id(farRight));
}

TEST_F(SearchCommands, CreatureCriteriaFollowTheirTable) {
    // Lowering the race count to 4 makes races 0 to 3 the ordinary values, so that 4 and 5 can be
    // used as the two special ones.
    g_pRules->m_nNumRaces = 4;
    CQVSCreature* target = NewCreature(10.0f, 5.0f);
    CQVSCreature* a = NewCreature(11.0f, 5.0f);
    CQVSCreature* b = NewCreature(13.0f, 5.0f);
    a->m_pStats->m_nRace = 2;
    b->m_pStats->m_nRace = 1;
    b->m_pStats->m_bIsPC = 1;
    // Puts the target and nth between the first pair and the other two, which is the order the
    // command takes them in. A type of -1 skips its pair.
    auto nearest = [&](int t1, int v1, int t2 = -1, int v2 = -1, int t3 = -1, int v3 = -1, int nth = 1) {
        return Object(38, {t1, v1, O(target), nth, t2, v2, t3, v3});
    };
    EXPECT_EQ(nearest(0, 2), Id(a));
    EXPECT_EQ(nearest(0, 1), Id(b));
    EXPECT_EQ(nearest(0, 3), kSearchCommandsNone);
    // The race count matches any race, one more none, in whichever pair.
    EXPECT_EQ(nearest(0, 4), Id(a));
    EXPECT_EQ(nearest(0, 4, -1, -1, -1, -1, 2), Id(b));
    EXPECT_EQ(nearest(0, 5), kSearchCommandsNone);
    // The first pair alone would match b, but the race value 5 in the second pair still rules
    // everything out.
    EXPECT_EQ(nearest(1, 1, 0, 5), kSearchCommandsNone);
    EXPECT_EQ(nearest(1, 1, -1, -1, 0, 4), Id(b));
    EXPECT_EQ(nearest(-1, -1, -1, -1, 0, 5), kSearchCommandsNone);
    // All pairs skipped find nothing; a pair starting with type 4 leaves
    // the running result false.
    EXPECT_EQ(nearest(-1, -1), kSearchCommandsNone);
    EXPECT_EQ(nearest(-1, 3, 2, -1, -1, -1), kSearchCommandsNone);
    EXPECT_EQ(nearest(4, 0), kSearchCommandsNone);
    // Here the first pair has already matched, and the type 4 pair leaves that result as it is.
    // Alone, in the line before, it leaves the initial false.
    EXPECT_EQ(nearest(1, 0, 4, 0), Id(a));
    EXPECT_EQ(nearest(8, 0), kSearchCommandsNone);
    // Four arguments: the later pairs are not read.
    EXPECT_EQ(Object(38, {1, 1, O(target), 1}, 4), Id(b));
    // A dead creature and a party member at 0 hit points never match.
    b->m_bPartyMember = 1;
    // Until now b was the one match for this criterion, so its loss of hit points is what empties
    // the answer.
    b->m_nCurrentHitPoints = 0;
    EXPECT_EQ(nearest(1, 1), kSearchCommandsNone);
}

TEST_F(SearchCommands, PerceptionValuesReadTheTargetsVisibleList) {
    CQVSCreature* target = NewCreature(10.0f, 5.0f);
    CQVSCreature* both = NewCreature(11.0f, 5.0f);
    CQVSCreature* seen = NewCreature(12.0f, 5.0f);
    CQVSCreature* heard = NewCreature(13.0f, 5.0f);
    CQVSCreature* none = NewCreature(14.0f, 5.0f);
    // The entries belong to the target's list and say what it perceives. The fourth creature gets
    // no entry and stands for one that is neither seen nor heard.
    target->AddToVisibleList(both->m_idSelf, CQVVisibilityNode::kSeen | CQVVisibilityNode::kHeard);
    target->AddToVisibleList(seen->m_idSelf, CQVVisibilityNode::kSeen);
    target->AddToVisibleList(heard->m_idSelf, CQVVisibilityNode::kHeard);
    // From near to far the order is both, seen, heard, none, and each value answers with the
    // nearest match. Value 6 gives heard at x 13, so both at 11 and seen at 12 were passed over.
    const uint32_t expected[9] = {Id(both), Id(none), Id(heard), Id(seen), Id(seen),
                                  Id(both), Id(heard), Id(both), Id(both)};
    for (int value = 0; value <= 8; ++value) {
        EXPECT_EQ(Object(38, {7, value, O(target), 1, -1, -1, -1, -1}), expected[value]) << value;
    }
    EXPECT_EQ(Int(289, {O(seen), O(target)}), 1);
    EXPECT_EQ(Int(290, {O(seen), O(target)}), 0);
    EXPECT_EQ(Int(290, {O(heard), O(target)}), 1);
    // Perception runs one way: the target sees this creature, but the creature's own list has no
    // entry for the target.
    EXPECT_EQ(Int(289, {O(target), O(seen)}), 0);
    // Without a target the location form leaves perception and reputation
    // as they were: after a pair that holds they hold.
    MakePlayer(20.0f, 5.0f);
    // From x 10.6 the creature at 11 is 0.4 away and the target at 10 is 0.6 away, so the answer
    // does not depend on a tie or on leaving the target out.
    EXPECT_EQ(Object(226, {1, 0, Location(10.6f, 5.0f), 1, 7, 1, 3, 0}), Id(both));
    // The perception pair comes first here, so it leaves the starting value false and nothing
    // matches.
    EXPECT_EQ(Object(226, {7, 1, Location(10.6f, 5.0f), 1, -1, -1, -1, -1}), kSearchCommandsNone);
}

TEST_F(SearchCommands, EachShapeFindsTheObjectsInsideIt) {
    // The player is needed for the shape search but stands far away from the layout. Around the
    // caller at (5, 5) the waypoints lie 3 ahead, 3 behind and 4 to the side.
    MakePlayer(28.0f, 9.0f);
    CQVSPlaceable* origin = NewPlaceable(5.0f, 5.0f);
    CQVSWaypoint* ahead = NewWaypoint(5.0f, 8.0f);
    CQVSWaypoint* behind = NewWaypoint(5.0f, 2.0f);
    CQVSWaypoint* side = NewWaypoint(9.0f, 5.0f);
    const uint32_t caller = Id(origin);
    // The two helpers differ in the command alone, 128 to start a search and 129 to go on. They
    // pass a zero origin vector, and the beams and the cone start at the caller instead.
    auto first = [&](int shape, float size, float tx, float ty, int mask = 32) {
        return Object(128, {shape, size, Location(tx, ty), 0, mask, Vector(0.0f, 0.0f, 0.0f)}, -1, caller);
    };
    auto next = [&](int shape, float size, float tx, float ty, int mask = 32) {
        return Object(129, {shape, size, Location(tx, ty), 0, mask, Vector(0.0f, 0.0f, 0.0f)}, -1, caller);
    };
    // Beam with the target on the caller: it points along +y.
    EXPECT_EQ(first(0, 4.0f, 5.0f, 5.0f), Id(ahead));
    EXPECT_EQ(next(0, 4.0f, 5.0f, 5.0f), kSearchCommandsNone);
    // Beam toward +x.
    EXPECT_EQ(first(0, 5.0f, 20.0f, 5.0f), Id(side));
    // Wide cone through the target (-y): half as wide as far.
    EXPECT_EQ(Object(128, {1, 1.5f, Location(5.0f, 1.0f), 0, 32, Vector(5.0f, 5.0f, 0.0f)}), Id(behind));
    // The axis now runs diagonally toward (9, 1), so the waypoint straight below the origin lies
    // 45 degrees off it and falls outside.
    EXPECT_EQ(Object(128, {1, 1.5f, Location(9.0f, 1.0f), 0, 32, Vector(5.0f, 5.0f, 0.0f)}),
              kSearchCommandsNone);
    // Cube and sphere around the target.
    EXPECT_EQ(first(2, 1.0f, 9.5f, 5.9f), Id(side));
    EXPECT_EQ(first(4, 1.0f, 9.5f, 5.9f), kSearchCommandsNone);
    EXPECT_EQ(first(4, 1.2f, 9.5f, 5.9f), Id(side));
    // The 30-degree cone from the caller toward +x reaches 4 m.
    EXPECT_EQ(first(3, 4.1f, 20.0f, 5.0f), Id(side));
    EXPECT_EQ(first(3, 3.9f, 20.0f, 5.0f), kSearchCommandsNone);
    // Sphere of any type: the first inside in x order, then the next.
    EXPECT_EQ(first(4, 3.5f, 5.0f, 5.0f, kAny), Id(behind));
    const uint32_t second = next(4, 3.5f, 5.0f, 5.0f, kAny);
    // The caller and the waypoint ahead share x 5, so a walk in x order may meet either of them
    // first.
    EXPECT_TRUE(second == Id(origin) || second == Id(ahead));
}

// The area iteration and the shape search move one cursor.
TEST_F(SearchCommands, AreaIterationAndShapeSearchShareTheAreaCursor) {
    MakePlayer(28.0f, 9.0f);
    CQVSWaypoint* w1 = NewWaypoint(1.0f, 5.0f);
    CQVSWaypoint* w2 = NewWaypoint(2.0f, 5.0f);
    CQVSWaypoint* w3 = NewWaypoint(3.0f, 5.0f);
    const ObjectArg area{Id(sandbox.Area())};
    EXPECT_EQ(Object(93, {area, 32}), Id(w1));
    // A Next call of the shape search goes on after w1, which the area iteration found, and the
    // area iteration then goes on after w2.
    EXPECT_EQ(Object(129, {4, 10.0f, Location(2.0f, 5.0f), 0, 32, Vector(0, 0, 0)}), Id(w2));
    EXPECT_EQ(Object(94, {area, 32}), Id(w3));
    EXPECT_EQ(Object(94, {area, 32}), kSearchCommandsNone);
    // The cursor is past the last waypoint, so another Next finds nothing although all three lie
    // in the sphere. The First call below starts again from the beginning.
    EXPECT_EQ(Object(129, {4, 10.0f, Location(2.0f, 5.0f), 0, 32, Vector(0, 0, 0)}), kSearchCommandsNone);
    EXPECT_EQ(Object(128, {4, 10.0f, Location(2.0f, 5.0f), 0, 32, Vector(0, 0, 0)}), Id(w1));
    // A missing area is the caller's: a waypoint's area.
    EXPECT_EQ(Object(93, {}, 0, Id(w2)), Id(w1));
    // The module's id is valid but names no area, so there is nothing to walk.
    EXPECT_EQ(Object(93, {ObjectArg{Id(module)}, 32}), kSearchCommandsNone);
}

TEST_F(SearchCommands, PersistentObjectsMatchOneTypeExactlyAndKeepTheirCursor) {
    CQVSTrigger* trigger = new CQVSTrigger();
    // The square covers 4 to 8 on both axes. The creatures at (5, 5) and (7, 7) are inside it, and
    // they are met in the order of their x.
    const Vector square[4] = {Vector(4, 4, 0), Vector(8, 4, 0), Vector(8, 8, 0), Vector(4, 8, 0)};
    trigger->SetPolygon(square, 4);
    trigger->AddToArea(sandbox.Area(), 6.0f, 6.0f, 0.0f, 0);
    CQVSCreature* inside1 = NewCreature(5.0f, 5.0f);
    CQVSCreature* inside2 = NewCreature(7.0f, 7.0f);
    NewCreature(7.0f, 9.0f);  // right x, outside
    CQVSPlaceable* crate = NewPlaceable(6.0f, 6.5f);
    NewCreature(12.0f, 6.0f);  // past the right edge
    EXPECT_EQ(Object(262, {O(trigger), 1, 0}), Id(inside1));
    EXPECT_EQ(Object(263, {O(trigger), 1, 0}), Id(inside2));
    // Past the right edge: nothing, and the next walk starts over.
    EXPECT_EQ(Object(263, {O(trigger), 1, 0}), kSearchCommandsNone);
    EXPECT_EQ(trigger->m_nInObjectCursor, 0);
    // The failed call put the cursor back to 0, so this Next acts like a First.
    EXPECT_EQ(Object(263, {O(trigger), 1, 0}), Id(inside1));
    EXPECT_EQ(Object(262, {O(trigger), 64, 0}), Id(crate));
    // The mask 3 includes the creature bit and still finds no creature, because the value must
    // equal a single type. The any-type mask in the next check is accepted as a special case.
    EXPECT_EQ(Object(262, {O(trigger), 3, 0}), kSearchCommandsNone);
    EXPECT_EQ(Object(262, {O(trigger), kAny, 0}), Id(inside1));
    EXPECT_EQ(Object(262, {O(trigger), 1, 1}), kSearchCommandsNone);
    EXPECT_EQ(Object(262, {O(inside1), 1, 0}), kSearchCommandsNone);
    EXPECT_EQ(Object(262, {}, 0), kSearchCommandsNone);
}

TEST_F(SearchCommands, NearestMineReadsTheMineListAndDetection) {
    CQVSCreature* seeker = NewCreature(10.0f, 5.0f);
    CQVSTrigger* near = new CQVSTrigger();
    near->m_bTrap = 1;
    // The trap stands in the area but is not yet in the area's trap list, so the first search
    // passes it over and answers with the one farther away.
    near->AddToArea(sandbox.Area(), 12.0f, 5.0f, 0.0f, 0);
    CQVSTrigger* far = new CQVSTrigger();
    far->m_bTrap = 1;
    far->AddToArea(sandbox.Area(), 20.0f, 5.0f, 0.0f, 0);
    sandbox.Area()->m_aTrapObjects.Add(far->m_idSelf);
    EXPECT_EQ(Object(488, {O(seeker), 0}), Id(far));
    sandbox.Area()->m_aTrapObjects.Add(near->m_idSelf);
    EXPECT_EQ(Object(488, {O(seeker), 0}), Id(near));
    EXPECT_EQ(Object(488, {O(seeker), 1}), kSearchCommandsNone);
    // With the second argument 1 a trap counts only if the seeker is in its detection list. The
    // far trap therefore wins over the nearer one, which nobody has detected.
    far->m_lTrapDetectedBy.Add(seeker->m_idSelf);
    EXPECT_EQ(Object(488, {O(seeker), 1}), Id(far));
    EXPECT_EQ(Object(488, {ObjectArg{kSearchCommandsNone}, 0}), kSearchCommandsNone);
}

TEST_F(SearchCommands, RandomDestinationsStayNearAndNeverDivideByZero) {
    CQVSCreature* walker = NewCreature(15.0f, 5.0f);
    const Vector at = walker->m_vPosition;
    // A range of 0 or below leaves no room to move, so the walker's own position comes back and
    // the range is not used as a divisor.
    for (int range : {0, -3}) {
        EXPECT_EQ(Call(815, {O(walker), range}).code, 0);
        Vector v;
        ASSERT_TRUE(g_pVirtualMachine->StackPopVector(&v));
        EXPECT_TRUE(v.x == at.x && v.y == at.y) << range;
    }
    // A reachable first point is the answer and takes two random numbers.
    srand_wincompatible(5);
    // Repeats the command's own draws for range 3: a number from 0 to 5 minus 3 gives an offset
    // from -3 to 2, first for x and then for y. The third number shows later that no further draw
    // was made.
    const int rx = rand_wincompatible() % 6 - 3;
    const int ry = rand_wincompatible() % 6 - 3;
    const int third = rand_wincompatible();
    srand_wincompatible(5);
    EXPECT_EQ(Call(815, {O(walker), 3}).code, 0);
    Vector v;
    ASSERT_TRUE(g_pVirtualMachine->StackPopVector(&v));
    EXPECT_FLOAT_EQ(v.x, at.x + rx);
    EXPECT_FLOAT_EQ(v.y, at.y + ry);
    EXPECT_EQ(rand_wincompatible(), third);
    // Without an object the command still succeeds and pushes a zero vector.
    EXPECT_EQ(Call(815, {ObjectArg{kSearchCommandsNone}, 3}).code, 0);
    ASSERT_TRUE(g_pVirtualMachine->StackPopVector(&v));
    EXPECT_TRUE(v.x == 0.0f && v.y == 0.0f && v.z == 0.0f);
}

TEST_F(SearchCommands, DistancesTypesAndSight) {
    CQVSCreature* a = NewCreature(10.0f, 5.0f);
    CQVSPlaceable* b = NewPlaceable(13.0f, 9.0f);
    // The offsets become 3, 4 and 12, which gives 5 on the ground and 13 in space. Each pair of
    // commands can thus be told apart by whole numbers.
    b->m_vPosition.z = 12.0f;
    EXPECT_FLOAT_EQ(Float(151, {O(a), O(b)}), 13.0f);
    EXPECT_FLOAT_EQ(Float(319, {O(a), O(b)}), 5.0f);
    EXPECT_FLOAT_EQ(Float(151, {O(a), ObjectArg{kSearchCommandsNone}}), 0.0f);
    EXPECT_FLOAT_EQ(Float(151, {O(a), ObjectArg{Id(module)}}), 0.0f);
    EXPECT_FLOAT_EQ(Float(298, {Location(0, 0, 0), Location(3, 4, 12)}), 13.0f);
    EXPECT_FLOAT_EQ(Float(334, {Location(0, 0, 0), Location(3, 4, 12)}), 5.0f);
    EXPECT_FLOAT_EQ(Float(41, {O(b)}, Id(a)), 13.0f);
    EXPECT_FLOAT_EQ(Float(335, {O(b)}, Id(a)), 5.0f);
    // The distance from the caller answers -1 when it cannot be measured: without a caller, to an
    // area, or to an object in another area. The two-object form above answers 0 instead.
    EXPECT_FLOAT_EQ(Float(41, {O(b)}), -1.0f);
    EXPECT_FLOAT_EQ(Float(41, {ObjectArg{Id(sandbox.Area())}}, Id(a)), -1.0f);
    CQVSCreature* elsewhere = sandbox.NewCreature(sandbox.NewArea("other"), 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(Float(41, {O(elsewhere)}, Id(a)), -1.0f);

    const struct {
        uint32_t id;
        int type;
    } types[] = {{Id(a), 1}, {Id(b), 64}, {Id(module), 0}, {Id(sandbox.Area()), 0}, {kSearchCommandsNone, 0}};
    for (const auto& c : types) {
        EXPECT_EQ(Int(106, {ObjectArg{c.id}}), c.type) << c.id;
    }

    int blocked = 0;
    // The replacement captures blocked by reference, so changing the local variable changes the
    // result of the next sight check.
    sandbox.Area()->m_fnLineOfSight = [&](const Vector&, const Vector&, Vector*, uint64_t*) { return blocked ? 0 : 1; };
    EXPECT_EQ(Int(820, {Vector(1, 1, 0), Vector(5, 5, 0), O(a), O(b)}, Id(a)), 1);
    blocked = 1;
    EXPECT_EQ(Int(820, {Vector(1, 1, 0), Vector(5, 5, 0), O(a), O(b)}, Id(a)), 0);
    blocked = 0;
    // The view is free again, so the 0 comes from the missing caller. The next check shows that an
    // area can serve as caller too.
    EXPECT_EQ(Int(820, {Vector(1, 1, 0), Vector(5, 5, 0), O(a), O(b)}), 0);
    EXPECT_EQ(Int(820, {Vector(1, 1, 0), Vector(5, 5, 0), O(a), O(b)}, Id(sandbox.Area())), 1);
}

TEST_F(SearchCommands, TagsFindObjectsThroughTheModule) {
    CQVSWaypoint* waypoint = NewWaypoint(3.0f, 3.0f);
    waypoint->m_sTag = "wp_gate";
    // The tag goes into the module's table as well as onto the object, because the module's table
    // is what finds an object by tag.
    module->AddObjectToLookupTable(CQelString("wp_gate"), waypoint->m_idSelf);
    CQVSPlaceable* crate = NewPlaceable(4.0f, 3.0f);
    crate->m_sTag = "crate";
    module->AddObjectToLookupTable(CQelString("crate"), crate->m_idSelf);
    EXPECT_EQ(Object(200, {std::string("CRATE"), 0}), Id(crate));
    // This index counts from 0, unlike nth in the nearest searches, so 1 asks for a second crate,
    // which does not exist.
    EXPECT_EQ(Object(200, {std::string("crate"), 1}), kSearchCommandsNone);
    EXPECT_EQ(Object(197, {std::string("WP_Gate")}), Id(waypoint));
    CQVSTrigger* trigger = new CQVSTrigger();
    trigger->AddToArea(sandbox.Area(), 6.0f, 6.0f, 0.0f, 0);
    trigger->m_sLinkedTo = "wp_gate";
    // The flags are changed together with the linked tag: 2 goes with the waypoint and 1 with the
    // crate.
    trigger->m_nLinkedToFlags = 2;
    EXPECT_EQ(Object(198, {O(trigger)}), Id(waypoint));
    trigger->m_sLinkedTo = "crate";
    trigger->m_nLinkedToFlags = 1;
    EXPECT_EQ(Object(198, {O(trigger)}), Id(crate));
    EXPECT_EQ(Object(198, {O(crate)}), kSearchCommandsNone);
}

// Every search command stops with the pop failure on an empty stack.
TEST_F(SearchCommands, EmptyStacksAreAPopFailure) {
    const int ids[] = {38, 226, 227, 228, 229, 128, 129, 200, 197, 198, 488, 815, 820, 151, 319, 298, 334, 41,
                       335, 289, 290, 106};
    for (int id : ids) {
        g_pVirtualMachine->GetInternal()->m_cRunTimeStack.ClearStack();
        // The count comes from the command's signature, so it is the full and correct one, and the
        // empty stack is what makes the call fail. The stack is cleared in each round so that
        // leftovers cannot satisfy a pop.
        const int argc = static_cast<int>(qeltest::ArgumentTypes(qeltest::CommandSignatures()[id]).size());
        EXPECT_EQ(qeltest::CallCommand(Commands(), id, {}, argc).code, CQVVirtualMachineCommands::kPopFailed)
            << id;
    }
}

}  // namespace
