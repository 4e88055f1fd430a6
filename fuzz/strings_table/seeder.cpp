// Writes a few string tables into the corpus folder given as argument.
#include <filesystem>
#include <fstream>

int main(int argc, char** argv) {
    if (argc < 2)
        return 1;
    std::filesystem::create_directories(argv[1]);
    const char* seeds[] = {
        "/* alerts */\n\"kErrFatalErrorNotCaught_err\" = \"<<<kGameName>>> has stopped\";\n",
        "\"OK\" = \"OK\"; // buttons\n\"Yes\" = \"Yes\";\n\"No\" = \"No\";\n",
        "\xEF\xBB\xBF\"LANGUAGE\" = \"English\";\nbare.key = \"\\U00e9\\n\\\"\";\n",
    };
    int i = 0;
    for (const char* seed : seeds)
        std::ofstream(std::string(argv[1]) + "/seed" + std::to_string(i++)) << seed;
    return 0;
}
