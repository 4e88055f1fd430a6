/*
 * Writes a TwoDATable in the text or the binary 2DA form. In both, rowLabels decides how many rows
 * come out: further rows in cells are dropped, and a label without cells still gets its row. The
 * text form prints the cells a row has, while the binary form fills up to the column count with
 * empty texts and ignores extra cells.
 */
#include "TwoDAWriter.h"

#include <cstdint>
#include <map>
#include <utility>

namespace qeltest {

namespace {

std::string TextCell(const std::string& cell) {
    if (cell.empty()) {
        return "****";
    }
    if (cell.find_first_of(" \t") != std::string::npos) {
        return "\"" + cell + "\"";
    }
    return cell;
}

// Writes the low 16 bits, low byte first; 65537 would be stored as 1.
void PutU16(std::string& out, uint32_t value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

void PutI32(std::string& out, int32_t value) {
    // Unsigned arithmetic keeps the split well defined for negative values: -1 becomes four FF
    // bytes.
    uint32_t v = static_cast<uint32_t>(value);
    PutU16(out, v & 0xFFFF);
    PutU16(out, v >> 16);
}

}  // namespace

TwoDATable NumberedTable(std::vector<std::string> columns, std::vector<std::vector<std::string>> rows) {
    TwoDATable table;
    table.columns = std::move(columns);
    // The labels are made while rows still has its size; it is moved from below.
    for (size_t i = 0; i < rows.size(); ++i) {
        table.rowLabels.push_back(std::to_string(i));
    }
    table.cells = std::move(rows);
    return table;
}

std::string WriteTwoDAText(const TwoDATable& table) {
    std::string out = "2DA V2.0\n";
    if (table.hasDefault) {
        out += "DEFAULT: " + TextCell(table.defaultValue) + "\n";
    }
    out += "\n";
    for (const std::string& column : table.columns) {
        out += " " + column;
    }
    out += "\n";
    for (size_t r = 0; r < table.rowLabels.size(); ++r) {
        out += table.rowLabels[r];
        if (r < table.cells.size()) {
            for (const std::string& cell : table.cells[r]) {
                out += " " + TextCell(cell);
            }
        }
        out += "\n";
    }
    return out;
}

std::string WriteTwoDABinary(const TwoDATable& table) {
    std::string out = "2DA V2.b\n";
    for (const std::string& column : table.columns) {
        out += column + "\t";
    }
    // The zero byte ends the column names. The row labels need no such end mark because their
    // count comes first.
    out.push_back('\0');
    PutI32(out, static_cast<int32_t>(table.rowLabels.size()));
    for (const std::string& row : table.rowLabels) {
        out += row + "\t";
    }
    std::string data;
    std::map<std::string, uint32_t> shared;
    for (size_t r = 0; r < table.rowLabels.size(); ++r) {
        for (size_t c = 0; c < table.columns.size(); ++c) {
            std::string cell;
            if (r < table.cells.size() && c < table.cells[r].size()) {
                cell = table.cells[r][c];
            }
            // Maps a cell text to its offset in data. Cells "a", "" and "a" get offsets 0, 2 and
            // 0, and data holds three bytes.
            auto found = shared.find(cell);
            if (found == shared.end()) {
                found = shared.emplace(cell, static_cast<uint32_t>(data.size())).first;
                data += cell;
                data.push_back('\0');
            }
            PutU16(out, found->second);
        }
    }
    // The size of the cell data stands between the offsets and the data itself, so it can be
    // written only after the loop has collected it.
    PutU16(out, static_cast<uint32_t>(data.size()));
    return out + data;
}

}  // namespace qeltest
