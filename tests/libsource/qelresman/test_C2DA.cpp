#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "C2DA.h"
#include "TwoDAWriter.h"

namespace {

using qeltest::TwoDATable;

// Keeps the resource bytes alive as long as the table (the binary form reads them in place).
struct Loaded {
    std::string bytes;
    C2DA table;
    int result = 0;
    explicit Loaded(std::string data) : bytes(std::move(data)) {
        result = table.Load2DArrayFromMemory(bytes.data(), static_cast<uint32_t>(bytes.size()));
    }
};

TEST(C2DA, DefaultLineFormsSetTheDefaultAndNeverTheHeader) {
    const char* lines[] = {"DEFAULT: 5",  "default: 5", "DEFAULT :5",
                           "Default : 5", "DEFAULT 5",  "dEfAuLt\t:5"};
    for (const char* line : lines) {
        Loaded t(std::string("2DA V2.0\n\n") + line + "\r\n\n  ColA colB\nrow0 1\n");
        ASSERT_EQ(t.result, 1) << line;
        EXPECT_EQ(t.table.GetNumColumns(), 2) << line;
        EXPECT_EQ(t.table.GetNumRows(), 1) << line;
        EXPECT_EQ(t.table.GetColumnIndex("cola"), 0) << line;
        int value = -1;
        EXPECT_EQ(t.table.GetINTEntry("nosuchrow", "cola", &value), 0) << line;
        EXPECT_EQ(value, 5) << line;
        CQelString text;
        EXPECT_EQ(t.table.GetCQelStringEntry(0, 7, &text), 0) << line;
        EXPECT_STREQ(text.CStr(), "5") << line;
        float f = -1;
        EXPECT_EQ(t.table.GetFLOATEntry(3, 0, &f), 0) << line;
        EXPECT_EQ(f, 5.0f) << line;
        // The short row's missing cell holds the default.
        EXPECT_EQ(t.table.GetINTEntry(0, 1, &value), 1) << line;
        EXPECT_EQ(value, 5) << line;
    }
}

TEST(C2DA, ShortRowsAndEmptyCells) {
    struct Case {
        const char* defaultLine;
        int column;
        int value;
        int result;
    };
    const Case cases[] = {
        {"", 0, 7, 1},
        {"", 1, 0, 0},
        {"", 2, 0, 0},
        {"DEFAULT: 5\n", 0, 7, 1},
        {"DEFAULT: 5\n", 1, 0, 0},
        {"DEFAULT: 5\n", 2, 5, 1},
    };
    for (const Case& c : cases) {
        Loaded t(std::string("2DA V2.0\n") + c.defaultLine + "a b c\nr 7 **** \n");
        ASSERT_EQ(t.result, 1);
        int value = -1;
        EXPECT_EQ(t.table.GetINTEntry(0, c.column, &value), c.result) << c.defaultLine << c.column;
        EXPECT_EQ(value, c.value) << c.defaultLine << c.column;
    }
}

// The same cells written in both forms read alike except where the binary
// form's "%i" conversion differs.
TEST(C2DA, CellConversionsInBothForms) {
    struct Case {
        const char* cell;
        int textInt;
        int binaryInt;
        float asFloat;
    };
    const Case cases[] = {
        {"0x1F", 31, 31, 31.0f}, {"0X1f", 31, 31, 31.0f}, {"017", 17, 15, 17.0f}, {"-12", -12, -12, -12.0f},
        {"2.5", 2, 2, 2.5f},     {"abc", 0, 0, 0.0f},     {"0x", 0, 0, 0.0f},     {"1e2", 1, 1, 100.0f},
        {"0xFFFFFFFF", -1, -1, 4294967295.0f},  {"0x7fffffff", 2147483647, 2147483647, 2147483647.0f},
        {"0xg1", 0, 0, 0.0f},    {"0x1f ", 31, 31, 31.0f},
    };
    TwoDATable table;
    table.columns = {"value"};
    for (const Case& c : cases) {
        table.rowLabels.push_back("r" + std::to_string(table.rowLabels.size()));
        table.cells.push_back({c.cell});
    }
    for (int binary = 0; binary < 2; ++binary) {
        Loaded t(binary ? qeltest::WriteTwoDABinary(table) : qeltest::WriteTwoDAText(table));
        ASSERT_EQ(t.result, 1);
        ASSERT_EQ(t.table.GetNumRows(), static_cast<int>(std::size(cases)));
        for (int r = 0; r < t.table.GetNumRows(); ++r) {
            const Case& c = cases[r];
            int i = -1;
            float f = -1;
            CQelString s;
            EXPECT_EQ(t.table.GetINTEntry(r, 0, &i), 1) << c.cell << binary;
            EXPECT_EQ(i, binary ? c.binaryInt : c.textInt) << c.cell << binary;
            EXPECT_EQ(t.table.GetFLOATEntry(r, "VALUE", &f), 1) << c.cell << binary;
            EXPECT_FLOAT_EQ(f, c.asFloat) << c.cell << binary;
            EXPECT_EQ(t.table.GetCQelStringEntry(("R" + std::to_string(r)).c_str(), "value", &s), 1);
            EXPECT_STREQ(s.CStr(), c.cell) << binary;
        }
    }
}

TEST(C2DA, QuotedCellsLongTokensAndLineBreaks) {
    std::string longCell(1000, 'x');
    Loaded t(
        "2DA V2.0\r\n \t\r\nlabel name other\r\r\n"
        "r0 \"two words\" \"\"\r"
        "  \t \n"
        "r1 \"tab\there\" " +
        longCell +
        " ignored extra\n"
        "R0 dup");
    ASSERT_EQ(t.result, 1);
    ASSERT_EQ(t.table.GetNumRows(), 3);
    struct Case {
        int row;
        const char* column;
        const char* text;
        int result;
    };
    const Case cases[] = {
        {0, "label", "two words", 1},
        {0, "name", "", 0},
        {0, "other", "", 0},
        {1, "label", "tab\there", 1},
        {1, "name", longCell.c_str(), 1},
        {1, "OTHER", "ignored", 1},
        {2, "label", "dup", 1},
    };
    for (const Case& c : cases) {
        CQelString s;
        EXPECT_EQ(t.table.GetCQelStringEntry(c.row, c.column, &s), c.result) << c.row << c.column;
        EXPECT_STREQ(s.CStr(), c.text) << c.row << c.column;
    }
    // Labels are matched case-insensitively and the first of two equal labels wins.
    EXPECT_EQ(t.table.GetRowIndex("r0"), 0);
    EXPECT_EQ(t.table.GetRowIndex("R1"), 1);
    EXPECT_EQ(t.table.GetColumnIndex("Other"), 2);
    EXPECT_EQ(t.table.GetColumnIndex("missing"), -1);
}

// Where a cell ends: at a blank, a zero byte or a line break, in any
// line-ending style; a row of a label alone takes the default in every cell.
TEST(C2DA, CellsEndAtBlanksZeroBytesAndLineBreaks) {
    const std::string body = std::string("2DA V2.0\nDEFAULT: dv\nA B\r\n") +
                             std::string("r0 x\0y z\n", 10) +      // a zero ends a cell
                             std::string("r1 x \0\0y\n", 10) +     // a zero after a blank is an empty cell
                             "r2\n"                                // label alone, ended by the break
                             "r3 a b\r\n"
                             "r4 c\r"
                             "r5 \"q q\"\n"
                             "R6 e f";                             // the last line has no break
    Loaded t(body);
    ASSERT_EQ(t.result, 1);
    ASSERT_EQ(t.table.GetNumRows(), 7);
    EXPECT_EQ(t.table.GetColumnIndex("b"), 1);
    const char* expected[7][2] = {{"x", "y"}, {"x", ""},     {"dv", "dv"}, {"a", "b"},
                                  {"c", "dv"}, {"q q", "dv"}, {"e", "f"}};
    const char* labels[7] = {"r0", "r1", "r2", "r3", "r4", "r5", "r6"};
    for (int row = 0; row < 7; ++row) {
        EXPECT_EQ(t.table.GetRowIndex(labels[row]), row);
        for (int column = 0; column < 2; ++column) {
            CQelString text;
            t.table.GetCQelStringEntry(row, column, &text);
            EXPECT_STREQ(text.CStr(), expected[row][column]) << row << " " << column;
        }
    }
}

// Rows read the same wherever their tokens, quotes and breaks fall against
// the 64-byte blocks the reader classifies its copy in: a padding cell moves
// everything after it one byte a turn, over more than two blocks. Plain rows,
// rows with quoted cells, and rows whose quotes the block reader leaves to
// the byte reader (a quote inside a token, one running over its break).
TEST(C2DA, RowsReadTheSameWhereverTheyMeetTheBlocks) {
    // Far more tokens than cells, a token in every other byte: they are
    // left out, and the next row reads as its own.
    std::string many;
    for (int i = 0; i < 300; ++i) {
        many += " t";
    }
    for (int pad = 1; pad <= 140; ++pad) {
        const std::string x(static_cast<size_t>(pad), 'x');
        Loaded t("2DA V2.0\nDEFAULT: dv\nA B C\n"
                 "r0 " + x + " \"two words\" last\n"
                 "R1 \"q\" \"a\tb\" ****\r\n"
                 "r2 y\n"
                 "r3 ab\"c d\" \"e\n"
                 "f\" " + x + "\n"
                 "r4 \"" + x + "\"\t" + x + "z tail extra\n"
                 "r5 " + x + "\n"
                 "r6 " + x + " b c" + many + "\n"
                 "r7 z\n");
        ASSERT_EQ(t.result, 1) << pad;
        ASSERT_EQ(t.table.GetNumRows(), 8) << pad;
        const std::string cells[8][3] = {{x, "two words", "last"}, {"q", "a\tb", ""},   {"y", "dv", "dv"},
                                         {"ab\"c", "d\"", "e\nf"},  {x, x + "z", "tail"}, {x, "dv", "dv"},
                                         {x, "b", "c"},            {"z", "dv", "dv"}};
        for (int row = 0; row < 8; ++row) {
            EXPECT_EQ(t.table.GetRowIndex(("R" + std::to_string(row)).c_str()), row) << pad;
            for (int column = 0; column < 3; ++column) {
                CQelString text;
                t.table.GetCQelStringEntry(row, column, &text);
                EXPECT_EQ(std::string(text.CStr()), cells[row][column]) << pad << " " << row << " " << column;
            }
        }
    }
}

// A cell of control bytes (other than tab and the breaks) and bytes above
// 127 is one cell, whatever its length and wherever it ends: at a blank, a
// break or the end of the bytes.
TEST(C2DA, CellsOfControlAndHighBytesOfEveryLength) {
    const char kMix[] = "a\x01\x1f\x7f\x80\xff!~\x0b";
    for (size_t length = 1; length <= 20; ++length) {
        std::string cell;
        for (size_t i = 0; i < length; ++i) {
            cell += kMix[(i * 5 + length) % (sizeof kMix - 1)];
        }
        for (const char* end : {"", "\n", " x\r\n", "\t"}) {
            Loaded t("2DA V2.0\nA\nr0 " + cell + end);
            ASSERT_EQ(t.result, 1);
            CQelString text;
            EXPECT_EQ(t.table.GetCQelStringEntry(0, 0, &text), 1);
            EXPECT_EQ(std::string(text.CStr()), cell) << length << " " << int(end[0]);
        }
    }
}

TEST(C2DA, FloatByRowLabelAndColumnIndexCountsEmptyCells) {
    TwoDATable table;
    table.columns = {"a", "b"};
    table.rowLabels = {"row"};
    table.cells = {{"1.5", ""}};
    for (int binary = 0; binary < 2; ++binary) {
        Loaded t(binary ? qeltest::WriteTwoDABinary(table) : qeltest::WriteTwoDAText(table));
        ASSERT_EQ(t.result, 1);
        float f = -1;
        EXPECT_EQ(t.table.GetFLOATEntry(0, 1, &f), 0);
        EXPECT_EQ(f, 0.0f);
        EXPECT_EQ(t.table.GetFLOATEntry("row", "b", &f), 0);
        EXPECT_EQ(t.table.GetFLOATEntry(0, "b", &f), 0);
        f = -1;
        EXPECT_EQ(t.table.GetFLOATEntry("row", 1, &f), 1);
        EXPECT_EQ(f, 0.0f);
        EXPECT_EQ(t.table.GetFLOATEntry("row", 0, &f), 1);
        EXPECT_EQ(f, 1.5f);
        EXPECT_EQ(t.table.GetFLOATEntry("row", 2, &f), 0);
        EXPECT_EQ(t.table.GetFLOATEntry("nope", 0, &f), 0);
    }
}

TEST(C2DA, BinaryThreeByTwoReadsEveryCell) {
    TwoDATable table;
    table.columns = {"Label", "Cost", "Name"};
    table.rowLabels = {"0", "1"};
    table.cells = {{"Sword", "10", "blade"}, {"Axe", "", "blade"}};
    Loaded t(qeltest::WriteTwoDABinary(table));
    ASSERT_EQ(t.result, 1);
    ASSERT_EQ(t.table.GetNumColumns(), 3);
    ASSERT_EQ(t.table.GetNumRows(), 2);
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 3; ++c) {
            const std::string& expected = table.cells[r][c];
            CQelString s;
            EXPECT_EQ(t.table.GetCQelStringEntry(r, c, &s), expected.empty() ? 0 : 1) << r << c;
            EXPECT_EQ(s.CStr(), expected) << r << c;
        }
    }
    int cost = -1;
    EXPECT_EQ(t.table.GetINTEntry("0", "COST", &cost), 1);
    EXPECT_EQ(cost, 10);
    EXPECT_EQ(t.table.GetINTEntry(1, "cost", &cost), 0);
    EXPECT_EQ(cost, 0);
    EXPECT_EQ(t.table.GetColumnIndex("name"), 2);
    EXPECT_EQ(t.table.GetRowIndex("1"), 1);
}

