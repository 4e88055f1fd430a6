// The visible list's id index: the first position of an id is kept, every
// id entered is found through growth and after a reset, and an id never
// entered is not, whatever ids share its slots.
#include <gtest/gtest.h>

#include <cstdint>

#include "CQVVisibleIndex.h"

TEST(CQVVisibleIndex, KeepsTheFirstPositionOfEachIdThroughGrowthAndReset) {
    CQVVisibleIndex index;
    EXPECT_EQ(index.Find(7), -1) << "empty";
    // Ids in a run, as the game hands them out, and ids far apart, past the
    // first room several times.
    struct Case {
        uint64_t first;
        uint64_t step;
        int count;
    };
    for (const Case& c : {Case{0x80000100u, 1, 300}, Case{5, 0x100000000ull, 200}, Case{0x7FFFFFFFu, 4096, 90}}) {
        index.Reset(0);
        for (int i = 0; i < c.count; ++i) {
            index.Insert(c.first + c.step * i, i);
            index.Insert(c.first + c.step * i, 1000 + i);  // a second node of the id: not entered
        }
        EXPECT_EQ(index.Count(), c.count);
        for (int i = 0; i < c.count; ++i) {
            ASSERT_EQ(index.Find(c.first + c.step * i), i) << c.first << " +" << i;
        }
        EXPECT_EQ(index.Find(c.first + c.step * c.count), -1);
        EXPECT_EQ(index.Find(c.first - c.step), -1);
    }
    index.Reset(10);
    EXPECT_EQ(index.Count(), 0);
    EXPECT_EQ(index.Find(0x7FFFFFFFu), -1) << "forgotten by the reset";
    index.Insert(3, 2);
    index.Clear();
    EXPECT_EQ(index.Find(3), -1) << "forgotten by the clearing";
}
