/*
 * Checks the script commands that keep story state: global variables, the quest journal, the
 * module's world journal and local values on objects. GlobalCommands calls them by name through a
 * CommandHarness, while StoryCommands calls them by number in a sandbox that has a player and the
 * rules built by JournalRules. Arguments and results share one virtual machine stack, so a value
 * left there by one call can be popped by the next; tests that provoke failed or partial pops
 * clean up after them. Expected quest rewards and dates follow from the tables and the world time
 * set up before each test.
 */
#include <gtest/gtest.h>

#include <vector>

#include "CFactionManager.h"
#include "CGameObjectArray.h"
#include "CQVRules.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSFaction.h"
#include "CQVSJournal.h"
#include "CQVSModule.h"
#include "CQVSPlaceable.h"
#include "CQVVirtualMachineCommands.h"
#include "CScriptLocation.h"
#include "CServerQelAppInternal.h"
#include "CTwoDimArrays.h"
#include "CVirtualMachine.h"
#include "CommandHarness.h"
#include "CreatureSandbox.h"
#include "GffWriter.h"

namespace {

using qeltest::CommandArg;
using qeltest::CommandHarness;
using qeltest::ObjectArg;

// Stands for no object: as an argument it selects nothing, and as m_oidModule it leaves the server
// without a module.
const uint32_t kStoryCommandsNone = 0x7F000000;

// Global variables through the harness, whose machine holds the server's
// commands (locations cross the stack as engine structures).
class GlobalCommands : public ::testing::Test {
protected:
    GlobalCommands() {
        // Names have to be declared before the commands can store under them; setting an unknown
        // name does not create it.
        CQVGlobalVariableTable& g = harness.world->Internal()->m_cGlobalVariableTable;
        g.Declare("Flag", CQVGlobalVariableTable::TYPE_BOOLEAN);
        g.Declare("Count", CQVGlobalVariableTable::TYPE_NUMBER);
        g.Declare("Home", CQVGlobalVariableTable::TYPE_LOCATION);
        g.Declare("Title", CQVGlobalVariableTable::TYPE_STRING);
    }
    CQVGlobalVariableTable& Globals() { return harness.world->Internal()->m_cGlobalVariableTable; }
    CommandHarness harness;
};

TEST_F(GlobalCommands, NumbersClampOnOneSideOnly) {
    // The stored number is a signed byte. Incrementing clamps only at the top: 120 + 10 = 130
    // becomes 127, but -125 - 10 = -135 wraps to -135 + 256 = 121. Decrementing clamps only at the
    // bottom: -125 - 10 becomes -128, but 120 + 10 = 130 wraps to 130 - 256 = -126.
    const struct {
        const char* command;
        int start, amount, stored;
    } cases[] = {
        {"IncrementGlobalNumber", 120, 10, 127},  {"IncrementGlobalNumber", 5, 3, 8},
        {"IncrementGlobalNumber", -125, -10, 121},  // wraps: stored games rely on it
        {"DecrementGlobalNumber", -125, 10, -128}, {"DecrementGlobalNumber", 0, 1, -1},
        {"DecrementGlobalNumber", 120, -10, -126},  // wraps the other way
        {"IncrementGlobalNumber", 0, 2147483647, 127}, {"DecrementGlobalNumber", 0, 2147483647, -128},
    };
    for (const auto& c : cases) {
        harness.CallVoid("SetGlobalNumber", {std::string("Count"), c.start});
        // The lower-case name must reach the variable declared as "Count", since lookup ignores
        // case.
        harness.CallVoid(c.command, {std::string("count"), c.amount});
        EXPECT_EQ(harness.CallInt("GetGlobalNumber", {std::string("Count")}), c.stored)
            << c.command << " " << c.start << " " << c.amount;
    }
    // An unknown name starts from 0 and stores nothing.
    harness.CallVoid("IncrementGlobalNumber", {std::string("Missing"), 4});
    EXPECT_EQ(harness.CallInt("GetGlobalNumber", {std::string("Missing")}), 0);
    // SetGlobalNumber keeps the low byte; GetGlobalNumber sign-extends.
    harness.CallVoid("SetGlobalNumber", {std::string("Count"), 200});
    // 200 is 0xC8 in the low byte, which reads back as 200 - 256 = -56.
    EXPECT_EQ(harness.CallInt("GetGlobalNumber", {std::string("Count")}), -56);
    // The name is there but the amount is missing, so popping the amount fails.
    EXPECT_EQ(harness.Call("IncrementGlobalNumber", {std::string("Count")}).code, -2001);
}

TEST_F(GlobalCommands, BooleansStringsAndLocations) {
    harness.CallVoid("SetGlobalBoolean", {std::string("Flag"), 7});
    // A non-zero value such as 7 reads back as exactly 1.
    EXPECT_EQ(harness.CallInt("GetGlobalBoolean", {std::string("Flag")}), 1);
    harness.CallVoid("SetGlobalBoolean", {std::string("Flag"), 0});
    EXPECT_EQ(harness.CallInt("GetGlobalBoolean", {std::string("Flag")}), 0);
    EXPECT_EQ(harness.CallInt("GetGlobalBoolean", {std::string("Count")}), 0) << "another type";

    harness.CallVoid("SetGlobalString", {std::string("Title"), std::string("Captain")});
    EXPECT_EQ(harness.CallString("GetGlobalString", {std::string("title")}), "Captain");
    EXPECT_EQ(harness.CallString("GetGlobalString", {std::string("Missing")}), "");

    CScriptLocation home;
    home.m_vPosition = Vector(1.0f, 2.0f, 3.0f);
    home.m_vOrientation = Vector(0.0f, 1.0f, 0.0f);
    // Engine structure type 2 is the location; the same number has to be used to push, pop and
    // destroy it.
    harness.CallVoid("SetGlobalLocation", {std::string("Home"), qeltest::StructArg{2, &home}});
    // "Title" is declared, but as a string, so it must give the same zero location as the
    // undeclared "Missing".
    for (const char* name : {"Home", "Missing", "Title"}) {
        const qeltest::CommandCall call = harness.Call("GetGlobalLocation", {std::string(name)});
        ASSERT_EQ(call.code, 0);
        void* popped = nullptr;
        ASSERT_TRUE(g_pVirtualMachine->StackPopEngineStructure(2, &popped));
        const auto* got = static_cast<CScriptLocation*>(popped);
        const bool known = std::string(name) == "Home";
        EXPECT_EQ(got->m_vPosition.y, known ? 2.0f : 0.0f) << name;
        EXPECT_EQ(got->m_vOrientation.x, 0.0f) << name << ": the zero location has no facing either";
        EXPECT_EQ(got->m_vOrientation.y, known ? 1.0f : 0.0f) << name;
        // The pop hands the structure over to the test, so each pass destroys it once its last
        // field has been read.
        harness.Commands()->DestroyGameDefinedStructure(2, popped);
    }
    // The global-variable commands answer a failed pop of the name as a
    // failed push; the location's own pop failure is a failed pop.
    for (const char* command : {"GetGlobalBoolean", "SetGlobalBoolean", "GetGlobalNumber", "SetGlobalNumber",
                                "GetGlobalString", "SetGlobalString", "GetGlobalLocation", "SetGlobalLocation"}) {
        // Without this, a value left by an earlier call could be popped as the name and hide the
        // failure.
        harness.ClearStack();
        EXPECT_EQ(harness.Call(command, {}, 0).code, -2000) << command;
    }
    harness.ClearStack();
    // The name pops, but the integer 5 is not an engine structure, so the location's pop fails.
    // The stack is cleared afterwards because the refused integer may still be on it.
    EXPECT_EQ(harness.Call("SetGlobalLocation", {std::string("Home"), 5}).code, -2001);
    harness.ClearStack();
}

// Journal, world journal and local values over a sandbox with a player.
qeltest::SandboxRules JournalRules() {
    qeltest::SandboxRules rules = qeltest::DefaultCreatureRules();
    qeltest::TwoDATable& repute = rules.tables["Repute"];
    repute.columns = {"LABEL", "F1", "F2"};
    repute.rowLabels = {"0", "1", "2"};
    repute.cells = {{"player", "100", "100"}, {"hostile_1", "100", "100"}, {"friendly_1", "100", "100"}};
    qeltest::TwoDATable& plot = rules.tables["Plot"];
    plot.columns = {"Label", "XP"};
    plot.rowLabels = {"0", "1"};
    plot.cells = {{"none", "0"}, {"main", "400"}};
    rules.files["Global.jrl"] = qeltest::WriteGffBytes("JRL ", [](CResGFF& gff, CResStruct& top) {
        CResList categories;
        gff.AddList(&categories, &top, "Categories");
        for (const char* tag : {"Q_Main", "q_side"}) {
            CResStruct category;
            // An element is added to its list first, because that call sets up the struct the
            // field writes then go through.
            gff.AddListElement(&category, &categories, 0);
            gff.WriteFieldCQelString(&category, CQelString(tag), "Tag");
            // Q_Main gets 750 and q_side 20. Command 384 returns this figure; it plays no part in
            // the reward for reaching an entry.
            gff.WriteFieldDWORD(&category, tag[0] == 'Q' ? 750 : 20, "XP");
            gff.WriteFieldINT(&category, 1, "PlotIndex");
            CResList entries;
            gff.AddList(&entries, &category, "EntryList");
            for (uint32_t id : {10u, 20u, 30u}) {
                CResStruct entry;
                gff.AddListElement(&entry, &entries, 0);
                gff.WriteFieldDWORD(&entry, id, "ID");
                gff.WriteFieldFLOAT(&entry, id == 20 ? 0.5f : 0.0f, "XP_Percentage");
            }
        }
    });
    return rules;
}

class StoryCommands : public ::testing::Test {
protected:
    // The sandbox is built before the body runs, because the table loads go through g_pRules and
    // need the tables from JournalRules. Day 4 and time 5000, set here, are the stamps the tests
    // expect on new journal entries.
    StoryCommands() : sandbox(JournalRules()) {
        g_pRules->m_p2DArrays->Load2DArrays_Repute();
        g_pRules->m_p2DArrays->Load2DArrays_PlotXP();
        sandbox.Internal()->m_pFactionManager->LoadFactions(0);
        pc = sandbox.NewCreature(sandbox.Area(), 1.0f, 1.0f);
        sandbox.MakePlayer(pc->m_idSelf);
        sandbox.SetWorldTime(4, 5000);
        savedStatus = g_cServerQelAppServices.UpdateStatus;
        // The service is a plain function pointer, so the lambda can capture nothing and has to
        // record into a static vector. That vector outlives each test and is therefore cleared
        // here, and the previous pointer is kept so the destructor can put it back.
        g_cServerQelAppServices.UpdateStatus = [](uint8_t code, int value) { s_status.push_back({code, value}); };
        s_status.clear();
    }
    ~StoryCommands() override { g_cServerQelAppServices.UpdateStatus = savedStatus; }

