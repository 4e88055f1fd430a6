// The new-game road on the display, driven only by SDL input events as a
// player gives them: the title menu's New Game, a class candidate, the
// quick path, the portrait, the name and Play, into the demo module.
#include <gtest/gtest.h>

#include "RoadDriver.h"

namespace {

using TitleRoadDriven = road::RoadDriven;

TEST_F(TitleRoadDriven, NewGameToTheDemoModuleByMouseEvents) {
    ASSERT_NO_FATAL_FAILURE(NewGameByMouse());
}

}  // namespace
