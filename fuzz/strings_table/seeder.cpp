// Writes a few string tables into the corpus folder given as argument.
#include "SeedCorpus.h"

int QelWriteSeedCorpus(int argc, char** argv) {
    const std::vector<std::string> seeds = {
        "/* alerts */\n\"kErrFatalErrorNotCaught_err\" = \"<<<kGameName>>> has stopped\";\n",
        "\"OK\" = \"OK\"; // buttons\n\"Yes\" = \"Yes\";\n\"No\" = \"No\";\n",
        "\xEF\xBB\xBF\"LANGUAGE\" = \"English\";\nbare.key = \"\\U00e9\\n\\\"\";\n",
    };
    return qeltest::WriteSeedCorpus(argc, argv, qeltest::NumberedSeeds(seeds));
}
