// Writes module information files into the corpus folder given as the
// argument: a fresh module and a saved one with every list filled.
#include <string>

#include "GffWriter.h"
#include "SeedCorpus.h"

namespace {

// Builds two module information files in memory and hands them, under fixed names, to the shared
// corpus writer. Fill writes the top-level fields and calls Element for each list; Element adds
// the list and lets a callback fill its two entries. The callback is a plain function pointer, so
// the lambdas passed to it cannot capture and get the file and the entry as arguments.
void Element(CResGFF& gff, CResStruct& top, const char* list, uint32_t id,
             void (*fill)(CResGFF&, CResStruct&)) {
    CResList l;
    gff.AddList(&l, &top, list);
    // Both entries get the same struct id and the same contents, so each list holds a duplicate
    // pair, such as two areas named area01 with ObjectId 12.
    for (int i = 0; i < 2; ++i) {
        CResStruct element;
        gff.AddListElement(&element, &l, id);
        fill(gff, element);
    }
}

void Fill(CResGFF& gff, CResStruct& top, bool saved) {
    // This flag is the one field that differs between the two seeds; the player and creature lists
    // go into the fresh file as well.
    gff.WriteFieldBYTE(&top, saved ? 1 : 0, "Mod_IsSaveGame");
    gff.WriteFieldBYTE(&top, 1, "Mod_IsVQMFile");
    gff.WriteFieldCQelString(&top, CQelString("vqm"), "Mod_VQMResName");
    // The length is given by hand and counts the 32 characters without the terminating zero, so it
    // must change together with the literal.
    gff.WriteFieldVOID(&top, "0123456789abcdef0123456789abcdef", 32, "Mod_ID");
    gff.WriteFieldCQelString(&top, CQelString("MODTAG"), "Mod_Tag");
    gff.WriteFieldFLOAT(&top, 1.0f, "Mod_Entry_Dir_Y");
    gff.WriteFieldBYTE(&top, 2, "Mod_MinPerHour");
    gff.WriteFieldBYTE(&top, 6, "Mod_DawnHour");
    gff.WriteFieldBYTE(&top, 18, "Mod_DuskHour");
    gff.WriteFieldDWORD(&top, 1400, "Mod_StartYear");
    gff.WriteFieldCResRef(&top, CResRef("mod_onload"), "Mod_OnModLoad");
    gff.WriteFieldDWORD64(&top, 99, "Mod_Effect_NxtId");
    Element(gff, top, "Mod_Expan_List", 0,
            [](CResGFF& g, CResStruct& s) { g.WriteFieldINT(&s, 3, "Expansion_ID"); });
    Element(gff, top, "Mod_CutSceneList", 1,
            [](CResGFF& g, CResStruct& s) { g.WriteFieldCResRef(&s, CResRef("cut"), "CutScene_Name"); });
    Element(gff, top, "Mod_Area_list", 6, [](CResGFF& g, CResStruct& s) {
        g.WriteFieldCResRef(&s, CResRef("area01"), "Area_Name");
        g.WriteFieldDWORD(&s, 12, "ObjectId");
    });
    Element(gff, top, "Mod_PlayerList", 48813, [](CResGFF& g, CResStruct& s) {
        g.WriteFieldCQelString(&s, CQelString("player"), "Mod_CommntyName");
        g.WriteFieldBYTE(&s, 1, "Mod_IsPrimaryPlr");
    });
    Element(gff, top, "Mod_Tokens", 7, [](CResGFF& g, CResStruct& s) {
        g.WriteFieldDWORD(&s, 12, "Mod_TokensNumber");
        g.WriteFieldCQelString(&s, CQelString("token"), "Mod_TokensValue");
    });
    Element(gff, top, "Creature List", 4,
            [](CResGFF& g, CResStruct& s) { g.WriteFieldDWORD(&s, 40, "ObjectId"); });
}

}  // namespace

int QelWriteSeedCorpus(int argc, char** argv) {
    return qeltest::WriteSeedCorpus(
        argc, argv,
        {{"fresh.ifo",
          qeltest::WriteGffBytes("IFO ", [](CResGFF& gff, CResStruct& top) { Fill(gff, top, false); })},
         {"saved.ifo",
          qeltest::WriteGffBytes("IFO ", [](CResGFF& gff, CResStruct& top) { Fill(gff, top, true); })}});
}
