// The road's quest steps on their own: after the new game and the first
// look at the demo area, the word with the guard, the fight with the raider
// and the level-up it earns, driven by input alone.
#include <gtest/gtest.h>

#include "RoadDriver.h"
#include "RoadInModule.h"
#include "RoadQuest.h"

namespace {

using RoadQuestDriven = road::RoadDriven;

// Not yet on the road: the clicks on the raider while the game is paused
// do order the attacks, but the HUD's action queue shows nothing until the
// game goes on (then the raider dies within about six seconds and the kill
// brings the level-up's mark); the walk through the level-up screens is
// not yet seen to end.
TEST_F(RoadQuestDriven, DISABLED_TheGuardTheRaiderAndTheLevelUp) {
    ASSERT_NO_FATAL_FAILURE(NewGameByMouse());
    ASSERT_NO_FATAL_FAILURE(road::ReachTheArea(*this));
    ASSERT_NO_FATAL_FAILURE(road::TalkToTheGuard(*this));
    ASSERT_NO_FATAL_FAILURE(road::FightTheRaider(*this));
    ASSERT_NO_FATAL_FAILURE(road::LevelUpFromTheFight(*this));
}

}  // namespace
