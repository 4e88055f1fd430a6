/*
 * Checks that the links of CQelLinkedList agree in both directions through adding, inserting and
 * removing, and that misuse of the untyped CQelLinkedListInternal gives null and one warning. The
 * list holds pointers to the caller's elements, so results are compared by address. Positions are
 * node pointers that GetNext and GetPrev move through a reference. The misuse test reads the
 * warnings log of an environment made for each case.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CQelLinkedList.h"
#include "TempDir.h"
#include "WarningsLog.h"

namespace {

// GetNext moves pos first and returns the element it then stands on, or null past the end, so the
// first element has to come from GetAtPos. An empty list has a null head, which is caught here
// because GetAtPos warns on null.
std::vector<int> Forward(CQelLinkedList<int>& list) {
    std::vector<int> values;
    CQelLinkedListNode* pos = list.GetHeadPos();
    for (int* v = pos ? list.GetAtPos(pos) : nullptr; v != nullptr; v = list.GetNext(pos)) {
        values.push_back(*v);
    }
    return values;
}

// The mirror of Forward. Running both shows a broken back link that a forward walk alone would
// miss.
std::vector<int> Backward(CQelLinkedList<int>& list) {
    std::vector<int> values;
    CQelLinkedListNode* pos = list.GetTailPos();
    for (int* v = pos ? list.GetAtPos(pos) : nullptr; v != nullptr; v = list.GetPrev(pos)) {
        values.push_back(*v);
    }
    return values;
}

TEST(CQelLinkedList, LinksStayConsistent) {
    int v[5] = {0, 1, 2, 3, 4};
    CQelLinkedList<int> list;
    // The list grows as 2, then 1 2, then 1 2 4. Inserting before the head gives 0 1 2 4 and a new
    // head, and inserting before the tail gives 0 1 2 3 4.
    CQelLinkedListNode* two = list.AddTail(&v[2]);
    list.AddHead(&v[1]);
    list.AddTail(&v[4]);
    CQelLinkedListNode* first = list.AddBefore(&v[0], list.GetHeadPos());
    list.AddBefore(&v[3], list.GetTailPos());
    EXPECT_EQ(list.GetHeadPos(), first);
    EXPECT_EQ(Forward(list), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(Backward(list), (std::vector<int>{4, 3, 2, 1, 0}));
    EXPECT_EQ(list.Count(), 5);
    EXPECT_EQ(list.Contains(&v[3]), 1);

    // Remove takes a position, not an element, and hands back the stored pointer. Taking out the
    // middle node must join its two neighbours.
    EXPECT_EQ(list.Remove(two), &v[2]);
    EXPECT_EQ(list.Contains(&v[2]), 0);
    EXPECT_EQ(list.RemoveHead(), &v[0]);
    EXPECT_EQ(list.RemoveTail(), &v[4]);
    EXPECT_EQ(Forward(list), (std::vector<int>{1, 3}));
    EXPECT_EQ(Backward(list), (std::vector<int>{3, 1}));
    EXPECT_EQ(list.RemoveTail(), &v[3]);
    // Removing the last node has to clear both ends, not just the tail.
    EXPECT_EQ(list.RemoveTail(), &v[1]);
    EXPECT_EQ(list.GetHeadPos(), nullptr);
    EXPECT_EQ(list.GetTailPos(), nullptr);
    EXPECT_EQ(list.Count(), 0);

    // An emptied list can be used again. Stepping past its single node returns null and also sets
    // pos to null.
    CQelLinkedListNode* pos = list.AddTail(&v[0]);
    EXPECT_EQ(list.GetNext(pos), nullptr);
    EXPECT_EQ(pos, nullptr);
}

size_t Occurrences(const std::string& text, const std::string& needle) {
    size_t found = 0;
    // Continues one character after each match, so overlapping matches would be counted too.
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) {
        ++found;
    }
    return found;
}

TEST(CQelLinkedList, MisuseWarnsOnceAndReturnsNull) {
    struct Case {
        const char* message;
        // A plain function pointer works because the lambdas capture nothing. AddBefore returns a
        // node pointer, so its lambda must name void* as its return type to fit.
        void* (*misuse)(CQelLinkedListInternal&);
    };
    // The messages are compared as they are spelled, so their text here has to match the class's
    // own letter for letter.
    const Case cases[] = {
        {"CQelLinkedListInternal::AddBefore() Position parameter is NULL",
         [](CQelLinkedListInternal& l) -> void* { return l.AddBefore(&l, nullptr); }},
        {"CQelLinkedListInternal::GetAtPos() Position paramter is NULL",
         [](CQelLinkedListInternal& l) { return l.GetAtPos(nullptr); }},
        {"CQelLinkedListInternal::GetNext() Position paramter is NULL",
         [](CQelLinkedListInternal& l) {
             CQelLinkedListNode* pos = nullptr;
             return l.GetNext(pos);
         }},
        {"CQelLinkedListInternal::GetPreviousg() Position paramter is NULL",
         [](CQelLinkedListInternal& l) {
             CQelLinkedListNode* pos = nullptr;
             return l.GetPrev(pos);
         }},
        {"CQelLinkedListInternal::Remove() Position paramter is NULL",
         [](CQelLinkedListInternal& l) { return l.Remove(nullptr); }},
        {"CQelLinkedListInternal::RemoveHead() Removing from empty List",
         [](CQelLinkedListInternal& l) { return l.RemoveHead(); }},
        {"CQelLinkedListInternal::RemoveTail() Removing from empty List",
         [](CQelLinkedListInternal& l) { return l.RemoveTail(); }},
    };
    for (const Case& c : cases) {
        // A new environment for each case keeps the warnings of earlier cases out of the count.
        qeltest::IsolatedEnvironment env;
        CQelLinkedListInternal list;
        void* result = c.misuse(list);
        std::string warnings = qeltest::ReadWarningsLog();
        EXPECT_EQ(result, nullptr) << c.message;
        EXPECT_EQ(Occurrences(warnings, c.message), 1u) << warnings;
        EXPECT_NE(warnings.find("qellinkedlistinternal"), std::string::npos);
        // The failed call must also leave the empty list as it was, with no count below zero after
        // a removal.
        EXPECT_EQ(list.m_nCount, 0);
        EXPECT_EQ(list.m_pHead, nullptr);
    }
}

}  // namespace
