// The road through the door into the second room and to the datapad, on
// the display, driven only by SDL input events as a player gives them.
#include <gtest/gtest.h>

#include "RoadDriver.h"
#include "RoadInModule.h"
#include "RoadSecondRoom.h"

namespace {

using RoadSecondRoomDriven = road::RoadDriven;

TEST_F(RoadSecondRoomDriven, ThroughTheDoor) {
    ASSERT_NO_FATAL_FAILURE(NewGameByMouse());
    ASSERT_NO_FATAL_FAILURE(road::ReachTheArea(*this));
    ASSERT_NO_FATAL_FAILURE(road::OpenTheDoorAndCross(*this));
}

TEST_F(RoadSecondRoomDriven, TheDatapadFromTheLocker) {
    ASSERT_NO_FATAL_FAILURE(NewGameByMouse());
    ASSERT_NO_FATAL_FAILURE(road::ReachTheArea(*this));
    ASSERT_NO_FATAL_FAILURE(road::TakeTheDatapadFromTheChest(*this));
}

}  // namespace
