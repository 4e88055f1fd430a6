#pragma once
// A 2DA table checked as the game reads it: parsed by the game's table
// reader, the columns the rules look up by name when they load the table
// of that name present, and in each column whose cells are mostly whole
// numbers (or numbers) no cell that a number read would take as 0 or cut
// short. A column's kind is judged from its own cells.
#include <string>

namespace modtool {

// The report: rows, columns with the kind of their cells, then a note for
// each cell a number read would misread and each column the rules look up
// but the table lacks (the game goes on with defaults there, so these are
// notes); 0 with error set when the game's reader refuses the file.
int CheckTwoDA(const std::string& path, std::string* report, std::string* error);

}  // namespace modtool
