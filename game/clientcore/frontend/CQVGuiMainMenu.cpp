/*
 * Runs the title menu: it loads the menu's image file and layout, clears what an earlier game left
 * on disk, and sends button presses to new panels, a new game or a quit. Buttons answer through
 * two gates: a ready flag that is set after some draws, and the delete-pending flag that HandOver
 * raises when another screen takes over. The menu has two modes, the normal one and a list of
 * modules found in several folders. Picking a module there starts a server, connects to it and
 * asks it to load that module. Rows and stored names share one index, so they are filled and
 * cleared together.
 */
#include "CQVGuiMainMenu.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "CClientQelAppInternal.h"
#include "CClientShellServices.h"
#include "CGuiInGame.h"
#include "CNetLayer.h"
#include "CQVCCreatureStatsServices.h"
#include "CQVCMessage.h"
#include "CQVGlobalVariableTable.h"
#include "CQVGuiClassSelection.h"
#include "CQVGuiManager.h"
#include "CQVGuiMessageBox.h"
#include "CQVGuiOptionsMain.h"
#include "CQVGuiSaveLoad.h"
#include "CQVGuiTitleMovies.h"
#include "CQVGuiTitleMusic.h"
#include "CQVPartyTable.h"
#include "CQelAliasList.h"
#include "CQelBase.h"
#include "CQelFile.h"
#include "CQelResMan.h"
#include "CQelSound.h"
#include "CSaveGameFolder.h"
#include "CServerQelApp.h"
#include "CTlkTable.h"
#include "PVXPathCase.h"
#include "QVScreenServices.h"
#include "QelNames.h"
#include "WinMsgPump.h"

// The module that OnNewGamePicked hands to the class selection screen.
const char* const CQVGuiMainMenu::kNewGameModule = "001grl";

namespace {

// Resource types passed to GetDirectoryList: this one goes with ".mod" files and the next with
// ".rim" files, and the number and extension must be kept paired.
constexpr uint16_t kTypeMod = 2011;
constexpr uint16_t kTypeRim = 3002;
constexpr int kEventEnterButton = 0;
constexpr int kEventLeaveButton = 1;
// Bound to the same handlers as kEventAccept, so a button or a module row reacts to either event.
// HandleInputEvent also plays a GUI sound for it.
constexpr int kEventActivate = 45;

// Strips the extension only when the name ends in exactly that text, case included, and something
// is left before it: "001grl.mod" with ".mod" gives "001grl", while a bare ".mod" stays as it is.
CQelString MenuModuleName(const CQelString& file, const char* extension) {
    std::string name = file.CStr();
    const size_t length = std::strlen(extension);
    if (name.size() > length && name.compare(name.size() - length, length, extension) == 0) {
        name.resize(name.size() - length);
    }
    return CQelString(name.c_str());
}

// The module files of one folder, by name, without their extension.
void ListModuleFiles(const CQelString& aliasFolder, uint16_t type, const char* extension,
                     std::vector<CQelString>* out) {
    // Appends to the caller's list, so several folders can be gathered into one. A folder that
    // cannot be listed adds nothing.
    CQelArrayList<CQelString> listed;
    if (g_pQelBase == nullptr || !g_pQelBase->GetDirectoryList(&listed, aliasFolder, type, 0, 1)) {
        return;
    }
    for (int i = 0; i < listed.m_nCount; ++i) {
        out->push_back(MenuModuleName(listed[i], extension));
    }
}

// Works on a real path instead of an alias. Names are lower-cased before the extension test, so
// "Foo.MOD" is found and listed as "foo"; the later merge compares case, so this decides which
// names count as the same. A folder that cannot be opened yields an empty iteration through the
// error code.
void ListRealModuleFiles(const std::string& folder, const char* extension, std::vector<CQelString>* out) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        std::string name = entry.path().filename().string();
        // The lambda takes unsigned char because tolower is undefined for negative values, which
        // plain char can hold for non-ASCII bytes.
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        const std::string ext = extension;
        if (name.size() > ext.size() && name.compare(name.size() - ext.size(), ext.size(), ext) == 0) {
            out->push_back(CQelString(name.substr(0, name.size() - ext.size()).c_str()));
        }
    }
}

