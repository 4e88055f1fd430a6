#pragma once
// The demo module the game and the server tests start on: module "demo" in
// "modules/demo.mod" with one area "demoarea" of two 10 m rooms side by side,
// the rule tables its objects read and the room, lights and camera hook of the
// interface's 3D views ("gui3D_room", "charrec_light") in "override/". What the area holds
// (positions in metres; the rooms span x 0 to 20, y 0 to 10):
// - doors "door01" at (10, 5) between the rooms and "door02" at (3, 9),
//   linked to each other, both closed; generic door row 0 blocks sight;
// - placeable "chest01", static, a block 2 m wide across y at (15, 3);
// - placeable "lockertsfinv" at (6.5, 9), usable, holding the item "demo_datapad"
//   with its examine description;
// - placeable "torch01" at (19, 1), a post whose emitter throws sparks;
// - placeable "cardtable01" at (2.5, 6.5), whose use starts a card game
//   (DemoCardGame.h);
// - placeable "racegate01" (placeables row 3) at (13, 6.8), whose use
//   starts the race's module "demomg", and waypoint "wp_race_back" (11.2, 8.2)
//   the race ends at
//   (DemoMiniGame.h);
// - trigger "trig01", a transition to waypoint "wp_arrive" of module
//   "demo2", a 2 m square at (2, 2);
// - encounter "enc01" over (6..9, 1..4) with two spawn points, spawning
//   the creature template "demo_rat";
// - creature "demo_guard" at (8.5, 7), facing -x;
// - waypoints "wp_start" (5, 5) and "wp_east" (18, 8);
// - a shadow-casting light at (4, 8.5, 4.5), beyond the workbench from the
//   start: the chest, workbench and beacon models cast shadows;
// - sound objects "snd01", a looping hum at (12, 7), and "snd02", drips in
//   random order with pauses at (4, 3);
// - day and night music, battle music with two stingers and day and night
//   ambient loops (the "AmbientMusic" and "AmbientSound" rows 1 to 3);
// - item "demo_cell" (a stack of 3, with its examine description) lying at (6, 6);
// - store "demo_store" at (16, 8) stocking the item template "demo_medpac"
//   (one endless, one single) and the pistol "demo_sidearm" (base item row 3);
// - creature "demo_merchant" at (7.5, 8), whose dialogue script opens the
//   store for the speaker;
// - placeable "workbench01" (placeables row 2) at (3, 6.5), usable: its use script opens the
//   workbench; beside it the pistol "demo_pistol" (base item row 3, a
//   ranged weapon of upgrade level 1, template of the same name) and two
//   scopes "demo_scope" (row 4, template of the same name) that the
//   "upgrade" table fits to its first slot; the "ItemCreate" table lets it
//   make scopes;
// - placeable "labstation01" (row 2) at (1.5, 5), usable: its use script opens
//   the lab station for its user, whose "ChemicalCreate" table makes medical
//   packs; the "skimmerupgrade" rows fit scopes and power cells to the
//   racing vehicle;
// - placeable "demo_terminal" at (1.5, 8.5), usable: its conversation talks
//   in the computer panel; its answers show the gate camera, log off or
//   open the racing vehicle's upgrade screen.
// The creatures share the skinned model "demo_beast" (appearance rows 0 and
// 1) with the animations the "Animations" rows name: pause1, ready, walk,
// run, attack, die and dead. The items' base items: row 0 small goods, row
// 1 the datapad, row 2 the medical pack, row 3 the pistol, row 4 the scope.
// The module's enter script gives the player 200 credits on the first visit.
// The module's load script sets the global number "G_Demo_Loaded" to 1, its
// heartbeat script counts the heartbeats in "G_Demo_Beats".
// Module "demo2" in "modules/demo2.mod": area "demoarea2", one 10 m room,
// entry at (3, 3), waypoint "wp_arrive" at (7, 4).
#include <cstdint>
#include <string>
#include <vector>

