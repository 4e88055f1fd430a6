#pragma once
// The description of a save folder ("savenfo", GFF "NFO " "V2.0") that the
// save screen lists: where and when the game was saved, who plays, the
// hints, and for an autosave the parameters that resume the module move.
#include <cstdint>
#include <utility>
#include <vector>

#include "CQelString.h"
#include "CResRef.h"
#include "MIREL_AUTOSAVE_PARAMS.h"

class CResGFF;
struct CResStruct;

class CSaveGameInfo {
public:
    static const int kStoryHintCount = 10;
    static const int kLiveCount = 6;
    static const uint16_t kResourceType = 0;

    // 100 ns units since 1601-01-01 (UTC) of the system clock.
    static uint64_t FileTimeNow();
    // Bit i - 1 set when the alias "LIVE<i>" has a folder.
    static uint8_t LiveContentMask();

    // The fields in the order of a manual save, or of an autosave when
    // m_bAutosave is set; 1 when every field was written.
    int SaveToGFF(CResGFF* gff, CResStruct* top) const;
    // Writes folder + "savenfo"; folder is an alias path ending in a separator.
    int Write(const CQelString& folder) const;
    // 1 when folder + "savenfo" reads back as a save description.
    static int ReadBack(const CQelString& folder);
    // Reads folder + "savenfo" (at most kMaxBytes) into bytes, which gff
    // reads from while it is used, and its top structure; 0 when it is
    // missing, larger or not a save description.
    static const unsigned kMaxBytes = 1u << 20;
    static int ReadSummary(const CQelString& folder, std::vector<uint8_t>* bytes, CResGFF* gff, CResStruct* top);

    int32_t m_bAutosave = 0;
    CQelString m_sAreaName;
    CQelString m_sLastModule;
    uint32_t m_nTimePlayed = 0;
    uint8_t m_nCheatUsed = 0;
    CQelString m_sScreenshot;
    CQelString m_sSaveGameName;
    uint64_t m_nTimestamp = 0;
    CQelString m_sPCName;
    uint32_t m_nSaveNumber = 0;
    uint8_t m_nGameplayHint = 0;
    uint8_t m_nStoryHints[kStoryHintCount] = {};
    CQelString m_sLive[kLiveCount];
    uint8_t m_nLiveContent = 0;
    MIREL_AUTOSAVE_PARAMS m_cAutosaveParams;
    // (party slot, portrait) of each slot that has a server creature.
    std::vector<std::pair<int, CResRef>> m_lPortraits;
};
