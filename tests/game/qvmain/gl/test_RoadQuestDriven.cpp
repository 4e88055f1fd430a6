// The road's quest steps on their own: after the new game and the first
// look at the demo area, the word with the guard, the fight with the raider
// and the level-up it earns, driven by input alone.
#include <gtest/gtest.h>

#include "RoadDriver.h"
#include "RoadInModule.h"
#include "RoadQuest.h"

namespace {

using RoadQuestDriven = road::RoadDriven;

TEST_F(RoadQuestDriven, TheGuardTheRaiderAndTheLevelUp) {
    ASSERT_NO_FATAL_FAILURE(NewGameByMouse());
    ASSERT_NO_FATAL_FAILURE(road::ReachTheArea(*this));
    ASSERT_NO_FATAL_FAILURE(road::TalkToTheGuard(*this));
    ASSERT_NO_FATAL_FAILURE(road::FightTheRaider(*this));
    ASSERT_NO_FATAL_FAILURE(road::LevelUpFromTheFight(*this));
}

}  // namespace
