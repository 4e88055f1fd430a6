/*
 * Runs script commands by number against a small area holding a creature, a door and a placeable,
 * then checks the queued actions, the values left on the script stack and the calls made to the
 * client. The fixture swaps the dialog services and one server call for callbacks that write into
 * a per-test record or into the sandbox. A test sets object state, runs a command through Call, or
 * through Int where a result must be popped, and reads the action queue with Queue. The virtual
 * machine and the service tables are global, so the fixture puts the services back and detaches
 * the commands afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CGameEffect.h"
#include "CPathfindInformation.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSDialogServices.h"
#include "CQVSDoor.h"
#include "CQVSObjectActionNode.h"
#include "CQVSPlaceable.h"
#include "CQVVirtualMachineCommands.h"
#include "CServerQelAppInternal.h"
#include "CVirtualMachine.h"
#include "CVirtualMachineInternal.h"
#include "CommandHarness.h"
#include "CreatureSandbox.h"

namespace {

using qeltest::CommandArg;
using qeltest::ObjectArg;

// The id that stands for no object; the tests expect it in unused party slots and in object
// parameters nobody filled.
const uint32_t kObjectActionCommandsNone = 0x7F000000;

// Appearance rows 0 to 2 of model types B, S and f; skill 6 (the lock
// skill) on Charisma, usable untrained.
qeltest::SandboxRules ObjectActionCommandsRules() {
    qeltest::SandboxRules rules = qeltest::DefaultCreatureRules();
    rules.appearance =
        qeltest::NumberedTable({"LABEL", "MODELTYPE"}, {{"biped", "B"}, {"small", "S"}, {"flyer", "f"}});
    // Seven equal rows, because a skill is found by its row number: rows 0 to 5 only fill the
    // places before row 6.
    std::vector<std::vector<std::string>> skills(7, {"1", "CHA", "1", "0"});
    rules.tables["Skills"] =
        qeltest::NumberedTable({"Name", "KeyAbility", "Untrained", "ArmorCheckPenalty"}, skills);
    return rules;
}

// A creature that records the attacks it is asked to queue.
class AttackingCreature : public CQVSCreature {
public:
    int AddAttackActions(uint64_t target, uint16_t, int, int, int, int addToFront, int, int32_t, int32_t,
                         int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override {
        // Records the call without passing it to the base class, so an attack adds nothing to the
        // action queue and tests can count the two apart.
        attacks.push_back({target, addToFront});
        return 1;
    }
    std::vector<std::pair<uint64_t, int>> attacks;
};

struct Shown {
    std::vector<std::string> tags;
    // -7 marks a value no callback has written; it differs from the -1 that a command passes for
    // the default bubble position.
    int x = -7, y = -7, replySpeaker = -7;
    uint32_t noClickMs = 0;
    int noClickMarks = 0;
    std::vector<uint64_t> clearedClient;
    uint64_t party[3] = {kObjectActionCommandsNone, kObjectActionCommandsNone, kObjectActionCommandsNone};
    uint64_t participant = kObjectActionCommandsNone;
};
// The callbacks capture nothing, so they reach the record of the running test through this
// pointer. It is set before they are installed and cleared after they are removed.
Shown* g_pShown = nullptr;

class ObjectActionCommands : public ::testing::Test {
protected:
    ObjectActionCommands() : sandbox(ObjectActionCommandsRules()) {
        sandbox.m_cVirtualMachine.SetCommandImplementer(Commands());
        caller = new AttackingCreature();
        caller->AddToArea(sandbox.Area(), 2.0f, 2.0f, 0.0f, 0, 0);
        caller->m_bCommandable = 1;
        caller->m_nCurrentHitPoints = 10;
        caller->m_nBaseHitPoints = 10;
        door = new CQVSDoor();
        door->AddToArea(sandbox.Area(), 5.0f, 2.0f, 0.0f, 0);
        placeable = new CQVSPlaceable();
        placeable->AddToArea(sandbox.Area(), Vector(7.0f, 2.0f, 0.0f), 0);
        // The client's conversation settings, as the client installs them.
        savedServices = g_cQVSDialogServices;
        // A copy of the whole table, used twice: as the base for the changed table below and to
        // put everything back in the destructor.
        savedCalls = CQVSObject::GetServerCalls();
        g_pShown = &shown;
        CQVSDialogServices& s = g_cQVSDialogServices;
        s.AddToDialogNonDependantList = [](const CQelString& tag) { g_pShown->tags.push_back(tag.CStr()); };
        s.SetBarkBubblePosition = [](int x, int y) {
            g_pShown->x = x;
            g_pShown->y = y;
            return 1;
        };
        s.SetReplySpeaker = [](int on) { g_pShown->replySpeaker = on; };
        s.MarkNoClickEvent = [](uint32_t ms) {
            g_pShown->noClickMs = ms;
            ++g_pShown->noClickMarks;
        };
        s.ClearClientActions = [](uint64_t id) { g_pShown->clearedClient.push_back(id); };
        s.GetPartyCharacter = [](int slot) {
            return slot >= 0 && slot < 3 ? g_pShown->party[slot] : kObjectActionCommandsNone;
        };
        // No test changes participant, so a real object's id is answered with 0 here.
        s.IsDialogParticipantShown = [](uint64_t id) { return id == g_pShown->participant ? 1 : 0; };
        // Starting from the saved table replaces this one call and keeps the others as they were.
        // The callback lets a command's change of the dialog state land in the sandbox, where the
        // tests read it.
        CQVSObject::ServerCalls calls = savedCalls;
        calls.SetGlobalDialogState = [](int state) { s_pSandbox->m_nGlobalDialogState = state; };
        CQVSObject::SetServerCalls(calls);
        s_pSandbox = &sandbox;
    }
    ~ObjectActionCommands() override {
        // The callbacks have to go in this body: members are destroyed after it, shown before
        // sandbox, so a callback used during the sandbox's teardown would write to a dead record.
        CQVSObject::SetServerCalls(savedCalls);
        g_cQVSDialogServices = savedServices;
        g_pShown = nullptr;
        s_pSandbox = nullptr;
        sandbox.m_cVirtualMachine.SetCommandImplementer(nullptr);
    }

    CQVVirtualMachineCommands* Commands() { return sandbox.Internal()->m_pVirtualMachineCommands; }
    // Runs a command with caller, or the object given as by, as the script's own object. An argc
    // above the number of arguments pushed makes a pop fail, which is how the error codes are
    // tested.
    qeltest::CommandCall Call(int id, const std::vector<CommandArg>& args, int argc = -1, CQVSObject* by = nullptr) {
        const uint32_t self = static_cast<uint32_t>((by != nullptr ? by : caller)->m_idSelf);
        // The final 1 declares the calling object valid; the test of command 9 passes 0 there
        // itself to get the other case.
        return qeltest::CallCommand(Commands(), id, args, argc, self, 1);
    }
    int Int(int id, const std::vector<CommandArg>& args, int argc = -1, CQVSObject* by = nullptr) {
        EXPECT_EQ(Call(id, args, argc, by).code, 0) << id;
        // Returned if nothing can be popped; no test expects -99, so a command that leaves no
        // result also fails the comparison.
        int value = -99;
        EXPECT_TRUE(g_pVirtualMachine->StackPopInteger(&value)) << id;
        return value;
    }
    static ObjectArg O(const CGameObject* o) { return ObjectArg{static_cast<uint32_t>(o->m_idSelf)}; }
    // Copies the node pointers from head to tail, so index 0 is the next action to run. The copy
    // does not follow later changes: take it again after each command that adds or clears actions.
    static std::vector<CQVSObjectActionNode*> Queue(CQVSObject* object) {
        std::vector<CQVSObjectActionNode*> nodes;
        for (CQelLinkedListNode* pos = object->m_lQueuedActions.GetHeadPos(); pos != nullptr; pos = pos->m_pNext) {
            nodes.push_back(object->m_lQueuedActions.GetAtPos(pos));
        }
        return nodes;
    }
    // The animation the caller queues for the script value.
    int32_t Queued(CQVSObject* by, int value) {
        by->ClearAllActions(1);
        // The duration of 2.0 is positive, so command 40 queues the animation instead of setting
        // it at once. With the queue cleared just before, the single node must be the new one.
        EXPECT_EQ(Call(40, {value, 1.0f, 2.0f}, -1, by).code, 0);
        std::vector<CQVSObjectActionNode*> queue = Queue(by);
        EXPECT_EQ(queue.size(), 1u) << value;
        return queue.empty() ? -1 : queue.back()->GetInteger(0);
    }

    static qeltest::CreatureSandbox* s_pSandbox;
    qeltest::CreatureSandbox sandbox;
    AttackingCreature* caller = nullptr;
    CQVSDoor* door = nullptr;
    CQVSPlaceable* placeable = nullptr;
    CQVSDialogServices savedServices;
    CQVSObject::ServerCalls savedCalls{};
    Shown shown;
};

qeltest::CreatureSandbox* ObjectActionCommands::s_pSandbox = nullptr;

TEST_F(ObjectActionCommands, AnimationNumbersMapByKindOfObject) {
    // Values in the gaps, such as 47, 111, 116, 125 and -3, fall back to 10000, while 42 passes
    // unchanged. Above 10000 the script value loses 10000, so 10005 gives 5 and 10420 gives 420;
    // 10000 itself still gives the fallback.
    const struct {
        int script, id;
    } creature[] = {{0, 10000},  {5, 10038},    {19, 10001},   {42, 42},       {43, 10022}, {46, 10419},
                    {47, 10000}, {100, 10053},  {110, 10044},  {111, 10000},   {116, 10000}, {124, 10414},
                    {125, 10000}, {-3, 10000},  {10000, 10000}, {10005, 5},    {10420, 420}};
    for (const auto& c : creature) {
        EXPECT_EQ(Queued(caller, c.script), c.id) << c.script;
    }
    // 112 follows the appearance's model type, ignoring case.
    const struct {
        uint16_t appearance;
        int id;
    } model[] = {{0, 10070}, {1, 10000}, {2, 10070}, {9, 10000}};
    // Rows 0 (B) and 2 (f) give 10070 and row 1 (S) gives 10000. Appearance 9 has no row in the
    // table and falls back to 10000 as well.
    for (const auto& m : model) {
        caller->m_pStats->m_nAppearanceType = m.appearance;
        EXPECT_EQ(Queued(caller, 112), m.id) << m.appearance;
    }
    // Without this flag command 40 queues nothing and Queued would return -1.
    placeable->m_bCommandable = 1;
    // The pairs sit at the ends of three runs with different offsets: 200 to 203 add 9873, 204 to
    // 206 add 9902, 207 to 213 add 9903. Outside 200 to 213 the result is 10000, and the creature
    // rules for 42 and for values above 10000 do not apply.
    const struct {
        int script, id;
    } placed[] = {{200, 10073}, {203, 10076}, {204, 10106}, {206, 10108}, {207, 10110},
                  {213, 10116}, {199, 10000}, {214, 10000}, {42, 10000}, {10005, 10000}};
    for (const auto& p : placed) {
        EXPECT_EQ(Queued(placeable, p.script), p.id) << p.script;
    }
    door->m_bCommandable = 1;
    EXPECT_EQ(Queued(door, 42), 42) << "other objects pass the value";
}

TEST_F(ObjectActionCommands, PlayAnimationQueuesLoopsAtOnceOrGoesFirst) {
    // A negative duration sets the animation at once, for 0 to 46 and from 10001.
    ASSERT_EQ(Call(40, {5, 1.0f, -1.0f}).code, 0);
    EXPECT_EQ(caller->m_nAnimation, 10038);
    EXPECT_TRUE(Queue(caller).empty());
    // 50 lies between the two accepted ranges, so the 10038 set by the call before must still
    // stand.
    ASSERT_EQ(Call(40, {50, 1.0f, -1.0f}).code, 0);
    EXPECT_EQ(caller->m_nAnimation, 10038) << "50 does nothing";
    ASSERT_EQ(Call(40, {10007, 1.0f, -1.0f}).code, 0);
    EXPECT_EQ(caller->m_nAnimation, 7);

    // Positive durations queue the animations one behind the other. The script's two floats become
    // parameters 1 and 2, after the mapped animation in parameter 0.
    ASSERT_EQ(Call(40, {5, 2.0f, 3.0f}).code, 0);
    ASSERT_EQ(Call(40, {6, 1.0f, 1.0f}).code, 0);
    std::vector<CQVSObjectActionNode*> queue = Queue(caller);
    ASSERT_EQ(queue.size(), 2u);
    EXPECT_EQ(queue[0]->m_nActionId, 6u);
    EXPECT_FLOAT_EQ(queue[0]->GetFloat(1), 2.0f);
    EXPECT_FLOAT_EQ(queue[0]->GetFloat(2), 3.0f);
    EXPECT_EQ(queue[0]->GetInteger(3), 1);
    // Each command opens its own group; command 522 reports on the head group alone, so two orders
    // must not share one.
    EXPECT_NE(queue[0]->m_nGroupActionId, queue[1]->m_nGroupActionId);
    // At front: the queue is cleared first.
    ASSERT_EQ(Call(300, {9, 1.0f, 1.0f}).code, 0);
    queue = Queue(caller);
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue[0]->GetInteger(0), 10042);
    // Not commandable: nothing queued.
    caller->m_bCommandable = 0;
    // The command still returns 0: a refused order is no script error. The one node left is the
    // animation queued by command 300.
    ASSERT_EQ(Call(40, {5, 1.0f, 1.0f}).code, 0);
    EXPECT_EQ(Queue(caller).size(), 1u);
    // Two arguments are pushed but three announced, so popping the duration fails.
    EXPECT_EQ(Call(40, {5, 1.0f}, 3).code, -2001);
}

// For command 338 the second argument picks the way: 0 open, 1 unlock, 2 bash, 3 ignore, 4 use a
// power. Command 547 takes the same codes for placeables.
TEST_F(ObjectActionCommands, DoorActionsGoFirstInTheQueue) {
    ASSERT_EQ(Call(43, {O(door)}).code, 0);  // something already queued
    ASSERT_EQ(Call(338, {O(door), 1}).code, 0);
    std::vector<CQVSObjectActionNode*> queue = Queue(caller);
    // One call with code 1 adds two actions, unlock and then open, ahead of the earlier order.
    // They share a group, so they count as one order, and the earlier action keeps its own.
    ASSERT_EQ(queue.size(), 3u);
    EXPECT_EQ(queue[0]->m_nActionId, 38u) << "unlocking runs first";
    EXPECT_EQ(queue[1]->m_nActionId, 20u);
    EXPECT_EQ(queue[0]->m_nGroupActionId, queue[1]->m_nGroupActionId);
    EXPECT_NE(queue[1]->m_nGroupActionId, queue[2]->m_nGroupActionId);
    EXPECT_EQ(queue[0]->m_nNumParams, 1);
    EXPECT_EQ(static_cast<uint32_t>(queue[0]->GetInteger(0)), door->m_idSelf);
    // Both actions of the head group have a value to report; 5 belongs to the second, so a later
    // action in the group overrides an earlier one.
    EXPECT_EQ(Int(522, {O(caller)}), 5) << "the open door's value, the last reported of the head group";

    caller->ClearAllActions(1);
    ASSERT_EQ(Call(547, {O(placeable), 0}).code, 0);
    queue = Queue(caller);
    ASSERT_EQ(queue.size(), 1u);
    // The same action id that command 329 queues for a placeable.
    EXPECT_EQ(queue[0]->m_nActionId, 40u);
    // Bash: an attack at the front; ignore: the door is passed by path search.
    ASSERT_EQ(Call(338, {O(door), 2}).code, 0);
    ASSERT_EQ(caller->attacks.size(), 1u);
    EXPECT_EQ(caller->attacks[0].first, door->m_idSelf);
    // The recorded front flag: the attack is asked for ahead of whatever is queued.
    EXPECT_EQ(caller->attacks[0].second, 1);
    // Asserted rather than expected, because the lines below read and write through this pointer.
    ASSERT_NE(caller->m_pcPathfindInformation, nullptr);
    ASSERT_EQ(Call(338, {O(door), 3}).code, 0);
    EXPECT_EQ(caller->m_pcPathfindInformation->m_oidIgnoreStatic, door->m_idSelf);
    // Reset first, so the next check proves that code 3 on a placeable leaves the path search
    // alone instead of reading the door's id from the call before.
    caller->m_pcPathfindInformation->m_oidIgnoreStatic = kObjectActionCommandsNone;
    ASSERT_EQ(Call(547, {O(placeable), 3}).code, 0);
    EXPECT_EQ(caller->m_pcPathfindInformation->m_oidIgnoreStatic, kObjectActionCommandsNone);
    // Unknown codes, and a power nobody has, queue nothing; nor does a caller
    // that is no creature.
    caller->ClearAllActions(1);
    ASSERT_EQ(Call(338, {O(door), 4}).code, 0);
    ASSERT_EQ(Call(338, {O(door), 9}).code, 0);
    ASSERT_EQ(Call(338, {O(caller), 0}, -1, placeable).code, 0);
    EXPECT_TRUE(Queue(caller).empty());
    EXPECT_TRUE(Queue(placeable).empty());
}

// Commands 337 and 546 only answer whether an action is possible, with the same codes as 338 and
// 547, so this test works by changing the door's fields between calls.
TEST_F(ObjectActionCommands, DoorActionTestsReadTheLock) {
    // A closed, unlocked door can be opened; code 3 always; unknown codes never.
    door->m_nAnimation = CQVSDoor::ANIMATION_CLOSED;
    EXPECT_EQ(Int(337, {O(door), 0}), 1);
    EXPECT_EQ(Int(337, {O(door), 3}), 1);
    EXPECT_EQ(Int(337, {O(door), 5}), 0);
    EXPECT_EQ(Int(337, {O(door), 4}), 0) << "no class has uses of the unlock power";
    door->m_nAnimation = 10023;
    EXPECT_EQ(Int(337, {O(door), 0}), 0) << "open already";
    // A plot door cannot be bashed; clearing the flag alone turns the answer to 1.
    door->m_bPlotObject = 1;
    EXPECT_EQ(Int(337, {O(door), 2}), 0);
    door->m_bPlotObject = 0;
    EXPECT_EQ(Int(337, {O(door), 2}), 1);

    // Unlocking: locked, no key, a rank above 0 and rank + 20 reaching the
    // lock's open DC (the door's own DC, shifted by the difficulty).
    ASSERT_GE(caller->m_pStats->m_lstSkillRanks.size(), 7u);
    door->m_bLocked = 1;
    door->m_nOpenLockDiff = 4;
    door->m_nOpenLockDC = 100;
    // How far the difficulty moves the DC, measured once at a raw value of 100. Each row then
    // stores dc - shift, so that GetOpenLockDC yields the dc named in the table.
    const int shift = door->GetOpenLockDC() - 100;
    const struct {
        int rank, dc, keyRequired, result;
    } unlock[] = {{5, 25, 0, 1}, {5, 26, 0, 0}, {0, 1, 0, 0}, {-2, 1, 0, 0}, {30, 25, 1, 0}, {1, 200, 0, 0}};
    // Rank 5 reaches 5 + 20 = 25, so DC 25 opens and 26 does not. Ranks 0 and -2 fail even at DC
    // 1, though the sum would do, because the rank itself must be above 0. Rank 30 fails when a
    // key is required, and 1 + 20 = 21 is below 200.
    for (const auto& u : unlock) {
        caller->m_pStats->m_lstSkillRanks[6] = static_cast<int8_t>(u.rank);
        door->m_nOpenLockDC = static_cast<uint8_t>(u.dc - shift);
        door->m_bKeyRequired = u.keyRequired;
        EXPECT_EQ(Int(337, {O(door), 1}), u.result) << u.rank << " " << u.dc << " " << u.keyRequired;
    }
    // Closed, unlocked and without a key, the door would allow code 0 again, so the zeros below
    // come from the static flag alone.
    door->m_bKeyRequired = 0;
    door->m_bLocked = 0;
    door->m_nAnimation = CQVSDoor::ANIMATION_CLOSED;
    // A static door allows nothing.
    door->m_bStatic = 1;
    for (int code = 0; code <= 4; ++code) {
        EXPECT_EQ(Int(337, {O(door), code}), 0) << code;
    }
    // Placeables have their own closed animation; each command asks about its own kind.
    placeable->m_nAnimation = CQVSPlaceable::ANIMATION_CLOSED;
    EXPECT_EQ(Int(546, {O(placeable), 0}), 1);
    EXPECT_EQ(Int(546, {O(door), 3}), 0);
    EXPECT_EQ(Int(337, {O(placeable), 3}), 0);
    EXPECT_EQ(Int(546, {O(placeable), 3}, -1, door), 0) << "the caller must be a creature";
}

TEST_F(ObjectActionCommands, CurrentActionAndCommandable) {
    // Three cases to keep apart: 65535 for an id that names no object, 65534 for an empty queue,
    // and 65535 again for a queue whose head group holds nothing to report.
    EXPECT_EQ(Int(522, {ObjectArg{0x00ABCDEF}}), 65535);
    EXPECT_EQ(Int(522, {O(caller)}), 65534);
    ASSERT_EQ(Call(40, {5, 1.0f, 1.0f}).code, 0);
    EXPECT_EQ(Int(522, {O(caller)}), 65535) << "animations are not reported";
    caller->ClearAllActions(1);
    ASSERT_EQ(Call(202, {1.5f}).code, 0);
    ASSERT_EQ(Call(43, {O(door)}).code, 0);
    // 36 is the value for the action from command 202; the door action behind it is in another
    // group and is not looked at.
    EXPECT_EQ(Int(522, {O(caller)}), 36) << "only the head group counts";

    // With no argument the command asks about the caller itself. Command 162 works the same way
    // below when only its first argument is given.
    EXPECT_EQ(Int(163, {}, 0), 1);
    caller->m_bCommandable = 0;
    EXPECT_EQ(Int(163, {O(caller)}), 0);
    ASSERT_EQ(Call(162, {1}, 1).code, 0);
    EXPECT_EQ(caller->m_bCommandable, 1);
    ASSERT_EQ(Call(162, {0, O(door)}).code, 0);
    EXPECT_EQ(door->m_bCommandable, 0);
    EXPECT_EQ(Call(162, {0, O(sandbox.Area())}).code, 0) << "areas take no orders";
    EXPECT_EQ(Int(163, {ObjectArg{0x00ABCDEF}}), 0);
}

TEST_F(ObjectActionCommands, QueueControlAndSmallActions) {
    ASSERT_EQ(Call(202, {2.5f}).code, 0);
    ASSERT_EQ(Call(206, {}).code, 0);
    ASSERT_EQ(Call(700, {33}).code, 0);
    ASSERT_EQ(Call(329, {O(placeable)}).code, 0);
    ASSERT_EQ(Call(329, {O(door)}).code, 0);  // not a placeable
    // Five commands but four nodes: the door given to command 329 is dropped without an error. The
    // other four keep the order of the calls.
    std::vector<CQVSObjectActionNode*> queue = Queue(caller);
    ASSERT_EQ(queue.size(), 4u);
    const uint32_t types[] = {30, 32, 62, 40};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(queue[i]->m_nActionId, types[i]) << i;
    }
    EXPECT_FLOAT_EQ(queue[0]->GetFloat(0), 2.5f);
    EXPECT_EQ(queue[2]->GetInteger(0), 33);
    // The caller's queue is cleared only with a valid caller.
    EXPECT_EQ(qeltest::CallCommand(Commands(), 9, {}, 0, static_cast<uint32_t>(caller->m_idSelf), 0).code, 0);
    // Command 9 returned 0 with an invalid caller and yet left all four nodes in place.
    EXPECT_EQ(Queue(caller).size(), 4u);
    ASSERT_EQ(Call(9, {}).code, 0);
    EXPECT_TRUE(Queue(caller).empty());
    // No bark is queued during a conversation.
    sandbox.m_nGlobalDialogState = 1;
    ASSERT_EQ(Call(700, {33}).code, 0);
    EXPECT_TRUE(Queue(caller).empty());
    // Put back to 0, since a running conversation would also hold up later orders that check it.
    sandbox.m_nGlobalDialogState = 0;

    // A pause takes effect at once and keeps the conversation activity.
    ASSERT_EQ(Call(205, {}).code, 0);
    EXPECT_EQ(caller->m_bDialogPaused, 1);
    EXPECT_NE(caller->m_nLockedActivityFlags & 4u, 0u);

    // No clicks: whole milliseconds; nothing for 0 or less; huge spans held.
    ASSERT_EQ(Call(759, {1.2345f}).code, 0);
    // 1.2345 seconds are 1234.5 milliseconds, and the fraction is cut, not rounded.
    EXPECT_EQ(shown.noClickMs, 1234u);
    ASSERT_EQ(Call(759, {-1.0f}).code, 0);
    ASSERT_EQ(Call(759, {0.0f}).code, 0);
    // Still 1 from the first call: for -1 and 0 the service is not called at all, so the earlier
    // span stays.
    EXPECT_EQ(shown.noClickMarks, 1);
    ASSERT_EQ(Call(759, {1e30f}).code, 0);
    // 2147483520 is 2^31 - 128, the largest float below 2^31. Clamping there keeps the conversion
    // to an integer in range.
    EXPECT_EQ(shown.noClickMs, 2147483520u);
    EXPECT_EQ(Call(759, {}, 1).code, -2000);

    // Locking by a placeable (no lock skill needed) queues the lock.
    placeable->m_bCommandable = 1;
    ASSERT_EQ(Call(484, {O(door)}, -1, placeable).code, 0);
    ASSERT_EQ(Call(483, {O(door)}, -1, placeable).code, 0);
    // Orders are appended, so locking (39) comes before unlocking (38).
    queue = Queue(placeable);
    ASSERT_EQ(queue.size(), 2u);
    EXPECT_EQ(queue[0]->m_nActionId, 39u);
    EXPECT_EQ(queue[1]->m_nActionId, 38u);
    // Unlocking through command 483 carries a second object parameter, empty here; the unlock
    // queued by command 338 has one parameter only.
    EXPECT_EQ(static_cast<uint32_t>(queue[1]->GetInteger(1)), kObjectActionCommandsNone);
}

// The partner and the conversation go to the conversation action; the
// arguments after them are read by tiers.
TEST_F(ObjectActionCommands, StartConversationQueuesTheConversationAction) {
    CQVSCreature* partner = sandbox.NewCreature(sandbox.Area(), 3.0f, 2.0f);
    // Gives the caller something to lose, so that a queue of one node afterwards proves the
    // clearing.
    ASSERT_EQ(Call(40, {5, 1.0f, 1.0f}).code, 0);
    const std::vector<CommandArg> args = {O(partner), std::string("talk"), 4, 1, 0, std::string("guard"),
                                          std::string(""), std::string("Guard"), std::string("door"),
                                          std::string(""), std::string(""), 1, 120, 80, 0};
    ASSERT_EQ(Call(204, args).code, 0);
    // Set through the replaced server call while the command runs, before the queued action has
    // been carried out. From here on a further command 204 is refused.
    EXPECT_EQ(sandbox.m_nGlobalDialogState, 1);
    std::vector<CQVSObjectActionNode*> queue = Queue(caller);
    ASSERT_EQ(queue.size(), 1u) << "the caller's queue was cleared";
    CQVSObjectActionNode* node = queue[0];
    EXPECT_EQ(node->m_nActionId, 24u);
    ASSERT_EQ(node->m_nNumParams, 6);
    EXPECT_EQ(static_cast<uint32_t>(node->GetInteger(0)), partner->m_idSelf);
    EXPECT_STREQ(node->GetString(1), "talk");
    EXPECT_EQ(node->GetInteger(2), 4);
    EXPECT_EQ(node->GetInteger(3), 1);
    EXPECT_EQ(node->GetInteger(4), 1);
    EXPECT_EQ(static_cast<uint32_t>(node->GetInteger(5)), kObjectActionCommandsNone);
    // The tags arrive in argument order with their case kept, so guard and Guard count as two.
    EXPECT_EQ(shown.tags, (std::vector<std::string>{"guard", "Guard", "door"}));
    EXPECT_EQ(shown.x, 120);
    EXPECT_EQ(shown.y, 80);
    EXPECT_EQ(shown.replySpeaker, 1);

    // Keep-queue; during a conversation nothing starts.
    sandbox.m_nGlobalDialogState = 0;
    std::vector<CommandArg> keep = args;
    // Argument 15 set to 1 keeps the queue: the new conversation action joins the first one,
    // giving two nodes.
    keep[14] = 1;
    ASSERT_EQ(Call(204, keep).code, 0);
    EXPECT_EQ(Queue(caller).size(), 2u);
    ASSERT_EQ(Call(204, {O(partner)}).code, 0);
    EXPECT_EQ(Queue(caller).size(), 2u);
    // The refused call still moved the bubble from 120 to -1, so the position is set before the
    // running conversation is checked.
    EXPECT_EQ(shown.x, -1) << "the bubble takes the default position";

    // A failed pop: -2000 up to argument 11, -2001 from 12.
    const struct {
        size_t pushed;
        int argc, code;
    } tiers[] = {{0, 1, -2000}, {1, 2, -2000}, {4, 5, -2000}, {5, 6, -2000}, {10, 11, -2000},
                 {11, 12, -2001}, {12, 14, -2001}, {14, 15, -2001}};
    for (const auto& t : tiers) {
        // Pushes the first arguments only, so the first one not pushed is where the pop fails: 11
        // pushed and 12 announced fails at argument 12 and gives -2001.
        const std::vector<CommandArg> some(args.begin(), args.begin() + t.pushed);
        EXPECT_EQ(Call(204, some, t.argc).code, t.code) << t.argc;
        // Anything a failed call leaves behind would feed the pops of the next row and hide its
        // failure.
        g_pVirtualMachine->GetInternal()->m_cRunTimeStack.ClearStack();
    }
}

TEST_F(ObjectActionCommands, StartConversationWithTheWholePartyDownStartsNothing) {
    CQVSCreature* partner = sandbox.NewCreature(sandbox.Area(), 3.0f, 2.0f);
    CQVSCreature* leader = sandbox.NewCreature(sandbox.Area(), 1.0f, 2.0f);
    CQVSCreature* second = sandbox.NewCreature(sandbox.Area(), 1.0f, 3.0f);
    shown.party[0] = leader->m_idSelf;
    shown.party[1] = second->m_idSelf;
    // Both filled slots are down and the third is empty. The caller has 10 hit points but is in no
    // slot, so it does not count as a member standing.
    leader->m_nCurrentHitPoints = 0;
    second->m_nCurrentHitPoints = 0;
    ASSERT_EQ(Call(40, {5, 1.0f, 1.0f}, -1, leader).code, 0);
    leader->m_bCommandable = 1;
    // Repeated with the flag set, so the leader surely has an animation queued that the
    // conversation command can clear.
    ASSERT_EQ(Call(40, {5, 1.0f, 1.0f}, -1, leader).code, 0);
    ASSERT_EQ(Call(204, {O(partner)}).code, 0);
    EXPECT_TRUE(Queue(caller).empty());
    EXPECT_EQ(sandbox.m_nGlobalDialogState, 0);
    EXPECT_TRUE(Queue(leader).empty()) << "the leader's queue is cleared all the same";
    // Only the leader in slot 0 has its client actions cleared, not the second member.
    EXPECT_EQ(shown.clearedClient, std::vector<uint64_t>{leader->m_idSelf});

    // One member standing is enough.
    second->m_nCurrentHitPoints = 3;
    ASSERT_EQ(Call(204, {O(partner)}).code, 0);
    ASSERT_EQ(Queue(caller).size(), 1u);
    EXPECT_EQ(Queue(caller)[0]->m_nActionId, 24u);
}

}  // namespace
