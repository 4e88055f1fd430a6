/*
 * Checks the two stores behind script local variables, one keyed by name and type and one by
 * index, first in memory and then through a GFF round trip. A test saves a table into GFF bytes
 * with qeltest::WriteGffBytes, and ReadBack parses those bytes again and passes the top struct to
 * a lambda, which either loads a second table or inspects the saved fields. The loading tables
 * hold some values beforehand, so the checks also show what a load replaces and what it leaves
 * alone.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "CQVSScriptVarTable.h"
#include "CQVVarTable.h"
#include "CResGFF.h"
#include "GffWriter.h"

namespace {

// Loads the bytes as a GFF and hands its top struct to read.
template <typename Read>
void ReadBack(const std::string& bytes, Read read) {
    CResGFF gff;
    CResStruct top;
    // The file type to expect is taken from the first four bytes of the data itself, so the helper
    // works for whatever type the writer was given. A failed ASSERT returns from this helper only:
    // read is not run, but the calling test goes on.
    ASSERT_TRUE(gff.LoadGFFFromMemory(bytes.substr(0, 4).c_str(), bytes.data(), static_cast<uint32_t>(bytes.size())));
    ASSERT_TRUE(gff.GetTopLevelStruct(&top));
    read(gff, top);
}

TEST(LocalVariables, ANameWithTwoTypesIsTwoVariablesAndGettersCreateNothing) {
    CQVSScriptVarTable table;
    EXPECT_EQ(table.GetInt(CQelString("X")), 0);
    // An absent object reads as 0x7F000000, not as 0 like an absent int.
    EXPECT_EQ(table.GetObjectA(CQelString("X")), 0x7F000000u);
    EXPECT_STREQ(table.GetString(CQelString("X")).CStr(), "");
    EXPECT_EQ(table.m_lVariables.m_nCount, 0);
    table.SetInt(CQelString("X"), 5, 0);
    table.SetFloat(CQelString("X"), 1.5f);
    table.SetString(CQelString("X"), CQelString("text"));
    table.SetInt(CQelString("x"), 6, 0);  // names are case-sensitive
    // Three variables named X (int, float and string) plus the int named x.
    EXPECT_EQ(table.m_lVariables.m_nCount, 4);
    EXPECT_EQ(table.GetInt(CQelString("X")), 5);
    EXPECT_EQ(table.GetFloat(CQelString("X")), 1.5f);
    EXPECT_STREQ(table.GetString(CQelString("X")).CStr(), "text");

    // Deleting the middle of three floats keeps the order of the others.
    CQVSScriptVarTable floats;
    for (const char* name : {"a", "b", "c"}) {
        floats.SetFloat(CQelString(name), 1.0f);
    }
    floats.DestroyFloat(CQelString("b"));
    // Neither this call nor the next removes anything: no variable is called missing, and a exists
    // only as a float, so the count stays at 2.
    floats.DestroyFloat(CQelString("missing"));
    floats.DestroyString(CQelString("a"));
    ASSERT_EQ(floats.m_lVariables.m_nCount, 2);
    EXPECT_STREQ(floats.m_lVariables[0].m_sName.CStr(), "a");
    EXPECT_STREQ(floats.m_lVariables[1].m_sName.CStr(), "c");
}

TEST(LocalVariables, NamedVariablesRoundTripAndUnknownTypesAreSkipped) {
    CQVSScriptVarTable table;
    table.SetInt(CQelString("Count"), -3, 0);
    table.SetFloat(CQelString("Speed"), 2.25f);
    table.SetString(CQelString("Word"), CQelString("hello"));
    // This id is also what GetObjectA gives for an absent name, so after loading it is the count
    // of 5 that shows the entry was really restored.
    table.SetObject(CQelString("Target"), 0x7F000000);
    CScriptLocation where;
    where.m_vPosition = Vector(1.0f, 2.0f, 3.0f);
    where.m_vOrientation = Vector(0.0f, 0.0f, 1.0f);
    table.SetLocation(CQelString("Spot"), where);
    const std::string bytes = qeltest::WriteGffBytes("UTC ", [&](CResGFF& gff, CResStruct& top) {
        table.SaveVarTable(&gff, &top);
        CResList list;
        // Append two elements of unknown types to the saved list.
        ASSERT_TRUE(gff.GetList(&list, &top, "VarTable"));
        // Types 0 and 9 are not among those the table knows. The list then holds seven elements,
        // and the loaded table must end with five.
        for (uint32_t type : {0u, 9u}) {
            CResStruct element;
            gff.AddListElement(&element, &list, 0);
            gff.WriteFieldCQelString(&element, CQelString("Odd"), "Name");
            gff.WriteFieldDWORD(&element, type, "Type");
            gff.WriteFieldINT(&element, 1, "Value");
        }
    });
    CQVSScriptVarTable loaded;
    // A value already held under a saved name is replaced, not kept beside the loaded one: Count
    // goes from 99 to -3 and the total remains 5.
    loaded.SetInt(CQelString("Count"), 99, 0);
    ReadBack(bytes, [&](CResGFF& gff, CResStruct& top) { loaded.LoadVarTable(&gff, &top); });
    EXPECT_EQ(loaded.m_lVariables.m_nCount, 5);
    EXPECT_EQ(loaded.GetInt(CQelString("Count")), -3);
    EXPECT_EQ(loaded.GetFloat(CQelString("Speed")), 2.25f);
    EXPECT_STREQ(loaded.GetString(CQelString("Word")).CStr(), "hello");
    EXPECT_EQ(loaded.GetObjectA(CQelString("Target")), 0x7F000000u);
    const CScriptLocation spot = loaded.GetLocation(CQelString("Spot"));
    EXPECT_EQ(spot.m_vPosition.z, 3.0f);
    EXPECT_EQ(spot.m_vOrientation.z, 1.0f);

    // An empty table still writes its (empty) list.
    CQVSScriptVarTable empty;
    ReadBack(qeltest::WriteGffBytes("UTC ", [&](CResGFF& gff, CResStruct& top) { empty.SaveVarTable(&gff, &top); }),
             [](CResGFF& gff, CResStruct& top) {
                 CResList list;
                 ASSERT_TRUE(gff.GetList(&list, &top, "VarTable"));
                 EXPECT_EQ(gff.GetListCount(&list), 0u);
             });
}

TEST(LocalVariables, IndexedFlagsAndNumbers) {
    CQVVarTable table;
    struct Case {
        int32_t index;
        int32_t afterSet;
    };
    // A set flag reads as its own bit.
    for (const Case& c : {Case{0, 1}, Case{5, 32}, Case{31, INT_MIN}, Case{32, 1}, Case{159, INT_MIN},
                          Case{160, 0}, Case{-1, 0}}) {
        // Flags sit in 32-bit words, so index 159 is bit 31 of word 4 (4 * 32 + 31) and index 32
        // is bit 0 of word 1. The getter returns the masked bit, not 1: index 5 gives 1 << 5 = 32,
        // and bit 31 gives INT_MIN. Indices outside 0 to 159 are ignored when set and read as 0.
        table.SetLocalBoolean(c.index, 1);
        EXPECT_EQ(table.GetLocalBoolean(c.index), c.afterSet) << c.index;
    }
    table.SetLocalBoolean(5, 0);
    EXPECT_EQ(table.GetLocalBoolean(5), 0);
    // Only flag 159 was stored in the last word, so nothing from the rejected index 160 may show
    // up here.
    EXPECT_EQ(table.m_nBooleans[4], 0x80000000u);

    // The cast wraps before the call: 300 - 256 = 44.
    table.SetLocalNumber(5, static_cast<uint8_t>(300));
    EXPECT_EQ(table.GetLocalNumber(5), 44);
    // Valid number indices are 0 to 31, so this write and the next are dropped.
    table.SetLocalNumber(32, 7);
    table.SetLocalNumber(-1, 7);
    EXPECT_EQ(table.GetLocalNumber(32), 0);
    EXPECT_EQ(table.GetLocalNumber(-1), 0);

    // Saved whole; a shorter saved list leaves the rest.
    const std::string bytes =
        qeltest::WriteGffBytes("UTC ", [&](CResGFF& gff, CResStruct& top) { table.SaveVarTable(&gff, &top); });
    ReadBack(bytes, [](CResGFF& gff, CResStruct& top) {
        CResStruct inner;
        CResList list;
        ASSERT_TRUE(gff.GetStructFromStruct(&inner, &top, "QVVarTable"));
        ASSERT_TRUE(gff.GetList(&list, &inner, "BitArray"));
        // Five words of 32 bits hold the 160 flags.
        EXPECT_EQ(gff.GetListCount(&list), 5u);
        ASSERT_TRUE(gff.GetList(&list, &inner, "ByteArray"));
        EXPECT_EQ(gff.GetListCount(&list), 32u);
    });
    CQVVarTable loaded;
    // The saved list has all 32 numbers, zeros included, so loading it must turn this 9 back into
    // 0.
    loaded.SetLocalNumber(31, 9);
    ReadBack(bytes, [&](CResGFF& gff, CResStruct& top) { loaded.LoadVarTable(&gff, &top); });
    EXPECT_EQ(loaded.GetLocalBoolean(31), INT_MIN);
    EXPECT_EQ(loaded.GetLocalNumber(5), 44);
    EXPECT_EQ(loaded.GetLocalNumber(31), 0);

    // One number and no BitArray at all: loading this may change number 0 only, while number 5 and
    // flag 31 keep what the previous load gave them.
    const std::string shorter = qeltest::WriteGffBytes("UTC ", [](CResGFF& gff, CResStruct& top) {
        CResStruct inner;
        CResList list;
        gff.AddStructToStruct(&inner, &top, "QVVarTable", 0);
        gff.AddList(&list, &inner, "ByteArray");
        CResStruct element;
        gff.AddListElement(&element, &list, 0);
        gff.WriteFieldBYTE(&element, 200, "Variable");
    });
    ReadBack(shorter, [&](CResGFF& gff, CResStruct& top) { loaded.LoadVarTable(&gff, &top); });
    EXPECT_EQ(loaded.GetLocalNumber(0), 200);
    EXPECT_EQ(loaded.GetLocalNumber(5), 44);
    EXPECT_EQ(loaded.GetLocalBoolean(31), INT_MIN);
}

}  // namespace
