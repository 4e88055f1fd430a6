/*
 * Runs the creature script commands by number and compares what they push with fields set directly
 * on creatures, placeables and doors in a sandbox area. Call pushes the arguments and runs the
 * command; Int and Float also check its return code and pop one result from the global virtual
 * machine. Many commands read their subject from the caller and not from an argument, so the
 * caller's id is a parameter that defaults to no object. Commands that signal or destroy leave
 * events in the sandbox, and a test empties that list with TakeEvents before the step it wants to
 * observe.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CQVRules.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSDoor.h"
#include "CQVSObjectActionHandlers.h"
#include "CQVSPlaceable.h"
#include "CQVSPlayer.h"
#include "CQVVirtualMachineCommands.h"
#include "CScriptEvent.h"
#include "CServerAIMaster.h"
#include "CServerQelAppInternal.h"
#include "CVirtualMachine.h"
#include "CommandHarness.h"
#include "CreatureSandbox.h"

namespace {

using qeltest::CommandArg;
using qeltest::ObjectArg;

// Stands for no object; passed as the caller, it makes the command run without one.
const uint32_t kCreatureCommandsNone = 0x7F000000;
// An id that looks ordinary but belongs to no object in the sandbox, for the failed lookup path.
const uint32_t kCreatureCommandsUnknown = 0x00ABCDEF;

// A creature whose saving throws succeed or fail as the test says.
class SavingCreature : public CQVSCreature {
public:
    // Ignores the difficulty and the other arguments, so no dice are involved: 0 is a failed save,
    // 1 a successful one. The int result also lets a test return more than eight bits.
    int SavingThrowRoll(uint8_t, uint16_t, uint8_t, uint64_t, int, int, int) override { return m_nSave; }
    int m_nSave = 0;
};

// Holds a sandbox and one placeable, which serves as the object that is not a creature. Creatures
// are made in each test with New.
class CreatureCommands : public ::testing::Test {
protected:
    CreatureCommands() {
        // Engine structures cross the stack through the server's commands.
        sandbox.m_cVirtualMachine.SetCommandImplementer(Commands());
        // Current and base hit points differ, 9 and 12, so a getter that read the wrong one would
        // be noticed.
        placeable = new CQVSPlaceable();
        placeable->AddToArea(sandbox.Area(), Vector(3.0f, 3.0f, 0.0f), 0);
        placeable->m_nCurrentHitPoints = 9;
        placeable->m_nBaseHitPoints = 12;
    }
    // Detaches the commands before the sandbox member is destroyed, since a destructor's body runs
    // before its members go.
    ~CreatureCommands() override { sandbox.m_cVirtualMachine.SetCommandImplementer(nullptr); }

    CQVVirtualMachineCommands* Commands() { return sandbox.Internal()->m_pVirtualMachineCommands; }
    // Makes a creature with 10 of 10 hit points at y 1; x sets apart creatures that share a test.
    SavingCreature* New(float x = 1.0f) {
        auto* c = new SavingCreature();
        c->AddToArea(sandbox.Area(), x, 1.0f, 0.0f, 0, 0);
        c->m_nCurrentHitPoints = 10;
        c->m_nBaseHitPoints = 10;
        return c;
    }
    // The last value handed on is 1 with a caller and 0 without, so a test needs to choose nothing
    // but the id.
    qeltest::CommandCall Call(int id, const std::vector<CommandArg>& args, int argc = -1,
                              uint32_t caller = kCreatureCommandsNone) {
        return qeltest::CallCommand(Commands(), id, args, argc, caller,
                                    caller != kCreatureCommandsNone ? 1 : 0);
    }
    // The preset -12345 is no expected result, so a pop that failed cannot look like a right
    // answer.
    int Int(int id, const std::vector<CommandArg>& args, int argc = -1,
            uint32_t caller = kCreatureCommandsNone) {
        EXPECT_EQ(Call(id, args, argc, caller).code, 0) << id;
        int value = -12345;
        EXPECT_TRUE(g_pVirtualMachine->StackPopInteger(&value)) << id;
        return value;
    }
    float Float(int id, const std::vector<CommandArg>& args) {
        EXPECT_EQ(Call(id, args).code, 0) << id;
        float value = -1.0f;
        EXPECT_TRUE(g_pVirtualMachine->StackPopFloat(&value)) << id;
        return value;
    }
    // The arguments of a getter from its row: the object where an object
    // goes, 1 for every integer.
    std::vector<CommandArg> ArgsFor(int id, uint32_t object) {
        std::vector<CommandArg> args;
        // Reads the parameter types from the command's signature row, so one loop can call getters
        // whose object comes first or second. A type that does not mention an object gets an
        // integer, which makes this fit for getters with object and integer parameters only.
        for (const std::string& type : qeltest::ArgumentTypes(qeltest::CommandSignatures()[id])) {
            if (type.find("object") != std::string::npos) {
                args.emplace_back(ObjectArg{object});
            } else {
                args.emplace_back(1);
            }
        }
        return args;
    }
    static ObjectArg O(const CGameObject* o) { return ObjectArg{static_cast<uint32_t>(o->m_idSelf)}; }

    qeltest::CreatureSandbox sandbox;
    CQVSPlaceable* placeable = nullptr;
};

// Every integer getter answers its fixed fallback for an id of no object and
// for an object that is no creature; a wrong object is never an error.
TEST_F(CreatureCommands, GettersAnswerTheirFallbacksForOtherObjects) {
    placeable->m_nFortSave = 4;
    placeable->m_nWillSave = 5;
    placeable->m_nReflexSave = 6;
    // The two answers are kept apart because they can differ: 116 gives -1 for an unknown id but 0
    // for a placeable, 798 gives 0 and -1, and 140 gives 1 and 0. Rows 491 to 493 return the
    // placeable's own saves 4, 5 and 6 set above, and rows 49 and 50 its hit points 9 and 12.
    const struct {
        int id;
        int unknown;
        int other;  // a placeable
    } cases[] = {
        {107, 0, 0},   {108, 0, 0},   {109, 0, 0},   {110, 0, 0},   {116, -1, 0},  {139, 0, 0},  {166, 0, 0},
        {217, 0, 0},   {285, 0, 0},   {286, 0, 0},   {312, 0, 0},   {315, -1, -1}, {331, 0, 0},  {341, 0, 0},
        {342, 0, 0},   {343, 0, 0},   {358, -1, -1}, {409, 0, 0},   {479, 0, 0},   {491, 0, 4},  {492, 0, 5},
        {493, 0, 6},   {496, 0, 0},   {497, 0, 0},   {524, 0, 0},   {566, 1, 1},   {783, 0, 0},  {798, 0, -1},
        {810, 0, 0},   {870, -1, -1}, {49, 0, 9},    {50, 0, 12},   {55, 0, 0},    {56, 0, 0},   {395, 0, 0},
        {455, 0, 0},   {715, 0, 0},   {803, 0, 0},   {140, 1, 0},   {824, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Int(c.id, ArgsFor(c.id, kCreatureCommandsUnknown)), c.unknown) << c.id << " of no object";
        EXPECT_EQ(Int(c.id, ArgsFor(c.id, static_cast<uint32_t>(placeable->m_idSelf))), c.other)
            << c.id << " of a placeable";
    }
    // The getters that push a float need their own loop, since Int pops an integer.
    for (int id : {494, 832}) {
        EXPECT_EQ(Float(id, {ObjectArg{kCreatureCommandsUnknown}}), 0.0f) << id;
        EXPECT_EQ(Float(id, {O(placeable)}), 0.0f) << id;
    }
    // The stealth pool without a player creature.
    for (int id : {464, 474, 481, 498}) {
        EXPECT_EQ(Int(id, {}), 0) << id;
    }
}

// Positions given by a script count from 1 while m_ClassInfo counts from 0, so position 1 reads
// entry 0. Position 0, -1 and 3 are outside the two classes and get the fallback, 255 for the
// class and 0 for the level.
TEST_F(CreatureCommands, ClassInformationByPosition) {
    SavingCreature* c = New();
    CQVSCreatureStats* s = c->m_pStats;
    s->m_nNumMultiClasses = 2;
    s->m_ClassInfo[0].m_nClass = 3;
    s->m_ClassInfo[0].m_nLevel = 4;
    s->m_ClassInfo[1].m_nClass = 40;
    s->m_ClassInfo[1].m_nLevel = 2;
    // Command 343 takes a class id instead of a position: 40 finds the second entry and gives 2,
    // and 7, which the creature lacks, gives 0. Class 40 is reported as 255 by 341, yet its level
    // is still available from 342.
    const struct {
        int command, which, expected;
    } cases[] = {
        {341, 0, 255}, {341, -1, 255}, {341, 1, 3}, {341, 2, 255} /* ids above 32 */, {341, 3, 255},
        {342, 0, 0},   {342, 1, 4},    {342, 2, 2}, {342, 3, 0},
        {343, 3, 4},   {343, 40, 2},   {343, 7, 0},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(Int(k.command, {k.which, O(c)}), k.expected) << k.command << " " << k.which;
    }
    // The sum of both class levels, 4 + 2.
    EXPECT_EQ(Int(166, {O(c)}), 6);
    // The object is missing from the stack, which is an error, unlike a wrong object.
    EXPECT_EQ(Call(341, {1}).code, -2001);
}

