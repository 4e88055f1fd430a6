// The later road on the display, driven only by SDL input events as a
// player gives them: from the merchant's store to the program's end.
#include <gtest/gtest.h>

#include "RoadDriver.h"
#include "RoadStoreToQuit.h"

namespace {

using RoadStoreToQuitDriven = road::RoadDriven;

// Once the area has faded in, a clicked creature or placeable becomes the
// target but the second click does not act on it (the client's automatic
// target selection stops after the fade-in), so the merchant's store and
// the card table are not reached yet.
TEST_F(RoadStoreToQuitDriven, DISABLED_FromTheMerchantToTheProgramsEnd) {
    ASSERT_NO_FATAL_FAILURE(NewGameByMouse());
    ASSERT_NO_FATAL_FAILURE(road::BuyAndEquipAtTheMerchant(*this));
    ASSERT_NO_FATAL_FAILURE(road::SaveAndQuitToTheTitle(*this));
    ASSERT_NO_FATAL_FAILURE(road::LoadTheSaveFromTheTitle(*this));
    // Nothing has fought the raider on this road.
    EXPECT_FALSE(road::RaiderIsDead(*this));
    ASSERT_NO_FATAL_FAILURE(road::PlayACardHandWithAWager(*this));
    ASSERT_NO_FATAL_FAILURE(road::ChangeASettingKeptInTheFile(*this));
    ASSERT_NO_FATAL_FAILURE(road::QuitTheGameWithExitCodeZero(*this));
}

}  // namespace
