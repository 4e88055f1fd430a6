// Writes a small seed corpus of text and binary tables into the folder given
// as the only argument.
#include <filesystem>
#include <fstream>
#include <string>

#include "TwoDAWriter.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        return 2;
    }
    std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    qeltest::TwoDATable table;
    table.hasDefault = true;
    table.defaultValue = "5";
    table.columns = {"Label", "Cost", "Name"};
    table.rowLabels = {"0", "1", "2"};
    table.cells = {{"Sword", "0x1F", "two words"}, {"Axe", "", "017"}, {"short"}};
    const std::string seeds[] = {
        qeltest::WriteTwoDAText(table),
        qeltest::WriteTwoDABinary(table),
        "2DA V2.0\r\ndefault :7\r\n a b\r\nr \"q\" ****\r\n",
    };
    int n = 0;
    for (const std::string& seed : seeds) {
        std::ofstream out(folder / ("seed" + std::to_string(n++)), std::ios::binary);
        out.write(seed.data(), static_cast<std::streamsize>(seed.size()));
        if (!out) {
            return 1;
        }
    }
    return 0;
}
