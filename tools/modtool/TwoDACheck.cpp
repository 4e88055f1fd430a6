/*
 * Loads one table through C2DA and builds a text report on it. For each column a first pass sorts
 * the cells with KindOfCell and counts the kinds, the counts settle one kind for the column, and a
 * second pass notes the cells that do not fit it. After that the column names CTwoDimArrays gives
 * for a table of this file's name are looked up. Notes are collected along the way and appended
 * last, and they leave the return value at 1.
 */
#include "TwoDACheck.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "C2DA.h"
#include "CTwoDimArrays.h"
#include "ModFiles.h"

namespace modtool {

namespace {

// The values 0 to 3 also index counts in CheckTwoDA, so a new kind needs a larger array there and
// a case in KindName.
enum CellKind { kEmpty, kWhole, kNumber, kText };

// What a cell's text is to the reads: a whole number (decimal, or 0x hex as
// the integer read takes it), a number with a fraction or exponent, or text.
CellKind KindOfCell(const std::string& text) {
    if (text.empty() || text == "****") {
        return kEmpty;
    }
    const char* p = text.c_str();
    char* end = nullptr;
    // "0x1F" is read to its end and is a whole number. "0xZZ" stops right after the x and is text.
    if (text.size() > 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        std::strtoul(p + 2, &end, 16);
        return *end == 0 && end != p + 2 ? kWhole : kText;
    }
    // A parse counts only if it uses up the text. "12" passes here, "1.5" stops at the point and
    // is taken by strtod below, and "12abc" fails both and is text.
    std::strtol(p, &end, 10);
    if (*end == 0 && end != p) {
        return kWhole;
    }
    std::strtod(p, &end);
    return *end == 0 && end != p ? kNumber : kText;
}

const char* KindName(CellKind kind) {
    switch (kind) {
        case kEmpty:
            return "empty";
        case kWhole:
            return "int";
        case kNumber:
            return "float";
        case kText:
            return "text";
    }
    return "";
}

}  // namespace

int CheckTwoDA(const std::string& path, std::string* report, std::string* error) {
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, &bytes, error)) {
        return 0;
    }
    C2DA table;
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is the
    // name.
    const std::string fileName = path.substr(path.find_last_of('/') + 1);
    if (!table.Load2DArrayFromMemory(reinterpret_cast<const char*>(bytes.data()),
                                     static_cast<uint32_t>(bytes.size()), fileName.c_str())) {
        *error = path +
                 ": the game's table reader refuses it: it does not begin \"2DA V2.0\" or \"2DA V2.b\", or "
                 "it names no column";
        return 0;
    }
    const int rows = table.GetNumRows();
    const int columns = table.GetNumColumns();
    *report = path + ": " + std::to_string(rows) + " rows, " + std::to_string(columns) + " columns\n";
    std::vector<std::string> problems;
    for (int c = 0; c < columns; ++c) {
        const std::string label = table.GetColumnLabel(c).CStr();
        // The column's kind is the widest of its cells', text counting
        // only when most cells are text: a number column with a few text
        // cells is the fault to name.
        int counts[4] = {};
        // Kept from the first pass because the column's kind is not known until all its rows are
        // counted.
        std::vector<CellKind> kinds(static_cast<size_t>(rows));
        for (int r = 0; r < rows; ++r) {
            CQelString cell;
            table.GetCQelStringEntry(r, c, &cell);
            kinds[r] = KindOfCell(cell.CStr());
            ++counts[kinds[r]];
        }
        const int numbers = counts[kWhole] + counts[kNumber];
        // Empty cells count for neither side, and a tie goes to the numbers: two numbers and two
        // texts make a number column. A single cell with a fraction makes the column kNumber.
        CellKind kind = counts[kText] > numbers ? kText
                        : counts[kNumber] > 0   ? kNumber
                        : numbers > 0           ? kWhole
                                                : kEmpty;
        *report += "  column " + std::to_string(c) + " \"" + label + "\": " + KindName(kind) + "\n";
        if (kind != kWhole && kind != kNumber) {
            continue;
        }
        for (int r = 0; r < rows; ++r) {
            if (kinds[r] == kText || (kind == kWhole && kinds[r] == kNumber)) {
                CQelString cell;
                table.GetCQelStringEntry(r, c, &cell);
                // The value shown comes from atoi or atof, which stop at the first character they
                // cannot use: "three" gives 0 and "12abc" gives 12.
                problems.push_back("row " + std::to_string(r) + " (\"" + table.GetRowLabel(r).CStr() +
                                   "\"), column \"" + label + "\": \"" + cell.CStr() + "\" in a column of " +
                                   (kind == kWhole ? "whole numbers" : "numbers") +
                                   "; the game reads it as " +
                                   (kind == kWhole ? std::to_string(std::atoi(cell.CStr()))
                                                   : std::to_string(std::atof(cell.CStr()))));
            }
        }
    }
    std::string name = std::filesystem::path(path).stem().string();
    std::vector<const char*> named;
    // When no table of this name is known, the check for missing columns is skipped.
    if (CTwoDimArrays::GetLoadedTable(name.c_str(), &named)) {
        for (const char* column : named) {
            if (table.GetColumnIndex(CQelString(column)) < 0) {
                problems.push_back(std::string("column \"") + column +
                                   "\" is missing; the rules look it up in " + name +
                                   ".2da and take its default");
            }
        }
    }
    for (const std::string& p : problems) {
        *report += path + ": note: " + p + "\n";
    }
    return 1;
}

}  // namespace modtool
