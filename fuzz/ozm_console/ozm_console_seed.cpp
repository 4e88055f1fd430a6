// Writes a small seed corpus of console lines and command files into the
// folder given as the only argument.
#include <string>
#include <vector>

#include "SeedCorpus.h"

int QelWriteSeedCorpus(int argc, char** argv) {
    const std::vector<std::string> seeds = {
        "say hello",
        "  say= [num 12] \"[quoted]\" tail \t\r\n",
        "say [say [num [say]]] x",
        "say [unclosed",
        "\"say x",
        "# comment\n\n   \nsay one\r\nnum 5\rsay [num 1]\n",
        "se",
    };
    return qeltest::WriteSeedCorpus(argc, argv, qeltest::NumberedSeeds(seeds));
}