// Leaves the names in strcmp order, which MergeModuleNames depends on. Sorting has to come first,
// since std::unique drops only neighbouring duplicates.
void SortUnique(std::vector<CQelString>* names) {
    std::sort(names->begin(), names->end(),
              [](const CQelString& a, const CQelString& b) { return std::strcmp(a.CStr(), b.CStr()) < 0; });
    names->erase(std::unique(names->begin(), names->end()), names->end());
}

// Callback of the low-space message box. It only posts the quit message; the message loop ends the
// program later.
void ExitGame(void*, CQVGuiControl*) {
    PostQuitMessage(0);
}

// Folders a previous game left behind are emptied; an alias that names no
// folder is left alone rather than read as the working folder (the game
// data).
void EmptyAliasFolder(const char* alias) {
    std::string path;
    if (!CSaveGameFolder::RealPath(CQelString(alias), &path) || path.empty()) {
        return;
    }
    // With a trailing slash a symbolic link would be resolved to its target, and the check below
    // would then see a directory. The size test keeps a lone "/" from becoming empty.
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    std::error_code error;
    // symlink_status does not follow links, so an alias that leads to a symbolic link is left
    // alone, as is a missing path or a plain file.
    if (!std::filesystem::is_directory(std::filesystem::symlink_status(path, error))) {
        return;
    }
    for (const auto& entry : std::filesystem::directory_iterator(path, error)) {
        // Removes the entries but keeps the folder itself. An entry that is a link is removed as a
        // link, without touching its target.
        std::filesystem::remove_all(entry.path(), error);
    }
}

// Acts only on a regular file. A folder or symbolic link of that name stays, which matters because
// the constructor uses the names GAMEINPROGRESS and CURRENTGAME both as files under HD0: and as
// aliases of folders.
void RemovePlainFile(const char* aliasPath) {
    std::string path;
    std::error_code error;
    if (CSaveGameFolder::RealPath(CQelString(aliasPath), &path) &&
        std::filesystem::is_regular_file(std::filesystem::symlink_status(path, error))) {
        std::filesystem::remove(path, error);
    }
}

}  // namespace

CQVGuiMainMenu::CQVGuiMainMenu(CQVGuiManager* manager) : CQVGuiPanel(manager) {
    {
        // Opening the file first tells whether it exists; without it the menu goes on with
        // m_bMainMenuImage unchanged, and the destructor requests an unload only if that flag is
        // set.
        CQelFile image(CQelString("RIMS:MAINMENU"), kTypeRim, "rb");
        if (image.FileOpened() && g_pQelResMan != nullptr) {
            m_bMainMenuImage = g_pQelResMan->AddResourceImageFile(CQelString("RIMS:MAINMENU"));
            // Withdraws an unload request that a previous menu's destructor may have left pending.
            // Otherwise the image just added could be unloaded under this menu.
            g_pQelResMan->m_nImageUnloadRequests &= ~CQelResMan::kUnloadMainMenuImage;
        }
    }
    LoadFromLayout(manager);
    SetActiveControl(&m_cNewGameButton);
    m_nMode = MODE_NORMAL;
    RemovePlainFile("HD0:GAMEINPROGRESS");
    RemovePlainFile("HD0:CURRENTGAME");
    EmptyAliasFolder("GAMEINPROGRESS:");
    EmptyAliasFolder("CURRENTGAME:");
    EmptyAliasFolder("REBOOTDATA:");
    PVXPathCase::Clear();
    if (g_pQelSound != nullptr) {
        g_pQelSound->SetSoundMode(CQelSound::CQELSOUND_MODE_GENERIC, 0);
    }
    // Buttons stay dead until Draw has run often enough, so a press left over from the previous
    // screen does not start anything.
    m_bReady = 0;
    m_nDraws = 0;
}

