// Writes a small seed corpus of talk-table files into the folder given as
// the only argument.
#include <string>

#include "../common/FuzzSeeds.h"
#include "TlkWriter.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        return 2;
    }
    qeltest::TlkFile current;
    current.entries = {{"Hello <CUSTOM0> and <<you>>"},
                       {"voice", "vo_line", 2.5f},
                       {"hidden", "", 0.0f, 0x8001},
                       {"far", "", 0.0f, 1, 1u << 20},
                       {"{comment}<open"}};
    qeltest::TlkFile old = current;
    old.version = "V2.0";
    const std::string seeds[] = {qeltest::WriteTlk(current), qeltest::WriteTlk(old)};
    return qelfuzz::WriteSeeds(argv[1], seeds);
}
