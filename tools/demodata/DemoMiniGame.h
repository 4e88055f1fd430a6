#pragma once
// The race in the demo data: the module "demomg" ("modules/demomg.mod"),
// whose area "demomgarea" (the demo's two rooms) holds a racing-vehicle
// mini-game, and the race gate in the demo area that takes the player there.
// - The gate, placeable "racegate01" ("Race gate", placeables row 3, a
//   magenta post "mgdemo_gate" without a walkmesh) at (13, 6.8), in view
//   beside the door from where the player enters the demo area and within
//   the 10 m the mouse picks objects at; its use
//   script "demo_race" notes the module
//   the player came from in the global string "G_Demo_RaceFrom" and starts
//   the race's module.
// - The race: the player's vehicle "mgdemo_ship" rides the track
//   "mgdemo_track", whose "track" animation carries it along x from (2, 5)
//   to (18, 5) in 3 s at speed 100; the camera rides behind it. The
//   steering keys (the mini-game's axis 286 on A and D) or
//   the mouse move it up to 1.2 m to either side; accelerate boosts it by
//   50 (it slows back to 100 at 10 a second). The block "mgdemo_block"
//   stands at (10, 6), beside the straight line: steered to the left wall
//   the vehicle runs through it, which slows the vehicle to its minimum of
//   50 and counts one bump.
// - The guns: the turret "mgdemo_turret", an enemy on the still track
//   "mgdemo_post" at (15, 7.5) beside the track, carries the gun
//   "mgdemo_gun" in its bank 0; the gun turns to the vehicle within 10 m and
//   80 degrees of the turret's facing (back along the track) and fires four
//   shots ("mgdemo_shot", 12 m a second, for a second) a second by itself.
//   The shots hurt enemies only. The vehicle carries the same gun on its
//   nose in a bank of its own, which no input of a race fires.
// - The end: at the end of the lap the vehicle's script sets the global
//   number "G_Demo_Race" to 1 and takes the player back to the module named
//   in "G_Demo_RaceFrom", at the waypoint "wp_race_back" (11.2, 8.2) beside
//   the gate, where a message box tells the result (a clean lap, or the
//   block hit) and the messages log the number of bumps.
#include <vector>

#include "CResGFF.h"
#include "CResList.h"
#include "DemoModule.h"

namespace demodata {

// The gate in the area's placeable list.
void AddRaceGate(CResGFF& gff, CResList& list);
// The gate's model and use script, for the demo module's capsule.
std::vector<CapsuleEntry> RaceGateResources();
// The race module's own resources: module information, area, layout,
// the vehicle's, track's and block's models and the race's scripts; the
// caller adds the rooms' models and walkmeshes (those of the demo area).
std::vector<CapsuleEntry> RaceModuleResources();

}  // namespace demodata
