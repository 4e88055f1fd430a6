// Picking in the drawn demo area: a click on an object in the view makes
// it the player's target, found by the client's hit check under the mouse.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <string>

#include "RoadDriver.h"

// The cases' own helpers, in a namespace of their own (the unity build puts
// other cases' files beside this one).
namespace picking {

using PickingDriven = road::RoadDriven;

// The pointer's motion to the point and the left button's press and
// release there, all handled in one frame (a busy game's frame takes all
// the events that came during the one before).
void ClickInOneFrame(road::RoadDriven& road, road::RoadPoint at) {
    road.PushMotion(at);
    road.PushButton(SDL_MOUSEBUTTONDOWN, at);
    road.PushButton(SDL_MOUSEBUTTONUP, at);
    road.Frames(1);
}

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

// A click that comes in the frame of the motion that brought the pointer
// to its point acts on the object under that point, not on the one under
// the pointer's point before: from the race gate to the door, then back.
TEST_F(PickingDriven, AClickInTheFrameOfItsMotionTargetsTheObjectWhereItIsMade) {
    ASSERT_NO_FATAL_FAILURE(NewGameByMouse());
    Frames(10);
    const road::RoadPoint door = ObjectOnScreen("door01"), gate = ObjectOnScreen("racegate01");
    for (const road::RoadPoint& at : {door, gate})
        ASSERT_TRUE(at.x > 0 && at.x < drawngl::kWidth && at.y > 0 && at.y < drawngl::kHeight) << GameDump();
    const struct {
        road::RoadPoint from, to;
        const char* tag;
    } clicks[] = {{gate, door, "door01"}, {door, gate, "racegate01"}};
    for (const auto& click : clicks) {
        SCOPED_TRACE(click.tag);
        MoveTo(click.from);
        Frames(1);
        ClickInOneFrame(*this, click.to);
        EXPECT_EQ(DumpLine("target "), std::string("target ") + click.tag) << GameDump();
    }
}

}  // namespace picking