TEST_F(CreatureCommands, ReflexAdjustedDamageHalvesOnASave) {
    SavingCreature* target = New();
    const uint32_t versus = static_cast<uint32_t>(New(2.0f)->m_idSelf);
    // A failed save leaves the damage whole; the same call with a save of 1 gives 15 / 2 = 7.
    target->m_nSave = 0;
    EXPECT_EQ(Int(299, {15, O(target), 12, 0, ObjectArg{versus}}), 15) << "a failed save";
    target->m_nSave = 1;
    EXPECT_EQ(Int(299, {15, O(target), 12, 0, ObjectArg{versus}}), 7);
    // Integer division gives -7 here; rounding down would give -8.
    EXPECT_EQ(Int(299, {-15, O(target), 12, 0, ObjectArg{versus}}), -7) << "halved toward zero";
    // Four arguments come as target, damage, save type, versus.
    EXPECT_EQ(Int(299, {O(target), 15, 0, ObjectArg{versus}}, 4), 7);
    target->m_pStats->m_lstFeats.push_back(125);
    // The save still succeeds at this point, so the feat turns half damage into none.
    EXPECT_EQ(Int(299, {15, O(target), 12, 0, ObjectArg{versus}}), 0) << "the evasion feat";
    EXPECT_EQ(Int(299, {15, O(placeable), 12, 0, ObjectArg{versus}}), 15) << "no creature: no save";
    // Saving throws rolled: the 8-bit result of the roll.
    target->m_nSave = 0x101;
    // 0x101 is 257, and its low eight bits are 1.
    EXPECT_EQ(Int(108, {O(target), 10}), 1);
    EXPECT_EQ(Int(110, {O(target), 10, 2, ObjectArg{versus}}), 1);
}

