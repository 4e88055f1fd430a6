// Writes the seed corpus of the JSON reader into the folder named by
// argv[1]: dumps of GFF files the writer made and of a talk table.
#include <string>
#include <vector>

#include "CResGFF.h"
#include "GffJson.h"
#include "SeedCorpus.h"

namespace {

std::string Dump(CResGFF& gff) {
    std::vector<uint8_t> bytes;
    uint32_t total = 0;
    std::string json;
    std::string error;
    std::string notExact;
    if (!gff.WriteGFFData(bytes, total) || !modtool::DumpGff(bytes, &json, &error, &notExact)) {
        return std::string();
    }
    return json;
}

// Every field type, a nested struct and two lists filled in turn, so that
// the dump carries "order".
std::string EveryType() {
    CResGFF gff;
    CResStruct top;
    gff.CreateGFFFile(&top, "UTC ", "V3.2");
    gff.WriteFieldBYTE(&top, 1, "Byte");
    gff.WriteFieldCHAR(&top, -1, "Char");
    gff.WriteFieldWORD(&top, 2, "Word");
    gff.WriteFieldSHORT(&top, -2, "Short");
    gff.WriteFieldDWORD(&top, 3, "Dword");
    gff.WriteFieldINT(&top, -3, "Int");
    gff.WriteFieldDWORD64(&top, 4, "Dword64");
    gff.WriteFieldFLOAT(&top, 5.5f, "Float");
    gff.WriteFieldCQelString(&top, CQelString("te\"xt"), "String");
    gff.WriteFieldCResRef(&top, CResRef("demo_res"), "ResRef");
    CQelLocString loc;
    loc.m_dwStrRef = 7;
    loc.AddString(0, "zero", 0);
    loc.AddString(2, "two", 1);
    gff.WriteFieldCQelLocString(&top, loc, "Loc");
    const uint8_t blob[] = {1, 2, 255};
    gff.WriteFieldVOID(&top, blob, sizeof(blob), "Void");
    gff.WriteFieldQuaternion(&top, Quaternion(1, 0, 0, 0), "Orientation");
    gff.WriteFieldVector(&top, Vector(1, 2, 3), "Position");
    CResStruct nested;
    gff.AddStructToStruct(&nested, &top, "Nested", 3);
    gff.WriteFieldINT(&nested, 9, "Inner");
    CResList a, b;
    gff.AddList(&a, &top, "ListA");
    gff.AddList(&b, &top, "ListB");
    for (int i = 0; i < 3; ++i) {
        CResStruct e;
        gff.AddListElement(&e, &a, i);
        gff.WriteFieldINT(&e, i, "I");
        gff.AddListElement(&e, &b, i);
        gff.WriteFieldBYTE(&e, static_cast<uint8_t>(i), "B");
    }
    return Dump(gff);
}

// A talk-table dump with a sound, a sound length and flags of its own.
const char kTalkTable[] =
    "{\"tlk\": \"V3.0\", \"language\": 0, \"entries\": [{\"ref\": 0, \"text\": \"Hello\"}, "
    "{\"ref\": 1, \"text\": \"\", \"sound\": \"vo_line\", \"sound_length\": 1.5}, "
    "{\"ref\": 2, \"text\": \"Bye\", \"flags\": 9}]}\n";

}  // namespace

int QelWriteSeedCorpus(int argc, char** argv) {
    return qeltest::WriteSeedCorpus(
        argc, argv,
        {{"every_type.json", EveryType()},
         {"talk_table.json", kTalkTable},
         {"plain.json", "{\"a\": [1, -2.5e3, \"x\\u00ff\"], \"b\": {\"c\": null}}"}});
}