#include "Quaternion.h"
#include "Vector.h"

namespace qeltest {
class ModelWriter;
}

namespace demodata {

// The talk-table reference of the inventory's first-time window.
constexpr uint32_t kInventoryTutorialText = 49100;
// The talk-table references of the area names the save list shows for the
// autosaves on entering the demo module, the second module and the race
// (in that order).
constexpr uint32_t kDemoAreaNameRef = 136330;

// A vertex of a drawn mesh: position, normal and texture coordinates.
struct MeshVertex {
    float x, y, z, nx, ny, nz, u, v;
};

// A textured, lit mesh node of the kind under parent: the vertices
// (records of stride bytes, 32 or more, starting with position, normal, one
// set of texture coordinates), triangles, its bounds and a white material.
uint32_t AddTexturedMesh(qeltest::ModelWriter& model, uint32_t parent, int nameIndex, const char* texture,
                         const std::vector<MeshVertex>& verts, const std::vector<uint16_t>& triangles,
                         uint16_t kind, uint32_t stride);

// A node's place: its rest position and orientation, also as one-key
// position and orientation controllers.
void PlaceNode(qeltest::ModelWriter& model, uint32_t node, const Vector& at, const Quaternion& turn);

// One resource of a module capsule ("MOD V1.0").
struct CapsuleEntry {
    std::string name;
    uint16_t type;
    std::string bytes;
};

// The flat-colour textures: the walls, the door, the chest, the creatures,
// the player's figure, the grass, and the race's vehicle, block and gate.
struct DemoTexture {
    const char* name;
    uint8_t rgb[3];
};
inline constexpr DemoTexture kDemoTextures[] = {{"demo_wall", {70, 90, 160}},
                                                {"demo_door", {200, 60, 40}},
                                                {"demo_chest", {220, 180, 40}},
                                                {"demo_beast", {150, 100, 200}},
                                                {"demo_hero", {250, 160, 210}},
                                                {"grass", {60, 140, 60}},
                                                {"mgdemo_ship", {240, 120, 20}},
                                                {"mgdemo_block", {230, 230, 230}},
                                                {"mgdemo_gate", {230, 50, 170}},
                                                {"demo_blade", {40, 230, 240}}};
// The title background and the interface's shared flat bits.
inline constexpr DemoTexture kDemoGuiTextures[] = {{"800x600back", {16, 40, 96}},
                                                   // Dark enough for the light gold of
                                                   // unchosen filters to read on it.
                                                   {"uibit_fill_2bt", {8, 30, 24}},
                                                   {"uibit_brdr_16bct", {60, 160, 130}},
                                                   {"uibit_brdr_16bet", {90, 200, 160}},
                                                   // A button's highlight: dark enough for the
                                                   // highlight text colour to read on it at
                                                   // 4.5:1 even at the low end of its pulse.
                                                   {"uibit_hilite", {30, 16, 64}},
                                                   // A check box's inside, unticked and ticked: black,
                                                   // and a middle green 3:1 and more from black with
                                                   // the box's white text on it at 4.5:1 and more,
                                                   // under the window's gamma (0.72, brighter) and
                                                   // without it (1, when the window is not active).
                                                   {"uibit_check_off", {0, 0, 0}},
                                                   {"uibit_check_on", {0, 106, 36}}};

// The bytes of a module capsule holding the entries in order.
std::string WriteModuleCapsule(const std::vector<CapsuleEntry>& entries);

// One file of the demo module, its path relative to the game-data folder.
struct DemoModuleFile {
    std::string path;
    std::string bytes;
};

// The demo module and the rule tables it reads, in the order they are written.
std::vector<DemoModuleFile> DemoModuleFiles();

// Writes the demo module and its tables below root (the game-data folder);
// false when a file could not be written.
bool WriteDemoModule(const std::string& root);

}  // namespace demodata
