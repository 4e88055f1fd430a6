#pragma once
// The road from the merchant to the end of the program, as a player walks
// it after the new game (and after the road through the module): buying and
// equipping at the merchant's store, saving, quitting to the title menu,
// loading the save and finding the game as it was, a card game's hand with
// a wager, a setting kept in the settings file and quitting the program.
// Each step starts where the previous one left the game; input goes only
// through SDL events, checks go through the state dumps and the screen.
#include <string>

#include "RoadDriver.h"

namespace road {

// The world as the player sees it, one line each: "area <tag>", "player
// '<name>' <x> <y> gold <credits>", "party members <n> available <n>",
// "equipped <slot bit> <item tag>" per filled weapon slot, and for each
// creature and placeable of the area "object <tag> <x> <y> dead<0|1>".
std::string RoadWorldDump(RoadDriven& road);
// The card table's hand as its labels show it: both totals, then the
// cards on the table.
std::string RoadCardHand(RoadDriven& road);
// The settings file's line that starts with the key ("" without one).
std::string RoadSettingLine(const std::string& key);
// The saves of the user's save folder that hold a game, one a line: the
// folder's name, then " named" when its summary holds the name typed for
// the road's save.
std::string RoadSaveFolders();
// The files of those saves, one a line: "<save folder>/<file> <size>
// <digest of the bytes>", in the order of their paths.
std::string RoadSaveFiles();

// A click on the merchant targets him, a second walks the player to him
// and opens his store (the view turned until he shows).
void OpenTheMerchantsStore(RoadDriven& road);
// 1. A click on the merchant targets him, a second walks the player to him
// and opens his store (the view turned until he shows);
// the sidearm is bought (its row, Accept, the price's confirmation) and
// equipped in the right hand on the equipment screen.
void BuyAndEquipAtTheMerchant(RoadDriven& road);
// 2. The in-game options menu's Save, the new slot, a name typed into the
// name box and OK; then the menu's Quit, confirmed, back to the title
// menu. What the game shows (area, party, inventory, equipped weapon,
// journal, whether the raider is dead) is noted first.
void SaveAndQuitToTheTitle(RoadDriven& road);
// 3. The title menu's Load Game, the save's row and Load: the save's
// summary in the saves folder holds the typed name, and the game noted
// before the save is back (a raider killed before it still dead).
void LoadTheSaveFromTheTitle(RoadDriven& road);
// The raider is dead (or gone) in the world dump.
bool RaiderIsDead(RoadDriven& road);
// 4. A click on the card table, a second to use it; the wager accepted, the side deck chosen,
// one hand played (drawn, then stood) and the match forfeited; the wager
// leaves the player's credits.
void PlayACardHandWithAWager(RoadDriven& road);
// 5. The in-game options menu's auto-pause screen: a mark changed, the menu
// closed, the change in the settings file.
void ChangeASettingKeptInTheFile(RoadDriven& road);
// 6. The menu's Quit to the title menu and the title menu's Exit: the
// frame loop ends with the program's exit code 0; the save folder holds
// the save.
void QuitTheGameWithExitCodeZero(RoadDriven& road);

}  // namespace road
