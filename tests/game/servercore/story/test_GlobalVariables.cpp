/*
 * Exercises a table of named script variables through declaration, typed access, saving and
 * loading. A catalogue 2DA declares names with a type, Save writes the names and values into a
 * GLOBALVARS resource, and Load matches them back by name. The fixture gives each step a numbered
 * folder behind its own alias and mounts it just for the read, so one step's files cannot answer
 * for another's. The later tests feed Load a damaged resource and read numbers through a handle
 * that the caller keeps between calls.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CQVGlobalVariableTable.h"
#include "CResGFF.h"
#include "CResRef.h"
#include "GffWriter.h"
#include "TwoDAWriter.h"
#include "test_CQelResManFixture.h"

namespace {

using Table = CQVGlobalVariableTable;

// A catalogue 2DA of (name, type) rows.
std::string Catalogue(const std::vector<std::pair<std::string, std::string>>& rows) {
    // Row labels are the running index; the cells carry the name and type as given, so a test can
    // pass bad types and duplicates through unchanged.
    qeltest::TwoDATable table;
    table.columns = {"Name", "Type"};
    for (size_t i = 0; i < rows.size(); ++i) {
        table.rowLabels.push_back(std::to_string(i));
        table.cells.push_back({rows[i].first, rows[i].second});
    }
    return qeltest::WriteTwoDAText(table);
}

class GlobalVariablesTest : public qeltest::ResManTest {
protected:
    void SetUp() override {
        qeltest::ResManTest::SetUp();
        m_table = new Table();
    }
    void TearDown() override {
        // The table goes before the base fixture is torn down, the reverse of the order in SetUp.
        delete m_table;
        qeltest::ResManTest::TearDown();
    }
    // Writes the catalogue into the next fresh folder and reads it.
    void ReadCatalogue(Table& table, const std::vector<std::pair<std::string, std::string>>& rows) {
        const std::string folder = NextFolder();
        // NextFolder has already raised the counter, so the first call pairs folder dir0 with
        // globalcat1. A new resource name per call keeps a second catalogue in the same test from
        // being mistaken for the first.
        const std::string name = "globalcat" + std::to_string(m_nFolders);
        Write(folder + "/" + name + ".2da", Catalogue(rows));
        ASSERT_EQ(m_man->AddResourceDirectory(CQelString(Alias(folder).c_str())), 1);
        table.ReadCatalogue(CResRef(name.c_str()));
        // The folder is unmounted once the rows are read; the table has to keep whatever it needs
        // from them.
        m_man->RemoveResourceDirectory(CQelString(Alias(folder).c_str()));
    }
    // Writes the table as a save would and returns the folder's alias.
    std::string SaveTable(Table& table) {
        const std::string folder = NextFolder();
        // Writing a placeholder file brings the folder into being before Save is pointed at it.
        EXPECT_TRUE(Root().WriteFile(folder + "/.keep", ""));
        EXPECT_EQ(table.Save(CQelString((Alias(folder) + "").c_str())), 1);
        return Alias(folder);
    }
    // Reads GLOBALVARS of the folder into the table as a load would.
    int LoadTable(Table& table, const std::string& alias) {
        PVXPathCase::Clear();
        EXPECT_EQ(m_man->AddResourceDirectory(CQelString(alias.c_str())), 1);
        const int read = table.Load();
        // Unmounting at once lets a test load from several folders in turn, each with its own
        // GLOBALVARS or none.
        m_man->RemoveResourceDirectory(CQelString(alias.c_str()));
        return read;
    }
    // The length of each value field of the saved table.
    std::vector<uint32_t> SavedLengths(const std::string& alias) {
        PVXPathCase::Clear();
        EXPECT_EQ(m_man->AddResourceDirectory(CQelString(alias.c_str())), 1);
        std::vector<uint32_t> lengths;
        {
            // The inner scope destroys the reader before its folder is unmounted below.
            CResGFF gff(0, "GVT ", CResRef("GLOBALVARS"));
            CResStruct top;
            EXPECT_TRUE(gff.m_bLoaded && gff.GetTopLevelStruct(&top));
            for (const char* field : {"ValBoolean", "ValNumber", "ValLocation"}) {
                // The bytes read are ignored and just the reported length is kept, so sharing one
                // static buffer between calls does no harm. It must stay larger than the biggest
                // field expected, 2400 bytes.
                static unsigned char buffer[4096];
                int found = 0;
                uint32_t length = 0;
                gff.ReadFieldVOID(&top, buffer, sizeof(buffer), field, found, nullptr, &length);
                // A missing field is reported as 0xFFFFFFFF, which keeps it apart from a field
                // that is present with length 0.
                lengths.push_back(found ? length : 0xFFFFFFFFu);
            }
        }
        m_man->RemoveResourceDirectory(CQelString(alias.c_str()));
        return lengths;
    }
    // A fresh folder holding bytes as its GLOBALVARS (nothing when empty).
    std::string FolderWith(const std::string& bytes) {
        const std::string folder = NextFolder();
        // With empty input the folder must still exist for mounting, so it gets a placeholder file
        // instead of a GLOBALVARS.
        EXPECT_TRUE(Root().WriteFile(folder + (bytes.empty() ? "/.keep" : "/globalvars.res"), bytes));
        return Alias(folder);
    }
    std::string NextFolder() { return "dir" + std::to_string(m_nFolders++); }
    std::string Alias(const std::string& folder) {
        // Dropping the three letters of "dir" turns dir12 into D12; callers get it back with a
        // colon, as D12:, ready to use as a path prefix.
        const std::string alias = "D" + folder.substr(3);
        // The base class name is spelled out because this class's own Alias hides the inherited
        // one.
        ResManTest::Alias(alias.c_str(), Root().Join(folder).c_str());
        return alias + ":";
    }

    Table* m_table = nullptr;
    int m_nFolders = 0;
};

TEST_F(GlobalVariablesTest, NamesHashByTheirUpperCaseCrcAndAreOneVariableInAnyCase) {
    for (const char* name : {"abc", "ABC", "aBc"}) {
        EXPECT_EQ(m_table->Hash(CQelString(name)), 2059) << name;
    }
    // The expected slot is the remainder by kNumSlots, so changing the number of slots changes the
    // 2059 used throughout this test.
    EXPECT_EQ(0x5CC2DA5Au % Table::kNumSlots, 2059u);
    ASSERT_EQ(m_table->Declare("abc", Table::TYPE_NUMBER), 1);
    // The table was empty, so the name sits in its home slot and the index equals the hash.
    EXPECT_EQ(m_table->FindIdentifierIndex(CQelString("ABC")), 2059);
    EXPECT_EQ(m_table->SetValueNumber(CQelString("AbC"), -7), 1);
    char value = 0;
    EXPECT_EQ(m_table->GetValueNumber(CQelString("abc"), value), 1);
    // Numbers travel as plain char, so this holds where char is signed; an unsigned char would
    // read back as 249.
    EXPECT_EQ(value, -7);
    // A name whose home slot is taken walks on to the next free slot.
    const int slot = m_table->AddIdentifier(CQelString("xyz"), Table::TYPE_BOOLEAN, 0);
    EXPECT_GE(slot, 0);
    EXPECT_EQ(m_table->FindIdentifierIndex(CQelString("XYZ")), slot);
    EXPECT_EQ(m_table->FindIdentifierIndex(CQelString("nothing")), -1);
}

// A catalogue row that cannot be used is passed over without stopping the read, so good rows after
// it still count. Each kind of bad row is placed among good ones to show this.
TEST_F(GlobalVariablesTest, CatalogueSkipsLongDuplicateUnknownAndSurplusRows) {
    std::vector<std::pair<std::string, std::string>> rows;
    // Rows b0 to b900 make 901 booleans for 900 places, so b900 alone is refused.
    for (int i = 0; i < 901; ++i) {
        rows.push_back({"b" + std::to_string(i), "boolean"});
    }
    // The limit on a name is 21 characters: this row of 22 is dropped and the next one, at 21, is
    // kept.
    rows.push_back({std::string(22, 'l'), "NUMBER"});
    rows.push_back({std::string(21, 'm'), "NUMBER"});
    rows.push_back({"kind", "BOOL"});
    rows.push_back({"Twice", "STRING"});
    // Names ignore case, so this repeats the row above. The first declaration wins, and the name
    // stays a string.
    rows.push_back({"TWICE", "NUMBER"});
    rows.push_back({"", "NUMBER"});
    ReadCatalogue(*m_table, rows);

    EXPECT_EQ(m_table->GetCount(Table::TYPE_BOOLEAN), 900);
    // Any non-zero value is stored as 1, which is why 5 reads back as 1 below.
    EXPECT_EQ(m_table->SetValueBoolean(CQelString("b899"), 5), 1);
    int flag = 0;
    EXPECT_EQ(m_table->GetValueBoolean(CQelString("B899"), flag), 1);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(m_table->SetValueBoolean(CQelString("b900"), 1), 0);
    // Starting from 7 shows that a failed boolean read writes 0 to its output rather than leaving
    // it.
    flag = 7;
    EXPECT_EQ(m_table->GetValueBoolean(CQelString("b900"), flag), 0);
    EXPECT_EQ(flag, 0);

    EXPECT_EQ(m_table->FindIdentifierIndex(CQelString(std::string(22, 'l').c_str())), -1);
    EXPECT_GE(m_table->FindIdentifierIndex(CQelString(std::string(21, 'm').c_str())), 0);
    EXPECT_EQ(m_table->FindIdentifierIndex(CQelString("kind")), -1);
    // Of the four NUMBER rows, the long name, the duplicate and the empty name are refused, which
    // leaves one.
    EXPECT_EQ(m_table->GetCount(Table::TYPE_NUMBER), 1);
    EXPECT_EQ(m_table->GetCount(Table::TYPE_STRING), 1);

    // A getter of another type yields 0 or leaves its output alone.
    char number = 9;
    EXPECT_EQ(m_table->GetValueNumber(CQelString("twice"), number), 0);
    EXPECT_EQ(number, 0);
    // Unlike the boolean and number getters, those for locations and strings leave the output
    // untouched on failure, so both outputs are filled beforehand.
    CScriptLocation where;
    where.m_vPosition = Vector(1.0f, 2.0f, 3.0f);
    EXPECT_EQ(m_table->GetValueLocation(CQelString("unknown"), where), 0);
    EXPECT_EQ(where.m_vPosition.y, 2.0f);
    CQelString text("kept");
    EXPECT_EQ(m_table->GetValueString(CQelString("b1"), text), 0);
    EXPECT_STREQ(text.CStr(), "kept");
}

TEST_F(GlobalVariablesTest, SavedValueFieldsHaveTheirFixedSizes) {
    struct Case {
        int booleans;
        uint32_t booleanBytes;
    };
    // Booleans are packed eight to a byte with one byte added: n / 8 + 1 gives 1 for 0, 2 for 8
    // and 113 for 900. Numbers take a byte apiece, hence 2. The location field stays at 2400 bytes
    // even though no location is declared here.
    for (const Case& c : {Case{0, 1}, Case{8, 2}, Case{900, 113}}) {
        Table table;
        for (int i = 0; i < c.booleans; ++i) {
            table.Declare(("b" + std::to_string(i)).c_str(), Table::TYPE_BOOLEAN);
        }
        table.Declare("n0", Table::TYPE_NUMBER);
        table.Declare("n1", Table::TYPE_NUMBER);
        const std::vector<uint32_t> lengths = SavedLengths(SaveTable(table));
        ASSERT_EQ(lengths.size(), 3u);
        EXPECT_EQ(lengths[0], c.booleanBytes) << c.booleans;
        EXPECT_EQ(lengths[1], 2u) << c.booleans;
        EXPECT_EQ(lengths[2], 2400u) << c.booleans;
    }
}

TEST_F(GlobalVariablesTest, SavedTableRestoresByNameUnderAReorderedCatalogue) {
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"Flag_A", "BOOLEAN"}, {"Flag_B", "BOOLEAN"}, {"Count", "NUMBER"},
        {"Home", "LOCATION"},  {"Title", "STRING"},   {"Other", "NUMBER"}};
    ReadCatalogue(*m_table, rows);
    m_table->SetValueBoolean(CQelString("flag_b"), 1);
    m_table->SetValueNumber(CQelString("count"), -100);
    m_table->SetValueNumber(CQelString("other"), 42);
    CScriptLocation home;
    home.m_vPosition = Vector(1.5f, -2.0f, 3.0f);
    home.m_vOrientation = Vector(0.0f, 1.0f, 0.0f);
    m_table->SetValueLocation(CQelString("home"), home);
    m_table->SetValueString(CQelString("title"), CQelString("Captain"));
    const std::string saved = SaveTable(*m_table);

    // The new game's catalogue has other rows in another order and a new name.
    Table loaded;
    // Count was the first number and Other the second when saved; here Added comes first and Count
    // third. Restoring by position would hand Added the -100, so the checks below pass only if
    // names are matched.
    ReadCatalogue(loaded, {{"Added", "NUMBER"}, {"Title", "STRING"}, {"Other", "NUMBER"}, {"Count", "NUMBER"},
                           {"Home", "LOCATION"}, {"Flag_B", "BOOLEAN"}, {"Flag_A", "BOOLEAN"}});
    // Given a value before the load because the saved table does not know this name: loading must
    // reset it to 0, not leave 5.
    loaded.SetValueNumber(CQelString("added"), 5);
    ASSERT_EQ(LoadTable(loaded, saved), 1);
    int flag = 0;
    loaded.GetValueBoolean(CQelString("flag_b"), flag);
    EXPECT_EQ(flag, 1);
    // The variable still holds 1 from the read above, so the 0 proves that the getter wrote it.
    loaded.GetValueBoolean(CQelString("flag_a"), flag);
    EXPECT_EQ(flag, 0);
    char number = 0;
    loaded.GetValueNumber(CQelString("count"), number);
    EXPECT_EQ(number, -100);
    loaded.GetValueNumber(CQelString("other"), number);
    EXPECT_EQ(number, 42);
    loaded.GetValueNumber(CQelString("added"), number);
    EXPECT_EQ(number, 0);
    CScriptLocation where;
    loaded.GetValueLocation(CQelString("HOME"), where);
    EXPECT_EQ(where.m_vPosition.x, 1.5f);
    EXPECT_EQ(where.m_vPosition.y, -2.0f);
    EXPECT_EQ(where.m_vOrientation.y, 1.0f);
    CQelString title;
    loaded.GetValueString(CQelString("title"), title);
    EXPECT_STREQ(title.CStr(), "Captain");

    // Without a saved table nothing changes.
    loaded.SetValueNumber(CQelString("count"), 3);
    // Load returns 0 when it finds no table, and in that case it skips the reset seen with Added:
    // Count keeps its 3.
    EXPECT_EQ(LoadTable(loaded, FolderWith("")), 0);
    loaded.GetValueNumber(CQelString("count"), number);
    EXPECT_EQ(number, 3);
}

TEST_F(GlobalVariablesTest, HostileSavedTablesAreReadWithinTheirBuffers) {
    // These names are declared and given values before the load, so a value left over from before
    // can be told from one that was reset.
    ReadCatalogue(*m_table, {{"s5", "STRING"}, {"Count", "NUMBER"}, {"Flag", "BOOLEAN"}});
    m_table->SetValueString(CQelString("s5"), CQelString("before"));
    m_table->SetValueBoolean(CQelString("flag"), 1);
    const std::string bytes = qeltest::WriteGffBytes("GVT ", [](CResGFF& gff, CResStruct& top) {
        CResList names;
        // Seven strings for five places: the sixth and seventh hold no value.
        gff.AddList(&names, &top, "CatString");
        for (int i = 0; i < 7; ++i) {
            CResStruct element;
            gff.AddListElement(&element, &names, 0);
            gff.WriteFieldCQelString(&element, CQelString(("s" + std::to_string(i)).c_str()), "Name");
        }
        CResList values;
        gff.AddList(&values, &top, "ValString");
        for (int i = 0; i < 7; ++i) {
            CResStruct element;
            gff.AddListElement(&element, &values, 0);
            gff.WriteFieldCQelString(&element, CQelString(("v" + std::to_string(i)).c_str()), "String");
        }
        // A long name, a name saved under another type, an empty name and a
        // value field shorter than the list.
        gff.AddList(&names, &top, "CatNumber");
        // The position in this list selects the byte in ValNumber, so a skipped name still uses up
        // its place. Flag is already a boolean here and must not be turned into a number.
        for (const char* name : {"a_name_of_twenty_two_c", "Flag", "", "Count", "Fresh"}) {
            CResStruct element;
            gff.AddListElement(&element, &names, 0);
            gff.WriteFieldCQelString(&element, CQelString(name), "Name");
        }
        // 0xF6 is 246, or -10 as a signed byte, and belongs to Count at index 3. Fresh at index 4
        // has no byte left.
        const unsigned char numbers[4] = {1, 2, 3, 0xF6};
        gff.WriteFieldVOID(&top, numbers, sizeof(numbers), "ValNumber");
        gff.AddList(&names, &top, "CatBoolean");
        // A boolean list with no "ValBoolean" pairs with nothing.
        for (int i = 0; i < 3; ++i) {
            CResStruct element;
            gff.AddListElement(&element, &names, 0);
            gff.WriteFieldCQelString(&element, CQelString("Flag"), "Name");
        }
        // The initializer sets the first byte to 0xFF and the rest to 0. At 3000 bytes the field
        // is longer than the 2400 that Save writes.
        const unsigned char huge[3000] = {0xFF};
        gff.WriteFieldVOID(&top, huge, sizeof(huge), "ValLocation");
    });
    ASSERT_FALSE(bytes.empty());
    // Faulty lists do not make the load fail: it returns 1 and keeps the entries it can use.
    ASSERT_EQ(LoadTable(*m_table, FolderWith(bytes)), 1);
    CQelString text;
    // s5 is the sixth element, so it receives neither v5 nor its earlier text "before".
    m_table->GetValueString(CQelString("s5"), text);
    EXPECT_STREQ(text.CStr(), "");
    EXPECT_EQ(m_table->FindIdentifierIndex(CQelString("s6")), -1);
    m_table->GetValueString(CQelString("s0"), text);
    EXPECT_STREQ(text.CStr(), "v0");
    EXPECT_EQ(m_table->GetCount(Table::TYPE_STRING), 5);
    EXPECT_EQ(m_table->FindIdentifierIndex(CQelString("a_name_of_twenty_two_c")), -1);
    char number = 0;
    m_table->GetValueNumber(CQelString("count"), number);
    EXPECT_EQ(number, -10);  // element 3 pairs with byte 3, gaps and all
    m_table->GetValueNumber(CQelString("fresh"), number);
    EXPECT_EQ(number, 0);  // past the stored bytes
    // Both the variable here and the stored flag were 1 before, so a 0 shows that the load reset
    // the flag despite the missing ValBoolean.
    int flag = 1;
    m_table->GetValueBoolean(CQelString("flag"), flag);
    EXPECT_EQ(flag, 0);
}

// A number read through a handle follows the value, a name declared after
// the handle was first used, and another table the handle is used with; a
// name of another type reads as absent.
TEST_F(GlobalVariablesTest, NumberHandlesFollowValuesDeclarationsAndTables) {
    Table first;
    Table second;
    ASSERT_TRUE(first.Declare(CQelString("Flag"), CQelString("Boolean")));
    // The stamp and index together form the handle. The caller owns both, starts them at 0 and -1,
    // and passes them to each read so the table can update them.
    uint64_t stamp = 0;
    int index = -1;
    char value = 7;
    EXPECT_EQ(first.GetValueNumber(CQelString("Level"), stamp, index, value), 0) << "not declared yet";
    EXPECT_EQ(value, 0);
    EXPECT_EQ(first.GetValueNumber(CQelString("Flag"), stamp, index, value), 0) << "a boolean";
    // The handle last served Flag, so the stamp returns to its starting value before the handle is
    // used for Level again.
    stamp = 0;
    // Filler takes the first number place, which pushes Level to the second. In the other table
    // Level is the first, so an index carried across would pick the wrong value.
    ASSERT_TRUE(first.Declare(CQelString("Filler"), CQelString("Number")));
    ASSERT_TRUE(first.Declare(CQelString("Level"), CQelString("Number")));
    ASSERT_TRUE(first.SetValueNumber(CQelString("Level"), 9));
    EXPECT_EQ(first.GetValueNumber(CQelString("LEVEL"), stamp, index, value), 1);
    EXPECT_EQ(value, 9);
    // Nothing is declared between these two reads; the value alone changes, and the handle must
    // not return the old 9.
    ASSERT_TRUE(first.SetValueNumber(CQelString("Level"), -4));
    EXPECT_EQ(first.GetValueNumber(CQelString("Level"), stamp, index, value), 1);
    EXPECT_EQ(value, -4);
    // The second table holds the name at another value index.
    ASSERT_TRUE(second.Declare(CQelString("Level"), CQelString("Number")));
    ASSERT_TRUE(second.SetValueNumber(CQelString("Level"), 3));
    EXPECT_EQ(second.GetValueNumber(CQelString("Level"), stamp, index, value), 1);
    EXPECT_EQ(value, 3);
    // Going back to the first table must resolve the name again, since the handle was last used
    // with the second.
    EXPECT_EQ(first.GetValueNumber(CQelString("Level"), stamp, index, value), 1);
    EXPECT_EQ(value, -4);
}

}  // namespace