TEST_F(CreatureCommands, AbilitiesSkillsAndFeats) {
    SavingCreature* c = New();
    CQVSCreatureStats* s = c->m_pStats;
    s->m_nStrengthBase = 14;
    s->m_nWisdomModifier = 3;
    EXPECT_EQ(Int(139, {O(c), 0}), s->GetSTRStat());
    // An ability number outside the known ones answers 0 and is no error; the same holds for -1
    // below.
    EXPECT_EQ(Int(139, {O(c), 6}), 0);
    // Number 4 reads the wisdom modifier, set to 3 above.
    EXPECT_EQ(Int(331, {4, O(c)}), 3);
    EXPECT_EQ(Int(331, {-1, O(c)}), 0);
    s->m_lstFeats.push_back(77);
    EXPECT_EQ(Int(783, {77, O(c)}), 1);
    EXPECT_EQ(Int(783, {78, O(c)}), 0);
    s->m_nGender = 1;
    EXPECT_EQ(Int(358, {O(c)}), 1);
    EXPECT_EQ(Int(798, {O(c)}), s->m_nSubRaceIndex);
    EXPECT_EQ(Int(409, {O(c)}), 0);
    // Any object's id will do for this check: a placeable's id is enough for 409 to answer 1.
    c->m_oidEncounter = placeable->m_idSelf;
    EXPECT_EQ(Int(409, {O(c)}), 1);
    EXPECT_EQ(Int(116, {O(c)}), c->GetArmorClass());
    EXPECT_EQ(Int(116, {O(c), 5}), c->GetArmorClass()) << "the second argument is popped and ignored";
    const qeltest::CommandCall call = Call(116, {O(c), 5}, 2);
    // The height before is the one without the arguments, so one more afterwards means that two
    // were popped and one result was pushed.
    EXPECT_EQ(call.heightAfter, call.heightBefore + 1) << "both arguments gone, one result";
}

