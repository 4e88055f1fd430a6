// Writes patterns with lines, and a saved object with listen patterns and
// music settings, into the corpus folder given as the argument.
#include <string>

#include "GffWriter.h"
#include "SeedCorpus.h"

namespace {

// A selector byte 1, then the object's bytes; empty when the writer fails.
std::string SavedObject() {
    std::string bytes = qeltest::WriteGffBytes("UTP ", [](CResGFF& gff, CResStruct& top) {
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
    });
    return bytes.empty() ? bytes : std::string(1, '\1') + bytes;
}

}  // namespace

int QelWriteSeedCorpus(int argc, char** argv) {
    return qeltest::WriteSeedCorpus(argc, argv,
                                    qeltest::NumberedSeeds({
                                        std::string("\0hello\nHello", 12),
                                        std::string("\0(yes|no)**\nno way", 18),
                                        std::string("\0**(a|b)**\nxxaxx", 16),
                                        std::string("\0*n*w*p*a\n12 !x", 15),
                                        std::string("\0((a|b)|c)d|\ncd", 15),
                                        SavedObject(),
                                    }));
}