// A row or column is found by its label in any case, the first of equal
// labels wins, a label differing in one byte or its length matches nothing,
// and a table loaded again over another finds only its own labels.
TEST(C2DA, LabelsFoundWithoutCaseInBothForms) {
    TwoDATable table;
    table.columns = {"Cost", "Name", "COST", "Name2", "na", "x"};
    table.rowLabels = {"Row_A", "row_b", "ROW_A"};
    table.cells = {{"1", "2", "3", "4", "5", "6"}, {"7"}, {"8"}};
    struct Case {
        const char* label;
        int column;
    };
    const Case cases[] = {{"cost", 0}, {"COST", 0}, {"cOsT", 0}, {"name", 1}, {"NAME2", 3}, {"Na", 4},
                          {"X", 5},    {"nam", -1}, {"name3", -1}, {"", -1}, {"costs", -1}, {"y", -1}};
    for (const std::string& bytes : {qeltest::WriteTwoDAText(table), qeltest::WriteTwoDABinary(table)}) {
        Loaded t(bytes);
        ASSERT_EQ(t.result, 1);
        for (const Case& c : cases) {
            EXPECT_EQ(t.table.GetColumnIndex(c.label), c.column) << c.label;
        }
        for (const Case& c : {Case{"row_a", 0}, Case{"ROW_B", 1}, Case{"row_", -1}, Case{"row_ab", -1}}) {
            EXPECT_EQ(t.table.GetRowIndex(c.label), c.column) << c.label;
        }
        int value = -1;
        EXPECT_EQ(t.table.GetINTEntry("rOW_b", "cOST", &value), 1);
        EXPECT_EQ(value, 7);
        const std::string other = "2DA V2.0\n\nOther Cost\n0 7 8\n";
        ASSERT_EQ(t.table.Load2DArrayFromMemory(other.data(), static_cast<uint32_t>(other.size())), 1);
        EXPECT_EQ(t.table.GetColumnIndex("cost"), 1);
        EXPECT_EQ(t.table.GetColumnIndex("name"), -1);
        EXPECT_EQ(t.table.GetRowIndex("0"), 0);
        EXPECT_EQ(t.table.GetRowIndex("row_a"), -1);
        t.table.Unload2DArray();
        EXPECT_EQ(t.table.GetRowIndex("0"), -1);
        EXPECT_EQ(t.table.GetColumnIndex("cost"), -1);
    }
}

