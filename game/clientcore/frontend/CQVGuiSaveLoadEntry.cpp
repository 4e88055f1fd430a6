/*
 * Builds one row of the save list from a folder name under "SAVES:" and the summary stored in that
 * folder. LoadData splits the folder name into number and name, looks for a corruption marker,
 * then has ReadSummary fill the other fields, and records the outcome in m_nFlags. SetXboxTitle
 * works from those flags, the number and the time stamp, so it belongs after LoadData. Titles and
 * times are put together through custom tokens of the global talk table, so one text's tokens
 * overwrite another's. The copy constructor repeats a row field by field, event handlers included.
 */
#include "CQVGuiSaveLoadEntry.h"

#include <cstdlib>
#include <vector>

#include "CGuiInGame.h"
#include "COzmGUIDraw.h"
#include "CQelAliasList.h"
#include "CQelBase.h"
#include "CQelFile.h"
#include "CResGFF.h"
#include "CSaveGameFolder.h"
#include "CSaveGameInfo.h"
#include "CServerQelAppInternal.h"
#include "CServerQelAppServices.h"
#include "CTlkTable.h"
#include "QVScreenServices.h"
#include "TlkText.h"
#include "WinBase_Mac.h"

namespace {

const char kSaveEntrySaves[] = "SAVES:";
const char kSaveEntrySeparator[] = " - ";

void SaveEntryToken(int id, const CQelString& text) {
    if (g_pTlkTable != nullptr) {
        g_pTlkTable->SetCustomToken(id, text);
    }
}

CQelString SaveEntryNumber(const char* format, unsigned value) {
    CQelString text;
    text.Format(format, value);
    return text;
}

// Tests by opening for reading, so a file that is there but cannot be opened counts as absent.
bool SaveEntryFileExists(const CQelString& path, uint16_t type) {
    CQelFile file(path, type, "rb");
    return file.FileOpened() != 0;
}

}  // namespace

// The base is default-constructed and then set up from the source by Initialize, so the row's own
// fields are copied by hand: a field added to the class must be added here too, or copies keep its
// default.
CQVGuiSaveLoadEntry::CQVGuiSaveLoadEntry(const CQVGuiSaveLoadEntry& source) : CQVGuiRadioButton() {
    CQVGuiExtent extent = source.m_cExtent;
    // The fraction is cut off: a text scale of 1.25 gives 45, and 1.33 gives 47.
    extent.m_nHeight = static_cast<int>(kRowHeight * GetResolutionTextScalar());
    Initialize(extent, const_cast<CQVGuiSaveLoadEntry*>(&source));
    SetExtent(extent);
    m_nFlags = source.m_nFlags;
    m_nSaveNumber = source.m_nSaveNumber;
    m_nTimePlayed = source.m_nTimePlayed;
    m_nSpaceShortfall = source.m_nSpaceShortfall;
    m_nGameplayHint = source.m_nGameplayHint;
    for (int i = 0; i < kStoryHints; ++i) {
        m_nStoryHints[i] = source.m_nStoryHints[i];
    }
    m_sSaveName = source.m_sSaveName;
    m_sFolderName = source.m_sFolderName;
    m_sListedFolder = source.m_sListedFolder;
    m_sAreaName = source.m_sAreaName;
    m_sLastModule = source.m_sLastModule;
    m_sUnused = source.m_sUnused;
    m_sTitle = source.m_sTitle;
    m_sScreenshot = source.m_sScreenshot;
    m_sMissingContent = source.m_sMissingContent;
    for (int i = 0; i < kPortraits; ++i) {
        m_cPortraits[i] = source.m_cPortraits[i];
    }
    m_nTimestamp = source.m_nTimestamp;
    m_sPCName = source.m_sPCName;
    m_nSaveNumberField = source.m_nSaveNumberField;
    SetText(source.GetText());
    // Only these four events are carried over. A record holds either a member function with its
    // target or a plain callback with its own target, and m_pFn tells which AddEvent overload to
    // use.
    for (int event : {kEventAccept, 41, kEventEnter, 42}) {
        const int found = source.FindEvent(event);
        if (found < 0) {
            continue;
        }
        const EventRecord& record = source.m_lEvents[found];
        if (record.m_pFn != nullptr) {
            AddEvent(event, record.m_pTarget, record.m_pFn);
        } else {
            AddEvent(event, record.m_pPlainTarget, record.m_pCallback);
        }
    }
}

// Splits at the first separator, so "000012 - Taris - 2" gives 12 and "Taris - 2". The outputs are
// written only on success, and a separator at the very start is refused because no number precedes
// it.
int CQVGuiSaveLoadEntry::ParseFolderName(const CQelString& folder, uint32_t* number, CQelString* name) {
    const char* text = folder.CStr();
    const char* separator = std::strstr(text, kSaveEntrySeparator);
    if (separator == nullptr || separator == text) {
        return 0;
    }
    uint64_t value = 0;
    const char* digit = text;
    // Stops at the first non-digit, so "12x - A" still gives 12. The range test on each digit
    // keeps value within 32 bits before the next multiplication, so the 64-bit sum cannot wrap
    // however many digits follow.
    for (; digit < separator && *digit >= '0' && *digit <= '9'; ++digit) {
        value = value * 10 + static_cast<unsigned>(*digit - '0');
        if (value > 0xFFFFFFFFull) {
            return 0;
        }
    }
    if (digit == text) {
        return 0;
    }
    *number = static_cast<uint32_t>(value);
    *name = CQelString(separator + std::strlen(kSaveEntrySeparator));
    return 1;
}

