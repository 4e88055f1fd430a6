// Loads the input as a GFF and reads a party member's follow record and a
// forced action's fields back from it, then saves both into a new file.
#include <cstdint>
#include <cstdlib>

#include "../common/FuzzServerObjects.h"
#include "CQVSCreaturePartyFollowInfo.h"
#include "CQVSForcedAction.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CResGFF gff;
    CResStruct top;
    if (!qelfuzz::LoadGffInput(data, size, gff, top)) {
        return 0;
    }
    CQVSCreaturePartyFollowInfo info;
    CResStruct inner;
    CResStruct* from = gff.GetStructFromStruct(&inner, &top, "FollowInfo") ? &inner : &top;
    if (info.Load(&gff, from) != 1) {
        std::abort();
    }
    CQVSForcedAction forced;
    forced.m_vTarget = info.m_vFollowLocation;
    qeltest::WriteGffBytes("GIT ", [&](CResGFF& out, CResStruct& outTop) {
        info.Save(&out, &outTop);
        forced.SaveData(&out, &outTop);
    });
    return info.m_nResult == 0x7FFFFFFF ? 1 : 0;
}
