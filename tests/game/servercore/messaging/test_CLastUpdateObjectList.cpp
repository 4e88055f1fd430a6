#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <list>
#include <memory>
#include <random>
#include <vector>

#include "CLastUpdateObject.h"
#include "CLastUpdateObjectList.h"

namespace {

// The list beside a plain list of the same records: after every step both
// hold the same records in the same order, and every id finds the first of
// its records in that order.
class Twin {
public:
    ~Twin() {
        while (m_cList.Count() > 0) {
            delete m_cList.RemoveHead();
        }
    }
    void Add(uint64_t id, int atHead) {
        auto* record = new CLastUpdateObject(id);
        if (atHead) {
            EXPECT_NE(m_cList.AddHead(record), CLastUpdateObjectList::kNone);
            m_lPlain.push_front(record);
        } else {
            EXPECT_NE(m_cList.AddTail(record), CLastUpdateObjectList::kNone);
            m_lPlain.push_back(record);
        }
    }
    // Removes the record at that place in list order.
    void RemoveAt(size_t index) {
        int pos = m_cList.GetHeadPos();
        for (size_t i = 0; i < index; ++i) {
            pos = m_cList.GetNextPos(pos);
        }
        auto it = std::next(m_lPlain.begin(), static_cast<long>(index));
        CLastUpdateObject* removed = m_cList.Remove(pos);
        EXPECT_EQ(removed, *it);
        m_lPlain.erase(it);
        delete removed;
    }
    void Check(const std::vector<uint64_t>& ids) const {
        ASSERT_EQ(m_cList.Count(), static_cast<int>(m_lPlain.size()));
        int pos = m_cList.GetHeadPos();
        for (CLastUpdateObject* record : m_lPlain) {
            ASSERT_NE(pos, CLastUpdateObjectList::kNone);
            ASSERT_EQ(m_cList.GetAtPos(pos), record);
            ASSERT_EQ(m_cList.IdAtPos(pos), record->m_nId);
            pos = m_cList.GetNextPos(pos);
        }
        EXPECT_EQ(pos, CLastUpdateObjectList::kNone);
        for (uint64_t id : ids) {
            auto first = std::find_if(m_lPlain.begin(), m_lPlain.end(),
                                      [id](const CLastUpdateObject* r) { return r->m_nId == id; });
            CLastUpdateObject* expected = first != m_lPlain.end() ? *first : nullptr;
            ASSERT_EQ(m_cList.Find(id), expected) << "id " << id;
        }
    }
    size_t Size() const { return m_lPlain.size(); }

    CLastUpdateObjectList m_cList;
    std::list<CLastUpdateObject*> m_lPlain;
};

// Random adds at either end and removals anywhere, through the index's
// growth and its removals, with ids that collide in the index and ids that
// repeat; a table of id sets.
TEST(LastUpdateObjectList, MatchesAPlainListThroughAddsAndRemovals) {
    struct Case {
        const char* name;
        std::vector<uint64_t> ids;
    };
    std::vector<Case> cases;
    cases.push_back({"server ids", {}});
    for (uint64_t i = 0; i < 3000; ++i) {
        cases.back().ids.push_back(0x7F000000u - 1 - i);
    }
    // Multiples of a large power of two share their low bits.
    cases.push_back({"ids alike in their low bits", {}});
    for (uint64_t i = 0; i < 600; ++i) {
        cases.back().ids.push_back(i << 32);
    }
    cases.push_back({"few ids, many repeats", {5, 6, 7, 0x7F000000u, 0}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 random(7);
        Twin twin;
        for (int step = 0; step < 6000; ++step) {
            const uint32_t roll = random() % 8;
            if (roll < 5 || twin.Size() == 0) {
                twin.Add(c.ids[random() % c.ids.size()], roll % 2 == 0);
            } else {
                twin.RemoveAt(random() % twin.Size());
            }
            if (step % 500 == 0) {
                twin.Check(c.ids);
            }
        }
        twin.Check(c.ids);
        while (twin.Size() > 0) {
            twin.RemoveAt(twin.Size() / 2);
        }
        twin.Check(c.ids);
        EXPECT_EQ(twin.m_cList.GetHeadPos(), CLastUpdateObjectList::kNone);
        EXPECT_EQ(twin.m_cList.GetTailPos(), CLastUpdateObjectList::kNone);
    }
}

TEST(LastUpdateObjectList, PositionsThatHoldNoRecordGiveNothing) {
    CLastUpdateObjectList list;
    EXPECT_EQ(list.AddHead(nullptr), CLastUpdateObjectList::kNone);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.RemoveHead(), nullptr);
    auto record = std::make_unique<CLastUpdateObject>(9);
    const int pos = list.AddTail(record.get());
    for (int bad : {CLastUpdateObjectList::kNone, pos + 1, 1000}) {
        EXPECT_EQ(list.GetAtPos(bad), nullptr);
        EXPECT_EQ(list.Remove(bad), nullptr);
        EXPECT_EQ(list.GetNextPos(bad), CLastUpdateObjectList::kNone);
    }
    EXPECT_EQ(list.Remove(pos), record.get());
    EXPECT_EQ(list.Remove(pos), nullptr) << "a slot removed twice";
    EXPECT_EQ(list.Find(9), nullptr);
}

}  // namespace