// Labels of every length up to past 16 bytes, each with a twin that differs
// only in its last byte: each is found, in upper case too, at its own index,
// and a third last byte finds none.
TEST(C2DA, LabelsDifferingInTheirLastByteAtEveryLength) {
    TwoDATable table;
    const std::string letters = "abcdefghijklmnopqrstuvw";
    std::vector<std::string> labels;
    for (size_t length = 1; length <= 20; ++length) {
        labels.push_back(letters.substr(0, length - 1) + "x");
        labels.push_back(letters.substr(0, length - 1) + "y");
    }
    table.columns = labels;
    table.rowLabels = labels;
    table.cells = {{"1"}};
    for (const std::string& bytes : {qeltest::WriteTwoDAText(table), qeltest::WriteTwoDABinary(table)}) {
        Loaded t(bytes);
        ASSERT_EQ(t.result, 1);
        for (size_t i = 0; i < labels.size(); ++i) {
            std::string upper = labels[i];
            for (char& ch : upper) {
                ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            }
            std::string other = labels[i];
            other.back() = 'z';
            for (const auto& [text, index] : {std::pair<std::string, int>{labels[i], int(i)}, {upper, int(i)}, {other, -1}}) {
                EXPECT_EQ(t.table.GetColumnIndex(text.c_str()), index) << text;
                EXPECT_EQ(t.table.GetRowIndex(text.c_str()), index) << text;
            }
        }
    }
}

