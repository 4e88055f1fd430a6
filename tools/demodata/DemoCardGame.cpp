/*
 * Builds three pieces of demo content that call nothing of each other and meet only through names
 * and a row number. The placeable's OnUsed names the script "demo_cards", which passes
 * "demo_cards_end" and deck row 0 to PlayDorvin. Renaming a script or reordering the decks
 * therefore needs the matching change by hand.
 */
#include "DemoCardGame.h"

#include "CQelLocString.h"
#include "CResStruct.h"
#include "JcsAssembler.h"
#include "TwoDAWriter.h"

namespace demodata {

namespace {

constexpr uint16_t kCardScriptType = 2010;

}  // namespace

void AddCardTable(CResGFF& gff, CResList& list) {
    CResStruct table;
    // Links the struct into the list first, since the field writes below go through it.
    gff.AddListElement(&table, &list, 9);
    gff.WriteFieldCQelString(&table, CQelString("cardtable01"), "Tag");
    CQelLocString name;
    name.AddString(0, CQelString("Card table"));
    gff.WriteFieldCQelLocString(&table, name, "LocName");
    gff.WriteFieldDWORD(&table, 0, "Appearance");
    gff.WriteFieldSHORT(&table, 5, "HP");
    gff.WriteFieldSHORT(&table, 5, "CurrentHP");
    gff.WriteFieldBYTE(&table, 0, "Static");
    gff.WriteFieldBYTE(&table, 1, "Useable");
    gff.WriteFieldBYTE(&table, 0, "HasInventory");
    gff.WriteFieldCResRef(&table, CResRef("demo_cards"), "OnUsed");
    gff.WriteFieldFLOAT(&table, 0.0f, "Bearing");
    gff.WriteFieldFLOAT(&table, 2.5f, "X");
    gff.WriteFieldFLOAT(&table, 6.5f, "Y");
    gff.WriteFieldFLOAT(&table, 0.0f, "Z");
}

// Arguments are pushed last first, so the wager goes on before the script name and the deck row.
// The end script adds 10 to the result, so a loss (0) is stored as 10, not 0.
std::vector<CapsuleEntry> CardGameScripts() {
    return {
        // PlayDorvin(deck row 0, "demo_cards_end", wager 20): help off.
        {"demo_cards", kCardScriptType,
         jcsasm::AssembleOrEmpty(
             "CONST.I 20\nCONST.S \"demo_cards_end\"\nCONST.I 0\nACTION PlayDorvin 3\nRETN\n")},
        {"demo_cards_end", kCardScriptType,
         jcsasm::AssembleOrEmpty(
             "ACTION GetLastDorvinResult 0\nCONST.I 10\nADD.II\nCONST.S \"G_Demo_Cards\"\n"
             "ACTION SetGlobalNumber 2\nRETN\n")},
    };
}

// Row order matters: a deck inserted ahead of the first becomes the one "demo_cards" plays.
std::vector<DemoModuleFile> CardGameTables() {
    // Each row: ten side cards by their codes.
    const qeltest::TwoDATable decks =
        qeltest::NumberedTable({"c0", "c1", "c2", "c3", "c4", "c5", "c6", "c7", "c8", "c9"},
                               {{"+1", "+2", "+3", "+4", "-1", "-2", "-3", "*2", "*3", "+5"},
                                {"+2", "+4", "-2", "-4", "*1", "*4", "+3", "-3", "+1", "-1"}});
    return {{"override/dorvindecks.2da", qeltest::WriteTwoDAText(decks)}};
}

}  // namespace demodata
