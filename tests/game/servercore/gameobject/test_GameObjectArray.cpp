/*
 * Exercises the table that maps object ids to objects and owns what it holds. A plain number and
 * the same number with the client bit are separate keys, kept in two halves with their own id
 * counters. Objects enter under a chosen id or one the table draws from a counter, are looked up
 * by key, and leave through Delete or DeleteObject, which hand them back undestroyed. Whatever is
 * still entered when the table goes is destroyed by it, so tests free just the objects that were
 * refused or taken out.
 */
#include <gtest/gtest.h>

#include <map>

#include "CGameObject.h"
#include "CGameObjectArray.h"

namespace {

// Or'ed onto a plain number, this gives the key under which AddExternalObject enters an object: 5
// is entered as 5 | kClient.
const uint64_t kClient = CGameObjectArray::LISTTYPE_MASK;

// Built with 1, the table accepts client forms as well as plain ids;
// OneHalfTableRefusesClientForms shows the table built with 0.
struct Ranges : public ::testing::Test {
    CGameObjectArray table{1};
};

TEST_F(Ranges, IdsOutsideBothRangesAreRefused) {
    const struct {
        uint64_t id;
        int result;
    } cases[] = {
        {0, CGameObjectArray::SUCCESS},          {0x00FFFFFF, CGameObjectArray::SUCCESS},
        {0x7F000001, CGameObjectArray::SUCCESS}, {0x7FFFFFFF, CGameObjectArray::SUCCESS},
        {0x01000000, CGameObjectArray::NOT_FOUND}, {0x40000000, CGameObjectArray::NOT_FOUND},
        {0x7F000000, CGameObjectArray::NOT_FOUND}, {0x7F000000 | kClient, CGameObjectArray::NOT_FOUND},
    };
    for (const auto& c : cases) {
        // Both ways of entering must agree on which numbers are valid, so every row runs once
        // through AddObjectAtPos and once through AddExternalObject.
        for (int external = 0; external < 2; ++external) {
            SCOPED_TRACE(testing::Message() << std::hex << c.id << " external " << external);
            CGameObject* object = new CGameObject(5, c.id);
            // AddExternalObject writes the client form back through its reference, so it gets a
            // copy and the row keeps its plain number.
            uint64_t id = c.id;
            int result = external ? table.AddExternalObject(id, object, 0) : table.AddObjectAtPos(id, object);
            EXPECT_EQ(result, c.result);
            // Starts out non-null, so a refused lookup has to write null itself to pass the check
            // below.
            CGameObject* found = object;
            uint64_t key = external ? (c.id | kClient) : c.id;
            EXPECT_EQ(table.GetGameObject(key, found), c.result);
            if (c.result == CGameObjectArray::SUCCESS) {
                EXPECT_EQ(found, object);
                // Takes the entry out without destroying the object, which is why the delete below
                // is right for accepted and refused ids alike.
                EXPECT_EQ(table.Delete(key), CGameObjectArray::SUCCESS);
            } else {
                EXPECT_EQ(found, nullptr);
            }
            delete object;
        }
    }
    CGameObject* found = nullptr;
    EXPECT_EQ(table.GetGameObject(CGameObjectArray::INVALIDOBJID, found), CGameObjectArray::NOT_FOUND);
    uint64_t id = 5;
    EXPECT_EQ(table.AddObjectAtPos(5, nullptr), CGameObjectArray::NULL_OBJECT);
    EXPECT_EQ(table.AddExternalObject(id, nullptr, 0), CGameObjectArray::NULL_OBJECT);
    EXPECT_EQ(table.AddInternalObject(id, nullptr, 0), CGameObjectArray::NULL_OBJECT);
    // A refused null object must not use up an id or touch the caller's variable, so the 5 is
    // still there after both calls that take it by reference.
    EXPECT_EQ(id, 5u);
}

// The first half has two counters, one rising and one falling. Placing 100 moves the rising one to
// 101, and placing MAXCHAROBJID - 16 moves the falling one to MAXCHAROBJID - 17 without dragging
// the rising one along.
TEST_F(Ranges, CountersFollowPlacedIds) {
    EXPECT_EQ(table.AddObjectAtPos(100, new CGameObject), CGameObjectArray::SUCCESS);
    EXPECT_EQ(table.AddObjectAtPos(50, new CGameObject), CGameObjectArray::SUCCESS);  // below: no change
    EXPECT_EQ(table.AddObjectAtPos(CGameObjectArray::MAXCHAROBJID - 16, new CGameObject), CGameObjectArray::SUCCESS);
    uint64_t low = 0, high = 0;
    CGameObject* lowObject = new CGameObject;
    ASSERT_EQ(table.AddInternalObject(low, lowObject, 0), CGameObjectArray::SUCCESS);
    // The last argument picks the counter: 0 draws from the rising one, 1 from the falling one.
    ASSERT_EQ(table.AddInternalObject(high, new CGameObject, 1), CGameObjectArray::SUCCESS);
    EXPECT_EQ(low, 101u);
    EXPECT_EQ(lowObject->m_idSelf, 101u);
    EXPECT_EQ(high, CGameObjectArray::MAXCHAROBJID - 17);
    // The second half's counters follow only the ids entered there.
    EXPECT_EQ(table.m_nNextObjectArrayID[1], 0u);
    uint64_t twin = 300;
    ASSERT_EQ(table.AddExternalObject(twin, new CGameObject, 0), CGameObjectArray::SUCCESS);
    EXPECT_EQ(twin, 300u | kClient);
    EXPECT_EQ(table.m_nNextObjectArrayID[1], 301u);
    // It went from 101 to 102 when the internal object took 101; the external 300 moved the other
    // half's counter instead.
    EXPECT_EQ(table.m_nNextObjectArrayID[0], 102u);
    // A fresh table starts again from 0.
    CGameObjectArray fresh(1);
    uint64_t first = 77;
    fresh.AddInternalObject(first, new CGameObject, 0);
    EXPECT_EQ(first, 0u);
}

TEST_F(Ranges, BothFormsOfOneNumberAreTwoEntries) {
    CGameObject* own = new CGameObject;
    CGameObject* twin = new CGameObject;
    ASSERT_EQ(table.AddObjectAtPos(5, own), CGameObjectArray::SUCCESS);
    uint64_t id = 5;
    ASSERT_EQ(table.AddExternalObject(id, twin, 0), CGameObjectArray::SUCCESS);
    EXPECT_EQ(id, 5 | kClient);
    CGameObject* found = nullptr;
    ASSERT_EQ(table.GetGameObject(5, found), CGameObjectArray::SUCCESS);
    EXPECT_EQ(found, own);
    ASSERT_EQ(table.GetGameObject(5 | kClient, found), CGameObjectArray::SUCCESS);
    EXPECT_EQ(found, twin);
    // Bits 32 to 63 take no part.
    ASSERT_EQ(table.GetGameObject((uint64_t{1} << 40) | 5, found), CGameObjectArray::SUCCESS);
    EXPECT_EQ(found, own);
    // A twin entered twice: the newer entry is found and deleted first.
    CGameObject* newer = new CGameObject;
    uint64_t again = 5;
    ASSERT_EQ(table.AddExternalObject(again, newer, 0), CGameObjectArray::SUCCESS);
    CGameObject* out = nullptr;
    ASSERT_EQ(table.Delete(5 | kClient, out), CGameObjectArray::SUCCESS);
    EXPECT_EQ(out, newer);
    // Delete with an out-parameter gives the object back to the caller, so the table will not
    // destroy this one.
    delete newer;
    ASSERT_EQ(table.GetGameObject(5 | kClient, found), CGameObjectArray::SUCCESS);
    EXPECT_EQ(found, twin);
    // Delete of a missing id leaves the out-parameter alone.
    out = own;
    EXPECT_EQ(table.Delete(6, out), CGameObjectArray::NOT_FOUND);
    EXPECT_EQ(out, own);
}

TEST_F(Ranges, PlacingAnIdTwice) {
    CGameObject* first = new CGameObject;
    CGameObject* second = new CGameObject;
    ASSERT_EQ(table.AddObjectAtPos(42, first), CGameObjectArray::SUCCESS);
    // The same object again: still one entry.
    ASSERT_EQ(table.AddObjectAtPos(42, first), CGameObjectArray::SUCCESS);
    CGameObject* out = nullptr;
    // One Delete must empty the id. Had the repeated placement made a second entry, the lookup
    // below would still find the object.
    ASSERT_EQ(table.Delete(42, out), CGameObjectArray::SUCCESS);
    CGameObject* found = nullptr;
    EXPECT_EQ(table.GetGameObject(42, found), CGameObjectArray::NOT_FOUND);
    // Another object under a taken id goes in front and is the one found;
    // the table still owns both.
    ASSERT_EQ(table.AddObjectAtPos(42, first), CGameObjectArray::SUCCESS);
    ASSERT_EQ(table.AddObjectAtPos(42, second), CGameObjectArray::SUCCESS);
    ASSERT_EQ(table.GetGameObject(42, found), CGameObjectArray::SUCCESS);
    EXPECT_EQ(found, second);
}

TEST_F(Ranges, InternalIdsPassOverTakenOnes) {
    // As after a saved game whose counters point at loaded objects.
    table.AddObjectAtPos(7, new CGameObject);
    table.AddObjectAtPos(8, new CGameObject);
    // Placing 8 had moved the counter on, so it is set back by hand. The draw then tries 7 and 8,
    // finds both taken, hands out 9 and leaves 10 as the next.
    table.m_nNextObjectArrayID[0] = 7;
    uint64_t id = 0;
    table.AddInternalObject(id, new CGameObject, 0);
    EXPECT_EQ(id, 9u);
    EXPECT_EQ(table.m_nNextObjectArrayID[0], 10u);
}

TEST(GameObjectArray, OneHalfTableRefusesClientForms) {
    CGameObjectArray table(0);
    CGameObject* object = new CGameObject;
    uint64_t id = 9;
    EXPECT_EQ(table.AddExternalObject(id, object, 0), CGameObjectArray::NOT_FOUND);
    EXPECT_EQ(table.AddObjectAtPos(9 | kClient, object), CGameObjectArray::NOT_FOUND);
    CGameObject* found = nullptr;
    EXPECT_EQ(table.GetGameObject(9 | kClient, found), CGameObjectArray::NOT_FOUND);
    EXPECT_EQ(table.Delete(9 | kClient), CGameObjectArray::NOT_FOUND);
    // The refusals left the object with the caller, so the same one can still be entered under its
    // plain id, and the table owns it from here.
    EXPECT_EQ(table.AddObjectAtPos(9, object), CGameObjectArray::SUCCESS);
}

// An object that leaves its table when destroyed and takes a sibling along,
// counting its destructions by id.
class Linked : public CGameObject {
public:
    Linked(CGameObjectArray* table, uint64_t id, std::map<uint64_t, int>* deaths)
        : CGameObject(5, id), m_pTable(table), m_pDeaths(deaths) {}
    // The own entry goes first, so that neither the table nor a sibling's destructor can reach
    // this object again while it is being destroyed.
    ~Linked() override {
        ++(*m_pDeaths)[m_idSelf];
        m_pTable->Delete(m_idSelf);
        if (m_nSibling != 0) {
            CGameObject* sibling = nullptr;
            // A sibling that is already gone gives NOT_FOUND and is left alone; otherwise its
            // entry is out of the table before it is destroyed here.
            if (m_pTable->Delete(m_nSibling, sibling) == CGameObjectArray::SUCCESS) {
                delete sibling;
            }
        }
    }
    CGameObjectArray* m_pTable;
    std::map<uint64_t, int>* m_pDeaths;
    // 0 means no sibling, so an object with id 0 cannot be named as one.
    uint64_t m_nSibling = 0;
};

TEST(GameObjectArray, SelfDeletingObjectsAreDestroyedOnce) {
    std::map<uint64_t, int> deaths;
    {
        CGameObjectArray* table = new CGameObjectArray(1);
        // Siblings in the same bucket, in later buckets, in earlier buckets
        // and in the other half.
        const uint64_t ids[] = {1, 4097, 8193, 2, 3, 4095, 7 | kClient, (4096 + 7) | kClient, 0x7FFFFFFF};
        const uint64_t siblings[] = {4097, 8193, 0, 4095, 1, 7 | kClient, 3, 0x7FFFFFFF, 0};
        for (size_t i = 0; i < std::size(ids); ++i) {
            Linked* object = new Linked(table, ids[i], &deaths);
            object->m_nSibling = siblings[i];
            ASSERT_EQ(table->AddObjectAtPos(ids[i], object), CGameObjectArray::SUCCESS);
        }
        // A plain object that does not leave on its own.
        table->AddObjectAtPos(10, new CGameObject(5, 10));
        // Destroying one object can empty other buckets in the middle of the walk: 2 takes 4095
        // along, which leads to 7 | kClient, 3, 1, 4097 and 8193. The table must not hold on to a
        // next entry across a destructor.
        delete table;
        ASSERT_EQ(deaths.size(), std::size(ids));
    }
    for (const auto& [id, count] : deaths) {
        EXPECT_EQ(count, 1) << std::hex << id;
    }
}

}  // namespace

namespace {

TEST(GameObjectArray, AShadowedEntryLeavesWithItsObject) {
    CGameObjectArray table(1);
    CGameObject* older = new CGameObject(5, 42);
    CGameObject* newer = new CGameObject(5, 42);
    table.AddObjectAtPos(42, older);
    table.AddObjectAtPos(42, newer);
    // DeleteObject matches the object as well as the id, so it reaches the older entry behind the
    // newer one, where Delete(42) would take out the newer.
    EXPECT_EQ(table.DeleteObject(42, older), CGameObjectArray::SUCCESS);
    delete older;
    EXPECT_EQ(table.DeleteObject(42, older), CGameObjectArray::NOT_FOUND);
    CGameObject* found = nullptr;
    ASSERT_EQ(table.GetGameObject(42, found), CGameObjectArray::SUCCESS);
    EXPECT_EQ(found, newer);
    EXPECT_EQ(table.DeleteObject(42 | CGameObjectArray::LISTTYPE_MASK, newer), CGameObjectArray::NOT_FOUND);
    // The table destroys what is left: newer, once.
}

}  // namespace
