// The picture's watchdog that every drawn check of the frame loop carries:
// in play, with the world's clock running, the window's picture changes and
// the watch says nothing; once the picture the window shows stands still
// (here the hash of what it shows held, as a still-frame skip that never
// shows a frame again would hold it) the check fails within the watchdog's
// limit, naming the frozen picture, the still-frame skip's state and the
// game's thread stacks. Paused, a picture that stands still is no fault.
#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include <string>
#include <vector>

#include "RoadDriver.h"
#include "RoadInModule.h"

namespace {

class PictureWatchDriven : public road::RoadDriven {
protected:
    uint64_t ShownPicture() override { return m_held ? 1 : road::RoadDriven::ShownPicture(); }
    // The failures the frames report, caught.
    std::vector<std::string> FramesCaught(int frames) {
        testing::TestPartResultArray results;
        {
            testing::ScopedFakeTestPartResultReporter reporter(
                testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
            Frames(frames);
        }
        std::vector<std::string> failures;
        for (int i = 0; i < results.size(); ++i)
            failures.push_back(results.GetTestPartResult(i).message());
        return failures;
    }
    bool m_held = false;
};

TEST_F(PictureWatchDriven, AFrozenPictureInPlayFailsTheCheckAndAPausedOneDoesNot) {
    if (!m_started) {
        GTEST_SKIP() << "no display";
    }
    ASSERT_NO_FATAL_FAILURE(NewGameByMouse());
    ASSERT_NO_FATAL_FAILURE(road::ReachTheArea(*this));
    GoOnIfPaused();
    ASSERT_EQ(TopLayout(), "mipc28x6_p") << Dump();
    // Four seconds of the clock in play: the picture answers.
    EXPECT_EQ(FramesCaught(120), std::vector<std::string>{});

    // Paused by the player, the picture held: no fault.
    PressAction(road::kRoadPauseAction);
    Frames(2);
    ASSERT_EQ(TopLayout(), "pause_p") << Dump();
    Frames(10);
    m_held = true;
    EXPECT_EQ(FramesCaught(120), std::vector<std::string>{});

    // Going on with the picture held: the watchdog's failure, once.
    PressAction(road::kRoadPauseAction);
    const std::vector<std::string> failures = FramesCaught(150);
    ASSERT_EQ(failures.size(), 1u) << (failures.empty() ? std::string("none") : failures.back());
    const std::string& report = failures.front();
    EXPECT_NE(report.find("a frozen picture: "), std::string::npos) << report;
    EXPECT_NE(report.find("still-frame skip: on "), std::string::npos) << report;
    EXPECT_NE(report.find("the game's thread stacks:"), std::string::npos) << report;
    EXPECT_NE(report.find("WatchThePicture"), std::string::npos) << "the game thread's stack\n" << report;
}

}  // namespace