TEST_F(CreatureCommands, HitPointsPlotAndMinimumOneHitPoint) {
    SavingCreature* c = New();
    Call(456, {O(c), 5});
    // The plot flag is stored as given and turned into 0 or 1 when read, while the minimum hit
    // point flag below is already reduced to 1 when stored.
    EXPECT_EQ(c->m_bPlotObject, 5);
    EXPECT_EQ(Int(455, {O(c)}), 1);
    Call(716, {O(c), 5});
    EXPECT_EQ(c->m_bMin1HP, 1);
    EXPECT_EQ(Int(715, {O(c)}), 1);
    Call(758, {O(placeable), 0});
    EXPECT_EQ(placeable->m_nBaseHitPoints, 0);
    EXPECT_EQ(Int(49, {O(placeable)}), 0);
    // The flag has to be set before the hit points: with it, -4 is raised to 1, whereas the
    // earlier call without it could go down to 0.
    Call(716, {O(placeable), 1});
    Call(758, {O(placeable), -4});
    EXPECT_EQ(Int(49, {O(placeable)}), 1) << "at least one hit point";
}

// The adjustments are signed bytes, so a sum outside -128 to 127 is held at the nearer end.
// Examples: 120 + 10 = 130 is stored as 127, and -125 - 10 = -135 as -128.
TEST_F(CreatureCommands, BaseSavesAndSkillsStopAtTheEndsOfTheirRange) {
    SavingCreature* c = New();
    CQVSCreatureStats* s = c->m_pStats;
    const struct {
        int command;
        int8_t* field;
        int start, delta, stored;
    } cases[] = {
        {829, &s->m_nFortSaveAdjustment, 0, -1, -1},   {829, &s->m_nFortSaveAdjustment, 120, 10, 127},
        {828, &s->m_nReflexSaveAdjustment, -125, -10, -128}, {830, &s->m_nWillSaveAdjustment, 3, 2, 5},
        {830, &s->m_nWillSaveAdjustment, 0, 2147483647, 127},
    };
    // The start value is written anew for each row, because rows share fields and would otherwise
    // build on the previous result.
    for (const auto& k : cases) {
        *k.field = static_cast<int8_t>(k.start);
        Call(k.command, {O(c), k.delta});
        EXPECT_EQ(*k.field, k.stored) << k.command << " " << k.start << " " << k.delta;
    }
    // Runs only if the sandbox's rules supply skills. 120 + 100 = 220 would be -36 in a signed
    // byte.
    if (!s->m_lstSkillRanks.empty() && g_pRules->m_nNumSkills > 0) {
        s->m_lstSkillRanks[0] = 120;
        Call(869, {O(c), 0, 100});
        EXPECT_EQ(s->m_lstSkillRanks[0], 127) << "no wrap round to a negative rank";
    }
}