    // argc is the argument count announced to the command and may differ from the number pushed:
    // one quest test pushes three and announces 2, which leaves one on the stack.
    qeltest::CommandCall Call(int id, const std::vector<CommandArg>& args, int argc = -1) {
        return qeltest::CallCommand(sandbox.Internal()->m_pVirtualMachineCommands, id, args, argc);
    }
    int Int(int id, const std::vector<CommandArg>& args) {
        EXPECT_EQ(Call(id, args).code, 0) << id;
        // An unlikely starting value keeps a failed pop from passing as a real result of 0.
        int value = -12345;
        EXPECT_TRUE(g_pVirtualMachine->StackPopInteger(&value)) << id;
        return value;
    }
    CQVSJournal* Journal() { return pc->GetJournal(); }
    // A module entered into the object table as a module load enters it;
    // current makes it the server's module.
    CQVSModule* AddModule(int current) {
        CQVSModule* module = new CQVSModule(CQelString("storymod"), 0);
        uint64_t id = module->m_idSelf;
        EXPECT_EQ(sandbox.Internal()->m_pGameObjectArray->AddInternalObject(id, module, 0), CGameObjectArray::SUCCESS);
        if (current) {
            sandbox.Internal()->m_oidModule = id;
            // Has to follow the change of m_oidModule, so that an earlier module lookup is not
            // answered again.
            sandbox.Internal()->ClearLastModuleFound();
        }
        return module;
    }
    // Undoes AddModule for current and non-current modules alike. The server's reference goes
    // first, then the table entry, and the object is deleted last, so nothing can look up a freed
    // module. A test that adds a module calls this itself, as the fixture's destructor does not.
    void RemoveModule(CQVSModule* module) {
        sandbox.Internal()->m_oidModule = kStoryCommandsNone;
        sandbox.Internal()->ClearLastModuleFound();
        sandbox.Internal()->m_pGameObjectArray->Delete(module->m_idSelf);
        delete module;
    }
    // Script arguments carry 32-bit object ids, so the wider m_idSelf is narrowed.
    static ObjectArg O(const CGameObject* o) { return ObjectArg{static_cast<uint32_t>(o->m_idSelf)}; }

