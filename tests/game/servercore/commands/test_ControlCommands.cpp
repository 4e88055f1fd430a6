/*
 * These tests run the commands that steer scripts and objects: delayed, assigned and queued code,
 * nested scripts, listen queries, locations, talents and the clock. The fixture sets up a sandbox
 * with two creatures, and its helpers push arguments, run a command by id and pop the result.
 * Deferred code takes a longer path: a script saves its state, the command queues an event with
 * the AI master, and the test takes that event and passes it to the receiving object's
 * EventHandler, which runs the code. Tests drain leftover events first, because they check the
 * next pending one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "CQVSCreature.h"
#include "CQVSDoor.h"
#include "CQVSEncounter.h"
#include "CQVSExpression.h"
#include "CQVSModule.h"
#include "CQVSObjectActionNode.h"
#include "CQVSPlaceable.h"
#include "CQVVirtualMachineCommands.h"
#include "CScriptLocation.h"
#include "CScriptTalent.h"
#include "CServerAIMaster.h"
#include "CServerQelAppInternal.h"
#include "CServerQelAppServices.h"
#include "CVirtualMachine.h"
#include "CVirtualMachineInternal.h"
#include "CWorldTimer.h"
#include "CommandHarness.h"
#include "CreatureSandbox.h"
#include "DeferredDelay.h"
#include "ScriptSource.h"

namespace {

using qeltest::CommandArg;
using qeltest::ObjectArg;
using qeltest::StructArg;

// Stands for having no caller; Call turns it into a valid flag of 0 unless told otherwise.
const uint32_t kControlCommandsNone = 0x7F000000;
// An id that belongs to no object here, used to check how commands answer for a missing one.
const uint32_t kUnknown = 0x00ABCDEF;

TEST(DeferredDelay, SecondsBecomeDaysAndMillisecondsWithinTheCalendar) {
    const uint32_t day = 7200000;  // two hours of five minutes... any length works
    // With a day of 7200 s, 7201.5 s is one day and 1500 ms. Fractions of a millisecond are cut
    // off, and negative or NaN delays become zero. Huge delays are capped so that today plus the
    // delay reaches day UINT32_MAX - 1: from day 10 that leaves UINT32_MAX - 11 days. When today
    // is already UINT32_MAX there is no room left and the delay is zero.
    const struct {
        float seconds;
        uint32_t today;
        uint32_t days;
        uint32_t ms;
    } cases[] = {
        {2.5f, 0, 0, 2500},
        {0.0009f, 0, 0, 0},
        {-3.0f, 0, 0, 0},
        {std::numeric_limits<float>::quiet_NaN(), 0, 0, 0},
        {7200.0f, 0, 1, 0},
        {7201.5f, 0, 1, 1500},
        {std::numeric_limits<float>::infinity(), 0, UINT32_MAX - 1, day - 1},
        {1.0e30f, 10, UINT32_MAX - 11, day - 1},
        {1.0e30f, UINT32_MAX, 0, 0},
    };
    for (const auto& c : cases) {
        const DeferredDelay d = SplitDelay(c.seconds, day, c.today);
        EXPECT_EQ(d.m_nDays, c.days) << c.seconds;
        EXPECT_EQ(d.m_nMilliseconds, c.ms) << c.seconds;
    }
    EXPECT_EQ(SplitDelay(5.0f, 0, 0).m_nMilliseconds, 0u) << "a day of no length gives no delay";
}

// Holds a sandbox with two commandable creatures, caller at x 2 and target at x 6 in the same
// area, and helpers that run commands on their behalf.
class ControlCommands : public ::testing::Test {
protected:
    ControlCommands() {
        // Scripts run on the sandbox's machine reach the server's command table through this link,
        // which the destructor takes away again.
        sandbox.m_cVirtualMachine.SetCommandImplementer(Commands());
        caller = sandbox.NewCreature(sandbox.Area(), 2.0f, 2.0f);
        target = sandbox.NewCreature(sandbox.Area(), 6.0f, 2.0f);
        caller->m_bCommandable = 1;
        target->m_bCommandable = 1;
        // The clock starts at day 3, 1000 ms, so due times in the tests count from there.
        sandbox.SetWorldTime(3, 1000);
        // Drops whatever the setup queued, so that a test finds only the events it caused.
        sandbox.TakeEvents();
    }
    ~ControlCommands() override {
        // Events still waiting are taken before the machine loses its command implementer, and the
        // global run-script variable goes back to 0 so that no value leaks into the next test.
        sandbox.TakeEvents();
        sandbox.m_cVirtualMachine.SetCommandImplementer(nullptr);
        g_nRunScriptVar = 0;
    }

    CQVVirtualMachineCommands* Commands() { return sandbox.Internal()->m_pVirtualMachineCommands; }
    CServerAIMaster* Master() { return sandbox.Internal()->m_pServerAIMaster; }
    // A negative valid means "derive it": 0 for kControlCommandsNone, 1 for any other caller.
    // Passing 0 or 1 overrides that, which lets a test name a real object and still mark it as not
    // valid.
    qeltest::CommandCall Call(int id, const std::vector<CommandArg>& args, int argc = -1,
                              uint32_t who = kControlCommandsNone, int valid = -1) {
        return qeltest::CallCommand(Commands(), id, args, argc, who,
                                    valid >= 0                    ? valid
                                    : who != kControlCommandsNone ? 1
                                                                  : 0);
    }
    // Runs a command that must succeed and returns the int it left. The unlikely start value makes
    // a pop that wrote nothing stand out in the caller's comparison as well.
    int Int(int id, const std::vector<CommandArg>& args, uint32_t who = kControlCommandsNone) {
        EXPECT_EQ(Call(id, args, -1, who).code, 0) << id;
        int value = -12345;
        EXPECT_TRUE(g_pVirtualMachine->StackPopInteger(&value)) << id;
        return value;
    }
    float Float(int id, const std::vector<CommandArg>& args, uint32_t who = kControlCommandsNone) {
        EXPECT_EQ(Call(id, args, -1, who).code, 0) << id;
        float value = -12345.0f;
        EXPECT_TRUE(g_pVirtualMachine->StackPopFloat(&value)) << id;
        return value;
    }
    // An empty result can be a correct answer, so only the pop check tells a missing string from
    // an empty one. The text is copied into the returned std::string before the local value goes
    // away.
    std::string String(int id, const std::vector<CommandArg>& args, uint32_t who = kControlCommandsNone) {
        EXPECT_EQ(Call(id, args, -1, who).code, 0) << id;
        CQelString value;
        EXPECT_TRUE(g_pVirtualMachine->StackPopString(&value)) << id;
        return value.CStr();
    }
    // Pops a location result into out.
    void PopLocation(CScriptLocation* out) {
        // The popped structure belongs to the test: its contents are copied out first, then it is
        // destroyed under the same number, 2.
        void* structure = nullptr;
        ASSERT_TRUE(g_pVirtualMachine->StackPopEngineStructure(2, &structure));
        out->CopyScriptLocation(static_cast<CScriptLocation*>(structure));
        Commands()->DestroyGameDefinedStructure(2, structure);
    }
    // Runs a script as the object would, on the machine proper.
    int Run(const std::string& name, uint32_t who) {
        // The qualified name picks the base class's RunScript instead of one the sandbox machine
        // defines, so the compiled script is really executed.
        return sandbox.m_cVirtualMachine.CVirtualMachine::RunScript(CQelString(name.c_str()), who, 1);
    }
    uint32_t Id(const CGameObject* o) const { return static_cast<uint32_t>(o->m_idSelf); }
    uint32_t Now() const { return sandbox.Time(); }

    qeltest::CreatureSandbox sandbox;
    CQVSCreature* caller = nullptr;
    CQVSCreature* target = nullptr;
};

// The delayed action: the target (the first player character) is saved with
// the action, which walks the caller to it.
const char kDelayedMove[] =
    "ACTION GetFirstPC 0\n"
    "STATE act 0 4\n"
    "CONST.F %DELAY%\n"
    "ACTION DelayCommand 2\n"
    "MOVSP -4\n"
    "RETN\n"
    "act: ACTION MoveToObject 1\n"
    "RETN\n";

// Puts the delay into the script text; 7 is the length of the placeholder. In the script, STATE
// saves the 4 bytes holding the player's id together with the code at act, and MOVSP drops the
// original after DelayCommand. The move that runs later therefore works on the saved copy.
std::string DelayedMove(const char* delay) {
    std::string text = kDelayedMove;
    text.replace(text.find("%DELAY%"), 7, delay);
    return text;
}

TEST_F(ControlCommands, ADelayedMoveToAnObjectQueuesTheMoveAndItsCheckInOneGroupOnTime) {
    qeltest::ScriptSource source;
    ASSERT_TRUE(source.PutSource("delaymove", DelayedMove("2.5")));
    // The script finds its target with GetFirstPC, so the target must be the player before it
    // runs.
    sandbox.MakePlayer(target->m_idSelf);
    ASSERT_EQ(Run("delaymove", Id(caller)), 1);
    EXPECT_EQ(caller->m_lQueuedActions.Count(), 0) << "nothing happens before the delay";

    uint32_t day = 0, time = 0, kind = 0;
    uint64_t from = 0, to = 0;
    void* data = nullptr;
    // The pair of checks pins the due time to the millisecond: not pending at 2499 ms on day 3,
    // pending at 2500.
    EXPECT_FALSE(Master()->EventPending(3, Now() + 2499));
    ASSERT_TRUE(Master()->EventPending(3, Now() + 2500));
    ASSERT_TRUE(Master()->GetPendingEvent(&day, &time, &from, &to, &kind, &data));
    EXPECT_EQ(time, 1000u + 2500u);
    EXPECT_EQ(kind, CServerAIMaster::EVENT_TIMED_EVENT);
    // The event goes from the caller to itself, as the delayed code runs for the object that asked
    // for the delay.
    EXPECT_EQ(from, caller->m_idSelf);
    EXPECT_EQ(to, caller->m_idSelf);
    // The clock is moved to the due time before the event is handled, as the test delivers the
    // event itself.
    sandbox.Advance(2500);
    caller->EventHandler(kind, from, data, day, time);

    ASSERT_EQ(caller->m_lQueuedActions.Count(), 2);
    CQVSObjectActionNode* move = caller->m_lQueuedActions.GetAtPos(caller->m_lQueuedActions.GetHeadPos());
    CQVSObjectActionNode* check = caller->m_lQueuedActions.GetAtPos(caller->m_lQueuedActions.GetTailPos());
    EXPECT_EQ(move->m_nActionId, 1u);
    EXPECT_EQ(check->m_nActionId, 17u);
    // Sharing a group id ties the move and its check together; both also name the same target, the
    // move in integer 4 and the check in integer 0.
    EXPECT_EQ(move->m_nGroupActionId, check->m_nGroupActionId);
    EXPECT_EQ(static_cast<uint32_t>(move->GetInteger(4)), target->m_idSelf);
    EXPECT_EQ(static_cast<uint32_t>(check->GetInteger(0)), target->m_idSelf);
}

TEST_F(ControlCommands, DelaysAreMillisecondsTruncatedAndNeedAValidCaller) {
    qeltest::ScriptSource source;
    ASSERT_TRUE(source.PutSource("tiny", DelayedMove("0.0009")));
    sandbox.MakePlayer(target->m_idSelf);
    ASSERT_EQ(Run("tiny", Id(caller)), 1);
    EXPECT_TRUE(Master()->EventPending(3, Now())) << "0.0009 s is 0 ms: due at once";
    // Taking the events also empties the queue, so the last check of this test sees only what the
    // two runs below add.
    EXPECT_EQ(sandbox.TakeEvents().size(), 1u);

    // Without a valid caller the action is dropped (freed) and nothing is queued.
    ASSERT_EQ(
        sandbox.m_cVirtualMachine.CVirtualMachine::RunScript(CQelString("tiny"), kControlCommandsNone, 0), 1);
    // An id that is flagged valid but names no object ends the same way: the script itself still
    // returns 1.
    ASSERT_EQ(sandbox.m_cVirtualMachine.CVirtualMachine::RunScript(CQelString("tiny"), kUnknown, 1), 1);
    EXPECT_TRUE(sandbox.TakeEvents().empty());
}

TEST_F(ControlCommands, AssignedAndQueuedCodeRunsForItsObject) {
    qeltest::ScriptSource source;
    // STATE comes first because the code to run is the second argument; the object from GetFirstPC
    // is pushed after it and ends on top.
    ASSERT_TRUE(source.PutSource("assign",
                                 "STATE act 0 0\nACTION GetFirstPC 0\nACTION AssignCommand 2\nRETN\n"
                                 "act: ACTION ActionRandomWalk 0\nRETN\n"));
    ASSERT_TRUE(source.PutSource("docommand",
                                 "STATE act 0 0\nACTION ActionDoCommand 1\nRETN\n"
                                 "act: ACTION ActionRandomWalk 0\nRETN\n"));
    sandbox.MakePlayer(target->m_idSelf);
    ASSERT_EQ(Run("assign", Id(caller)), 1);
    uint32_t day = 0, time = 0, kind = 0;
    uint64_t from = 0, to = 0;
    void* data = nullptr;
    ASSERT_TRUE(Master()->GetPendingEvent(&day, &time, &from, &to, &kind, &data));
    EXPECT_EQ(time, Now()) << "no delay";
    EXPECT_EQ(from, caller->m_idSelf);
    EXPECT_EQ(to, target->m_idSelf);
    // No clock advance is needed here, since the event was due at once.
    target->EventHandler(kind, from, data, day, time);
    ASSERT_EQ(target->m_lQueuedActions.Count(), 1) << "the code ran with the target as its object";
    EXPECT_EQ(target->m_lQueuedActions.GetAtPos(target->m_lQueuedActions.GetHeadPos())->m_nActionId, 45u);
    // The walk must not land on the caller: assigning code changes which object it acts for.
    EXPECT_EQ(caller->m_lQueuedActions.Count(), 0);

    // To an object that does not exist: dropped, and still a success.
    EXPECT_EQ(Call(6, {ObjectArg{kUnknown}}, 2, Id(caller)).code, 0);
    EXPECT_TRUE(sandbox.TakeEvents().empty());

    // A do-command action holds the code until the queue reaches it; an
    // object that takes no commands drops it.
    ASSERT_EQ(Run("docommand", Id(caller)), 1);
    ASSERT_EQ(caller->m_lQueuedActions.Count(), 1);
    EXPECT_EQ(caller->m_lQueuedActions.GetAtPos(caller->m_lQueuedActions.GetHeadPos())->m_nActionId, 37u);
    caller->m_bCommandable = 0;
    ASSERT_EQ(Run("docommand", Id(caller)), 1);
    // The count stays at 1 because the first action still waits in the queue and the second was
    // not added.
    EXPECT_EQ(caller->m_lQueuedActions.Count(), 1);
}

TEST_F(ControlCommands, ExecuteScriptRunsNestedAndKeepsTheRunScriptVariable) {
    // The sandbox machine lists the scripts started on it, with name, caller and valid flag; the
    // nested runs are checked through that list.
    auto& runs = sandbox.m_cVirtualMachine.m_lRuns;
    // A value other than 0 shows that the two-argument form leaves the variable alone rather than
    // clearing it.
    g_nRunScriptVar = 5;
    EXPECT_EQ(Call(8, {std::string("k_two"), ObjectArg{Id(target)}}, 2, Id(caller)).code, 0);
    EXPECT_EQ(g_nRunScriptVar, 5) << "two arguments leave it";
    EXPECT_EQ(Call(8, {std::string("k_three"), ObjectArg{Id(target)}, 77}, 3, Id(caller)).code, 0);
    EXPECT_EQ(g_nRunScriptVar, 77);
    EXPECT_EQ(Int(565, {}), 77);
    // Without a valid caller the script runs with none.
    EXPECT_EQ(Call(8, {std::string("k_none"), ObjectArg{Id(target)}}, 2, Id(caller), 0).code, 0);
    // A name that is no resource name is refused before any lookup.
    EXPECT_EQ(Call(8, {std::string("../k_two"), ObjectArg{Id(target)}}, 2, Id(caller)).code, 0);
    EXPECT_EQ(Call(8, {std::string("a_name_far_too_long"), ObjectArg{Id(target)}}, 2, Id(caller)).code, 0);
    // Five calls were made, but the name with a path and the overlong name never reached the
    // machine, so three runs remain.
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].name, "k_two");
    // The nested script runs for the object given as argument, not for the object that called the
    // command.
    EXPECT_EQ(runs[0].caller, target->m_idSelf);
    EXPECT_EQ(runs[0].flag, 1);
    EXPECT_EQ(runs[1].name, "k_three");
    EXPECT_EQ(runs[2].caller, kControlCommandsNone);
    EXPECT_EQ(runs[2].flag, 0);

    // Each parameter holds its own number, so a valid index comes back as itself: 1 gives 1 and 5
    // gives 5, while 0, 6 and -1 give 0.
    g_pVirtualMachine->SetScriptParams(1, 2, 3, 4, 5, CQelString("text"));
    for (int index : {0, 1, 5, 6, -1}) {
        EXPECT_EQ(Int(768, {index}), index >= 1 && index <= 5 ? index : 0) << index;
    }
    EXPECT_EQ(String(831, {}), "text");
    // Clears the parameters again so that they do not stay set on the machine.
    g_pVirtualMachine->SetScriptParams(0, 0, 0, 0, 0, CQelString(""));
}

TEST_F(ControlCommands, MatchedStringsAndUserEventsOfTheCaller) {
    caller->AddMatchedExpressionString(CQelString("hello there"));
    caller->AddMatchedExpressionString(CQelString("there"));
    caller->m_nLastConversationValue = 3;
    caller->m_nUserDefinedEventNumber = 1007;
    EXPECT_EQ(Int(195, {}, Id(caller)), 3);
    EXPECT_EQ(Int(179, {}, Id(caller)), 2);
    EXPECT_EQ(String(178, {1}, Id(caller)), "there");
    // Two strings are stored, so the valid indexes are 0 and 1; one step outside on either side
    // gives an empty string instead of an error.
    for (int index : {-1, 2}) {
        EXPECT_EQ(String(178, {index}, Id(caller)), "") << index;
    }
    EXPECT_EQ(Int(247, {}, Id(caller)), 1007);
    // An area holds no listen data: nothing matched.
    const uint32_t area = Id(sandbox.Area());
    sandbox.Area()->m_nLastUserDefinedEvent = 4;
    EXPECT_EQ(Int(195, {}, area), 0);
    EXPECT_EQ(Int(179, {}, area), 0);
    EXPECT_EQ(String(178, {0}, area), "");
    EXPECT_EQ(Int(247, {}, area), 4);
    // An encounter keeps the number of the event it handles.
    CQVSEncounter* encounter = new CQVSEncounter();
    encounter->AddToArea(sandbox.Area(), 1.0f, 1.0f, 0.0f, 0);
    encounter->m_nCustomScriptId = 4242;
    EXPECT_EQ(Int(247, {}, Id(encounter)), 4242);
    // An unknown object answers differently by command: -1 for the event number, but 0 for the
    // number of matched strings.
    EXPECT_EQ(Int(247, {}, kUnknown), -1);
    EXPECT_EQ(Int(179, {}, kUnknown), 0);
}

// A listening placeable that hears a line matching its pattern answers the
// listen queries with that pattern's number and matched strings.
TEST_F(ControlCommands, MatchedStringsOfAPlaceableThatHeardALine) {
    CQVSPlaceable* statue = new CQVSPlaceable();
    statue->AddToArea(sandbox.Area(), Vector(4.0f, 2.0f, 0.0f), 0);
    statue->m_bListening = 1;
    ASSERT_EQ(statue->SetListenExpression(CQelString("open (**) now (**)"), 42), 0);
    // Clears earlier events so that the next one taken is the heard line.
    sandbox.TakeEvents();
    // Set to 0 beforehand so that the final check proves that hearing the line raised it.
    sandbox.Internal()->m_bActionConversation = 0;
    caller->BroadcastDialog(CQelString("open sesame now please"), 20.0f, 0);
    uint32_t day = 0, time = 0, kind = 0;
    uint64_t from = 0, to = 0;
    void* data = nullptr;
    ASSERT_TRUE(Master()->GetPendingEvent(&day, &time, &from, &to, &kind, &data));
    ASSERT_EQ(to, statue->m_idSelf);
    statue->EventHandler(kind, from, data, day, time);

    // The matched strings are those of the pattern after its first.
    CQVSExpression pattern;
    // A second pattern is parsed and tested on the same text, so the expected strings come from
    // the matcher itself rather than being written out here.
    pattern.ParseString(CQelString("open (**) now (**)"));
    ASSERT_TRUE(pattern.TestString(CQelString("open sesame now please"), 1));
    // The pattern's first matched string is left out, so the command's index i corresponds to i +
    // 1 in the pattern's list.
    const int count = pattern.m_lstMatchedStrings.m_nCount - 1;
    // Without at least two strings the loop below would check little or nothing.
    ASSERT_GE(count, 2);
    EXPECT_EQ(Int(195, {}, Id(statue)), 42);
    EXPECT_EQ(Int(179, {}, Id(statue)), count);
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(String(178, {i}, Id(statue)), std::string(pattern.m_lstMatchedStrings[i + 1]->CStr())) << i;
    }
    EXPECT_EQ(String(178, {count}, Id(statue)), "");
    EXPECT_EQ(sandbox.Internal()->m_bActionConversation, 1) << "the heard line is the server's last conversation";
}

TEST_F(ControlCommands, PositionsFacingsAndLocations) {
    caller->m_vOrientation = Vector(0.0f, -1.0f, 0.0f);
    EXPECT_NEAR(Float(28, {ObjectArg{Id(caller)}}), 270.0f, 1e-3f);
    // An area has no facing, and the command reports that as -1.
    EXPECT_EQ(Float(28, {ObjectArg{Id(sandbox.Area())}}), -1.0f);
    EXPECT_EQ(Int(42, {ObjectArg{Id(caller)}}), 1);
    EXPECT_EQ(Int(42, {ObjectArg{kUnknown}}), 0);

    ASSERT_EQ(Call(213, {ObjectArg{kUnknown}}).code, 0);
    CScriptLocation location;
    // Filled with nonzero values so that the zeros checked below must come from the popped
    // location.
    location.m_vOrientation = Vector(5, 5, 5);
    PopLocation(&location);
    EXPECT_EQ(location.m_vPosition.x, 0.0f);
    EXPECT_EQ(location.m_vOrientation.x, 0.0f);
    EXPECT_EQ(location.m_vOrientation.y, 0.0f);

    ASSERT_EQ(Call(215, {Vector(1.0f, 2.0f, 3.0f), 270.0f}).code, 0);
    PopLocation(&location);
    EXPECT_EQ(location.m_vPosition.z, 3.0f);
    EXPECT_NEAR(location.m_vOrientation.y, -1.0f, 1e-6f);
    // The same direction reads as -90 from a location but as 270 from an object through command
    // 28, so the two results cannot be compared directly.
    EXPECT_NEAR(Float(225, {StructArg{2, &location}}), -90.0f, 1e-3f);
    ASSERT_EQ(Call(223, {StructArg{2, &location}}).code, 0);
    Vector position;
    ASSERT_TRUE(g_pVirtualMachine->StackPopVector(&position));
    EXPECT_EQ(position.y, 2.0f);
}

TEST_F(ControlCommands, TalentsCarryTheirTypeAndId) {
    const struct {
        int command;
        int type;
    } makers[] = {{301, 0}, {302, 1}, {303, 2}};
    // The three makers get the same id, 41, so only the type tells their talents apart.
    for (const auto& m : makers) {
        ASSERT_EQ(Call(m.command, {41}).code, 0);
        void* structure = nullptr;
        ASSERT_TRUE(g_pVirtualMachine->StackPopEngineStructure(3, &structure));
        auto* talent = static_cast<CScriptTalent*>(structure);
        // Pushing the talent leaves the test's own structure usable: it is pushed again for each
        // query and destroyed once at the end.
        EXPECT_EQ(Int(362, {StructArg{3, talent}}), m.type);
        EXPECT_EQ(Int(363, {StructArg{3, talent}}), 41);
        EXPECT_EQ(Int(359, {StructArg{3, talent}}), 1);
        if (m.type == 2) {
            EXPECT_EQ(Int(735, {StructArg{3, talent}}), 0) << "a skill has no category";
        }
        Commands()->DestroyGameDefinedStructure(3, structure);
    }
    CScriptTalent none;
    // A talent that was only default constructed does not count as valid.
    EXPECT_EQ(Int(359, {StructArg{3, &none}}), 0);
}

TEST_F(ControlCommands, TheClockAndTheTimeOfDay) {
    CServerQelAppInternal* server = sandbox.Internal();
    CQVSModule* module = server->GetModule();
    // The sandbox may or may not have a module; without one the four time-of-day commands must
    // answer 0 rather than fail.
    if (module == nullptr) {
        for (int id : {405, 406, 407, 408}) {
            EXPECT_EQ(Int(id, {}), 0) << id << " without a module";
        }
    } else {
        module->m_nDayState = 3;
        EXPECT_EQ(Int(407, {}), 1);
        EXPECT_EQ(Int(405, {}), 0);
    }
    sandbox.SetWorldTime(3, 0);
    EXPECT_EQ(Call(12, {13, 2, 3, 4}).code, 0);
    // The four parts given to command 12 come back one by one, in the same order, through commands
    // 16 to 19.
    EXPECT_EQ(Int(16, {}), 13);
    EXPECT_EQ(Int(17, {}), 2);
    EXPECT_EQ(Int(18, {}), 3);
    EXPECT_EQ(Int(19, {}), 4);
}

TEST_F(ControlCommands, TheFadeLockGoesThroughTheServerServices) {
    // Static, so the lambda below can count without capturing anything.
    static int sets = 0;
    // The services table is global, so the whole of it is copied and put back after the test. The
    // checks in between are EXPECTs, which do not leave the function early, so the restore is
    // reached even when one fails.
    CServerQelAppServices saved = g_cServerQelAppServices;
    g_cServerQelAppServices.SetFadeUntilScript = [] { ++sets; };
    EXPECT_EQ(Call(769, {}).code, 0);
    EXPECT_EQ(sets, 1);
    g_cServerQelAppServices = saved;
}

}  // namespace