// Command 323 acts on its caller, so the dead creature runs it on itself. Its three arguments are
// destroyable, raiseable and selectable when dead; the last two may be left out.
TEST_F(CreatureCommands, DestroyableDeadCreatureIsQueuedForDestruction) {
    SavingCreature* dead = New();
    dead->m_nCurrentHitPoints = -5;
    dead->m_oidLastKiller = placeable->m_idSelf;
    // Drops the events of the setup, so that the checks below see those of the command alone.
    sandbox.TakeEvents();
    Call(323, {0}, -1, static_cast<uint32_t>(dead->m_idSelf));
    EXPECT_EQ(dead->m_bDestroyable, 0);
    EXPECT_EQ(dead->m_bRaiseable, 1) << "the default";
    EXPECT_TRUE(sandbox.TakeEvents().empty());
    Call(323, {1, 0, 1}, -1, static_cast<uint32_t>(dead->m_idSelf));
    EXPECT_EQ(dead->m_bDestroyable, 1);
    EXPECT_EQ(dead->m_bRaiseable, 0);
    EXPECT_EQ(dead->m_bDeadSelectable, 1);
    std::vector<qeltest::SandboxEvent> events = sandbox.TakeEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, static_cast<uint32_t>(CServerAIMaster::EVENT_DESTROY_OBJECT));
    EXPECT_EQ(events[0].target, dead->m_idSelf);
    EXPECT_EQ(events[0].caller, placeable->m_idSelf) << "in the name of its killer";
    // The local player's own creature is not destroyed.
    CQVSPlayer* local = new CQVSPlayer(0);
    // Ties the creature to a local player; the call that queued its destruction a moment ago now
    // queues nothing.
    local->m_oidNWSObject = dead->m_idSelf;
    sandbox.Internal()->m_lPlayerList.AddTail(local);
    Call(323, {1}, -1, static_cast<uint32_t>(dead->m_idSelf));
    EXPECT_TRUE(sandbox.TakeEvents().empty());
}

// Each set stores the level it replaces. From 1, the values 7 and -1 are both out of range and
// give 3; the second of them saves 3, the set to 0 saves 3 again, and 835 brings that back.
TEST_F(CreatureCommands, AILevelsAreSavedBeforeEachSet) {
    SavingCreature* c = New();
    CServerAIMaster* master = sandbox.Internal()->m_pServerAIMaster;
    // Starts at a level other than 3, so that the first result of 3 is a visible change.
    master->SetAILevel(c, 1);
    for (int level : {7, -1}) {
        Call(834, {O(c), level});
        EXPECT_EQ(c->m_nAILevel, 3) << level;
    }
    Call(834, {O(c), 0});
    EXPECT_EQ(c->m_nAILevel, 0);
    Call(835, {O(c)});
    EXPECT_EQ(c->m_nAILevel, 3) << "the level the last set replaced";
    EXPECT_EQ(Int(140, {O(c)}), 0);
    c->m_nCurrentHitPoints = 0;
    // Dead at 0 hit points: 140 now answers 1, as it does for an unknown id.
    EXPECT_EQ(Int(140, {O(c)}), 1);
}

