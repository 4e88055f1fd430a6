// Writes patterns with lines, and a saved object with listen patterns and
// music settings, into the corpus folder given as the argument.
#include <string>
#include <vector>

#include "CResGFF.h"
#include "FuzzSeeds.h"

namespace {

std::string SavedObject() {
    CResGFF gff;
    CResStruct top;
    gff.CreateGFFFile(&top, "UTP ", "V2.0");
    CResList list;
    gff.AddList(&list, &top, "ExpressionList");
    const char* patterns[] = {"(yes|no)**", "*n gold", "a|"};
    for (int i = 0; i < 3; ++i) {
        CResStruct element;
        gff.AddListElement(&element, &list, 5);
        gff.WriteFieldINT(&element, i, "ExpressionId");
        gff.WriteFieldCQelString(&element, CQelString(patterns[i]), "ExpressionString");
    }
    gff.WriteFieldINT(&top, 4000, "MusicDelay");
    gff.WriteFieldINT(&top, 300, "AmbientSndNitVol");
    std::vector<uint8_t> bytes;
    uint32_t size = 0;
    gff.WriteGFFData(bytes, size);
    return std::string(1, '\1') + std::string(bytes.begin(), bytes.end());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        return 1;
    }
    std::vector<std::string> seeds = {
        std::string("\0hello\nHello", 12),     std::string("\0(yes|no)**\nno way", 18),
        std::string("\0**(a|b)**\nxxaxx", 16), std::string("\0*n*w*p*a\n12 !x", 15),
        std::string("\0((a|b)|c)d|\ncd", 15),  SavedObject(),
    };
    return qelfuzz::WriteSeeds(argv[1], seeds);
}
