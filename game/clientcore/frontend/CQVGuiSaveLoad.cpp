/*
 * Runs the save screen and the load screen, told apart by the MODE_SAVE bit. PopulateGameList
 * reads the save folders into m_lEntries, and PopulateGameLB puts copies of the chosen character's
 * entries into the list box; the handlers act on the selected copy. Questions go through a shared
 * message box whose answer the callbacks read back. Saving sends the server a message. Loading
 * unpacks the archive into "FUTUREGAME:", swaps it in for the game in progress and then tells the
 * server, except for an autosave, whose module this code starts on the server object itself.
 */
#include "CQVGuiSaveLoad.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "CClientQelApp.h"
#include "CClientQelAppInternal.h"
#include "CClientShellServices.h"
#include "CERFFile.h"
#include "CGuiInGame.h"
#include "CNetLayer.h"
#include "COzmGUIDraw.h"
#include "CQVCMessage.h"
#include "CQVGuiManager.h"
#include "CQVGuiMessageBox.h"
#include "CQVGuiSaveLoadEntry.h"
#include "CQVGuiSaveNamePanel.h"
#include "CQVPartyTable.h"
#include "CQelAliasList.h"
#include "CQelBase.h"
#include "CQelFile.h"
#include "CQelResMan.h"
#include "CQelSound.h"
#include "CResGFF.h"
#include "CSaveGameFolder.h"
#include "CSaveGameInfo.h"
#include "CSaveGameServices.h"
#include "CServerQelApp.h"
#include "CServerQelAppInternal.h"
#include "CServerQelAppModuleLoad.h"
#include "CTlkTable.h"
#include "MIREL_AUTOSAVE_PARAMS.h"
#include "OrvekFloatingButtonIcon.h"
#include "OrvekLocalizedStrings.h"
#include <cstring>
#include "PVXPathCase.h"
#include "QVScreenServices.h"
#include "TlkText.h"

int g_bEnableLiveContentIgnore = 0;

const char* const CQVGuiSaveLoad::kNameRefusedText =
    "A save's name cannot hold any of / \\ : * ? \" < > |. Choose another name; nothing was saved.";

namespace {

constexpr uint16_t kTypeSav = 2057;
constexpr uint16_t kTypeIfo = 2014;
constexpr int kEventDelete = 41;
constexpr int kEventY = 42;
constexpr int kEventGameListing = 0;
constexpr float kFrameTime = 1.0f / 30.0f;
const char kSavesAlias[] = "SAVES:";
const char kAutosaveName[] = "AUTOSAVE";

// The tokens are filled in when a text is fetched, so this has to come before the QVScreenTalkText
// call that uses them.
void SaveLoadToken(int id, const CQelString& text) {
    if (g_pTlkTable != nullptr) {
        g_pTlkTable->SetCustomToken(id, text);
    }
}

// Draws one frame from inside the load, which otherwise holds the game thread and would leave the
// bar standing still.
void SaveLoadFrame() {
    if (g_cClientShellServices.UpdateScreen != nullptr) {
        g_cClientShellServices.UpdateScreen(kFrameTime);
    }
}

void SaveLoadBar(int value) {
    if (CClientQelAppInternal* client = QVScreenClient()) {
        client->SetLoadBarProgress(value, 0);
    }
}

// The party table belongs to the server, so the answer is null while no server runs; callers have
// to test it.
CQVPartyTable* SaveLoadPartyTable() {
    CServerQelApp* server = CClientQelAppInternal::Server();
    return server != nullptr ? server->GetPartyTable() : nullptr;
}

// The folder name of a save: number and name, or the name itself for the
// number 0xFFFFFFFF; 0 for a name that would leave "SAVES:".
int SaveLoadFolder(uint32_t number, const CQelString& name, CQelString* folder) {
    // A name that cleaning would alter is refused rather than quietly replaced, so the folder
    // found is the one that was asked for.
    if (CSaveGameFolder::SanitizeName(name) != name) {
        return 0;
    }
    return CSaveGameFolder::FolderName(number == 0xFFFFFFFFu ? CSaveGameFolder::kNumberAsName : number, name,
                                       folder);
}

// Gives LoadScreenUpdate the form of the callback that ExportFilesFromERF takes.
int SaveLoadProgress(int done, int total, int base, int span) {
    LoadScreenUpdate(static_cast<unsigned>(done), static_cast<unsigned>(total), base, span);
    return 0;
}

// An alias folder's real path without its trailing separator.
bool SaveLoadRealFolder(const char* alias, std::string* out) {
    if (!CSaveGameFolder::RealPath(CQelString(alias), out) || out->empty()) {
        return false;
    }
    // Without the separator a suffix makes a sibling folder: "/x/game" plus ".replaced" stands
    // beside the game, while "/x/game/" plus ".replaced" would lie inside it. A path of just "/"
    // is left alone.
    while (out->size() > 1 && out->back() == '/') {
        out->pop_back();
    }
    return true;
}

// Deletes the folder with its contents and makes it again. The answer rests on whether a directory
// stands there at the end.
bool SaveLoadEmptyFolder(const char* alias) {
    std::string path;
    if (!SaveLoadRealFolder(alias, &path)) {
        return false;
    }
    std::error_code error;
    std::filesystem::remove_all(path, error);
    std::filesystem::create_directories(path, error);
    PVXPathCase::Clear();
    return std::filesystem::is_directory(path, error);
}

// Whether the save's folder holds its own picture ("Screen").
bool SaveLoadHasPicture(const CQelString& folder) {
    CQelFile picture(folder + CQelString("\\Screen"), 3, "rb");
    return picture.FileOpened() != 0;
}

// Whether "SAVES:" is the store user's cloud folder: without a signed-in
// user the switch leaves the saves beside the game's other ones, where the
// cloud's limit on saves does not hold.
bool SavingToTheCloudFolder() {
    CQelString folder;
    return g_useSteamCloud != 0 && GetSteamAutoCloudDir(folder) != 0;
}

// A fresh server for the load, the client connected to it with the world
// timers paused and input held; 0 (nothing left half made) when the server
// cannot start.
int SaveLoadConnectToNewServer(CClientQelAppInternal* client) {
    if (client == nullptr || g_cClientShellServices.CreateServer == nullptr) {
        return 0;
    }
    if (!g_cClientShellServices.CreateServer()) {
        // A server that failed to start may still exist in part, so it is taken down before the
        // failure is reported.
        if (g_cClientShellServices.DestroyServer != nullptr) {
            g_cClientShellServices.DestroyServer();
        }
        return 0;
    }
    client->SetWorldTimersPaused(1);
    if (client->m_pNetLayer != nullptr) {
        client->m_pNetLayer->StartConnectToSession(0, client->m_sClientName, CQelString(""), 10,
                                                   CNetLayer::CONNECTTYPE_PLAYER);
    }
    if (client->m_pQVCMessage != nullptr) {
        client->m_pQVCMessage->SendPlayerToServerStatus_RequestStatus();
    }
    client->SetInputClass(0, 0);
    client->DisableInput();
    return 1;
}

// A load that cannot go on once the load screen shows: the load screen
// goes, the input the connection held is given back, and the client's next
// frame ends what is left of the game and shows the main menu with the
// message saying why.
void SaveLoadReturnToMainMenu(CClientQelAppInternal* client, const char* message) {
    // Undoes the state LoadGame switched on. It comes before the client test so that it happens
    // even without a client.
    if (CGuiInGame* gui = QVScreenInGameGui()) {
        gui->SetGlobalUnpauseableState(0);
    }
    if (client == nullptr) {
        return;
    }
    client->HideLoadScreen(0, 0, 1);
    client->EnableInput();
    client->SetGameOver(0);
    client->m_bEndGamePending = 1;
    client->m_fEndGameDelay = 0.0f;
    client->m_bShowDeathMessage = 0;
    client->m_pEndGameMessage = message;
}

}  // namespace

