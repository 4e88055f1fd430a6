// Writes a character file and a stored player list with two characters into
// the corpus folder given as the argument.
#include <cstdint>

#include "GffWriter.h"
#include "SeedCorpus.h"

namespace {

// Builds two GFF files in memory, one holding a character's fields and one holding a list of two
// players, and passes both to the corpus writer. Character and PlayerList are callbacks that fill
// the top struct WriteGffBytes gives them. The fuzz target loads its list only under the type "IFO
// " and the label "Mod_PlayerList", so both must stay as spelled here.
void Character(CResGFF& gff, CResStruct& top) {
    gff.WriteFieldCQelString(&top, CQelString("Tamsin"), "FirstName");
    gff.WriteFieldBYTE(&top, 1, "StealthMode");
    gff.WriteFieldINT(&top, 3, "CreatureSize");
}

void PlayerList(CResGFF& gff, CResStruct& top) {
    CResList players;
    gff.AddList(&players, &top, "Mod_PlayerList");
    for (int p = 0; p < 2; ++p) {
        CResStruct element;
        CResList classes;
        gff.AddListElement(&element, &players, 0xBEAD);
        gff.WriteFieldDWORD(&element, 7 + p, "ObjectId");
        gff.WriteFieldDWORD(&element, 1500, "Experience");
        gff.WriteFieldFLOAT(&element, 2.0f, "XPosition");
        gff.AddList(&classes, &element, "ClassList");
        // Three classes per player is one more than the two slots the fuzz target passes to
        // ReadCharacterInfo, so the seed reaches the case behind its trap on a count above two.
        // The levels written are 4, 5 and 6.
        for (int c = 0; c < 3; ++c) {
            CResStruct entry;
            gff.AddListElement(&entry, &classes, 2);
            gff.WriteFieldINT(&entry, c, "Class");
            gff.WriteFieldSHORT(&entry, static_cast<int16_t>(c + 4), "ClassLevel");
        }
    }
}

}  // namespace

int QelWriteSeedCorpus(int argc, char** argv) {
    return qeltest::WriteSeedCorpus(argc, argv,
                                    qeltest::NumberedSeeds({qeltest::WriteGffBytes("QIC ", Character),
                                                            qeltest::WriteGffBytes("IFO ", PlayerList)}));
}
