// Writes the seed corpus of fuzz_rule_tables into the folder given as the
// argument: every table of RuleTables() with more than the one placeholder
// cell, behind its selector byte.
#include "RuleTables.h"
#include "SeedCorpus.h"

int QelWriteSeedCorpus(int argc, char** argv) {
    std::vector<qeltest::NamedSeed> seeds;
    const auto tables = qelfuzz::RuleTables();
    for (size_t i = 0; i < tables.size(); ++i) {
        if (tables[i].second.columns.size() == 1 && tables[i].second.cells.size() == 1) {
            continue;
        }
        seeds.push_back({tables[i].first, std::string(1, static_cast<char>(i)) + qeltest::WriteTwoDAText(tables[i].second)});
    }
    return qeltest::WriteSeedCorpus(argc, argv, seeds);
}
