#pragma once
// The card game in the demo module: a card table in the first room whose
// use starts a card game against deck row 0 with a wager of 20 credits (the
// player's credits limit it), the end script that notes the result in the
// global number "G_Demo_Cards" (10 lost, 11 won), and the opponents' side
// decks ("DorvinDecks").
#include <string>
#include <vector>

#include "CResGFF.h"
#include "CResList.h"
#include "DemoModule.h"

namespace demodata {

// The table, placeable "cardtable01" at (2.5, 6.5), in the area's
// placeable list.
void AddCardTable(CResGFF& gff, CResList& list);
// The table's use script "demo_cards" and the end script "demo_cards_end".
std::vector<CapsuleEntry> CardGameScripts();
// "override/dorvindecks.2da".
std::vector<DemoModuleFile> CardGameTables();

}  // namespace demodata
