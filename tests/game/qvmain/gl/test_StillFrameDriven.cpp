// The still title menu through the program's frame loop: once a frame has
// drawn what the one before it drew, the frames that follow are not drawn
// or swapped, and the window keeps the same picture (read from the front
// buffer, what the window shows). A mouse move over a button (an SDL event)
// redraws it highlighted, and a window that was exposed or resized is
// drawn again at once. The title menu's active button throbs with the
// GUI's shared pulse as the game's clock runs, so the menu is still only
// while the clock stands (frames faster than its tick); with the clock
// running every frame is drawn. The area paused by the player is still
// with the clock running, and its skipped frames show what a drawn one does.
// With the clock running the throbbing button alone is drawn again, and the
// menu is paced as a still one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "GLRender.h"
#include "OzmStillFrame.h"
#include "RoadDriver.h"
#include "RoadInModule.h"
#include "WinMainFrameLoop.h"

// Last: Xlib's macros (None, Status, ...) would reach the game's headers.
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

class StillFrameDriven : public road::RoadDriven {
protected:
    void SetUp() override {
        road::RoadDriven::SetUp();
        m_wasEnabled = OzmStillFrame::s_bEnabled;
        OzmStillFrame::s_bEnabled = true;
    }
    void TearDown() override {
        OzmStillFrame::s_bEnabled = m_wasEnabled;
        HoldTheClock(false);
        road::RoadDriven::TearDown();
    }
    // Frames with the game's clock held run with no wait for the display
    // (the wait reads the clock).
    void HoldTheClock(bool held) {
        m_held = held;
        GLRender::cm_bVSync = !held;
        FrameLoopWaitUnshown(!held);
    }
    void Frame() override {
        if (!m_held) {
            road::RoadDriven::Frame();
            return;
        }
        road::g_roadReads = 0;
        const unsigned long before = FrameLoopFrameCount();
        for (int pass = 0; pass < 100 && FrameLoopFrameCount() == before; ++pass) {
            EXPECT_TRUE(LoopPass());
        }
    }
    bool m_held = false;
    bool m_wasEnabled = false;
    // The title menu shown, with the window in front and the pointer
    // away from every control.
    void ShowTheTitleMenu() {
        m_client->DisplayMainMenu(1);
        ASSERT_NE(WindowId(), 0u) << "the game's window";
        Focus();
        MoveTo(road::RoadPoint{2, 2});
        ASSERT_TRUE(WaitForTop("mainmenu8x6_p")) << TopLayout();
        HoldTheClock(true);
    }
    // Frames until one is skipped (at most 120): the menu's own fades and
    // openings are over.
    bool WaitForStill() {
        const unsigned long before = OzmStillFrame::SkippedFrames();
        for (int i = 0; i < 120 && OzmStillFrame::SkippedFrames() == before; ++i)
            Frames(1);
        return OzmStillFrame::SkippedFrames() != before;
    }
    // What the window shows, read from the X server: RGB rows, top first.
    std::vector<unsigned char> Shown() {
        std::vector<unsigned char> rgb(static_cast<size_t>(drawngl::kWidth) * drawngl::kHeight * 3);
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (SDL_GetWindowWMInfo(g_hRenderWnd->GetSDLWindow(), &info) != SDL_TRUE ||
            info.subsystem != SDL_SYSWM_X11) {
            ADD_FAILURE() << "no X11 window";
            return rgb;
        }
        Display* display = info.info.x11.display;
        XSync(display, False);
        XImage* image =
            XGetImage(display, info.info.x11.window, 0, 0, drawngl::kWidth, drawngl::kHeight, AllPlanes, ZPixmap);
        if (image == nullptr) {
            ADD_FAILURE() << "the window could not be read";
            return rgb;
        }
        for (int y = 0; y < drawngl::kHeight; ++y) {
            for (int x = 0; x < drawngl::kWidth; ++x) {
                const unsigned long pixel = XGetPixel(image, x, y);
                unsigned char* out = &rgb[(static_cast<size_t>(y) * drawngl::kWidth + static_cast<size_t>(x)) * 3];
                out[0] = static_cast<unsigned char>((pixel & image->red_mask) >> 16);
                out[1] = static_cast<unsigned char>((pixel & image->green_mask) >> 8);
                out[2] = static_cast<unsigned char>(pixel & image->blue_mask);
            }
        }
        XDestroyImage(image);
        return rgb;
    }
    // The pixels of a rectangle (y down) that differ.
    static int Differing(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b, int left,
                         int top, int width, int height) {
        int count = 0;
        for (int y = std::max(top, 0); y < std::min(top + height, drawngl::kHeight); ++y) {
            for (int x = std::max(left, 0); x < std::min(left + width, drawngl::kWidth); ++x) {
                const size_t at = (static_cast<size_t>(y) * drawngl::kWidth + static_cast<size_t>(x)) * 3;
                if (a[at] != b[at] || a[at + 1] != b[at + 1] || a[at + 2] != b[at + 2])
                    ++count;
            }
        }
        return count;
    }
    static int DifferingAnywhere(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
        return Differing(a, b, 0, 0, drawngl::kWidth, drawngl::kHeight);
    }
    // Distinct colours in the picture (a blank window has one).
    static size_t Colours(const std::vector<unsigned char>& rgb) {
        std::vector<unsigned> seen;
        for (size_t i = 0; i + 2 < rgb.size() && seen.size() < 16; i += 3 * 97) {
            const unsigned colour = rgb[i] | (rgb[i + 1] << 8) | (rgb[i + 2] << 16);
            bool known = false;
            for (unsigned c : seen) {
                if (c == colour) {
                    known = true;
                }
            }
            if (!known) {
                seen.push_back(colour);
            }
        }
        return seen.size();
    }
    // Twenty frames more are skipped, with no swap, and the window keeps the
    // still picture; drawn again (the window exposed), the picture is the
    // same: one swap.
    void ExpectSkippedKeepingThePicture(const std::vector<unsigned char>& still) {
        const unsigned long skipped = OzmStillFrame::SkippedFrames();
        const unsigned long swaps = OzmStillFrame::SwapCount();
        Frames(20);
        EXPECT_EQ(OzmStillFrame::SkippedFrames() - skipped, 20u);
        EXPECT_EQ(OzmStillFrame::SwapCount(), swaps);
        EXPECT_EQ(DifferingAnywhere(Shown(), still), 0);

        PushWindowEvent(SDL_WINDOWEVENT_EXPOSED);
        Frames(1);
        EXPECT_EQ(OzmStillFrame::SwapCount(), swaps + 1) << "the exposed window was not drawn";
        EXPECT_EQ(DifferingAnywhere(Shown(), still), 0) << "the drawn frame differs from the skipped ones";
    }
    void PushWindowEvent(Uint8 kind, int data1 = 0, int data2 = 0) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = WindowId();
        event.window.event = kind;
        event.window.data1 = data1;
        event.window.data2 = data2;
        Push(event);
    }
};

