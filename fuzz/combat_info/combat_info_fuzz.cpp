// Loads the input as a GFF and reads the combat summary of its top struct
// twice into a record that already holds nodes (the lists grow by appending,
// up to their cap); then compares, copies and saves it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "CCombatInformation.h"
#include "CResGFF.h"
#include "GffWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4 || size > (1u << 16)) {
        return 0;
    }
    const char fileType[5] = {char(data[0]), char(data[1]), char(data[2]), char(data[3]), 0};
    CResGFF gff;
    CResStruct top;
    if (!gff.LoadGFFFromMemory(fileType, data, static_cast<uint32_t>(size)) || !gff.GetTopLevelStruct(&top)) {
        return 0;
    }
    CCombatInformation info;
    info.m_lAttackList.resize(3);
    if (!info.LoadData(&gff, &top)) {
        return 0;
    }
    info.LoadData(&gff, &top);
    if (info.m_lAttackList.size() > CCombatInformation::kMaxListEntries ||
        info.m_lDamageList.size() > CCombatInformation::kMaxListEntries) {
        std::abort();
    }
    CCombatInformation copy;
    copy = info;
    if (copy != info) {
        std::abort();
    }
    qeltest::WriteGffBytes("TST ", [&](CResGFF& out, CResStruct& outTop) { info.SaveData(&out, &outTop); });
    return 0;
}
