// Writes byte code (without the file header) into the corpus folder given as
// the argument, assembled by jcsasm: calls of real engine commands with
// their arguments (tags, names, numbers, strings, objects made and found)
// and with too few or mistyped ones.
#include <string>
#include <vector>

#include "JcsAssembler.h"
#include "SeedCorpus.h"

int QelWriteSeedCorpus(int argc, char** argv) {
    const char* sources[] = {
        // GetObjectByTag("fz", 0), GetName, PrintString.
        "CONST.I 0\nCONST.S \"fz\"\nCMD 200 2\nCMD 253 1\nCMD 1 1\nRETN",
        // FloatToString(2.5, 18, 9), PrintString; Random(100) left on the stack.
        "CONST.I 100\nCMD 0 1\nCONST.I 9\nCONST.I 18\nCONST.F 2.5\nCMD 3 3\nCMD 1 1\nMOVSP -4\nRETN",
        // GetArea(GetObjectByTag("", 0)), GetAreaUnescapable, SetAreaUnescapable(1).
        "CONST.I 0\nCONST.S \"\"\nCMD 200 2\nCMD 24 1\nMOVSP -4\nCMD 15 0\nMOVSP -4\nCONST.I 1\nCMD 14 1\nRETN",
        // GetObjectInAreaFirst with its defaults, GetDistanceToObject.
        "CONST.I 32767\nCONST.I 0\nCONST.S \"\"\nCMD 200 2\nCMD 24 1\nCMD 93 2\nCMD 41 1\nMOVSP -4\nRETN",
        // Too few arguments, a wrong type and an unknown command.
        "CMD 200 2\nRETN",
        "CONST.F 1\nCONST.F 2\nCMD 200 2\nRETN",
        "CONST.I 1\nCMD 876 1\nRETN",
        // A refused command stops the code.
        "CMD 564 0\nRETN",
    };
    std::vector<std::string> seeds;
    for (const char* source : sources) {
        const std::string bytes = jcsasm::AssembleOrEmpty(source);
        if (bytes.size() <= 13) {
            return 1;
        }
        seeds.push_back(bytes.substr(13));
    }
    return qeltest::WriteSeedCorpus(argc, argv, qeltest::NumberedSeeds(seeds, ".code"));
}
