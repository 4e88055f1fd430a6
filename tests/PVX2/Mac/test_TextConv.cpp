/*
 * Tests text conversion between code pages, UTF-8 and wide characters, along with string
 * formatting, replacement and the per-thread error code. The Windows-style calls are checked for
 * returned sizes and error codes, the copy functions for where they cut and terminate. Code page 0
 * depends on a process-wide language setting, which one test changes and a guard restores. Two
 * tests start threads to show that conversions and error codes do not disturb each other.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "MacUtils.h"
#include "PVXLastError.h"

namespace {

using PVX::MakeStrConv;

// Restores the default Windows ANSI encoding after a test changes it.
struct ANSIGuard {
    ~ANSIGuard() { PVX::SetWindowsANSIEncodingForLanguage(0); }
};

TEST(TextConv, MultiByteToWideCharSizesAndErrors) {
    const char* text = "abcd";
    // A source length of -1 includes the terminator, so four characters need 5, and a destination
    // count of 0 only asks for that size.
    EXPECT_EQ(MultiByteToWideChar(1252, 0, text, -1, nullptr, 0), 5);

    wchar_t four[4] = {};
    SetLastError(0);
    EXPECT_EQ(MultiByteToWideChar(1252, 0, text, -1, four, 4), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    // The failed call has still filled the four slots but left no terminator, so the comparison
    // gives the length explicitly.
    EXPECT_EQ(std::wstring(four, 4), L"abcd");

    wchar_t five[5] = {};
    EXPECT_EQ(MultiByteToWideChar(1252, 0, text, -1, five, 5), 5);
    EXPECT_STREQ(five, L"abcd");

    // Each row breaks one rule: null source, zero source length, null destination with a non-zero
    // count, negative count.
    struct Bad {
        const char* src;
        int srcLength;
        wchar_t* dst;
        int dstCount;
    } bad[] = {{nullptr, -1, five, 5}, {text, 0, five, 5}, {text, -1, nullptr, 5}, {text, -1, five, -1}};
    for (const Bad& b : bad) {
        // Cleared each time so that the error left by the previous row cannot pass for this one.
        SetLastError(0);
        EXPECT_EQ(MultiByteToWideChar(1252, 0, b.src, b.srcLength, b.dst, b.dstCount), 0);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
}

TEST(TextConv, WideCharToMultiByteUsesCodePage) {
    struct Case {
        UINT codePage;
        const wchar_t* text;
        std::string bytes;
    } cases[] = {
        {65001, L"\u00e9\u20ac", "\xc3\xa9\xe2\x82\xac"},  // not in the table: UTF-8
        {1252, L"\u00e9\u20ac", "\xe9\x80"},
        {1251, L"\u0416", "\xc6"},
        {20127, L"a\u20acb", "aEURb"},  // transliterated
    };
    for (const Case& c : cases) {
        char out[16] = {};
        // Starts as TRUE so the check proves that the call writes FALSE, even when a character was
        // transliterated.
        BOOL usedDefault = TRUE;
        const int n = WideCharToMultiByte(c.codePage, 0, c.text, -1, out, sizeof out, nullptr, &usedDefault);
        // The extra 1 is the terminator, counted because the source length is -1.
        EXPECT_EQ(n, static_cast<int>(c.bytes.size() + 1)) << c.codePage;
        EXPECT_EQ(std::string(out), c.bytes) << c.codePage;
        EXPECT_FALSE(usedDefault);
    }
}

TEST(TextConv, CodePageTable) {
    ANSIGuard guard;
    // Page 437 stands for those not in the table, which fall back to UTF-8.
    struct Case {
        int codePage;
        PVX::StrEnc enc;
    } cases[] = {
        {0, PVX::kStrEncCP1252},    {1, PVX::kStrEncCP1252},        {3, PVX::kStrEncCP1252},
        {2, PVX::kStrEncMacRoman},  {10000, PVX::kStrEncMacRoman},  {932, PVX::kStrEncCP932},
        {936, PVX::kStrEncCP936},   {949, PVX::kStrEncCP949},       {950, PVX::kStrEncCP950},
        {1250, PVX::kStrEncCP1250}, {1251, PVX::kStrEncCP1251},     {1252, PVX::kStrEncCP1252},
        {20127, PVX::kStrEncASCII}, {28591, PVX::kStrEncISOLatin1}, {65001, PVX::kStrEncUTF8},
        {437, PVX::kStrEncUTF8},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PVX::WinCodePageToStrEnc(c.codePage), c.enc) << c.codePage;
    }

    struct Language {
        int id;
        PVX::StrEnc ansi;
    } languages[] = {{0, PVX::kStrEncCP1252}, {1, PVX::kStrEncCP950},   {2, PVX::kStrEncCP936},
                     {3, PVX::kStrEncCP1252}, {4, PVX::kStrEncCP1252},  {5, PVX::kStrEncCP1252},
                     {6, PVX::kStrEncCP932},  {7, PVX::kStrEncCP949},   {8, PVX::kStrEncCP1251},
                     {9, PVX::kStrEncCP1252}, {10, PVX::kStrEncCP1250}, {42, PVX::kStrEncCP1252}};
    for (const Language& l : languages) {
        // Page 0 follows the language: 8 selects CP1251 and 10 selects CP1250, while an unknown id
        // such as 42 gives CP1252.
        PVX::SetWindowsANSIEncodingForLanguage(l.id);
        EXPECT_EQ(PVX::WinCodePageToStrEnc(0), l.ansi) << l.id;
    }

    // Code page 0 under the Russian language converts as CP1251.
    PVX::SetWindowsANSIEncodingForLanguage(8);
    wchar_t out[2] = {};
    // With an explicit source length of 1 no terminator is counted, so the result is 1. Under
    // CP1252 the same byte would be U+00C0.
    EXPECT_EQ(MultiByteToWideChar(0, 0, "\xc0", 1, out, 2), 1);
    EXPECT_EQ(out[0], L'\u0410');
}

TEST(TextConv, FixedBufferConversions) {
    const PVX::StrConv toLatin1 = MakeStrConv(PVX::kStrEncUTF8, PVX::kStrEncCP1252);
    const PVX::StrConv toUTF8 = MakeStrConv(PVX::kStrEncCP1252, PVX::kStrEncUTF8);
    // The size includes the terminator. The last two rows show the limit: "ab" plus a two-byte
    // character plus the terminator needs 5 bytes, so with 4 the whole character is left out.
    struct Case {
        const char* src;
        PVX::StrConv conv;
        size_t size;
        std::string expect;
    } cases[] = {
        {"abcdefgh", toLatin1, 5, "abcd"},          // cut off, always terminated
        {"caf\xc3\xa9", toLatin1, 16, "caf\xe9"},   // converted
        {"a\xffz", toLatin1, 16, "az"},             // invalid input dropped
        {"abcdefgh", PVX::kStrEncUTF8, 5, "abcd"},  // equal encodings
        {"ab\xe9", toUTF8, 4, "ab"},                // never half a character
        {"ab\xe9", toUTF8, 5, "ab\xc3\xa9"},
    };
    for (const Case& c : cases) {
        char out[16];
        // The filler makes a missing terminator visible, since fresh stack memory might happen to
        // hold a zero.
        std::memset(out, 'X', sizeof out);
        PVX::StrCopy(out, c.size, c.src, c.conv);
        EXPECT_EQ(std::string(out), c.expect) << c.src;
    }

    // With a source length nothing is added.
    char out[8];
    std::memset(out, 'X', sizeof out);
    // Three bytes are copied and the fourth keeps its filler, which shows that no terminator was
    // written.
    PVX::StrCopy(out, sizeof out, "abcdef", PVX::kStrEncUTF8, 3);
    EXPECT_EQ(std::string(out, 4), "abcX");

    wchar_t wide[4];
    // The wide size counts characters, not bytes: three fit beside the terminator and the "!" is
    // cut.
    PVX::StrCopy(wide, 4, std::string("\xe9t\xe9!"), MakeStrConv(PVX::kStrEncCP1252, PVX::kStrEncUTF32LE));
    EXPECT_EQ(std::wstring(wide), L"\u00e9t\u00e9");
}

TEST(TextConv, GrowableAndSystemCopies) {
    std::string utf8;
    PVX::StrCopy(utf8, L"\u00e9\u4e2d", MakeStrConv(PVX::kStrEncUTF32LE, PVX::kStrEncUTF8));
    EXPECT_EQ(utf8, "\xc3\xa9\xe4\xb8\xad");

    std::string big(20000, '\xe9');  // several scratch areas
    std::wstring wide;
    PVX::StrCopy(wide, big.c_str(), MakeStrConv(PVX::kStrEncCP1252, PVX::kStrEncUTF32LE));
    EXPECT_EQ(wide, std::wstring(20000, L'\u00e9'));

    // The string still holds the earlier result, so a null source has to empty it.
    PVX::StrCopy(utf8, static_cast<const char*>(nullptr), PVX::kStrEncCP1252);
    EXPECT_TRUE(utf8.empty());

    char bytes[8];
    // The literal is split because c and d are hex digits and would otherwise be read as part of
    // the \xad escape.
    PVX::StrCopyFromSystem(bytes, sizeof bytes,
                           "ab\xe4\xb8\xad"
                           "cd",
                           PVX::kStrEncASCII);
    EXPECT_STREQ(bytes, "ab");  // stops at the first character ASCII lacks
    // The third character takes three bytes, so with the terminator 6 would be needed and 5 are
    // given.
    PVX::StrCopyFromSystem(bytes, 5, "ab\xe4\xb8\xad", PVX::kStrEncUTF8);
    EXPECT_STREQ(bytes, "ab");  // whole characters only
    wchar_t w[3];
    PVX::StrCopyFromSystem(w, 3, "\xc3\xa9xyz");
    EXPECT_EQ(std::wstring(w), L"\u00e9x");

    std::string system;
    // The system side is UTF-8, as the two-byte results show for both narrow and wide sources.
    PVX::StrCopyToSystem(system, "\xe9t\xe9", PVX::kStrEncCP1252);
    EXPECT_EQ(system, "\xc3\xa9t\xc3\xa9");
    PVX::StrCopyToSystem(system, L"\u00e9", PVX::kStrEncUTF32LE);
    EXPECT_EQ(system, "\xc3\xa9");

    // A null source can be told from an empty one: IsNull is true and c_str returns null.
    PVX::ToStr<char> none(static_cast<const wchar_t*>(nullptr));
    EXPECT_TRUE(none.IsNull());
    EXPECT_EQ(none.c_str(), nullptr);
    EXPECT_STREQ(PVX::ToStr<char>(L"\u00e9"), "\xc3\xa9");
}

TEST(TextConv, ConversionsOnManyThreads) {
    std::vector<std::thread> threads;
    // Each thread writes its own element, so no lock is needed. A vector<bool> would pack the
    // flags into shared bytes and make those writes race.
    std::vector<int> ok(8, 0);
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([t, &ok] {
            int good = 1;
            for (int i = 0; i < 200; ++i) {
                wchar_t out[8] = {};
                // The expected 3 is the euro sign, the x and the terminator. The &= keeps one
                // failure from being hidden by later passes.
                good &= MultiByteToWideChar(1252, 0, "\x80x", -1, out, 8) == 3 && out[0] == L'\u20ac';
            }
            ok[t] = good;
        });
    }
    for (std::thread& th : threads) {
        th.join();
    }
    EXPECT_EQ(ok, std::vector<int>(8, 1));
}

TEST(TextConv, StringFCutsAt4095) {
    // The full text would have 5002 characters; the result is cut, not refused.
    const std::string text = PVX::StringF("%s-%d", std::string(5000, 'x').c_str(), 7);
    EXPECT_EQ(text.size(), 4095u);
    EXPECT_EQ(PVX::StringF("%s-%d", "ab", 7), "ab-7");
}

TEST(TextConv, Replace) {
    // Without rescan the two pairs in "aaaa" become "aa"; with rescan that result is searched
    // again and ends as "a". When the replacement contains the pattern, a rescan would keep
    // finding it, so "aa" is replaced once to "aaaa".
    struct Case {
        std::string text, from, to;
        bool rescan;
        std::string expect;
    } cases[] = {
        {"aaaa", "aa", "a", false, "aa"},       {"aaaa", "aa", "a", true, "a"},
        {"a.b.c", ".", "::", false, "a::b::c"}, {"abc", "", "x", true, "abc"},  // empty pattern: unchanged
        {"aa", "a", "aa", true, "aaaa"},  // would never end: done without rescan
    };
    // Taken by value because Replace edits the text in place.
    for (Case c : cases) {
        PVX::Replace(c.text, c.from, c.to, c.rescan);
        EXPECT_EQ(c.text, c.expect) << c.from << "->" << c.to;
    }
}

TEST(TextConv, LastErrorIsPerThread) {
    SetLastError(ERROR_ACCESS_DENIED);
    // The start value 99 shows that the 0 was really read in the new thread, whose error code
    // begins at zero whatever this thread has set.
    DWORD seen = 99;
    std::thread([&seen] { seen = GetLastError(); }).join();
    EXPECT_EQ(seen, 0u);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

}  // namespace
