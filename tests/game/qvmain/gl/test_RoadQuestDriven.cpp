// The road's quest steps on their own: after the new game and the first
// look at the demo area, the fight with the raider in pausable real time
// and the level-up it earns, driven by input alone.
#include <gtest/gtest.h>

#include "RoadDriver.h"
#include "RoadInModule.h"
#include "RoadQuest.h"

namespace {

using RoadQuestDriven = road::RoadDriven;

TEST_F(RoadQuestDriven, TheRaiderAndTheLevelUp) {
    ASSERT_NO_FATAL_FAILURE(NewGameByMouse());
    ASSERT_NO_FATAL_FAILURE(road::ReachTheArea(*this));
    ASSERT_NO_FATAL_FAILURE(road::FightTheRaider(*this));
    ASSERT_NO_FATAL_FAILURE(road::LevelUpFromTheFight(*this));
}

}  // namespace
