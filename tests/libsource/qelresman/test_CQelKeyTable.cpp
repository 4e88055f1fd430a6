/*
 * Tests CQelKeyTable, the fixed-size hash table that maps a resource name and type to an entry.
 * MakeTable allocates the slots, AddKey fills them, and FindKey, GetTableIndex and GetKeysOfType
 * read them back. The tests pin down the hash, the id stamped into an entry, and what happens with
 * duplicates, empty names and full tables.
 */
#include <gtest/gtest.h>

#include <memory>

#include "CQelKeyTable.h"
#include "CQelStringList.h"

namespace {

const unsigned short kKeyTableTypeTGA = 3;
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
    // These are known entries of the common CRC-32 table, so a change of polynomial or bit order
    // would show here.
    EXPECT_EQ(CQelKeyTable::m_nCRC32[255], 0x2D02EF8Du);
}

TEST(CQelKeyTable, HashIgnoresCaseAndUsesTheType) {
    auto table = MakeTable(12787);
    const unsigned char upper[16] = {'D', 'O', 'O', 'R', '0', '1'};
    CResRef raw(upper, 6);  // kept upper-case
    EXPECT_EQ(table->Hash(raw, kKeyTableTypeTGA), table->Hash(CResRef("door01"), kKeyTableTypeTGA));
    EXPECT_NE(table->Hash(CResRef("door01"), kKeyTableTypeTGA), table->Hash(CResRef("door01"), kTypeMDL));
    // A full 16-character name with the largest type must still hash to a slot below the table
    // size.
    EXPECT_LT(table->Hash(CResRef("a_sixteen_chars_"), 0xFFFF), 12787u);
}

TEST(CQelKeyTable, AddKeyStoresLowerCasedNameAndStampsTheTableIndex) {
    auto table = MakeTable(7);
    CKeyTableEntry* e =
        table->AddKey(CResRef("Door01"), kKeyTableTypeTGA, 0xC00FC123, 0, CQelString("OVERRIDE:sub"));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->m_cResRef, CResRef("door01"));
    // Bits 14 to 19 of the given id are replaced by the table's index, and the rest stays:
    // 0xC00FC123 becomes 0xC0014123 for index 5.
    EXPECT_EQ(e->m_nID, 0xC0000000u | (5u << 14) | 0x123u);
    EXPECT_STREQ(e->m_sFolder.CStr(), "OVERRIDE:sub");
    EXPECT_EQ(table->FindKey(CResRef("DOOR01"), kKeyTableTypeTGA), e);
    EXPECT_EQ(table->AddKey(CResRef(), kKeyTableTypeTGA, 1, 0, CQelString()), nullptr);
    EXPECT_EQ(table->FindKey(CResRef(), kKeyTableTypeTGA), nullptr);
}

TEST(CQelKeyTable, FirstDuplicateWinsAndTypesAreSeparate) {
    auto table = MakeTable(3);
    ASSERT_NE(table->AddKey(CResRef("a"), kKeyTableTypeTGA, 1, 0, CQelString()), nullptr);
    EXPECT_EQ(table->AddKey(CResRef("A"), kKeyTableTypeTGA, 2, 0, CQelString()), nullptr);
    ASSERT_NE(table->AddKey(CResRef("a"), kTypeMDL, 3, 0, CQelString()), nullptr);
    // The mask drops the stamped table index and leaves the low 14 bits, here the 1 of the first
    // key and not the 2 of its refused duplicate.
    EXPECT_EQ(table->FindKey(CResRef("a"), kKeyTableTypeTGA)->m_nID & 0x3FFF, 1u);
    EXPECT_EQ(table->FindKey(CResRef("a"), kTypeMDL)->m_nID & 0x3FFF, 3u);
    EXPECT_EQ(table->GetEntryCount(1), 2u);
    // 99 lies outside the three slots, so the check below fails unless GetTableIndex sets it.
    unsigned index = 99;
    ASSERT_EQ(table->GetTableIndex(index, CResRef("a"), kTypeMDL), 1);
    EXPECT_EQ(&table->m_pTable[index], table->FindKey(CResRef("a"), kTypeMDL));
}

TEST(CQelKeyTable, FullTableRefusesMoreKeysAndSearchesEnd) {
    auto table = MakeTable(3);
    const char* names[] = {"x", "y", "z"};
    for (const char* n : names) {
        ASSERT_NE(table->AddKey(CResRef(n), kKeyTableTypeTGA, 0, 0, CQelString()), nullptr);
    }
    EXPECT_EQ(table->AddKey(CResRef("w"), kKeyTableTypeTGA, 0, 0, CQelString()), nullptr);
    // With no free slot left to stop at, the search has to end by itself after trying the slots.
    EXPECT_EQ(table->FindKey(CResRef("w"), kKeyTableTypeTGA), nullptr);
    for (const char* n : names) {
        EXPECT_NE(table->FindKey(CResRef(n), kKeyTableTypeTGA), nullptr) << n;
    }
    // A table that was never allocated has no slots and must answer null to both calls.
    CQelKeyTable empty;
    EXPECT_EQ(empty.FindKey(CResRef("x"), kKeyTableTypeTGA), nullptr);
    EXPECT_EQ(empty.AddKey(CResRef("x"), kKeyTableTypeTGA, 0, 0, CQelString()), nullptr);
}

TEST(CQelKeyTable, KeysOfTypeAreSortedOnce) {
    auto table = MakeTable(11);
    const char* names[] = {"pear", "apple", "fig"};
    for (const char* n : names) {
        table->AddKey(CResRef(n), kKeyTableTypeTGA, 0, 0, CQelString());
    }
    table->AddKey(CResRef("other"), kTypeMDL, 0, 0, CQelString());
    // The caller owns the returned list, hence the unique_ptr.
    std::unique_ptr<CQelStringList> list(table->GetKeysOfType(kKeyTableTypeTGA));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetCount(), 3);
    EXPECT_STREQ(list->GetString(0)->CStr(), "apple");
    EXPECT_STREQ(list->GetString(2)->CStr(), "pear");
    // A type without keys gives null and not an empty list, so callers must check before using the
    // result.
    EXPECT_EQ(table->GetKeysOfType(4), nullptr);
    EXPECT_EQ(table->GetKeysOfType(0xFFFF), nullptr);
}