// Tables of many labels, repeated ones among them: every label is found at
// its first index whatever its case, texts no label has are found nowhere,
// and a read of a row out of range gives the default (the binary form has
// none) for any column name.
TEST(C2DA, ManyLabelsFindTheirFirstIndex) {
    TwoDATable table;
    table.hasDefault = true;
    table.defaultValue = "9";
    for (int c = 0; c < 40; ++c) {
        table.columns.push_back("col_" + std::to_string(c));
    }
    table.columns.push_back("COL_3");
    for (int r = 0; r < 300; ++r) {
        table.rowLabels.push_back("row" + std::to_string(r % 250));
        table.cells.push_back({std::to_string(r)});
    }
    struct Read {
        int row;
        const char* column;
        int result;
    };
    const Read reads[] = {{260, "col_0", 1}, {-1, "col_0", 0}, {300, "col_0", 0}, {5, "no_such", 0}, {300, "no_such", 0}};
    for (int binary : {0, 1}) {
        SCOPED_TRACE(binary);
        Loaded t(binary ? qeltest::WriteTwoDABinary(table) : qeltest::WriteTwoDAText(table));
        ASSERT_EQ(t.result, 1);
        ASSERT_EQ(t.table.GetNumRows(), 300);
        for (int c = 0; c < 40; ++c) {
            EXPECT_EQ(t.table.GetColumnIndex(("COL_" + std::to_string(c)).c_str()), c) << c;
        }
        for (int r = 0; r < 250; ++r) {
            EXPECT_EQ(t.table.GetRowIndex(("ROW" + std::to_string(r)).c_str()), r) << r;
        }
        for (const char* missing : {"col_40", "col_", "row250", "row", "", "col_3 "}) {
            EXPECT_EQ(t.table.GetColumnIndex(missing), -1) << missing;
            EXPECT_EQ(t.table.GetRowIndex(missing), -1) << missing;
        }
        for (const Read& read : reads) {
            const std::string cell = read.result ? std::to_string(read.row) : binary ? "" : "9";
            const int expected = std::atoi(cell.c_str());
            int value = -1;
            EXPECT_EQ(t.table.GetINTEntry(read.row, read.column, &value), read.result) << read.row << read.column;
            EXPECT_EQ(value, expected) << read.row << read.column;
            float f = -1;
            EXPECT_EQ(t.table.GetFLOATEntry(read.row, read.column, &f), read.result) << read.row << read.column;
            EXPECT_EQ(f, static_cast<float>(expected)) << read.row << read.column;
            CQelString text;
            EXPECT_EQ(t.table.GetCQelStringEntry(read.row, read.column, &text), read.result) << read.row;
            EXPECT_STREQ(text.CStr(), cell.c_str()) << read.row;
        }
    }
}

