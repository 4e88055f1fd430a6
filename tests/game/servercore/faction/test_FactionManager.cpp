/*
 * Checks the faction manager's reputation matrix as it is filled from three sources: single
 * writes, the "Repute" table and a saved GFF file. The matrix has a row for each faction 0 to n
 * and a column for each NPC faction 1 to n. Writes name the row first and reads name the column
 * first, so a value set at (1, 2) is read at (2, 1). The sandbox tests must load the table before
 * the manager builds its factions, and the factions before the matrix. SavedCells and SaveRepute
 * turn the matrix back into file contents, which shows what a save keeps and what it leaves out.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CFactionManager.h"
#include "CQVSFaction.h"
#include "CResGFF.h"
#include "CQVRules.h"
#include "CServerQelAppInternal.h"
#include "CTwoDimArrays.h"
#include "CreatureSandbox.h"
#include "GffRoundTrip.h"
#include "GffWriter.h"

using qeltest::CreatureSandbox;
using qeltest::SandboxRules;
using qeltest::TwoDATable;

namespace {

// A manager of its own (no server, no rule tables) with factions 0..n.
struct LooseManager {
    // Each new faction registers itself with the manager and takes the next id, so the pointers
    // are not kept here. LoadReputations comes after the loop, when the number of factions is
    // known.
    explicit LooseManager(int npcFactions) {
        for (int i = 0; i <= npcFactions; ++i) {
            new CQVSFaction(&manager);
        }
        manager.LoadReputations();
    }
    CFactionManager manager;
};

// "Repute": LABEL then one column per faction; rows in id order.
TwoDATable Repute(const std::vector<std::vector<std::string>>& rows) {
    // The number of rows sets the columns: five rows give LABEL and F1 to F4. Each row therefore
    // needs a label and one cell fewer than there are rows, and row 0 has no column of its own.
    TwoDATable table;
    table.columns = {"LABEL"};
    for (size_t c = 1; c < rows.size(); ++c) {
        table.columns.push_back("F" + std::to_string(c));
    }
    for (size_t r = 0; r < rows.size(); ++r) {
        table.rowLabels.push_back(std::to_string(r));
        table.cells.push_back(rows[r]);
    }
    return table;
}

// The sandbox loads only the tables creatures read; the factions' one too.
void LoadRepute() {
    // Call this once the sandbox exists and before LoadFactions or LoadReputations, which build
    // from the table.
    ASSERT_EQ(g_pRules->m_p2DArrays->Load2DArrays_Repute(), 1);
}

SandboxRules RulesWithRepute(const TwoDATable& repute) {
    SandboxRules rules = qeltest::DefaultCreatureRules();
    rules.tables["Repute"] = repute;
    return rules;
}

// One saved matrix cell: of is the row (FactionID1) and toward is the column (FactionID2).
struct Cell {
    uint32_t of;
    uint32_t toward;
    uint32_t value;
};

// Saves the manager's matrix to a list and reads the elements back in file order. The result shows
// which cells a save writes at all, not only their values.
std::vector<Cell> SavedCells(CFactionManager& manager) {
    std::vector<Cell> cells;
    qeltest::RoundTripGff(
        "FAC ",
        [&](CResGFF& gff, CResStruct& top) {
            CResList list;
            ASSERT_TRUE(gff.AddList(&list, &top, "RepList"));
            ASSERT_EQ(manager.SaveReputations(&gff, &list), 1);
        },
        [&](CResGFF& gff, CResStruct& top) {
            CResList list;
            ASSERT_TRUE(gff.GetList(&list, &top, "RepList"));
            CResStruct element;
            for (uint32_t i = 0; gff.GetListElement(&element, &list, i); ++i) {
                int found = 0;
                EXPECT_EQ(gff.GetElementType(&element), i) << "elements are numbered from 0";
                cells.push_back({gff.ReadFieldDWORD(&element, "FactionID1", found),
                                 gff.ReadFieldDWORD(&element, "FactionID2", found),
                                 gff.ReadFieldDWORD(&element, "FactionRep", found)});
            }
        });
    return cells;
}

TEST(FactionMatrix, ReadsRowsAndColumnsAndFallsBackToNeutral) {
    LooseManager loose(3);
    CFactionManager& m = loose.manager;
    ASSERT_EQ(m.GetNumNPCFactions(), 3);
    // The values spell out their place: 32 can only be row 3, column 2, and swapped indices would
    // show up as 23. None of them is 100, so SavedCells has to return all twelve.
    for (int row = 0; row <= 3; ++row) {
        for (int column = 1; column <= 3; ++column) {
            m.SetNPCFactionReputation(row, column, 10 * row + column);
        }
    }
    struct Case {
        int toward;
        int of;
        int expected;
    } cases[] = {
        {2, 3, 32},   // row 3, column 2
        {0, 2, 2},    // faction 0 with an NPC faction reads row 0 ...
        {2, 0, 2},    // ... whichever argument it comes in
        {1, 1, 11},
        {0, 0, 50},   // no NPC faction in the pair
        {5, 1, 50},   // row 5 is no faction of the matrix
        {1, -1, 50},  // negative row
        {-3, 2, 50},
        {4, 4, 50},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(m.GetNPCFactionReputation(c.toward, c.of), c.expected) << c.toward << " " << c.of;
    }
    EXPECT_EQ(SavedCells(m).size(), 12u) << "n = 3 holds 4 rows of 3 cells";

    // None of these three writes may land anywhere. The 11 read next would reveal one that spilled
    // into the cell of faction 1 toward itself.
    m.SetNPCFactionReputation(1, 0, 70);  // column 0 is no NPC faction
    m.SetNPCFactionReputation(4, 1, 70);  // row 4 does not exist
    m.SetNPCFactionReputation(-1, 1, 70);
    EXPECT_EQ(m.GetNPCFactionReputation(1, 1), 11);
    // Values are cut to the range 0 to 100 when they are written: 150 reads back as 100, and -20
    // as 0.
    m.SetNPCFactionReputation(1, 2, 150);
    EXPECT_EQ(m.GetNPCFactionReputation(2, 1), 100);
    m.SetNPCFactionReputation(1, 2, -20);
    EXPECT_EQ(m.GetNPCFactionReputation(2, 1), 0);
    // Faction 0 exists but is no NPC faction, and n = 3 is the last one that is. GetFaction
    // returns null on either side of 0 to 3.
    EXPECT_EQ(m.GetIsNPCFaction(0), 0);
    EXPECT_EQ(m.GetIsNPCFaction(3), 1);
    EXPECT_EQ(m.GetIsNPCFaction(4), 0);
    EXPECT_EQ(m.GetFaction(-1), nullptr);
    EXPECT_EQ(m.GetFaction(4), nullptr);
}

TEST(FactionMatrix, DefaultFactions) {
    CFactionManager m;
    // This needs neither a table nor a call to LoadReputations. It makes the factions 0 to 6 and
    // fills the matrix as well, so n is 6.
    m.CreateDefaultFactions();
    EXPECT_EQ(m.GetNumNPCFactions(), 6);
    EXPECT_EQ(m.m_pPlayer, m.GetFaction(0));
    EXPECT_EQ(m.m_pHostile1, m.GetFaction(1));
    EXPECT_EQ(m.m_pInsane, m.GetFaction(6));
    EXPECT_EQ(m.GetNPCFactionReputation(1, 0), 0) << "faction 0 toward hostile 1";
    EXPECT_EQ(m.GetNPCFactionReputation(2, 0), 100);
    EXPECT_EQ(m.GetNPCFactionReputation(1, 2), 100);
}

TEST(FactionTable, BuildsFactionsAndMatrixFromRepute) {
    // Five of the twelve cells are 100, which leaves 12 - 5 = 7 for SavedCells. The labels mix
    // upper and lower case on purpose, and one cell is hexadecimal.
    CreatureSandbox sandbox(RulesWithRepute(Repute({
        {"PLAYER", "0", "100", "50"},
        {"Hostile_1", "100", "0x0A", "20"},
        {"friendly_1", "5", "100", "90"},
        {"neutral", "0", "100", "100"},
    })));
    LoadRepute();
    CFactionManager& m = *sandbox.Internal()->m_pFactionManager;
    // The factions come first because the matrix takes its size from them: four rows give n = 3.
    ASSERT_EQ(m.LoadFactions(0), 1);
    m.LoadReputations();
    ASSERT_EQ(m.GetNumFactions(), 4);
    EXPECT_EQ(m.GetNumNPCFactions(), 3);
    EXPECT_EQ(m.m_pPlayer, m.GetFaction(0)) << "names match whatever their case";
    EXPECT_EQ(m.m_pHostile1, m.GetFaction(1));
    EXPECT_EQ(m.m_pFriendly1, m.GetFaction(2));
    EXPECT_EQ(m.m_pNeutral, m.GetFaction(3));
    EXPECT_STREQ(m.GetFaction(1)->m_sName.CStr(), "Hostile_1");
    EXPECT_EQ(m.GetFaction(1)->m_nParentFactionId, -1);
    EXPECT_EQ(m.GetNPCFactionReputation(1, 0), 0) << "row 0, column 1";
    EXPECT_EQ(m.GetNPCFactionReputation(2, 1), 10) << "a hexadecimal cell";
    EXPECT_EQ(m.GetNPCFactionReputation(3, 2), 90);
    EXPECT_EQ(SavedCells(m).size(), 7u) << "one element per cell that is not 100";
}

TEST(FactionTable, EmptyCellEndsTheRead) {
    // The cells are read row by row: 10, 20, 30, then 40. The empty cell is stored as 0 and ends
    // the read, so the 60 beside it and both rows below are not taken, and those cells stay at
    // 100.
    CreatureSandbox sandbox(RulesWithRepute(Repute({
        {"player", "10", "20", "30"},
        {"hostile_1", "40", "****", "60"},
        {"a", "70", "80", "90"},
        {"b", "11", "12", "13"},
    })));
    LoadRepute();
    CFactionManager& m = *sandbox.Internal()->m_pFactionManager;
    m.LoadFactions(0);
    m.LoadReputations();
    EXPECT_EQ(m.GetNPCFactionReputation(1, 1), 40);
    EXPECT_EQ(m.GetNPCFactionReputation(2, 1), 0) << "the empty cell is written as 0";
    EXPECT_EQ(m.GetNPCFactionReputation(3, 1), 100) << "later cells keep 100";
    EXPECT_EQ(m.GetNPCFactionReputation(1, 2), 100);
}

// Writes the manager's faction file the way the module save does.
std::string SaveRepute(CFactionManager& m) {
    // Writes FactionList and then RepList, the two lists the LoadRepute overload below looks for.
    // The same CResList is used for both, so the second AddList has to wait until SaveFactions is
    // done.
    return qeltest::WriteGffBytes("FAC ", [&](CResGFF& gff, CResStruct& top) {
        CResList list;
        ASSERT_TRUE(gff.AddList(&list, &top, "FactionList"));
        ASSERT_EQ(m.SaveFactions(&gff, &list), 1);
        ASSERT_TRUE(gff.AddList(&list, &top, "RepList"));
        ASSERT_EQ(m.SaveReputations(&gff, &list), 1);
    });
}

// Unlike LoadRepute() without arguments, which loads the table, this one reads saved bytes into a
// manager, factions first and cells second. With withCells 0, or when the file has no RepList, the
// manager gets a null list and keeps the matrix of the table.
void LoadRepute(CFactionManager& m, const std::string& bytes, int withCells = 1) {
    CResGFF gff;
    CResStruct top;
    CResList list;
    ASSERT_EQ(gff.LoadGFFFromMemory("FAC ", reinterpret_cast<const uint8_t*>(bytes.data()),
                                    static_cast<uint32_t>(bytes.size())),
              1);
    ASSERT_TRUE(gff.GetTopLevelStruct(&top));
    ASSERT_TRUE(gff.GetList(&list, &top, "FactionList"));
    EXPECT_EQ(m.LoadFactionsFromSaveGame(&gff, &list), 1);
    const int cells = withCells && gff.GetList(&list, &top, "RepList");
    m.LoadReputationsFromSaveGame(&gff, cells ? &list : nullptr);
}

TEST(FactionFile, RoundTripsFactionsAndChangedCells) {
    const TwoDATable table = Repute({
        {"player", "30", "100"},
        {"hostile_1", "0", "100"},
        {"friendly_1", "100", "100"},
    });
    CreatureSandbox sandbox(RulesWithRepute(table));
    LoadRepute();
    CFactionManager& saved = *sandbox.Internal()->m_pFactionManager;
    saved.LoadFactions(0);
    saved.LoadReputations();
    saved.GetFaction(2)->m_nParentFactionId = 7;
    saved.GetFaction(2)->m_nGlobal = 0;
    saved.SetNPCFactionReputation(2, 1, 55);
    // A cell of 100 is normally left out of the file. This one has to be written, because the
    // table says 30 for it and a reader would otherwise fall back to that.
    saved.SetNPCFactionReputation(0, 1, 100);  // a script's 100 over the table's 30
    // An own faction above n is never saved.
    CQVSFaction* own = new CQVSFaction(nullptr);
    own->m_nFactionId = saved.RegisterFaction(own, 0);
    ASSERT_EQ(own->m_nFactionId, 3);
    ASSERT_EQ(saved.GetNumNPCFactions(), 2);

    std::vector<Cell> cells = SavedCells(saved);
    for (const Cell& cell : cells) {
        EXPECT_NE(cell.toward, 0u);
        EXPECT_TRUE(cell.value != 100 || (cell.of == 0 && cell.toward == 1)) << cell.of << "," << cell.toward;
    }
    const std::string bytes = SaveRepute(saved);
    ASSERT_FALSE(bytes.empty());

    // A second manager filled from the bytes alone, while the sandbox still supplies the table. It
    // must end up with three factions and not four, since faction 3 was not written.
    CFactionManager loaded;
    LoadRepute(loaded, bytes);
    ASSERT_EQ(loaded.GetNumFactions(), 3);
    EXPECT_EQ(loaded.GetNumNPCFactions(), 2);
    EXPECT_EQ(loaded.m_pFriendly1, loaded.GetFaction(2));
    EXPECT_EQ(loaded.GetFaction(2)->m_nParentFactionId, 7);
    EXPECT_EQ(loaded.GetFaction(2)->m_nGlobal, 0);
    EXPECT_EQ(loaded.GetNPCFactionReputation(1, 2), 55);
    EXPECT_EQ(loaded.GetNPCFactionReputation(1, 0), 100) << "the script's 100 survives the save";
    EXPECT_EQ(loaded.GetNPCFactionReputation(1, 1), 0);
    EXPECT_EQ(SaveRepute(loaded), bytes) << "saving again gives the same file";
}

TEST(FactionFile, TableRowsBeyondTheFileAndAFileWithoutCells) {
    TwoDATable five = Repute({
        {"player", "1", "2", "3", "4"},
        {"a", "5", "6", "7", "8"},
        {"b", "9", "10", "11", "12"},
        {"hostile_2", "13", "14", "15", "16"},
        {"insane", "17", "18", "19", "20"},
    });
    CreatureSandbox sandbox(RulesWithRepute(five));
    LoadRepute();
    // A file made by hand with ids 0 to 2 and no RepList. The parent is left out everywhere and
    // FactionGlobal almost everywhere, so the checks below see the values the reader falls back
    // to.
    const std::string threeFactions = qeltest::WriteGffBytes("FAC ", [](CResGFF& gff, CResStruct& top) {
        CResList list;
        ASSERT_TRUE(gff.AddList(&list, &top, "FactionList"));
        for (uint32_t id = 0; id < 3; ++id) {
            CResStruct element;
            ASSERT_TRUE(gff.AddListElement(&element, &list, id));
            gff.WriteFieldCQelString(&element, CQelString(("saved" + std::to_string(id)).c_str()), "FactionName");
            if (id == 1) {
                gff.WriteFieldDWORD(&element, 1, "FactionGlobal");  // not a WORD: reads 1
            }
        }
    });
    CFactionManager m;
    LoadRepute(m, threeFactions, 0);
    // Ids 0 to 2 come from the file and keep their saved names. The table has five rows, so its
    // rows 3 and 4 supply the remaining two factions.
    ASSERT_EQ(m.GetNumFactions(), 5);
    EXPECT_STREQ(m.GetFaction(2)->m_sName.CStr(), "saved2");
    EXPECT_EQ(m.GetFaction(2)->m_nParentFactionId, 0) << "a missing parent reads 0";
    EXPECT_EQ(m.GetFaction(1)->m_nGlobal, 1);
    EXPECT_STREQ(m.GetFaction(3)->m_sName.CStr(), "hostile_2");
    EXPECT_EQ(m.m_pInsane, m.GetFaction(4));
    // Row 3, column 4 of the table is the last cell of the hostile_2 row, 16.
    EXPECT_EQ(m.GetNPCFactionReputation(4, 3), 16) << "without a cell list the table's matrix stands";
}

}  // namespace
