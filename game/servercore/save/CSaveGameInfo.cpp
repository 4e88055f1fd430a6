/*
 * Writes the description of a save as a GFF file and reads it back. Write creates the file
 * structure, has SaveToGFF fill it and stores it; ReadSummary loads it into a buffer the caller
 * owns, and ReadBack does the same with throwaway objects to learn whether the file is readable.
 * FileTimeNow and LiveContentMask compute two of the values but do not store them: the caller sets
 * the fields before Write.
 */
#include "CSaveGameInfo.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "CQelAliasList.h"
#include "CQelBase.h"
#include "CQelDebug.h"
#include "CQelFile.h"
#include "CQelResMan.h"
#include "CResGFF.h"

uint64_t CSaveGameInfo::FileTimeNow() {
    // Seconds from 1601-01-01 to 1970-01-01.
    const int64_t kEpochOffset = 11644473600LL;
    using Ticks = std::chrono::duration<int64_t, std::ratio<1, 10000000>>;
    // The clock's reading is cut to whole 100 ns ticks before the offset is added, so the sum is
    // pure integer arithmetic. A clock standing at 1970-01-01 gives 116444736000000000.
    int64_t ticks =
        std::chrono::duration_cast<Ticks>(std::chrono::system_clock::now().time_since_epoch()).count();
    return static_cast<uint64_t>(ticks + kEpochOffset * 10000000LL);
}

uint8_t CSaveGameInfo::LiveContentMask() {
    uint8_t mask = 0;
    if (g_pQelBase == nullptr || g_pQelBase->m_pcAliasList == nullptr) {
        return 0;
    }
    for (int i = 1; i <= kLiveCount; ++i) {
        CQelString alias;
        alias.Format("LIVE%d", i);
        if (g_pQelBase->m_pcAliasList->GetAliasPath(alias, 0).CStr()[0] != '\0') {
            // "LIVE1" is bit 0 and "LIVE6" bit 5; with folders for "LIVE1" and "LIVE3" alone the
            // mask is 1 + 4 = 5.
            mask |= static_cast<uint8_t>(1 << (i - 1));
        }
    }
    return mask;
}

int CSaveGameInfo::SaveToGFF(CResGFF* gff, CResStruct* top) const {
    // The results are joined with a bitwise and, which relies on the writers answering exactly 0
    // or 1. A failure does not stop the following writes; it just keeps ok at 0.
    int ok = gff->WriteFieldCQelString(top, m_sAreaName, "AREANAME");
    ok &= gff->WriteFieldCQelString(top, m_sLastModule, "LASTMODULE");
    ok &= gff->WriteFieldDWORD(top, m_nTimePlayed, "TIMEPLAYED");
    ok &= gff->WriteFieldBYTE(top, m_nCheatUsed, "CHEATUSED");
    if (m_bAutosave) {
        ok &= gff->WriteFieldBYTE(top, 1, "PCAUTOSAVE");
        ok &= gff->WriteFieldCQelString(top, m_sScreenshot, "SCREENSHOT");
    } else {
        ok &= gff->WriteFieldCQelString(top, m_sSaveGameName, "SAVEGAMENAME");
    }
    ok &= gff->WriteFieldDWORD64(top, m_nTimestamp, "TIMESTAMP");
    ok &= gff->WriteFieldCQelString(top, m_sPCName, "PCNAME");
    ok &= gff->WriteFieldDWORD(top, m_nSaveNumber, "SAVENUMBER");
    ok &= gff->WriteFieldBYTE(top, m_nGameplayHint, "GAMEPLAYHINT");
    // Large enough for the longest label built below: "PORTRAIT" with any int takes at most 19
    // characters and the closing zero.
    char label[24];
    for (int i = 0; i < kStoryHintCount; ++i) {
        std::snprintf(label, sizeof(label), "STORYHINT%d", i);
        ok &= gff->WriteFieldBYTE(top, m_nStoryHints[i], label);
    }
    if (m_bAutosave) {
        CResStruct params;
        // This one stops at the first failure, since params can be filled only after
        // AddStructToStruct has set it up.
        ok = ok && gff->AddStructToStruct(&params, top, "AUTOSAVEPARAMS", 0) &&
             m_cAutosaveParams.SaveToGFF(gff, &params);
    } else {
        for (int i = 0; i < kLiveCount; ++i) {
            // The labels count from 1 and the array from 0, so m_sLive[0] becomes "LIVE1".
            std::snprintf(label, sizeof(label), "LIVE%d", i + 1);
            ok &= gff->WriteFieldCQelString(top, m_sLive[i], label);
        }
        ok &= gff->WriteFieldBYTE(top, m_nLiveContent, "LIVECONTENT");
    }
    for (const auto& portrait : m_lPortraits) {
        // The label carries the party slot, not the position in the list: entries for slots 0 and
        // 2 become "PORTRAIT0" and "PORTRAIT2", with no "PORTRAIT1".
        std::snprintf(label, sizeof(label), "PORTRAIT%d", portrait.first);
        ok &= gff->WriteFieldCResRef(top, portrait.second, label);
    }
    return ok;
}

int CSaveGameInfo::Write(const CQelString& folder) const {
    CResGFF gff;
    CResStruct top;
    // The chain stops at the first failure, so a description with an unwritten field does not
    // reach the disk.
    return gff.CreateGFFFile(&top, "NFO ", "V2.0") && SaveToGFF(&gff, &top) &&
           gff.WriteGFFFile(folder + CQelString("savenfo"), kResourceType);
}

int CSaveGameInfo::ReadBack(const CQelString& folder) {
    // Declared before gff and therefore destroyed after it, as gff reads from this buffer.
    std::vector<uint8_t> bytes;
    CResGFF gff;
    CResStruct top;
    return ReadSummary(folder, &bytes, &gff, &top);
}

int CSaveGameInfo::ReadSummary(const CQelString& folder, std::vector<uint8_t>* bytes, CResGFF* gff,
                               CResStruct* top) {
    CQelFile file(folder + CQelString("savenfo"), kResourceType, "rb");
    // A file that did not open counts as size 0 and leaves by the same way as an empty one. The
    // size is checked before the buffer grows: 1048576 bytes pass, one more is refused.
    const unsigned size = file.FileOpened() ? file.GetSize() : 0;
    if (size == 0 || size > kMaxBytes) {
        return 0;
    }
    bytes->assign(size, 0);
    if (file.Read(bytes->data(), 1, size) != size) {
        return 0;
    }
    if (!gff->LoadGFFFromMemory("NFO ", bytes->data(), size)) {
        std::string place;
        std::string reason;
        // The warning is given when the refusal can be traced to a place in the file; otherwise
        // the caller just gets 0.
        if (gff->DescribeRefusal(bytes->data(), size, &place, &reason)) {
            std::string name = CQelResMan::DataName(folder + CQelString("savenfo.res"));
            std::replace(name.begin(), name.end(), '\\', '/');
            CQelDebug::DataWarning(__LINE__, __FILE__, name.c_str(), place.c_str(),
                                   (reason + "; the saved game cannot be listed or loaded").c_str());
        }
        return 0;
    }
    return gff->GetTopLevelStruct(top);
}