TEST_F(CreatureCommands, EventsAndGameState) {
    SavingCreature* c = New();
    ASSERT_EQ(Call(132, {42}).code, 0);
    void* event = nullptr;
    // The script event is structure type 1 here and in the calls that pass it on.
    ASSERT_TRUE(g_pVirtualMachine->StackPopEngineStructure(1, &event));
    sandbox.TakeEvents();
    ASSERT_EQ(Call(131, {O(c), qeltest::StructArg{1, event}}, -1, static_cast<uint32_t>(placeable->m_idSelf)).code,
              0);
    Call(131, {ObjectArg{kCreatureCommandsUnknown}, qeltest::StructArg{1, event}});
    // The same event is passed to two calls and stays the test's, so it is destroyed once, after
    // both. The recorded event still holds the 42.
    Commands()->DestroyGameDefinedStructure(1, event);
    std::vector<qeltest::SandboxEvent> events = sandbox.TakeEvents();
    ASSERT_EQ(events.size(), 1u) << "an event for no object is dropped";
    EXPECT_EQ(events[0].scriptEventType, 11);
    EXPECT_EQ(events[0].integer0, 42);
    EXPECT_EQ(events[0].caller, placeable->m_idSelf);
    EXPECT_EQ(events[0].target, c->m_idSelf);

    EXPECT_EQ(Int(748, {0}), 0);
    EXPECT_EQ(Int(748, {7}), 0);
    EXPECT_EQ(Int(764, {5}), 0);
    EXPECT_EQ(Int(851, {}), 0);
    // Without the table the multiplier is neutral.
    EXPECT_EQ(Float(523, {}), 1.0f) << "no difficulty table";
    Call(268, {6});
    EXPECT_EQ(Int(267, {}), 6);
    Call(862, {O(c), 1});
    EXPECT_EQ(c->m_bForceAlwaysUpdate, 1);
    placeable->m_sScripts[CQVSPlaceable::SCRIPT_ON_HEARTBEAT] = CQelString("beat");
    Call(866, {O(placeable)});
    EXPECT_STREQ(placeable->m_sScripts[CQVSPlaceable::SCRIPT_ON_HEARTBEAT].CStr(), "");
    c->m_sScripts[CQVSCreature::SCRIPT_HEARTBEAT] = CQelString("c_beat");
    // Empties the list of recorded runs, so that the count of one belongs to the next command.
    sandbox.m_cVirtualMachine.m_lRuns.clear();
    Call(822, {O(c)});
    ASSERT_EQ(sandbox.m_cVirtualMachine.m_lRuns.size(), 1u);
    EXPECT_EQ(sandbox.m_cVirtualMachine.m_lRuns[0].name, "c_beat");
    // The heartbeat runs in the name of the creature passed in, even though the command itself had
    // no caller.
    EXPECT_EQ(sandbox.m_cVirtualMachine.m_lRuns[0].caller, c->m_idSelf);
}

