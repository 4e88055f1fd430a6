// Loads the input as a GFF and reads a feedback payload from its top struct,
// reads every element back, copies it and saves it into a new file.
#include <cstdint>
#include <cstdlib>

#include "../common/FuzzServerObjects.h"
#include "CQVCCMessageData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CResGFF gff;
    CResStruct top;
    if (!qelfuzz::LoadGffInput(data, size, gff, top)) {
        return 0;
    }
    CQVCCMessageData payload;
    if (payload.LoadData(&gff, &top) != 1 || payload.m_aIntegers.m_nCount > CQVCCMessageData::kMaxElements ||
        payload.m_aStrings.m_nCount > CQVCCMessageData::kMaxElements) {
        std::abort();
    }
    long sum = 0;
    for (int i = -1; i <= payload.m_aStrings.m_nCount; ++i) {
        sum += payload.GetInteger(i) + static_cast<long>(payload.GetObjectID(i)) + payload.GetString(i).CStr()[0];
        sum += payload.GetFloat(i) != 0.0f ? 1 : 0;
    }
    CQVCCMessageData copy;
    payload.CopyTo(&copy);
    qeltest::WriteGffBytes("GIT ", [&](CResGFF& out, CResStruct& outTop) { copy.SaveData(&out, &outTop); });
    return sum == 0x7FFFFFFF ? 1 : 0;
}