// The bar goes to base plus the share of span that is done: 3 of 12 with base 10 and span 10 is
// 2.5, cut to 2, so the bar shows 12. The product is taken in double, where it cannot wrap around.
// A total of 0 shows base alone.
void LoadScreenUpdate(unsigned done, unsigned total, int base, int span) {
    const int progress = total != 0 ? static_cast<int>(static_cast<double>(span) * done / total) : 0;
    SaveLoadBar(base + progress);
    SaveLoadFrame();
}

CQVGuiSaveLoad::CQVGuiSaveLoad(CQVGuiManager* manager, int saveMode, int fromTitleMenu, int endGame)
    : CQVGuiPanel(manager) {
    StartLoadFromLayout(CResRef("saveload_p"), 1, 1);
    InitControl(m_cTitle, CQelString("LBL_PANELNAME"), 1, 1);
    InitControl(m_cScreenshot, CQelString("LBL_SCREENSHOT"), 1, 1);
    InitControl(m_cPlanetName, CQelString("LBL_PLANETNAME"), 1, 1);
    InitControl(m_cAreaName, CQelString("LBL_AREANAME"), 1, 1);
    InitControl(m_cPortraits[0], CQelString("LBL_PM1"), 1, 1);
    InitControl(m_cPortraits[1], CQelString("LBL_PM2"), 1, 1);
    InitControl(m_cPortraits[2], CQelString("LBL_PM3"), 1, 1);
    InitControl(m_cGames, CQelString("LB_GAMES"), 1, 1);
    InitControl(m_cPCName, CQelString("LBL_PCNAME"), 1, 1);
    InitControl(m_cTimePlayed, CQelString("LBL_TIMEPLAYED"), 1, 1);
    InitControl(m_cSaveLoadButton, CQelString("BTN_SAVELOAD"), 1, 1);
    InitControl(m_cBackButton, CQelString("BTN_BACK"), 1, 1);
    InitControl(m_cDeleteButton, CQelString("BTN_DELETE"), 1, 1);
    InitControl(m_cFilterButton, CQelString("BTN_FILTER"), 1, 1);
    const char* const bars[4] = {"LBL_BAR1", "LBL_BAR2", "LBL_BAR3", "LBL_BAR4"};
    for (int i = 0; i < 4; ++i) {
        InitControl(m_cBars[i], CQelString(bars[i]), 1, 1);
    }
    InitControl(m_cCloudSave, CQelString("CB_CLOUDSAVE"), 1, 1);
    StopLoadFromLayout();

    m_cCloudSave.SetText(CQelString(GetLocalizedCustomString(4)));
    m_cCloudSave.SetSelected(g_useSteamCloud);
    // None of these buttons takes focus, so the list remains the active control and the buttons
    // work through clicks and pad events.
    for (CQVGuiControl* control : {static_cast<CQVGuiControl*>(&m_cSaveLoadButton), static_cast<CQVGuiControl*>(&m_cBackButton),
                                   static_cast<CQVGuiControl*>(&m_cDeleteButton), static_cast<CQVGuiControl*>(&m_cFilterButton),
                                   static_cast<CQVGuiControl*>(&m_cCloudSave)}) {
        control->SetFlag(CQVGuiControl::kTakesFocus, 0);
    }
    OrvekAddButtonIcon(&m_cSaveLoadButton, 'a');
    OrvekAddButtonIcon(&m_cBackButton, 'b');
    OrvekAddButtonIcon(&m_cDeleteButton, 'x');
    OrvekAddButtonIcon(&m_cFilterButton, 'd');
    OrvekAddButtonIcon(&m_cCloudSave, 'y');
    m_cSaveLoadButton.AddEvent(CQVGuiControl::kEventAccept, this,
                               saveMode ? static_cast<CQVGuiEventFn>(&CQVGuiSaveLoad::HandleSaveButton)
                                        : static_cast<CQVGuiEventFn>(&CQVGuiSaveLoad::VerifyLoadGame));
    m_cBackButton.AddEvent(CQVGuiControl::kEventAccept, this, static_cast<CQVGuiEventFn>(&CQVGuiPanel::OnBButtonPressed));
    m_cDeleteButton.AddEvent(CQVGuiControl::kEventAccept, this, static_cast<CQVGuiEventFn>(&CQVGuiSaveLoad::DeleteGame));
    m_cFilterButton.AddEvent(CQVGuiControl::kEventAccept, this,
                             static_cast<CQVGuiEventFn>(&CQVGuiSaveLoad::HandleFilterPress));
    m_cCloudSave.AddEvent(CQVGuiControl::kEventAccept, this,
                          static_cast<CQVGuiEventFn>(&CQVGuiSaveLoad::OnSteamCloudSaves));

    // Must be set before the two listing calls below, since both read the mode bits.
    m_nMode = static_cast<uint8_t>((saveMode ? MODE_SAVE : 0) | (fromTitleMenu ? MODE_FROM_TITLE : 0));
    m_bEndGame = endGame ? 1 : 0;
    m_cTitle.SetText(TlkText(saveMode ? kStrTitleSave : kStrTitleLoad));
    m_cSaveLoadButton.SetText(TlkText(saveMode ? kStrButtonSave : kStrButtonLoad));

    // A save killed between its renames is put back before the saves are
    // listed.
    CSaveGameFolder::Recover();
    // May flip g_useSteamCloud and with it the location "SAVES:" stands for, so it has to run
    // before the list is read.
    SelectValidSaveDirectory();
    PopulateGameList();
    // Stays registered for the life of the screen; the destructor takes it out again.
    if (g_pQelResMan != nullptr) {
        g_pQelResMan->AddResourceDirectory(CQelString("TEMP:"));
    }
    SetActiveControl(&m_cGames);
}

// The rows in the list box go first, then the entries they were copied from. The two resource
// directories this screen may have registered are withdrawn, and the cloud warning is taken off
// the manager before it is deleted, so that the manager is not left with a dangling panel.
CQVGuiSaveLoad::~CQVGuiSaveLoad() {
    m_cGames.ClearItems();
    ClearEntries();
    if (g_pQelResMan != nullptr) {
        g_pQelResMan->RemoveResourceDirectory(CQelString("TEMP:"));
        if (m_sScreenshotFolder.CStr()[0] != '\0') {
            g_pQelResMan->RemoveResourceDirectory(m_sScreenshotFolder);
        }
    }
    if (m_pCloudWarning != nullptr && m_pManager != nullptr) {
        m_pManager->RemovePanel(m_pCloudWarning);
    }
    delete m_pCloudWarning;
}

void CQVGuiSaveLoad::ClearEntries() {
    for (CQVGuiSaveLoadEntry* entry : m_lEntries) {
        delete entry;
    }
    m_lEntries.clear();
}

// The cast holds because PopulateGameLB fills the list with CQVGuiSaveLoadEntry rows and nothing
// else. Null when nothing is selected, which the callers test.
CQVGuiSaveLoadEntry* CQVGuiSaveLoad::SelectedEntry() const {
    return static_cast<CQVGuiSaveLoadEntry*>(m_cGames.GetSelectedControl());
}

// Empty when the index lies outside the names, as it does when no save names a character.
CQelString CQVGuiSaveLoad::FilterName() const {
    return m_nFilterIndex < m_lPlayerNames.size() ? m_lPlayerNames[m_nFilterIndex] : CQelString();
}

// Uses the one message box the in-game interface owns. Without that box or a manager the message
// is dropped and the callback does not run, so an action that waits for an answer simply does not
// happen.
void CQVGuiSaveLoad::ShowMessage(const CQelString& text, int allowCancel, CQVGuiCallback callback) {
    CGuiInGame* gui = QVScreenInGameGui();
    CQVGuiMessageBox* box = gui != nullptr ? gui->m_pMessageBox : nullptr;
    if (box == nullptr || m_pManager == nullptr) {
        return;
    }
    box->SetAllowCancel(allowCancel);
    box->SetText(text);
    box->SetCallback(callback, callback != nullptr ? this : nullptr);
    m_pManager->AddPanel(box, 1, 1);
}