int CQVGuiSaveLoadEntry::LoadData(const CQelString& folder) {
    uint32_t number = 0;
    CQelString name;
    if (!ParseFolderName(folder, &number, &name)) {
        return 0;
    }
    m_nSaveNumber = number;
    m_sFolderName = name;
    m_sListedFolder = folder;
    const CQelString path = CQelString(kSaveEntrySaves) + folder + CQelString("\\");
    // Checked before the summary, so nothing is read from a folder marked corrupt and the row
    // keeps the field values it had.
    if (SaveEntryFileExists(path + CQelString("CORRUPT"), 0xFFFF)) {
        m_nFlags = static_cast<uint16_t>(m_nFlags | FLAG_HAS_DATA | FLAG_CORRUPT);
        return 1;
    }
    if (!ReadSummary(path)) {
        // ReadSummary returns 0 only for missing content; m_sMissingContent then holds the name of
        // the first one found missing.
        m_nFlags = static_cast<uint16_t>(m_nFlags | FLAG_HAS_DATA | FLAG_CONTENT_MISSING);
        return 1;
    }
    // Clears both marks, so a row loaded again after its folder was repaired or the content
    // installed does not keep the old state.
    m_nFlags = static_cast<uint16_t>((m_nFlags & ~(FLAG_CORRUPT | FLAG_CONTENT_MISSING)) | FLAG_HAS_DATA);
    m_sMissingContent = "";
    return 1;
}

int CQVGuiSaveLoadEntry::ReadSummary(const CQelString& path) {
    std::vector<uint8_t> bytes;
    CResGFF gff;
    CResStruct top;
    // An unreadable summary still counts as success, so LoadData lists the row without a corrupt
    // or missing-content mark.
    if (!CSaveGameInfo::ReadSummary(path, &bytes, &gff, &top)) {
        m_sSaveName = "Old Save Game";
        return 1;
    }
    int found = 0;
    m_sAreaName = gff.ReadFieldCQelString(&top, "AREANAME", found, CQelString());
    m_sLastModule = gff.ReadFieldCQelString(&top, "LASTMODULE", found, CQelString());
    m_nTimePlayed = gff.ReadFieldDWORD(&top, "TIMEPLAYED", found, 0);
    m_sSaveName = gff.ReadFieldCQelString(&top, "SAVEGAMENAME", found, CQelString());
    // Each read overwrites found, so this test must directly follow the SAVEGAMENAME read. A name
    // that is present but empty stays empty.
    if (!found) {
        m_sSaveName = "Old Save Game";
    }
    const uint8_t cheats = gff.ReadFieldBYTE(&top, "CHEATUSED", found, 0);
    const uint8_t reboot = gff.ReadFieldBYTE(&top, "REBOOTAUTOSAVE", found, 0);
    const uint8_t pcAutosave = gff.ReadFieldBYTE(&top, "PCAUTOSAVE", found, 0);
    // The four flags are cleared first so that none survives from an earlier read. CHEATUSED
    // carries two of them: a value of 3 sets both FLAG_CHEATS and FLAG_MODDED.
    m_nFlags = static_cast<uint16_t>(m_nFlags & ~(FLAG_CHEATS | FLAG_MODDED | FLAG_REBOOT_AUTOSAVE | FLAG_PC_AUTOSAVE));
    m_nFlags = static_cast<uint16_t>(m_nFlags | ((cheats & 1) ? FLAG_CHEATS : 0) | ((cheats & 2) ? FLAG_MODDED : 0) |
                                     ((reboot & 1) ? FLAG_REBOOT_AUTOSAVE : 0) |
                                     ((pcAutosave & 1) ? FLAG_PC_AUTOSAVE : 0));
    m_sScreenshot = gff.ReadFieldCQelString(&top, "SCREENSHOT", found, CQelString());
    m_nTimestamp = gff.ReadFieldDWORD64(&top, "TIMESTAMP", found, 0);
    m_sPCName = gff.ReadFieldCQelString(&top, "PCNAME", found, CQelString());
    m_nSaveNumberField = gff.ReadFieldDWORD(&top, "SAVENUMBER", found, 0);
    m_nGameplayHint = gff.ReadFieldBYTE(&top, "GAMEPLAYHINT", found, m_nGameplayHint);
    for (int i = 0; i < kStoryHints; ++i) {
        CQelString label;
        label.Format("STORYHINT%d", i);
        m_nStoryHints[i] = gff.ReadFieldBYTE(&top, label.CStr(), found, m_nStoryHints[i]);
    }
    // Bit i - 1 stands for content i: 5 (binary 101) needs LIVE1 and LIVE3. Content counts as
    // installed when its alias has a non-empty path. The first one missing ends the read, so the
    // portraits below are not filled.
    const uint8_t live = gff.ReadFieldBYTE(&top, "LIVECONTENT", found, 0);
    if (live != 0) {
        for (int i = 1; i <= kLiveContent; ++i) {
            CQelString label;
            label.Format("LIVE%d", i);
            const CQelString contentName = gff.ReadFieldCQelString(&top, label.CStr(), found, label);
            const bool installed = g_pQelBase != nullptr && g_pQelBase->m_pcAliasList != nullptr &&
                                   g_pQelBase->m_pcAliasList->GetAliasPath(label, 0).CStr()[0] != '\0';
            if (!installed && (live & (1u << (i - 1))) != 0) {
                m_sMissingContent = contentName;
                return 0;
            }
        }
    }
    for (int i = 0; i < kPortraits; ++i) {
        CQelString label;
        label.Format("%s%d", "PORTRAIT", i);
        m_cPortraits[i] = gff.ReadFieldCResRef(&top, label.CStr(), found, CResRef());
    }
    return 1;
}

