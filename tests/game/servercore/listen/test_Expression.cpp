/*
 * Checks how listen patterns are parsed and matched against spoken text. ParseString turns a
 * pattern into a graph and answers with a code; TestString then runs a text through that graph
 * and, when its second argument is 1, records the matched pieces in m_lstMatchedStrings. An
 * expression keeps its pattern, graph and pieces between calls, so several tests reuse one object
 * to see what a later parse or match replaces and what it leaves alone. The last test bounds the
 * work a single match may do.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CQVSExpression.h"

namespace {

struct MatchCase {
    const char* pattern;
    const char* text;
    int matches;
};

// Rows come in pairs around an edge: ** also matches nothing ("hello**" takes "HELLO"), *n needs
// at least one digit and takes a whole run of them, and an empty last alternative as in "a|"
// matches the empty text. A match must cover the whole text, so "hello" refuses "hello there".
const MatchCase kMatchCases[] = {
    {"hello", "Hello", 1},
    {"hello", "hello there", 0},
    {"hello**", "hello there", 1},
    {"hello**", "HELLO", 1},
    {"*n", "7", 1},
    {"*n", "123", 1},
    {"*n", "", 0},
    {"*n", "12a", 0},
    {"*N", "42", 1},
    {"(yes|no)**", "no way", 1},
    {"**(yes|no)", "oh yes", 1},
    {"**(yes|no)", "oh maybe", 0},
    {"a|", "a", 1},
    {"a|", "", 1},
    {"a|", "b", 0},
    {"*p", "!", 1},
    {"*p", ".", 1},
    {"*p", "?", 1},
    {"*p", ",", 0},
    {"*w", " ", 1},
    {"*w", "x", 0},
    {"*a", "Q", 1},
    {"*a", "5", 0},
    {"(a|b|c)d", "ad", 1},
    {"(a|b|c)d", "bd", 1},
    {"(a|b|c)d", "cd", 1},
    {"(a|b|c)d", "dd", 0},
    {"x(a(b|c))y", "xacy", 1},
    {"x(a(b|c))y", "xay", 0},
    {"()a", "a", 1},
    {"give me *n gold", "Give me 250 gold", 1},
    {"give me *n gold", "give me many gold", 0},
};

class Match : public ::testing::TestWithParam<MatchCase> {};

TEST_P(Match, WholeTextInLowerCase) {
    const MatchCase& c = GetParam();
    CQVSExpression expression;
    // An ASSERT, since after a failed parse the two matches below would say nothing about the row.
    ASSERT_EQ(expression.ParseString(c.pattern), CQVSExpression::PARSE_OK);
    EXPECT_EQ(expression.TestString(c.text, 0), c.matches) << c.pattern << " / " << c.text;
    // Visit counts are reset, so a second test answers the same.
    EXPECT_EQ(expression.TestString(c.text, 0), c.matches) << c.pattern << " / " << c.text;
}

INSTANTIATE_TEST_SUITE_P(Patterns, Match, ::testing::ValuesIn(kMatchCases));

// Copies the recorded pieces into plain strings so that number, order and content are compared at
// once.
std::vector<std::string> Pieces(const CQVSExpression& expression) {
    std::vector<std::string> out;
    for (int i = 0; i < expression.m_lstMatchedStrings.m_nCount; ++i) {
        out.push_back(expression.m_lstMatchedStrings[i]->CStr());
    }
    return out;
}

// The first piece is the whole text, followed by one for each part of the pattern: "(yes|no)**" on
// "no way" gives "no way", "no" and " way". That is why "*n" yields "123" twice. Letters keep the
// case of the text although matching ignores it.
TEST(ExpressionPieces, RecordsEachPieceInTheTextsCase) {
    struct Case {
        const char* pattern;
        const char* text;
        std::vector<std::string> pieces;
    };
    const Case cases[] = {
        {"(yes|no)**", "no way", {"no way", "no", " way"}},
        {"hello **", "Hello World", {"Hello World", "Hello ", "World"}},
        {"*n", "123", {"123", "123"}},
        {"**(yes|no)", "Oh YES", {"Oh YES", "Oh ", "YES"}},
    };
    for (const Case& c : cases) {
        CQVSExpression expression;
        ASSERT_EQ(expression.ParseString(c.pattern), 0);
        ASSERT_EQ(expression.TestString(c.text, 1), 1) << c.pattern;
        EXPECT_EQ(Pieces(expression), c.pieces) << c.pattern;
    }
}

// The pieces come from the last match that was asked to store them. "no" matches without the flag
// and "maybe" fails with it, so those of "yes" remain; the empty last piece is ** matching
// nothing.
TEST(ExpressionPieces, KeptWithoutStoreFlagOrOnFailure) {
    CQVSExpression expression;
    ASSERT_EQ(expression.ParseString("(yes|no)**"), 0);
    ASSERT_EQ(expression.TestString("yes", 1), 1);
    EXPECT_EQ(expression.TestString("no", 0), 1);
    EXPECT_EQ(expression.TestString("maybe", 1), 0);
    EXPECT_EQ(Pieces(expression), (std::vector<std::string>{"yes", "yes", ""}));
}

TEST(ExpressionParse, SyntaxErrorsLeaveNothingToMatch) {
    struct Case {
        const char* pattern;
        int code;
    };
    // A star needs a known letter or a second star after it: "a*" ends too early, while "*x" and
    // "*(" continue wrongly. In "((a)" the one closing bracket serves the inner group, so the
    // outer stays open.
    const Case cases[] = {
        {")", CQVSExpression::ERROR_UNOPENED_GROUP},
        {"a)", -1000},
        {"(a", -1001},
        {"((a)", -1001},
        {"|a", CQVSExpression::ERROR_EMPTY_ALTERNATIVE},
        {"(|a)", -1002},
        {"a*", -1003},
        {"*x", -1004},
        {"*(", -1004},
    };
    for (const Case& c : cases) {
        CQVSExpression expression;
        // A good pattern is parsed first so that a graph exists. After the failure "a" no longer
        // matches, which shows that the old graph is dropped and not left in use.
        ASSERT_EQ(expression.ParseString("a"), 0);
        EXPECT_EQ(expression.ParseString(c.pattern), c.code) << c.pattern;
        EXPECT_EQ(expression.TestString("a", 0), 0) << c.pattern;
        // The failed text is not kept, so parsing it again fails again
        // instead of answering "unchanged".
        EXPECT_EQ(expression.ParseString(c.pattern), c.code) << c.pattern;
        // Gives 0 and not "unchanged", so the earlier "a" is no longer the stored pattern either.
        EXPECT_EQ(expression.ParseString("a"), 0) << c.pattern;
        EXPECT_EQ(expression.TestString("A", 0), 1) << c.pattern;
    }
}

// ParseString compares with the stored pattern without regard to case, so "HELLO" after "Hello"
// keeps the graph. The empty pattern equals what a new expression holds, so no graph is built and
// even the empty text fails to match.
TEST(ExpressionParse, StoredPatternDecidesWhetherToParse) {
    CQVSExpression expression;
    // A new expression holds the empty pattern without a graph.
    EXPECT_EQ(expression.ParseString(""), CQVSExpression::PARSE_UNCHANGED);
    EXPECT_EQ(expression.TestString("", 0), 0);
    ASSERT_EQ(expression.ParseString("Hello"), 0);
    EXPECT_EQ(expression.ParseString("HELLO"), CQVSExpression::PARSE_UNCHANGED);
    EXPECT_EQ(expression.TestString("hello", 0), 1);
    EXPECT_EQ(expression.ParseString("bye"), 0);
    EXPECT_EQ(expression.TestString("hello", 0), 0);
    EXPECT_EQ(expression.TestString("bye", 0), 1);
}

TEST(ExpressionSafety, RunawayBacktrackingEndsAsNoMatch) {
    // The second alternative is tried first: n two-way choices that all fail
    // at the last character, 2^n paths, before the plain first alternative.
    auto pattern = [](int n) {
        // For n = 2 this gives "aac|(a|a)(a|a)b". The text "aac" fits just the first alternative,
        // after four failed paths through the second.
        std::string p = std::string(n, 'a') + "c|";
        for (int i = 0; i < n; ++i) {
            p += "(a|a)";
        }
        return p + "b";
    };
    struct Case {
        int n;
        int matches;
    };
    // With n = 10 the 1024 failing paths are still walked and the first alternative is reached;
    // with n = 20 there are over a million, and the match gives up and answers 0.
    const Case cases[] = {{5, 1}, {10, 1}, {20, 0}};
    for (const Case& c : cases) {
        CQVSExpression expression;
        ASSERT_EQ(expression.ParseString(pattern(c.n).c_str()), 0);
        EXPECT_EQ(expression.TestString((std::string(c.n, 'a') + "c").c_str(), 1), c.matches) << c.n;
        // Ending in "b", the text fits the first path tried, so even n = 20 matches: the limit is
        // on the work done, not on the size of the pattern.
        EXPECT_EQ(expression.TestString((std::string(c.n, 'a') + "b").c_str(), 1), 1) << c.n;
    }
}

}  // namespace
