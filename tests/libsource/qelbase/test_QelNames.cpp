/*
 * Checks which texts pass as resource names, and how a free name is cut down to one without path
 * parts.
 */
#include <gtest/gtest.h>

#include "QelNames.h"

// Accepted are 1 to 16 ASCII letters, digits and underscores; the empty text, a null pointer and
// bytes above 127 are refused.
TEST(QelNamesTest, ResourceNameCheck) {
    struct Case {
        const char* text;
        int expected;
    } cases[] = {
        {"a", 1},
        {"module_01", 1},
        {"NW_Default", 1},
        {"abcdefghijklmnop", 1},   // 16 characters
        {"abcdefghijklmnopq", 0},  // 17 characters
        {"", 0},
        {"../save", 0},
        {"a/b", 0},
        {"a\\b", 0},
        {"a.b", 0},
        {"a b", 0},
        {"a:b", 0},
        {"caf\xc3\xa9", 0},
        {"tab\t", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QelIsResourceName(c.text), c.expected) << '"' << c.text << '"';
        EXPECT_EQ(QelIsResourceName(CQelString(c.text)), c.expected) << '"' << c.text << '"';
    }
    EXPECT_EQ(QelIsResourceName(static_cast<const char*>(nullptr)), 0);
}

TEST(QelNamesTest, SanitisedNamesStayInOneFolder) {
    // Dots go in pairs, so "a...b" keeps one and "...." none. Slashes, colons and control
    // characters are dropped, while spaces stay.
    struct Case {
        const char* name;
        const char* expected;
    } cases[] = {
        {"My Save", "My Save"},
        {"../../etc/passwd", "etcpasswd"},
        {"a...b", "a.b"},
        {"....", ""},
        {"C:\\Windows\\x", "CWindowsx"},
        {"line\nbreak\x7f", "linebreak"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(QelSanitizeName(CQelString(c.name)).CStr(), c.expected) << '"' << c.name << '"';
    }
}
