#include <gtest/gtest.h>

#include <memory>

#include "CQelKeyTable.h"
#include "CQelStringList.h"

namespace {

const unsigned short kTypeTGA = 3;
const unsigned short kTypeMDL = 2002;

// A table with index 5 and count free slots.
std::unique_ptr<CQelKeyTable> MakeTable(unsigned count) {
    auto table = std::make_unique<CQelKeyTable>();
    table->m_nTableId = 0x80000000 | 5;
    table->AllocateTable(count);
    return table;
}

}  // namespace

TEST(CQelKeyTable, CrcTableIsTheStandardReflectedOne) {
    EXPECT_EQ(CQelKeyTable::m_nCRC32[0], 0u);
    EXPECT_EQ(CQelKeyTable::m_nCRC32[1], 0x77073096u);
    EXPECT_EQ(CQelKeyTable::m_nCRC32[255], 0x2D02EF8Du);
}

TEST(CQelKeyTable, HashIgnoresCaseAndUsesTheType) {
    auto table = MakeTable(12787);
    const unsigned char upper[16] = {'D', 'O', 'O', 'R', '0', '1'};
    CResRef raw(upper, 6);  // kept upper-case
    EXPECT_EQ(table->Hash(raw, kTypeTGA), table->Hash(CResRef("door01"), kTypeTGA));
    EXPECT_NE(table->Hash(CResRef("door01"), kTypeTGA), table->Hash(CResRef("door01"), kTypeMDL));
    EXPECT_LT(table->Hash(CResRef("a_sixteen_chars_"), 0xFFFF), 12787u);
}

TEST(CQelKeyTable, AddKeyStoresLowerCasedNameAndStampsTheTableIndex) {
    auto table = MakeTable(7);
    CKeyTableEntry* e = table->AddKey(CResRef("Door01"), kTypeTGA, 0xC00FC123, 0, CQelString("OVERRIDE:sub"));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->m_cResRef, CResRef("door01"));
    EXPECT_EQ(e->m_nID, 0xC0000000u | (5u << 14) | 0x123u);
    EXPECT_STREQ(e->m_sFolder.CStr(), "OVERRIDE:sub");
    EXPECT_EQ(table->FindKey(CResRef("DOOR01"), kTypeTGA), e);
    EXPECT_EQ(table->AddKey(CResRef(), kTypeTGA, 1, 0, CQelString()), nullptr);
    EXPECT_EQ(table->FindKey(CResRef(), kTypeTGA), nullptr);
}

TEST(CQelKeyTable, FirstDuplicateWinsAndTypesAreSeparate) {
    auto table = MakeTable(3);
    ASSERT_NE(table->AddKey(CResRef("a"), kTypeTGA, 1, 0, CQelString()), nullptr);
    EXPECT_EQ(table->AddKey(CResRef("A"), kTypeTGA, 2, 0, CQelString()), nullptr);
    ASSERT_NE(table->AddKey(CResRef("a"), kTypeMDL, 3, 0, CQelString()), nullptr);
    EXPECT_EQ(table->FindKey(CResRef("a"), kTypeTGA)->m_nID & 0x3FFF, 1u);
    EXPECT_EQ(table->FindKey(CResRef("a"), kTypeMDL)->m_nID & 0x3FFF, 3u);
    EXPECT_EQ(table->GetEntryCount(1), 2u);
    unsigned index = 99;
    ASSERT_EQ(table->GetTableIndex(index, CResRef("a"), kTypeMDL), 1);
    EXPECT_EQ(&table->m_pTable[index], table->FindKey(CResRef("a"), kTypeMDL));
}

TEST(CQelKeyTable, FullTableRefusesMoreKeysAndSearchesEnd) {
    auto table = MakeTable(3);
    const char* names[] = {"x", "y", "z"};
    for (const char* n : names) {
        ASSERT_NE(table->AddKey(CResRef(n), kTypeTGA, 0, 0, CQelString()), nullptr);
    }
    EXPECT_EQ(table->AddKey(CResRef("w"), kTypeTGA, 0, 0, CQelString()), nullptr);
    EXPECT_EQ(table->FindKey(CResRef("w"), kTypeTGA), nullptr);
    for (const char* n : names) {
        EXPECT_NE(table->FindKey(CResRef(n), kTypeTGA), nullptr) << n;
    }
    CQelKeyTable empty;
    EXPECT_EQ(empty.FindKey(CResRef("x"), kTypeTGA), nullptr);
    EXPECT_EQ(empty.AddKey(CResRef("x"), kTypeTGA, 0, 0, CQelString()), nullptr);
}

TEST(CQelKeyTable, KeysOfTypeAreSortedOnce) {
    auto table = MakeTable(11);
    const char* names[] = {"pear", "apple", "fig"};
    for (const char* n : names) {
        table->AddKey(CResRef(n), kTypeTGA, 0, 0, CQelString());
    }
    table->AddKey(CResRef("other"), kTypeMDL, 0, 0, CQelString());
    std::unique_ptr<CQelStringList> list(table->GetKeysOfType(kTypeTGA));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetCount(), 3);
    EXPECT_STREQ(list->GetString(0)->CStr(), "apple");
    EXPECT_STREQ(list->GetString(2)->CStr(), "pear");
    EXPECT_EQ(table->GetKeysOfType(4), nullptr);
    EXPECT_EQ(table->GetKeysOfType(0xFFFF), nullptr);
}