// Reads the answer of whatever message the shared box showed last, so it belongs in the callback
// of the question just asked. Without a box the answer is no.
int CQVGuiSaveLoad::SharedBoxAccepted() {
    CGuiInGame* gui = QVScreenInGameGui();
    return gui != nullptr && gui->m_pMessageBox != nullptr && gui->m_pMessageBox->m_bAccepted ? 1 : 0;
}

// Clamps the index, so a position remembered from before the list changed can be passed in: after
// the last of five rows is deleted, index 4 becomes 3, and -1 becomes 0.
void CQVGuiSaveLoad::SelectRow(int index) {
    const int count = m_cGames.GetNumControls();
    if (count == 0) {
        return;
    }
    m_cGames.SetSelectedControl(std::min(std::max(index, 0), count - 1), 0);
}

// ---- Listing ---------------------------------------------------------------------

std::vector<CQelString> CQVGuiSaveLoad::ListSaveFolders() {
    // The result is sorted by name, and NextSaveNumbers relies on that order. A failed directory
    // listing gives an empty result, the same as no saves.
    std::vector<CQelString> folders;
    CQelArrayList<CQelString> listed;
    if (g_pQelBase == nullptr || !g_pQelBase->GetDirectoryList(&listed, CQelString(kSavesAlias), 0xFFFF, 1, 0)) {
        return folders;
    }
    std::vector<CQelString> names;
    for (int i = 0; i < listed.m_nCount; ++i) {
        names.push_back(listed[i]);
    }
    // By name, which is by number for the zero-padded save folders.
    std::sort(names.begin(), names.end(),
              [](const CQelString& a, const CQelString& b) { return std::strcmp(a.CStr(), b.CStr()) < 0; });
    for (const CQelString& folder : names) {
        // Hidden folders are the save writer's own partial and replaced
        // saves.
        if (folder.CStr()[0] == '.' || folder.CStr()[0] == '\0') {
            continue;
        }
        // A folder counts as a save when its SAVEGAME archive can be opened; other folders are
        // passed over without a message.
        CQelFile archive(CQelString(kSavesAlias) + folder + CQelString("\\SAVEGAME"), kTypeSav, "rb");
        if (archive.FileOpened()) {
            folders.push_back(folder);
        }
    }
    return folders;
}

// Settles which of the two save locations a load screen shows. The switch decides what "SAVES:"
// means, so looking at the other location means flipping it, listing, and flipping it back if the
// look was all that was wanted. A save screen returns at once and stays where the player's setting
// points.
void CQVGuiSaveLoad::SelectValidSaveDirectory() {
    if (m_nMode & MODE_SAVE) {
        return;
    }
    const bool hereHasSaves = !ListSaveFolders().empty();
    g_useSteamCloud = !g_useSteamCloud;
    if (hereHasSaves) {
        // The other location is empty, so there is nothing to switch to and the check box is
        // disabled.
        if (ListSaveFolders().empty()) {
            m_cCloudSave.SetEnabled(0);
        }
        g_useSteamCloud = !g_useSteamCloud;
        return;
    }
    // Neither location has saves: the switch stays where the player left
    // it, rather than moving every later save to an empty location.
    if (ListSaveFolders().empty()) {
        g_useSteamCloud = !g_useSteamCloud;
    }
    // Reached when the first location had no saves. If the other one has some, the switch has
    // stayed flipped and the check box must follow it; in both cases one side is empty, so
    // switching is disabled.
    m_cCloudSave.SetSelected(g_useSteamCloud);
    m_cCloudSave.SetEnabled(0);
}

// Needs the numbers in ascending order, because the counter moves on just when it meets its own
// value. With F for kFirstSaveNumber, the numbers F, F+1 and F+3 give next F+4 and lowestFree F+2.
// Repeated numbers do not disturb it, an empty list gives F for both, and a highest number of
// 0xFFFFFFFF is kept rather than wrapped to 0.
void CQVGuiSaveLoad::NextSaveNumbers(const std::vector<uint32_t>& sortedNumbers, uint32_t* next,
                                     uint32_t* lowestFree) {
    uint32_t highest = 0;
    uint32_t counter = kFirstSaveNumber;
    for (uint32_t number : sortedNumbers) {
        highest = std::max(highest, number);
        if (number == counter) {
            ++counter;
        }
    }
    *next = std::max<uint32_t>(highest == 0xFFFFFFFFu ? highest : highest + 1, kFirstSaveNumber);
    *lowestFree = counter;
}

// A selection sort, newest first. Stamps 3a, 7, 3b, 9 become 9, 3a, 7, 3b after the first pass and
// 9, 7, 3a, 3b after the second; the strict comparison picks the first of equal stamps.
void CQVGuiSaveLoad::SortGamesByTimeStamp(std::vector<CQVGuiSaveLoadEntry*>& entries) {
    for (size_t i = 0; i < entries.size(); ++i) {
        size_t newest = i;
        for (size_t j = i + 1; j < entries.size(); ++j) {
            if (entries[j]->m_nTimestamp > entries[newest]->m_nTimestamp) {
                newest = j;
            }
        }
        // Moved down rather than swapped, so that equal time stamps keep
        // their order.
        std::rotate(entries.begin() + static_cast<std::ptrdiff_t>(i),
                    entries.begin() + static_cast<std::ptrdiff_t>(newest),
                    entries.begin() + static_cast<std::ptrdiff_t>(newest) + 1);
    }
}

