// Picking in the drawn demo area: a click on an object in the view makes
// it the player's target, found by the client's hit check under the mouse.
#include <gtest/gtest.h>

#include "RoadDriver.h"

namespace {

using PickingDriven = road::RoadDriven;

TEST_F(PickingDriven, AClickOnAnObjectInTheViewTargetsIt) {
    ASSERT_NO_FATAL_FAILURE(NewGameByMouse());
    Frames(10);
    // The closed door into the second room and the race gate beyond it,
    // both in view from the start point.
    for (const char* tag : {"door01", "racegate01"}) {
        const road::RoadPoint at = ObjectOnScreen(tag);
        ASSERT_TRUE(at.x > 0 && at.x < drawngl::kWidth && at.y > 0 && at.y < drawngl::kHeight)
            << tag << " on the screen\n" << GameDump();
        MoveTo(at);
        Button(SDL_MOUSEBUTTONDOWN, at);
        Button(SDL_MOUSEBUTTONUP, at);
        EXPECT_EQ(DumpLine("target"), std::string("target ") + tag) << GameDump();
    }
}

}  // namespace