// Labels are matched by their first 16 bytes folded to lower case and
// their length, then by their whole text: only the letters A to Z fold
// (not the bytes beside them nor high bytes), and labels that agree in
// their first 16 bytes are told apart by the rest.
TEST(C2DA, LabelsOfEveryLengthAndBytesBesideTheLettersAreTold) {
    TwoDATable table;
    table.columns = {"@x",      "`x",        "[y",          "{y",           "\xC1z",
                     "\xE1z",   "abcdefgh",  "abcdefghi",   "abcdefghijklmno", "abcdefghijklmnop",
                     "abcdefghijklmnopq",      "abcdefghijklmnopr",        "abcdefghijklmnopqrstuvwxyz_0123",
                     "abcdefghijklmnopqrstuvwxyz_0124", "ABCDEFGHIJKLMNOPQ"};
    table.rowLabels = {"0", "1"};
    table.cells = {{"1"}, {"2"}};
    struct Case {
        const char* label;
        int column;
    };
    const Case cases[] = {{"@X", 0},
                          {"`X", 1},
                          {"[Y", 2},
                          {"{Y", 3},
                          {"\xC1Z", 4},
                          {"\xE1Z", 5},
                          {"ABCDEFGH", 6},
                          {"ABCDEFGHI", 7},
                          {"abcdefghijklmnO", 8},
                          {"ABCDEFGHIJKLMNOP", 9},
                          {"abcdefghijklmnopQ", 10},
                          {"ABCDEFGHIJKLMNOPR", 11},
                          {"ABCDEFGHIJKLMNOPQRSTUVWXYZ_0123", 12},
                          {"abcdefghijklmnopqrstuvwxyz_0124", 13},
                          {"abcdefghijklmnopqrstuvwxyz_0125", -1},
                          {"abcdefghijklmnopqrstuvwxyz_012", -1},
                          {"abcdefghijklmnops", -1},
                          {"abcdefg", -1},
                          {"abcdefghijklmn", -1},
                          {"x", -1},
                          {"@", -1}};
    for (const std::string& bytes : {qeltest::WriteTwoDAText(table), qeltest::WriteTwoDABinary(table)}) {
        Loaded t(bytes);
        ASSERT_EQ(t.result, 1);
        for (const Case& c : cases) {
            EXPECT_EQ(t.table.GetColumnIndex(c.label), c.column) << c.label;
        }
    }
}

