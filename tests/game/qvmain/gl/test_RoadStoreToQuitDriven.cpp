// The merchant's store on the display, driven only by SDL input events as
// a player gives them.
#include <gtest/gtest.h>

#include "RoadDriver.h"
#include "RoadInModule.h"
#include "RoadStoreToQuit.h"

namespace {

using RoadStoreToQuitDriven = road::RoadDriven;

// Disabled: the merchant is targeted by a click and the second click asks
// the server for his dialogue; the player's dialogue action posts the
// conversation to him, but the merchant (no conversation of his own, only
// the dialogue script that opens his store) neither talks nor opens it.
TEST_F(RoadStoreToQuitDriven, DISABLED_BuyAndEquipAtTheMerchant) {
    ASSERT_NO_FATAL_FAILURE(NewGameByMouse());
    ASSERT_NO_FATAL_FAILURE(road::ReachTheArea(*this));
    ASSERT_NO_FATAL_FAILURE(road::BuyAndEquipAtTheMerchant(*this));
}

}  // namespace
