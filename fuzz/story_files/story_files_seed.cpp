// Writes saved global variables, a journal definition, saved local
// variables and a catalogue into the corpus folder given as the argument.
#include <string>
#include <vector>

#include "CQVGlobalVariableTable.h"
#include "CQVPartyTable.h"
#include "CQVSScriptVarTable.h"
#include "CQVVarTable.h"
#include "GffWriter.h"
#include "SeedCorpus.h"
#include "TwoDAWriter.h"

namespace {

// Builds one saved file per helper and hands the bytes, paired with file names, to the corpus
// writer. The variable and party helpers fill a real table and call its own save method, so their
// seeds hold the fields that code writes; the journal is written field by field and the catalogue
// as table text. The global names match those global_vars_fuzz declares and reads back, and Home
// is declared but given no value.
std::string Globals() {
    CQVGlobalVariableTable table;
    table.Declare("Flag", CQVGlobalVariableTable::TYPE_BOOLEAN);
    table.Declare("Count", CQVGlobalVariableTable::TYPE_NUMBER);
    table.Declare("Home", CQVGlobalVariableTable::TYPE_LOCATION);
    table.Declare("Title", CQVGlobalVariableTable::TYPE_STRING);
    table.SetValueBoolean(CQelString("Flag"), 1);
    table.SetValueNumber(CQelString("Count"), -4);
    table.SetValueString(CQelString("Title"), CQelString("Captain"));
    return qeltest::WriteGffBytes("GVT ", [&](CResGFF& gff, CResStruct& top) { table.WriteFields(&gff, &top, 1); });
}

std::string Journal() {
    return qeltest::WriteGffBytes("JRL ", [](CResGFF& gff, CResStruct& top) {
        CResList categories;
        gff.AddList(&categories, &top, "Categories");
        CResStruct category;
        gff.AddListElement(&category, &categories, 0);
        // The mixed case differs from the "q_main" and "Q_MAIN" that journal_definition_fuzz asks
        // for, so those lookups depend on how tags are compared.
        gff.WriteFieldCQelString(&category, CQelString("Q_Main"), "Tag");
        gff.WriteFieldDWORD(&category, 2, "Priority");
        gff.WriteFieldWORD(&category, 5, "Picture");
        gff.WriteFieldINT(&category, 1, "PlotIndex");
        gff.WriteFieldINT(&category, 3, "PlanetID");
        gff.WriteFieldDWORD(&category, 750, "XP");
        CResList entries;
        gff.AddList(&entries, &category, "EntryList");
        // Both ids are among the states journal_definition_fuzz sets; only 20 is marked as an end.
        for (uint32_t id : {10u, 20u}) {
            CResStruct entry;
            gff.AddListElement(&entry, &entries, 0);
            gff.WriteFieldDWORD(&entry, id, "ID");
            gff.WriteFieldFLOAT(&entry, 0.5f, "XP_Percentage");
            gff.WriteFieldWORD(&entry, id == 20 ? 1 : 0, "End");
        }
    });
}

std::string Locals() {
    CQVSScriptVarTable named;
    named.SetInt(CQelString("VQ_JOURNAL_ENTRYq_main"), 10, 0);
    named.SetFloat(CQelString("Speed"), 1.5f);
    named.SetString(CQelString("Word"), CQelString("hello"));
    named.SetObject(CQelString("Target"), 12);
    named.SetLocation(CQelString("Spot"), CScriptLocation());
    CQVVarTable indexed;
    indexed.SetLocalBoolean(31, 1);
    // 200 is above 127, the largest value a signed char can hold.
    indexed.SetLocalNumber(4, 200);
    return qeltest::WriteGffBytes("UTC ", [&](CResGFF& gff, CResStruct& top) {
        named.SaveVarTable(&gff, &top);
        indexed.SaveVarTable(&gff, &top);
    });
}

std::string PartyTable() {
    CQVPartyTable table;
    table.m_sPCName = "Ana Vey";
    // The count covers the slots filled below it: members 3 and 7, with 7 also the leader. Only 3
    // is marked available and given influence.
    table.m_nNumMembers = 2;
    table.m_aMembers[0] = 3;
    table.m_aMembers[1] = 7;
    table.m_nLeader = 7;
    table.m_nNumPuppets = 1;
    table.m_aPuppets[0] = 0;
    table.m_bNPCAvailable[3] = 1;
    table.m_bPlanetAvailable[2] = 1;
    table.m_nInfluence[3] = 70;
    return qeltest::WriteGffBytes("PT  ", [&](CResGFF& gff, CResStruct& top) { table.WriteTableInfo(&gff, &top); });
}

std::string Catalogue() {
    qeltest::TwoDATable table;
    table.columns = {"Name", "Type"};
    table.rowLabels = {"0", "1", "2", "3", "4"};
    // The second row is in lower case, and the last type, "BOOL", matches none of the spellings
    // used above it, so both odd forms reach the catalogue reader.
    table.cells = {{"Flag", "BOOLEAN"}, {"count", "number"}, {"Home", "LOCATION"}, {"Title", "STRING"},
                   {"Bad", "BOOL"}};
    return qeltest::WriteTwoDAText(table);
}

}  // namespace

int QelWriteSeedCorpus(int argc, char** argv) {
    // The seeds are of different kinds: global_vars_fuzz reads an input as a catalogue only if it
    // begins "2DA ", and otherwise tries it as GFF.
    const std::vector<qeltest::NamedSeed> seeds = {
        {"globalvars.gff", Globals()},
        {"journal.gff", Journal()},
        {"locals.gff", Locals()},
        {"partytable.gff", PartyTable()},
        {"globalcat.2da", Catalogue()},
    };
    return qeltest::WriteSeedCorpus(argc, argv, seeds);
}
