/*
 * Checks the string class down to its array pointer and capacity. An empty text exists in two
 * forms, a null m_pText with capacity 0 and an allocated "", and many checks pin which form an
 * operation yields or whether it tells the two apart. The capacity counts the terminator, and
 * assignment reuses an array that is large enough, so the tests look at m_pText and m_nCapacity as
 * well as at the text.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <string>
#include <thread>

#include "CQelString.h"

namespace {

// A string holding a non-null "" (as Left(0) leaves it).
CQelString NonNullEmpty() {
    return CQelString("abc").Left(0);
}

TEST(CQelString, NullAndEmptyCompareAlikeInOperators) {
    CQelString null;
    CQelString empty = NonNullEmpty();
    ASSERT_EQ(null.m_pText, nullptr);
    ASSERT_NE(empty.m_pText, nullptr);
    CQelString a("a");

    EXPECT_TRUE(null == "");
    EXPECT_TRUE(null == static_cast<const char*>(nullptr));
    EXPECT_TRUE(null == CQelString(""));
    EXPECT_TRUE(null == empty);
    EXPECT_FALSE(null != empty);
    EXPECT_FALSE(null < empty);
    EXPECT_FALSE(empty < null);
    EXPECT_TRUE(null <= CQelString());
    EXPECT_TRUE(null >= empty);
    EXPECT_TRUE(a > null);
    EXPECT_TRUE(null < a);
    // A null string still hands out a readable pointer, the shared g_szEmptyString, so CStr() can
    // be passed on without a null check. The next check compares the addresses.
    EXPECT_STREQ(null.CStr(), "");
    EXPECT_EQ(null.CStr(), g_szEmptyString);
}

TEST(CQelString, CompareNoCaseTellsNullFromEmpty) {
    CQelString null;
    CQelString empty = NonNullEmpty();
    struct Case {
        const CQelString* self;
        const CQelString* other;
        int expected;
    };
    CQelString upper("ABC"), lower("abc"), longer("abcd"), accent("\xC9");
    CQelString accentLower("\xE9");
    // The result is 1 for equal and 0 for different, not an order as from strcmp. Null matches
    // only null, and an allocated "" only another one. Case is folded for ASCII letters alone:
    // \xC9 and \xE9, a Latin-1 case pair, stay different.
    const Case cases[] = {
        {&null, &empty, 0},  {&empty, &null, 0},   {&null, &null, 1},          {&empty, &empty, 1},
        {&upper, &lower, 1}, {&lower, &longer, 0}, {&accent, &accentLower, 0}, {&upper, &null, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.self->CompareNoCase(*c.other), c.expected) << c.self->CStr() << " / " << c.other->CStr();
    }
    EXPECT_EQ(null.CompareNoCase(static_cast<const char*>(nullptr)), 1);
    // The raw "" has to be compared as it is: turned into a CQelString first, it would become null
    // and match.
    EXPECT_EQ(null.CompareNoCase(""), 0);
    EXPECT_EQ(empty.CompareNoCase(""), 1);
    EXPECT_EQ(upper.CompareNoCase("aBc"), 1);
    EXPECT_EQ(upper.CompareNoCase("ab"), 0);

    EXPECT_EQ(null.ComparePrefixNoCase(CQelString("x"), 0), 0);
    EXPECT_EQ(upper.ComparePrefixNoCase(CQelString("abX"), 2), 1);
    EXPECT_EQ(upper.ComparePrefixNoCase(CQelString("abX"), 3), 0);
    EXPECT_EQ(upper.ComparePrefixNoCase(CQelString(), 1), 0);
}

TEST(CQelString, Find) {
    CQelString null;
    CQelString empty = NonNullEmpty();
    struct Case {
        const char* text;
        const CQelString* needle;
        int start;
        int expected;
    };
    CQelString bc("bc"), c("c"), abc("abc");
    // An allocated empty needle is found at the start position itself, up to and including the
    // text's length: start 3 gives 3 in "abc" but -1 in "ab". A null needle or a null text finds
    // nothing.
    const Case cases[] = {
        {"abc", &empty, 3, 3}, {"ab", &empty, 3, -1},  {"abc", &empty, 0, 0},
        {"abc", &null, 0, -1}, {"abc", &bc, 0, 1},     {"abc", &bc, 2, -1},
        {"abc", &c, -1, -1},   {"abcabc", &abc, 1, 3}, {nullptr, &empty, 0, -1},
    };
    for (const Case& t : cases) {
        EXPECT_EQ(CQelString(t.text).Find(*t.needle, t.start), t.expected)
            << (t.text ? t.text : "(null)") << " / " << t.needle->CStr() << " from " << t.start;
    }
    CQelString s("abc");
    EXPECT_EQ(s.Find('c', 0), 2);
    EXPECT_EQ(s.Find('c', 4), -1);
    EXPECT_EQ(s.Find('a', 1), -1);
    EXPECT_EQ(s.Find('\0', 0), -1);
    EXPECT_EQ(null.Find('a', 0), -1);
}

TEST(CQelString, ConstructionAndAssignment) {
    EXPECT_EQ(CQelString("").m_pText, nullptr);
    EXPECT_EQ(CQelString(static_cast<const char*>(nullptr)).m_nCapacity, 0u);
    EXPECT_EQ(CQelString("hello").m_nCapacity, 6u);
    CQelString empty = NonNullEmpty();
    EXPECT_EQ(CQelString(empty).m_pText, nullptr);
    EXPECT_STREQ(CQelString(-42).CStr(), "-42");

    CQelString cut("abcdef", 3);
    EXPECT_STREQ(cut.CStr(), "abc");
    EXPECT_EQ(cut.m_nCapacity, 4u);
    // The capacity follows the length asked for, 5 + 1, although the source ends after two
    // characters.
    CQelString shortSource("ab", 5);
    EXPECT_STREQ(shortSource.CStr(), "ab");
    EXPECT_EQ(shortSource.m_nCapacity, 6u);
    EXPECT_EQ(CQelString("abc", 0).m_pText, nullptr);

    CQelString s("a long text");
    char* array = s.m_pText;
    s = "short";
    // The shorter text goes into the existing array, so the capacity stays at the 11 + 1 of the
    // first text.
    EXPECT_EQ(s.m_pText, array);
    EXPECT_EQ(s.m_nCapacity, 12u);
    // The source lies inside the target's own array, which must not be released or cleared before
    // the text has been moved down.
    s = s.CStr() + 1;  // overlapping source
    EXPECT_STREQ(s.CStr(), "hort");
    CQelString& alias = s;
    s = alias;
    EXPECT_STREQ(s.CStr(), "hort");
    s = "a text longer than the array";
    EXPECT_EQ(s.m_nCapacity, 29u);
    s = "";
    EXPECT_EQ(s.m_pText, nullptr);
    EXPECT_EQ(s.m_nCapacity, 0u);

    EXPECT_EQ((CQelString() + CQelString()).m_pText, nullptr);
    CQelString joined = CQelString("ab") + CQelString("cd");
    EXPECT_STREQ(joined.CStr(), "abcd");
    EXPECT_EQ(joined.m_nCapacity, 5u);
    EXPECT_EQ(CQelString("ab")[1], 'b');
    EXPECT_EQ(CQelString("ab")[2], 0);
    EXPECT_EQ(CQelString("ab")[-1], 0);
}

TEST(CQelString, Insert) {
    struct Case {
        const char* text;
        const char* inserted;
        int pos;
        const char* expected;
    };
    // Only positions 0 to length - 1 are accepted, so position 3 of "abc" is refused and Insert()
    // can't append. A null target therefore takes nothing.
    const Case cases[] = {
        {"abc", "XY", 0, "XYabc"}, {"abc", "XY", 2, "abXYc"}, {"abc", "XY", 3, "abc"},
        {"abc", "XY", -1, "abc"},  {"abc", "", 1, "abc"},     {nullptr, "XY", 0, ""},
    };
    for (const Case& c : cases) {
        CQelString s(c.text);
        s.Insert(CQelString(c.inserted), c.pos);
        EXPECT_STREQ(s.CStr(), c.expected) << c.text << " + " << c.inserted << " at " << c.pos;
        EXPECT_EQ(s.m_nCapacity, s.m_pText ? std::strlen(s.m_pText) + 1 : 0u);
    }
    CQelString self("abc");
    // The inserted text is the target itself, so it has to be read before the old array goes: a +
    // abc + bc.
    self.Insert(self, 1);
    EXPECT_STREQ(self.CStr(), "aabcbc");
}

TEST(CQelString, Slices) {
    struct Case {
        CQelString result;
        const char* expected;
        bool nonNull;
    };
    CQelString abc("abc");
    // SubString() takes -1 as "up to the end", clips a length that is too large and gives null
    // when nothing is left, while Left(0) gives an allocated "". Case conversion leaves bytes
    // outside ASCII alone.
    const Case cases[] = {
        {abc.SubString(1, 10), "bc", true},
        {abc.SubString(3, 1), "", false},
        {abc.SubString(0, -1), "abc", true},
        {abc.SubString(1, 0), "", false},
        {abc.SubString(-1, 2), "", false},
        {abc.Left(0), "", true},
        {abc.Left(2), "ab", true},
        {abc.Left(9), "abc", true},
        {abc.Left(-1), "", false},
        {abc.Right(2), "bc", true},
        {abc.Right(9), "abc", true},
        {CQelString().Right(1), "", false},
        {CQelString("aZ\xC4!").LowerCase(), "az\xC4!", true},
        {CQelString("aZ\xE4!").UpperCase(), "AZ\xE4!", true},
        {CQelString().LowerCase(), "", false},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        EXPECT_STREQ(cases[i].result.CStr(), cases[i].expected) << "case " << i;
        EXPECT_EQ(cases[i].result.m_pText != nullptr, cases[i].nonNull) << "case " << i;
    }
    EXPECT_TRUE(abc.Left(0) == CQelString());
}

TEST(CQelString, StripNonAlphaNumeric) {
    struct Case {
        const char* text;
        int lowerCase, keepAddress, keepPunctuation;
        const char* expected;
        int result;
    };
    // The result is 1 when characters were removed; lowering the case alone gives 0, as for "ABC".
    // The lowerCase flag also keeps apostrophe, underscore, hyphen and \xC9, which are dropped
    // with all flags off. keepAddress spares @ and the dot, but not comma or space.
    const Case cases[] = {
        {"Ab C!", 1, 0, 0, "abc", 1},
        {"abc", 1, 0, 0, "abc", 0},
        {"ABC", 1, 0, 0, "abc", 0},
        {"O'Neil_-\xC9x", 1, 0, 0, "o'neil_-\xC9x", 0},
        {"O'Neil_-\xC9x", 0, 0, 0, "ONeilx", 1},
        {"me@host.org, hi", 0, 1, 0, "me@host.orghi", 1},
        {"It's \xE9t\xE9, ok.", 0, 0, 1, "It's \xE9t\xE9, ok.", 0},
        {"a%b%%c", 0, 0, 0, "abc", 1},
        {"", 1, 1, 1, "", 0},
        {nullptr, 1, 1, 1, "", 0},
    };
    for (const Case& c : cases) {
        CQelString s(c.text);
        EXPECT_EQ(s.StripNonAlphaNumeric(c.lowerCase, c.keepAddress, c.keepPunctuation), c.result)
            << (c.text ? c.text : "(null)");
        EXPECT_STREQ(s.CStr(), c.expected);
    }
}

TEST(CQelString, FormatGrowsThePerThreadBufferIn1024ByteSteps) {
    // A fresh thread starts without a buffer, so the steps are observable.
    std::thread([] {
        EXPECT_EQ(CQelStringFormatBuffer, nullptr);
        CQelString s;
        s.Format("%s", "");
        EXPECT_STREQ(s.CStr(), "");
        // Unlike assigning "", formatting an empty text leaves an allocated array.
        EXPECT_NE(s.m_pText, nullptr);
        EXPECT_EQ(CQelStringFormatBufferSize, 1024u);

        std::string exact(1024, 'x');
        s.Format("%s", exact.c_str());
        // All 1024 characters fit, so this size doesn't count a terminator, while the string's
        // capacity does.
        EXPECT_EQ(CQelStringFormatBufferSize, 1024u);
        EXPECT_EQ(s.CStr(), exact);
        EXPECT_EQ(s.m_nCapacity, 1025u);

        std::string big(2990, 'y');
        // 2990 characters and 10 digits make 3000, and the next multiple of 1024 is 3072.
        s.Format("%s%010d", big.c_str(), 7);
        EXPECT_EQ(CQelStringFormatBufferSize, 3072u);
        EXPECT_EQ(s.CStr(), big + "0000000007");

        s.Format("%d", 5);
        EXPECT_EQ(CQelStringFormatBufferSize, 3072u);
        EXPECT_STREQ(s.CStr(), "5");
        EXPECT_EQ(s.m_nCapacity, 3001u);  // array reused
    }).join();

    CQelString own("ab");
    // The arguments point into the string being written, so the text has to be complete elsewhere
    // before the array is changed or replaced.
    own.Format("%s-%s", own.CStr(), own.CStr());
    EXPECT_STREQ(own.CStr(), "ab-ab");

    // A conversion the C locale cannot encode is a formatting error.
    CQelString kept("kept");
    kept.Format("%lc", static_cast<wint_t>(0x263A));
    EXPECT_STREQ(kept.CStr(), "kept");
}

}  // namespace
