// Writes a character file and a stored player list with two characters into
// the corpus folder given as the argument.
#include <string>
#include <vector>

#include "../common/FuzzSeeds.h"
#include "CResGFF.h"
#include "CResStruct.h"

namespace {

std::string Bytes(CResGFF& gff) {
    std::vector<uint8_t> bytes;
    uint32_t total = 0;
    if (!gff.WriteGFFData(bytes, total)) {
        return std::string();
    }
    return std::string(bytes.begin(), bytes.begin() + total);
}

std::string Character() {
    CResGFF gff;
    CResStruct top;
    gff.CreateGFFFile(&top, "QIC ", "V2.0");
    gff.WriteFieldCQelString(&top, CQelString("Revan"), "FirstName");
    gff.WriteFieldBYTE(&top, 1, "StealthMode");
    gff.WriteFieldINT(&top, 3, "CreatureSize");
    return Bytes(gff);
}

std::string PlayerList() {
    CResGFF gff;
    CResStruct top;
    CResList players;
    gff.CreateGFFFile(&top, "IFO ", "V2.0");
    gff.AddList(&players, &top, "Mod_PlayerList");
    for (int p = 0; p < 2; ++p) {
        CResStruct element;
        CResList classes;
        gff.AddListElement(&element, &players, 0xBEAD);
        gff.WriteFieldDWORD(&element, 7 + p, "ObjectId");
        gff.WriteFieldDWORD(&element, 1500, "Experience");
        gff.WriteFieldFLOAT(&element, 2.0f, "XPosition");
        gff.AddList(&classes, &element, "ClassList");
        for (int c = 0; c < 3; ++c) {
            CResStruct entry;
            gff.AddListElement(&entry, &classes, 2);
            gff.WriteFieldINT(&entry, c, "Class");
            gff.WriteFieldSHORT(&entry, static_cast<int16_t>(c + 4), "ClassLevel");
        }
    }
    return Bytes(gff);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        return 1;
    }
    const std::string seeds[] = {Character(), PlayerList()};
    return qelfuzz::WriteSeeds(argv[1], seeds);
}