CQVGuiMainMenu::~CQVGuiMainMenu() {
    // The rows hold event handlers that point to this panel, so they are dropped before it goes.
    DeleteModuleList();
    // The image goes once the GUI no longer draws from it.
    if (m_bMainMenuImage && g_pQelResMan != nullptr) {
        g_pQelResMan->m_nImageUnloadRequests |= CQelResMan::kUnloadMainMenuImage;
    }
}

// Binds the members to the layout's controls by tag, between StartLoadFromLayout and
// StopLoadFromLayout. The tags must match those in the layout resource. Visibility and events are
// set afterwards.
void CQVGuiMainMenu::LoadFromLayout(CQVGuiManager*) {
    StartLoadFromLayout(CResRef("mainmenu8x6_p"), 1, 1);
    InitControl(m_cModules, CQelString("LB_MODULES"), 1, 1);
    InitControl(m_cExitButton, CQelString("BTN_EXIT"), 1, 1);
    InitControl(m_cWarpButton, CQelString("BTN_WARP"), 1, 1);
    InitControl(m_cView, CQelString("LBL_3DVIEW"), 1, 1);
    InitControl(m_cNewGameButton, CQelString("BTN_NEWGAME"), 1, 1);
    InitControl(m_cLoadGameButton, CQelString("BTN_LOADGAME"), 1, 1);
    InitControl(m_cMoviesButton, CQelString("BTN_MOVIES"), 1, 1);
    InitControl(m_cMusicButton, CQelString("BTN_MUSIC"), 1, 1);
    InitControl(m_cOptionsButton, CQelString("BTN_OPTIONS"), 1, 1);
    InitControl(m_cNewContent, CQelString("LBL_NEWCONTENT"), 1, 1);
    InitControl(m_cGameLogo, CQelString("LBL_GAMELOGO"), 1, 1);
    InitControl(m_cMenuBackground, CQelString("LBL_MENUBG"), 1, 1);
    SetFlag(kPositioned, 1);
    StopLoadFromLayout();
    CClientQelAppInternal* client = QVScreenClient();
    if (client != nullptr && client->m_cOptions.m_nCurVornLord == kBackgroundWithLikeness &&
        g_cQVCCreatureStatsServices.UnlockAchievement != nullptr) {
        g_cQVCCreatureStatsServices.UnlockAchievement(kAchievementLikenessBackground);
    }
    // Hidden until asked for: the module list appears through SetMenuShown(0).
    m_cNewContent.SetFlag(CQVGuiControl::kVisible, 0);
    m_cWarpButton.SetFlag(CQVGuiControl::kVisible, 0);
    m_cModules.SetFlag(CQVGuiControl::kVisible, 0);
    const struct {
        CQVGuiButton* button;
        CQVGuiEventFn handler;
    } buttons[] = {
        {&m_cNewGameButton, static_cast<CQVGuiEventFn>(&CQVGuiMainMenu::OnNewGamePicked)},
        {&m_cLoadGameButton, static_cast<CQVGuiEventFn>(&CQVGuiMainMenu::OnLoadSaveGame)},
        {&m_cMoviesButton, static_cast<CQVGuiEventFn>(&CQVGuiMainMenu::OnMoviesPicked)},
        {&m_cMusicButton, static_cast<CQVGuiEventFn>(&CQVGuiMainMenu::OnMusicPicked)},
        {&m_cOptionsButton, static_cast<CQVGuiEventFn>(&CQVGuiMainMenu::OnOptionsPicked)},
        {&m_cWarpButton, static_cast<CQVGuiEventFn>(&CQVGuiMainMenu::OnWarpButtonPressed)},
        {&m_cExitButton, static_cast<CQVGuiEventFn>(&CQVGuiMainMenu::OnQuitButtonPressed)},
    };
    // Accept and activate share one handler. The handlers ignore an event whose value is 0, so a
    // release does not count as a second press.
    for (const auto& b : buttons) {
        b.button->AddEvent(CQVGuiControl::kEventAccept, this, b.handler);
        b.button->AddEvent(kEventActivate, this, b.handler);
        b.button->AddEvent(kEventEnterButton, this, static_cast<CQVGuiEventFn>(&CQVGuiMainMenu::OnEnterButton));
        b.button->AddEvent(kEventLeaveButton, this, static_cast<CQVGuiEventFn>(&CQVGuiMainMenu::OnExitButton));
    }
}

