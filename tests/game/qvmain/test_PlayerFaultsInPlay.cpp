// Faults a player meets on the road, in the running client on the demo
// data: a save that cannot be written (a read-only saves folder, a disk that
// fills while saving) shows a message, leaves the saves as they were and
// play goes on; a module of the warp list that does not load shows a message
// on the title menu; a settings file that cannot be written warns and the
// session keeps its settings.
#include <gtest/gtest.h>

#include <linux/capability.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include "CClientOptions.h"
#include "CGuiInGame.h"
#include "CQVGuiMainMenu.h"
#include "CQVGuiManager.h"
#include "CQVGuiMessageBox.h"
#include "CQVGuiOptionsMain.h"
#include "CQVGuiInGameGameplay.h"
#include "CQVGuiSaveLoad.h"
#include "CQVGuiSaveLoadEntry.h"
#include "CQelIni.h"
#include "CSaveGameFolder.h"
#include "NewGameFixture.h"
#include "PVXPaths.h"

namespace newgame {
namespace {

std::string FaultFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The superuser writes into read-only folders: for the fault the test
// thread gives up (and takes back) its right to pass over file modes, as a
// player's session never has it.
bool SetFileModeOverride(bool on) {
    __user_cap_header_struct head{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    if (syscall(SYS_capget, &head, data) != 0) {
        return false;
    }
    const uint32_t bits = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER);
    data[0].effective = on ? (data[0].effective | (bits & data[0].permitted)) : (data[0].effective & ~bits);
    return syscall(SYS_capset, &head, data) == 0;
}

// A folder whose mode forbids writing, for as long as the object lives.
class FaultReadOnlyFolder {
public:
    explicit FaultReadOnlyFolder(const std::string& path) : m_path(path) {
        EXPECT_EQ(chmod(m_path.c_str(), 0555), 0);
        EXPECT_TRUE(SetFileModeOverride(false));
    }
    ~FaultReadOnlyFolder() {
        SetFileModeOverride(true);
        chmod(m_path.c_str(), 0755);
    }

private:
    std::string m_path;
};

// A disk that fills once a file grows past the limit: writes past it fail
// (EFBIG) instead of ending the program.
class FaultFullDisk {
public:
    explicit FaultFullDisk(rlim_t bytes) {
        m_oldSignal = signal(SIGXFSZ, SIG_IGN);
        EXPECT_EQ(getrlimit(RLIMIT_FSIZE, &m_old), 0);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    }
    ~FaultFullDisk() {
        setrlimit(RLIMIT_FSIZE, &m_old);
        signal(SIGXFSZ, m_oldSignal);
    }

private:
    rlimit m_old{};
    sighandler_t m_oldSignal = SIG_DFL;
};

class PlayerFaultsInPlay : public NewGame {
protected:
    CQVGuiManager* Manager() { return m_client->GetQVGuiManager(); }
    CGuiInGame* Gui() { return m_client->GetInGameGui(); }
    std::string SavesFolder() {
        std::string path;
        EXPECT_TRUE(CSaveGameFolder::RealPath(CQelString("SAVES:"), &path));
        while (path.size() > 1 && path.back() == '/') {
            path.pop_back();
        }
        return path;
    }
    // Every file under the saves folder with its bytes.
    std::map<std::string, std::string> Saves() {
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(SavesFolder())) {
            files[entry.path().string()] =
                entry.is_regular_file() ? FaultFileBytes(entry.path()) : "<folder>";
        }
        return files;
    }
    bool FaultShown(const char* text) {
        CQVGuiMessageBox* box = Gui() != nullptr ? Gui()->m_pMessageBox : nullptr;
        return box != nullptr && Manager()->GetTopModalPanel() == box && box->GetText() == text;
    }
    // Frames until the message shows (at most 60); 1 when it did.
    bool FramesUntilShown(const char* text) {
        for (int i = 0; i < 60; ++i) {
            if (FaultShown(text)) {
                return true;
            }
            Frame();
        }
        return FaultShown(text);
    }
    void PressOk() {
        CQVGuiMessageBox* box = Gui()->m_pMessageBox;
        box->m_cOkButton.HandleInputEvent(CQVGuiControl::kEventAccept, 1);
        Frame();
        EXPECT_FALSE(Manager()->PanelExists(box));
    }
    bool SaveExists(const char* folder) {
        return std::filesystem::exists(SavesFolder() + "/" + folder + "/SAVEGAME.sav");
    }

public:
    // The three ways into a save: the quick save, the save screen (a new
    // slot) and the server's autosave.
    void QuickSave() { m_client->DoQuickSave(); }
    void SaveFromTheScreen() {
        auto* screen = new CQVGuiSaveLoad(Manager(), 1, 0, 0);
        Manager()->AddPanel(screen, 3, 0);
        ASSERT_GE(screen->m_cGames.GetNumControls(), 1);
        screen->m_cGames.SetSelectedControl(0, 0);
        screen->WriteGame(CQelString("on the road"));
    }
    void AutoSave() { g_pAppManager->m_pServer->SetAutoSavePending(1); }
};

TEST_F(PlayerFaultsInPlay, AFailedSaveKeepsTheSavesAndPlayGoesOn) {
    ASSERT_NO_FATAL_FAILURE(EnterDemoArea());
    const struct {
        const char* label;
        void (PlayerFaultsInPlay::*save)();
        const char* folder;
    } triggers[] = {
        {"quick save", &PlayerFaultsInPlay::QuickSave, "000000 - QUICKSAVE"},
        {"save screen", &PlayerFaultsInPlay::SaveFromTheScreen, "000002 - Game1"},
        {"autosave", &PlayerFaultsInPlay::AutoSave, "000001 - AUTOSAVE"},
    };
    for (const auto& trigger : triggers) {
        SCOPED_TRACE(trigger.label);
        ASSERT_NO_FATAL_FAILURE((this->*trigger.save)());
        for (int i = 0; i < 60 && !SaveExists(trigger.folder); ++i) {
            Frame();
        }
        ASSERT_TRUE(SaveExists(trigger.folder));
        Frame();
    }
    const std::map<std::string, std::string> before = Saves();
    const std::string quickSave = SavesFolder() + "/000000 - QUICKSAVE/SAVEGAME.sav";
    const rlim_t halfASave = static_cast<rlim_t>(std::filesystem::file_size(quickSave) / 2);
    const void* module = Server()->GetModule();
    const void* creature = m_client->GetPlayerCreature();

    const struct {
        const char* label;
        std::function<std::shared_ptr<void>()> fault;
    } faults[] = {
        {"read-only saves folder",
         [&] { return std::shared_ptr<void>(std::make_shared<FaultReadOnlyFolder>(SavesFolder())); }},
        {"disk full while saving",
         [&] { return std::shared_ptr<void>(std::make_shared<FaultFullDisk>(halfASave)); }},
    };
    for (const auto& fault : faults) {
        for (const auto& trigger : triggers) {
            SCOPED_TRACE(std::string(fault.label) + ", " + trigger.label);
            {
                std::shared_ptr<void> on = fault.fault();
                ASSERT_NO_FATAL_FAILURE((this->*trigger.save)());
                EXPECT_TRUE(FramesUntilShown(CGuiInGame::kSaveFailedText));
            }
            PressOk();
            for (int i = 0; i < 5; ++i) {
                Frame();
            }
            EXPECT_EQ(Saves(), before) << "the saves are as they were";
            ASSERT_EQ(m_client->m_pcInternal->m_pMainMenuPanel, nullptr) << "still in play";
            ASSERT_NE(Server(), nullptr);
            EXPECT_EQ(Server()->GetModule(), module);
            EXPECT_EQ(m_client->GetPlayerCreature(), creature);
            EXPECT_EQ(Manager()->GetTopModalPanel(), nullptr);
        }
    }

    // A move to the second module whose autosave cannot be written stops:
    // the player stays in the area, free to act.
    {
        FaultReadOnlyFolder readOnly(SavesFolder());
        g_pAppManager->m_pServer->SetMoveToModuleString(CQelString("demo2"));
        g_pAppManager->m_pServer->SetMoveToModulePending(1);
        EXPECT_TRUE(FramesUntilShown(CGuiInGame::kSaveFailedText));
    }
    PressOk();
    for (int i = 0; i < 5; ++i) {
        Frame();
    }
    EXPECT_EQ(Saves(), before);
    ASSERT_NE(Server(), nullptr);
    EXPECT_EQ(Server()->GetModule(), module);
    EXPECT_EQ(m_client->GetPlayerCreature(), creature);
    EXPECT_EQ(m_client->GetLoadScreenVisible(), 0);
    EXPECT_EQ(m_client->GetCanSendDialog(), 1);
    EXPECT_EQ(m_client->m_pcInternal->m_bInputDisabled, 0);

    // Play goes on: the next save is written, and the old save loads.
    QuickSave();
    for (int i = 0; i < 60 && FaultFileBytes(quickSave) == before.at(quickSave); ++i) {
        Frame();
    }
    EXPECT_NE(FaultFileBytes(quickSave), before.at(quickSave));
    auto* load = new CQVGuiSaveLoad(Manager(), 0, 0, 0);
    Manager()->AddPanel(load, 3, 0);
    CQVGuiSaveLoadEntry* game1 = nullptr;
    for (int i = 0; i < load->m_cGames.GetNumControls(); ++i) {
        auto* row = static_cast<CQVGuiSaveLoadEntry*>(load->m_cGames.GetControl(i));
        if (row->m_nSaveNumber == 2) {
            game1 = row;
        }
    }
    ASSERT_NE(game1, nullptr);
    load->LoadGame(game1, 0);
    bool back = false;
    for (int i = 0; i < 120 && !back; ++i) {
        usleep(10000);
        Frame();
        back = Server() != nullptr && Server()->GetModule() != nullptr && Server()->GetModule() != module &&
               m_client->GetPlayerCreature() != nullptr && Server()->m_bLoadingModule == 0;
    }
    EXPECT_TRUE(back);
}

// A module of the warp list whose file is no module, or that is gone once
// listed: the load screen goes, the title menu is back with a message, and
// from it the demo module still starts.
TEST_F(PlayerFaultsInPlay, AWarpModuleThatDoesNotLoadLeadsBackToTheTitleMenu) {
    const std::string modules = m_env.Root().Join("gamedata/modules");
    ASSERT_TRUE(m_env.Root().WriteFile("gamedata/modules/broken.mod", "this is no module"));
    ASSERT_TRUE(m_env.Root().WriteFile("gamedata/modules/gone.mod", "this is no module either"));
    RecordAdmin();
    m_client->DisplayMainMenu(1);
    for (const char* name : {"broken", "gone", "demo"}) {
        SCOPED_TRACE(name);
        auto* menu = dynamic_cast<CQVGuiMainMenu*>(m_client->m_pcInternal->m_pMainMenuPanel);
        ASSERT_NE(menu, nullptr);
        for (int i = 0; i < 8; ++i) {
            Frame();
        }
        menu->OnWarpButtonPressed(nullptr);
        const auto& names = menu->GetModuleNames();
        int row = -1;
        for (size_t i = 0; i < names.size(); ++i) {
            if (names[i] == name) {
                row = static_cast<int>(i);
            }
        }
        ASSERT_GE(row, 0) << "the warp list names it";
        if (std::string(name) == "gone") {
            ASSERT_TRUE(std::filesystem::remove(modules + "/gone.mod"));
        }
        menu->m_cModules.SetSelectedControl(row, 0);
        menu->OnModulePicked(nullptr);
        ASSERT_EQ(m_client->m_pcInternal->m_pMainMenuPanel, nullptr) << "the menu handed over";
        if (std::string(name) == "demo") {
            EXPECT_TRUE(WaitForReply("SServerStatus.ModuleLoaded demo"));
            break;
        }
        ASSERT_TRUE(FramesUntilShown(CGuiInGame::kModuleLoadFailedText));
        EXPECT_NE(m_client->m_pcInternal->m_pMainMenuPanel, nullptr) << "the title menu is back";
        EXPECT_EQ(m_client->GetLoadScreenVisible(), 0);
        EXPECT_EQ(m_client->m_pcInternal->m_bInputDisabled, 0) << "the player can use the menu";
        PressOk();
    }
}

// A settings file that cannot be written: the game warns (standard error
// and the warnings log) and keeps the session's settings, which the file
// gets once it can be written again.
TEST_F(PlayerFaultsInPlay, ASettingsFileThatCannotBeWrittenKeepsTheSessionsSettings) {
    std::string settings;
    ASSERT_TRUE(PVX::TranslatePath(CClientOptions::kSettingsFile, settings));
    std::filesystem::remove(settings);
    ASSERT_TRUE(std::filesystem::create_directory(settings));  // a folder in its place
    m_client->DisplayMainMenu(1);
    auto* menu = dynamic_cast<CQVGuiMainMenu*>(m_client->m_pcInternal->m_pMainMenuPanel);
    ASSERT_NE(menu, nullptr);
    for (int i = 0; i < 8; ++i) {
        Frame();
    }
    CClientOptions& options = m_client->m_pcInternal->m_cOptions;
    options.m_nDifficultyLevel = 1;
    auto press = [](CQVGuiControl& control) { control.HandleInputEvent(CQVGuiControl::kEventAccept, 1); };
    auto back = [&] {
        Manager()->GetTopModalPanel()->HandleInputEvent(CQVGuiControl::kEventBack, 1);
        Frame();
    };
    testing::internal::CaptureStderr();
    press(menu->m_cOptionsButton);
    auto* optionsMenu = dynamic_cast<CQVGuiOptionsMain*>(Manager()->GetTopModalPanel());
    ASSERT_NE(optionsMenu, nullptr);
    press(optionsMenu->m_cGameplay);
    auto* gameplay = dynamic_cast<CQVGuiInGameGameplay*>(Manager()->GetTopModalPanel());
    ASSERT_NE(gameplay, nullptr);
    press(gameplay->m_cDiffRight);
    back();
    back();
    const std::string warned = testing::internal::GetCapturedStderr();
    EXPECT_NE(warned.find("could not be written"), std::string::npos) << warned;
    EXPECT_TRUE(std::filesystem::is_directory(settings));
    EXPECT_EQ(options.m_nDifficultyLevel, 2);
    CQelString value;
    ASSERT_EQ(g_pQelBase->m_pcIni->ReadIniEntry(value, CQelString(CClientOptions::kSettingsFile),
                                                CQelString("Game Options"), CQelString("Difficulty Level")),
              1);
    EXPECT_STREQ(value.CStr(), "2");
    EXPECT_EQ(m_client->m_pcInternal->m_pMainMenuPanel, menu) << "the game goes on";

    std::filesystem::remove(settings);
    options.SaveOptions();
    EXPECT_NE(FaultFileBytes(settings).find("Difficulty Level=2"), std::string::npos);
}

}  // namespace
}  // namespace newgame
