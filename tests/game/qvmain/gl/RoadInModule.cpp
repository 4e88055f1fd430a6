#include "RoadInModule.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace road {

namespace inmodule {

constexpr int kForwardBackAxis = 280;
constexpr int kPauseAction = 224;

}  // namespace inmodule

using namespace inmodule;

void ReachTheArea(RoadDriven& road) {
    // The module's fade-in: half a second's wait, then a second's fade.
    // As it ends the raider in the room is sighted: the game pauses on it,
    // with the raider as the target.
    road.Frames(50);
    EXPECT_EQ(road.Manager()->GetTopModalPanel(), nullptr) << road.Dump();
    EXPECT_EQ(road.Player().area, "demoarea") << road.Dump();
    EXPECT_EQ(road.TopLayout(), "pause_p") << road.Dump();
    EXPECT_EQ(road.DumpLine("target "), "target demo_raider") << road.Dump();
    const RoadDriven::Shot shot = road.Screenshot();
    road.ExpectAreaDrawn(shot);
    // The HUD's mouldings in their flat colour.
    for (const char* tag : {"LBL_MOULDING1", "LBL_MOULDING3"})
        road.ExpectControlColour(shot, "mipc28x6_p", tag, 130, 120, 110);
    // The pause key lets the game go on. The fade panel stays listed over
    // the HUD once the fade-in is done.
    road.PressAction(kPauseAction);
    road.Frames(2);
    ASSERT_EQ(road.TopLayout(), "mipc28x6_p") << road.Dump();
}

void WalkByKeys(RoadDriven& road) {
    const RoadDriven::PlayerPlace before = road.Player();
    ASSERT_NO_FATAL_FAILURE(road.HoldAction(kForwardBackAxis, "A", 20));
    const RoadDriven::PlayerPlace after = road.Player();
    EXPECT_GT(std::hypot(after.x - before.x, after.y - before.y), 0.5f) << road.Dump();
}

void WalkByMouse(RoadDriven& road) {
    const RoadDriven::PlayerPlace before = road.Player();
    const RoadPoint centre{drawngl::kWidth / 2, drawngl::kHeight / 2};
    road.MoveTo(centre);
    road.Button(SDL_MOUSEBUTTONDOWN, centre, SDL_BUTTON_RIGHT);
    road.Button(SDL_MOUSEBUTTONDOWN, centre);
    road.Frames(20);
    road.Button(SDL_MOUSEBUTTONUP, centre);
    road.Button(SDL_MOUSEBUTTONUP, centre, SDL_BUTTON_RIGHT);
    const RoadDriven::PlayerPlace after = road.Player();
    EXPECT_GT(std::hypot(after.x - before.x, after.y - before.y), 0.5f) << road.Dump();
}

}  // namespace road