// The first kDrawsBeforeReady draws are counted and the next one sets the ready flag: with a limit
// of 2, the third draw makes the buttons live.
void CQVGuiMainMenu::Draw(float seconds) {
    CQVGuiPanel::Draw(seconds);
    if (m_nDraws < kDrawsBeforeReady) {
        ++m_nDraws;
    } else {
        m_bReady = 1;
    }
}

// Returns 1 if a game fits and 0 if not, with the need and the shortfall in units of 16384 bytes.
// The need depends on whether an autosave folder already exists.
int CQVGuiMainMenu::HasSpaceForAGame(uint64_t* need, uint64_t* shortfall) {
    *need = kSpaceWithAutosave;
    *shortfall = 0;
    // The saves folder is made first: a new user has none, and the free
    // space of a missing folder cannot be read.
    if (g_pQelResMan != nullptr) {
        g_pQelResMan->CreateDirectory2(CQelString("SAVES:"));
    }
    CQelString autosave;
    CSaveGameFolder::FolderName(1, CQelString("AUTOSAVE"), &autosave);
    std::string path;
    std::error_code error;
    // create_directory returns true only when it made the folder, so success means there was no
    // autosave yet; the trial folder is removed at once and the other need applies. If the folder
    // was already there, or could not be made, the first value stands.
    if (CSaveGameFolder::RealPath(CQelString("SAVES:") + autosave, &path) &&
        std::filesystem::create_directory(path, error) && !error) {
        std::filesystem::remove(path, error);
        *need = kSpaceWithoutAutosave;
    }
    PVXPathCase::Clear();
    unsigned long long bytes = 0;
    if (!CSaveGameFolder::FreeSpace(&bytes)) {
        return 1;  // unknown counts as enough
    }
    // Shifting by 14 divides by 16384 and rounds down: 1048576 free bytes count as 64 units. The
    // early return below ensures the unsigned subtraction for the shortfall cannot wrap.
    const uint64_t units = bytes >> 14;
    if (units >= *need) {
        return 1;
    }
    *shortfall = *need - units;
    return 0;
}

void CQVGuiMainMenu::OnPanelAdded() {
    CQVGuiPanel::OnPanelAdded();
    uint64_t need = 0, shortfall = 0;
    CClientQelAppInternal* client = QVScreenClient();
    if (!HasSpaceForAGame(&need, &shortfall)) {
        CQelString megabytes;
        // Turns units into millions of bytes: a shortfall of 100 units is 1638400 bytes and reads
        // "1.638". The token is set before the text is fetched, so the amount is in place by then.
        megabytes.Format("%2.3f", static_cast<double>(shortfall) * 16384.0 * 0.000001);
        if (g_pTlkTable != nullptr) {
            g_pTlkTable->SetCustomToken(0, megabytes);
        }
        CGuiInGame* gui = QVScreenInGameGui();
        CQVGuiMessageBox* box = gui != nullptr ? gui->m_pMessageBox : nullptr;
        if (box != nullptr && m_pManager != nullptr) {
            // The box cannot be cancelled and its callback quits, so a player without enough space
            // does not get past this point.
            box->SetAllowCancel(0);
            box->SetText(QVScreenTalkText(kStrLowSpace));
            box->SetCallback(&ExitGame, nullptr);
            m_pManager->AddPanel(box, 1, 1);
        }
        return;
    }
    if (client != nullptr) {
        client->ShowMouse(0xFFFF);
    }
}

