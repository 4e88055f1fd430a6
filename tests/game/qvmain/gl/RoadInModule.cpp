#include "RoadInModule.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace road {

namespace inmodule {

constexpr int kPauseAction = 224;
constexpr int kForwardBackAxis = 280;

struct PlayerAt {
    float x = 0.0f, y = 0.0f;
    std::string area;
};

PlayerAt PlayerLine(RoadDriven& road) {
    PlayerAt at;
    char area[64] = {};
    float z = 0.0f;
    if (std::sscanf(road.DumpLine("player ").c_str(), "player %f %f %f area %63s", &at.x, &at.y, &z, area) == 4)
        at.area = area;
    return at;
}

// The notice on "confirm_p" is on top: it reads nothing the demo holds.
bool NoticeOnTop(RoadDriven& road) {
    return road.TopLayout() == "confirm_p";
}

}  // namespace inmodule

using namespace inmodule;

void ReachTheArea(RoadDriven& road) {
    // The module's fade-in, then the first sight of the raider: the notice
    // for it and the pause it sets off.
    for (int i = 0; i < 90 && !NoticeOnTop(road); ++i)
        road.Frames(1);
    ASSERT_TRUE(NoticeOnTop(road)) << road.Dump();
    // Return, the GUI's accept key, closes the notice.
    road.Key(SDL_KEYDOWN, SDL_SCANCODE_RETURN);
    road.Frames(1);
    road.Key(SDL_KEYUP, SDL_SCANCODE_RETURN);
    road.Frames(1);
    ASSERT_FALSE(NoticeOnTop(road)) << road.Dump();
    EXPECT_EQ(road.Manager()->GetTopModalPanel(), nullptr);
    // The pause key ends the pause the raider's sight set off.
    ASSERT_NO_FATAL_FAILURE(road.PressAction(kPauseAction));
    EXPECT_EQ(PlayerLine(road).area, "demoarea") << road.Dump();
    ASSERT_TRUE(road.WaitForTop("fade_p") || road.TopLayout() == "mipc28x6_p") << road.Dump();
    const RoadDriven::Shot shot = road.Screenshot();
    road.ExpectAreaDrawn(shot);
    // The HUD's mouldings in their flat colour.
    for (const char* tag : {"LBL_MOULDING1", "LBL_MOULDING3"})
        road.ExpectControlColour(shot, "mipc28x6_p", tag, 130, 120, 110);
}

void WalkByKeys(RoadDriven& road) {
    const PlayerAt before = PlayerLine(road);
    ASSERT_NO_FATAL_FAILURE(road.HoldAction(kForwardBackAxis, "A", 20));
    const PlayerAt after = PlayerLine(road);
    EXPECT_GT(std::hypot(after.x - before.x, after.y - before.y), 0.5f) << road.Dump();
}

}  // namespace road
