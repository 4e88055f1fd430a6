// Writes a small seed corpus of card game deck tables into the folder given
// as the only argument.
#include <string>
#include <vector>

#include "SeedCorpus.h"
#include "TwoDAWriter.h"

int QelWriteSeedCorpus(int argc, char** argv) {
    const qeltest::TwoDATable decks =
        qeltest::NumberedTable({"c0", "c1", "c2", "c3", "c4", "c5", "c6", "c7", "c8", "c9"},
                               {{"+1", "+2", "+3", "-1", "-2", "*3", "T", "$", "F1", "F2"},
                                {"V", "v", "f1", "t", "*6", "-6", "+6", "", "+9", "*z"},
                                {"F", "x1", "-0", "*7"}});
    const qeltest::TwoDATable empty = qeltest::NumberedTable({"c0"}, {});
    const std::vector<std::string> seeds = {
        qeltest::WriteTwoDAText(decks),
        qeltest::WriteTwoDABinary(decks),
        qeltest::WriteTwoDAText(empty),
    };
    return qeltest::WriteSeedCorpus(argc, argv, qeltest::NumberedSeeds(seeds));
}
