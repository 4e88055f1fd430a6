#pragma once
// What the second module's room ("demoarea2", one 10 m room, entry at
// (3, 3)) holds besides its mine and its way home:
// - a screen "screen01" (placeables row 5, static), a wall 0.3 m thick and
//   2 m high along x = 5.5 from the south wall up to y = 6, whose walkmesh
//   blocks the way east from the entry;
// - four path points around the screen's north end, (4.5, 3), (4.5, 7),
//   (6.5, 7) and (6.5, 3), each joined to the next: a walk across the screen
//   goes round it along them;
// - the star chart "starchart01" (placeables row 3, a post) at (8, 2), east
//   of the screen: its use makes the planets 0 and 1 of the galaxy map
//   available and selectable and opens the galaxy map on planet 0;
// - the projector "projector01" (placeables row 3) at (3.5, 8.5), west of the
//   screen: its use rolls the end credits;
// - the planetary table of the galaxy map's two planets, their names and
//   texts in the talk table, and the texts the end credits show.
#include <vector>

#include "CResGFF.h"
#include "CResList.h"
#include "DemoModule.h"
#include "DemoTalkTable.h"

namespace demodata {

// The talk-table references of the end credits' three texts.
constexpr uint32_t kCreditsText = 49214;

// The placeables row of the screen.
constexpr int kScreenAppearance = 5;

// The screen, the star chart and the projector in the area's placeable list.
void AddSecondRoomPlaceables(CResGFF& gff, CResList& list);
// The room's path points, its screen's model and walkmesh and the use
// scripts, for the second module's capsule.
std::vector<CapsuleEntry> SecondRoomResources();
// "override/planetary.2da": the galaxy map's planets.
DemoModuleFile PlanetaryTable();
// The planets' names and texts and the credits' texts, sorted by
// reference.
const std::vector<DemoTalkEntry>& SecondRoomTalkEntries();

}  // namespace demodata
