/*
 * Tests CQelLocString, which keeps texts by language and gender and falls back on a talk table for
 * its reference number. FakeTalkTable stands in for that table: the fixture installs its two
 * functions through a static setter, shared by all strings, and takes them out after each test.
 * The tests follow a text from the table or from AddString into the string's entries and then
 * through lookup, copying, comparison and the estimate of speaking time. The last test runs
 * without the fixture and so without a table.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "CQelLocString.h"

namespace {

// A talk table of (reference, gender) -> text, installed for one test.
struct FakeTalkTable {
    static std::map<std::pair<uint32_t, int>, std::string>& Texts() {
        // Static because Fetch is passed as a plain function and has no object from which to reach
        // the map.
        static std::map<std::pair<uint32_t, int>, std::string> texts;
        return texts;
    }
    static int Fetch(uint32_t ref, unsigned char gender, CQelString* out) {
        // A miss returns 0 and leaves out as it was. An entry with empty text still counts as
        // found and returns 1.
        auto it = Texts().find({ref, gender});
        if (it == Texts().end()) {
            return 0;
        }
        *out = it->second.c_str();
        return 1;
    }
    // Replaces "<NAME>" by "Bob" and drops "{...}" comments.
    static void Parse(CQelString& text) {
        std::string s = text.CStr(), r;
        for (size_t i = 0; i < s.size(); ++i) {
            if (s.compare(i, 6, "<NAME>") == 0) {
                r += "Bob";
                // Skips five characters, and the loop's own step makes six, the length of
                // "<NAME>".
                i += 5;
            } else if (s[i] == '{') {
                // Moves to the closing brace; the loop's step then goes past it, so neither brace
                // is copied.
                i = s.find('}', i);
            } else {
                r += s[i];
            }
        }
        text = r.c_str();
    }
};

class CQelLocStringTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Assigned anew for each test. Reference 6 has an empty text, and reference 8 has one for
        // gender 1 but none for gender 0.
        FakeTalkTable::Texts() = {
            {{5, 0}, "talk male"}, {{5, 1}, "talk female"}, {{6, 0}, ""}, {{8, 1}, "eight f"}};
        CQelLocString::SetTalkTable(FakeTalkTable::Fetch, FakeTalkTable::Parse);
    }
    // The setter is static, so a table left in place would also answer in the test that expects
    // none.
    void TearDown() override { CQelLocString::SetTalkTable(nullptr, nullptr); }
};

TEST_F(CQelLocStringTest, KeysJoinLanguageAndGender) {
    CQelLocString s;
    s.AddString(0, "zero", 1);  // language 0 has gender 0 only
    s.AddString(3, "three f", 1);
    CQelString out;
    EXPECT_EQ(s.GetString(0, &out, 1), 1);
    EXPECT_STREQ(out.CStr(), "zero");
    // A text stored for gender 1 does not answer for gender 0 of the same language.
    EXPECT_EQ(s.GetStringLoc(3, &out, 0), 0);
    int language = 0;
    unsigned char gender = 0;
    // This form goes by index, in which "three f" is the second entry, and gives back the language
    // and gender taken apart from the key.
    ASSERT_EQ(s.GetString(1u, &language, &out, &gender), 1);
    EXPECT_EQ(language, 3);
    EXPECT_EQ(gender, 1);
    EXPECT_EQ(s.GetStringLength(1), 7);
    // Two entries make 1 the last valid index; 2 gives 0 here and a length of 0 below.
    EXPECT_EQ(s.GetString(2u, &language, &out, &gender), 0);
    EXPECT_EQ(s.GetStringLength(2), 0);
    // The same language and gender replace the existing text, so the count stays at 2.
    s.AddString(3, "replaced", 1);
    EXPECT_EQ(s.GetStringCount(), 2);
}

TEST_F(CQelLocStringTest, TalkTableTextsAndStoring) {
    CQelLocString s;
    s.m_dwStrRef = 5;
    CQelString out("unchanged");
    // Through the const reference the const lookup is chosen. It returns the talk table's text but
    // stores nothing, which the count of 0 below confirms.
    const CQelLocString& readOnly = s;
    EXPECT_EQ(readOnly.GetString(2, &out, 1), 1);
    EXPECT_STREQ(out.CStr(), "talk female");
    EXPECT_EQ(s.GetStringCount(), 0);
    EXPECT_EQ(s.GetString(2, &out, 1), 1);  // the storing lookup keeps the text
    EXPECT_EQ(s.GetStringCount(), 1);
    // GetStringLoc finds the text now that the lookup above has stored it as an entry.
    EXPECT_EQ(s.GetStringLoc(2, &out, 1), 1);

    // A text equal to the talk table's keeps the talk-table copy; an empty
    // text with no talk-table text leaves no entry.
    CQelLocString t;
    t.m_dwStrRef = 5;
    t.AddString(1, "talk male", 0);
    EXPECT_EQ(t.GetStringCount(), 1);
    CQelLocString e;
    e.m_dwStrRef = 6;
    e.AddString(1, "", 0);
    EXPECT_EQ(e.GetStringCount(), 0);

    CQelLocString missing;
    missing.m_dwStrRef = 77;
    out = "unchanged";
    // Reference 77 is not in the table, so the lookup fails and the output keeps its earlier text.
    EXPECT_EQ(missing.GetString(1, &out, 0), 0);
    EXPECT_STREQ(out.CStr(), "unchanged");
}

TEST_F(CQelLocStringTest, CopiesAreDeepAndClearKeepsReference) {
    CQelLocString a;
    a.m_dwStrRef = 9;
    a.AddString(1, "one", 0);
    a.AddString(2, "two", 1);
    CQelLocString b(a);
    CQelLocString c;
    c = a;
    CQelLocString& self = c;
    // Assigning an object to itself must not clear its entries before they are copied.
    c = self;
    // Emptying the source after copying is the real check: copies that shared its entries would
    // now be empty as well.
    a.ClearLocString();
    EXPECT_EQ(a.GetStringCount(), 0);
    EXPECT_EQ(a.m_dwStrRef, 9u);
    for (const CQelLocString* copy : {&b, &c}) {
        ASSERT_EQ(copy->GetStringCount(), 2);
        CQelString out;
        copy->GetStringLoc(2, &out, 1);
        EXPECT_STREQ(out.CStr(), "two");
        EXPECT_EQ(copy->m_dwStrRef, 9u);
    }
}

TEST_F(CQelLocStringTest, EqualityFollowsTheTalkTableFlags) {
    // Reference 8 has a talk-table text for gender 1 only: own texts of
    // gender 0 leave the flag clear.
    auto fromTalk = [] {
        CQelLocString s;
        s.m_dwStrRef = 8;
        CQelString out;
        s.GetString(1, &out, 1);
        return s;
    };
    // A null text adds no entry, which gives a string with just its reference.
    auto own = [](uint32_t ref, const char* text) {
        CQelLocString s;
        s.m_dwStrRef = ref;
        if (text != nullptr) {
            s.AddString(1, text, 0);
        }
        return s;
    };
    struct Case {
        const char* name;
        CQelLocString a, b;
        bool equal;
    };
    // The rows put the flagged string on either side, as the comparison has to give the same
    // answer both ways. A flagged string equals one that is flagged or empty with the same
    // reference, but not one with entries of its own. Without flags, the texts and their number
    // decide.
    const Case cases[] = {
        {"two new strings", CQelLocString(), CQelLocString(), true},
        {"references differ", own(1, nullptr), own(2, nullptr), false},
        {"A flagged, B has own entries", fromTalk(), own(8, "other"), false},
        {"A flagged, B flagged", fromTalk(), fromTalk(), true},
        {"A flagged, B empty", fromTalk(), own(8, nullptr), true},
        {"B flagged, A has entries", own(8, "other"), fromTalk(), false},
        {"B flagged, A empty", own(8, nullptr), fromTalk(), true},
        {"same own texts", own(3, "x"), own(3, "x"), true},
        {"different own texts", own(3, "x"), own(3, "y"), false},
        {"own texts of different counts", own(3, "x"), own(3, nullptr), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal) << c.name;
        // Both operators are checked, so that they cannot drift apart.
        EXPECT_EQ(c.a != c.b, !c.equal) << c.name;
    }
}

TEST_F(CQelLocStringTest, SpokenTimeEstimate) {
    struct Case {
        const char* text;
        float seconds;
    };
    // The two non-zero rows fit 1 second plus 0.11 for each character. Outer spaces do not count,
    // so the first has 18 characters: 1 + 18 * 0.11 = 2.98. "Bob!" has 4, which gives 1.44. A text
    // with nothing but spaces gives 0, not the 1 second base.
    const Case cases[] = {
        {" eighteen chars xyz ", 2.98f},
        {"     ", 0.0f},
        {"", 0.0f},
        {"<NAME>{comment}!", 1.44f},  // "Bob!" after expansion
    };
    for (const Case& c : cases) {
        CQelLocString s;
        s.AddString(4, c.text, 0);
        EXPECT_FLOAT_EQ(s.GetSpokenTimeEstimate(4, 0), c.seconds) << c.text;
    }
    CQelLocString none;
    EXPECT_EQ(none.GetSpokenTimeEstimate(1, 0), 0.0f);
}

// Reference 5 has texts in the fixture's table, but with no table installed the lookup fails and
// leaves the output alone. Entries added by hand work without one.
TEST(CQelLocStringNoTalkTable, LookupsWithoutOwnEntryFail) {
    CQelLocString s;
    s.m_dwStrRef = 5;
    CQelString out("unchanged");
    EXPECT_EQ(s.GetString(1, &out, 0), 0);
    EXPECT_STREQ(out.CStr(), "unchanged");
    s.AddString(1, "own", 0);
    EXPECT_EQ(s.GetString(1, &out, 0), 1);
    EXPECT_STREQ(out.CStr(), "own");
}

}  // namespace
