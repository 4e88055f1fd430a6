// Writes a small seed corpus of rumble tables into the folder given as the
// only argument.
#include <string>
#include <vector>

#include "SeedCorpus.h"
#include "TwoDAWriter.h"

int QelWriteSeedCorpus(int argc, char** argv) {
    qeltest::TwoDATable table;
    table.columns = {"Pattern", "Motor", "Time", "Magnitude", "Looping"};
    table.rowLabels = {"0", "1", "2", "3", "4"};
    table.cells = {{"0", "1", "0.0", "1.0", "0"},
                   {"0", "1", "0.5", "0.0", "0"},
                   {"0", "2", "0.0", "0.5", "0"},
                   {"1", "2", "-1.0", "1.0", "1"},
                   {"1", "2", "0.0", "0.25", "1"}};
    const std::vector<std::string> seeds = {
        qeltest::WriteTwoDAText(table),
        qeltest::WriteTwoDABinary(table),
    };
    return qeltest::WriteSeedCorpus(argc, argv, qeltest::NumberedSeeds(seeds));
}