void CQVGuiSaveLoad::PopulateGameList() {
    const std::vector<CQelString> folders = ListSaveFolders();
    // Counts the folders with an archive, including those the loop below leaves out;
    // HandleSaveButton compares it with the cloud limit.
    m_nFolderCount = static_cast<uint32_t>(folders.size());
    SaveLoadEmptyFolder("TEMP:");
    CQVGuiControl* proto = m_cGames.m_pProtoItem;
    CQVGuiButton* model = proto != nullptr ? proto->AsButton() : nullptr;
    const bool saveMode = (m_nMode & MODE_SAVE) != 0;
    const CQVGuiEventFn accept = saveMode ? static_cast<CQVGuiEventFn>(&CQVGuiSaveLoad::HandleSaveButton)
                                          : static_cast<CQVGuiEventFn>(&CQVGuiSaveLoad::VerifyLoadGame);
    std::vector<CQVGuiSaveLoadEntry*> entries;
    std::vector<uint32_t> numbers;
    for (const CQelString& folder : folders) {
        auto* entry = new CQVGuiSaveLoadEntry();
        if (model != nullptr) {
            entry->Initialize(model->GetExtent(), model);
        }
        // A folder that is not named as a save's is not offered.
        if (!entry->LoadData(folder) || (saveMode && entry->m_nSaveNumber < kFirstSaveNumber)) {
            // Besides badly named folders, this leaves saves numbered below kFirstSaveNumber off
            // the save screen, so the player cannot pick them to overwrite. The load screen still
            // offers them.
            delete entry;
            continue;
        }
        entry->SetXboxTitle(folder);
        entry->AddEvent(CQVGuiControl::kEventAccept, this, accept);
        entry->AddEvent(kEventDelete, this, static_cast<CQVGuiEventFn>(&CQVGuiSaveLoad::DeleteGame));
        entry->AddEvent(kEventGameListing, this, static_cast<CQVGuiEventFn>(&CQVGuiSaveLoad::ShowGame));
        // Collected in folder order, before the sort by time, which is the order NextSaveNumbers
        // needs.
        numbers.push_back(entry->m_nSaveNumber);
        entries.push_back(entry);
    }
    uint32_t next = kFirstSaveNumber, lowestFree = kFirstSaveNumber;
    NextSaveNumbers(numbers, &next, &lowestFree);
    CQVGuiSaveLoadEntry* newSave = nullptr;
    if (saveMode) {
        newSave = new CQVGuiSaveLoadEntry();
        if (model != nullptr) {
            newSave->Initialize(model->GetExtent(), model);
        }
        newSave->m_nSaveNumber = next;
        // FLAG_HAS_DATA is not among these flags, so HandleSaveButton asks no overwrite question
        // for this entry and checks the free space instead.
        newSave->m_nFlags = CQVGuiSaveLoadEntry::FLAG_NEW_SAVE | CQVGuiSaveLoadEntry::FLAG_NEW_SAVE_MARK;
        newSave->SetText(TlkText(kStrNewSave));
        newSave->AddEvent(CQVGuiControl::kEventAccept, this,
                          static_cast<CQVGuiEventFn>(&CQVGuiSaveLoad::HandleSaveButton));
        newSave->AddEvent(kEventGameListing, this, static_cast<CQVGuiEventFn>(&CQVGuiSaveLoad::ShowGame));
    } else if (entries.empty()) {
        // Made but not shown yet (the death display asks first): only
        // marked, so that no other panel is taken off the screen.
        if (m_pManager != nullptr && m_pManager->PanelExists(this)) {
            ExitPanel();
        } else {
            MarkForDeletion(0);
        }
        ShowMessage(TlkText(kStrNoSaves), 0, nullptr);
        return;
    }
    SortGamesByTimeStamp(entries);
    if (newSave != nullptr) {
        // Put in after the sort, since its own time stamp says nothing about where it belongs; it
        // has to head the list.
        entries.insert(entries.begin(), newSave);
    }
    // The names are built once and outlast later listings, so deleting a save keeps the character
    // the player was looking at. SwapSteamCloudSaves clears the bit to have them built again.
    if ((m_nMode & MODE_NAMES_BUILT) == 0) {
        m_lPlayerNames.clear();
        for (const CQVGuiSaveLoadEntry* entry : entries) {
            const CQelString& name = entry->m_sPCName;
            // The entries are already newest first, so the names are too, and index 0 is the
            // character of the newest save that has a name.
            if (name.CStr()[0] != '\0' &&
                std::find(m_lPlayerNames.begin(), m_lPlayerNames.end(), name) == m_lPlayerNames.end()) {
                m_lPlayerNames.push_back(name);
            }
        }
        m_nFilterIndex = 0;
        CQVPartyTable* party = SaveLoadPartyTable();
        if ((m_nMode & MODE_FROM_TITLE) == 0 && party != nullptr) {
            const CQelString current = party->m_sPCName;
            auto found = std::find(m_lPlayerNames.begin(), m_lPlayerNames.end(), current);
            if (found != m_lPlayerNames.end()) {
                m_nFilterIndex = static_cast<uint32_t>(found - m_lPlayerNames.begin());
            } else if (saveMode) {
                // On the save screen the character in play heads the names, so the filter index 0
                // set above selects it even before its first save.
                m_lPlayerNames.insert(m_lPlayerNames.begin(), current);
            }
            // A character without saves of its own loads another's: the
            // load screen opens on the newest save's character rather than
            // on an empty list.
        }
        m_nMode = static_cast<uint8_t>(m_nMode | MODE_NAMES_BUILT);
    }
    // The rows shown and the old entries go before the new entries are taken over; from here
    // m_lEntries owns them and ClearEntries deletes them.
    m_cGames.ClearItems();
    ClearEntries();
    m_lEntries = entries;
    PopulateGameLB();
    // The number WriteGame falls back on when the next one would be too high.
    m_nLowestFree = lowestFree;
}

// Rebuilds the visible rows from m_lEntries for the current filter without touching the disk,
// which is why a filter change needs no new listing. The details of the previous selection are
// blanked first, since an empty result would leave them standing.
void CQVGuiSaveLoad::PopulateGameLB() {
    m_cTimePlayed.SetText(CQelString());
    m_cGames.ClearItems();
    m_cPlanetName.SetText(CQelString());
    m_cAreaName.SetText(CQelString());
    for (CQVGuiLabel& portrait : m_cPortraits) {
        portrait.m_cBorder.m_cParams.SetFillImage(CResRef(), 1);
    }
    m_cScreenshot.SetText(TlkText(kStrNewSave));
    m_cScreenshot.m_cBorder.m_cParams.SetFillImage(CResRef(), 1);
    const CQelString filter = FilterName();
    m_cPCName.SetText(filter);
    std::vector<CQVGuiControl*> rows;
    for (CQVGuiSaveLoadEntry* entry : m_lEntries) {
        // An entry without a character name is shown under every filter; the new-save entry counts
        // on this.
        if (!m_lPlayerNames.empty() && entry->m_sPCName.CStr()[0] != '\0' && entry->m_sPCName != filter) {
            continue;
        }
        // The list box gets a copy, so clearing its rows leaves the entries in place for the next
        // filter change. What is later changed in a selected row does not reach m_lEntries.
        auto* row = new CQVGuiSaveLoadEntry(*entry);
        if (entry->m_nFlags & CQVGuiSaveLoadEntry::FLAG_NEW_SAVE) {
            rows.insert(rows.begin(), row);
        } else {
            rows.push_back(row);
        }
    }
    if (!rows.empty()) {
        m_cGames.AddControls(rows.data(), static_cast<int>(rows.size()), 1, 0, 0);
        m_cGames.SetSelectedControl(0, 0);
        SetActiveControl(&m_cGames);
    } else if ((m_nMode & MODE_SAVE) == 0) {
        m_cScreenshot.SetText(TlkText(kStrNoneForPlayer));
    }
}

// Splits at the first dash and drops one space on each side: "Harbor - East Docks" gives "Harbor"
// and "East Docks", and "A - B - C" gives "A" and "B - C". Without a dash the whole name goes to
// planet and area is empty.
void CQVGuiSaveLoad::SplitAreaName(const CQelString& name, CQelString* planet, CQelString* area) {
    const std::string text = name.CStr();
    const size_t dash = text.find('-');
    if (dash == std::string::npos) {
        *planet = name;
        *area = CQelString();
        return;
    }
    std::string before = text.substr(0, dash);
    std::string after = text.substr(dash + 1);
    if (!before.empty() && before.back() == ' ') {
        before.pop_back();
    }
    if (!after.empty() && after.front() == ' ') {
        after.erase(0, 1);
    }
    *planet = CQelString(before.c_str());
    *area = CQelString(after.c_str());
}