TEST_F(CreatureCommands, LastEventRecordsOfTheCaller) {
    SavingCreature* c = New();
    SavingCreature* other = New(2.0f);
    const uint32_t self = static_cast<uint32_t>(c->m_idSelf);
    // Emotions by reputation; a placeable is hostile only when its row says so.
    const int32_t saved = CQVSObjectActionHandlers::s_nOverrideReputation;
    const struct {
        int reputation, hostile, friendly, neutral;
    } cases[] = {{10, 1, 0, 0}, {11, 0, 0, 1}, {89, 0, 0, 1}, {90, 0, 1, 0}};
    for (const auto& k : cases) {
        // The override replaces the reputation between the two creatures. The four values sit on
        // both sides of the limits: 10 is still hostile, 11 and 89 are neutral, 90 is already
        // friendly.
        CQVSObjectActionHandlers::s_nOverrideReputation = k.reputation;
        EXPECT_EQ(Int(235, {O(c), O(other)}), k.hostile) << k.reputation;
        EXPECT_EQ(Int(236, {O(c), O(other)}), k.friendly) << k.reputation;
        // With one argument the other side of the comparison is the caller.
        EXPECT_EQ(Int(237, {O(c)}, 1, static_cast<uint32_t>(other->m_idSelf)), k.neutral) << k.reputation;
    }
    // 0 would make a creature hostile, yet the placeable answers 0 until its own hostile flag is
    // set.
    CQVSObjectActionHandlers::s_nOverrideReputation = 0;
    EXPECT_EQ(Int(235, {O(placeable), O(c)}), 0);
    placeable->m_bHostile = 1;
    EXPECT_EQ(Int(235, {O(placeable), O(c)}), 1);
    // The override is static and would carry over into other tests. No ASSERT stands between
    // saving and restoring it, so a failed check cannot skip this line.
    CQVSObjectActionHandlers::s_nOverrideReputation = saved;

    // Perception flags and damage records of the caller.
    c->m_bPerceptionHeard = 1;
    // One flag is set and four commands are asked; 259 alone may report it, so the flags are not
    // mixed up.
    for (int id : {257, 258, 259, 261}) {
        EXPECT_EQ(Int(id, {}, 0, self), id == 259 ? 1 : 0) << id;
    }
    c->m_nLastDamageAmountByType[0] = 5;
    c->m_nLastDamageAmountByType[3] = -4;
    c->m_nLastDamageAmountByType[14] = 2;
    // The argument is a bit mask for one damage type: bit 0 reads entry 0. No bit, bit 15 or two
    // bits at once, as in 3, give 0.
    EXPECT_EQ(Int(344, {1}, 1, self), 5);
    for (int flags : {0, 0x8000, 3}) {
        EXPECT_EQ(Int(344, {flags}, 1, self), 0) << flags;
    }
    // 5 + 2 = 7; the -4 is skipped and not subtracted.
    EXPECT_EQ(Int(345, {}, 0, self), 7) << "negative amounts are left out";
    EXPECT_EQ(Int(321, {}), 0) << "one int, so the script's stack stays balanced";

    // The last hostile actor: a plot object forgets it.
    c->m_oidLastHostileActor = other->m_idSelf;
    EXPECT_EQ(Call(556, {O(c)}).code, 0);
    uint32_t actor = 0;
    ASSERT_TRUE(g_pVirtualMachine->StackPopObject(&actor));
    EXPECT_EQ(actor, other->m_idSelf);
    c->m_bPlotObject = 1;
    EXPECT_EQ(Call(556, {O(c)}).code, 0);
    ASSERT_TRUE(g_pVirtualMachine->StackPopObject(&actor));
    EXPECT_EQ(actor, kCreatureCommandsNone);
    // The stored id is cleared too, so the actor does not return if the plot flag is removed
    // later.
    EXPECT_EQ(c->m_oidLastHostileActor, kCreatureCommandsNone);

    // A door's last user is its last opener.
    CQVSDoor* door = new CQVSDoor();
    door->AddToArea(sandbox.Area(), 6.0f, 5.0f, 0.0f, 0);
    // Opener and user are different creatures, which shows that both commands read the opener.
    door->m_oidLastOpener = other->m_idSelf;
    door->m_oidLastUser = c->m_idSelf;
    for (int id : {330, 376}) {
        EXPECT_EQ(Call(id, {}, 0, static_cast<uint32_t>(door->m_idSelf)).code, 0);
        ASSERT_TRUE(g_pVirtualMachine->StackPopObject(&actor));
        EXPECT_EQ(actor, other->m_idSelf) << id;
    }
}

