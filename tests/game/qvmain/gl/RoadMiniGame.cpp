#include "RoadMiniGame.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "CQVCModule.h"
#include "CQVMiniEnemy.h"
#include "CQVMiniGame.h"
#include "CQVMiniPlayer.h"

namespace road {

namespace {

const char kRaceHud[] = "mipc28x6_p";

// The layout on top as the player sees it: the global fade's panel, which
// stays listed once a fade-in has cleared, is passed over.
std::string RaceTopLayout(RoadDriven& road) {
    std::istringstream dump(qeltest::GuiStateDump(*road.Manager()));
    std::string line, top;
    while (std::getline(dump, line)) {
        char name[64] = {};
        unsigned flags = 0;
        int l = 0, t = 0, w = 0, h = 0;
        if (std::sscanf(line.c_str(), "panel %63s %d %d %d %d flags %x", name, &l, &t, &w, &h, &flags) == 6 &&
            (flags & CQVGuiPanel::kVisible) != 0 && (flags & CQVGuiPanel::kDeletePending) == 0 &&
            std::string(name) != "fade_p")
            top = name;
    }
    return top;
}

// Frames until the layout is on top (at most count). A hostile creature's
// sighting as the demo area is entered pauses the game: the pause key lets
// it go on.
bool RaceWaitForTop(RoadDriven& road, const std::string& layout, int count) {
    constexpr int kRacePauseAction = 224;
    for (int i = 0; i < count && RaceTopLayout(road) != layout; ++i) {
        if (RaceTopLayout(road) == "pause_p")
            road.PressAction(kRacePauseAction);
        road.Frames(1);
    }
    return RaceTopLayout(road) == layout;
}

// A frame read back from the display, y from the top.
struct RaceShot {
    std::vector<unsigned char> rgba;  // bottom row first
    const unsigned char* At(int x, int y) const {
        return &rgba[4 * (static_cast<size_t>(drawngl::kHeight - 1 - y) * drawngl::kWidth + static_cast<size_t>(x))];
    }
};

// The road's frame drawn and read back (the driver's own drawing, reached
// through a derived name).
struct RaceShooter : RoadDriven {
    static RaceShot Take(RoadDriven& road) {
        auto draw = &RaceShooter::DrawAndRead;
        return RaceShot{(road.*draw)()};
    }
};

// The gate's magenta, within 40 of it as the area's light shows it.
bool RaceGateColoured(const unsigned char* p) {
    return std::abs(p[0] - 230) <= 40 && std::abs(p[1] - 50) <= 40 && std::abs(p[2] - 170) <= 40;
}

// The vehicle's orange (about 201, 117, 31), told from the demo area's
// red doors (about 214, 89, 66) by its green and blue.
bool RaceVehicleColoured(const unsigned char* p) {
    return p[0] >= 200 && p[1] >= 100 && p[1] <= 160 && p[2] <= 50;
}

// The pixels of the area view (the middle of the screen) that are not the
// clear colour.
int RaceDrawnPixels(const RaceShot& shot) {
    int drawn = 0;
    for (int y = 100; y < 500; y += 10)
        for (int x = 100; x < 700; x += 10) {
            const unsigned char* p = shot.At(x, y);
            drawn += (p[0] | p[1] | p[2]) != 0 ? 1 : 0;
        }
    return drawn;
}

// The mean brightness of the area view.
int RaceBrightness(const RaceShot& shot) {
    long sum = 0, count = 0;
    for (int y = 100; y < 500; y += 10)
        for (int x = 100; x < 700; x += 10, ++count) {
            const unsigned char* p = shot.At(x, y);
            sum += p[0] + p[1] + p[2];
        }
    return static_cast<int>(sum / count);
}

// The area view's part that no HUD control covers: left of the column
// where the HUD's notices flash (the "Credits" one, orange, for a while
// after the card game's wager).
constexpr int kRaceViewLeft = 100, kRaceViewRight = 600, kRaceViewTop = 60, kRaceViewBottom = 480;

int RaceVehiclePixels(const RaceShot& shot) {
    int found = 0;
    for (int y = kRaceViewTop; y < kRaceViewBottom; y += 4)
        for (int x = kRaceViewLeft; x < kRaceViewRight; x += 4)
            found += RaceVehicleColoured(shot.At(x, y)) ? 1 : 0;
    return found;
}

// The view once the area has faded in on entry: until it stops brightening.
RaceShot RaceFadedIn(RoadDriven& road) {
    RaceShot shot = RaceShooter::Take(road);
    for (int i = 0, last = -1; i < 20 && (last <= 0 || RaceBrightness(shot) > last + 1); ++i) {
        last = RaceBrightness(shot);
        road.Frames(5);
        shot = RaceShooter::Take(road);
    }
    return shot;
}

// The race gate's screen point as the game dump gives it, when it shows in
// the part of the view no HUD control covers (else -1).
RoadPoint RaceGatePoint(RoadDriven& road) {
    const RoadPoint at = road.ObjectOnScreen("racegate01");
    if (at.x > kRaceViewLeft && at.x < kRaceViewRight && at.y > kRaceViewTop && at.y < kRaceViewBottom)
        return at;
    return RoadPoint{};
}

// Until the gate shows, the view turns with the key map's turn key (at
// most two full turns).
RoadPoint TurnToTheRaceGate(RoadDriven& road) {
    constexpr int kRaceTurnAxis = 284;
    for (int step = 0; step < 40 && RaceGatePoint(road).x < 0; ++step) {
        road.HoldAction(kRaceTurnAxis, "A", 6);
        road.Frames(1);
    }
    return RaceGatePoint(road);
}

// Where a player sees the gate and clicks it: its point, or, where
// something nearer covers that point (the guard on the way, seen from a
// camera close behind the player), the nearest point above it (the gate
// stands taller than the figures) or below it where the pointer finds the
// gate; (-1, -1) without one.
RoadPoint WhereThePointerFindsTheGate(RoadDriven& road, RoadPoint at) {
    for (int step = 0; step <= 120; step += 4)
        for (const int sign : {-1, 1}) {
            const RoadPoint point{at.x, at.y + sign * step};
            if ((step == 0 && sign > 0) || point.y <= kRaceViewTop || point.y >= kRaceViewBottom)
                continue;
            road.MoveTo(point);
            road.Frames(1);
            if (road.UnderThePointer() == "racegate01")
                return point;
        }
    return RoadPoint{};
}

// The gate's magenta shows around its screen point.
bool RaceGateShown(const RaceShot& shot, RoadPoint at) {
    for (int y = std::max(0, at.y - 30); y < std::min(drawngl::kHeight, at.y + 30); y += 2)
        for (int x = std::max(0, at.x - 30); x < std::min(drawngl::kWidth, at.x + 30); x += 2)
            if (RaceGateColoured(shot.At(x, y)))
                return true;
    return false;
}

// The race being run, none before and after it.
CQVMiniGame* RaceGame(RoadDriven& road) {
    CQVCModule* module = road.Client()->m_pcInternal->m_pModule;
    return module != nullptr ? module->GetMiniGame() : nullptr;
}

// What the race's guns did, seen frame by frame: the most shots in flight
// at once and the guns on the vehicle and the turret.
struct RaceGunfire {
    int shotsInFlight = 0;
    int vehicleGuns = 0;
    int turretGuns = 0;
    void See(RoadDriven& road) {
        CQVMiniGame* game = RaceGame(road);
        if (game == nullptr)
            return;
        shotsInFlight = std::max(shotsInFlight, game->GetBulletCount());
        if (CQVMiniPlayer* vehicle = game->GetPlayer())
            vehicleGuns = vehicle->GetGunBankCount() > 0 && vehicle->GetGunBank(0) != nullptr
                              ? vehicle->GetGunBank(0)->GetGunCount()
                              : 0;
        CQVMiniEnemy* turret = game->GetEnemyCount() > 0 ? game->GetEnemy(0) : nullptr;
        if (turret != nullptr && turret->GetGunBankCount() > 0 && turret->GetGunBank(0) != nullptr)
            turretGuns = turret->GetGunBank(0)->GetGunCount();
    }
};

// As RaceWaitForTop, noting the guns' fire on each frame.
bool RaceWaitWatchingGuns(RoadDriven& road, const std::string& layout, int count, RaceGunfire& fire) {
    constexpr int kRacePauseAction = 224;
    for (int i = 0; i < count && RaceTopLayout(road) != layout; ++i) {
        if (RaceTopLayout(road) == "pause_p")
            road.PressAction(kRacePauseAction);
        road.Frames(1);
        fire.See(road);
    }
    return RaceTopLayout(road) == layout;
}

}  // namespace

void PlayMiniGameRun(RoadDriven& road) {
    ASSERT_TRUE(RaceWaitForTop(road, kRaceHud, 60)) << "on top: " << RaceTopLayout(road) << "\n"
                                           << qeltest::GuiStateDump(*road.Manager());
    const RaceShot before = RaceFadedIn(road);
    EXPECT_GT(RaceDrawnPixels(before), 100) << "the demo area is drawn";
    EXPECT_EQ(RaceVehiclePixels(before), 0) << "no race yet\n" << road.GameDump();

    // The gate is found in the view and clicked twice: the first click makes
    // it the target, the second uses it (the player walks to it), which
    // starts the race's module.
    const RoadPoint gate = TurnToTheRaceGate(road);
    ASSERT_GE(gate.x, 0) << "the race gate in the view\n" << road.GameDump();
    EXPECT_TRUE(RaceGateShown(RaceShooter::Take(road), gate)) << "the gate's colour at " << gate.x << "," << gate.y;
    const RoadPoint clicked = WhereThePointerFindsTheGate(road, gate);
    ASSERT_GE(clicked.x, 0) << "the pointer finds the gate about " << gate.x << "," << gate.y << "\n"
                            << road.GameDump();
    road.Click(clicked);
    road.Frames(2);
    road.Click(clicked);

    // The race shows: the HUD has gone and the vehicle is in the view.
    RaceShot racing;
    int vehicle = 0;
    for (int i = 0; i < 450 && vehicle < 20; ++i) {
        road.Frames(1);
        if (RaceTopLayout(road) == kRaceHud || RaceTopLayout(road) == "loadscreen_p")
            continue;
        racing = RaceShooter::Take(road);
        vehicle = RaceVehiclePixels(racing);
    }
    ASSERT_GE(vehicle, 20) << "the vehicle in the race's view; on top: " << RaceTopLayout(road) << "\n"
                           << qeltest::GuiStateDump(*road.Manager());
    EXPECT_GT(RaceDrawnPixels(racing), 100) << "the race's area is drawn";
    EXPECT_NE(RaceTopLayout(road), kRaceHud);

    // Steering to one side and back with the mouse, and the mouse's button
    // accelerates.
    RaceGunfire fire;
    for (int dx : {60, -60}) {
        road.MoveTo(RoadPoint{drawngl::kWidth / 2 + dx, drawngl::kHeight / 2});
        road.Frames(2);
        fire.See(road);
    }
    const RoadPoint centre{drawngl::kWidth / 2, drawngl::kHeight / 2};
    road.Button(SDL_MOUSEBUTTONDOWN, centre);
    road.Button(SDL_MOUSEBUTTONUP, centre);

    // The lap ends back in the demo area, with the HUD on top. On the way
    // the turret beside the track turns to the vehicle and shoots at it.
    ASSERT_TRUE(RaceWaitWatchingGuns(road, kRaceHud, 300, fire))
        << "back from the race; on top: " << RaceTopLayout(road);
    EXPECT_EQ(fire.vehicleGuns, 1) << "the vehicle's gun on its nose";
    EXPECT_EQ(fire.turretGuns, 1) << "the turret's gun on its top";
    EXPECT_GE(fire.shotsInFlight, 1) << "the turret's shots";
    const RaceShot after = RaceFadedIn(road);
    EXPECT_GT(RaceDrawnPixels(after), 100) << "the demo area is drawn again";
    EXPECT_EQ(RaceVehiclePixels(after), 0) << "the race has gone";
}

}  // namespace road
