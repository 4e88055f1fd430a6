// The state file's reader on small files: the lines it takes and the
// values it reads from them, and the lines that make a file no state file
// (a broken line, a number out of its range, too many objects).
#include <gtest/gtest.h>

#include <string>

#include "GuiState.h"

namespace {

using outside::GuiState;
using outside::SceneObject;

// A valid start of two lines to which the tests append their own, so a refusal comes from the
// appended part. It ends in a newline and its last line is the panel, which makes a control line
// put after it a control of mipc28x6_p.
const char kHead[] = "gui 800 600 gamma 1.0000 mouse 10 20\npanel mipc28x6_p 0 0 800 600 flags 44\n";

// The name becomes part of a GoogleTest test name, so within one table it must be unique and made
// of letters, digits and underscores. The line carries no final newline, since the test adds it,
// and may hold two lines, as the toggle rows do.
struct LineCase {
    const char* name;
    const char* line;
    bool good;
};

// After the word object come the kind, x, y, the on flag, the target flag and the tag. Several
// rows stand on either side of a limit: 99999 is taken with either sign and 100000 is not. The
// twenty-digit number does not fit in 64 bits, so it has to be refused and not wrapped into range.
const LineCase kObjectLines[] = {
    {"on_screen", "object creature 400 300 1 0 demo_guard", true},
    {"behind_the_camera", "object door -1 -1 0 0 demo_door", true},
    {"the_target", "object placeable 12 34 1 1 demo_locker", true},
    {"coordinate_at_the_limit", "object creature -99999 99999 0 0 far_one", true},
    {"coordinate_past_the_limit", "object creature 100000 3 0 0 far_one", false},
    {"huge_coordinate", "object creature 99999999999999999999 3 0 0 far_one", false},
    {"flag_not_0_or_1", "object creature 1 2 2 0 odd", false},
    {"not_a_number", "object creature 1x 2 1 0 odd", false},
    {"no_tag", "object creature 1 2 1 0", false},
    {"empty_tag", "object creature 1 2 1 0 ", false},
    {"word_after_the_tag", "object creature 1 2 1 0 a b", false},
    {"no_kind", "object  1 2 1 0 a", false},
    {"tag_of_64", "object item 1 2 1 0 aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", true},
    {"tag_of_65", "object item 1 2 1 0 aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
};

class ObjectLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(ObjectLine, IsTakenOnlyWhenWellFormed) {
    GuiState state;
    // Parse answers for the whole text, so one bad line after a good head must turn the result
    // false.
    EXPECT_EQ(state.Parse(std::string(kHead) + GetParam().line + "\n"), GetParam().good);
}

INSTANTIATE_TEST_SUITE_P(Lines, ObjectLine, ::testing::ValuesIn(kObjectLines),
                         [](const ::testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

// A control's box is given relative to its panel, so a left edge of 2147483647 would leave no room
// to add an offset. The text and toggle lines describe the control before them, which is why they
// are refused straight after the panel line.
const LineCase kOtherLines[] = {
    {"control", "  7 BTN_OK 10 20 30 40 v1 e1 a0 'OK'", true},
    {"control_box_past_the_limit", "  7 BTN_OK 10 20 3000000 40 v1 e1 a0 'OK'", false},
    {"control_box_at_int_max", "  7 BTN_OK 2147483647 20 30 40 v1 e1 a0 'OK'", false},
    {"control_short", "  7 BTN_OK 10 20 v1", false},
    {"panel_box_past_the_limit", "panel other_p -2000000 0 10 10 flags 4", false},
    {"a_lone_space", " ", false},
    {"looks_without_control", "    text 1 2 3 4 room 5 6 widest 7 lines 1 rgb 1 2 3", false},
    {"toggle", "  7 CB_A 10 20 30 40 v1 e1 a0 'A'\n    toggle on 10 27 25 25", true},
    {"toggle_of_no_state", "  7 CB_A 10 20 30 40 v1 e1 a0 'A'\n    toggle maybe 10 27 25 25", false},
    {"toggle_short", "  7 CB_A 10 20 30 40 v1 e1 a0 'A'\n    toggle off 10 27", false},
    {"toggle_past_the_limit", "  7 CB_A 10 20 30 40 v1 e1 a0 'A'\n    toggle off 10 27 3000000 25", false},
    {"toggle_without_control", "    toggle on 10 27 25 25", false},
};

class OtherLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(OtherLine, IsTakenOnlyWhenWellFormed) {
    GuiState state;
    EXPECT_EQ(state.Parse(std::string(kHead) + GetParam().line + "\n"), GetParam().good);
}

INSTANTIATE_TEST_SUITE_P(Lines, OtherLine, ::testing::ValuesIn(kOtherLines),
                         [](const ::testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

TEST(GuiStateObjects, AreReadAndFoundByTag) {
    GuiState state;
    // The two objects carry opposite flags, 1 0 and 0 1, so a reader that swapped on and target
    // would fail below.
    ASSERT_TRUE(state.Parse(std::string(kHead) + "  3 BTN_INV 0 0 40 20 v1 e1 a0 'Inventory'\n" +
                            "object creature 400 300 1 0 demo_guard\nobject door -1 -1 0 1 demo_door\n"));
    // The pointers found here are last used before the second Parse, which replaces the objects;
    // keep that order.
    const SceneObject* guard = state.FindObject("demo_guard");
    ASSERT_NE(guard, nullptr);
    EXPECT_EQ(guard->kind, "creature");
    EXPECT_EQ(guard->x, 400);
    EXPECT_EQ(guard->y, 300);
    EXPECT_TRUE(guard->on);
    EXPECT_FALSE(guard->target);
    const SceneObject* door = state.FindObject("demo_door");
    ASSERT_NE(door, nullptr);
    EXPECT_FALSE(door->on);
    EXPECT_TRUE(door->target);
    EXPECT_EQ(state.FindObject("demo_raider"), nullptr);
    // The panel's control is still read with the objects after it.
    EXPECT_NE(state.FindControl("mipc28x6_p", "BTN_INV"), nullptr);
    // A second read forgets the first one's objects.
    ASSERT_TRUE(state.Parse(kHead));
    EXPECT_EQ(state.FindObject("demo_guard"), nullptr);
}

TEST(GuiStateObjects, AreTakenUpToTheLimit) {
    std::string lines;
    for (size_t i = 0; i < GuiState::kMaxObjects; ++i)
        lines += "object placeable 1 1 1 0 p" + std::to_string(i) + "\n";
    GuiState state;
    // The limit itself is allowed. One object more fails the whole file instead of being dropped
    // quietly.
    EXPECT_TRUE(state.Parse(kHead + lines));
    EXPECT_FALSE(state.Parse(kHead + lines + "object placeable 1 1 1 0 one_more\n"));
}

}  // namespace

namespace {

// The world's line after the first: its state and clock read, a line
// that is not one refused.
TEST(GuiStateWorld, TheWorldLineIsReadAfterTheFirstLine) {
    // The world and clock of a refused row are fillers, as the loop skips them when good is false.
    struct Case {
        const char* line;
        bool good;
        const char* world;
        unsigned long long clock;
    };
    const Case cases[] = {
        {"world running 1234", true, "running", 1234},
        {"world paused 0", true, "paused", 0},
        {"world loading 0", true, "loading", 0},
        {"world none 0", true, "none", 0},
        {"world running", false, "", 0},
        {"world", false, "", 0},
    };
    for (const Case& c : cases) {
        GuiState state;
        // The world line belongs between the gui and the panel lines, so kHead cannot be used
        // whole here.
        const std::string text =
            std::string("gui 800 600 gamma 1.0000 mouse 10 20\n") + c.line + "\npanel mipc28x6_p 0 0 800 600 flags 44\n";
        ASSERT_EQ(state.Parse(text), c.good) << c.line;
        if (!c.good)
            continue;
        EXPECT_EQ(state.world, c.world) << c.line;
        EXPECT_EQ(state.worldClock, c.clock) << c.line;
        EXPECT_TRUE(state.Shown("mipc28x6_p")) << c.line;
    }
    // A file without the line says nothing of the world.
    GuiState state;
    ASSERT_TRUE(state.Parse(kHead));
    EXPECT_EQ(state.world, "");
    EXPECT_EQ(state.frames, 0u);
    // The frames finished are the frame loop's own count, not the skip's.
    ASSERT_TRUE(state.Parse("gui 800 600 gamma 1.0000 mouse 10 20 still 1 1 0 1 0 0 0 skipped 5431 partial 1588 "
                            "swaps 5455 notwhole 0 shown 0 last 0 idle 3 frames 10890\nworld running 7\n"));
    // The line also holds 5431 skipped and 5455 swaps, so taking the count from the wrong field
    // would show.
    EXPECT_EQ(state.frames, 10890u);
}

}  // namespace
