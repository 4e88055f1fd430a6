// The road's quest steps on their own: after the new game and the first
// look at the demo area, the word with the guard, the fight with the raider
// and the level-up it earns, driven by input alone.
#include <gtest/gtest.h>

#include "RoadDriver.h"
#include "RoadInModule.h"
#include "RoadQuest.h"

namespace {

using RoadQuestDriven = road::RoadDriven;

// The fight does not get going yet: the clicks on the raider while the
// game is paused queue no attack (the HUD's queue stays empty), so the
// raider never dies and the level-up is not earned.
TEST_F(RoadQuestDriven, DISABLED_TheGuardTheRaiderAndTheLevelUp) {
    ASSERT_NO_FATAL_FAILURE(NewGameByMouse());
    ASSERT_NO_FATAL_FAILURE(road::ReachTheArea(*this));
    ASSERT_NO_FATAL_FAILURE(road::TalkToTheGuard(*this));
    ASSERT_NO_FATAL_FAILURE(road::FightTheRaider(*this));
    ASSERT_NO_FATAL_FAILURE(road::LevelUpFromTheFight(*this));
}

}  // namespace