// Still, the menu is drawn and swapped no more, and the window keeps its
// picture; drawn again (the window exposed), it is the same picture.
TEST_F(StillFrameDriven, TheStillTitleMenuIsSkippedAndKeepsItsPicture) {
    if (!m_started) {
        GTEST_SKIP() << "no display";
    }
    ASSERT_NO_FATAL_FAILURE(ShowTheTitleMenu());
    ASSERT_TRUE(WaitForStill()) << "no frame of the still title menu was skipped";
    const std::vector<unsigned char> still = Shown();
    EXPECT_GT(Colours(still), 3u) << "the title menu's picture is blank";

    ExpectSkippedKeepingThePicture(still);

    // The clock running, the pulse changes every frame: nothing is
    // skipped (the first frame finds the change, the others draw it).
    HoldTheClock(false);
    const unsigned long skippedBefore = OzmStillFrame::SkippedFrames();
    const unsigned long swapsBefore = OzmStillFrame::SwapCount();
    Frames(10);
    EXPECT_EQ(OzmStillFrame::SkippedFrames(), skippedBefore);
    EXPECT_GE(OzmStillFrame::SwapCount() - swapsBefore, 9u);
    EXPECT_GT(DifferingAnywhere(Shown(), still), 0) << "the active button did not throb";
}