// Each load is named by a serial no other load had; an unloaded table has
// none.
// A column handle reads what a read by the column's name reads, in both
// forms; a handle of an unknown name, of another table or of an earlier load
// reads as an unknown column does, as does a row out of range.
TEST(C2DA, ColumnHandlesReadAsNamesDoInTheirOwnLoadOnly) {
    TwoDATable own;
    own.hasDefault = true;
    own.defaultValue = "7";
    own.columns = {"Cost", "Name", "Weight"};
    own.rowLabels = {"0", "1", "2"};
    own.cells = {{"10", "blade", "2.5"}, {"0x1F", "", "-1"}, {"", "two words"}};
    TwoDATable other = qeltest::NumberedTable({"x", "weight"}, {{"1", "3"}});
    enum Source { kOwn, kOther, kEarlierLoad };
    struct Case {
        Source source;
        const char* name;
        // The name whose reads the handle's reads equal in the table read.
        const char* readsAs;
    };
    const Case cases[] = {
        {kOwn, "cost", "cost"},       {kOwn, "NAME", "NAME"},       {kOwn, "Weight", "Weight"},
        {kOwn, "weigh", "weigh"},     {kOwn, "", ""},               {kOwn, "costs", "costs"},
        {kOther, "weight", "nosuch"}, {kOther, "x", "nosuch"},      {kOther, "cost", "nosuch"},
        {kEarlierLoad, "cost", "nosuch"},
    };
    for (int binary = 0; binary < 2; ++binary) {
        const std::string bytes = binary ? qeltest::WriteTwoDABinary(own) : qeltest::WriteTwoDAText(own);
        Loaded t(bytes);
        Loaded o(binary ? qeltest::WriteTwoDABinary(other) : qeltest::WriteTwoDAText(other));
        ASSERT_EQ(t.result, 1);
        ASSERT_EQ(o.result, 1);
        C2DA earlier;
        ASSERT_EQ(earlier.Load2DArrayFromMemory(bytes.data(), static_cast<uint32_t>(bytes.size())), 1);
        const C2DAColumn earlierCost = earlier.GetColumn("cost");
        ASSERT_EQ(earlier.Load2DArrayFromMemory(bytes.data(), static_cast<uint32_t>(bytes.size())), 1);
        for (const Case& c : cases) {
            const C2DAColumn handle = c.source == kOwn     ? t.table.GetColumn(c.name)
                                      : c.source == kOther ? o.table.GetColumn(c.name)
                                                           : earlierCost;
            const C2DA& read = c.source == kEarlierLoad ? earlier : t.table;
            const CQelString readsAs(c.readsAs);
            for (int row = -1; row <= 3; ++row) {
                const std::string where = std::to_string(binary) + " " + c.name + " " + std::to_string(row);
                int byHandle = -2, byName = -3;
                EXPECT_EQ(read.GetINTEntry(row, handle, &byHandle), read.GetINTEntry(row, readsAs, &byName)) << where;
                EXPECT_EQ(byHandle, byName) << where;
                float fHandle = -2, fName = -3;
                EXPECT_EQ(read.GetFLOATEntry(row, handle, &fHandle), read.GetFLOATEntry(row, readsAs, &fName))
                    << where;
                EXPECT_EQ(fHandle, fName) << where;
                CQelString sHandle("x"), sName("y");
                EXPECT_EQ(read.GetCQelStringEntry(row, handle, &sHandle),
                          read.GetCQelStringEntry(row, readsAs, &sName))
                    << where;
                EXPECT_STREQ(sHandle.CStr(), sName.CStr()) << where;
            }
        }
        // The values themselves, and the default for what reads nothing.
        const std::string defaultValue = binary ? "" : "7";
        int value = -1;
        EXPECT_EQ(t.table.GetINTEntry(1, t.table.GetColumn("COST"), &value), 1);
        EXPECT_EQ(value, 31);
        float f = -1;
        EXPECT_EQ(t.table.GetFLOATEntry(0, t.table.GetColumn("weight"), &f), 1);
        EXPECT_EQ(f, 2.5f);
        CQelString s;
        EXPECT_EQ(t.table.GetCQelStringEntry(2, t.table.GetColumn("name"), &s), 1);
        EXPECT_STREQ(s.CStr(), "two words");
        EXPECT_EQ(t.table.GetCQelStringEntry(0, o.table.GetColumn("weight"), &s), 0);
        EXPECT_EQ(s.CStr(), defaultValue);
        EXPECT_EQ(t.table.GetCQelStringEntry(3, t.table.GetColumn("cost"), &s), 0);
        EXPECT_EQ(s.CStr(), defaultValue);
        EXPECT_EQ(earlier.GetCQelStringEntry(0, earlierCost, &s), 0);
        EXPECT_EQ(earlier.GetCQelStringEntry(0, earlier.GetColumn("cost"), &s), 1);
        EXPECT_STREQ(s.CStr(), "10");
        earlier.Unload2DArray();
        EXPECT_EQ(earlier.GetINTEntry(0, earlier.GetColumn("cost"), &value), 0);
    }
}

