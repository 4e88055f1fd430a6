/*
 * Pins the growable array down through its open fields m_pData, m_nCount and m_nCapacity, so the
 * growth steps are checked along with the contents. Trivial ints show order and capacity, while
 * CQelString elements and pointers show copying and the two ways of comparing. Later checks in a
 * test build on the state the earlier ones left, so the order of calls matters.
 */
#include <gtest/gtest.h>

#include "CQelArrayList.h"
#include "CQelString.h"

namespace {

// Copies just the counted elements, not the spare capacity, so one comparison covers both length
// and order.
std::vector<int> Elements(const CQelArrayList<int>& a) {
    return std::vector<int>(a.m_pData, a.m_pData + a.m_nCount);
}

TEST(CQelArrayList, GrowsTo16ThenDoublesKeepingOrder) {
    CQelArrayList<int> a;
    EXPECT_EQ(a.m_pData, nullptr);
    std::vector<int> expected;
    for (int i = 0; i < 33; ++i) {
        a.Add(i * 3);
        expected.push_back(i * 3);
        // i is the index just filled: the 17th add (i = 16) moves the capacity from 16 to 32, the
        // 33rd (i = 32) to 64.
        int capacity = i < 16 ? 16 : (i < 32 ? 32 : 64);
        ASSERT_EQ(a.m_nCapacity, capacity) << "after add " << i + 1;
    }
    EXPECT_EQ(Elements(a), expected);
}

TEST(CQelArrayList, InsertAndDelIndexRoundTrip) {
    CQelArrayList<CQelString> a;
    for (const char* s : {"a", "b", "c"}) {
        a.Add(CQelString(s));
    }
    a.Insert(CQelString("x"), 0);
    ASSERT_EQ(a.m_nCount, 4);
    const char* shifted[] = {"x", "a", "b", "c"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_STREQ(a[i].CStr(), shifted[i]);
    }
    a.DelIndex(0);
    ASSERT_EQ(a.m_nCount, 3);
    const char* restored[] = {"a", "b", "c"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_STREQ(a[i].CStr(), restored[i]);
    }

    // Insert at the end appends; inserting an element of the array itself
    // across a reallocation keeps its value.
    CQelArrayList<int> n;
    for (int i = 0; i < 16; ++i) {
        n.Add(i);
    }
    // The array is full at 16 of 16, so the argument refers to the block being replaced. The 3
    // lands at index 16 and the next insert pushes it to 17.
    n.Insert(n[3], 16);
    n.Insert(n[0], 5);
    EXPECT_EQ(n[17], 3);
    EXPECT_EQ(n[5], 0);
    EXPECT_EQ(n[6], 5);
}

TEST(CQelArrayList, SearchAndRemove) {
    CQelArrayList<int> a;
    for (int v : {4, 7, 4, 9}) {
        a.Add(v);
    }
    EXPECT_EQ(a.Contains(4), 2);
    EXPECT_EQ(a.Contains(5), 0);
    a.AddUnique(7);
    a.AddUnique(5);
    EXPECT_EQ(Elements(a), (std::vector<int>{4, 7, 4, 9, 5}));
    // Takes out the first 4 and keeps the second; removing the absent 42 changes nothing.
    a.Remove(4);
    a.Remove(42);
    EXPECT_EQ(Elements(a), (std::vector<int>{7, 4, 9, 5}));

    CQelString one("one"), two("two"), otherOne("one");
    CQelArrayList<CQelString*> p;
    p.Add(&one);
    // DerefContains compares the strings pointed to, so a different object with equal text counts;
    // Contains compares the pointers themselves.
    EXPECT_EQ(p.DerefContains(&otherOne), 1);
    EXPECT_EQ(p.DerefContains(&two), 0);
    EXPECT_EQ(p.Contains(&otherOne), 0);
}

TEST(CQelArrayList, SizingCopyAndAssignment) {
    CQelArrayList<int> a;
    // Sizing an empty array gives exactly 5 zeroed slots instead of the usual 16, so the next Add
    // doubles to 10.
    a.SetSize(5);
    EXPECT_EQ(a.m_nCount, 5);
    EXPECT_EQ(a.m_nCapacity, 5);
    EXPECT_EQ(Elements(a), (std::vector<int>(5, 0)));
    a[4] = 8;
    a.Add(9);
    EXPECT_EQ(a.m_nCapacity, 10);
    a.Allocate(3);  // shrinking also cuts the count
    EXPECT_EQ(a.m_nCount, 3);
    a.Add(1);
    EXPECT_EQ(a.m_nCapacity, 6);
    EXPECT_EQ(Elements(a), (std::vector<int>{0, 0, 0, 1}));

    CQelArrayList<int> copy(a);
    EXPECT_EQ(Elements(copy), Elements(a));
    // The copy does not inherit the capacity of 6: its 4 elements sit in a block of 16.
    EXPECT_EQ(copy.m_nCapacity, 16);
    CQelArrayList<int> assigned;
    for (int i = 0; i < 20; ++i) {
        assigned.Add(i);
    }
    assigned = a;
    EXPECT_EQ(Elements(assigned), Elements(a));
    // Assignment keeps the larger block that the 20 adds produced.
    EXPECT_EQ(assigned.m_nCapacity, 32);
    CQelArrayList<int>& alias = assigned;
    // Self-assignment must keep the elements; clearing the target before copying would lose them.
    assigned = alias;
    EXPECT_EQ(Elements(assigned), Elements(a));

    a.SetSize(0);
    EXPECT_EQ(a.m_pData, nullptr);
    EXPECT_EQ(a.m_nCount, 0);
    EXPECT_EQ(a.m_nCapacity, 0);
}

}  // namespace
