/*
 * Builds GFF files in memory through CResGFF. WriteGffBytes creates the file, lets a callback fill
 * the top struct and then serializes it; FillEveryFieldType is a ready-made filling with fixed
 * values.
 */
#include "GffWriter.h"

#include <cstdint>
#include <vector>

namespace qeltest {

std::string WriteGffBytes(const char* fileType, const std::function<void(CResGFF&, CResStruct&)>& fill) {
    CResGFF gff;
    CResStruct top;
    // Must come before fill, which needs the top struct this call sets up.
    if (!gff.CreateGFFFile(&top, fileType, "V3.2")) {
        return std::string();
    }
    // Calling an empty std::function throws, so a null fill is skipped and gives a file with a
    // bare top struct.
    if (fill) {
        fill(gff, top);
    }
    std::vector<uint8_t> bytes;
    uint32_t size = 0;
    if (!gff.WriteGFFData(bytes, size)) {
        return std::string();
    }
    // Built with an explicit length because the data can contain zero bytes.
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

void FillEveryFieldType(CResGFF& gff, CResStruct& top) {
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
}

}  // namespace qeltest
