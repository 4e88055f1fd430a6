// The merchant's store on the display, driven only by SDL input events as
// a player gives them.
#include <gtest/gtest.h>

#include "RoadDriver.h"
#include "RoadInModule.h"
#include "RoadStoreToQuit.h"

namespace {

using RoadStoreToQuitDriven = road::RoadDriven;

// After the new game: the merchant's store opened by a word with him, the
// sidearm bought and equipped in the right hand on the equipment screen.
TEST_F(RoadStoreToQuitDriven, BuyAndEquipAtTheMerchant) {
    ASSERT_NO_FATAL_FAILURE(NewGameByMouse());
    ASSERT_NO_FATAL_FAILURE(road::ReachTheArea(*this));
    ASSERT_NO_FATAL_FAILURE(road::BuyAndEquipAtTheMerchant(*this));
}

}  // namespace
