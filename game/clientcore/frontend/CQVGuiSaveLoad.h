#pragma once
// The save and load screen ("saveload_p"): lists the saves under "SAVES:"
// newest first, filtered by player character; saves into a new slot or over
// a save through the save name panel, deletes saves, and loads a save by
// unpacking it into "FUTUREGAME:", putting that in place of
// "GAMEINPROGRESS:" and asking the server to load it; the player-character
// autosave loads by itself. Game thread only.
#include <cstdint>
#include <vector>

#include "CQVGuiButton.h"
#include "CQVGuiLabel.h"
#include "CQVGuiListBox.h"
#include "CQVGuiPanel.h"
#include "CQelString.h"

class CClientQelApp;
class CQVGuiMessageBox;
class CQVGuiSaveLoadEntry;
class CServerQelAppInternal;
class MIREL_AUTOSAVE_PARAMS;

// Shows extracted archives' progress: load bar = base + span x done /
// total, one frame drawn.
void LoadScreenUpdate(unsigned done, unsigned total, int base, int span);

// Whether saves needing missing downloadable content load anyway.
extern int g_bEnableLiveContentIgnore;

class CQVGuiSaveLoad : public CQVGuiPanel {
public:
    enum : uint8_t { MODE_SAVE = 0x1, MODE_FROM_TITLE = 0x2, MODE_NAMES_BUILT = 0x4 };
    // Talk-table texts.
    static constexpr uint32_t kStrTitleSave = 1588;
    static constexpr uint32_t kStrTitleLoad = 1585;
    static constexpr uint32_t kStrButtonSave = 1587;
    static constexpr uint32_t kStrButtonLoad = 1589;
    static constexpr uint32_t kStrNewSave = 1590;
    static constexpr uint32_t kStrOverwrite = 1591;
    static constexpr uint32_t kStrDelete = 1592;
    static constexpr uint32_t kStrLoadInGame = 32155;
    static constexpr uint32_t kStrNoSaves = 42491;
    static constexpr uint32_t kStrNoNumber = 42490;
    static constexpr uint32_t kStrNoSpace = 48754;
    static constexpr uint32_t kStrTimePlayed = 48755;
    static constexpr uint32_t kStrNoneForPlayer = 128527;
    // What the player is told when the name cannot name a save folder.
    static const char* const kNameRefusedText;
    static constexpr uint32_t kMaxSaveNumber = 999;
    static constexpr uint32_t kFirstSaveNumber = 2;
    // Space a save needs, in 16 KiB units, with and without a settings file.
    static constexpr uint32_t kSpaceWithOptions = 1600;
    static constexpr uint32_t kSpaceWithoutOptions = 1602;
    static constexpr uint32_t kMaxCloudSaves = 9;

    CQVGuiSaveLoad(CQVGuiManager* manager, int saveMode, int fromTitleMenu, int endGame);
    ~CQVGuiSaveLoad() override;

    virtual void SetEndGameMode() { m_bEndGame = 1; }
    // The rows listed.
    virtual int GetSaveCount() { return m_cGames.GetNumControls(); }
    // Loads the newest listed save when it is the current player
    // character's; 1 when a load started.
    virtual int LaunchMostRecentSave();
    // The screen as a panel to add.
    virtual CQVGuiPanel* GetPanel() { return this; }
    // The save name panel's OK: saves the selected row under name.
    void WriteGame(const CQelString& name);
    int HandleInputEvent(int event, int value) override;

    // Control handlers.
    void HandleSaveButton(CQVGuiControl* control);
    void VerifyLoadGame(CQVGuiControl* control);
    void DeleteGame(CQVGuiControl* control);
    void HandleFilterPress(CQVGuiControl* control);
    void OnSteamCloudSaves(CQVGuiControl* control);
    void ShowGame(CQVGuiControl* control);
    // Message-box callbacks (target: the screen).
    static void PromptForSaveNameCallback(void* target, CQVGuiControl* control);
    static void LoadGameCallback(void* target, CQVGuiControl* control);
    static void RemoveGameCallback(void* target, CQVGuiControl* control);

