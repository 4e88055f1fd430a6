/*
 * Checks how C2DA tables load through the resource manager, how they share and demand the resource
 * behind them, and what they log about a faulty file. The fixture writes small tables into the
 * override folder and then adds that folder to the manager. The tests build a C2DA from a name,
 * load it with Load2DArray, read cells, and then look at the demand count on m_pRes or at the text
 * the warnings log has gained.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "C2DA.h"
#include "TwoDAWriter.h"
#include "WarningsLog.h"
#include "test_CQelResManFixture.h"

namespace {

class C2DAResManTest : public qeltest::ResManTest {
protected:
    void SetUp() override {
        qeltest::ResManTest::SetUp();
        // The cost "017" tells the two formats apart: read from the text file it gives 17, from
        // the binary file 15, which is 017 taken as octal.
        qeltest::TwoDATable table;
        table.columns = {"Label", "Cost"};
        table.rowLabels = {"0", "1"};
        table.cells = {{"Sword", "10"}, {"Axe", "017"}};
        Write("override/text.2da", qeltest::WriteTwoDAText(table));
        Write("override/bin.2da", qeltest::WriteTwoDABinary(table));
        Write("override/badversion.2da", "2DA V9.9\nA\nr 1\n");
        Write("override/short.2da", "2DA");
        // The files are written before the folder is added; a test that writes more files
        // afterwards adds the folder again.
        ASSERT_EQ(m_man->AddResourceDirectory(CQelString("OVERRIDE:")), 1);
    }
};

TEST_F(C2DAResManTest, TextTablesGiveTheirDemandBackAndBinaryTablesKeepIt) {
    struct Case {
        const char* name;
        int cost;
        uint16_t demandsWhileLoaded;
    };
    // "TEXT" is upper case while the file is text.2da, so the lookup must ignore case. A loaded
    // text table leaves no demand on its resource, a binary one keeps one until it is unloaded.
    const Case cases[] = {{"TEXT", 17, 0}, {"bin", 15, 1}};
    for (const Case& c : cases) {
        C2DA table{CResRef(c.name)};
        ASSERT_EQ(table.Load2DArray(), 1) << c.name;
        CQelString label;
        EXPECT_EQ(table.GetCQelStringEntry("0", "label", &label), 1) << c.name;
        EXPECT_STREQ(label.CStr(), "Sword") << c.name;
        int cost = 0;
        EXPECT_EQ(table.GetINTEntry(1, "Cost", &cost), 1) << c.name;
        EXPECT_EQ(cost, c.cost) << c.name;
        EXPECT_EQ(table.m_pRes->GetDemands(), c.demandsWhileLoaded) << c.name;

        // A second table of the same name shares the resource object.
        C2DA again{CResRef(c.name)};
        EXPECT_EQ(again.m_pRes, table.m_pRes) << c.name;
        ASSERT_EQ(again.Load2DArray(), 1) << c.name;
        // Each loaded binary table holds its own demand, so two of them make 2, while two text
        // tables still make 0. Both must unload before the count is back at 0.
        EXPECT_EQ(table.m_pRes->GetDemands(), 2 * c.demandsWhileLoaded) << c.name;
        again.Unload2DArray();
        table.Unload2DArray();
        EXPECT_EQ(table.m_pRes->GetDemands(), 0) << c.name;
        EXPECT_EQ(table.GetINTEntry(1, "Cost", &cost), 0) << c.name;
    }
}

TEST_F(C2DAResManTest, MissingOrRefusedResourcesDoNotLoad) {
    for (const char* name : {"nosuch", "badversion", "short"}) {
        C2DA table{CResRef(name)};
        EXPECT_EQ(table.Load2DArray(), 0) << name;
        EXPECT_EQ(table.IsLoaded(), 0) << name;
        EXPECT_EQ(table.m_pRes->GetDemands(), 0) << name;
        // Starts at -1 so that the 0 expected below shows that the failed read itself overwrote
        // the value.
        int value = -1;
        EXPECT_EQ(table.GetINTEntry(0, 0, &value), 0) << name;
        EXPECT_EQ(value, 0) << name;
    }
}

// A table the game cannot read as it is gets one line in the warnings log
// naming the file, the place in it and what is wrong; a good table none.
TEST_F(C2DAResManTest, ABadTableIsNamedWithThePlaceAndTheFault) {
    qeltest::TwoDATable good = qeltest::NumberedTable({"Label", "Race", "Hitdice"},
                                                      {{"Human", "6", "8"}, {"Droid", "2", "10"}, {"Alien", "1", "6"}});
    const std::string text = qeltest::WriteTwoDAText(good);
    qeltest::TwoDATable shortRow = good;
    // Row 1 loses its last cell, so it has 2 of 3 and the gap is in hitdice.
    shortRow.cells[1].pop_back();
    const std::string binary = qeltest::WriteTwoDABinary(good);
    // The byte places follow from the files: "2DA V2.0" is 8 bytes long, so missing column labels
    // are reported at byte 8, and a text without its last byte is reported at its shortened
    // length. Faults with loads 1 still leave a usable table; those with loads 0 make Load2DArray
    // fail.
    const struct Case {
        const char* name;
        std::string bytes;
        int loads;
        const char* column;  // read as a number in row 0 after the load, or null
        std::string logged;  // how the log's line begins after "Warning: ", or "" for none
    } cases[] = {
        {"good", text, 1, "race", ""},
        {"appearance", text.substr(0, 50), 1, nullptr,
         "In the game data file \"appearance.2da\" at row 1, column \"race\": the row has 1 of the 3 cells the "
         "column labels call for (a missing column, or the file is cut short); the missing cells read as the "
         "table's default"},
        {"missingcell", qeltest::WriteTwoDAText(shortRow), 1, nullptr,
         "In the game data file \"missingcell.2da\" at row 1, column \"hitdice\": the row has 2 of the 3 cells"},
        {"noline", text.substr(0, text.size() - 1), 1, nullptr,
         "In the game data file \"noline.2da\" at byte " + std::to_string(text.size() - 1) +
             ": the file ends inside a line (it may be cut short)"},
        {"textcell", text, 1, "label",
         "In the game data file \"textcell.2da\" at row 0, column \"label\": the cell holds \"Human\" where the game "
         "reads a number; it reads as 0"},
        {"header", "2DA V3.0\nA B\n", 0, nullptr,
         "In the game data file \"header.2da\" at byte 0: it does not begin with \"2DA V2.0\""},
        {"nocolumns", "2DA V2.0\n\n", 0, nullptr,
         "In the game data file \"nocolumns.2da\" at byte 8: it has no column labels"},
        {"cutbinary", binary.substr(0, 30), 0, nullptr,
         "In the game data file \"cutbinary.2da\" at byte 8: its column labels, row labels or cell offsets run "
         "past the end of the file"},
    };
    for (const auto& c : cases)
        Write(std::string("override/") + c.name + ".2da", c.bytes);
    // SetUp added this folder before these files existed, so it is added again to make them
    // findable.
    ASSERT_EQ(m_man->AddResourceDirectory(CQelString("OVERRIDE:")), 1);
    for (const auto& c : cases) {
        const std::string before = qeltest::ReadWarningsLog();
        C2DA table{CResRef(c.name)};
        EXPECT_EQ(table.Load2DArray(), c.loads) << c.name;
        int value = -1;
        if (c.column != nullptr)
            table.GetINTEntry(0, CQelString(c.column), &value);
        // Read again: the file is named once.
        if (c.column != nullptr)
            table.GetINTEntry(1, CQelString(c.column), &value);
        // The log grows from row to row, so cutting off its earlier length leaves what this one
        // table added.
        const std::string added = qeltest::ReadWarningsLog().substr(before.size());
        if (c.logged.empty()) {
            EXPECT_EQ(added, "") << c.name;
            continue;
        }
        // Searching backwards from position 0 makes this a prefix test: the result is 0 when the
        // line starts with the expected text and npos otherwise.
        EXPECT_EQ(added.rfind(std::string("Warning: ") + c.logged, 0), 0u) << c.name << ": " << added;
        EXPECT_NE(added.find("(libsource/qelresman/C2DA.cpp, line "), std::string::npos) << added;
        EXPECT_EQ(std::count(added.begin(), added.end(), '\n'), 1) << c.name << ": " << added;
    }
}

}  // namespace
