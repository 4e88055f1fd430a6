/*
 * Checks the script commands for locks, mines and traps on doors, placeables and triggers, calling
 * them by number. The fixture puts one door, one placeable and one creature into the sandbox's
 * area and registers a module that points to that area. Tests set fields directly, run a command
 * through Call, and compare the popped result, the objects' fields or the queued events. Events
 * are taken from the queue by the tests and not delivered, so what a command does at once can be
 * told from what it leaves for later.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "CGameObjectArray.h"
#include "CQVRules.h"
#include "CTwoDimArrays.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSDoor.h"
#include "CQVSModule.h"
#include "CQVSPlaceable.h"
#include "CQVSTrigger.h"
#include "CQVVirtualMachineCommands.h"
#include "CScriptEvent.h"
#include "CScriptLocation.h"
#include "CServerAIMaster.h"
#include "CServerQelAppInternal.h"
#include "CVirtualMachine.h"
#include "CommandHarness.h"
#include "CreatureSandbox.h"

namespace {

using qeltest::CommandArg;
using qeltest::ObjectArg;
using qeltest::StructArg;

// The invalid object id, used for a missing object, a missing creator and a call without a caller.
const uint32_t kLockCommandsNone = 0x7F000000;

// Trap rows 0 and 1.
qeltest::SandboxRules LockCommandsRules() {
    qeltest::SandboxRules rules = qeltest::DefaultCreatureRules();
    // The "****" cell is an empty entry. It leaves the second row without a name, which the
    // spawning test relies on.
    rules.tables["Traps"] = qeltest::NumberedTable(
        {"Label", "DetectDCMod", "DisarmDCMod", "TrapScript", "TrapName"},
        {{"minor", "10", "12", "k_trp_minor", "42"}, {"major", "20", "22", "k_trp_major", "****"}});
    return rules;
}

class LockCommands : public ::testing::Test {
protected:
    LockCommands() : sandbox(LockCommandsRules()) {
        // Copies the trap rows into the rules' arrays. The spawn command reads its difficulties,
        // script and name from them.
        g_pRules->m_p2DArrays->Load2DArrays_Traps();
        sandbox.m_cVirtualMachine.SetCommandImplementer(Commands());
        door = new CQVSDoor();
        door->AddToArea(sandbox.Area(), 5.0f, 2.0f, 0.0f, 0);
        placeable = new CQVSPlaceable();
        placeable->AddToArea(sandbox.Area(), Vector(7.0f, 2.0f, 0.0f), 0);
        creature = sandbox.NewCreature(sandbox.Area(), 2.0f, 2.0f);
        creature->m_nCurrentHitPoints = creature->m_nBaseHitPoints = 10;
        module = new CQVSModule(CQelString("lockmod"), 0);
        // Registered under its own id so that the lookup through m_oidModule can find it.
        EXPECT_EQ(Internal()->m_pGameObjectArray->AddInternalObject(module->m_idSelf, module, 0),
                  CGameObjectArray::SUCCESS);
        module->m_oidArea = sandbox.Area()->m_idSelf;
        Internal()->m_oidModule = module->m_idSelf;
        // The last module found is remembered, so an earlier answer has to be dropped before the
        // new id takes effect.
        Internal()->ClearLastModuleFound();
    }
    ~LockCommands() override {
        // The server forgets the module, both the id and the remembered result, before it is
        // deleted. In the other order a lookup could return freed memory.
        Internal()->m_oidModule = kLockCommandsNone;
        Internal()->ClearLastModuleFound();
        module->m_oidArea = kLockCommandsNone;
        // Taken out of the object array before the delete, so its id no longer leads to a dead
        // object.
        Internal()->m_pGameObjectArray->Delete(module->m_idSelf);
        delete module;
        // The sandbox is a member and is destroyed after this body, so its virtual machine is
        // still valid here.
        sandbox.m_cVirtualMachine.SetCommandImplementer(nullptr);
    }
    CServerQelAppInternal* Internal() { return sandbox.Internal(); }
    CQVVirtualMachineCommands* Commands() { return Internal()->m_pVirtualMachineCommands; }
    qeltest::CommandCall Call(int id, const std::vector<CommandArg>& args,
                              uint32_t caller = kLockCommandsNone) {
        return qeltest::CallCommand(Commands(), id, args, -1, caller, caller != kLockCommandsNone);
    }
    int Int(int id, const std::vector<CommandArg>& args) {
        // The command runs first and leaves its result on the stack for the pop below. A failed
        // command is reported with its number.
        EXPECT_EQ(Call(id, args).code, 0) << id;
        int value = -12345;
        EXPECT_TRUE(g_pVirtualMachine->StackPopInteger(&value)) << id;
        return value;
    }
    std::string String(int id, const std::vector<CommandArg>& args) {
        EXPECT_EQ(Call(id, args).code, 0) << id;
        CQelString value;
        EXPECT_TRUE(g_pVirtualMachine->StackPopString(&value)) << id;
        // The text is copied into the returned std::string before the local value is destroyed.
        return value.CStr();
    }
    uint32_t Object(int id, const std::vector<CommandArg>& args) {
        EXPECT_EQ(Call(id, args).code, 0) << id;
        uint32_t value = 12345;
        EXPECT_TRUE(g_pVirtualMachine->StackPopObject(&value)) << id;
        return value;
    }
    static ObjectArg O(const CGameObject* o) { return ObjectArg{static_cast<uint32_t>(o->m_idSelf)}; }
    CQVSTrigger* NewMine(float x, float y) {
        CQVSTrigger* mine = new CQVSTrigger();
        // This flag is what makes a trigger a mine. The tests also make triggers without it to
        // check that they are left alone.
        mine->m_bTrap = 1;
        mine->AddToArea(sandbox.Area(), x, y, 0.0f, 0);
        return mine;
    }
    // The ids of the area's object and mine lists equal to id.
    int Count(const CQelArrayList<uint64_t>& list, uint64_t id) {
        // Counting, and not just searching, shows when an object has been listed twice.
        int n = 0;
        for (int i = 0; i < list.m_nCount; ++i) {
            n += list[i] == id;
        }
        return n;
    }

    qeltest::CreatureSandbox sandbox;
    CQVSDoor* door = nullptr;
    CQVSPlaceable* placeable = nullptr;
    CQVSCreature* creature = nullptr;
    CQVSModule* module = nullptr;
};

TEST_F(LockCommands, LocksOfDoorsAndPlaceablesAndTheirFallbacks) {
    door->m_bLocked = 1;
    door->m_bKeyRequired = 1;
    door->m_sKeyName = "door_key";
    door->m_bLockable = 1;
    door->m_nCloseLockDC = 17;
    // The placeable gets a different difficulty and key name and keeps its lock flags off, so a
    // command that reads the wrong object gives a visibly wrong answer.
    placeable->m_nCloseLockDC = 9;
    placeable->m_sKeyName = "chest_key";
    const struct {
        int id;
        int onDoor, onPlaceable, onCreature;
    } cases[] = {{325, 1, 0, 0}, {537, 1, 0, 0}, {539, 1, 0, 0}, {541, 17, 9, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(Int(c.id, {O(door)}), c.onDoor) << c.id;
        EXPECT_EQ(Int(c.id, {O(placeable)}), c.onPlaceable) << c.id;
        // A creature has no lock, and it gives 0 just as the invalid object does.
        EXPECT_EQ(Int(c.id, {O(creature)}), c.onCreature) << c.id;
        EXPECT_EQ(Int(c.id, {ObjectArg{kLockCommandsNone}}), 0) << c.id;
    }
    // Compared with the door's own getter, so the test holds even if the door adjusts the stored
    // difficulty.
    EXPECT_EQ(Int(540, {O(door)}), door->GetOpenLockDC());
    EXPECT_EQ(String(538, {O(door)}), "door_key");
    EXPECT_EQ(String(538, {O(placeable)}), "chest_key");
    EXPECT_EQ(String(538, {O(creature)}), "");
    EXPECT_EQ(Call(324, {O(placeable), 1}).code, 0);
    EXPECT_EQ(placeable->m_bLocked, 1);
    // Locking something that has no lock is accepted and ignored, with no error code.
    EXPECT_EQ(Call(324, {O(creature), 1}).code, 0);
    // Open: a door whose open state is not 0, a placeable in animation 10075 only.
    door->m_nOpenState = 2;
    EXPECT_EQ(Int(443, {O(door)}), 1);
    // The neighbours on both sides show that the test is for equality and not for a range.
    for (int32_t animation : {10074, 10075, 10076}) {
        placeable->m_nAnimation = animation;
        EXPECT_EQ(Int(443, {O(placeable)}), animation == 10075 ? 1 : 0);
    }
    // The door starts in state 2 and is back at 0 as soon as the call returns, with no event to
    // wait for.
    EXPECT_EQ(Call(808, {O(door)}).code, 0);
    EXPECT_EQ(door->GetOpenState(), 0);
    EXPECT_EQ(Int(443, {O(door)}), 0);
}

TEST_F(LockCommands, MineInformationOfEachKindAndOfOtherObjects) {
    CQVSTrigger* mine = NewMine(10.0f, 5.0f);
    // The mine has type 3 and the door type 2, so mixing up the two kinds shows in the results.
    // They also keep their trap flags in different members, m_bTrap and m_bTrapFlag.
    mine->m_nTrapType = 3;
    mine->m_bTrapOneShot = 0;
    mine->m_bTrapFlagged = 1;
    mine->m_sKeyName = "mine_key";
    mine->m_oidCreator = creature->m_idSelf;
    door->m_bTrapFlag = 1;
    door->m_nTrapType = 2;
    door->m_bTrapRevealed = 1;
    placeable->m_bTrapDisarmable = 0;
    EXPECT_EQ(Int(551, {O(mine)}), 1);
    EXPECT_EQ(Int(551, {O(door)}), 1);
    EXPECT_EQ(Int(551, {O(placeable)}), 0);
    CQVSTrigger* plain = new CQVSTrigger();
    plain->AddToArea(sandbox.Area(), 12.0f, 5.0f, 0.0f, 0);
    EXPECT_EQ(Int(551, {O(plain)}), 0);
    EXPECT_EQ(Int(531, {O(mine)}), 3);
    EXPECT_EQ(Int(531, {O(door)}), 2);
    // -1 and not 0, because 0 is a real row of the trap table.
    EXPECT_EQ(Int(531, {O(creature)}), -1);
    EXPECT_EQ(Int(527, {O(creature)}), 0);
    EXPECT_EQ(Int(527, {O(placeable)}), 0);
    EXPECT_EQ(Int(527, {O(mine)}), 1);
    EXPECT_EQ(Int(530, {O(mine)}), 1);
    EXPECT_EQ(Int(530, {O(door)}), 1);
    EXPECT_EQ(Int(532, {O(mine)}), 0);
    EXPECT_EQ(Object(533, {O(mine)}), static_cast<uint32_t>(creature->m_idSelf));
    // The door is trapped but has no creator set, so the invalid id comes back.
    EXPECT_EQ(Object(533, {O(door)}), kLockCommandsNone);
    EXPECT_EQ(String(534, {O(mine)}), "mine_key");
    EXPECT_EQ(String(534, {O(creature)}), "");
    EXPECT_EQ(Int(535, {O(mine)}), mine->GetDisarmDC());
    EXPECT_EQ(Int(536, {O(door)}), door->GetDetectDC());
    door->m_nOwnerDemolitionsSkill = 4;
    mine->m_nOwnerDemolitionsSkill = 6;
    EXPECT_EQ(Int(793, {O(door)}), 4);
    EXPECT_EQ(Int(793, {O(mine)}), 6);
    EXPECT_EQ(Int(793, {O(creature)}), 0);
}

// The detected-by count counts duplicates; setting never adds one twice.
TEST_F(LockCommands, DetectedByCountsDuplicatesAndSettingAddsOnce) {
    CQVSTrigger* mine = NewMine(10.0f, 5.0f);
    // Added straight to the list, since the command would refuse the second copy.
    mine->m_lTrapDetectedBy.Add(creature->m_idSelf);
    mine->m_lTrapDetectedBy.Add(creature->m_idSelf);
    EXPECT_EQ(Int(529, {O(mine), O(creature)}), 2);
    // Returns 1 although the creature is already listed, and the count after it is still 2. The
    // result says that the creature is recorded, not that it was just added.
    EXPECT_EQ(Int(550, {O(mine), O(creature)}), 1);
    EXPECT_EQ(Int(529, {O(mine), O(creature)}), 2);
    EXPECT_EQ(Int(550, {O(door), O(creature)}), 1);
    EXPECT_EQ(Int(550, {O(door), O(creature)}), 1);
    EXPECT_EQ(Int(529, {O(door), O(creature)}), 1);
    // The detector has to be a creature; a placeable is turned down with 0 and not recorded.
    EXPECT_EQ(Int(550, {O(door), O(placeable)}), 0);
    EXPECT_EQ(Int(550, {O(creature), O(creature)}), 0);
    EXPECT_EQ(Int(529, {O(creature), O(creature)}), 0);
}

TEST_F(LockCommands, DisarmQueuesTheDisarmEventAndClearsADoorsTrap) {
    // Throws away what setting up the world may have queued, so the counts below belong to the
    // commands.
    sandbox.TakeEvents();
    CQVSTrigger* mine = NewMine(10.0f, 5.0f);
    const uint32_t caller = static_cast<uint32_t>(creature->m_idSelf);
    EXPECT_EQ(Call(555, {O(mine)}, caller).code, 0);
    std::vector<qeltest::SandboxEvent> events = sandbox.TakeEvents();
    // The disarm signal is queued ahead of the destroy event, so the mine can still react to it
    // before it is removed.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, CServerAIMaster::EVENT_SIGNAL_EVENT);
    EXPECT_EQ(events[0].scriptEventType, 24);
    EXPECT_EQ(events[0].target, mine->m_idSelf);
    EXPECT_EQ(events[0].caller, creature->m_idSelf);
    EXPECT_EQ(events[1].kind, CServerAIMaster::EVENT_DESTROY_OBJECT);
    // A trigger that is no mine, and an untrapped door: nothing.
    CQVSTrigger* plain = new CQVSTrigger();
    plain->AddToArea(sandbox.Area(), 12.0f, 5.0f, 0.0f, 0);
    EXPECT_EQ(Call(555, {O(plain)}, caller).code, 0);
    EXPECT_EQ(Call(555, {O(door)}, caller).code, 0);
    EXPECT_TRUE(sandbox.TakeEvents().empty());
    // A trapped door gets the disarm event only; on it the door is untrapped.
    door->m_bTrapFlag = 1;
    door->m_lTrapDetectedBy.Add(creature->m_idSelf);
    EXPECT_EQ(Call(555, {O(door)}, caller).code, 0);
    events = sandbox.TakeEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].scriptEventType, 24);
    CScriptEvent* event = new CScriptEvent();
    event->m_nType = 24;
    // The queued event was removed by TakeEvents, so an equal one is handed to the door directly.
    // The trap flag and the list of detectors are cleared here, in the handler, and not by the
    // command.
    door->EventHandler(CServerAIMaster::EVENT_SIGNAL_EVENT, creature->m_idSelf, event, 0, 0);
    EXPECT_EQ(door->m_bTrapFlag, 0);
    EXPECT_EQ(door->m_lTrapDetectedBy.m_nCount, 0);
    EXPECT_EQ(Int(551, {O(door)}), 0);
    // Detonating: a 1 ms fade and a destroy event.
    EXPECT_EQ(Call(857, {O(mine)}, caller).code, 0);
    EXPECT_EQ(mine->m_nFadeOutTime, 1);
    events = sandbox.TakeEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, CServerAIMaster::EVENT_DESTROY_OBJECT);
}

// A spawned mine enters the area's object list once and its mine list once.
TEST_F(LockCommands, SpawnMineLaysOneMineFromTheTrapTable) {
    CScriptLocation location;
    location.m_vPosition = Vector(15.0f, 5.0f, 0.0f);
    // Holds the address of location, so later changes to the position are seen by the next call.
    const StructArg at{CQVVirtualMachineCommands::STRUCTURE_LOCATION, &location};
    creature->m_pStats->m_nFactionId = 4;
    // Row 0 with bonuses 3 and 5 gives a detect value of 10 + 3 = 13 and a disarm value of 12 + 5
    // = 17.
    EXPECT_EQ(Call(788, {0, at, 3, 5, O(creature)}).code, 0);
    EXPECT_EQ(Call(788, {1, at, 0, 0, ObjectArg{kLockCommandsNone}}).code, 0);
    CQVSArea* area = sandbox.Area();
    // Must hold before the two entries are read. The mines are listed in the order they were laid.
    ASSERT_EQ(area->m_aTrapObjects.m_nCount, 2);
    CQVSTrigger* first = Internal()->GetTriggerByGameObjectID(area->m_aTrapObjects[0]);
    CQVSTrigger* second = Internal()->GetTriggerByGameObjectID(area->m_aTrapObjects[1]);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Count(area->m_aGameObjects, first->m_idSelf), 1);
    EXPECT_EQ(Count(area->m_aGameObjects, second->m_idSelf), 1);
    EXPECT_EQ(first->m_bTrap, 1);
    EXPECT_EQ(first->m_nTrapType, 0);
    EXPECT_EQ(first->m_nDetectDCMod, 13);
    EXPECT_EQ(first->m_nDisarmDCMod, 17);
    EXPECT_EQ(first->m_sScripts[CQVSTrigger::SCRIPT_TRAP_TRIGGERED], "k_trp_minor");
    EXPECT_EQ(first->m_sLocalizedName.m_dwStrRef, 42u);
    EXPECT_EQ(first->m_nFactionId, 4);
    EXPECT_EQ(first->m_oidCreator, creature->m_idSelf);
    EXPECT_EQ(first->m_nNumPoints, 4);
    EXPECT_FLOAT_EQ(first->m_vPosition.x, 15.0f);
    EXPECT_EQ(Int(551, {ObjectArg{static_cast<uint32_t>(first->m_idSelf)}}), 1);
    // Without a creator: faction 1, no demolitions skill; a missing name is 0.
    EXPECT_EQ(second->m_nFactionId, 1);
    EXPECT_EQ(second->m_nOwnerDemolitionsSkill, 0);
    EXPECT_EQ(second->m_sLocalizedName.m_dwStrRef, 0u);
    EXPECT_EQ(second->m_oidCreator, kLockCommandsNone);
    // A place that is no number lays nothing.
    location.m_vPosition.x = std::numeric_limits<float>::infinity();
    EXPECT_EQ(Call(788, {1, at, 0, 0, ObjectArg{kLockCommandsNone}}).code, 0);
    EXPECT_EQ(area->m_aTrapObjects.m_nCount, 2);
    // Restored, or the next call would be refused for its position and its bonuses would go
    // untested.
    location.m_vPosition.x = 15.0f;
    // Bonuses beyond any roll stay within reach of the difficulty shift.
    EXPECT_EQ(Call(788, {1, at, INT32_MAX, INT32_MIN, ObjectArg{kLockCommandsNone}}).code, 0);
    ASSERT_EQ(area->m_aTrapObjects.m_nCount, 3);
    CQVSTrigger* third = Internal()->GetTriggerByGameObjectID(area->m_aTrapObjects[2]);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->m_nDetectDCMod, 32767);
    EXPECT_EQ(third->m_nDisarmDCMod, -32767);
    EXPECT_GT(third->GetDetectDC(), 30000);
    // However low the stored value is, the resulting disarm difficulty is 1 and does not go
    // negative.
    EXPECT_EQ(third->GetDisarmDC(), 1);
}

TEST_F(LockCommands, PlaceableLightAndEmptyStacks) {
    EXPECT_EQ(Int(545, {O(creature)}), 0);
    // Setting the light on a creature is accepted without effect on the return code, and reading
    // it gives 0.
    EXPECT_EQ(Call(544, {O(creature), 1}).code, 0);
    const int ids[] = {325, 324, 537, 538, 539, 540, 541, 443, 808, 551, 527, 528, 529, 530, 531,
                       532, 533, 534, 535, 536, 550, 555, 788, 857, 793, 545, 544};
    for (int id : ids) {
        // The signature table is indexed by command number. The count includes optional arguments,
        // so the command is told to expect them all.
        const int argc = static_cast<int>(qeltest::ArgumentTypes(qeltest::CommandSignatures()[id]).size());
        // Calls CallCommand directly because the fixture's Call does not let a test state a count
        // that differs from what was pushed.
        EXPECT_EQ(qeltest::CallCommand(Commands(), id, {}, argc).code, CQVVirtualMachineCommands::kPopFailed)
            << id;
    }
}

}  // namespace
