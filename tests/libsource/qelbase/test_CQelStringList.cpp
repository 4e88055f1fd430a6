/*
 * Compares the list's contents with std::sort or with the order of adding, for each of the three
 * duplicate modes. The constructor takes keep-order, duplicate mode and first capacity; mode 0
 * keeps duplicates, mode 1 refuses them with -1, and mode 2 refuses them with a message box and
 * returns IDOK. The list owns the strings it accepts, while a refused one stays with the caller,
 * who has to notice the refusal.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "CQelStringList.h"
#include "PVXMessageBox.h"

namespace {

std::vector<std::string> Texts(const CQelStringList& list) {
    std::vector<std::string> texts;
    for (int i = 0; i < list.GetCount(); ++i) {
        texts.push_back(list.GetString(i)->CStr());
    }
    return texts;
}

bool ByStrcmp(const std::string& a, const std::string& b) {
    return std::strcmp(a.c_str(), b.c_str()) < 0;
}

class CQelStringListModes : public testing::TestWithParam<int> {
protected:
    // Lets the message box of mode 2 answer itself instead of waiting for a user; its text shows
    // up on stderr, where the tests look for it.
    void SetUp() override { setenv("PVX_MSGBOX", "auto", 1); }
};

// Short texts over a small alphabet (a Latin-1 byte among them) give many
// duplicates and exercise every branch of the search.
TEST_P(CQelStringListModes, AddSortedMatchesStdSort) {
    const int mode = GetParam();
    // A fixed seed per mode makes a failing round repeatable.
    std::mt19937 random(20240 + mode);
    const char alphabet[] = {'a', 'b', 'c', '\xE9'};
    testing::internal::CaptureStderr();
    for (int round = 0; round < 200; ++round) {
        int n = static_cast<int>(random() % 61);
        CQelStringList list(0, mode, 0);
        std::vector<std::string> added;
        std::vector<std::unique_ptr<CQelString>> rejected;
        for (int i = 0; i < n; ++i) {
            std::string text;
            // Lengths 0 to 2 over four letters allow only 1 + 4 + 16 = 21 texts, so a round of up
            // to 60 adds repeats many of them.
            for (int length = static_cast<int>(random() % 3); length > 0; --length) {
                text += alphabet[random() % 4];
            }
            added.push_back(text);
            CQelString* s = new CQelString(text.c_str());
            int before = list.GetCount();
            int result = list.Add(s);
            // The count tells whether the string was taken, since the IDOK of mode 2 could pass
            // for an index.
            if (list.GetCount() == before) {
                EXPECT_NE(mode, 0);
                EXPECT_EQ(result, mode == 2 ? IDOK : -1);
                rejected.emplace_back(s);  // still ours to delete
            } else {
                EXPECT_EQ(list.GetString(result), s);
            }
        }
        std::sort(added.begin(), added.end(), ByStrcmp);
        if (mode != 0) {
            added.erase(std::unique(added.begin(), added.end()), added.end());
        }
        EXPECT_EQ(Texts(list), added) << "round " << round;
        // The array grows from 0 in steps of five: 12 strings give 16 / 5 * 5 = 15, and an empty
        // list stays at 0.
        EXPECT_EQ(list.m_nCapacity, (list.GetCount() + 4) / 5 * 5);
        if (HasFailure()) {
            break;  // one failing round is enough, and stderr must be released
        }
    }
    std::string boxes = testing::internal::GetCapturedStderr();
    EXPECT_EQ(boxes.find("Duplicate string detected.") != std::string::npos, mode == 2);
}

TEST_P(CQelStringListModes, KeepOrderAppends) {
    const int mode = GetParam();
    CQelStringList list(1, mode, 2);
    std::vector<std::unique_ptr<CQelString>> rejected;
    testing::internal::CaptureStderr();
    for (const char* text : {"b", "a", "b", "c", "a"}) {
        CQelString* s = new CQelString(text);
        int before = list.GetCount();
        int result = list.Add(s);
        if (list.GetCount() == before) {
            EXPECT_EQ(result, mode == 2 ? IDOK : -1);
            rejected.emplace_back(s);
        } else {
            EXPECT_EQ(result, before);
        }
    }
    std::string boxes = testing::internal::GetCapturedStderr();
    EXPECT_EQ(boxes.find("Error: QelStringList: Duplicate string found.") != std::string::npos, mode == 2);
    if (mode == 0) {
        EXPECT_EQ(Texts(list), (std::vector<std::string>{"b", "a", "b", "c", "a"}));
    } else {
        EXPECT_EQ(Texts(list), (std::vector<std::string>{"b", "a", "c"}));
    }
    // One step of five on top of the first capacity of 2 is enough for all five strings as well as
    // for the three distinct ones.
    EXPECT_EQ(list.m_nCapacity, mode == 0 ? 7 : 2 + 5);
}

INSTANTIATE_TEST_SUITE_P(DuplicateModes, CQelStringListModes, testing::Values(0, 1, 2));

TEST(CQelStringList, SortedModeOneKeepsTheRejectedString) {
    CQelStringList list(0, 1, 0);
    // Lives on the stack, so the list must not keep it: deleting it along with its own strings
    // would be an error.
    CQelString rejected("b");
    list.Add(new CQelString("b"));
    list.Add(new CQelString("a"));
    list.Add(&rejected);
    list.Add(new CQelString("c"));
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_STREQ(rejected.CStr(), "b");
}

TEST(CQelStringList, MergeCopiesAndClearKeepsCapacity) {
    CQelStringList mine(1, 0, 3);
    CQelStringList theirs(1, 0, 0);
    for (const char* text : {"x", "a", "x"}) {
        mine.Add(new CQelString(text));
    }
    theirs.Add(new CQelString("a"));
    theirs.Add(new CQelString("b"));

    // The merged list sorts and drops duplicates by the arguments given here, not by the settings
    // of its sources. It is a new object that the caller deletes.
    std::unique_ptr<CQelStringList> merged(mine.Merge(&theirs, 0, 1));
    EXPECT_EQ(Texts(*merged), (std::vector<std::string>{"a", "b", "x"}));
    // The strings are copies, as each list deletes its own.
    EXPECT_NE(merged->GetString(0), theirs.GetString(0));
    std::unique_ptr<CQelStringList> alone(mine.Merge(nullptr, 1, 0));
    EXPECT_EQ(Texts(*alone), Texts(mine));

    mine.Clear();
    EXPECT_EQ(mine.GetCount(), 0);
    EXPECT_EQ(mine.m_nCapacity, 3);
    mine.Add(new CQelString("z"));
    EXPECT_EQ(Texts(mine), (std::vector<std::string>{"z"}));
}

}  // namespace
