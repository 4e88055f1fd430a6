/*
 * Checks that integers and floats are read from the start of a text, past leading white space and
 * without regard to what follows the number, and that a null pointer or a text without a number
 * gives 0.
 */
#include <gtest/gtest.h>

#include <climits>

#include "QelNumbers.h"

namespace {

TEST(QelNumbersTest, IntegersReadLikeAtoiWithoutOverflow) {
    struct Case {
        const char* text;
        int value;
    };
    // Values outside the range of int are held at its nearest end, so 2147483648 reads as
    // 2147483647.
    const Case cases[] = {
        {"", 0},          {"3", 3},           {"  42abc", 42},      {"-17", -17},
        {"+8", 8},        {"x5", 0},          {"- 5", 0},           {"\t\n7", 7},
        {"2147483647", INT_MAX},              {"2147483648", INT_MAX},
        {"99999999999999999999999", INT_MAX}, {"-2147483648", INT_MIN},
        {"-99999999999999999999", INT_MIN},   {"0x10", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QelParseInt(c.text), c.value) << '"' << c.text << '"';
    }
    EXPECT_EQ(QelParseInt(nullptr), 0);
}

TEST(QelNumbersTest, FloatsReadLikeAtofAndStayFinite) {
    struct Case {
        const char* text;
        float value;
    };
    // Here a value out of range gives 0 instead of the nearest limit, as do the words for infinity
    // and NaN.
    const Case cases[] = {
        {"", 0.0f},         {"200.000000", 200.0f}, {" 2.5e2x", 250.0f}, {"-1.5", -1.5f}, {"+0.25", 0.25f},
        {"nan", 0.0f},      {"inf", 0.0f},          {"-infinity", 0.0f}, {"1e999", 0.0f}, {"abc", 0.0f},
        {"+-1", 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QelParseFloat(c.text), c.value) << '"' << c.text << '"';
    }
    EXPECT_EQ(QelParseFloat(nullptr), 0.0f);
}

}  // namespace
