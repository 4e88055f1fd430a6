#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The text form ("V2.0") of a table read byte by byte, one token after the
// other, as the rules of the form have it: what the table's own reader must
// give for every input. Labels are lowered.
struct TwoDAReference {
    bool loaded = false;
    std::vector<std::string> columns;
    std::vector<std::string> rows;
    // Row by row; a missing cell holds the default value, "****" is empty.
    std::vector<std::string> cells;

    void Read(const char* data, uint32_t size);
};
