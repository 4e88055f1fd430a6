/*
 * These tests drive script commands by number through a harness and judge them by result code,
 * stack height and the values left on the stack. One group covers the command table itself,
 * scripts that reach it through the command opcode, and the warnings that failing scripts leave.
 * The other covers the engine structures a script can hold, by number: 0 effect, 1 event, 2
 * location, 3 talent. Values travel over the stack of the global g_pVirtualMachine, so a test that
 * counts stack cells must account for what it pushed itself.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <set>

#include "CGameEffect.h"
#include "CQVVirtualMachineCommands.h"
#include "CResGFF.h"
#include "CScriptEvent.h"
#include "CScriptLocation.h"
#include "CScriptTalent.h"
#include "CServerAIMaster.h"
#include "CServerQelAppInternal.h"
#include "CVirtualMachine.h"
#include "CVirtualMachineInternal.h"
#include "CommandHarness.h"
#include "GffRoundTrip.h"
#include "ScriptSource.h"
#include "TempDir.h"
#include "WarningsLog.h"

namespace {

using qeltest::CommandHarness;
using qeltest::CommandSignature;
using qeltest::CommandSignatures;

// GoogleTest builds a new fixture object for each test, so each one starts with its own harness.
class CommandDispatchTest : public ::testing::Test {
protected:
    CommandHarness harness;
};

TEST_F(CommandDispatchTest, IdsOutsideTheTableAreNoCommandAndTouchNothing) {
    // This single int is a marker: a refused id must leave the height at 1, neither popping it nor
    // pushing a result.
    g_pVirtualMachine->StackPushInteger(4);
    // 877 is the first id past the table, whose ids run from 0 to 876. The last entry is the
    // lowest int, written as a subtraction because 2147483648 does not fit an int literal.
    for (int id : {-1, 877, 878, 65535, -2147483647 - 1}) {
        const qeltest::CommandCall call = harness.Call(id, {}, 1);
        EXPECT_EQ(call.code, CQVVirtualMachineCommands::kNoSuchCommand) << id;
        EXPECT_EQ(call.heightAfter, 1) << id;
    }
}

TEST_F(CommandDispatchTest, TheTableHoldsExactlyTheBuiltRowsOfTheDataFile) {
    const auto& rows = CommandSignatures();
    ASSERT_EQ(rows.size(), 877u);
    int mainCount = 0;
    int minigame = 0;
    int built = 0;
    for (const CommandSignature& row : rows) {
        // The pointer difference is the row's index, so this requires ids to run from 0 without
        // gaps and in order.
        EXPECT_EQ(row.id, &row - &rows[0]);
        (row.minigame ? minigame : mainCount) += 1;
        built += row.built;
        // A handler must be stored exactly when the row is marked built; a mismatch in either
        // direction fails.
        const bool stored = harness.Commands()->GetHandler(row.id) != nullptr;
        EXPECT_EQ(stored, row.built) << row.id << " " << row.name;
        if (!row.built) {
            // Not yet built: no such command until its family lands.
            EXPECT_EQ(harness.Call(row.id, {}, 0).code, CQVVirtualMachineCommands::kNoSuchCommand) << row.name;
        }
        if (row.minigame) {
            // The range 520 to 825 spans 306 ids but there are 103 minigame rows, so main rows lie
            // in it too. Being in the range does not make a row a minigame one.
            EXPECT_GE(row.id, 520) << row.name;
            EXPECT_LE(row.id, 825) << row.name;
        }
    }
    // The two counts add up to the 877 rows, 774 + 103, so moving a row from one side to the other
    // fails both checks.
    EXPECT_EQ(mainCount, 774);
    EXPECT_EQ(minigame, 103);
    std::set<std::string> names;
    for (const CommandSignature& row : rows) {
        // insert reports false in second when the name is already in the set, which names the
        // duplicate at its second appearance.
        EXPECT_TRUE(names.insert(row.name).second) << "name used twice: " << row.name;
    }
    // Once every family has landed, every id dispatches.
    if (built == 877) {
        for (int id = 0; id < 877; ++id) {
            EXPECT_NE(harness.Commands()->GetHandler(id), nullptr) << id;
        }
    }
    std::printf("commands built: %d of 877\n", built);
}

TEST_F(CommandDispatchTest, RebuildingTheTableKeepsIt) {
    CQVVirtualMachineCommands* commands = harness.Commands();
    // The harness already has a filled table, so this builds it a second time over the existing
    // one.
    commands->InitializeCommands();
    g_pVirtualMachine->StackPushInteger(5);
    EXPECT_EQ(commands->ExecuteCommand(0, 1), 0) << "id 0 pops the int and pushes a random number";
    // Starting at -1 makes the lower bound check below fail if the pop never wrote a value.
    int value = -1;
    EXPECT_TRUE(g_pVirtualMachine->StackPopInteger(&value));
    EXPECT_GE(value, 0);
    EXPECT_LT(value, 5);
}

TEST_F(CommandDispatchTest, ScriptsRunAreListedForTheAIMaster) {
    CServerAIMaster* master = harness.world->Internal()->m_pServerAIMaster;
    // The text is emptied first so that the exact comparison sees only the three calls below.
    master->m_sUpdateDiagnosticText = "";
    harness.Commands()->RunScriptCallback("k_open");
    harness.Commands()->RunScriptCallback("");
    harness.Commands()->RunScriptCallback("k_close");
    // Each name is followed by a comma, including the last. The empty name adds nothing, not even
    // a comma.
    EXPECT_STREQ(master->m_sUpdateDiagnosticText.CStr(), "k_open,k_close,");
}

TEST_F(CommandDispatchTest, ScriptsCallLanguageCommandsThroughTheCommandOpcode) {
    // Arguments are pushed last to first, so the first argument ends on top: 2, 1, then the string
    // for GetSubString, and z, y, x for Vector.
    qeltest::ScriptSource source;
    // GetSubString(IntToString(12345), 1, 2) read back as an int, plus
    // Random(1), plus AngleFromVector(Vector(0, -1, 0)) as an int.
    ASSERT_TRUE(source.PutSource("langcalls",
                                 "CONST.I 2\nCONST.I 1\nCONST.I 12345\nACTION IntToString 1\n"
                                 "ACTION GetSubString 3\nACTION StringConvertToInt 1\n"
                                 "CONST.I 1\nACTION Random 1\nADD.II\n"
                                 "CONST.F 0.0\nCONST.F -1.0\nCONST.F 0.0\nACTION Vector 3\n"
                                 "ACTION AngleFromVector 1\nACTION FloatToInt 1\nADD.II\nRETN"));
    EXPECT_EQ(g_pVirtualMachine->RunScript("langcalls", 0x7F000000, 0), 1);
    int type = 0;
    intptr_t value = 0;
    ASSERT_EQ(g_pVirtualMachine->GetRunScriptReturnValue(&type, &value), 1);
    // Characters 1 and 2 of "12345", counted from 0, are "23"; Random(1) can only give 0; the
    // vector (0, -1, 0) points at 270 degrees. The sum is 293.
    EXPECT_EQ(value, 23 + 0 + 270);
    // A command that does not exist yet stops the script.
    ASSERT_TRUE(source.PutSource("missing", "CONST.I 1\nCMD 93 0\nRETN"));
    EXPECT_EQ(g_pVirtualMachine->RunScript("missing", 0x7F000000, 0), 0);
}

// A failing script leaves one line in the warnings log for each script
// however often it fails: its compiled file, the failing instruction's
// offset and the error with what it means.
TEST_F(CommandDispatchTest, FailingScriptsAreLoggedOncePerScriptAndError) {
    qeltest::IsolatedEnvironment env;
    qeltest::ScriptSource source;
    ASSERT_TRUE(source.PutSource("k_divide", "CONST.I 1\nCONST.I 0\nDIV.II\nRETN"));
    ASSERT_TRUE(source.PutSource("k_nostack", "CONST.I 1\nADD\nRETN"));
    ASSERT_TRUE(source.PutSource("k_outside", "JMP 500\nRETN"));
    // Three rounds of three failing scripts make nine failures, but the log may hold only three
    // lines, in the order of the first failures.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(g_pVirtualMachine->RunScript("k_divide", 0x7F000000, 0), 0);
        EXPECT_EQ(g_pVirtualMachine->RunScript("k_nostack", 0x7F000000, 0), 0);
        EXPECT_EQ(g_pVirtualMachine->RunScript("k_outside", 0x7F000000, 0), 0);
    }
    // The text stops before the line number, so edits that move the logging code do not break the
    // comparison.
    const std::string where = " (game/servercore/commands/CQVVirtualMachineCommands.cpp, line ";
    const std::string log = qeltest::ReadWarningsLog();
    // Offset 12 is the division itself: the two constants before it take 6 bytes each.
    const std::string divide =
        "Warning: In the game data file \"k_divide.jcs\" at instruction offset 12: the script stopped with error "
        "-105: it divided by zero; what it was to do after that is not done" + where;
    const std::string nostack =
        "Warning: In the game data file \"k_nostack.jcs\" at instruction offset 6: the script stopped with error "
        "-100: an instruction took more values than the stack held; what it was to do after that is not done" +
        where;
    // The jump sits at offset 0, yet the reported offset is 500, the place it leads to.
    const std::string outside =
        "Warning: In the game data file \"k_outside.jcs\" at instruction offset 500: the script stopped with error "
        "-107: a jump, call or instruction leads outside the script's code (the file may be cut short); what it "
        "was to do after that is not done" + where;
    // rfind with position 0 can match only at the very start, so this is a starts-with test.
    ASSERT_EQ(log.rfind(divide, 0), 0u) << log;
    // If there were no newline, npos + 1 would wrap to 0 and the comparison would run against the
    // first line and fail.
    const size_t second = log.find('\n') + 1;
    EXPECT_EQ(log.compare(second, nostack.size(), nostack), 0) << log;
    const size_t third = log.find('\n', second) + 1;
    EXPECT_EQ(log.compare(third, outside.size(), outside), 0) << log;
    // The third line's newline must be the log's last character, which rules out a fourth line.
    EXPECT_EQ(log.find('\n', third) + 1, log.size()) << log;
}

// Engine structures as the script stack handles them.
class EngineStructureTest : public CommandDispatchTest {
protected:
    CQVVirtualMachineCommands& C() { return *harness.Commands(); }
};

TEST_F(EngineStructureTest, AnEffectCopyKeepsItsIdAndTwoNewEffectsDiffer) {
    CGameEffect source(1);
    source.m_nType = 38;
    source.SetInteger(2, 9);
    source.SetString(0, "text");
    // The copy belongs to the caller, who has to hand it back to DestroyGameDefinedStructure with
    // the same structure number.
    auto* copy = static_cast<CGameEffect*>(C().CopyGameDefinedStructure(0, &source));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->m_nID, source.m_nID);
    EXPECT_EQ(copy->m_nType, 38);
    EXPECT_EQ(copy->GetInteger(2), 9);
    EXPECT_STREQ(copy->GetString(0).CStr(), "text");
    EXPECT_TRUE(C().GetEqualGameDefinedStructure(0, copy, &source));
    CGameEffect other(1);
    CGameEffect another(1);
    // Both effects are built alike and still compare unequal, so equal contents are not enough for
    // effects.
    EXPECT_FALSE(C().GetEqualGameDefinedStructure(0, &other, &another));
    C().DestroyGameDefinedStructure(0, copy);
    auto* fresh = static_cast<CGameEffect*>(C().CopyGameDefinedStructure(0, nullptr));
    EXPECT_EQ(fresh->m_nID, 0u) << "copying nothing makes a default effect without an id";
    EXPECT_EQ(fresh->m_nSpellId, -1);
    C().DestroyGameDefinedStructure(0, fresh);
}

TEST_F(EngineStructureTest, LocationsDifferingOnlyInOrientationAreUnequal) {
    CScriptLocation a;
    CScriptLocation b;
    a.m_vPosition = b.m_vPosition = Vector(1.0f, 2.0f, 3.0f);
    a.m_vOrientation = Vector(1.0f, 0.0f, 0.0f);
    b.m_vOrientation = Vector(1.0f, 0.0f, 0.0f);
    EXPECT_TRUE(C().GetEqualGameDefinedStructure(2, &a, &b));
    // A difference of 0.0001 in one component is enough, so the comparison allows no tolerance of
    // that size.
    b.m_vOrientation.z = 0.0001f;
    EXPECT_FALSE(C().GetEqualGameDefinedStructure(2, &a, &b));
}

TEST_F(EngineStructureTest, EventsAndTalentsCompareByContent) {
    CScriptEvent e1;
    e1.m_nType = 1;
    e1.SetInteger(0, 3);
    auto* e2 = static_cast<CScriptEvent*>(C().CopyGameDefinedStructure(1, &e1));
    e2->m_nType = 2;
    // The types now differ, 2 against 1, and the events still count as equal: m_nType takes no
    // part in comparing events.
    EXPECT_TRUE(C().GetEqualGameDefinedStructure(1, &e1, e2));
    C().DestroyGameDefinedStructure(1, e2);
    CScriptTalent t1;
    t1.m_nType = 1;
    t1.m_nId = 4;
    auto* t2 = static_cast<CScriptTalent*>(C().CopyGameDefinedStructure(3, &t1));
    EXPECT_TRUE(C().GetEqualGameDefinedStructure(3, &t1, t2));
    t2->m_nId = 5;
    EXPECT_FALSE(C().GetEqualGameDefinedStructure(3, &t1, t2));
    C().DestroyGameDefinedStructure(3, t2);
    // Numbers 4 to 9 have no structure behind them. Creating and copying give null, and even the
    // same pointer on both sides compares unequal.
    for (int number = 4; number <= 9; ++number) {
        EXPECT_EQ(C().CreateGameDefinedStructure(number), nullptr) << number;
        EXPECT_EQ(C().CopyGameDefinedStructure(number, &t1), nullptr) << number;
        EXPECT_FALSE(C().GetEqualGameDefinedStructure(number, &t1, &t1)) << number;
    }
}

TEST_F(EngineStructureTest, ASavedStackCarriesEachStructureInItsOwnStruct) {
    CVirtualMachineStack& stack = g_pVirtualMachine->GetInternal()->m_cRunTimeStack;
    CScriptLocation location;
    location.m_vPosition = Vector(4.0f, 5.0f, 6.0f);
    location.m_vOrientation = Vector(0.0f, 1.0f, 0.0f);
    CScriptEvent event;
    event.m_nType = 9;
    event.SetString(0, "said");
    CGameEffect effect(1);
    effect.m_nType = 12;
    CScriptTalent talent;
    talent.m_nType = 2;
    talent.m_nId = 7;
    // The push order fixes the cell indexes read back below: location 0, event 1, effect 2, talent
    // 3.
    ASSERT_TRUE(g_pVirtualMachine->StackPushEngineStructure(2, &location));
    ASSERT_TRUE(g_pVirtualMachine->StackPushEngineStructure(1, &event));
    ASSERT_TRUE(g_pVirtualMachine->StackPushEngineStructure(0, &effect));
    ASSERT_TRUE(g_pVirtualMachine->StackPushEngineStructure(3, &talent));
    qeltest::RoundTripGff(
        "STK ", [&](CResGFF& gff, CResStruct& top) { ASSERT_EQ(stack.SaveStack(&gff, &top), 1); },
        [&](CResGFF& gff, CResStruct& top) {
            CResList list;
            ASSERT_TRUE(gff.GetList(&list, &top, "Stack"));
            CResStruct cell;
            ASSERT_TRUE(gff.GetListElement(&cell, &list, 0));
            int found = 0;
            EXPECT_EQ(gff.ReadFieldCHAR(&cell, "Type", found), 18);
            CResStruct inner;
            ASSERT_TRUE(gff.GetStructFromStruct(&inner, &cell, "GameDefinedStrct"));
            // The inner struct's type is the number the location was pushed with, 2.
            EXPECT_EQ(gff.GetElementType(&inner), 2u);

            CVirtualMachineStack loaded;
            loaded.m_pVMachine = g_pVirtualMachine->GetInternal();
            ASSERT_EQ(loaded.LoadStack(&gff, &top), 1);
            ASSERT_EQ(loaded.GetStackPointer(), 4);
            EXPECT_TRUE(C().GetEqualGameDefinedStructure(2, loaded.GetStructure(0), &location));
            EXPECT_TRUE(C().GetEqualGameDefinedStructure(1, loaded.GetStructure(1), &event));
            // Since separately built effects differ, equality here shows that what identifies an
            // effect survives saving and loading.
            EXPECT_TRUE(C().GetEqualGameDefinedStructure(0, loaded.GetStructure(2), &effect));
            EXPECT_TRUE(C().GetEqualGameDefinedStructure(3, loaded.GetStructure(3), &talent));
            loaded.ClearStack();
        });
}

}  // namespace
