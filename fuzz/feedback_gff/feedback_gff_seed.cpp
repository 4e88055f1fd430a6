// Writes saved feedback payloads into the corpus folder given as the
// argument: an empty one and one with every list filled.
#include "CQVCCMessageData.h"
#include "GffWriter.h"
#include "SeedCorpus.h"

namespace {

std::string Save(CQVCCMessageData& payload) {
    return qeltest::WriteGffBytes("GIT ", [&](CResGFF& gff, CResStruct& top) { payload.SaveData(&gff, &top); });
}

}  // namespace

int QelWriteSeedCorpus(int argc, char** argv) {
    CQVCCMessageData empty;
    CQVCCMessageData full;
    full.m_nType = 4;
    for (int i = 0; i < 3; ++i) {
        full.SetInteger(i, -i * 100);
        full.SetFloat(i, 0.5f * float(i));
        full.SetString(i, "Ana");
        full.SetObjectID(i, 0x80000000u | uint32_t(i));
    }
    return qeltest::WriteSeedCorpus(argc, argv, {{"empty.gff", Save(empty)}, {"full.gff", Save(full)}});
}
