// The road in the demo module on the display, driven only by SDL input
// events as a player gives them, from the title menu's new game on.
#include <gtest/gtest.h>

#include "RoadInModule.h"

namespace {

using RoadInModuleDriven = road::RoadDriven;

TEST_F(RoadInModuleDriven, ReachesTheAreaAndWalksByKeysAndMouse) {
    ASSERT_NO_FATAL_FAILURE(NewGameByMouse());
    ASSERT_NO_FATAL_FAILURE(road::ReachTheArea(*this));
    ASSERT_NO_FATAL_FAILURE(road::WalkByKeys(*this));
    ASSERT_NO_FATAL_FAILURE(road::WalkByMouse(*this));
}

}  // namespace
