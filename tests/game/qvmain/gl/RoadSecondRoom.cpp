#include "RoadSecondRoom.h"

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace road {

// The steps' own helpers, in a namespace of their own (the unity build puts
// other steps' files beside this one).
namespace secondroom {

// The key map's actions: the forward-back axis and the camera's turn.
constexpr int kWalkAxis = 280;
constexpr int kTurnAxis = 284;
// The east edge of the first room: the door stands on it.
constexpr float kSecondRoomX = 10.0f;
constexpr float kDoorX = 10.0f, kDoorY = 5.0f;
// The band of the view where objects are looked for: clear of the screen's
// edges and of the HUD's buttons along the top and the bottom.
constexpr int kViewLeft = 40, kViewRight = 760, kViewTop = 48, kViewBottom = 580;
constexpr int kHudMargin = 6;
constexpr int kRightOfTheButtons = 560;
// The frames the player has to walk up to an object and use it.
constexpr int kUseFrames = 300;

// The door's open state from its object line; -1 without the line.
int DoorOpenState(RoadDriven& road, const std::string& tag) {
    const std::string line = road.DumpLine("object " + tag + " ");
    const size_t open = line.find(" open ");
    int state = -1;
    if (open != std::string::npos)
        std::sscanf(line.c_str() + open, " open %d", &state);
    return state;
}

// Whether a visible control of the HUD lies under the point or within a
// few pixels of it.
bool OverTheHud(RoadDriven& road, RoadPoint at) {
    std::istringstream dump(qeltest::GuiStateDump(*road.Manager()));
    std::string line;
    bool inHud = false;
    while (std::getline(dump, line)) {
        char name[64] = {};
        int l = 0, t = 0, w = 0, h = 0, id = 0, visible = 0;
        if (std::sscanf(line.c_str(), "panel %63s %d %d %d %d", name, &l, &t, &w, &h) == 5) {
            inHud = std::string(name) == "mipc28x6_p";
            continue;
        }
        if (inHud && std::sscanf(line.c_str(), " %d %63s %d %d %d %d v%d", &id, name, &l, &t, &w, &h, &visible) == 7 &&
            visible == 1 && at.x >= l - kHudMargin && at.x <= l + w + kHudMargin && at.y >= t - kHudMargin &&
            at.y <= t + h + kHudMargin)
            return true;
    }
    return false;
}

// Whether the point lies between left and right: for a click, in the band
// of the view and off the HUD; else at any height.
bool InTheView(RoadDriven& road, RoadPoint at, int left, int right, bool forClick) {
    if (at.x < left || at.x > right || at.y < 0)
        return false;
    return !forClick || (at.y >= kViewTop && at.y <= kViewBottom && !OverTheHud(road, at));
}

// Turns the camera by the key map's turn keys, a few frames at a time,
// until the object shows in the band of the view, between left and right;
// its screen point, (-1, -1) when the turns did not bring it there. The
// first turn key turns the view to the left (what it shows moves right).
RoadPoint TurnToward(RoadDriven& road, const std::string& tag, int left = kViewLeft, int right = kViewRight,
                     bool forClick = true) {
    for (int turn = 0; turn < 40; ++turn) {
        const RoadPoint at = road.ObjectOnScreen(tag);
        if (InTheView(road, at, left, right, forClick))
            return at;
        // Towards the side the object shows on; when it is behind the
        // view, or above or below it, to the left.
        const bool toTheRight = at.x > right && at.y >= 0;
        road.HoldAction(kTurnAxis, toTheRight ? "B" : "A", at.x >= 0 && std::abs(at.x - (left + right) / 2) < 200 ? 1 : 2);
    }
    return RoadPoint{};
}

// Turns the view until the object can be clicked: anywhere in the view's
// band, else, when it shows low behind the HUD's action buttons (the
// player stands close to it), right of them.
RoadPoint TurnToClick(RoadDriven& road, const std::string& tag) {
    const RoadPoint at = TurnToward(road, tag);
    return at.x >= 0 ? at : TurnToward(road, tag, kRightOfTheButtons, kViewRight - 20);
}

// A click on the object selects it as the target; a second click on it
// acts on it.
void TargetAndUse(RoadDriven& road, const std::string& tag, RoadPoint at) {
    road.Click(at);
    road.Frames(1);
    EXPECT_EQ(road.DumpLine("target "), "target " + tag) << "the click targets " << tag << " at " << at.x << ","
                                                         << at.y << "\n"
                                                         << road.Dump();
    road.Click(at);
}

// The control's lines of the state dump with its rows, whose texts may
// run over several lines.
std::string ControlBlock(RoadDriven& road, const std::string& layout, const std::string& tag) {
    std::istringstream dump(qeltest::GuiStateDump(*road.Manager()));
    std::string line, out;
    bool inPanel = false, inControl = false;
    while (std::getline(dump, line)) {
        char name[64] = {};
        int l = 0, t = 0, w = 0, h = 0, id = 0;
        if (std::sscanf(line.c_str(), "panel %63s %d %d %d %d", name, &l, &t, &w, &h) == 5) {
            inPanel = layout == name;
            inControl = false;
        } else if (line.compare(0, 4, "    ") != 0 && std::sscanf(line.c_str(), " %d %63s", &id, name) == 2) {
            inControl = inPanel && tag == name;
        }
        if (inControl)
            out += line + "\n";
    }
    return out;
}

}  // namespace secondroom

using namespace secondroom;

void OpenTheDoorAndCross(RoadDriven& road) {
    ASSERT_EQ(road.TopLayout(), "mipc28x6_p") << road.Dump();
    ASSERT_EQ(DoorOpenState(road, "door01"), 0) << "the door is shut\n" << road.Dump();
    // Right in front of the door the player cannot point at it past the
    // HUD: with the door ahead, the player steps back first.
    const RoadDriven::PlayerPlace start = road.Player();
    if (std::hypot(start.x - kDoorX, start.y - kDoorY) < 2.0f) {
        TurnToward(road, "door01", 200, 600, false);
        road.HoldAction(kWalkAxis, "B", 20);
    }
    const RoadPoint door = TurnToClick(road, "door01");
    ASSERT_GE(door.x, 0) << "the door in the view\n" << road.Dump();
    ASSERT_NO_FATAL_FAILURE(TargetAndUse(road, "door01", door));
    // The player walks up to the door and opens it.
    for (int i = 0; i < kUseFrames && DoorOpenState(road, "door01") == 0; i += 5)
        road.Frames(5);
    ASSERT_GT(DoorOpenState(road, "door01"), 0) << "the door opens\n" << road.Dump();
    // Through the open door: the view turned to face it, the player walks
    // forward until past it.
    ASSERT_GE(TurnToward(road, "door01", 340, 460, false).x, 0) << "the door ahead\n" << road.Dump();
    const SDL_Scancode forward = road.KeyOf(kWalkAxis, "A");
    ASSERT_NE(forward, SDL_SCANCODE_UNKNOWN);
    road.Key(SDL_KEYDOWN, forward);
    for (int i = 0; i < 90 && road.Player().x < kSecondRoomX + 1.5f; i += 5)
        road.Frames(5);
    road.Key(SDL_KEYUP, forward);
    road.Frames(1);
    const RoadDriven::PlayerPlace at = road.Player();
    EXPECT_EQ(at.area, "demoarea") << road.Dump();
    EXPECT_GT(at.x, kSecondRoomX + 1.0f) << "the player stands in the second room\n" << road.Dump();
    EXPECT_EQ(road.TopLayout(), "mipc28x6_p") << road.Dump();
}

void TakeTheDatapadFromTheChest(RoadDriven& road) {
    ASSERT_EQ(road.TopLayout(), "mipc28x6_p") << road.Dump();
    const RoadPoint locker = TurnToClick(road, "locker01");
    ASSERT_GE(locker.x, 0) << "the locker in the view\n" << road.Dump();
    ASSERT_NO_FATAL_FAILURE(TargetAndUse(road, "locker01", locker));
    // The player walks up to the locker and opens it: the container screen
    // lists what it holds.
    for (int i = 0; i < kUseFrames && road.TopLayout() != "container_p"; i += 5)
        road.Frames(5);
    ASSERT_EQ(road.TopLayout(), "container_p") << road.Dump();
    EXPECT_GE(road.RowWith("container_p", "LB_ITEMS", "Datapad").x, 0)
        << road.RowTexts("container_p", "LB_ITEMS") << road.Dump();
    // Take it all.
    ASSERT_NO_FATAL_FAILURE(road.ClickOn("container_p", "BTN_OK"));
    ASSERT_TRUE(road.WaitForTop("mipc28x6_p")) << road.Dump();
    // The inventory screen from the HUD: the datapad is carried, and its
    // description shows with the pointer on its row.
    ASSERT_NO_FATAL_FAILURE(road.ClickOn("mipc28x6_p", "BTN_INV"));
    // Its first opening shows the inventory's first-time window over it:
    // its OK puts it away.
    ASSERT_TRUE(road.WaitForTop("confirm_p")) << road.Dump();
    EXPECT_NE(road.Dump().find("Your inventory"), std::string::npos) << road.Dump();
    ASSERT_NO_FATAL_FAILURE(road.ClickOn("confirm_p", "BTN_OK"));
    ASSERT_TRUE(road.WaitForTop("inventory_p")) << road.Dump();
    road.Frames(2);
    const RoadPoint row = road.RowWith("inventory_p", "LB_ITEMS", "Datapad");
    ASSERT_GE(row.x, 0) << "the datapad is carried\n" << road.RowTexts("inventory_p", "LB_ITEMS") << road.Dump();
    road.MoveTo(row);
    road.Frames(2);
    EXPECT_NE(ControlBlock(road, "inventory_p", "LB_DESCRIPTION").find("A datapad with the demo's notes."),
              std::string::npos)
        << road.Dump();
    ASSERT_NO_FATAL_FAILURE(road.ClickOn("inventory_p", "BTN_EXIT"));
    EXPECT_TRUE(road.WaitForTop("mipc28x6_p")) << road.Dump();
}

}  // namespace road