void CQVGuiSaveLoad::ShowGame(CQVGuiControl* control) {
    // The test for a button comes before the cast below, which does not check the type itself.
    if (control == nullptr || control->GetLastEventValue() == 0 || control->AsButton() == nullptr) {
        return;
    }
    auto* entry = static_cast<CQVGuiSaveLoadEntry*>(control);
    const uint16_t flags = entry->m_nFlags;
    const bool hasData = (flags & CQVGuiSaveLoadEntry::FLAG_HAS_DATA) != 0;
    if (hasData && (flags & CQVGuiSaveLoadEntry::FLAG_CORRUPT) == 0) {
        m_cDeleteButton.SetEnabled(1);
        CQelString planet, area;
        SplitAreaName(entry->m_sAreaName, &planet, &area);
        m_cPlanetName.SetText(planet);
        m_cAreaName.SetText(area);
        for (int i = 0; i < 3; ++i) {
            m_cPortraits[i].m_cBorder.m_cParams.SetFillImage(entry->GetPlayerPortrait(i), 1);
        }
        // An autosave shows the area it left where it holds its picture,
        // else its module's load-screen picture.
        const bool autosave =
            (flags & (CQVGuiSaveLoadEntry::FLAG_REBOOT_AUTOSAVE | CQVGuiSaveLoadEntry::FLAG_PC_AUTOSAVE)) != 0;
        // An autosave without a picture of its own names one by resource, which can be set
        // directly without registering the save's folder.
        if (autosave && !SaveLoadHasPicture(entry->GetGameDirectory())) {
            m_cScreenshot.m_cBorder.m_cParams.SetFillImage(CResRef(entry->m_sScreenshot.CStr()), 1);
        } else {
            // Every save's picture has the same resource name, "screen". The old image is
            // therefore let go first and the previous save's folder withdrawn before the new one
            // is added, or the lookup could come back with the earlier picture.
            m_cScreenshot.m_cBorder.m_cParams.SetFillImage(CResRef(), 1);
            if (g_pQelResMan != nullptr) {
                if (m_sScreenshotFolder.CStr()[0] != '\0') {
                    g_pQelResMan->RemoveResourceDirectory(m_sScreenshotFolder);
                }
                // Remembered so that the next selection or the destructor can withdraw it; one
                // save folder at a time is registered here.
                m_sScreenshotFolder = entry->GetGameDirectory();
                g_pQelResMan->AddResourceDirectory(m_sScreenshotFolder);
            }
            m_cScreenshot.m_cBorder.m_cParams.SetFillImage(CResRef("screen"), 1);
        }
        m_cScreenshot.SetText(CQelString());
        if (flags & CQVGuiSaveLoadEntry::FLAG_CHEATS) {
            m_cScreenshot.SetText(CQelString("Cheat Used"));
            m_cScreenshot.m_cText.m_cParams.SetColor(CGuiInGame::COLOR_YELLOW);
            m_cScreenshot.SetFlag(CQVGuiControl::kVisible, 1);
        }
    } else {
        m_cPlanetName.SetText(CQelString());
        m_cAreaName.SetText(CQelString());
        for (CQVGuiLabel& portrait : m_cPortraits) {
            portrait.m_cBorder.m_cParams.SetFillImage(CResRef(), 1);
        }
        m_cScreenshot.m_cBorder.m_cParams.SetFillImage(CResRef(), 1);
        m_cScreenshot.SetText(TlkText(kStrNewSave));
        m_cDeleteButton.SetEnabled(0);
    }
    const bool missing = (flags & CQVGuiSaveLoadEntry::FLAG_CONTENT_MISSING) != 0;
    // Missing content dims the button for loading but does not disable it: the press still reaches
    // LoadGame, which tells the player what is missing.
    const bool dimLoad = (m_nMode & MODE_SAVE) == 0 && missing;
    m_cSaveLoadButton.m_cText.m_cParams.SetColor(dimLoad ? CGuiInGame::COLOR_NEW_GREEN : CGuiInGame::COLOR_NEW_TEXT);
    m_cSaveLoadButton.m_cHilight.m_cParams.m_vColor = dimLoad ? CGuiInGame::DISABLED_TEXT : CGuiInGame::COLOR_NEW_GREEN;
    m_cDeleteButton.m_cText.m_cParams.SetColor(hasData ? CGuiInGame::COLOR_NEW_TEXT : CGuiInGame::COLOR_NEW_GREEN);
    m_cDeleteButton.m_cHilight.m_cParams.m_vColor = hasData ? CGuiInGame::COLOR_NEW_GREEN : CGuiInGame::DISABLED_TEXT;
    // The new-save entry stands for the game in play: it shows the time the
    // save about to be written records, not its own empty count.
    uint32_t played = entry->m_nTimePlayed;
    if ((flags & CQVGuiSaveLoadEntry::FLAG_NEW_SAVE) != 0) {
        CQVPartyTable* party = SaveLoadPartyTable();
        played = party != nullptr ? party->GetTotalPlayedSeconds() : 0;
    }
    CQelString hours, minutes;
    // 7384 seconds give 2 hours and 3 minutes: 7384 / 60 is 123, and 123 % 60 is 3. The left-over
    // seconds are dropped.
    hours.Format("%u", played / 3600);
    minutes.Format("%u", played / 60 % 60);
    SaveLoadToken(0, hours);
    SaveLoadToken(1, minutes);
    m_cTimePlayed.SetText(QVScreenTalkText(kStrTimePlayed));
}

// ---- Filter and cloud -----------------------------------------------------------

void CQVGuiSaveLoad::HandleFilterPress(CQVGuiControl* control) {
    // A null control counts as a press, so the handler can also be called directly.
    if (control != nullptr && control->GetLastEventValue() == 0) {
        return;
    }
    if (m_pManager != nullptr) {
        m_pManager->PlayGuiSound(0);
    }
    // Steps to the next character and wraps: with three names, index 2 goes to 0. The empty case
    // is taken out because the remainder by 0 is undefined.
    m_nFilterIndex = m_lPlayerNames.empty() ? 0 : (m_nFilterIndex + 1) % static_cast<uint32_t>(m_lPlayerNames.size());
    PopulateGameLB();
}

void CQVGuiSaveLoad::OnSteamCloudSaves(CQVGuiControl* control) {
    if (control != nullptr && control->GetLastEventValue() != 0) {
        SwapSteamCloudSaves();
    }
}

// The other location holds other characters' saves, so the names are dropped and their bit cleared
// before the list is read again. The row position is kept as far as the new list reaches.
void CQVGuiSaveLoad::SwapSteamCloudSaves() {
    g_useSteamCloud = !g_useSteamCloud;
    m_lPlayerNames.clear();
    m_nMode = static_cast<uint8_t>(m_nMode & ~MODE_NAMES_BUILT);
    // Read before PopulateGameList, which clears the rows and the selection with them.
    const int selected = m_cGames.GetSelectedIndex();
    PopulateGameList();
    SelectRow(selected);
    if (CClientQelAppInternal* client = QVScreenClient()) {
        client->m_cOptions.SaveOptions();
    }
}

// Uses a box of its own, not the shared one. It is made on first use, reused afterwards and
// deleted by the destructor.
void CQVGuiSaveLoad::ShowTooManyCloudSavesDialog() {
    if (m_pManager == nullptr) {
        return;
    }
    if (m_pCloudWarning == nullptr) {
        m_pCloudWarning = new CQVGuiMessageBox(m_pManager, 0);
    }
    m_pCloudWarning->SetAllowCancel(0);
    m_pCloudWarning->SetText(CQelString(GetLocalizedCustomString(2)));
    m_pManager->AddPanel(m_pCloudWarning, 1, 1);
}

// ---- Saving --------------------------------------------------------------------

void CQVGuiSaveLoad::HandleSaveButton(CQVGuiControl* control) {
    if (control != nullptr && control->GetLastEventValue() == 0) {
        return;
    }
    uint32_t needed = kSpaceWithoutOptions;
    {
        CQelFile options(CQelString("OPTIONS:OPT"), 0xFFFF, "rb");
        // A size of 0 or 0xFFFFFFFF counts as having no options file.
        if (options.FileOpened() && options.GetSize() != 0 && options.GetSize() != 0xFFFFFFFFu) {
            needed = kSpaceWithOptions;
        }
    }
    CQVGuiSaveLoadEntry* entry = SelectedEntry();
    if (entry == nullptr) {
        return;
    }
    // Overwriting branches off here, before the free-space and cloud-limit tests, which therefore
    // apply to a new save alone.
    if (entry->m_nFlags & CQVGuiSaveLoadEntry::FLAG_HAS_DATA) {
        ShowMessage(TlkText(kStrOverwrite), 1, &CQVGuiSaveLoad::PromptForSaveNameCallback);
        return;
    }
    unsigned long long bytes = 0;
    // Space is counted in units of 16384 bytes, rounded down: 1,000,000 free bytes are 61 units.
    // If the free space cannot be found it counts as 0, and the save is held back for lack of
    // room.
    const uint64_t units = CSaveGameFolder::FreeSpace(&bytes) ? (bytes >> 14) : 0;
    if (units < needed) {
        entry->m_nSpaceShortfall = static_cast<uint32_t>(needed - units);
        CQelString megabytes;
        // The shortfall is shown in millions of bytes: 100 units are 1,638,400 bytes and read
        // "1.638".
        megabytes.Format("%2.3f", entry->m_nSpaceShortfall * 16384.0 * 0.000001);
        SaveLoadToken(0, megabytes);
        ShowMessage(QVScreenTalkText(kStrNoSpace), 0, nullptr);
        return;
    }
    if (SavingToTheCloudFolder() && m_nFolderCount > kMaxCloudSaves) {
        ShowTooManyCloudSavesDialog();
        return;
    }
    PromptForSaveName(entry, 0);
}

