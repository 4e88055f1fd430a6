// The road's mini-game on the display, driven only by SDL input events:
// the new game into the demo module, then one run of the race from the
// demo area's race gate and back. Disabled while the client picks no world
// object under the mouse in the drawn game (neither the gate, nor the door,
// nor the ground): the click on the gate then selects nothing.
#include <gtest/gtest.h>

#include "RoadMiniGame.h"

namespace {

using RoadMiniGameDriven = road::RoadDriven;

TEST_F(RoadMiniGameDriven, DISABLED_OneRaceFromTheDemoAreaAndBack) {
    ASSERT_NO_FATAL_FAILURE(NewGameByMouse());
    ASSERT_NO_FATAL_FAILURE(road::PlayMiniGameRun(*this));
}

}  // namespace
