// The road's steps in the demo module, each a free function over the
// driven game that starts from the state the step before leaves.
#pragma once

#include "RoadDriver.h"

namespace road {

// After the new game: once the module's fade-in is done the area shows
// behind the HUD, with no panel holding the input.
void ReachTheArea(RoadDriven& road);
// The view turned by the key map's turn keys, the player walks by its
// movement keys the way the view looks.
void WalkByKeys(RoadDriven& road);
// The player walks by the mouse: with the view turned toward the door,
// both buttons held over the area walk that way.
void WalkByMouse(RoadDriven& road);

}  // namespace road