    void PromptForSaveName(CQVGuiSaveLoadEntry* entry, int fromBox);
    void LoadGame(CQVGuiSaveLoadEntry* entry, int fromBox);
    void RemoveGame();

    // Steps.
    void SelectValidSaveDirectory();
    // The folders of "SAVES:" that hold a "SAVEGAME.sav" (sorted, lower
    // case).
    static std::vector<CQelString> ListSaveFolders();
    void PopulateGameList();
    // Newest first; among equal time stamps the first found stays first.
    static void SortGamesByTimeStamp(std::vector<CQVGuiSaveLoadEntry*>& entries);
    // The number of a new save after the listed numbers (highest + 1, at
    // least 2) and the lowest free number from 2.
    static void NextSaveNumbers(const std::vector<uint32_t>& sortedNumbers, uint32_t* next, uint32_t* lowestFree);
    // The planet and area parts of an area name split at its first '-'.
    static void SplitAreaName(const CQelString& name, CQelString* planet, CQelString* area);
    void PopulateGameLB();
    void SwapSteamCloudSaves();
    void ShowTooManyCloudSavesDialog();
    // Extracts the save's archive into "FUTUREGAME:" and puts that in place
    // of "GAMEINPROGRESS:"; 0, with the game in progress untouched, when the
    // save cannot be read whole. The load bar goes from base over span (-1:
    // over the first load step's share).
    static int UnpackGame(uint32_t number, const CQelString& name, int base = 0, int span = -1);
    static int CopyGameToFutureGame(uint32_t number, const CQelString& name, int base = 0, int span = -1);
    // Deletes the save folder (a direct child of "SAVES:", named as listed;
    // no symbolic link followed); 1 when it is gone.
    static int DeleteSaveFolder(const CQelString& folder);
    // Resumes the player-character autosave on the new server; 0 when its
    // archive cannot be unpacked whole (the game in progress is left as it
    // was).
    int LoadPCAutoSave(const CQelString& module);
    // The autosave's start waypoint, date and time for the module load.
    static void HandOverAutosaveParams(const MIREL_AUTOSAVE_PARAMS& params, CServerQelAppInternal* server);
    void ExitPanel();

    CQVGuiLabel m_cTitle;
    CQVGuiLabel m_cScreenshot;
    CQVGuiLabel m_cPlanetName;
    CQVGuiLabel m_cAreaName;
    CQVGuiLabel m_cPortraits[3];
    CQVGuiListBox m_cGames;
    CQVGuiLabel m_cPCName;
    CQVGuiLabel m_cTimePlayed;
    CQVGuiButton m_cSaveLoadButton;
    CQVGuiButton m_cBackButton;
    CQVGuiButton m_cDeleteButton;
    CQVGuiButton m_cFilterButton;
    CQVGuiLabel m_cBars[4];
    CQVGuiButtonToggle m_cCloudSave;

    uint8_t m_nMode = 0;
    uint32_t m_nLowestFree = kFirstSaveNumber;
    uint32_t m_nFilterIndex = 0;
    std::vector<CQelString> m_lPlayerNames;
    std::vector<CQVGuiSaveLoadEntry*> m_lEntries;
    uint32_t m_nFolderCount = 0;
    int32_t m_bEndGame = 0;
    CQelString m_sScreenshotFolder;
    CQVGuiMessageBox* m_pCloudWarning = nullptr;

private:
    void ClearEntries();
    CQVGuiSaveLoadEntry* SelectedEntry() const;
    CQelString FilterName() const;
    // The shared message box: text, cancel, callback; added modal.
    void ShowMessage(const CQelString& text, int allowCancel, CQVGuiCallback callback);
    static int SharedBoxAccepted();
    void SelectRow(int index);
};