// The delete-pending test stops a second start: once HandOver has run, the panel may still receive
// events until it is really deleted.
int CQVGuiMainMenu::ButtonsLive() const {
    return m_bReady && !GetFlag(kDeletePending);
}

// Deletion is deferred, so a handler can call this and still finish. The client's pointer is
// cleared at once, before the panel is gone, but only if it still names this menu and not a newer
// one.
void CQVGuiMainMenu::HandOver() {
    MarkForDeletion(0);
    CClientQelAppInternal* client = QVScreenClient();
    if (client != nullptr && client->m_pMainMenuPanel == this) {
        client->m_pMainMenuPanel = nullptr;
    }
}

void CQVGuiMainMenu::OnNewGamePicked(CQVGuiControl* control) {
    // A null control counts as a press, which lets code call the handler directly; an event value
    // of 0 is ignored. The other handlers use the same test.
    if ((control != nullptr && control->GetLastEventValue() == 0) || !ButtonsLive()) {
        return;
    }
    CQVPartyTable::ResetCurrentSessionStartTime();
    // The server must exist before the class selection is shown. On failure whatever was begun is
    // torn down and the function returns before HandOver, so the menu stays usable.
    if (g_cClientShellServices.CreateServer == nullptr || !g_cClientShellServices.CreateServer()) {
        if (g_cClientShellServices.DestroyServer != nullptr) {
            g_cClientShellServices.DestroyServer();
        }
        return;
    }
    if (m_pManager != nullptr) {
        m_pManager->AddPanel(new CQVGuiClassSelection(m_pManager, CQelString(kNewGameModule)), 2, 1);
    }
    if (g_pQelSound != nullptr) {
        g_pQelSound->SetSoundMode(CQelSound::CQELSOUND_MODE_GENERIC, 0);
    }
    HandOver();
    if (CGuiInGame* gui = QVScreenInGameGui()) {
        gui->ResetTutorialWindowTracker();
    }
}

void CQVGuiMainMenu::OnLoadSaveGame(CQVGuiControl* control) {
    if ((control != nullptr && control->GetLastEventValue() == 0) || !ButtonsLive() || m_pManager == nullptr) {
        return;
    }
    // The pointer is kept because AddPanel may lead the screen to close itself, and the
    // delete-pending flag read afterwards decides whether the menu gives way.
    auto* screen = new CQVGuiSaveLoad(m_pManager, 0, 1, 0);
    m_pManager->AddPanel(screen, 2, 1);
    // With no save the screen closed itself and the menu stays.
    if (!screen->GetFlag(kDeletePending)) {
        HandOver();
    }
}

void CQVGuiMainMenu::OnMoviesPicked(CQVGuiControl* control) {
    if ((control != nullptr && control->GetLastEventValue() == 0) || !ButtonsLive()) {
        return;
    }
    if (CClientQelAppInternal* client = QVScreenClient()) {
        // Called before the movie panel is created. There is no HandOver here or in the music and
        // options handlers: those panels open while the menu stays alive.
        client->BusyWaitMenuMusic();
    }
    if (m_pManager != nullptr) {
        m_pManager->AddPanel(new CQVGuiTitleMovies(m_pManager), 3, 1);
    }
}

void CQVGuiMainMenu::OnMusicPicked(CQVGuiControl* control) {
    if (control != nullptr && control->GetLastEventValue() == 0) {
        return;
    }
    if (CClientQelAppInternal* client = QVScreenClient()) {
        client->BusyWaitMenuMusic();
    }
    if (m_pManager != nullptr) {
        m_pManager->AddPanel(new CQVGuiTitleMusic(m_pManager), 3, 1);
    }
}

void CQVGuiMainMenu::OnOptionsPicked(CQVGuiControl* control) {
    if ((control != nullptr && control->GetLastEventValue() == 0) || !ButtonsLive()) {
        return;
    }
    if (m_pManager != nullptr) {
        m_pManager->AddPanel(new CQVGuiOptionsMain(m_pManager), 3, 1);
    }
}