// Number 1 is the autosave, 0 the quick save, and higher ones are numbered saves. A corrupt row
// numbered 0 keeps the folder name as its title.
void CQVGuiSaveLoadEntry::SetXboxTitle(const CQelString& folder) {
    m_sTitle = folder;
    if (m_nSaveNumber == 1) {
        m_sTitle = TlkText(kStrAutosave);
    } else if ((m_nFlags & FLAG_CORRUPT) == 0 && m_nSaveNumber == 0) {
        m_sTitle = TlkText(kStrQuickSave);
    }
    if (m_nSaveNumber > 1) {
        // The time text uses tokens 0 to 5 itself: made first, so that it
        // does not overwrite the number and the name.
        const CQelString time = FormatTimeToString();
        SaveEntryToken(0, SaveEntryNumber("%u", m_nSaveNumberField));
        SaveEntryToken(1, m_sSaveName);
        SaveEntryToken(2, time);
        m_sTitle = QVScreenTalkText(kStrNumberedSave);
    } else {
        m_sTitle = m_sTitle + CQelString("\n") + FormatTimeToString();
    }
    const bool modded = (m_nFlags & FLAG_MODDED) != 0;
    SetText(modded ? CQelString("[Modded] ") + m_sTitle : m_sTitle);
    // Without the service the game counts as not modded, so modded saves are the ones dimmed.
    const bool gameModded = g_cServerQelAppServices.IsGameModded != nullptr && g_cServerQelAppServices.IsGameModded();
    if (modded != gameModded) {
        m_cText.m_cParams.SetDefaultColor(CGuiInGame::DISABLED_TEXT);
        m_cText.m_cParams.RestoreDefaultColor();
    }
}

CQelString CQVGuiSaveLoadEntry::FormatTimeToString() {
    static const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // The present time is stored in the row, so later calls show the same time instead of a moving
    // one.
    if (m_nTimestamp == 0) {
        if (CServerQelAppInternal::s_pInternal == nullptr) {
            return CQelString();
        }
        m_nTimestamp = CSaveGameInfo::FileTimeNow();
    }
    FILETIME fileTime;
    // FILETIME holds the 64-bit stamp as two 32-bit halves.
    fileTime.dwLowDateTime = static_cast<DWORD>(m_nTimestamp & 0xFFFFFFFFu);
    fileTime.dwHighDateTime = static_cast<DWORD>(m_nTimestamp >> 32);
    SYSTEMTIME time{};
    FileTimeToSystemTime(&fileTime, &time);
    // Months run from 1, so 1 picks "Jan" at index 0. A month outside 1 to 12 is shown as a
    // number, which keeps the index inside the table.
    SaveEntryToken(0, time.wMonth >= 1 && time.wMonth <= 12 ? CQelString(kMonths[time.wMonth - 1])
                                                            : SaveEntryNumber("%.2d", time.wMonth));
    SaveEntryToken(1, SaveEntryNumber("%.2d", time.wDay));
    SaveEntryToken(2, SaveEntryNumber("%.4d", time.wYear));
    SaveEntryToken(3, SaveEntryNumber("%.2d", time.wHour));
    SaveEntryToken(4, SaveEntryNumber("%.2d", time.wMinute));
    SaveEntryToken(5, SaveEntryNumber("%.2d", time.wSecond));
    return QVScreenTalkText(kStrTimeStamp);
}

CQelString CQVGuiSaveLoadEntry::GetFolder() const {
    // The listed name comes first because number and name need not give it back: "2 - A" and "002
    // - A" both parse to 2 and "A".
    if (m_sListedFolder.CStr()[0] != '\0')
        return m_sListedFolder;
    CQelString folder;
    CSaveGameFolder::FolderName(m_nSaveNumber, m_sFolderName, &folder);
    return folder;
}

CQelString CQVGuiSaveLoadEntry::GetGameDirectory() const {
    return CQelString("SAVES:") + GetFolder();
}

CResRef CQVGuiSaveLoadEntry::GetPlayerPortrait(int index) const {
    return index >= 0 && index < kPortraits ? m_cPortraits[index] : CResRef();
}
