// The road's mini-game: from the demo area with the HUD on top and the
// race gate in view (as from where the player enters the area), the player
// clicks the gate twice (target, then use), rides one lap of the race
// (steering with the mouse, accelerating with its button) and is back in
// the demo area with the HUD on top. The gate and the race's vehicle are
// found by their colours in screenshots.
#pragma once

#include "RoadDriver.h"

namespace road {

void PlayMiniGameRun(RoadDriven& road);

}  // namespace road