TEST(C2DA, EachLoadHasItsOwnSerial) {
    const std::string bytes = "2DA V2.0\n\nA B\n0 1 2\n";
    C2DA first;
    C2DA second;
    EXPECT_EQ(first.GetLoadSerial(), 0u);
    ASSERT_EQ(first.Load2DArrayFromMemory(bytes.data(), static_cast<uint32_t>(bytes.size())), 1);
    const uint32_t serial = first.GetLoadSerial();
    EXPECT_NE(serial, 0u);
    ASSERT_EQ(second.Load2DArrayFromMemory(bytes.data(), static_cast<uint32_t>(bytes.size())), 1);
    EXPECT_NE(second.GetLoadSerial(), serial);
    ASSERT_EQ(first.Load2DArrayFromMemory(bytes.data(), static_cast<uint32_t>(bytes.size())), 1);
    EXPECT_NE(first.GetLoadSerial(), serial);
    EXPECT_NE(first.GetLoadSerial(), second.GetLoadSerial());
    EXPECT_EQ(first.Load2DArrayFromMemory(bytes.data(), 4), 0);
    EXPECT_EQ(first.GetLoadSerial(), 0u);
    second.Unload2DArray();
    EXPECT_EQ(second.GetLoadSerial(), 0u);
}

TEST(C2DA, RefusedResourcesReadAsEmpty) {
    const std::string cases[] = {
        "",
        "2DA V2.",
        "2DA V2.1\nA\nr 1\n",
        "2DB V2.0\nA\nr 1\n",
        "2da V2.0\nA\nr 1\n",
        "2DA V2.0",
        "2DA V2.0\n \r\n\t\n",
        "2DA V2.0\nDEFAULT: 5\n",
        "2DA V2.b\n",
        std::string("2DA V2.b\n\0", 10),
    };
    for (const std::string& bytes : cases) {
        Loaded t(bytes);
        EXPECT_EQ(t.result, 0) << bytes;
        EXPECT_EQ(t.table.IsLoaded(), 0) << bytes;
        int value = -1;
        EXPECT_EQ(t.table.GetINTEntry(0, 0, &value), 0) << bytes;
        EXPECT_EQ(value, 0) << bytes;
    }
    // A table with columns and no rows loads.
    Loaded empty("2DA V2.0\nDEFAULT: 3\nA B\n\n");
    EXPECT_EQ(empty.result, 1);
    EXPECT_EQ(empty.table.GetNumRows(), 0);
}

TEST(C2DA, UnloadForgetsTableAndDefault) {
    Loaded t("2DA V2.0\nDEFAULT: 9\nA\nr 1\n");
    ASSERT_EQ(t.result, 1);
    t.table.Unload2DArray();
    int value = -1;
    EXPECT_EQ(t.table.GetINTEntry("r", "a", &value), 0);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(t.table.GetNumRows(), 0);
    EXPECT_EQ(t.table.IsLoaded(), 0);
}

