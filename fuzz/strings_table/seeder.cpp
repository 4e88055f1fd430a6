// Writes a few string tables into the corpus folder given as argument.
#include "../common/FuzzSeeds.h"

int main(int argc, char** argv) {
    if (argc < 2)
        return 1;
    const char* seeds[] = {
        "/* alerts */\n\"kErrFatalErrorNotCaught_err\" = \"<<<kGameName>>> has stopped\";\n",
        "\"OK\" = \"OK\"; // buttons\n\"Yes\" = \"Yes\";\n\"No\" = \"No\";\n",
        "\xEF\xBB\xBF\"LANGUAGE\" = \"English\";\nbare.key = \"\\U00e9\\n\\\"\";\n",
    };
    return qelfuzz::WriteSeeds(argv[1], seeds);
}
