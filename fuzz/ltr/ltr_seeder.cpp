// Writes a small seed corpus of letter tables into the folder given as the
// only argument.
#include <string>

#include "../common/FuzzSeeds.h"
#include "LtrWriter.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        return 2;
    }
    const std::string seeds[] = {
        qeltest::WriteLtr(qeltest::MakeEvenLtr(4)),
        qeltest::WriteLtr(qeltest::MakeSingleLetterLtr(3, 1)),
        qeltest::WriteLtr(qeltest::MakeEvenLtr(2), 1),
    };
    return qelfuzz::WriteSeeds(argv[1], seeds);
}