// Damaged binary tables are refused, or load with the bad cells reading as
// empty; no read leaves the resource bytes.
TEST(C2DA, HostileBinaryTables) {
    TwoDATable table;
    table.columns = {"a", "b", "c"};
    table.rowLabels = {"x", "y"};
    table.cells = {{"1", "2", "3"}, {"4", "5", "6"}};
    const std::string good = qeltest::WriteTwoDABinary(table);
    const size_t rowCountAt = good.find('\0') + 1;
    const size_t offsetsAt = rowCountAt + 4 + 4;

    auto patched = [&](size_t at, std::string bytes) {
        std::string out = good;
        return out.replace(at, bytes.size(), bytes);
    };
    struct Case {
        const char* name;
        std::string bytes;
        int result;
    };
    const Case cases[] = {
        {"negative row count", patched(rowCountAt, std::string("\xff\xff\xff\xff", 4)), 0},
        {"huge row count", patched(rowCountAt, std::string("\xff\xff\xff\x7f", 4)), 0},
        {"rows past body", patched(rowCountAt, std::string("\x09\x00\x00\x00", 4)), 0},
        {"no column terminator", "2DA V2.b\na\tb\t", 0},
        {"unterminated row label", std::string("2DA V2.b\na\t\0\x01\0\0\0row", 19), 0},
        {"offsets past body", good.substr(0, offsetsAt + 6), 0},
        {"cell offset past data", patched(offsetsAt, "\xf0\xff"), 1},
        {"labels past 64 KiB", "2DA V2.b\n" + std::string(70000, 'a') + "\tb\t" + std::string(1, '\0'), 0},
    };
    for (const Case& c : cases) {
        Loaded t(c.bytes);
        EXPECT_EQ(t.result, c.result) << c.name;
        for (int r = 0; r < 3; ++r) {
            for (int col = 0; col < 4; ++col) {
                CQelString s;
                t.table.GetCQelStringEntry(r, col, &s);
            }
        }
    }
    Loaded damaged(cases[6].bytes);
    CQelString s;
    EXPECT_EQ(damaged.table.GetCQelStringEntry(0, 0, &s), 0);
    EXPECT_STREQ(s.CStr(), "");
    EXPECT_EQ(damaged.table.GetCQelStringEntry(0, 1, &s), 1);
    EXPECT_STREQ(s.CStr(), "2");

    // Every truncation either fails or reads within its own bytes (checked by
    // the sanitizer build, which gives each copy its own allocation).
    for (size_t n = 0; n < good.size(); ++n) {
        std::string cut = good.substr(0, n);
        Loaded t(std::string(cut.begin(), cut.end()));
        for (int r = 0; r < 2; ++r) {
            for (int col = 0; col < 3; ++col) {
                int value;
                t.table.GetINTEntry(r, col, &value);
                t.table.GetRowIndex("y");
                t.table.GetColumnIndex("c");
            }
        }
    }
}

// The text form keeps its own copy: the source bytes may go right after the
// load, and cells that touch (a quoted cell followed by a word, a last cell
// with no line end, labels of mixed case) read as their own texts.
TEST(C2DA, TextCellsOutliveTheSourceBytesAndEndWhereTheyEnd) {
    std::string bytes = "2DA V2.0\n\nColA COLB\nRow0 \"x y\"tail 12\nROW1 0x1F 3.5";
    C2DA table;
    ASSERT_EQ(table.Load2DArrayFromMemory(bytes.data(), static_cast<uint32_t>(bytes.size())), 1);
    std::fill(bytes.begin(), bytes.end(), '9');
    EXPECT_EQ(table.GetNumRows(), 2);
    EXPECT_EQ(table.GetRowIndex("row1"), 1);
    EXPECT_EQ(table.GetColumnIndex("colb"), 1);
    CQelString text;
    EXPECT_EQ(table.GetCQelStringEntry(0, 0, &text), 1);
    EXPECT_STREQ(text.CStr(), "x y");
    EXPECT_EQ(table.GetCQelStringEntry(0, 1, &text), 1);
    EXPECT_STREQ(text.CStr(), "tail");
    int value = 0;
    EXPECT_EQ(table.GetINTEntry(1, 0, &value), 1);
    EXPECT_EQ(value, 31);
    float f = 0;
    EXPECT_EQ(table.GetFLOATEntry(1, 1, &f), 1);
    EXPECT_EQ(f, 3.5f);
    EXPECT_EQ(table.GetCQelStringEntry(1, 1, &text), 1);
    EXPECT_STREQ(text.CStr(), "3.5");
}

TEST(C2DA, TextTableTooLargeForItsBytesIsRefused) {
    std::string bytes = "2DA V2.0\n";
    for (int i = 0; i < 5000; ++i) {
        bytes += "c ";
    }
    bytes += "\n";
    for (int i = 0; i < 4000; ++i) {
        bytes += "r\n";
    }
    Loaded t(bytes);
    EXPECT_EQ(t.result, 0);
}

}  // namespace