void CQVGuiMainMenu::OnWarpButtonPressed(CQVGuiControl* control) {
    if ((control != nullptr && control->GetLastEventValue() == 0) || !ButtonsLive()) {
        return;
    }
    // Despite its name, OnLoadGamePicked opens the module list; saved games go through
    // OnLoadSaveGame.
    OnLoadGamePicked();
}

void CQVGuiMainMenu::OnQuitButtonPressed(CQVGuiControl* control) {
    if ((control != nullptr && control->GetLastEventValue() == 0) || !m_bReady) {
        return;
    }
    // In module mode quitting means going back: event 46 is fed to HandleInputEvent, which
    // restores the normal menu.
    if (m_nMode == MODE_MODULES) {
        HandleInputEvent(46, 1);
        return;
    }
    PostQuitMessage(0);
}

void CQVGuiMainMenu::OnEnterButton(CQVGuiControl* control) {
    if (control != nullptr && control->AsButton() != nullptr) {
        control->AsButton()->m_cText.m_cParams.SetColor(CGuiInGame::COLOR_NEW_HIGHLIGHT);
    }
}

void CQVGuiMainMenu::OnExitButton(CQVGuiControl*) {}

// The list and the menu controls are exclusive, so one flag drives both in opposite directions.
// The mode and the active control are not touched; callers set them as well.
void CQVGuiMainMenu::SetMenuShown(int shown) {
    m_cModules.SetFlag(CQVGuiControl::kVisible, !shown);
    for (CQVGuiControl* control :
         {static_cast<CQVGuiControl*>(&m_cView), static_cast<CQVGuiControl*>(&m_cNewGameButton),
          static_cast<CQVGuiControl*>(&m_cLoadGameButton), static_cast<CQVGuiControl*>(&m_cMoviesButton),
          static_cast<CQVGuiControl*>(&m_cMusicButton), static_cast<CQVGuiControl*>(&m_cOptionsButton),
          static_cast<CQVGuiControl*>(&m_cExitButton), static_cast<CQVGuiControl*>(&m_cWarpButton),
          static_cast<CQVGuiControl*>(&m_cGameLogo), static_cast<CQVGuiControl*>(&m_cMenuBackground)}) {
        control->SetFlag(CQVGuiControl::kVisible, shown);
    }
}

void CQVGuiMainMenu::OnLoadGamePicked() {
    if (!ButtonsLive()) {
        return;
    }
    // Folders are scanned only when no names are held, so reopening the list reuses its rows. If
    // nothing was found, each opening scans again.
    if (m_lModuleNames.empty()) {
        PopulateModules();
    }
    SetMenuShown(0);
    SetActiveControl(&m_cModules);
    if (m_cModules.GetNumControls() > 0) {
        m_cModules.SetSelectedControl(0, 0);
    }
    m_nMode = MODE_MODULES;
}

// Merges two lists into one sorted list without duplicates; both must already be in strcmp order,
// or equal names would not meet. From rims "alpha", "alpha_s", "beta" and mods "beta", "gamma",
// all valid resource names, it takes "alpha", skips "alpha_s", takes "beta" once while advancing
// both lists, and ends with "gamma".
std::vector<CQelString> CQVGuiMainMenu::MergeModuleNames(const std::vector<CQelString>& rims,
                                                         const std::vector<CQelString>& mods) {
    // "_s" halves belong to their module; a name that is no resource name
    // could not be loaded by name.
    auto keep = [](const CQelString& name) {
        const size_t length = std::strlen(name.CStr());
        const bool half = length >= 2 && std::strcmp(name.CStr() + length - 2, "_s") == 0;
        return !half && QelIsResourceName(name) != 0;
    };
    std::vector<CQelString> merged;
    size_t r = 0, m = 0;
    while (r < rims.size() || m < mods.size()) {
        while (r < rims.size() && !keep(rims[r])) {
            ++r;
        }
        while (m < mods.size() && !keep(mods[m])) {
            ++m;
        }
        // Skipping may have used up both lists after the loop condition was tested, so this is
        // checked again before either is indexed.
        if (r == rims.size() && m == mods.size()) {
            break;
        }
        // An exhausted list makes the other one win, and strcmp runs only when both indices are
        // valid.
        const int order = r == rims.size()   ? 1
                          : m == mods.size() ? -1
                                             : std::strcmp(rims[r].CStr(), mods[m].CStr());
        if (order <= 0) {
            merged.push_back(rims[r++]);
            if (order == 0) {
                ++m;
            }
        } else {
            merged.push_back(mods[m++]);
        }
    }
    return merged;
}

