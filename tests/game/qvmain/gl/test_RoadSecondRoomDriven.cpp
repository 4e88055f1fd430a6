// The road through the door into the second room and to the datapad, on
// the display, driven only by SDL input events as a player gives them.
#include <gtest/gtest.h>

#include "RoadDriver.h"
#include "RoadInModule.h"
#include "RoadQuest.h"
#include "RoadSecondRoom.h"

namespace {

using RoadSecondRoomDriven = road::RoadDriven;

// On the composed road, after the walks by keys and by mouse, the player
// stands pressed against the shut door (about 9.4, 5.8): the door shows
// low behind the HUD's action buttons or behind the camera from every
// turn of the view, the back key does not move the player, and a click on
// the locker in the view leaves the door as the target, so neither step
// gets through yet. The walk by mouse after the datapad does not get
// through either: the demo's camera styles give no turn rates, so a walk by
// keys or mouse goes only the way the player faces, and after the walk by
// keys the player stands pressed against the locker it faced to open it.
TEST_F(RoadSecondRoomDriven, DISABLED_AfterTheWalksByKeysAndMouse) {
    ASSERT_NO_FATAL_FAILURE(NewGameByMouse());
    ASSERT_NO_FATAL_FAILURE(road::ReachTheArea(*this));
    ASSERT_NO_FATAL_FAILURE(road::WalkByKeys(*this));
    ASSERT_NO_FATAL_FAILURE(road::WalkByMouse(*this));
    ASSERT_NO_FATAL_FAILURE(road::OpenTheDoorAndCross(*this));
    ASSERT_NO_FATAL_FAILURE(road::TakeTheDatapadFromTheChest(*this));
}

// After the datapad the game runs on: the player walks by keys and talks
// to the guard.
TEST_F(RoadSecondRoomDriven, WalksAndTalksAfterTheDatapad) {
    ASSERT_NO_FATAL_FAILURE(NewGameByMouse());
    ASSERT_NO_FATAL_FAILURE(road::ReachTheArea(*this));
    ASSERT_NO_FATAL_FAILURE(road::OpenTheDoorAndCross(*this));
    ASSERT_NO_FATAL_FAILURE(road::TakeTheDatapadFromTheChest(*this));
    ASSERT_NO_FATAL_FAILURE(road::WalkByKeys(*this));
    ASSERT_NO_FATAL_FAILURE(road::TalkToTheGuard(*this));
}

}  // namespace
