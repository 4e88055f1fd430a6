// Writes a small seed corpus of text and binary tables into the folder given
// as the only argument.
#include <string>
#include <vector>

#include "TwoDAWriter.h"
#include "SeedCorpus.h"

int QelWriteSeedCorpus(int argc, char** argv) {
    qeltest::TwoDATable table;
    table.hasDefault = true;
    table.defaultValue = "5";
    table.columns = {"Label", "Cost", "Name"};
    table.rowLabels = {"0", "1", "2"};
    table.cells = {{"Sword", "0x1F", "two words"}, {"Axe", "", "017"}, {"short"}};
    const std::vector<std::string> seeds = {
        qeltest::WriteTwoDAText(table),
        qeltest::WriteTwoDABinary(table),
        "2DA V2.0\r\ndefault :7\r\n a b\r\nr \"q\" ****\r\n",
    };
    return qeltest::WriteSeedCorpus(argc, argv, qeltest::NumberedSeeds(seeds));
}
