#include "RoadInModule.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace road {

namespace inmodule {

constexpr int kForwardBackAxis = 280;
constexpr int kPauseAction = 224;
// The most frames a walk by keys or by mouse may take to bring the player
// half a metre nearer what the view looks at (the player first turns that
// way, then walks; a frame of the road takes some tens of milliseconds).
constexpr int kWalkFrames = 120;
constexpr float kWalkNearer = 0.5f;
// What the walk by keys heads for.
const char* const kWalkToward = "demo_guard";

// How far the player stands from the object of the tag, from the game
// dump's lines; -1 without the object's line.
float DistanceTo(RoadDriven& road, const std::string& tag) {
    const RoadDriven::PlayerPlace player = road.Player();
    const std::string start = "object " + tag + " ";
    const std::string line = road.DumpLine(start);
    float x = 0.0f, y = 0.0f;
    if (line.empty() || std::sscanf(line.c_str() + start.size(), "%f %f", &x, &y) != 2)
        return -1.0f;
    return std::hypot(x - player.x, y - player.y);
}

// Runs frames while the player is not yet nearer the object of the tag by
// kWalkNearer than at the distance away (at most kWalkFrames).
void FramesUntilNearer(RoadDriven& road, const std::string& tag, float away) {
    for (int i = 0; i < kWalkFrames && !(DistanceTo(road, tag) < away - kWalkNearer); ++i)
        road.Frames(1);
}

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
    // The module's first journal entry brings the status summary.
    ASSERT_NO_FATAL_FAILURE(road.CloseTheStatusSummary("Journal updated"));
    ASSERT_EQ(road.TopLayout(), "mipc28x6_p") << road.Dump();
}

void WalkByKeys(RoadDriven& road) {
    // The turn keys turn the view toward the guard, on the player's right
    // away from the raider (a foe who attacks whoever comes within a couple
    // of metres: the walk toward the card table took the player past him
    // into a fight); the walk key then walks the player the way the view
    // looks, nearer the guard.
    ASSERT_GE(road.TurnIntoView(kWalkToward, 340, 460, false).x, 0) << road.Dump();
    const RoadDriven::PlayerPlace before = road.Player();
    const float away = DistanceTo(road, kWalkToward);
    const SDL_Scancode forward = road.KeyOf(kForwardBackAxis, "A");
    ASSERT_NE(forward, SDL_SCANCODE_UNKNOWN);
    road.Key(SDL_KEYDOWN, forward);
    FramesUntilNearer(road, kWalkToward, away);
    road.Key(SDL_KEYUP, forward);
    road.Frames(1);
    const RoadDriven::PlayerPlace after = road.Player();
    EXPECT_GT(std::hypot(after.x - before.x, after.y - before.y), kWalkNearer) << road.Dump();
    EXPECT_LT(DistanceTo(road, kWalkToward), away - kWalkNearer)
        << "the player walks where the view looks\n"
        << road.Dump();
}

void WalkByMouse(RoadDriven& road) {
    // The view turned toward the door, both buttons held walk the player
    // that way.
    ASSERT_GE(road.TurnIntoView("door01", 340, 460, false).x, 0) << road.Dump();
    const RoadDriven::PlayerPlace before = road.Player();
    const float away = DistanceTo(road, "door01");
    const RoadPoint centre{drawngl::kWidth / 2, drawngl::kHeight / 2};
    road.MoveTo(centre);
    road.Button(SDL_MOUSEBUTTONDOWN, centre, SDL_BUTTON_RIGHT);
    road.Button(SDL_MOUSEBUTTONDOWN, centre);
    FramesUntilNearer(road, "door01", away);
    road.Button(SDL_MOUSEBUTTONUP, centre);
    road.Button(SDL_MOUSEBUTTONUP, centre, SDL_BUTTON_RIGHT);
    const RoadDriven::PlayerPlace after = road.Player();
    EXPECT_GT(std::hypot(after.x - before.x, after.y - before.y), kWalkNearer) << road.Dump();
    EXPECT_LT(DistanceTo(road, "door01"), away - kWalkNearer) << road.Dump();
}

}  // namespace road
