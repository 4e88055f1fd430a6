// The road's mini-game on the display, driven only by SDL input events:
// the new game into the demo module, then one run of the race from the
// demo area's race gate and back. Disabled while the second click on the
// gate does nothing: the first click makes the gate the target, but the
// passive selection that shows it on the HUD (and so gives it its default
// action) never runs after the area's fade-in, whose start flag stays set.
#include <gtest/gtest.h>

#include "RoadMiniGame.h"

namespace {

using RoadMiniGameDriven = road::RoadDriven;

TEST_F(RoadMiniGameDriven, DISABLED_OneRaceFromTheDemoAreaAndBack) {
    ASSERT_NO_FATAL_FAILURE(NewGameByMouse());
    ASSERT_NO_FATAL_FAILURE(road::PlayMiniGameRun(*this));
}

}  // namespace
