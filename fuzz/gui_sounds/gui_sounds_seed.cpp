// Writes the seed corpus of the GUI sound table fuzzer into the folder named
// by argv[1]: text and binary tables with empty cells, a missing column and
// more rows than the manager uses.
#include <string>
#include <vector>

#include "SeedCorpus.h"
#include "TwoDAWriter.h"

namespace {

qeltest::TwoDATable Sounds(int rows, bool withColumn) {
    qeltest::TwoDATable table;
    table.columns = {"Label", withColumn ? "SoundResRef" : "Other"};
    for (int i = 0; i < rows; ++i) {
        table.rowLabels.push_back(std::to_string(i));
        table.cells.push_back({"row" + std::to_string(i), i % 3 == 2 ? "" : "gui_snd" + std::to_string(i)});
    }
    return table;
}

}  // namespace

int QelWriteSeedCorpus(int argc, char** argv) {
    return qeltest::WriteSeedCorpus(
        argc, argv,
        qeltest::NumberedSeeds({qeltest::WriteTwoDAText(Sounds(19, true)), qeltest::WriteTwoDABinary(Sounds(19, true)),
                                qeltest::WriteTwoDAText(Sounds(4, false)), qeltest::WriteTwoDAText(Sounds(130, true))},
                               ".2da"));
}
