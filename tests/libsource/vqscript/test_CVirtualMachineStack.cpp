/*
 * Exercises the virtual machine's value stack: pushing and growth, cutting back, copying single
 * cells and slices, and saving to and loading from GFF data. The fixture supplies the machine's
 * own stack and a second one, other, which has no machine until a test sets m_pVMachine. Cells of
 * string and structure type own heap objects, so many tests check that copies are deep and that
 * dropped cells release what they held. CountedStructure keeps the number of live structures,
 * which must be back at 0 when both stacks are cleared.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "AllocationCounter.h"
#include "CQelString.h"
#include "CResGFF.h"
#include "CResList.h"
#include "CVirtualMachineInternal.h"
#include "CVirtualMachineStack.h"
#include "FakeCommands.h"
#include "GffWriter.h"
#include "StackTestUtil.h"

using qeltest::CountedStructure;

namespace {

class StackTest : public ::testing::Test {
protected:
    void SetUp() override {
        CountedStructure::ResetCounts();
        machine.m_pCmdImplementer = &commands;
    }
    void TearDown() override {
        // Both stacks have to be emptied before the count is read, since structures still in their
        // cells would look like leaks.
        machine.m_cRunTimeStack.ClearStack();
        other.ClearStack();
        EXPECT_EQ(CountedStructure::s_nLive, 0) << "engine structures leaked or freed twice";
    }

    // A failed ASSERT in these helpers only leaves the helper; the calling test goes on with the
    // cell missing.
    void PushInt(CVirtualMachineStack& s, int v) { ASSERT_TRUE(s.PushValue(CVirtualMachineStack::TYPE_INT, uint32_t(v))); }
    void PushString(CVirtualMachineStack& s, const char* text) {
        ASSERT_TRUE(s.PushValue(CVirtualMachineStack::TYPE_STRING, CVirtualMachineStack::FromPointer(new CQelString(text))));
    }
    // The type code is 16 plus the structure number, so structure 2 becomes type 18. The stack
    // takes over the new object and the test must not delete it.
    void PushStructure(CVirtualMachineStack& s, int number, int value) {
        ASSERT_TRUE(s.PushValue(uint8_t(16 + number), CVirtualMachineStack::FromPointer(new CountedStructure(number, value))));
    }
    void PushFloat(CVirtualMachineStack& s, float f) {
        uint32_t bits;
        // Copies the bit pattern. A cast would convert the value instead and turn -0.0f into plain
        // 0, losing the sign.
        std::memcpy(&bits, &f, 4);
        ASSERT_TRUE(s.PushValue(CVirtualMachineStack::TYPE_FLOAT, bits));
    }

    CVirtualMachineInternal machine;
    // Takes the machine's address, and stack below refers into the machine, so machine has to stay
    // declared before both.
    qeltest::FakeCommands commands{&machine};
    CVirtualMachineStack& stack = machine.m_cRunTimeStack;
    CVirtualMachineStack other;  // owned by the same machine in each test
};

TEST_F(StackTest, PushDefaultsAndRefusedTypes) {
    for (int type : {3, 4, 5, 6, 16, 25}) {
        EXPECT_EQ(stack.AddToTopOfStack(type), 1) << type;
    }
    // Cell indices follow the push order: index 2 is type 5, index 3 is type 6 and index 4 is type
    // 16. An object cell starts as 0x7F000000, while string and structure cells start without an
    // object.
    EXPECT_EQ(stack.GetObject(3), 0x7F000000u);
    EXPECT_EQ(stack.GetString(2), nullptr);
    EXPECT_EQ(stack.GetStructure(4), nullptr);
    // Among these are the neighbours of the accepted ranges 3 to 6 and 16 to 25. A refused push
    // must not move the stack pointer, which stays at 6.
    for (int type : {0, 2, 7, 15, 26, 0x20, 255, -1}) {
        EXPECT_EQ(stack.AddToTopOfStack(type), 0) << type;
    }
    EXPECT_EQ(stack.GetStackPointer(), 6);
    // Without an owning machine there is no engine structure.
    EXPECT_EQ(other.AddToTopOfStack(17), 0);
    EXPECT_EQ(other.GetStackPointer(), 0);
}

TEST_F(StackTest, The257thPushGrowsTo512KeepingEveryCell) {
    for (int i = 0; i < 256; ++i) {
        PushInt(stack, i * 7);
    }
    EXPECT_EQ(stack.m_nTotalSize, 256);
    PushInt(stack, -1);
    EXPECT_EQ(stack.m_nTotalSize, 512);
    ASSERT_EQ(stack.GetStackPointer(), 257);
    // Multiples of 7 differ from cell to cell, so a cell lost or shifted while the arrays were
    // moved would show.
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(stack.GetInt(i), i * 7);
    }
    EXPECT_EQ(stack.GetInt(256), -1);
}

TEST_F(StackTest, PushAndPopAllocateOnlyOnGrowth) {
    // This has to run before the first count is taken, because sanitizer builds start counting
    // only with this call.
    ASSERT_TRUE(qeltest::AllocationCounting()) << "every build counts allocations";
    for (int i = 0; i < 300; ++i) {
        PushInt(stack, i);
    }
    stack.SetStackPointer(0);  // capacity stays at 512
    const size_t before = qeltest::AllocationCount();
    // Each round pushes 500 cells into room for 512, so the arrays need not grow. Types 3 and 6
    // hold plain values without heap objects, so an allocation counted here would come from the
    // stack itself.
    for (int round = 0; round < 100; ++round) {
        for (int i = 0; i < 500; ++i) {
            stack.AddToTopOfStack(i % 2 == 0 ? 3 : 6);
        }
        stack.SetStackPointer(0);
    }
    EXPECT_EQ(qeltest::AllocationCount(), before);
    EXPECT_EQ(stack.m_nTotalSize, 512);
}

TEST_F(StackTest, SetStackPointerReleasesOwnedCellsAndIgnoresOutOfRange) {
    PushString(stack, "a");
    PushStructure(stack, 1, 5);
    PushInt(stack, 9);
    // With three cells in use, 3 changes nothing, 4 would expose a cell never pushed and -1 is no
    // position; all of them leave the pointer at 3.
    for (int n : {3, 4, -1}) {
        stack.SetStackPointer(n);
        EXPECT_EQ(stack.GetStackPointer(), 3);
    }
    // Drops cells 1 and 2, which must free the structure in cell 1 but leave the string in cell 0
    // alone.
    stack.SetStackPointer(1);
    EXPECT_EQ(stack.GetStackPointer(), 1);
    EXPECT_EQ(CountedStructure::s_nLive, 0);
    EXPECT_STREQ(stack.GetString(0)->CStr(), "a");
}

TEST_F(StackTest, AssignLocationCopiesDeepAndRefusesBeyondTheTop) {
    PushString(stack, "text");
    PushStructure(stack, 2, 7);
    PushInt(stack, 1);
    // Exactly at the stack pointer: a new top cell.
    ASSERT_EQ(stack.AssignLocationToLocation(0, 3), 1);
    ASSERT_EQ(stack.GetStackPointer(), 4);
    EXPECT_NE(stack.GetString(3), stack.GetString(0));
    *stack.GetString(3) = "changed";
    EXPECT_STREQ(stack.GetString(0)->CStr(), "text");
    // Overwriting releases the old value (the string) and copies the structure.
    ASSERT_EQ(stack.AssignLocationToLocation(1, 3), 1);
    EXPECT_EQ(stack.GetType(3), 18);
    // The original in cell 1 and its copy in cell 3.
    EXPECT_EQ(CountedStructure::s_nLive, 2);
    EXPECT_NE(stack.GetStructure(3), stack.GetStructure(1));
    // Beyond the stack pointer, from a cell not in use, negative indices.
    for (auto [from, to] : {std::pair{0, 5}, {0, 6}, {4, 0}, {-1, 0}, {0, -1}, {9, 4}}) {
        // Four cells are in use, so 4 is the one index past them that may be written, and 5 would
        // leave a gap. Cell 4 cannot be read from either.
        EXPECT_EQ(stack.AssignLocationToLocation(from, to), 0) << from << "->" << to;
    }
    EXPECT_EQ(stack.GetStackPointer(), 4);
}

TEST_F(StackTest, CopyFromStackSlices) {
    // Source: 6 cells, base pointer 4: ints 0..3, a structure, a string.
    other.m_pVMachine = &machine;
    for (int i = 0; i < 4; ++i) {
        PushInt(stack, i);
    }
    stack.m_nBasePointer = 4;
    PushStructure(stack, 0, 11);
    PushString(stack, "top");

    // Both counts are in bytes, four to a cell. baseBytes picks cells just below the base pointer
    // and topBytes picks cells at the top. The copy's base pointer is the number of base cells,
    // and its stack pointer is that plus the top cells.
    struct Case {
        int topBytes, baseBytes;
        int expectBase, expectPointer;
        std::vector<int> firstInts;  // the base slice
    };
    // For {8, 8} the copy gets cells 2 and 3 below the base and cells 4 and 5 on top, so base 2
    // and pointer 4. For {4, 400} the 100 cells asked for become 4. For {4000, 0} the top slice
    // reaches down past the base pointer and takes all 6 cells, leaving base 0.
    const Case cases[] = {
        {0, 0, 4, 6, {0, 1, 2, 3}},      // everything, base pointer included
        {3, 2, 4, 6, {0, 1, 2, 3}},      // both below 4 bytes: everything
        {8, 8, 2, 4, {2, 3}},            // two cells each
        {4, 400, 4, 5, {0, 1, 2, 3}},    // base slice clamped to the base pointer
        {4000, 0, 0, 6, {0, 1, 2, 3}},   // top slice clamped to the cells there are
        {-8, 4, 1, 1, {3}},              // negative counts are empty slices
    };
    for (const Case& c : cases) {
        other.CopyFromStack(&stack, c.topBytes, c.baseBytes);
        EXPECT_EQ(other.m_nBasePointer, c.expectBase) << c.topBytes << "," << c.baseBytes;
        ASSERT_EQ(other.GetStackPointer(), c.expectPointer) << c.topBytes << "," << c.baseBytes;
        // A copy gets 16 spare cells beyond those in use, so 6 cells give a capacity of 22.
        EXPECT_EQ(other.m_nTotalSize, c.expectPointer + 16);
        for (size_t i = 0; i < c.firstInts.size(); ++i) {
            EXPECT_EQ(other.GetInt(int(i)), c.firstInts[i]);
        }
    }
    // Deep: the copy's string and structure are its own.
    other.CopyFromStack(&stack, 0, 0);
    EXPECT_NE(other.GetString(5), stack.GetString(5));
    // One in the source and one in the copy: the copies made in the loop were released each time
    // other was filled again.
    EXPECT_EQ(CountedStructure::s_nLive, 2);
    other.ClearStack();
    EXPECT_EQ(CountedStructure::s_nLive, 1);
    EXPECT_STREQ(stack.GetString(5)->CStr(), "top");
    // A base pointer left above the cells in use is not followed.
    stack.SetStackPointer(2);
    // The base pointer is still 4 with two cells in use, so following it would copy cells 2 and 3,
    // which have already been given up.
    other.CopyFromStack(&stack, 0, 4 * 4);
    EXPECT_EQ(other.GetStackPointer(), 2);
    EXPECT_EQ(other.GetInt(1), 1);
    // Empty source: empty copy without arrays.
    CVirtualMachineStack empty;
    other.CopyFromStack(&empty, 0, 0);
    // The 16 spare cells are not added for an empty source.
    EXPECT_EQ(other.m_nTotalSize, 0);
}

TEST_F(StackTest, SavesAndLoadsEveryCellType) {
    PushInt(stack, -42);
    PushFloat(stack, -0.0f);
    PushString(stack, "Hello");
    ASSERT_TRUE(stack.AddToTopOfStack(5));  // no string object yet
    ASSERT_TRUE(stack.PushValue(6, 0x12345));
    PushStructure(stack, 2, 99);
    ASSERT_TRUE(stack.AddToTopOfStack(20));  // structure 4: none
    stack.m_nBasePointer = 3;
    // SaveStack runs inside the callback while the GFF is being built. A failed ASSERT there ends
    // only the lambda.
    const std::string bytes = qeltest::WriteGffBytes("SAV ", [&](CResGFF& gff, CResStruct& top) { ASSERT_EQ(stack.SaveStack(&gff, &top), 1); });
    ASSERT_FALSE(bytes.empty());

    CResGFF gff;
    CResStruct top;
    ASSERT_TRUE(vqtest::LoadGff(bytes, gff, top));
    // The location cell: "Type" 18 and "GameDefinedStrct" with struct id 2.
    CResList list;
    CResStruct element;
    CResStruct inner;
    ASSERT_TRUE(gff.GetList(&list, &top, "Stack"));
    ASSERT_EQ(gff.GetListCount(&list), 7u);
    ASSERT_TRUE(gff.GetListElement(&element, &list, 5));
    EXPECT_EQ(gff.GetStruct(&element)->m_nType, 5u);  // the cell index
    int found = 0;
    EXPECT_EQ(gff.ReadFieldCHAR(&element, "Type", found), 18);
    ASSERT_TRUE(gff.GetStructFromStruct(&inner, &element, "GameDefinedStrct"));
    EXPECT_EQ(gff.GetStruct(&inner)->m_nType, 2u);

    // Loading needs the machine to create the structure cells; without one the load is refused.
    other.m_pVMachine = &machine;
    ASSERT_EQ(other.LoadStack(&gff, &top), 1);
    ASSERT_EQ(other.GetStackPointer(), 7);
    EXPECT_EQ(other.m_nBasePointer, 3);
    // Loading restores the saved capacity itself, unlike CopyFromStack, which sizes the copy by
    // the cells in use.
    EXPECT_EQ(other.m_nTotalSize, stack.m_nTotalSize);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(other.GetType(i), stack.GetType(i)) << i;
    }
    EXPECT_EQ(other.GetInt(0), -42);
    // -0.0f compares equal to 0.0f, so only the sign bit shows that the value came through
    // unchanged.
    EXPECT_TRUE(std::signbit(other.GetFloat(1)));
    EXPECT_STREQ(other.GetString(2)->CStr(), "Hello");
    // The string cell saved without an object comes back as an empty string, while the structure
    // cell without one stays null below.
    EXPECT_STREQ(other.GetString(3)->CStr(), "");
    EXPECT_EQ(other.GetObject(4), 0x12345u);
    EXPECT_EQ(static_cast<CountedStructure*>(other.GetStructure(5))->value, 99);
    EXPECT_EQ(other.GetStructure(6), nullptr);
}

TEST_F(StackTest, CapacityZeroWritesNoListAndLoadsEmpty) {
    const std::string bytes = qeltest::WriteGffBytes("SAV ", [&](CResGFF& gff, CResStruct& top) { stack.SaveStack(&gff, &top); });
    CResGFF gff;
    CResStruct top;
    ASSERT_TRUE(vqtest::LoadGff(bytes, gff, top));
    CResList list;
    EXPECT_FALSE(gff.GetList(&list, &top, "Stack"));
    // Gives other a cell first, so the checks show that loading replaces earlier contents even
    // when nothing was saved.
    PushInt(other, 5);
    EXPECT_EQ(other.LoadStack(&gff, &top), 1);
    EXPECT_EQ(other.GetStackPointer(), 0);
    EXPECT_EQ(other.m_nTotalSize, 0);
}

// Hostile saved stacks are refused whole, leaving an empty stack.
TEST_F(StackTest, LoadRefusesHostileStacks) {
    struct Case {
        const char* what;
        int base, pointer, total, cells;
        int badType;  // -1: every cell an int; else the type of cell 0
    };
    // A stack loads only if 0 <= base <= pointer <= total <= kMaxCapacity, the list has at least
    // pointer elements and the cell types are valid. In the first row pointer 5 exceeds total 2;
    // in "fewer elements than cells" 4 cells are claimed but 2 are listed.
    const Case cases[] = {
        {"pointer above total", 0, 5, 2, 5, -1},
        {"cells with total 0", 0, 2, 0, 2, -1},
        {"negative pointer", 0, -1, 4, 0, -1},
        {"negative base", -3, 1, 4, 1, -1},
        {"base above pointer", 3, 1, 4, 1, -1},
        {"huge total", 0, 1, 0x7FFFFFFF, 1, -1},
        {"total just past the cap", 0, 1, CVirtualMachineStack::kMaxCapacity + 1, 1, -1},
        {"fewer elements than cells", 0, 4, 8, 2, -1},
        {"type 0", 0, 1, 4, 1, 0},
        {"type 7", 0, 1, 4, 1, 7},
        {"type 15", 0, 1, 4, 1, 15},
        {"type 26", 0, 1, 4, 1, 26},
        {"type 200", 0, 1, 4, 1, 200},
    };
    other.m_pVMachine = &machine;
    for (const Case& c : cases) {
        const std::string bytes = qeltest::WriteGffBytes("SAV ", [&](CResGFF& gff, CResStruct& top) {
            gff.WriteFieldINT(&top, c.base, "BasePointer");
            gff.WriteFieldINT(&top, c.pointer, "StackPointer");
            gff.WriteFieldINT(&top, c.total, "TotalSize");
            CResList list;
            gff.AddList(&list, &top, "Stack");
            for (int i = 0; i < c.cells; ++i) {
                CResStruct element;
                gff.AddListElement(&element, &list, uint32_t(i));
                // Only cell 0 gets the bad type; the others stay ints. Where char is signed, 200
                // is stored as -56, and that must be refused as well.
                gff.WriteFieldCHAR(&element, char(i == 0 && c.badType >= 0 ? c.badType : 3), "Type");
                gff.WriteFieldINT(&element, i, "Value");
            }
        });
        CResGFF gff;
        CResStruct top;
        ASSERT_TRUE(vqtest::LoadGff(bytes, gff, top)) << c.what;
        EXPECT_EQ(other.LoadStack(&gff, &top), 0) << c.what;
        EXPECT_EQ(other.GetStackPointer(), 0) << c.what;
        EXPECT_EQ(other.m_nTotalSize, 0) << c.what;
    }
    // The largest capacity a situation can have still loads.
    const std::string largest = qeltest::WriteGffBytes("SAV ", [&](CResGFF& gff, CResStruct& top) {
        // Exactly the cap, one less than the row refused above. No pointers and no list are
        // written, and the load still succeeds.
        gff.WriteFieldINT(&top, CVirtualMachineStack::kMaxCapacity, "TotalSize");
    });
    CResGFF gff;
    CResStruct top;
    ASSERT_TRUE(vqtest::LoadGff(largest, gff, top));
    EXPECT_EQ(other.LoadStack(&gff, &top), 1);
    // A structure cell on a stack without a machine cannot be had.
    CVirtualMachineStack lone;
    PushStructure(stack, 3, 1);
    const std::string withStructure = qeltest::WriteGffBytes("SAV ", [&](CResGFF& g, CResStruct& t) { stack.SaveStack(&g, &t); });
    CResGFF gff2;
    ASSERT_TRUE(vqtest::LoadGff(withStructure, gff2, top));
    // lone was never given a machine, so the structure saved from stack cannot be made again and
    // the whole load fails.
    EXPECT_EQ(lone.LoadStack(&gff2, &top), 0);
}

}  // namespace