    struct Status {
        uint8_t code;
        int value;
    };
    static std::vector<Status> s_status;
    qeltest::CreatureSandbox sandbox;
    CQVSCreature* pc = nullptr;
    void (*savedStatus)(uint8_t, int) = nullptr;
};

std::vector<StoryCommands::Status> StoryCommands::s_status;

TEST_F(StoryCommands, QuestEntriesMoveForwardUnlessOverridden) {
    ASSERT_NE(Journal(), nullptr);
    // Command 367 sets a quest's state, 369 reads it and 368 removes the quest. The tag is written
    // in different cases on purpose, since these commands ignore case.
    EXPECT_EQ(Call(367, {std::string("q_main"), 30}).code, 0);
    EXPECT_EQ(Int(369, {std::string("Q_MAIN")}), 30);
    // This pointer is read again after later calls, which relies on them updating the entry in
    // place. No other quest is added until the last of those reads is done.
    const SJournalEntry* entry = Journal()->Find(CQelString("q_main"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->m_nDate, 4u);
    EXPECT_EQ(entry->m_nTime, 5000u);

    sandbox.SetWorldTime(5, 100);
    Call(367, {std::string("q_main"), 20});
    EXPECT_EQ(Int(369, {std::string("q_main")}), 30) << "a lower state does nothing";
    // A refused state must leave the date alone too: the world is at day 5 by now, yet the entry
    // still says 4.
    EXPECT_EQ(entry->m_nDate, 4u);
    Call(367, {std::string("q_main"), 20, 1});
    EXPECT_EQ(Int(369, {std::string("q_main")}), 20) << "unless override is set";
    EXPECT_EQ(entry->m_nDate, 5u);
    EXPECT_EQ(entry->m_nTime, 100u);
    // The third argument is popped only when passed.
    Call(367, {std::string("q_side"), -10, 1}, 2);
    // Three values were pushed but only 2 announced, so one has to remain. Popping it also keeps
    // it from getting into the calls that follow.
    int leftover = 0;
    EXPECT_TRUE(g_pVirtualMachine->StackPopInteger(&leftover));
    EXPECT_EQ(Int(369, {std::string("q_side")}), 10) << "a negative state acts as positive";
    Call(367, {std::string("q_side"), -10});
    EXPECT_EQ(Int(369, {std::string("q_side")}), 10) << "and counts as that state";

    Call(368, {std::string("Q_Side")});
    // A removed quest reads as 0, just like one that was never set.
    EXPECT_EQ(Int(369, {std::string("q_side")}), 0);
    EXPECT_EQ(Int(369, {std::string("unknown")}), 0);
    EXPECT_EQ(Call(367, {std::string("x")}).code, -2001);
}

TEST_F(StoryCommands, QuestExperienceIsSharedOncePerCall) {
    CQVPartyTable& party = sandbox.Internal()->m_cPartyTable;
    // Rewards are measured against the starting pool, so its initial value does not matter.
    const int32_t pool = party.m_nExperiencePool;
    Call(367, {std::string("q_main"), 10});
    EXPECT_EQ(party.m_nExperiencePool, pool) << "a state worth nothing";
    EXPECT_TRUE(s_status.empty());
    Call(367, {std::string("q_main"), 20});
    // Entry 20 carries half of the plot's 400, hence 200, and the same amount is reported once
    // through UpdateStatus.
    EXPECT_EQ(party.m_nExperiencePool, pool + 200);
    ASSERT_EQ(s_status.size(), 1u);
    EXPECT_EQ(s_status[0].code, 2);
    EXPECT_EQ(s_status[0].value, 200);
    Call(367, {std::string("q_main"), 20});
    EXPECT_EQ(party.m_nExperiencePool, pool + 200) << "skipped: the quest is already there";
    Call(367, {std::string("q_main"), 20, 1});
    // Override sets state 20 a second time and pays again: 200 + 200 = 400 over the starting pool.
    EXPECT_EQ(party.m_nExperiencePool, pool + 400) << "each call that sets the state gives it again";
}

TEST_F(StoryCommands, QuestExperienceOfTheDefinitionIsCaseSensitive) {
    EXPECT_EQ(Int(384, {std::string("Q_Main")}), 750);
    // The tag must match the definition exactly here, unlike the journal commands, which find the
    // same quest under either spelling.
    EXPECT_EQ(Int(384, {std::string("q_main")}), 0);
    EXPECT_EQ(Int(384, {std::string("q_side")}), 20);
    EXPECT_EQ(Int(384, {std::string("")}), 0);
    // A null first argument gives 0 even for a tag that exists.
    EXPECT_EQ(CQVSJournal::GetCategoryExperience(nullptr, CQelString("Q_Main")), 0);
}

TEST_F(StoryCommands, JournalPictureSetsLocalsOfTheChosenCreatures) {
    CQVSFaction* faction = sandbox.Internal()->m_pFactionManager->GetFaction(1);
    CQVSCreature* mate = sandbox.NewCreature(sandbox.Area(), 2.0f, 1.0f);
    CQVSCreature* other = sandbox.NewCreature(sandbox.Area(), 3.0f, 1.0f);
    faction->AddMember(pc->m_idSelf, 1);
    faction->AddMember(mate->m_idSelf, 1);
    // The local's name is a fixed prefix with the quest tag appended directly, with no separator.
    const CQelString name("VQ_JOURNAL_PICTUREq_main");
    // With both trailing flags at 0 only the named creature is set; the first flag widens this to
    // its faction and the second selects the players' creatures instead.
    Call(678, {std::string("q_main"), O(mate), 7, 0, 0});
    EXPECT_EQ(mate->m_ScriptVars.GetInt(name), 7);
    EXPECT_EQ(pc->m_ScriptVars.GetInt(name), 0);
    Call(678, {std::string("q_main"), O(mate), 8, 1, 0});
    EXPECT_EQ(pc->m_ScriptVars.GetInt(name), 8) << "the creature's faction";
    EXPECT_EQ(other->m_ScriptVars.GetInt(name), 0);
    // The player flag works without a valid object. mate is not a player's creature, so it keeps
    // the 8 from the call before.
    Call(678, {std::string("q_main"), ObjectArg{kStoryCommandsNone}, 9, 0, 1});
    EXPECT_EQ(pc->m_ScriptVars.GetInt(name), 9) << "every player's creature";
    EXPECT_EQ(mate->m_ScriptVars.GetInt(name), 8);
}

TEST_F(StoryCommands, WorldJournalNeedsAModule) {
    Call(669, {3, std::string("a"), std::string("b")});  // no module: nothing, no failure
    CQVSModule* module = AddModule(1);
    Call(669, {3, std::string("first"), std::string("second")});
    // Command 670 takes two numbers where 669 takes an id and two texts, yet its entry goes into
    // the same list, which makes the count below 3.
    Call(670, {40, 41});
    Call(669, {4, std::string("x"), std::string("y")});
    ASSERT_EQ(module->m_aWorldJournal.m_nCount, 3);
    EXPECT_EQ(module->m_aWorldJournal[0].m_nCalendarDay, 4u);
    EXPECT_EQ(module->m_aWorldJournal[0].m_nTimeOfDay, 5000u);
    EXPECT_STREQ(module->m_aWorldJournal[0].m_sSecond.CStr(), "second");
    // 673 removes by the id given to 669, and 674 by the first number given to 670. Each takes one
    // of the three entries, so only id 4 is left.
    Call(673, {3});
    Call(674, {40});
    ASSERT_EQ(module->m_aWorldJournal.m_nCount, 1);
    EXPECT_EQ(module->m_aWorldJournal[0].m_nId, 4);
    EXPECT_EQ(Call(672, {}).code, 0);
    EXPECT_EQ(module->m_aWorldJournal.m_nCount, 0);
    RemoveModule(module);
}

TEST_F(StoryCommands, LocalValuesOfObjectsAreasAndTheModule) {
    CQVSPlaceable* chest = new CQVSPlaceable();
    chest->AddToArea(sandbox.Area(), Vector(3.0f, 3.0f, 0.0f), 0);
    // The module is in the object table but is not the server's current one, so the commands have
    // to find it by its id.
    CQVSModule* module = AddModule(0);
    // Each owner is paired with its own variable table, so a value can be checked both through the
    // commands and where it is stored. The module keeps its table under a different member name.
    const struct {
        const char* what;
        CQVVarTable* table;
        uint32_t id;
    } owners[] = {
        {"creature", &pc->m_LocalVars, static_cast<uint32_t>(pc->m_idSelf)},
        {"placeable", &chest->m_LocalVars, static_cast<uint32_t>(chest->m_idSelf)},
        {"area", &sandbox.Area()->m_LocalVars, static_cast<uint32_t>(sandbox.Area()->m_idSelf)},
        {"module", &module->m_cVarTable, static_cast<uint32_t>(module->m_idSelf)},
    };
    for (const auto& o : owners) {
        Call(680, {ObjectArg{o.id}, 5, 1});
        // Boolean 5 is read as its masked bit, 1 << 5 = 32, and not as 1, so scripts may only test
        // it for non-zero.
        EXPECT_EQ(Int(679, {ObjectArg{o.id}, 5}), 32) << o.what << ": the bit's own value";
        EXPECT_EQ(o.table->GetLocalBoolean(5), 32) << o.what;
        Call(680, {ObjectArg{o.id}, 5, 0});
        EXPECT_EQ(Int(679, {ObjectArg{o.id}, 5}), 0) << o.what;

        Call(682, {ObjectArg{o.id}, 0, 100});
        // A value outside a signed byte, such as 200 or -129, is dropped and the old 100 stays; it
        // is neither clamped nor wrapped.
        Call(682, {ObjectArg{o.id}, 0, 200});
        EXPECT_EQ(Int(681, {ObjectArg{o.id}, 0}), 100) << o.what << ": 200 is out of range";
        Call(682, {ObjectArg{o.id}, 0, -129});
        EXPECT_EQ(Int(681, {ObjectArg{o.id}, 0}), 100) << o.what;
        Call(682, {ObjectArg{o.id}, 0, -1});
        // -1 is accepted and stored as the byte 0xFF, which reads back unsigned as 255. Global
        // numbers differ here, as they are sign-extended on reading.
        EXPECT_EQ(Int(681, {ObjectArg{o.id}, 0}), 255) << o.what;
        EXPECT_EQ(o.table->GetLocalNumber(0), 255) << o.what;
    }
    // Without an object the setter does nothing and both getters answer 0, still with a success
    // code.
    Call(680, {ObjectArg{kStoryCommandsNone}, 5, 1});
    EXPECT_EQ(Int(679, {ObjectArg{kStoryCommandsNone}, 5}), 0);
    EXPECT_EQ(Int(681, {ObjectArg{kStoryCommandsNone}, 0}), 0);
    // The object and the index are present but the value is missing, so its pop fails.
    EXPECT_EQ(Call(682, {O(pc), 0}).code, -2001);
    RemoveModule(module);
}

}  // namespace
