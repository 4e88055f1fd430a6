// Writes save summaries into the corpus folder given as the only argument:
// a manual save, a player-character autosave with its parameters, and a save
// needing downloadable content, each behind the "CORRUPT" selector byte.
#include <vector>

#include "CResGFF.h"
#include "CSaveGameInfo.h"
#include "SeedCorpus.h"

namespace {

std::string Summary(const CSaveGameInfo& info, char selector) {
    CResGFF gff;
    CResStruct top;
    std::vector<uint8_t> bytes;
    uint32_t size = 0;
    if (!gff.CreateGFFFile(&top, "NFO ", "V2.0") || !info.SaveToGFF(&gff, &top) || !gff.WriteGFFData(bytes, size)) {
        return std::string(1, selector);
    }
    return std::string(1, selector) + std::string(reinterpret_cast<const char*>(bytes.data()), size);
}

}  // namespace

int QelWriteSeedCorpus(int argc, char** argv) {
    CSaveGameInfo manual;
    manual.m_sSaveGameName = "before the door";
    manual.m_sAreaName = "Dock";
    manual.m_nTimestamp = 133000000000000000ULL;
    manual.m_nCheatUsed = 3;
    manual.m_lPortraits = {{0, CResRef("po_a")}, {1, CResRef("po_b")}};
    CSaveGameInfo autosave;
    autosave.m_bAutosave = 1;
    autosave.m_cAutosaveParams.m_sStartWaypoint = "*";
    autosave.m_cAutosaveParams.m_cStatusSummary.m_nFlags = 0x7FF;
    CSaveGameInfo content;
    content.m_nLiveContent = 0x3;
    content.m_sLive[0] = "First";
    content.m_sLive[1] = "Second";
    const std::vector<std::string> seeds = {Summary(manual, 0), Summary(autosave, 0), Summary(content, 0),
                                            Summary(manual, 1)};
    return qeltest::WriteSeedCorpus(argc, argv, qeltest::NumberedSeeds(seeds, ".bin"));
}
