// The road's steps in the demo module, each a free function over the
// driven game that starts from the state the step before leaves.
#pragma once

#include "RoadDriver.h"

namespace road {

// After the new game: the area shows behind the HUD once the load screen
// and the fades are gone and the opening messages are closed by mouse.
void ReachTheArea(RoadDriven& road);
// The player walks by the key map's movement keys.
void WalkByKeys(RoadDriven& road);

}  // namespace road
