// The road's quest steps in the demo module: a word with the guard, the
// fight with the raider and the level-up it earns. Each step starts from
// whatever place and view the step before leaves, finds what it needs
// through the state dumps, and drives the game by the mouse and the key
// map alone.
#pragma once

#include "RoadDriver.h"

namespace road {

// The player clicks the guard (target, then talk); the guard's line shows,
// the first reply is chosen (clicked, or by its number's key) and its
// script runs (the player is given the guard's experience); the
// conversation ends with the HUD on top.
enum class Answer { kClick, kNumberKey };
void TalkToTheGuard(RoadDriven& road, Answer answer = Answer::kClick);
// The player targets the raider, pauses (unless a sighting has paused the
// game), queues two attacks while paused (the HUD's action queue shows
// them), unpauses and the fight goes on until the raider dies.
void FightTheRaider(RoadDriven& road);
// The kill's experience reaches the second level: the HUD offers the
// level-up, the character sheet's level-up walks through the level-up
// screens by clicks (each step's recommended choice, the powers screen's
// first power added) and the player ends at level 2 with the HUD on top.
void LevelUpFromTheFight(RoadDriven& road);

}  // namespace road