// The target is the screen ShowMessage registered with the callback. The answer is not tested
// here; the 1 tells PromptForSaveName to do it.
void CQVGuiSaveLoad::PromptForSaveNameCallback(void* target, CQVGuiControl*) {
    auto* screen = static_cast<CQVGuiSaveLoad*>(target);
    screen->PromptForSaveName(screen->SelectedEntry(), 1);
}

void CQVGuiSaveLoad::PromptForSaveName(CQVGuiSaveLoadEntry* entry, int fromBox) {
    if (entry == nullptr || m_pManager == nullptr) {
        return;
    }
    const bool existing = (entry->m_nFlags & CQVGuiSaveLoadEntry::FLAG_HAS_DATA) != 0;
    if (existing && fromBox && !SharedBoxAccepted()) {
        return;
    }
    auto* panel = new CQVGuiSaveNamePanel(m_pManager);
    panel->m_pOwner = this;
    // An existing save offers its present name for editing, a new one starts empty.
    panel->m_cEditBox.SetValue(existing ? entry->m_sSaveName : CQelString());
    m_pManager->AddPanel(panel, 1, 1);
}

// The checks run from the name to the number to the overwrite answer, and the party table and the
// server are not touched until all have passed. The write itself is the server's work; this method
// sends the request and closes the screen without waiting for a result.
void CQVGuiSaveLoad::WriteGame(const CQelString& name) {
    CQVGuiSaveLoadEntry* entry = SelectedEntry();
    if (entry == nullptr) {
        return;
    }
    // The name becomes a folder name: what would leave "SAVES:" is refused
    // (the server refuses it too), and the player is told.
    if (!CQVGuiSaveNamePanel::IsValidSaveName(name)) {
        ShowMessage(CQelString(kNameRefusedText), 0, nullptr);
        return;
    }
    if (entry->m_nSaveNumber > kMaxSaveNumber) {
        // The number after the highest is too large, so the lowest gap is used instead. If the
        // saves leave no gap within the limit either, the player is told and nothing is sent.
        if (m_nLowestFree > kMaxSaveNumber) {
            ShowMessage(QVScreenTalkText(kStrNoNumber), 0, nullptr);
            return;
        }
        entry->m_nSaveNumber = m_nLowestFree;
    }
    const bool existing = (entry->m_nFlags & CQVGuiSaveLoadEntry::FLAG_HAS_DATA) != 0;
    // The overwrite answer is looked at again here, so an existing save is not written over
    // without it.
    if (existing && !SharedBoxAccepted()) {
        return;
    }
    CQelString token;
    // The label runs one behind the save number: save 7 is sent as "Game6".
    token.Format("Game%d", static_cast<int>(entry->m_nSaveNumber) - 1);
    if (CQVPartyTable* party = SaveLoadPartyTable()) {
        party->m_nSaveNumber = static_cast<int32_t>(entry->m_nSaveNumber);
    }
    CClientQelAppInternal* client = QVScreenClient();
    if (client != nullptr && client->m_pQVCMessage != nullptr) {
        client->m_pQVCMessage->SendPlayerToServerModule_SaveGame(entry->m_nSaveNumber, token, name);
    }
    MarkForDeletion(0);
    if (m_pManager != nullptr) {
        m_pManager->PopModalPanel();
    }
}

// ---- Deleting ------------------------------------------------------------------

void CQVGuiSaveLoad::DeleteGame(CQVGuiControl* control) {
    // A null control counts as a press here too. The deletion waits for the answer in
    // RemoveGameCallback.
    if (control != nullptr && control->GetLastEventValue() == 0) {
        return;
    }
    ShowMessage(TlkText(kStrDelete), 1, &CQVGuiSaveLoad::RemoveGameCallback);
}

void CQVGuiSaveLoad::RemoveGameCallback(void* target, CQVGuiControl*) {
    if (SharedBoxAccepted()) {
        static_cast<CQVGuiSaveLoad*>(target)->RemoveGame();
    }
}

// Accepts a plain save folder name and removes that folder with its contents. The name must parse
// as a save's and hold no separator, so it cannot lead to another directory. Returns 1 when the
// removal reported no error.
int CQVGuiSaveLoad::DeleteSaveFolder(const CQelString& folder) {
    uint32_t number = 0;
    CQelString name;
    if (!CQVGuiSaveLoadEntry::ParseFolderName(folder, &number, &name) || std::strchr(folder.CStr(), '/') != nullptr ||
        std::strchr(folder.CStr(), '\\') != nullptr || std::strcmp(folder.CStr(), "..") == 0) {
        return 0;
    }
    std::string root, target;
    if (!SaveLoadRealFolder(kSavesAlias, &root) ||
        !CSaveGameFolder::RealPath(CQelString(kSavesAlias) + folder, &target)) {
        return 0;
    }
    std::error_code error;
    // The listing gives the folder's name in lower case: the folder on the
    // disk keeps the spelling its save was written with.
    const std::filesystem::path path(PVXPathCase::ResolveIfMissing(target));
    // symlink_status does not follow links, so a link to a directory is not taken for a save
    // folder.
    const auto status = std::filesystem::symlink_status(path, error);
    // The parent's canonical path must equal that of the saves folder, so nothing but a direct
    // child of it is deleted, however the alias was spelled.
    if (error || !std::filesystem::is_directory(status) ||
        std::filesystem::weakly_canonical(path.parent_path(), error) != std::filesystem::weakly_canonical(root, error)) {
        return 0;
    }
    std::filesystem::remove_all(path, error);
    PVXPathCase::Clear();
    return error ? 0 : 1;
}

void CQVGuiSaveLoad::RemoveGame() {
    CQVGuiSaveLoadEntry* entry = SelectedEntry();
    if (entry == nullptr) {
        return;
    }
    DeleteSaveFolder(entry->GetFolder());
    // The deleted save may have been the last one here, so the location is chosen again before the
    // list is read.
    SelectValidSaveDirectory();
    const int selected = m_cGames.GetSelectedIndex();
    PopulateGameList();
    SelectRow(selected);
    // The active control is dropped first, so that making the list active counts as a change.
    SetActiveControl(nullptr);
    SetActiveControl(&m_cGames);
}

// ---- Loading -------------------------------------------------------------------

void CQVGuiSaveLoad::VerifyLoadGame(CQVGuiControl* control) {
    if (control != nullptr && control->GetLastEventValue() == 0) {
        return;
    }
    CQVGuiSaveLoadEntry* entry = SelectedEntry();
    if (entry == nullptr) {
        return;
    }
    // From the title menu, or once the game has ended, there is no running game to lose, so the
    // load starts without a question.
    if ((m_nMode & MODE_FROM_TITLE) || m_bEndGame) {
        LoadGame(entry, 0);
        return;
    }
    ShowMessage(TlkText(kStrLoadInGame), 1, &CQVGuiSaveLoad::LoadGameCallback);
}

// Passes the answer's origin on as fromBox; LoadGame reads the box itself.
void CQVGuiSaveLoad::LoadGameCallback(void* target, CQVGuiControl*) {
    auto* screen = static_cast<CQVGuiSaveLoad*>(target);
    screen->LoadGame(screen->SelectedEntry(), 1);
}

// Unpacks the save's archive into the emptied "FUTUREGAME:" folder and leaves the game in progress
// alone, so a failure at any point here costs nothing but that folder's contents.
int CQVGuiSaveLoad::CopyGameToFutureGame(uint32_t number, const CQelString& name, int base, int span) {
    CQelString folder;
    if (!SaveLoadFolder(number, name, &folder) || !SaveLoadEmptyFolder("FUTUREGAME:")) {
        return 0;
    }
    const CQelString archive = CQelString(kSavesAlias) + folder + CQelString("\\SAVEGAME");
    CERFFile erf;
    // An archive that reads but lists no files is refused as well; there would be nothing to play
    // from.
    if (!erf.Read(archive) || !erf.ReadHeaderVariance(archive) || erf.m_lKeys.empty()) {
        return 0;
    }
    // A negative span asks for the share of the load bar that the client gives its first load
    // step.
    if (span < 0) {
        CClientQelAppInternal* client = QVScreenClient();
        span = client != nullptr ? client->m_aLoadStepShares[0] : 0;
    }
    erf.ExportFilesFromERF(archive, CQelString("FUTUREGAME:"), nullptr, &SaveLoadProgress, base, span);
    // Every file of the archive must have come out whole.
    return erf.MatchesFolder(archive, CQelString("FUTUREGAME:"));
}

