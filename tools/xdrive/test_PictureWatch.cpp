// The picture's watchdog on made-up timelines: what the game said of its
// world and the pictures read, and whether the watch finds a frozen
// picture or a stuck load (and only then).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PictureWatch.h"

namespace {

// One look: at the time, the world's line and the layout on top; and the
// picture's hash read then (0: none read).
struct Look {
    double at;
    const char* world;
    unsigned long long clock;
    const char* top;
    uint64_t picture;
    // The frames the game has finished (0: it does not say).
    unsigned long long frames = 0;
};

struct Timeline {
    const char* name;
    std::vector<Look> looks;
    // The start of the fault expected ("" for none).
    const char* fault;
    // The slow frames the watch counts, and the longest one's seconds.
    unsigned long slowFrames = 0;
    double longestSlowFrame = 0.0;
    // The look at which the fault is first found lies in [from, to].
    double from = 0.0, to = 1e9;
};

const Timeline kTimelines[] = {
    {"running_and_drawn",
     {{0.0, "running", 1, "mipc28x6_p", 1},
      {0.5, "running", 3, "mipc28x6_p", 2},
      {1.0, "running", 5, "mipc28x6_p", 3},
      {2.0, "running", 9, "mipc28x6_p", 4},
      {3.0, "running", 13, "mipc28x6_p", 5}},
     ""},
    {"running_and_frozen",
     {{0.0, "running", 1, "mipc28x6_p", 1},
      {0.5, "running", 3, "mipc28x6_p", 1},
      {1.5, "running", 7, "mipc28x6_p", 1},
      {2.4, "running", 10, "mipc28x6_p", 1},
      {2.8, "running", 12, "mipc28x6_p", 1}},
     "a frozen picture: the world's clock ran"},
    // The limit counts from the first step the picture did not answer.
    {"frozen_only_after_the_last_change",
     {{0.0, "running", 1, "mipc28x6_p", 1},
      {1.0, "running", 5, "mipc28x6_p", 2},
      {2.0, "running", 9, "mipc28x6_p", 2},
      {2.9, "running", 12, "mipc28x6_p", 2}},
     ""},
    {"paused_and_still",
     {{0.0, "running", 1, "mipc28x6_p", 1},
      {0.2, "paused", 0, "pause_p", 2},
      {1.0, "paused", 0, "pause_p", 2},
      {5.0, "paused", 0, "pause_p", 2},
      {9.0, "paused", 0, "pause_p", 2}},
     ""},
    // A screen opened in the pause (the inventory) must show.
    {"a_screen_opened_in_the_pause_not_shown",
     {{0.0, "paused", 0, "pause_p", 1},
      {1.0, "paused", 0, "inventory_p", 1},
      {2.0, "paused", 0, "inventory_p", 1},
      {3.5, "paused", 0, "inventory_p", 1}},
     "a frozen picture: the screen on top went from pause_p to inventory_p"},
    {"a_still_title_menu",
     {{0.0, "none", 0, "mainmenu8x6_p", 1},
      {3.0, "none", 0, "mainmenu8x6_p", 1},
      {9.0, "none", 0, "mainmenu8x6_p", 1}},
     ""},
    {"the_title_left_and_shown",
     {{0.0, "none", 0, "mainmenu8x6_p", 1},
      {1.0, "none", 0, "classsel_p", 1},
      {1.5, "none", 0, "classsel_p", 2},
      {4.0, "none", 0, "classsel_p", 2}},
     ""},
    // The clock stands (a frame faster than its tick, or held): nothing moved.
    {"the_clock_held",
     {{0.0, "running", 4, "mipc28x6_p", 1},
      {2.0, "running", 4, "mipc28x6_p", 1},
      {6.0, "running", 4, "mipc28x6_p", 1}},
     ""},
    // Without a picture read after the limit nothing is said yet.
    {"no_picture_read_since",
     {{0.0, "running", 1, "mipc28x6_p", 1},
      {0.5, "running", 3, "mipc28x6_p", 1},
      {5.0, "running", 20, "mipc28x6_p", 0}},
     ""},
    {"a_load_in_time",
     {{0.0, "loading", 0, "loadscreen_p", 1},
      {10.0, "loading", 0, "loadscreen_p", 1},
      {19.0, "running", 1, "mipc28x6_p", 2}},
     ""},
    {"a_stuck_load",
     {{0.0, "none", 0, "mainmenu8x6_p", 1},
      {1.0, "loading", 0, "loadscreen_p", 2},
      {15.0, "loading", 0, "loadscreen_p", 2},
      {22.0, "loading", 0, "loadscreen_p", 2}},
     "a stuck load: the load screen shown for 21 s"},
    // A frame that takes long to draw: the world moved at the last frame
    // finished, and no frame finished since is slowness, not a freeze...
    {"a_slow_frame",
     {{0.0, "running", 1, "mipc28x6_p", 1, 40},
      {0.5, "running", 3, "mipc28x6_p", 1, 41},
      {2.0, "running", 3, "mipc28x6_p", 1, 41},
      {3.2, "running", 3, "mipc28x6_p", 1, 41},
      {3.6, "running", 5, "mipc28x6_p", 2, 42}},
     "",
     1,
     2.7},
    // ...while frames that go on being finished (shown or skipped) with the
    // same picture are one.
    {"frames_finished_and_frozen",
     {{0.0, "running", 1, "mipc28x6_p", 1, 40},
      {0.5, "running", 3, "mipc28x6_p", 1, 41},
      {1.5, "running", 7, "mipc28x6_p", 1, 45},
      {2.8, "running", 12, "mipc28x6_p", 1, 50}},
     "a frozen picture: the world's clock ran"},
    // A frame finished (skipped as still) after the world moved, then one
    // that takes seconds in the renderer's swap: the count stands, and the
    // picture answers when that frame ends.
    {"a_slow_frame_after_a_skipped_one",
     {{0.0, "running", 1, "mipc28x6_p", 1, 40},
      {0.5, "running", 3, "mipc28x6_p", 1, 41},
      {0.7, "running", 3, "mipc28x6_p", 1, 42},
      {1.2, "running", 3, "mipc28x6_p", 1, 42},
      {2.0, "running", 3, "mipc28x6_p", 1, 42},
      {2.6, "running", 3, "mipc28x6_p", 1, 42},
      {3.4, "running", 3, "mipc28x6_p", 1, 42},
      {4.2, "running", 3, "mipc28x6_p", 1, 42},
      {4.8, "running", 9, "mipc28x6_p", 2, 43}},
     "",
     1,
     3.5},
    // A frame that does not end while the world's step waits to show.
    {"a_frame_that_does_not_end",
     {{0.0, "running", 1, "mipc28x6_p", 1, 40},
      {0.5, "running", 3, "mipc28x6_p", 1, 41},
      {5.0, "running", 3, "mipc28x6_p", 1, 41},
      {12.0, "running", 3, "mipc28x6_p", 1, 41},
      {20.0, "running", 3, "mipc28x6_p", 1, 41},
      {20.8, "running", 3, "mipc28x6_p", 1, 41},
      {22.0, "running", 3, "mipc28x6_p", 1, 41}},
     "a frame that does not end: no frame finished for 20.3 s",
     0,
     0.0,
     20.8,
     20.8},
    // A frame that does not end in a running world after its last step
    // was shown: the state file stands with the clock it last wrote.
    {"a_frame_that_does_not_end_after_a_shown_step",
     {{0.0, "running", 1, "mipc28x6_p", 1, 40},
      {0.5, "running", 3, "mipc28x6_p", 2, 41},
      {1.0, "running", 5, "mipc28x6_p", 3, 42},
      {8.0, "running", 5, "mipc28x6_p", 3, 42},
      {16.0, "running", 5, "mipc28x6_p", 3, 42},
      {21.5, "running", 5, "mipc28x6_p", 3, 42}},
     "a frame that does not end: no frame finished for 20.5 s (the limit 20 s), and the window shows",
     0,
     0.0,
     21.5,
     21.5},
    // A movie played inside one frame at the title: the count stands and
    // the picture moves; no slow frame, no fault.
    {"a_movie_inside_one_frame",
     {{0.0, "none", 0, "mainmenu8x6_p", 1, 40},
      {5.0, "none", 0, "mainmenu8x6_p", 2, 40},
      {15.0, "none", 0, "mainmenu8x6_p", 3, 40},
      {30.0, "none", 0, "mainmenu8x6_p", 4, 40},
      {31.0, "none", 0, "mainmenu8x6_p", 4, 41}},
     ""},
    // After a slow frame the loop goes on finishing frames and the picture
    // stays: frozen once the loop has had the limit's time to show it.
    {"frozen_after_a_slow_frame",
     {{0.0, "running", 1, "mipc28x6_p", 1, 40},
      {0.5, "running", 3, "mipc28x6_p", 1, 41},
      {1.5, "running", 3, "mipc28x6_p", 1, 41},
      {2.5, "running", 3, "mipc28x6_p", 1, 41},
      {4.5, "running", 3, "mipc28x6_p", 1, 41},
      {5.0, "running", 5, "mipc28x6_p", 1, 42},
      {6.0, "running", 9, "mipc28x6_p", 1, 50},
      {7.0, "running", 13, "mipc28x6_p", 1, 60},
      {8.0, "running", 17, "mipc28x6_p", 1, 70}},
     "a frozen picture: the world's clock ran",
     1,
     4.0,
     7.0,
     7.0},
    // Frames finished four times a second (the clock's steps) with the
    // picture held: found at the first look past the limit.
    {"frozen_at_the_limit",
     {{0.0, "running", 1, "mipc28x6_p", 1, 40},
      {0.25, "running", 2, "mipc28x6_p", 1, 45},
      {0.5, "running", 3, "mipc28x6_p", 1, 50},
      {0.75, "running", 4, "mipc28x6_p", 1, 55},
      {1.0, "running", 5, "mipc28x6_p", 1, 60},
      {1.25, "running", 6, "mipc28x6_p", 1, 65},
      {1.5, "running", 7, "mipc28x6_p", 1, 70},
      {1.75, "running", 8, "mipc28x6_p", 1, 75},
      {2.0, "running", 9, "mipc28x6_p", 1, 80},
      {2.25, "running", 10, "mipc28x6_p", 1, 85},
      {2.5, "running", 11, "mipc28x6_p", 1, 90},
      {2.75, "running", 12, "mipc28x6_p", 1, 95}},
     "a frozen picture: the world's clock ran",
     0,
     0.0,
     2.5,
     2.5},
    // A screen opened in the pause and not shown while the loop's count
    // is written once a second (the world's clock stands).
    {"a_screen_not_shown_counted_once_a_second",
     {{0.0, "paused", 0, "pause_p", 1, 100},
      {0.5, "paused", 0, "inventory_p", 1, 100},
      {1.0, "paused", 0, "inventory_p", 1, 120},
      {1.5, "paused", 0, "inventory_p", 1, 120},
      {2.0, "paused", 0, "inventory_p", 1, 140},
      {2.5, "paused", 0, "inventory_p", 1, 140},
      {3.0, "paused", 0, "inventory_p", 1, 160},
      {3.5, "paused", 0, "inventory_p", 1, 160}},
     "a frozen picture: the screen on top went from pause_p to inventory_p",
     0,
     0.0,
     3.0,
     3.0},
    // A load runs inside one frame: its standing count is no slow frame.
    {"a_load_is_no_slow_frame",
     {{0.0, "running", 1, "mipc28x6_p", 1, 40},
      {0.5, "loading", 0, "loadscreen_p", 2, 41},
      {5.0, "loading", 0, "loadscreen_p", 3, 41},
      {9.0, "running", 1, "mipc28x6_p", 4, 42},
      {9.5, "running", 3, "mipc28x6_p", 5, 45}},
     ""},
    // Into the area from the load: its first steps must show.
    {"frozen_after_a_load",
     {{0.0, "loading", 0, "loadscreen_p", 1},
      {5.0, "running", 1, "mipc28x6_p", 2},
      {5.5, "running", 3, "mipc28x6_p", 2},
      {7.0, "running", 9, "mipc28x6_p", 2},
      {8.0, "running", 13, "mipc28x6_p", 2}},
     "a frozen picture: the world's clock ran"},
};

TEST(PictureWatch, FindsAFrozenPictureOrAStuckLoadAndNothingElse) {
    for (const Timeline& line : kTimelines) {
        PictureWatch watch(2.0, 20.0);
        double found = -1.0;
        for (const Look& look : line.looks) {
            watch.World(look.world, look.clock, look.top, look.at, look.frames);
            if (look.picture != 0)
                watch.Picture(look.picture, look.at);
            if (found < 0.0 && !watch.Fault().empty())
                found = look.at;
        }
        if (line.fault[0] == '\0') {
            EXPECT_EQ(watch.Fault(), "") << line.name;
        } else {
            EXPECT_EQ(watch.Fault().compare(0, std::string(line.fault).size(), line.fault), 0)
                << line.name << ": " << watch.Fault();
            EXPECT_GE(found, line.from) << line.name;
            EXPECT_LE(found, line.to) << line.name;
        }
        EXPECT_EQ(watch.SlowFrames(), line.slowFrames) << line.name;
        EXPECT_NEAR(watch.LongestSlowFrame(), line.longestSlowFrame, 1e-9) << line.name;
    }
}

// The sampled hash sees a change of a few pixels' size, and only a change.
TEST(PictureWatch, TheSampledHashSeesASmallChange) {
    std::vector<uint8_t> picture(800 * 600 * 3, 40);
    const uint64_t still = PictureWatch::Hash(picture);
    EXPECT_EQ(PictureWatch::Hash(picture), still);
    // A square of 4 x 4 pixels, as a cursor's or a small figure's step.
    for (int y = 300; y < 304; ++y)
        for (int x = 400; x < 404; ++x)
            picture[(static_cast<size_t>(y) * 800 + static_cast<size_t>(x)) * 3 + 1] = 200;
    EXPECT_NE(PictureWatch::Hash(picture), still);
}

}  // namespace
