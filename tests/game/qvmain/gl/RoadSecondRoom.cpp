#include "RoadSecondRoom.h"

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "CAppManager.h"
#include "CGuiInGame.h"
#include "CQVGuiMainInterface.h"
#include "CServerQelApp.h"

namespace road {

// The steps' own helpers, in a namespace of their own (the unity build puts
// other steps' files beside this one).
namespace secondroom {

// The key map's forward-back axis and pause.
constexpr int kWalkAxis = 280;
constexpr int kSecondRoomPauseAction = 224;
// The east edge of the first room: the door stands on it.
constexpr float kSecondRoomX = 10.0f;
constexpr float kDoorX = 10.0f, kDoorY = 5.0f;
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

// The object straight ahead, at any height: the view turned until its
// screen point lies in the middle of the screen.
RoadPoint TurnToFace(RoadDriven& road, const std::string& tag) {
    return road.TurnIntoView(tag, drawngl::kWidth / 2 - 60, drawngl::kWidth / 2 + 60, false);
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

// Whether the point lies on the HUD's target menu (the name, health bar
// and action icons it shows over the current target): a click there is
// the menu's, not the world's.
bool OnTheTargetMenu(RoadDriven& road, RoadPoint at) {
    CGuiInGame* gui = road.Client()->GetInGameGui();
    auto* hud = gui != nullptr ? dynamic_cast<CQVGuiMainInterface*>(gui->GetMainInterface()) : nullptr;
    if (hud == nullptr || !hud->m_cTargetMenu.IsShown())
        return false;
    const CQVGuiExtent& e = hud->m_cTargetMenu.m_cExtent;
    return at.x >= e.m_nLeft - 4 && at.x < e.m_nLeft + e.m_nWidth + 4 && at.y >= e.m_nTop - 4 &&
           at.y < e.m_nTop + e.m_nHeight + 4;
}

// Where a player sees the object and clicks it: its point, or, with the
// target menu over that point, the nearest point above or below it off
// the menu where the pointer finds the object; (-1, -1) without one.
RoadPoint ClearOfTheTargetMenu(RoadDriven& road, const std::string& tag, RoadPoint at) {
    if (at.x < 0 || !OnTheTargetMenu(road, at))
        return at;
    for (int step = 6; step <= 180; step += 6)
        for (const int sign : {1, -1}) {
            const RoadPoint point{at.x, at.y + sign * step};
            if (!road.InTheView(point, RoadDriven::kViewLeft, RoadDriven::kViewRight, true) ||
                OnTheTargetMenu(road, point))
                continue;
            road.MoveTo(point);
            road.Frames(1);
            if (road.UnderThePointer() == tag)
                return point;
        }
    return RoadPoint{};
}

}  // namespace secondroom

using namespace secondroom;

// A click on the object selects it as the target; a second click on it
// acts on it. The view turns to look at a new target: the second click
// goes where the object shows once the view has come to rest. A hostile
// creature coming into sight takes the target (and may pause the game):
// the pause let go on, the object is clicked again.
void TargetAndUse(RoadDriven& road, const std::string& tag, RoadPoint at) {
    for (int click = 0; click < 3; ++click) {
        at = ClearOfTheTargetMenu(road, tag, at);
        ASSERT_GE(at.x, 0) << tag << " off the target menu\n" << road.Dump();
        road.Click(at);
        road.Frames(1);
        if (road.DumpLine("target ") == "target " + tag)
            break;
        road.Frames(5);
        if (road.TopLayout() == "pause_p") {
            road.PressAction(kSecondRoomPauseAction);
            road.Frames(2);
        }
        at = road.AtRest(tag);
    }
    ASSERT_EQ(road.DumpLine("target "), "target " + tag) << "the click targets " << tag << " at " << at.x << ","
                                                         << at.y << "\n"
                                                         << road.Dump();
    at = ClearOfTheTargetMenu(road, tag, road.AtRest(tag));
    ASSERT_GE(at.x, 0) << tag << " in the view, off the target menu\n" << road.Dump();
    road.Click(at);
}

void OpenTheDoorAndCross(RoadDriven& road) {
    ASSERT_EQ(road.TopLayout(), "mipc28x6_p") << road.Dump();
    ASSERT_EQ(DoorOpenState(road, "door01"), 0) << "the door is shut\n" << road.Dump();
    // Right in front of the door the player cannot point at it past the
    // HUD: with the door ahead, the player steps back first.
    const RoadDriven::PlayerPlace start = road.Player();
    if (std::hypot(start.x - kDoorX, start.y - kDoorY) < 2.0f) {
        TurnToFace(road, "door01");
        road.HoldAction(kWalkAxis, "B", 20);
    }
    const RoadPoint door = road.TurnIntoView("door01");
    ASSERT_GE(door.x, 0) << "the door in the view\n" << road.Dump();
    ASSERT_NO_FATAL_FAILURE(TargetAndUse(road, "door01", door));
    // The player walks up to the door and opens it.
    for (int i = 0; i < kUseFrames && DoorOpenState(road, "door01") == 0; i += 5)
        road.Frames(5);
    ASSERT_GT(DoorOpenState(road, "door01"), 0) << "the door opens\n" << road.Dump();
    // Through the open door: the view turned to face it, the player walks
    // forward until past it.
    ASSERT_GE(TurnToFace(road, "door01").x, 0) << "the door ahead\n" << road.Dump();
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
    const RoadPoint locker = road.TurnIntoView("lockertsfinv");
    ASSERT_GE(locker.x, 0) << "the locker in the view\n" << road.Dump();
    ASSERT_NO_FATAL_FAILURE(TargetAndUse(road, "lockertsfinv", locker));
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
    ASSERT_NO_FATAL_FAILURE(FindTheDatapadCarried(road));
}

void FindTheDatapadCarried(RoadDriven& road) {
    // The inventory screen from the HUD: the datapad is carried, and its
    // description shows once its row is chosen.
    ASSERT_NO_FATAL_FAILURE(road.ClickOn("mipc28x6_p", "BTN_INV"));
    // Its first opening shows the inventory's first-time window over it:
    // its OK puts it away.
    for (int i = 0; i < 10 && road.TopLayout() != "inventory_p" && road.TopLayout() != "confirm_p"; ++i)
        road.Frames(1);
    if (road.TopLayout() == "confirm_p") {
        EXPECT_NE(road.Dump().find("Your inventory"), std::string::npos) << road.Dump();
        ASSERT_NO_FATAL_FAILURE(road.ClickOn("confirm_p", "BTN_OK"));
    }
    ASSERT_TRUE(road.WaitForTop("inventory_p")) << road.Dump();
    road.Frames(2);
    const RoadPoint row = road.RowWith("inventory_p", "LB_ITEMS", "Datapad");
    ASSERT_GE(row.x, 0) << "the datapad is carried\n" << road.RowTexts("inventory_p", "LB_ITEMS") << road.Dump();
    road.Click(row);
    road.Frames(2);
    EXPECT_NE(ControlBlock(road, "inventory_p", "LB_DESCRIPTION").find("A datapad with the demo's notes."),
              std::string::npos)
        << road.Dump();
    ASSERT_NO_FATAL_FAILURE(road.ClickOn("inventory_p", "BTN_EXIT"));
    EXPECT_TRUE(road.WaitForTop("mipc28x6_p")) << road.Dump();
}

}  // namespace road