int CQVGuiSaveLoad::UnpackGame(uint32_t number, const CQelString& name, int base, int span) {
    if (!CopyGameToFutureGame(number, name, base, span)) {
        return 0;
    }
    std::string inProgress, future;
    // The paths come without a trailing separator, which the ".replaced" suffix below depends on.
    if (!SaveLoadRealFolder("GAMEINPROGRESS:", &inProgress) || !SaveLoadRealFolder("FUTUREGAME:", &future)) {
        return 0;
    }
    // The game in progress is set aside, not removed, until the unpacked
    // game has taken its place.
    return CSaveGameFolder::ReplaceFolder(future, inProgress, inProgress + ".replaced");
}

// Three ways lead on from the shared checks. An autosave gets a new server and goes through
// LoadPCAutoSave; another save is unpacked first and then loaded by message, on a new server from
// the title menu or on the running one in play. A save with missing content or no module name is
// turned down before the load screen appears.
void CQVGuiSaveLoad::LoadGame(CQVGuiSaveLoadEntry* entry, int fromBox) {
    if (entry == nullptr) {
        return;
    }
    // The box is consulted just for a load that asked: from the title menu or after the game has
    // ended no question was put, so its state would belong to some other message.
    if (fromBox && !(m_nMode & MODE_FROM_TITLE) && !m_bEndGame && !SharedBoxAccepted()) {
        return;
    }
    CClientQelAppInternal* client = QVScreenClient();
    if (g_pQelSound != nullptr) {
        g_pQelSound->SetSoundMode(CQelSound::CQELSOUND_MODE_GENERIC, 0);
    }
    if (client != nullptr) {
        if (m_nMode & MODE_FROM_TITLE) {
            client->BusyWaitMenuMusic();
        } else {
            client->BusyWaitMuteSound();
        }
    }
    if ((entry->m_nFlags & CQVGuiSaveLoadEntry::FLAG_CONTENT_MISSING) && g_bEnableLiveContentIgnore == 0) {
        SaveLoadToken(0, entry->m_sMissingContent);
        ShowMessage(QVScreenTalkText(0), 0, nullptr);
        return;
    }
    CGuiInGame* gui = QVScreenInGameGui();
    // A save whose summary did not read (the warnings log names it) names
    // no module to load: the player is told, on this screen.
    if (entry->m_sLastModule.CStr()[0] == '\0') {
        if (gui != nullptr) {
            gui->ShowFaultMessage(CQelString(CGuiInGame::kSavedGameLoadFailedText));
        }
        return;
    }
    CQVPartyTable::ResetCurrentSessionStartTime();
    if (gui != nullptr) {
        // The failure branches further down have to set this back to 0, as does
        // SaveLoadReturnToMainMenu.
        gui->SetGlobalUnpauseableState(1);
    }
    if (entry->m_nFlags & CQVGuiSaveLoadEntry::FLAG_REBOOT_AUTOSAVE) {
        return;
    }
    // Taken as a copy, since the entry is a row of this panel and the panel is popped before the
    // name is last used.
    const CQelString module = entry->m_sLastModule;
    if (entry->m_nFlags & CQVGuiSaveLoadEntry::FLAG_PC_AUTOSAVE) {
        if (m_pManager != nullptr) {
            m_pManager->PopModalPanel();
        }
        if (gui != nullptr) {
            gui->HideQVInGameGui(0);
        }
        if (client != nullptr) {
            client->SetLoadScreenByModuleName(module);
            client->SetLoadMusic(CQelString());
            client->ShowLoadScreen(1, 1, 0);
            client->SetLoadBarProgress(0, 0);
        }
        // Draws the load screen once before the slow work of leaving the old game begins.
        SaveLoadFrame();
        if (!(m_nMode & MODE_FROM_TITLE) && client != nullptr) {
            client->LeaveGameInPlay();
        }
        // The order counts: LoadPCAutoSave needs the server that the first call starts and is
        // skipped if that fails. By now the old game has been left, so a failure can lead nowhere
        // but the main menu.
        if (!SaveLoadConnectToNewServer(client) || !LoadPCAutoSave(module)) {
            SaveLoadReturnToMainMenu(client, CGuiInGame::kSavedGameLoadFailedText);
        }
        MarkForDeletion(0);
        return;
    }
    if (client != nullptr) {
        client->SetLoadScreenByModuleName(module);
        client->SetLoadMusic(CQelString());
        client->ShowLoadScreen(0, 1, 0);
        client->m_nGameplayHint = entry->m_nGameplayHint;
        // Stops at the shorter of the two arrays, so that neither is read or written past its end.
        for (int i = 0; i < CQVGuiSaveLoadEntry::kStoryHints && i < CClientQelAppInternal::kPlanetCount; ++i) {
            client->m_aStoryHints[i] = entry->m_nStoryHints[i];
        }
        client->SetLoadScreenHint(client->GetNextLoadScreenHintSTRREF(module, 2));
        client->SetLoadScreenHintUpdateTimer(0);
    }
    // A save that cannot be unpacked whole leaves the game in progress as
    // it was; the player is told, on this screen.
    // The folder as it was listed; the number and name parsed from it may
    // make another name ("0000005 - x" is not "000005 - x").
    const CQelString folder = entry->GetFolder();
    // Done before anything of the running game is given up, so a failure can simply take the load
    // screen down and let play go on.
    if (!UnpackGame(CSaveGameFolder::kNumberAsName, folder)) {
        if (client != nullptr) {
            client->HideLoadScreen(0, 0, 1);
        }
        if (gui != nullptr) {
            gui->SetGlobalUnpauseableState(0);
            gui->ShowFaultMessage(CQelString(CGuiInGame::kSavedGameLoadFailedText));
        }
        return;
    }
    MarkForDeletion(0);
    if (m_nMode & MODE_FROM_TITLE) {
        // No game runs behind the title menu, so a server has to be started; a load during play
        // uses the one already there.
        if (!SaveLoadConnectToNewServer(client)) {
            SaveLoadReturnToMainMenu(client, CGuiInGame::kSavedGameLoadFailedText);
            return;
        }
        client->m_sPlayerCharacterName = CQelString("test");
        client->m_bPlayerCharacterSet = 1;
    } else {
        // The whole stack of panels goes, not just this one, because they belong to the game about
        // to be replaced.
        while (m_pManager != nullptr && m_pManager->PopModalPanel() != nullptr) {
        }
        if (gui != nullptr) {
            gui->HideQVInGameGui(0);
        }
    }
    if (CServerQelApp* server = CClientQelAppInternal::Server()) {
        // Both flags are set before the load message is sent, so they are in place when the server
        // takes it up.
        server->SetLoadFromSaveGame(1);
    }
    if (client != nullptr) {
        client->m_bLoadingSaveGame = 1;
    }
    if (client != nullptr && client->m_pQVCMessage != nullptr) {
        client->m_pQVCMessage->SendPlayerToServerModule_LoadGame(CSaveGameFolder::kNumberAsName, folder, module);
    }
}