// With the clock running, the throbbing button alone is drawn again: the
// frames after the first that finds the change are partial, the picture
// changes only around the button, and a frame drawn whole (the window
// exposed) with the clock held shows what the partial frames showed.
TEST_F(StillFrameDriven, TheThrobbingButtonAloneIsDrawnAgain) {
    if (!m_started) {
        GTEST_SKIP() << "no display";
    }
    ASSERT_NO_FATAL_FAILURE(ShowTheTitleMenu());
    ASSERT_TRUE(WaitForStill());
    const std::vector<unsigned char> still = Shown();

    HoldTheClock(false);
    const unsigned long partial = OzmStillFrame::PartialFrames();
    const unsigned long swaps = OzmStillFrame::SwapCount();
    Frames(20);
    EXPECT_GE(OzmStillFrame::PartialFrames() - partial, 15u) << "the throbbing button was drawn with the whole menu";
    EXPECT_GE(OzmStillFrame::SwapCount() - swaps, 19u);
    const std::vector<unsigned char> throbbing = Shown();
    // The differing pixels' bounds: a button's, not the screen's.
    int left = drawngl::kWidth, top = drawngl::kHeight, right = -1, bottom = -1;
    for (int y = 0; y < drawngl::kHeight; ++y) {
        for (int x = 0; x < drawngl::kWidth; ++x) {
            if (Differing(still, throbbing, x, y, 1, 1) != 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    ASSERT_GE(right, 0) << "the active button did not throb";
    EXPECT_LE((right - left + 1) * (bottom - top + 1), drawngl::kWidth * drawngl::kHeight / 10)
        << "changed: " << left << "," << top << " to " << right << "," << bottom;

    HoldTheClock(true);
    Frames(3);
    const std::vector<unsigned char> held = Shown();
    PushWindowEvent(SDL_WINDOWEVENT_EXPOSED);
    Frames(1);
    EXPECT_EQ(DifferingAnywhere(Shown(), held), 0) << "the partial frames' picture differs from a whole one";
}

// A menu that stands but for its throbbing button is paced as a still
// one: its partial frames keep the loop's run of still frames, and past
// the run's start the loop waits for input between them instead of
// drawing at the display's rate.
TEST_F(StillFrameDriven, TheThrobbingButtonAloneIsPacedAsAStillMenu) {
    if (!m_started) {
        GTEST_SKIP() << "no display";
    }
    ASSERT_NO_FATAL_FAILURE(ShowTheTitleMenu());
    ASSERT_TRUE(WaitForStill());

    HoldTheClock(false);
    const unsigned long partial = OzmStillFrame::PartialFrames();
    Frames(40);
    ASSERT_GE(OzmStillFrame::PartialFrames() - partial, 30u) << "the throbbing button was drawn with the whole menu";
    // 30 still frames in a row start the loop's wait for input.
    EXPECT_GE(FrameLoopStillFrames(), 30u) << "the throbbing button's frames broke the run of still frames";
}

// A mouse move over a button highlights it at once; the highlighted menu,
// still, is skipped in turn, and shows what a drawn frame shows.
TEST_F(StillFrameDriven, AMouseMoveOverAButtonRedrawsItHighlighted) {
    if (!m_started) {
        GTEST_SKIP() << "no display";
    }
    ASSERT_NO_FATAL_FAILURE(ShowTheTitleMenu());
    ASSERT_TRUE(WaitForStill());
    const std::vector<unsigned char> before = Shown();
    const std::string line = ControlLine("mainmenu8x6_p", "BTN_LOADGAME");
    const road::RoadPoint centre = Centre("mainmenu8x6_p", "BTN_LOADGAME");
    ASSERT_GE(centre.x, 0) << Dump();

    MoveTo(centre);
    Frames(2);
    const std::vector<unsigned char> over = Shown();
    EXPECT_GT(Differing(before, over, centre.x - 40, centre.y - 8, 80, 16), 0)
        << "the button under the pointer was not redrawn highlighted: " << line;

    ASSERT_TRUE(WaitForStill()) << "the highlighted menu was not skipped";
    EXPECT_EQ(DifferingAnywhere(Shown(), over), 0);
    PushWindowEvent(SDL_WINDOWEVENT_EXPOSED);
    Frames(2);
    EXPECT_EQ(DifferingAnywhere(Shown(), over), 0) << "a drawn frame shows otherwise than the skipped ones";
}

// Each window event that loses or changes the window's picture has the
// very next frame drawn and swapped.
TEST_F(StillFrameDriven, AnExposedOrResizedWindowIsDrawnAgain) {
    if (!m_started) {
        GTEST_SKIP() << "no display";
    }
    ASSERT_NO_FATAL_FAILURE(ShowTheTitleMenu());
    const struct {
        const char* name;
        Uint8 kind;
    } cases[] = {
        {"exposed", SDL_WINDOWEVENT_EXPOSED},
        {"size changed", SDL_WINDOWEVENT_SIZE_CHANGED},
        {"resized", SDL_WINDOWEVENT_RESIZED},
        {"shown", SDL_WINDOWEVENT_SHOWN},
        {"restored", SDL_WINDOWEVENT_RESTORED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WaitForStill());
        const unsigned long swaps = OzmStillFrame::SwapCount();
        PushWindowEvent(c.kind, drawngl::kWidth, drawngl::kHeight);
        Frames(1);
        EXPECT_EQ(OzmStillFrame::SwapCount(), swaps + 1);
    }
}

// Paused, nothing in the area moves: once a frame has drawn what the one
// before it drew, the frames are skipped as the clock runs, and a frame drawn
// again (the window exposed) shows the same picture (the glow's test of the
// frame, which a skipped frame cannot read, gives what the drawn one read).
TEST_F(StillFrameDriven, ThePausedAreaIsSkippedAndKeepsItsPicture) {
    if (!m_started) {
        GTEST_SKIP() << "no display";
    }
    ASSERT_NO_FATAL_FAILURE(NewGameByMouse());
    ASSERT_NO_FATAL_FAILURE(road::ReachTheArea(*this));
    PressAction(road::kRoadPauseAction);
    Frames(2);
    ASSERT_EQ(TopLayout(), "pause_p") << Dump();
    // The notice, which the game sets at the right edge under the screen
    // buttons, keeps clear of the minimap (drawn with the HUD's view, over
    // any panel it meets).
    {
        int pause[4] = {0, 0, 0, 0}, map[4] = {0, 0, 0, 0};
        std::istringstream dump(Dump());
        for (std::string line; std::getline(dump, line);) {
            std::sscanf(line.c_str(), "panel pause_p %d %d %d %d", &pause[0], &pause[1], &pause[2], &pause[3]);
            std::sscanf(line.c_str(), " %*d LBL_MAPBORDER %d %d %d %d", &map[0], &map[1], &map[2], &map[3]);
        }
        ASSERT_GT(pause[2] * pause[3], 0) << Dump();
        ASSERT_GT(map[2] * map[3], 0) << Dump();
        const bool apart = pause[0] + pause[2] <= map[0] || map[0] + map[2] <= pause[0] ||
                           pause[1] + pause[3] <= map[1] || map[1] + map[3] <= pause[1];
        EXPECT_TRUE(apart) << "the pause notice at " << pause[0] << "," << pause[1] << " " << pause[2] << "x"
                           << pause[3] << " meets the minimap at " << map[0] << "," << map[1] << " " << map[2]
                           << "x" << map[3];
    }
    ASSERT_TRUE(WaitForStill()) << "no frame of the paused area was skipped";
    const std::vector<unsigned char> still = Shown();
    EXPECT_GT(Colours(still), 3u) << "the paused area's picture is blank";

    const unsigned long swaps = OzmStillFrame::SwapCount();
    ExpectSkippedKeepingThePicture(still);
    Frames(5);
    EXPECT_EQ(OzmStillFrame::SwapCount(), swaps + 2) << "after the redraw the paused area was not skipped again";
}

}  // namespace
