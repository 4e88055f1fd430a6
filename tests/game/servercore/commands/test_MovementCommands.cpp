/*
 * Calls the movement commands by number on a creature in a sandbox area and inspects the action
 * nodes they leave in its queue, without running those actions. The tests check action ids,
 * numbered parameters, group ids and order, since these are the contract with whatever later
 * carries the actions out. Facing commands are the exception: they change the orientation at once.
 * The fixture's queue helper returns bare pointers to nodes, so the list must be fetched again
 * after a queue is cleared.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "CQVSCreature.h"
#include "CQVSObjectActionNode.h"
#include "CQVSPlaceable.h"
#include "CQVVirtualMachineCommands.h"
#include "CScriptLocation.h"
#include "CServerQelAppInternal.h"
#include "CVirtualMachine.h"
#include "CommandHarness.h"
#include "CreatureSandbox.h"

namespace {

using qeltest::CommandArg;
using qeltest::ObjectArg;
using qeltest::StructArg;

// Stands in the target parameter of a move to a point; a move to an object carries that object's
// id there instead.
const uint32_t kMovementCommandsNone = 0x7F000000;

class MovementCommands : public ::testing::Test {
protected:
    MovementCommands() {
        sandbox.m_cVirtualMachine.SetCommandImplementer(Commands());
        // The creatures stand 4 apart along x, and the expected facings and follow points below
        // are computed from these places.
        caller = sandbox.NewCreature(sandbox.Area(), 2.0f, 2.0f);
        other = sandbox.NewCreature(sandbox.Area(), 6.0f, 2.0f);
        // Without this flag the commands queue nothing, so the tests would find empty queues.
        caller->m_bCommandable = 1;
        placeable = new CQVSPlaceable();
        placeable->AddToArea(sandbox.Area(), Vector(4.0f, 4.0f, 0.0f), 0);
        placeable->m_bCommandable = 1;
        location.m_vPosition = Vector(8.0f, 3.0f, 0.5f);
        location.m_vOrientation = Vector(0.0f, 1.0f, 0.0f);
    }
    // Detaches the commands while the sandbox still exists; as a member it is destroyed only after
    // this body has run.
    ~MovementCommands() override { sandbox.m_cVirtualMachine.SetCommandImplementer(nullptr); }

    CQVVirtualMachineCommands* Commands() { return sandbox.Internal()->m_pVirtualMachineCommands; }
    // The caller unless another object is named.
    int Call(int id, const std::vector<CommandArg>& args, int argc = -1, const CQVSObject* who = nullptr,
             int valid = 1) {
        const uint32_t id32 = static_cast<uint32_t>((who != nullptr ? who : caller)->m_idSelf);
        return qeltest::CallCommand(Commands(), id, args, argc, id32, valid).code;
    }
    // Lets a test pass the validity without naming an object. A literal 0 as fourth argument
    // matches int exactly and so selects this overload; it means an invalid caller, not a null
    // object.
    int Call(int id, const std::vector<CommandArg>& args, int argc, int valid) {
        return Call(id, args, argc, caller, valid);
    }
    static ObjectArg O(const CGameObject* o) { return ObjectArg{static_cast<uint32_t>(o->m_idSelf)}; }
    // Hands over the address of the fixture's location, so a test changes the member first and
    // then calls this.
    StructArg L() { return StructArg{2, &location}; }
    // A snapshot, head first. The nodes still belong to the object's queue and die with Clear.
    static std::vector<CQVSObjectActionNode*> Queue(CQVSObject* o) {
        std::vector<CQVSObjectActionNode*> nodes;
        for (CQelLinkedListNode* p = o->m_lQueuedActions.GetHeadPos(); p != nullptr; p = p->m_pNext) {
            nodes.push_back(o->m_lQueuedActions.GetAtPos(p));
        }
        return nodes;
    }
    void Clear(CQVSObject* o) {
        // RemoveHead only unlinks a node, so each one is deleted here.
        while (o->m_lQueuedActions.Count() > 0) {
            delete o->m_lQueuedActions.RemoveHead();
        }
    }

    qeltest::CreatureSandbox sandbox;
    CQVSCreature* caller = nullptr;
    CQVSCreature* other = nullptr;
    CQVSPlaceable* placeable = nullptr;
    CScriptLocation location;
};

TEST_F(MovementCommands, MovesToAPointCarryTheirParametersNodeByNode) {
    // Flag bit 1 means run and bit 4 a time limit. The forced command 382 defaults to 30 seconds,
    // so running with a limit gives 1 + 4 = 5. An explicit limit of 0 drops bit 4 again, which
    // shows that the bit follows the limit and not the command.
    const struct {
        int command;
        std::vector<CommandArg> extra;
        int32_t flags;
        float timeout;
    } cases[] = {
        {21, {}, 0, 0.0f},
        {21, {1}, 1, 0.0f},
        {382, {0}, 4, 30.0f},
        {382, {1, 12.5f}, 5, 12.5f},
        {382, {0, 0.0f}, 0, 0.0f},
    };
    for (const auto& c : cases) {
        Clear(caller);
        std::vector<CommandArg> args = {L()};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        ASSERT_EQ(Call(c.command, args), 0);
        auto q = Queue(caller);
        ASSERT_EQ(q.size(), 1u) << c.command;
        CQVSObjectActionNode* n = q[0];
        EXPECT_EQ(n->m_nActionId, 1u);
        EXPECT_EQ(n->GetFloat(0), 8.0f);
        EXPECT_EQ(n->GetFloat(1), 3.0f);
        EXPECT_EQ(n->GetFloat(2), 0.5f);
        EXPECT_EQ(static_cast<uint32_t>(n->GetInteger(3)), sandbox.Area()->m_idSelf);
        EXPECT_EQ(static_cast<uint32_t>(n->GetInteger(4)), kMovementCommandsNone);
        EXPECT_EQ(n->GetInteger(5), c.flags) << c.command << " flag word";
        EXPECT_EQ(n->GetFloat(6), 0.0f) << "range";
        EXPECT_EQ(n->GetFloat(8), c.timeout);
    }
    // Not without a valid caller, nor for an object that is no creature.
    Clear(caller);
    // Both refusals return 0, so only the empty queues checked below tell them apart from success.
    EXPECT_EQ(Call(21, {L()}, -1, 0), 0);
    EXPECT_EQ(Call(21, {L()}, -1, placeable), 0);
    EXPECT_TRUE(Queue(caller).empty());
    EXPECT_TRUE(Queue(placeable).empty());
    // One argument is announced but none pushed, so popping the location fails.
    EXPECT_EQ(Call(21, {}, 1), CQVVirtualMachineCommands::kPopFailed);
}

TEST_F(MovementCommands, MovingToAnObjectStopsAtItsUseRangeAndChecksInTheSameGroup) {
    ASSERT_EQ(Call(22, {O(other), 1, 0.0f}), 0);
    auto q = Queue(caller);
    ASSERT_EQ(q.size(), 2u);
    Vector point;
    float useRange = 0.5f;
    // Asks the creature for the same use range the command should find, so the test does not
    // depend on a fixed size of the target.
    caller->GetUseRange(other->m_idSelf, &point, &useRange, 0, 0);
    EXPECT_EQ(q[0]->m_nActionId, 1u);
    EXPECT_EQ(static_cast<uint32_t>(q[0]->GetInteger(4)), other->m_idSelf);
    EXPECT_EQ(q[0]->GetFloat(6), std::max(useRange, 0.0f)) << "range 0 still stops at the use range";
    EXPECT_EQ(q[0]->GetInteger(5), 1);
    // The second node checks the arrival. It must share the group of the move, and both its
    // distances equal the range at which the move stops.
    EXPECT_EQ(q[1]->m_nActionId, 17u);
    EXPECT_EQ(q[1]->m_nGroupActionId, q[0]->m_nGroupActionId);
    EXPECT_EQ(static_cast<uint32_t>(q[1]->GetInteger(0)), other->m_idSelf);
    EXPECT_EQ(q[1]->GetInteger(1), 1);
    EXPECT_EQ(q[1]->GetFloat(2), q[0]->GetFloat(6));
    EXPECT_EQ(q[1]->GetFloat(3), q[0]->GetFloat(6));
    EXPECT_EQ(q[1]->GetInteger(4), 1);

    // A placeable used precisely adds the turn to it, still in the group;
    // the forced form times out after 30 s by default.
    Clear(caller);
    // Set only now, so the larger queue of three nodes is due to this flag.
    placeable->m_bPreciseUse = 1;
    ASSERT_EQ(Call(383, {O(placeable)}), 0);
    q = Queue(caller);
    ASSERT_EQ(q.size(), 3u);
    EXPECT_EQ(q[0]->GetFloat(8), 30.0f);
    EXPECT_EQ(q[0]->GetInteger(5) & 4, 4);
    EXPECT_EQ(q[2]->m_nActionId, 19u);
    EXPECT_EQ(q[2]->m_nGroupActionId, q[0]->m_nGroupActionId);
    EXPECT_EQ(static_cast<uint32_t>(q[2]->GetInteger(0)), placeable->m_idSelf);
    // Nothing while the caller takes no commands.
    Clear(caller);
    // The call still succeeds, and its effect is simply missing.
    caller->m_bCommandable = 0;
    ASSERT_EQ(Call(22, {O(other)}), 0);
    EXPECT_TRUE(Queue(caller).empty());
}

TEST_F(MovementCommands, MovingAwayJoinsTheCurrentGroupAndGroupsWrap) {
    ASSERT_EQ(Call(20, {}), 0);
    // Takes the group of the action already queued, whereas two separate walks would each get a
    // new one.
    ASSERT_EQ(Call(23, {O(other)}), 0);
    auto q = Queue(caller);
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[1]->m_nActionId, 3u);
    EXPECT_EQ(q[1]->m_nGroupActionId, q[0]->m_nGroupActionId) << "one order with the walk before it";
    EXPECT_EQ(static_cast<uint32_t>(q[1]->GetInteger(0)), other->m_idSelf);
    EXPECT_EQ(q[1]->GetFloat(2), 40.0f);
    EXPECT_EQ(q[1]->GetInteger(3), 10);

    Clear(caller);
    // Three walks from here get 0xFFFD, 0xFFFE and 0, so 0xFFFF is not handed out as a group.
    caller->m_nNextGroupActionId = 0xFFFD;
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(Call(20, {}), 0);
    }
    q = Queue(caller);
    ASSERT_EQ(q.size(), 3u);
    EXPECT_EQ(q[0]->m_nGroupActionId, 0xFFFD);
    EXPECT_EQ(q[1]->m_nGroupActionId, 0xFFFE);
    EXPECT_EQ(q[2]->m_nGroupActionId, 0) << "the counter wraps from 0xFFFE to 0";
}

TEST_F(MovementCommands, MovingAwayFromALocationOnlyWhenNearIt) {
    location.m_vPosition = Vector(30.0f, 2.0f, 0.0f);
    // The caller at x 2 is 28 away from x 30, beyond the asked 10, so there is nothing to do.
    // Moved to x 3, the location is 1 away and the command acts.
    ASSERT_EQ(Call(360, {L(), 0, 10.0f}), 0);
    EXPECT_TRUE(Queue(caller).empty()) << "already farther than the distance";
    location.m_vPosition = Vector(3.0f, 2.0f, 0.0f);
    ASSERT_EQ(Call(360, {L(), 1, 10.0f}), 0);
    auto q = Queue(caller);
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[0]->m_nActionId, 1u);
    EXPECT_EQ(q[0]->GetInteger(5), 1 | 8) << "run and the move-away bit";
    EXPECT_EQ(q[1]->m_nActionId, 44u);
    EXPECT_EQ(q[1]->m_nGroupActionId, q[0]->m_nGroupActionId);
    EXPECT_EQ(q[1]->GetFloat(0), 3.0f);
    // The run switch and the distance are repeated in the second node, which shares the group of
    // the first.
    EXPECT_EQ(q[1]->GetInteger(3), 1);
    EXPECT_EQ(q[1]->GetFloat(4), 10.0f);
    EXPECT_EQ(q[1]->GetInteger(5), 10);
}

TEST_F(MovementCommands, JumpsFollowingAndWalksQueueTheirActions) {
    ASSERT_EQ(Call(214, {L()}), 0);
    // Issued second but found first in the queue: this command puts its jump at the front. The 0
    // given here is what parameter 4 shows, against 1 by default for the other jump.
    ASSERT_EQ(Call(313, {L(), 0}), 0);
    auto q = Queue(caller);
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[0]->m_nActionId, 5u);
    EXPECT_EQ(q[0]->GetInteger(4), 0) << "the at-front jump leads";
    EXPECT_EQ(q[1]->GetInteger(4), 1);
    EXPECT_EQ(q[1]->GetFloat(5), 20.0f);
    EXPECT_EQ(q[1]->GetFloat(7), 1.0f);
    EXPECT_NE(q[0]->m_nGroupActionId, q[1]->m_nGroupActionId);

    // Jumping to an object asks for no valid caller flag.
    Clear(caller);
    ASSERT_EQ(Call(196, {O(other)}, -1, 0), 0);
    q = Queue(caller);
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0]->m_nActionId, 48u);
    EXPECT_EQ(q[0]->GetInteger(1), 1);

    Clear(caller);
    // The follow point lies ahead of the leader: from x 6, facing along x, a distance of 2 gives x
    // 8.
    other->m_vOrientation = Vector(1.0f, 0.0f, 0.0f);
    ASSERT_EQ(Call(167, {O(other), 2.0f}), 0);
    q = Queue(caller);
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[0]->m_nActionId, 55u);
    EXPECT_EQ(q[0]->GetFloat(2), 8.0f);
    EXPECT_EQ(q[0]->GetFloat(5), 2.0f);
    EXPECT_EQ(q[1]->m_nActionId, 58u);
    EXPECT_NE(q[0]->m_nGroupActionId, q[1]->m_nGroupActionId);

    // The party and puppet followers only when they are one.
    Clear(caller);
    ASSERT_EQ(Call(730, {}), 0);
    ASSERT_EQ(Call(843, {3.0f}), 0);
    EXPECT_TRUE(Queue(caller).empty());
    // The same two calls queued nothing a moment ago; these flags alone make the difference.
    caller->m_bPartyMember = 1;
    caller->m_bIsPuppet = 1;
    ASSERT_EQ(Call(730, {}), 0);
    ASSERT_EQ(Call(843, {3.0f}), 0);
    q = Queue(caller);
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[0]->m_nActionId, 61u);
    EXPECT_EQ(q[1]->m_nActionId, 70u);
    EXPECT_EQ(q[1]->GetFloat(0), 3.0f);

    // A placeable walks at random but follows, moves and jumps never.
    for (int command : {22, 23, 196}) {
        EXPECT_EQ(Call(command, {O(other)}, -1, placeable), 0) << command;
    }
    EXPECT_EQ(Call(167, {O(other), 1.0f}, -1, placeable), 0);
    EXPECT_EQ(Call(214, {L()}, -1, placeable), 0);
    EXPECT_TRUE(Queue(placeable).empty());
    // The walk is accepted for a placeable but becomes action 45, with the area's id in parameter
    // 3.
    ASSERT_EQ(Call(20, {}, -1, placeable), 0);
    ASSERT_EQ(Queue(placeable).size(), 1u);
    EXPECT_EQ(Queue(placeable)[0]->m_nActionId, 45u);
    EXPECT_EQ(static_cast<uint32_t>(Queue(placeable)[0]->GetInteger(3)), sandbox.Area()->m_idSelf);
}

TEST_F(MovementCommands, FacingTurnsAtOnce) {
    // Degrees count from the x axis towards y, so 90 gives the direction (0, 1).
    ASSERT_EQ(Call(10, {90.0f}), 0);
    EXPECT_NEAR(caller->m_vOrientation.x, 0.0f, 1e-5f);
    EXPECT_NEAR(caller->m_vOrientation.y, 1.0f, 1e-5f);
    const Vector before = caller->m_vOrientation;
    // The direction to its own position has no length, so the old facing has to be kept.
    ASSERT_EQ(Call(143, {caller->m_vPosition}), 0);
    EXPECT_EQ(caller->m_vOrientation.y, before.y) << "its own position changes nothing";
    // From (2, 2) this point lies straight down the y axis, hence a facing of -1 in y.
    ASSERT_EQ(Call(143, {Vector(2.0f, -5.0f, 0.0f)}), 0);
    EXPECT_NEAR(caller->m_vOrientation.y, -1.0f, 1e-5f);
    // A placeable turns too; without a valid caller nothing turns.
    ASSERT_EQ(Call(10, {180.0f}, -1, placeable), 0);
    EXPECT_NEAR(placeable->m_vOrientation.x, -1.0f, 1e-5f);
    ASSERT_EQ(Call(10, {0.0f}, -1, 0), 0);
    // A turn to 0 degrees would have made y 0, so -1 proves that the call was ignored.
    EXPECT_NEAR(caller->m_vOrientation.y, -1.0f, 1e-5f);

    // Turned away from the other object.
    ASSERT_EQ(Call(553, {O(caller), O(other)}), 0);
    // The other creature stands on the positive x side, so facing away means -1 in x.
    EXPECT_NEAR(caller->m_vOrientation.x, -1.0f, 1e-5f);
    ASSERT_EQ(Call(553, {O(caller), O(caller)}), 0);
    EXPECT_NEAR(caller->m_vOrientation.x, -1.0f, 1e-5f) << "no direction between one place";
}

}  // namespace