TEST_F(CreatureCommands, PowerRecordsEventsAndForms) {
    SavingCreature* c = New();
    const uint32_t self = static_cast<uint32_t>(c->m_idSelf);
    ASSERT_EQ(Call(244, {O(placeable), 33}).code, 0);
    void* popped = nullptr;
    ASSERT_TRUE(g_pVirtualMachine->StackPopEngineStructure(1, &popped));
    auto* event = static_cast<CScriptEvent*>(popped);
    EXPECT_EQ(event->m_nType, 2);
    // Integer 0 carries the power and object 0 the caster. The third argument was left out, so
    // integer 1 has its default.
    EXPECT_EQ(event->GetInteger(0), 33);
    EXPECT_EQ(event->GetInteger(1), 1) << "harmful unless the script says otherwise";
    EXPECT_EQ(event->GetObjectID(0), placeable->m_idSelf);
    Commands()->DestroyGameDefinedStructure(1, popped);

    c->m_oidLastSpellCaster = placeable->m_idSelf;
    c->m_nLastSpellCastAtId = 12;
    c->m_bLastSpellCastHarmful = 1;
    EXPECT_EQ(Int(246, {}, 0, self), 12);
    EXPECT_EQ(Int(423, {}, 0, self), 1);
    EXPECT_EQ(Int(246, {}), -1) << "no caller";

    // A door that a power was cast at answers all three records of that cast.
    CQVSDoor* door = new CQVSDoor();
    door->AddToArea(sandbox.Area(), 6.0f, 5.0f, 0.0f, 0);
    auto* castAt = new CScriptEvent();
    castAt->m_nType = 2;
    castAt->SetInteger(0, 21);
    castAt->SetInteger(1, 1);
    castAt->SetObjectID(0, c->m_idSelf);
    // The door's records are filled by its own event handler, from an event laid out like the one
    // command 244 builds; the creature and the placeable have their fields set directly.
    door->EventHandler(CServerAIMaster::EVENT_SIGNAL_EVENT, c->m_idSelf, castAt, 0, 0);
    const uint32_t doorId = static_cast<uint32_t>(door->m_idSelf);
    EXPECT_EQ(Call(245, {}, 0, doorId).code, 0);
    uint32_t caster = 0;
    ASSERT_TRUE(g_pVirtualMachine->StackPopObject(&caster));
    EXPECT_EQ(caster, c->m_idSelf);
    EXPECT_EQ(Int(246, {}, 0, doorId), 21);
    EXPECT_EQ(Int(423, {}, 0, doorId), 1);

    // A placeable keeps the caster, power and harm of the last power cast at it.
    const uint32_t plc = static_cast<uint32_t>(placeable->m_idSelf);
    placeable->m_oidLastSpellCaster = c->m_idSelf;
    placeable->m_nLastSpellCastAt = 21;
    placeable->m_bLastSpellHarmful = 1;
    ASSERT_EQ(Call(245, {}, 0, plc).code, 0);
    // The door check left the same creature's id in this variable; without the reset a pop that
    // wrote nothing would still match.
    caster = 0;
    ASSERT_TRUE(g_pVirtualMachine->StackPopObject(&caster));
    EXPECT_EQ(caster, self);
    EXPECT_EQ(Int(246, {}, 0, plc), 21);
    EXPECT_EQ(Int(423, {}, 0, plc), 1);
    EXPECT_EQ(Int(105, {}), 255);
    c->m_nCurrentPowerId = 40;
    EXPECT_EQ(Int(248, {}, 0, self), 40);
    // A placeable is a valid caller but has no current power, so the answer is -1.
    EXPECT_EQ(Int(248, {}, 0, static_cast<uint32_t>(placeable->m_idSelf)), -1);

    Call(731, {ObjectArg{7}, O(c)});
    EXPECT_EQ(Int(726, {O(c)}), 7);
    // A blade form is active only with a glowblade in hand; an unknown
    // power does not become the form.
    c->m_nCurrentForm = 260;
    // The expected value is taken from the creature's own weapon check, so this line holds whether
    // or not it has such a weapon. Form 270 below needs none.
    EXPECT_EQ(Int(816, {O(c), 260}), c->IsWieldingGlowblade() ? 1 : 0);
    c->m_nCurrentForm = 270;
    EXPECT_EQ(Int(816, {O(c), 270}), 1);
    Call(859, {O(c), 999});
    // An unknown power leaves the previous form in place and does not reset it.
    EXPECT_EQ(c->m_nCurrentForm, 270);
    // A negative id is answered with 0 and not used for a lookup.
    EXPECT_EQ(Int(817, {-5}), 0);
    EXPECT_EQ(Int(818, {-5}), 0);
    EXPECT_EQ(Int(784, {3, O(placeable)}), 0);
}

}  // namespace
