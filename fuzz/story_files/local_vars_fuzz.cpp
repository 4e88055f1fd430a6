// Reads the input's top struct as an object's named and indexed local
// variables (with no owner creature) and writes them back.
#include <cstdint>

#include "../common/FuzzServerObjects.h"
#include "CQVSScriptVarTable.h"
#include "CQVVarTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CResGFF gff;
    CResStruct top;
    if (!qelfuzz::LoadGffInput(data, size, gff, top)) {
        return 0;
    }
    CQVSScriptVarTable named;
    named.LoadVarTable(&gff, &top);
    named.LoadVarTable(&gff, &top);
    CQVVarTable indexed;
    indexed.LoadVarTable(&gff, &top);
    qeltest::WriteGffBytes("UTC ", [&](CResGFF& out, CResStruct& outTop) {
        named.SaveVarTable(&out, &outTop);
        indexed.SaveVarTable(&out, &outTop);
    });
    for (int i = 0; i < named.m_lVariables.m_nCount; ++i) {
        const CQelString name = named.m_lVariables[i].m_sName;
        named.DeleteIndex(name, named.m_lVariables[i].m_nType);
    }
    return 0;
}
