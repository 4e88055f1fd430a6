/*
 * Checks the queue of one-shot animations that an object keeps: its order, its growth, what it
 * reports at the top and who frees the attack records. An insert works out a start time from the
 * world clock and a delay, and the entries are kept sorted by it. Reading the top compares that
 * time with the clock and leaves the entry in place, so removing it is a separate call. The last
 * argument of an insert says whether the queue owns the record passed with it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CGameObjectArray.h"
#include "CQVCCombatAttackData.h"
#include "CWorldTimer.h"
#include "TwinWorld.h"

namespace twintest {
namespace {

// Enters twins in a world, so that they have a clock to be timed against and a wrapper whose
// animation rows a test can set.
class TwinQueue : public ::testing::Test {
protected:
    TestTwin* Twin() {
        TestTwin* twin = new TestTwin(CGameObject::OBJECT_TYPE_ITEM);
        m_world.Enter(twin, ++m_nextId);
        return twin;
    }

    TwinWorld m_world;
    uint64_t m_nextId = 100;
};

TEST_F(TwinQueue, NinthInsertGrowsTheQueueAndKeepsStartOrder) {
    TestTwin* twin = Twin();
    // (animation, delay): equal start times keep their arrival order.
    const std::vector<std::pair<uint16_t, uint32_t>> inserts = {
        {1, 40}, {2, 10}, {3, 10}, {4, 0}, {5, 40}, {6, 20}, {7, 10}, {8, 0}, {9, 5}};
    for (size_t i = 0; i < inserts.size(); ++i) {
        ASSERT_EQ(twin->InsertFireForgetAnimation(inserts[i].first, 500, 1.0f, nullptr, inserts[i].second, 0), 1);
        // Eight entries fit at first; the ninth insert, at i = 8, doubles the capacity to 16.
        EXPECT_EQ(twin->GetFireForgetQueueCapacity(), i < 8 ? 8 : 16);
    }
    EXPECT_EQ(twin->GetFireForgetQueueCapacity(), 16);
    ASSERT_EQ(twin->GetFireForgetQueueCount(), 9);
    // Sorted by delay: 0 for 4 and 8, 5 for 9, 10 for 2, 3 and 7, 20 for 6, and 40 for 1 and 5.
    const std::vector<uint16_t> order = {4, 8, 9, 2, 3, 7, 6, 1, 5};
    for (size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(twin->GetFireForgetEntry(static_cast<int>(i)).m_nAnimation, order[i]) << i;
    }
    // One past the count but inside the capacity: a free slot reads as not in use, with animation
    // 10000.
    EXPECT_EQ(twin->GetFireForgetEntry(9).m_bInUse, 0);
    EXPECT_EQ(twin->GetFireForgetEntry(9).m_nAnimation, 10000);
    // The entries behind the top move up by one, so the slot that held the ninth becomes free.
    twin->RemoveTopFireForgetAnimation();
    EXPECT_EQ(twin->GetFireForgetEntry(0).m_nAnimation, 8);
    EXPECT_EQ(twin->GetFireForgetEntry(8).m_bInUse, 0);
    EXPECT_EQ(twin->GetFireForgetQueueCount(), 8);
}

TEST_F(TwinQueue, TopReportsDefaultsUntilDueThenTheTimeLeft) {
    struct Case {
        const char* name;
        uint32_t delay;
        unsigned later;  // ms the clock moves on after the insert
        int due;
        uint16_t animation;
        uint32_t duration;
        float speed;
    };
    // A late start is made up by speed. After 200 of 500 ms, 300 are left and the speed grows by
    // 500 / 300. The time left never falls below 50 ms, so an overdue entry plays at 2 * 500 / 50
    // = 20. An entry not yet due gives the defaults 10000, 500 and 1.0.
    const Case cases[] = {
        {"future", 100, 50, 0, 10000, 500, 1.0f},
        {"just due", 0, 0, 1, 77, 500, 2.0f},
        {"half run", 0, 200, 1, 77, 300, 2.0f * 500 / 300},
        {"overdue", 0, 600, 1, 77, 50, 2.0f * 500 / 50},
        {"overdue across midnight", 0, 0, 1, 77, 50, 2.0f * 500 / 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestTwin* twin = Twin();
        CQVCCombatAttackData record;
        m_world.SetTime(10, 1000);
        if (std::string(c.name) == "overdue across midnight") {
            // Inserted 100 ms before the day ends, read 400 ms into the next.
            const unsigned dayLength = m_world.m_cApp.m_pWorldTimer->m_nDayLengthMs;
            m_world.SetTime(10, dayLength - 100);
            ASSERT_EQ(twin->InsertFireForgetAnimation(77, 500, 2.0f, &record, c.delay, 0), 1);
            // 100 ms before midnight and 400 ms after make 500 ms, the whole duration, so the
            // floor of 50 applies here too.
            m_world.SetTime(11, 400);
        } else {
            ASSERT_EQ(twin->InsertFireForgetAnimation(77, 500, 2.0f, &record, c.delay, 0), 1);
            m_world.SetTime(10, 1000 + c.later);
        }
        uint16_t animation = 0;
        float speed = 0.0f;
        uint32_t duration = 0;
        // Starts out set, so the null expected for an entry not yet due must have been written by
        // the call.
        CQVCCombatAttackData* data = &record;
        EXPECT_EQ(twin->GetTopFireForgetAnimation(animation, speed, duration, data), c.due);
        EXPECT_EQ(animation, c.animation);
        EXPECT_EQ(duration, c.duration);
        EXPECT_FLOAT_EQ(speed, c.speed);
        EXPECT_EQ(data, c.due ? &record : nullptr);
        EXPECT_EQ(twin->GetFireForgetQueueCount(), 1) << "the entry stays queued";
        twin->RemoveAllFireForgetAnimations();  // the record is borrowed: not freed
    }
    uint16_t animation = 0;
    float speed = 0.0f;
    uint32_t duration = 0;
    CQVCCombatAttackData* data = nullptr;
    // An empty queue answers like one whose top is not due.
    EXPECT_EQ(Twin()->GetTopFireForgetAnimation(animation, speed, duration, data), 0);
    EXPECT_EQ(animation, 10000);
}

// Owned records go with their entries on every way out of the queue (the
// leak checker of the sanitizer build sees any that stay); borrowed ones
// stay with their owner.
TEST_F(TwinQueue, OwnedRecordsAreFreedOnceBorrowedOnesNever) {
    CQVCCombatAttackData borrowed;
    TestTwin* twin = Twin();
    twin->InsertFireForgetAnimation(1, 500, 1.0f, new CQVCCombatAttackData(), 0, 1);
    twin->InsertFireForgetAnimation(2, 500, 1.0f, &borrowed, 0, 0);
    // Both entries start at the same time, so the owned one that came first goes. The borrowed one
    // stays for RemoveAllFireForgetAnimations to meet beside a new owned one.
    twin->RemoveTopFireForgetAnimation();
    twin->InsertFireForgetAnimation(3, 500, 1.0f, new CQVCCombatAttackData(), 0, 1);
    twin->RemoveAllFireForgetAnimations();
    EXPECT_EQ(twin->GetFireForgetQueueCount(), 0);
    // A new looping animation empties the queue.
    twin->Wrapper()->m_mRows[10000] = kLoopingRow;
    twin->InsertFireForgetAnimation(4, 500, 1.0f, new CQVCCombatAttackData(), 0, 1);
    twin->InsertFireForgetAnimation(5, 500, 1.0f, &borrowed, 0, 0);
    ASSERT_EQ(twin->SetAnimation(10000, 0, 0), 1);
    EXPECT_EQ(twin->GetFireForgetQueueCount(), 0);
    // The twin's destruction empties it too.
    twin->InsertFireForgetAnimation(6, 500, 1.0f, new CQVCCombatAttackData(), 0, 1);
    twin->InsertFireForgetAnimation(7, 500, 1.0f, &borrowed, 0, 0);
    CGameObject* out = nullptr;
    // Taken out of the table first, which would otherwise keep a pointer to a destroyed twin.
    m_world.m_cApp.m_pGameObjectArray->Delete(twin->m_idSelf, out);
    delete twin;
    borrowed.m_nKind = 1;  // still alive
}

TEST_F(TwinQueue, InsertsPastTheLimitAreRefused) {
    TestTwin* twin = Twin();
    for (int i = 0; i < CQVCObject::kMaxQueuedAnimations; ++i) {
        ASSERT_EQ(twin->InsertFireForgetAnimation(static_cast<uint16_t>(i), 500, 1.0f, nullptr, 0, 0), 1);
    }
    EXPECT_EQ(twin->GetFireForgetQueueCount(), 256) << "a count that does not wrap at 256";
    // The test keeps no pointer to this record, so a refused insert has to free it itself for the
    // leak checker to stay quiet.
    EXPECT_EQ(twin->InsertFireForgetAnimation(9999, 500, 1.0f, new CQVCCombatAttackData(), 0, 1), 0);
    EXPECT_EQ(twin->GetFireForgetQueueCount(), 256);
    // All delays are equal, so arrival order holds and each entry's animation is its own index, up
    // to the last one.
    EXPECT_EQ(twin->GetFireForgetEntry(0).m_nAnimation, 0);
    EXPECT_EQ(twin->GetFireForgetEntry(255).m_nAnimation, 255);
}

}  // namespace
}  // namespace twintest
