// Writes saved follow records into the corpus folder given as the argument:
// the defaults and one with every field set.
#include "CQVSCreaturePartyFollowInfo.h"
#include "GffWriter.h"
#include "SeedCorpus.h"

namespace {

std::string Save(CQVSCreaturePartyFollowInfo& info) {
    return qeltest::WriteGffBytes("GIT ", [&](CResGFF& gff, CResStruct& top) {
        CResStruct inner;
        gff.AddStructToStruct(&inner, &top, "FollowInfo", 0);
        info.Save(&gff, &inner);
    });
}

}  // namespace

int QelWriteSeedCorpus(int argc, char** argv) {
    CQVSCreaturePartyFollowInfo plain;
    CQVSCreaturePartyFollowInfo full;
    full.m_oidFollowObject = 0x80000003u;
    full.m_vFollowLocation = Vector(1.0f, 2.0f, 3.0f);
    full.m_vLastLeaderPosition = Vector(4.0f, 5.0f, 0.0f);
    full.m_fMaxSpeed = 4.5f;
    full.m_bStickToPosition = 1;
    full.m_nResult = 1;
    full.m_nTimeElapsed = 1234;
    full.m_bInSafetyRange = 0;
    return qeltest::WriteSeedCorpus(argc, argv, {{"plain.gff", Save(plain)}, {"full.gff", Save(full)}});
}
