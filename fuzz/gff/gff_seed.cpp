// Writes the seed corpus of the GFF reader into the folder named by argv[1].
#include <string>
#include <vector>

#include "CResGFF.h"
#include "SeedCorpus.h"

namespace {

// The packed file's bytes; empty when the writer fails.
std::string Bytes(CResGFF& gff) {
    std::vector<uint8_t> bytes;
    uint32_t total = 0;
    gff.Pack(0, 0);
    if (!gff.WriteGFFData(bytes, total)) {
        return std::string();
    }
    return std::string(bytes.begin(), bytes.end());
}

void EveryType(CResGFF& gff) {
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
    gff.WriteFieldCQelString(&top, CQelString("text"), "String");
    CQelLocString loc;
    loc.m_dwStrRef = 7;
    loc.AddString(0, "zero", 0);
    loc.AddString(2, "two", 1);
    gff.WriteFieldCQelLocString(&top, loc, "Loc");
    const uint8_t blob[] = {1, 2, 3};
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
}

}  // namespace

int QelWriteSeedCorpus(int argc, char** argv) {
    CResGFF every;
    EveryType(every);
    CResGFF one;
    CResStruct top;
    one.CreateGFFFile(&top, "GVT ", "V3.2");
    one.WriteFieldINT(&top, 1, "Only");
    CResGFF empty;
    empty.CreateGFFFile(&top, "IFO ", "V3.2");
    return qeltest::WriteSeedCorpus(
        argc, argv,
        {{"every_type.gff", Bytes(every)}, {"one_field.gff", Bytes(one)}, {"empty.gff", Bytes(empty)}});
}
