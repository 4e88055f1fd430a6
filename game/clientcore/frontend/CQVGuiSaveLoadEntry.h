#pragma once
// One row of the save list: reads a save folder's summary ("savenfo") and
// shows its title. The save screen keeps one per save folder, and one
// new-save row in save mode. Game thread only.
#include <cstdint>

#include "CQVGuiButton.h"
#include "CQelString.h"
#include "CResRef.h"

class CQVGuiSaveLoadEntry : public CQVGuiRadioButton {
public:
    enum : uint16_t {
        FLAG_HAS_DATA = 0x1,
        FLAG_CORRUPT = 0x2,
        FLAG_NEW_SAVE = 0x4,
        FLAG_REBOOT_AUTOSAVE = 0x8,
        FLAG_PC_AUTOSAVE = 0x10,
        FLAG_CONTENT_MISSING = 0x20,
        FLAG_NEW_SAVE_MARK = 0x40,
        FLAG_CHEATS = 0x80,
        FLAG_MODDED = 0x100,
    };
    static constexpr int kStoryHints = 10;
    static constexpr int kPortraits = 3;
    static constexpr int kLiveContent = 6;
    // Talk-table texts: the autosave, the quick save, a numbered save's title
    // and the time stamp.
    static constexpr uint32_t kStrAutosave = 1593;
    static constexpr uint32_t kStrQuickSave = 48752;
    static constexpr uint32_t kStrNumberedSave = 48753;
    static constexpr uint32_t kStrTimeStamp = 49126;
    // Row height before the text scale.
    static constexpr int kRowHeight = 36;

    CQVGuiSaveLoadEntry() = default;
    // A row for the list box: the source's look, extent (its height 36 x the
    // text scale), fields and handlers of events 39, 41, 0 and 42.
    CQVGuiSaveLoadEntry(const CQVGuiSaveLoadEntry& source);
    CQVGuiSaveLoadEntry& operator=(const CQVGuiSaveLoadEntry&) = delete;

    // The number before the first " - " of a save folder's name and the name
    // after it; 0 for a name without " - ", without leading digits or with a
    // number beyond 32 bits.
    static int ParseFolderName(const CQelString& folder, uint32_t* number, CQelString* name);
    // Fills the row from the save folder "SAVES:<folder>": a folder holding
    // "CORRUPT" is marked corrupt, one whose needed downloadable content is
    // not installed is marked so, else the summary's fields are read (each
    // keeps its default when "savenfo" is missing or unreadable). 0, with the
    // row unchanged, for a folder name that is not a save's.
    int LoadData(const CQelString& folder);
    // The row's text: the numbered title, the autosave's or the quick
    // save's with the time, "[Modded] " in front of a modded save's, dimmed
    // when the save's mod state is not the game's.
    void SetXboxTitle(const CQelString& folder);
    // The time stamp as text (a row without one takes the server's present
    // time; without a server, "").
    CQelString FormatTimeToString();
    // The save's folder under "SAVES:": the name it was listed under, else
    // the one its number and name make.
    CQelString GetFolder() const;
    // "SAVES:" and the folder.
    CQelString GetGameDirectory() const;
    // An empty name past index 2.
    CResRef GetPlayerPortrait(int index) const;

    uint16_t m_nFlags = 0;
    uint32_t m_nSaveNumber = 0;
    uint32_t m_nTimePlayed = 0;
    // Set by the save screen, in 16 KiB units.
    uint32_t m_nSpaceShortfall = 0;
    uint8_t m_nGameplayHint = 0;
    uint8_t m_nStoryHints[kStoryHints] = {};
    CQelString m_sSaveName{"Bad"};
    CQelString m_sFolderName;
    // The folder's name as listed (set by LoadData).
    CQelString m_sListedFolder;
    CQelString m_sAreaName;
    CQelString m_sLastModule;
    CQelString m_sUnused;
    CQelString m_sTitle;
    CQelString m_sScreenshot;
    CQelString m_sMissingContent;
    CResRef m_cPortraits[kPortraits];
    uint64_t m_nTimestamp = 0;
    CQelString m_sPCName;
    uint32_t m_nSaveNumberField = 0;

private:
    // Reads "savenfo" of the folder; 0 when the content it needs is missing.
    int ReadSummary(const CQelString& folderPath);
};