// Restores an autosave by working on the server object directly instead of sending a message. The
// running module is unloaded, the archive unpacked, then the party table, the global variables and
// the autosave parameters are read, and at the end the module is started. It returns 0 without a
// server or client or when unpacking fails, and 1 once the module load has been set going.
int CQVGuiSaveLoad::LoadPCAutoSave(const CQelString& module) {
    CServerQelAppInternal* server = CServerQelAppInternal::s_pInternal;
    CClientQelAppInternal* client = QVScreenClient();
    if (server == nullptr || client == nullptr) {
        return 0;
    }
    CServerQelAppModuleLoad::UnloadModule(*server);
    server->m_bLoadingModule = 1;
    SaveLoadBar(5);
    CQelString folderName;
    CSaveGameFolder::FolderName(1, CQelString(kAutosaveName), &folderName);
    const CQelString folder = CQelString(kSavesAlias) + folderName;
    // Two forms of one folder: the readers get the path with the separator and append file names,
    // the resource manager gets it without.
    const CQelString files = folder + CQelString("\\");
    // The archive is unpacked beside the game in progress and takes its
    // place only when every file came out whole; a save that cannot be
    // unpacked leaves it as it was.
    LoadScreenUpdate(0, 1, 10, 0);
    // Base 10 and span 10 let the bar run from 10 to 20 while the files come out. On failure the
    // loading mark is taken back, as no module load follows.
    if (!UnpackGame(1, CQelString(kAutosaveName), 10, 10)) {
        server->m_bLoadingModule = 0;
        return 0;
    }
    // Emptied first, so that the "pifo" copied next is not mixed with what an earlier screen or
    // load left there.
    SaveLoadEmptyFolder("TEMP:");
    if (g_pQelResMan != nullptr) {
        g_pQelResMan->FileCopy(files + CQelString("pifo"), CQelString("TEMP:pifo"), kTypeIfo, kTypeIfo);
    }
    client->m_bLoadFromIFO = 1;
    // This server is new: its players have stored nothing, and take the
    // autosave's characters when they log in from them.
    server->ResumeStoredCharacters();
    SaveLoadBar(25);
    if (g_pQelResMan != nullptr) {
        // Registered just while the save's tables and parameters are read; it is withdrawn further
        // down, before the module starts.
        g_pQelResMan->AddResourceDirectory(folder);
    }
    const CSaveGameServices& saves = g_cSaveGameServices;
    if (saves.LoadPartyTableInfo != nullptr) {
        saves.LoadPartyTableInfo(files);
    }
    SaveLoadBar(30);
    if (saves.LoadGlobalVariables != nullptr) {
        saves.LoadGlobalVariables(files);
    }
    SaveLoadBar(35);
    MIREL_AUTOSAVE_PARAMS params;
    {
        std::vector<uint8_t> bytes;
        CResGFF gff;
        CResStruct top, record;
        SaveLoadBar(40);
        // If the summary cannot be read or has no "AUTOSAVEPARAMS", params keeps its default
        // values and the load goes on with them.
        if (CSaveGameInfo::ReadSummary(files, &bytes, &gff, &top) &&
            gff.GetStructFromStruct(&record, &top, "AUTOSAVEPARAMS")) {
            params.LoadFromGFF(&gff, &record);
        }
    }
    SaveLoadBar(45);
    HandOverAutosaveParams(params, server);
    for (const CQelString& movie : params.m_sMovies) {
        if (movie.CStr()[0] != '\0') {
            client->AddMoveToModuleMovie(movie);
        }
    }
    if (CGuiInGame* gui = QVScreenInGameGui()) {
        gui->SetStatusSummary(params.m_cStatusSummary);
    }
    client->SetLoadMusic(params.m_sLoadMusic);
    if (g_pQelResMan != nullptr) {
        g_pQelResMan->RemoveResourceDirectory(folder);
    }
    SaveLoadBar(50);
    MarkForDeletion(0);
    // The bar drops from 50 back to 10 because the module load starts here with its own steps,
    // whose default shares are set next.
    SaveLoadBar(10);
    for (int step = 0; step < 5; ++step) {
        client->m_aLoadStepShares[step] = CClientQelApp::kDefaultLoadSteps[step];
    }
    server->m_bDoingStartNewModule = 1;
    // Comes last: the hand-over of the parameters, the load steps and the new-module mark must all
    // be in place when the module load begins.
    CServerQelAppModuleLoad::ExecuteLoadModule(*server, module);
    return 1;
}

// Leaves the saved start point, clock and pause times in the server's move-to fields, so it must
// run before ExecuteLoadModule. A start waypoint of "*" is passed on as an empty one.
void CQVGuiSaveLoad::HandOverAutosaveParams(const MIREL_AUTOSAVE_PARAMS& params, CServerQelAppInternal* server) {
    // The module being entered starts at the date and time the save was
    // made, as a module move carries them over.
    server->m_sMoveToModuleStartWaypoint = params.m_sStartWaypoint == "*" ? CQelString() : params.m_sStartWaypoint;
    server->m_nMoveToYear = params.m_nYear;
    server->m_nMoveToMonth = params.m_nMonth;
    server->m_nMoveToDay = params.m_nDay;
    server->m_nMoveToHour = params.m_nHour;
    server->m_nMoveToMinute = params.m_nMinute;
    server->m_nMoveToSecond = params.m_nSecond;
    server->m_nMoveToMillisecond = params.m_nMillisecond;
    server->m_nMoveToPausedCalendarDay = params.m_nPausedDay;
    server->m_nMoveToPausedTimeOfDay = params.m_nPausedTime;
}

// Loads row 0 without asking, which is the newest save under the current filter. A character
// without saves of its own opens the load screen on another character's, so the names are
// compared, ignoring case, and 0 is returned if they differ.
int CQVGuiSaveLoad::LaunchMostRecentSave() {
    CQVGuiSaveLoadEntry* row = static_cast<CQVGuiSaveLoadEntry*>(m_cGames.GetControl(0));
    CQVPartyTable* party = SaveLoadPartyTable();
    if (row == nullptr || party == nullptr) {
        return 0;
    }
    if (!party->m_sPCName.CompareNoCase(row->m_sPCName)) {
        return 0;
    }
    LoadGame(row, 0);
    return 1;
}

// ---- Leaving -------------------------------------------------------------------

int CQVGuiSaveLoad::HandleInputEvent(int event, int value) {
    if (value != 0) {
        switch (event) {
            case 40:
            case 45:
            case 46:
                if (m_pManager != nullptr) {
                    m_pManager->PlayGuiSound(0);
                }
                // After the game has ended, leaving this screen does not bring play back: the
                // client is told to end the game with no delay and to show the death message. The
                // event is used up here.
                if (m_bEndGame) {
                    if (CClientQelAppInternal* client = QVScreenClient()) {
                        client->m_bEndGamePending = 1;
                        client->m_fEndGameDelay = 0.0f;
                        client->m_bShowDeathMessage = 1;
                    }
                    MarkForDeletion(0);
                    return 1;
                }
                ExitPanel();
                break;
            case kEventY:
                // The swap can be asked for by pad as well as by the check box; on this path the
                // box does not flip its own mark, so it is set from the switch.
                SwapSteamCloudSaves();
                m_cCloudSave.SetSelected(g_useSteamCloud);
                break;
            case 47:
            case 53:
                if (!m_lPlayerNames.empty()) {
                    if (m_pManager != nullptr) {
                        m_pManager->PlayGuiSound(0);
                    }
                    // The index is unsigned, so stepping back from 0 has to be turned into the
                    // last name by hand: with three names 0 goes to 2.
                    m_nFilterIndex = m_nFilterIndex == 0 ? static_cast<uint32_t>(m_lPlayerNames.size() - 1)
                                                         : m_nFilterIndex - 1;
                    PopulateGameLB();
                }
                break;
            case 48:
            case 54:
                if (!m_lPlayerNames.empty()) {
                    if (m_pManager != nullptr) {
                        m_pManager->PlayGuiSound(0);
                    }
                    m_nFilterIndex = (m_nFilterIndex + 1) % static_cast<uint32_t>(m_lPlayerNames.size());
                    PopulateGameLB();
                }
                break;
            default:
                break;
        }
    }
    return CQVGuiPanel::HandleInputEvent(event, value);
}

// From the title menu there is no panel beneath to return to, so the main menu is shown again;
// during play this panel is popped and whatever lies under it comes back.
void CQVGuiSaveLoad::ExitPanel() {
    MarkForDeletion(0);
    if (m_nMode & MODE_FROM_TITLE) {
        if (CClientQelAppInternal* client = QVScreenClient()) {
            client->DisplayMainMenu();
        }
    } else if (m_pManager != nullptr) {
        m_pManager->PopModalPanel();
    }
}
