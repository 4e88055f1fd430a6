// Writes byte code (without the file header) into the corpus folder given as
// the argument: loops, calls, strings, vectors, structures, state stores and
// a few malformed instructions, all assembled by jcsasm.
#include <string>
#include <vector>

#include "JcsAssembler.h"
#include "SeedCorpus.h"

int QelWriteSeedCorpus(int argc, char** argv) {
    const char* sources[] = {
        "CONST.I 0\nCONST.I 0\nloop: COPYTOPSP -4 4\nCONST.I 50\nLT\nJZ end\nCOPYTOPSP -8 8\nADD\n"
        "COPYDOWNSP -12 4\nMOVSP -4\nINCSP -4\nJMP loop\nend: MOVSP -8\nRETN",
        "CALL f\nRETN\nf: SAVEBP\nCONST.I 1\nINCBP -4\nCOPYTOPBP -4 4\nMOVSP -8\nRESTOREBP\nRETN",
        "CONST.S \"ab\"\nCONST.S \"Cd\"\nADD.SS\nCOPYTOPSP -4 4\nEQ.SS\nNOT\nRETN",
        "CONST.F 1\nCONST.F 2\nCONST.F 4\nCONST.F 2\nDIV.VF\nCONST.F 1\nCONST.F 1\nCONST.F 1\nADD.VV\n"
        "MOVSP -12\nRETN",
        "RESERVE.E2\nCONST.I 4\nCONST.I 2\nCMD 4 2\nEQ.EE2\nCONST.I 100\nCMD 0 1\nMOD\nRETN",
        "CONST.I 1\nCONST.I 2\nCONST.I 3\nCONST.I 4\nDESTRUCT 16 4 8\nSTATE r 8 4\nr: STATEALL s\ns: RETN",
        ".bytes 04 05 ff fe 2d 00 04 05 00 20 41\n",
        "CONST.I 0x2d000000\nJMP -4",
    };
    std::vector<std::string> seeds;
    for (const char* source : sources) {
        const std::string bytes = jcsasm::AssembleOrEmpty(source);
        seeds.push_back(bytes.size() > 13 ? bytes.substr(13) : std::string());
    }
    return qeltest::WriteSeedCorpus(argc, argv, qeltest::NumberedSeeds(seeds, ".code"));
}
