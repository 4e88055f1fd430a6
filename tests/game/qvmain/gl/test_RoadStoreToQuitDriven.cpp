// The later road on the display, driven only by SDL input events as a
// player gives them: the title menu's Exit ends the program with exit code
// 0; and the whole road from the merchant's store to the program's end.
#include <gtest/gtest.h>

#include "RoadDriver.h"
#include "RoadStoreToQuit.h"

namespace {

using RoadStoreToQuitDriven = road::RoadDriven;

TEST_F(RoadStoreToQuitDriven, TheTitleMenusExitEndsTheProgramWithCodeZero) {
    RecordAdmin();
    m_client->DisplayMainMenu(1);
    ASSERT_NE(WindowId(), 0u) << "the game's window";
    Focus();
    // The menu answers after five draws.
    Frames(6);
    ASSERT_NO_FATAL_FAILURE(road::QuitTheGameWithExitCodeZero(*this));
}

// In play the HUD's buttons and the area's creatures and placeables do not
// take mouse clicks yet: the GUI is never given the pointer's moves (the
// pointer stays hidden after the area shows) and the hit check under the
// pointer finds no creature's model. The road runs once they do.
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