// Collects names from the override folders, MODULES: and the live1 to live6 aliases. The order of
// the sources does not matter, since everything is sorted and merged afterwards.
void CQVGuiMainMenu::PopulateModules() {
    std::vector<CQelString> rims, mods;
    if (g_cClientShellServices.GetOverridePath != nullptr) {
        for (int i = 0;; ++i) {
            const char* path = g_cClientShellServices.GetOverridePath(i, false);
            // Paths are asked for by rising index until a null one ends the list.
            if (path == nullptr) {
                break;
            }
            const std::string folder = std::string(path) + "/modules";
            ListRealModuleFiles(folder, ".mod", &mods);
            ListRealModuleFiles(folder, ".rim", &rims);
        }
    }
    ListModuleFiles(CQelString("MODULES:"), kTypeMod, ".mod", &mods);
    ListModuleFiles(CQelString("MODULES:"), kTypeRim, ".rim", &rims);
    for (int i = 1; i <= 6; ++i) {
        CQelString alias;
        alias.Format("live%d", i);
        // An alias without a path is skipped, so missing numbers between 1 and 6 do not end the
        // search.
        if (g_pQelBase == nullptr || g_pQelBase->m_pcAliasList->GetAliasPath(alias, 0).CStr()[0] == '\0') {
            continue;
        }
        ListModuleFiles(alias + CQelString(":modules"), kTypeMod, ".mod", &mods);
        ListModuleFiles(alias + CQelString(":modules"), kTypeRim, ".rim", &rims);
    }
    SortUnique(&rims);
    SortUnique(&mods);
    m_lModuleNames = MergeModuleNames(rims, mods);
    CQVGuiControl* proto = m_cModules.m_pProtoItem;
    CQVGuiButton* model = proto != nullptr ? proto->AsButton() : nullptr;
    std::vector<CQVGuiControl*> rows;
    // One row per name, in the same order: OnModulePicked uses the selected row's index to look up
    // m_lModuleNames. Skipping or reordering rows here would load the wrong module.
    for (const CQelString& name : m_lModuleNames) {
        auto* row = new CQVGuiButton();
        if (model != nullptr) {
            CQVGuiExtent extent = model->GetExtent();
            row->Initialize(extent, model);
            row->SetText(name);
            const int border = model->m_cBorder.m_cParams.GetBorderDim();
            // The text is set first because the height comes from it: a text 16 high with a border
            // of 4 gives a row of 24. The rest of the extent is the model's.
            extent.m_nHeight = row->m_cText.GetIdealHeight() + 2 * border;
            row->SetExtent(extent);
        } else {
            row->SetText(name);
        }
        row->AddEvent(CQVGuiControl::kEventAccept, this, static_cast<CQVGuiEventFn>(&CQVGuiMainMenu::OnModulePicked));
        row->AddEvent(kEventActivate, this, static_cast<CQVGuiEventFn>(&CQVGuiMainMenu::OnModulePicked));
        rows.push_back(row);
    }
    if (!rows.empty()) {
        m_cModules.AddControls(rows.data(), static_cast<int>(rows.size()), 1, 0, 0);
    }
}

// Rows and names go together to keep their indices matched. The empty name list also makes the
// next opening scan the folders again.
void CQVGuiMainMenu::DeleteModuleList() {
    m_cModules.ClearItems();
    m_lModuleNames.clear();
}

