/*
 * Checks the module's lists of objects and entries, above all the table that maps tags to object
 * ids. The table is kept sorted by tag, and entries with the same tag stay in the order they were
 * added, which gives the ordinals their meaning. Plain lookups work on ids alone, so small made-up
 * numbers do; lookups by type need real objects in the application's object table.
 */
#include <gtest/gtest.h>

#include <string>

#include "CGameObjectArray.h"
#include "CQVSModule.h"
#include "ModuleWorld.h"

namespace moduletest {
namespace {

// The id a lookup returns when nothing matches.
const uint64_t kNone = 0x7F000000;

class ModuleTagTest : public ModuleTest {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        m_pModule = new CQVSModule(CQelString("tagtest"), 0);
    }
    void TearDown() override {
        delete m_pModule;
        ModuleTest::TearDown();
    }
    // A table object of the type; the table owns it.
    uint64_t Object(uint8_t type) {
        uint64_t id = kNone;
        App()->m_pGameObjectArray->AddInternalObject(id, new CGameObject(type), 0);
        return id;
    }
    CQVSModule* m_pModule = nullptr;
};

// Ordinals count from 0 in the order of adding, not of the ids: 7, 3, 9. Removing 7 moves 3 up to
// ordinal 0. A removal needs both tag and id to match, so "gate" with id 3 gives 0 although 3 is
// listed under "door".
TEST_F(ModuleTagTest, OrdinalsFollowInsertionOrder) {
    m_pModule->AddObjectToLookupTable("door", 7);
    m_pModule->AddObjectToLookupTable("door", 3);
    m_pModule->AddObjectToLookupTable("door", 9);
    EXPECT_EQ(m_pModule->FindObjectByTagOrdinal("door", 0), 7u);
    EXPECT_EQ(m_pModule->FindObjectByTagOrdinal("door", 1), 3u);
    EXPECT_EQ(m_pModule->FindObjectByTagOrdinal("door", 2), 9u);
    EXPECT_EQ(m_pModule->FindObjectByTagOrdinal("door", 3), kNone);
    EXPECT_EQ(m_pModule->RemoveObjectFromLookupTable("door", 7), 1);
    EXPECT_EQ(m_pModule->FindObjectByTagOrdinal("door", 0), 3u);
    EXPECT_EQ(m_pModule->RemoveObjectFromLookupTable("door", 7), 0);
    EXPECT_EQ(m_pModule->RemoveObjectFromLookupTable("gate", 3), 0);
}

// Tags are ordered by character code: capitals, then the underscore, then small letters, with "a"
// before the longer "ab". FindTagPositionInTable gives the place where a tag belongs even if it is
// absent: 6, one past the end, for "zz" and 0 for "0". A position is therefore no proof of a
// match.
TEST_F(ModuleTagTest, TableIsInStrcmpOrder) {
    for (const char* tag : {"b", "a", "A", "_x", "ab", "B"}) {
        m_pModule->AddObjectToLookupTable(tag, 1);
    }
    std::string order;
    for (int i = 0; i < m_pModule->m_aTagLookupTable.m_nCount; ++i) {
        order += std::string(m_pModule->m_aTagLookupTable[i].m_szTag) + " ";
    }
    EXPECT_EQ(order, "A B _x a ab b ");
    EXPECT_EQ(m_pModule->FindObjectByTagOrdinal("zz", 0), kNone);
    EXPECT_EQ(m_pModule->FindTagPositionInTable("zz"), 6);
    EXPECT_EQ(m_pModule->FindTagPositionInTable("0"), 0);
}

TEST_F(ModuleTagTest, TypeOrdinalSkipsOtherTypesAndStaleIds) {
    uint64_t creature = Object(CGameObject::OBJECT_TYPE_CREATURE);
    uint64_t first = Object(CGameObject::OBJECT_TYPE_WAYPOINT);
    uint64_t stale = Object(CGameObject::OBJECT_TYPE_WAYPOINT);
    uint64_t second = Object(CGameObject::OBJECT_TYPE_WAYPOINT);
    for (uint64_t id : {creature, first, stale, second}) {
        m_pModule->AddObjectToLookupTable("wp_start", id);
    }
    CGameObject* gone = nullptr;
    // The pointer is fetched while the id is still known, because the test has to free the object
    // itself once the table has let go of it.
    App()->m_pGameObjectArray->GetGameObject(stale, gone);
    App()->m_pGameObjectArray->Delete(stale);
    delete gone;
    // Among creature, first, stale and second, the waypoints count as first = 0 and second = 1;
    // the creature and the id without an object take no ordinal. "WP_Start" finds the same entries
    // despite its capitals. "wp_stars" sorts just before "wp_start", so the entries at its place
    // belong to another tag and must not be returned.
    struct Case {
        const char* tag;
        int type;
        int n;
        uint64_t want;
    } cases[] = {
        {"wp_start", CGameObject::OBJECT_TYPE_WAYPOINT, 0, first},
        {"WP_Start", CGameObject::OBJECT_TYPE_WAYPOINT, 1, second},
        {"wp_start", CGameObject::OBJECT_TYPE_WAYPOINT, 2, kNone},
        {"wp_start", CGameObject::OBJECT_TYPE_CREATURE, 0, creature},
        {"wp_start", CGameObject::OBJECT_TYPE_DOOR, 0, kNone},
        {"wp_stars", CGameObject::OBJECT_TYPE_WAYPOINT, 0, kNone},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(m_pModule->FindObjectByTagTypeOrdinal(c.tag, c.type, c.n), c.want) << c.tag << " " << c.n;
    }
    EXPECT_EQ(m_pModule->GetWaypoint("wp_start"), first);
}

// A tag of 50 characters is stored as its first 39. Searching and removing must cut in the same
// way, or the full tag would no longer find its own entry.
TEST_F(ModuleTagTest, LongTagsAreCutAlike) {
    const std::string tag(50, 'q');
    m_pModule->AddObjectToLookupTable(tag.c_str(), 5);
    EXPECT_EQ(std::string(m_pModule->m_aTagLookupTable[0].m_szTag), tag.substr(0, 39));
    EXPECT_EQ(m_pModule->FindObjectByTagOrdinal(tag.c_str(), 0), 5u);
    EXPECT_EQ(m_pModule->FindObjectByTagOrdinal(tag.substr(0, 39).c_str(), 0), 5u);
    EXPECT_EQ(m_pModule->RemoveObjectFromLookupTable(tag.c_str(), 5), 1);
    EXPECT_EQ(m_pModule->m_aTagLookupTable.m_nCount, 0);
}

// Adding an object to limbo twice keeps one entry, so one removal is enough.
TEST_F(ModuleTagTest, LimboAndJournal) {
    m_pModule->AddObjectToLimbo(4);
    m_pModule->AddObjectToLimbo(4);
    EXPECT_EQ(m_pModule->m_aLimboCreatures.m_nCount, 1);
    EXPECT_EQ(m_pModule->IsObjectInLimbo(4), 1);
    m_pModule->RemoveObjectFromLimbo(4);
    EXPECT_EQ(m_pModule->IsObjectInLimbo(4), 0);

    EXPECT_EQ(m_pModule->GetWorldJournalIndexUnique(), 1);
    for (int32_t id : {1, 2, 4}) {
        m_pModule->AddWorldJournalEntry(id, "a", "b", 0, 0);
    }
    m_pModule->AddWorldJournalEntryStrref(3, 30, 0, 0);
    // The next index is the lowest one free among the text entries 1, 2 and 4. The entry added by
    // string reference 3 does not occupy it, and for the same reason deleting text entry 3 removes
    // nothing while deleting by string reference 3 does.
    EXPECT_EQ(m_pModule->GetWorldJournalIndexUnique(), 3);
    m_pModule->DeleteWorldJournalEntry(3);
    EXPECT_EQ(m_pModule->m_aWorldJournal.m_nCount, 4);
    m_pModule->DeleteWorldJournalEntryStrref(3);
    EXPECT_EQ(m_pModule->m_aWorldJournal.m_nCount, 3);
    m_pModule->DeleteWorldJournalAllEntries();
    EXPECT_EQ(m_pModule->m_aWorldJournal.m_nCount, 0);
}

}  // namespace
}  // namespace moduletest
