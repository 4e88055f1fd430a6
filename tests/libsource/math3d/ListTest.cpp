/*
 * Pins down the growable array's storage rules: when it grows, which item is removed, where
 * inserts land and what copying shares. The tests read count, capacity and items directly, so
 * these fields are part of what is being checked.
 */
#include <gtest/gtest.h>

#include "List.h"
#include "Vector.h"

TEST(Math3dList, GrowsTo16ThenDoubles) {
    List<int> list;
    EXPECT_EQ(list.capacity, 0);
    const int expected[][2] = {{1, 16}, {16, 16}, {17, 32}, {33, 64}};
    int added = 0;
    for (const auto& row : expected) {
        while (added < row[0]) {
            list.Add(added++);
        }
        EXPECT_EQ(list.count, row[0]);
        EXPECT_EQ(list.capacity, row[1]);
    }
    // The values went in as 0, 1, 2 and so on, so this shows that both regrowths, at 17 and 33
    // items, kept contents and order.
    for (int i = 0; i < list.count; ++i) {
        ASSERT_EQ(list[i], i);
    }
}

TEST(Math3dList, AddOfOwnItemSurvivesGrowth) {
    List<int> list;
    // Sixteen items fill the first block exactly, so the next Add must move the storage.
    for (int i = 0; i < 16; ++i) {
        list.Add(i + 100);
    }
    list.Add(list[3]);  // the reference points into storage that grows
    EXPECT_EQ(list[16], 103);
}

TEST(Math3dList, RemoveTakesLastOccurrenceAndIgnoresMissing) {
    List<int> list;
    for (int v : {1, 2, 3, 2, 4}) {
        list.Add(v);
    }
    // Taking out the last 2 leaves 1, 2, 3, 4; taking the first would leave 1, 3, 2, 4.
    list.Remove(2);
    ASSERT_EQ(list.count, 4);
    EXPECT_EQ(list[1], 2);
    EXPECT_EQ(list[2], 3);
    EXPECT_EQ(list[3], 4);
    list.Remove(9);
    EXPECT_EQ(list.count, 4);
}

TEST(Math3dList, InsertMovesLaterItemsUp) {
    List<int> list;
    list.Add(1);
    list.Add(3);
    // The arguments are item, then index. An index past the end, such as 99, appends.
    list.Insert(2, 1);
    list.Insert(0, 0);
    list.Insert(4, 99);
    ASSERT_EQ(list.count, 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(list[i], i);
    }
}

TEST(Math3dList, AllocateZeroFillsAndResetKeepsStorage) {
    List<Vector> list;
    list.Add(Vector(1, 2, 3));
    list.allocate(40);
    EXPECT_EQ(list.capacity, 40);
    EXPECT_EQ(list.count, 1);
    EXPECT_EQ(list[0], Vector(1, 2, 3));
    for (int i = 1; i < 40; ++i) {
        // Reads the raw storage, because these slots lie beyond count.
        ASSERT_EQ(list.items[i], Vector());
    }
    list.Reset();
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.capacity, 40);
}

TEST(Math3dList, CopiesAreDeepAndListsNest) {
    List<List<int>> outer;
    List<int> inner;
    inner.Add(7);
    outer.Add(inner);
    // Neither this change nor the one to copy may reach the list held in outer, which stays at one
    // item.
    inner.Add(8);
    List<List<int>> copy = outer;
    copy[0].Add(9);
    EXPECT_EQ(outer[0].count, 1);
    EXPECT_EQ(copy[0].count, 2);
    EXPECT_EQ(inner.count, 2);
}
