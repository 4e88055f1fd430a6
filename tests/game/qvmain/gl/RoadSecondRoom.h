// The road's steps through the door into the second room and to the
// datapad, each a free function over the driven game that starts from the
// state the step before leaves.
#pragma once

#include "RoadDriver.h"

namespace road {
// A click on the object selects it as the target; a second click, once the
// view has come to rest on it, acts on it (the player walks up and uses it).
void TargetAndUse(RoadDriven& road, const std::string& tag, RoadPoint at);

// The player targets the door between the rooms with a click and opens it
// with a second click; the door opens and the player walks through it by
// the movement keys into the second room.
void OpenTheDoorAndCross(RoadDriven& road);
// The player targets the locker that holds the datapad and opens it with a
// second click; the container screen lists the datapad and its take button
// takes it; then the datapad is found carried.
void TakeTheDatapadFromTheChest(RoadDriven& road);
// The inventory screen, opened from the HUD (its first-time window put
// away), lists the datapad and shows its description with the pointer on
// its row; closed, the HUD is on top again.
void FindTheDatapadCarried(RoadDriven& road);

}  // namespace road
