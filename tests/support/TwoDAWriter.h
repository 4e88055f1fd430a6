#pragma once
#include <string>
#include <vector>

namespace qeltest {

// A table to write as a 2DA resource (8-byte header included). An empty cell
// is written as "****" in the text form and as an empty text in the binary
// form; text cells holding spaces or tabs are quoted.
struct TwoDATable {
    bool hasDefault = false;
    std::string defaultValue;
    std::vector<std::string> columns;
    std::vector<std::string> rowLabels;
    std::vector<std::vector<std::string>> cells;  // one vector per row; short rows stay short
};

// A table whose rows are labelled 0, 1, 2 ... in order.
TwoDATable NumberedTable(std::vector<std::string> columns, std::vector<std::vector<std::string>> rows);

std::string WriteTwoDAText(const TwoDATable& table);
// Equal cell texts share one copy of their bytes. The body must keep label
// and cell offsets within 16 bits; larger tables are written regardless.
std::string WriteTwoDABinary(const TwoDATable& table);

}  // namespace qeltest
