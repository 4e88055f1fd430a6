/*
 * Checks how launch arguments are joined into one text, each piece after a space, and how that
 * text follows the quoted program path. The joining stops at the first piece that would take the
 * text past 1023 characters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PVXCommandLine.h"

namespace {

std::string Arguments(std::vector<std::string> args, const std::string& hook = "") {
    // The pointers borrow from args, which outlives the call. "prog" fills argv[0], which is
    // absent from the expected texts.
    std::vector<const char*> argv{"prog"};
    for (const std::string& a : args)
        argv.push_back(a.c_str());
    return PVX::Internal::BuildArguments(static_cast<int>(argv.size()), argv.data(), hook);
}

// "-psn_0_1" is dropped but a bare "-psn" stays. The hook gets a space only if it lacks one, so
// "h" and " h" give the same text.
TEST(CommandLineTest, JoinsArgumentsAndDropsProcessSerialNumbers) {
    struct Case {
        std::vector<std::string> args;
        std::string hook;
        std::string expected;
    } cases[] = {
        {{}, "", ""},
        {{"-psn_0_4242"}, "", ""},
        {{"-psn_0_1", "x", "-psn"}, "", " x -psn"},
        {{"a", "b c"}, "", " a b c"},
        {{"a"}, "h", " a h"},
        {{"a"}, " h", " a h"},
        {{}, "-x", " -x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Arguments(c.args, c.hook), c.expected);
    EXPECT_EQ(PVX::Internal::BuildCommandLine("/opt/game", " a"), "\"/opt/game\" a");
    EXPECT_EQ(PVX::Internal::BuildCommandLine("/opt/game", ""), "\"/opt/game\"");
}

TEST(CommandLineTest, CutBetweenArgumentsAt1023Characters) {
    // 1 + 500 + 1 + 521 is 1023 and fits; with 522 only the first 501 characters remain.
    std::string a500(500, 'a'), b521(521, 'b'), b522(522, 'b');
    struct Case {
        std::vector<std::string> args;
        std::string hook;
        size_t length;
    } cases[] = {
        {{std::string(1022, 'x')}, "", 1023},
        {{std::string(1023, 'x')}, "", 0},
        {{a500, b521}, "", 1023},
        {{a500, b522, "c"}, "", 501},  // nothing after the first piece that doesn't fit
        {{a500}, b522, 501},
        {{a500}, b521, 1023},
    };
    for (const Case& c : cases) {
        std::string text = Arguments(c.args, c.hook);
        EXPECT_EQ(text.size(), c.length);
        EXPECT_LE(text.size(), PVX::Internal::kMaxArgumentText);
    }
}

}  // namespace
