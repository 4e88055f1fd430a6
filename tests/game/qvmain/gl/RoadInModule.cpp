#include "RoadInModule.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace road {

namespace inmodule {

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

}  // namespace inmodule

using namespace inmodule;

void ReachTheArea(RoadDriven& road) {
    // The module's fade-in: half a second's wait, then a second's fade.
    road.Frames(50);
    EXPECT_EQ(road.Manager()->GetTopModalPanel(), nullptr) << road.Dump();
    EXPECT_EQ(PlayerLine(road).area, "demoarea") << road.Dump();
    // The fade panel stays listed over the HUD once the fade-in is done.
    ASSERT_EQ(road.TopLayout(), "mipc28x6_p") << road.Dump();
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

void WalkByMouse(RoadDriven& road) {
    const PlayerAt before = PlayerLine(road);
    const RoadPoint centre{drawngl::kWidth / 2, drawngl::kHeight / 2};
    road.MoveTo(centre);
    road.Button(SDL_MOUSEBUTTONDOWN, centre, SDL_BUTTON_RIGHT);
    road.Button(SDL_MOUSEBUTTONDOWN, centre);
    road.Frames(20);
    road.Button(SDL_MOUSEBUTTONUP, centre);
    road.Button(SDL_MOUSEBUTTONUP, centre, SDL_BUTTON_RIGHT);
    const PlayerAt after = PlayerLine(road);
    EXPECT_GT(std::hypot(after.x - before.x, after.y - before.y), 0.5f) << road.Dump();
}

}  // namespace road