void CQVGuiMainMenu::OnModulePicked(CQVGuiControl* control) {
    if (control != nullptr && control->GetLastEventValue() == 0) {
        return;
    }
    const int index = m_cModules.GetSelectedIndex();
    // Covers both no selection and an index beyond the names; nothing has been started yet, so
    // returning changes nothing.
    if (index < 0 || index >= static_cast<int>(m_lModuleNames.size())) {
        return;
    }
    const CQelString module = m_lModuleNames[static_cast<size_t>(index)];
    CClientQelAppInternal* client = QVScreenClient();
    CQVPartyTable::ResetCurrentSessionStartTime();
    if (client == nullptr || g_cClientShellServices.CreateServer == nullptr ||
        !g_cClientShellServices.CreateServer()) {
        if (g_cClientShellServices.DestroyServer != nullptr) {
            g_cClientShellServices.DestroyServer();
        }
        return;
    }
    client->SetWorldTimersPaused(1);
    CServerQelApp* server = CClientQelAppInternal::Server();
    CQVGlobalVariableTable* globals = server != nullptr ? server->GetGlobalVariableTable() : nullptr;
    char level = 0;
    // Fills in a level and alignment only when the variable can be read and is 0; a level already
    // set is kept.
    if (globals != nullptr && globals->GetValueNumber(CQelString("G_PC_LEVEL"), level) && level == 0) {
        globals->SetValueNumber(CQelString("G_PC_LEVEL"), 12);
        globals->SetValueNumber(CQelString("G_PC_Align_Val"), 70);
    }
    // The connection is started before the status request and the load command, which are meant
    // for the server at its other end.
    if (client->m_pNetLayer != nullptr) {
        client->m_pNetLayer->StartConnectToSession(0, client->m_sClientName, CQelString(""), 10,
                                                   CNetLayer::CONNECTTYPE_PLAYER);
    }
    if (client->m_pQVCMessage != nullptr) {
        client->m_pQVCMessage->SendPlayerToServerStatus_RequestStatus();
    }
    // Only resource names are listed, so the command carries one name.
    if (client->m_pNetLayer != nullptr) {
        CQelString command;
        // For module "001grl" this gives "sModule.Load 001grl", sent as 19 bytes without the
        // terminating null.
        command.Format("%c%s.%s %s", 's', "Module", "Load", module.CStr());
        std::string text = command.CStr();
        client->m_pNetLayer->SendMessageToPlayer(CNetLayer::PLAYERID_SERVER, reinterpret_cast<uint8_t*>(text.data()),
                                                 static_cast<uint32_t>(text.size()), 0);
    }
    client->m_sPlayerCharacterName = CQelString("test");
    client->m_bPlayerCharacterSet = 1;
    client->SetInputClass(0, 0);
    client->DisableInput();
    // Music and load screen are chosen from the module name before the screen is shown, and the
    // hint is set once it is up.
    client->SetLoadMusic(client->GetLoadMusicByModuleName(module));
    client->SetLoadScreenByModuleName(module);
    client->ShowLoadScreen(1, 1, 0);
    client->SetLoadScreenHint(client->GetNextLoadScreenHintSTRREF(module, 0));
    DeleteModuleList();
    HandOver();
    if (CGuiInGame* gui = QVScreenInGameGui()) {
        gui->SetGlobalUnpauseableState(1);
    }
}

int CQVGuiMainMenu::HandleInputEvent(int event, int value) {
    if (value != 0) {
        // Either event leaves the module list. The rows are kept for the next opening, and New
        // Game becomes active again because the list that held the focus is now hidden.
        if ((event == 40 || event == 46) && m_nMode == MODE_MODULES) {
            SetMenuShown(1);
            SetActiveControl(&m_cNewGameButton);
            m_nMode = MODE_NORMAL;
        } else if (event == kEventActivate && m_pManager != nullptr) {
            m_pManager->PlayGuiSound(0);
        }
    }
    // The panel gets the event in every case, including releases and those already acted on above.
    return CQVGuiPanel::HandleInputEvent(event, value);
}
