// The road's mini-game: from the demo area with the HUD on top, the view
// turned until the race gate shows (its screen point from the game dump),
// the player clicks the gate twice (target, then use), rides one lap of the
// race (steering with the mouse, accelerating with its button) and is back
// in the demo area with the HUD on top. The race's vehicle is found by its
// colour in screenshots.
#pragma once

#include "RoadDriver.h"

namespace road {

void PlayMiniGameRun(RoadDriven& road);

}  // namespace road
