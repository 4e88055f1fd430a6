// The save and load screen in the running demo game: a save made through
// the screen's new slot lands in "SAVES:" under its number, the load screen lists
// it, and loading it unpacks it and brings the player back into the area.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "CGuiInGame.h"
#include "CQVGuiManager.h"
#include "CQVGuiMessageBox.h"
#include "CQVGuiSaveLoad.h"
#include "CQVGuiSaveLoadEntry.h"
#include "CQVPartyTable.h"
#include "CQVSCreature.h"
#include "CQVSObjectActionNode.h"
#include "CQVSModule.h"
#include "CQelFile.h"
#include "CSaveGameFolder.h"
#include "CServerQelAppSave.h"
#include "NewGameFixture.h"
#include "WarningsLog.h"

namespace newgame {
namespace {

bool SaveArchiveExists(const char* folder) {
    CQelFile archive(CQelString("SAVES:") + CQelString(folder) + CQelString("\\SAVEGAME"), 2057, "rb");
    return archive.FileOpened() != 0;
}

TEST_F(NewGame, SaveThroughTheScreenThenLoadIt) {
    EnterDemoArea();
    CQVGuiManager* manager = m_client->GetQVGuiManager();
    ASSERT_NE(manager, nullptr);

    auto* save = new CQVGuiSaveLoad(manager, 1, 0, 0);
    manager->AddPanel(save, 3, 0);
    ASSERT_GE(save->m_cGames.GetNumControls(), 1);
    auto* slot = static_cast<CQVGuiSaveLoadEntry*>(save->m_cGames.GetControl(0));
    EXPECT_NE(slot->m_nFlags & CQVGuiSaveLoadEntry::FLAG_NEW_SAVE, 0);
    save->m_cGames.SetSelectedControl(0, 0);
    save->WriteGame(CQelString("demo save"));
    for (int i = 0; i < 60 && !SaveArchiveExists("000002 - Game1"); ++i) {
        Frame();
    }
    ASSERT_TRUE(SaveArchiveExists("000002 - Game1"));
    Frame();

    auto* load = new CQVGuiSaveLoad(manager, 0, 0, 0);
    manager->AddPanel(load, 3, 0);
    ASSERT_GE(load->m_cGames.GetNumControls(), 1);
    auto* row = static_cast<CQVGuiSaveLoadEntry*>(load->m_cGames.GetControl(0));
    EXPECT_EQ(row->m_nSaveNumber, 2u);
    EXPECT_STREQ(row->m_sSaveName.CStr(), "demo save");
    EXPECT_STREQ(row->m_sLastModule.CStr(), "demo");
    const void* oldModule = Server()->GetModule();
    const void* oldCreature = m_client->GetPlayerCreature();
    load->LoadGame(row, 0);
    EXPECT_EQ(m_client->m_pcInternal->m_bLoadingSaveGame, 1);
    // A new module object comes up from the save, and the player's creature
    // with it.
    bool back = false;
    for (int i = 0; i < 120 && !back; ++i) {
        usleep(10000);
        Frame();
        back = Server() != nullptr && Server()->GetModule() != nullptr && Server()->GetModule() != oldModule &&
               m_client->GetPlayerCreature() != nullptr && m_client->GetPlayerCreature() != oldCreature &&
               Server()->m_bLoadingModule == 0;
    }
    EXPECT_TRUE(back);
}

// The player-character autosave the server makes on a module move is listed
// as such and resumes by itself: a new server comes up with the saved
// module.
TEST_F(NewGame, PlayerCharacterAutosaveResumes) {
    EnterDemoArea();
    // The date the game has reached: the resumed module starts there.
    CQVSModule* saved = Server()->GetModule();
    ASSERT_NE(saved, nullptr);
    saved->m_nCurrentYear = 3957;
    saved->m_nCurrentMonth = 7;
    saved->m_nCurrentDay = 12;
    // As a module move does: the party's characters first, then the save.
    ASSERT_EQ(CServerQelAppSave::StorePlayerCharacters(*Server()), 1);
    ASSERT_EQ(CServerQelAppSave::DoPCAutosave(*Server(), CQelString("demo"), nullptr), 1);
    ASSERT_TRUE(SaveArchiveExists("000001 - AUTOSAVE"));
    CQVGuiManager* manager = m_client->GetQVGuiManager();
    auto* load = new CQVGuiSaveLoad(manager, 0, 0, 0);
    manager->AddPanel(load, 3, 0);
    CQVGuiSaveLoadEntry* autosave = nullptr;
    for (int i = 0; i < load->m_cGames.GetNumControls(); ++i) {
        auto* row = static_cast<CQVGuiSaveLoadEntry*>(load->m_cGames.GetControl(i));
        if (row->m_nFlags & CQVGuiSaveLoadEntry::FLAG_PC_AUTOSAVE) {
            autosave = row;
        }
    }
    ASSERT_NE(autosave, nullptr);
    EXPECT_EQ(autosave->m_nSaveNumber, 1u);
    EXPECT_STREQ(autosave->m_sLastModule.CStr(), "demo");
    // A story global set after the autosave: the resumed game has the
    // saved globals, without it.
    ASSERT_TRUE(Server()->m_cGlobalVariableTable.SetValueNumber(CQelString("G_Demo_Beats"), 99));
    load->LoadGame(autosave, 0);
    bool resumed = false;
    for (int i = 0; i < 120 && !resumed; ++i) {
        usleep(10000);
        Frame();
        char beats = 99;
        resumed = Server() != nullptr && Server()->GetModule() != nullptr && Server()->m_bLoadingModule == 0 &&
                  Server()->m_cGlobalVariableTable.GetValueNumber(CQelString("G_Demo_Beats"), beats) && beats != 99;
    }
    ASSERT_TRUE(resumed);
    EXPECT_EQ(Server()->GetModule()->m_nCurrentYear, 3957u);
    EXPECT_EQ(Server()->GetModule()->m_nCurrentMonth, 7u);
    EXPECT_EQ(Server()->GetModule()->m_nCurrentDay, 12u);
}

// An autosave whose archive lost its end (its last file's data lies past
// it) is not resumed with that file missing: the load goes back to the
// main menu and says so.
TEST_F(NewGame, PlayerCharacterAutosaveThatCannotBeUnpackedWholeIsReported) {
    EnterDemoArea();
    ASSERT_EQ(CServerQelAppSave::StorePlayerCharacters(*Server()), 1);
    ASSERT_EQ(CServerQelAppSave::DoPCAutosave(*Server(), CQelString("demo"), nullptr), 1);
    std::string saves;
    ASSERT_TRUE(CSaveGameFolder::RealPath(CQelString("SAVES:"), &saves));
    std::filesystem::path archive;
    for (const auto& file : std::filesystem::directory_iterator(std::filesystem::path(saves) / "000001 - AUTOSAVE"))
        if (file.path().extension() == ".sav")
            archive = file.path();
    ASSERT_FALSE(archive.empty());
    std::filesystem::resize_file(archive, std::filesystem::file_size(archive) - 4);
    CQVGuiManager* manager = m_client->GetQVGuiManager();
    auto* load = new CQVGuiSaveLoad(manager, 0, 0, 0);
    manager->AddPanel(load, 3, 0);
    CQVGuiSaveLoadEntry* autosave = nullptr;
    for (int i = 0; i < load->m_cGames.GetNumControls(); ++i) {
        auto* row = static_cast<CQVGuiSaveLoadEntry*>(load->m_cGames.GetControl(i));
        if (row->m_nFlags & CQVGuiSaveLoadEntry::FLAG_PC_AUTOSAVE)
            autosave = row;
    }
    ASSERT_NE(autosave, nullptr);
    load->LoadGame(autosave, 0);
    CGuiInGame* gui = m_client->m_pcInternal->m_pInGameGui;
    ASSERT_NE(gui, nullptr);
    bool told = false;
    for (int i = 0; i < 120 && !told; ++i) {
        usleep(10000);
        Frame();
        told = manager->GetTopModalPanel() == gui->m_pMessageBox &&
               gui->m_pMessageBox->GetText() == CQelString(CGuiInGame::kSavedGameLoadFailedText);
    }
    EXPECT_TRUE(told) << "no message that the saved game could not be loaded";
    EXPECT_TRUE(Server() == nullptr || Server()->GetModule() == nullptr) << "the autosave was resumed";
}

// The game clock that played time reads runs while the game runs, by the
// frames' real time, and stands still while a test holds it.
TEST_F(NewGame, TheGameClockRunsWithTheGame) {
    EnterDemoArea();
    const uint64_t start = CQVPartyTable::GameClockNow();
    for (int i = 0; i < 10; ++i) {
        usleep(20000);
        Frame();
    }
    const uint64_t ran = CQVPartyTable::GameClockNow();
    EXPECT_GE(ran - start, 1500000u) << "at least 0.15 s of the frames' 0.2 s";
    CQVPartyTable::HoldGameClock(1);
    for (int i = 0; i < 5; ++i) {
        usleep(20000);
        Frame();
    }
    CQVPartyTable::HoldGameClock(0);
    EXPECT_EQ(CQVPartyTable::GameClockNow(), ran) << "held";
}

// The character the player steers counts as the player's in a new game and
// in the game loaded from its save: a walk with no way to its end (into an
// object that is no area) leaves the player waiting the tenth of a second
// a player's failed search waits, not the two to four seconds of any other
// creature's (a new game's character was never marked as the player's).
TEST_F(NewGame, TheCharacterSteeredIsThePlayersInANewGameAndAfterALoad) {
    EnterDemoArea();
    if (HasFatalFailure())
        return;
    auto failedWalkWait = [&](const char* when) {
        CQVSCreature* player = Player();
        EXPECT_NE(player, nullptr) << when;
        if (player == nullptr)
            return;
        player->ClearAllActions(0);
        player->AddMoveToPointAction(-1, player->m_vPosition + Vector(2.0f, 0.0f, 0.0f),
                                     Server()->GetModule()->m_idSelf, CGameObject::INVALID_OBJECT_ID, 0, 0.0f, 0.0f);
        float wait = -1.0f;
        FramesUntil([&] {
            CQelLinkedListNode* head = player->m_lQueuedActions.GetHeadPos();
            CQVSObjectActionNode* node = head != nullptr ? player->m_lQueuedActions.GetAtPos(head) : nullptr;
            if (node != nullptr && node->m_nActionId == 30)
                wait = node->GetFloat(0);
            return wait >= 0.0f;
        }, 100);
        EXPECT_FLOAT_EQ(wait, 0.1f) << when << ": the wait after the failed search";
    };
    failedWalkWait("a new game");
    CQVGuiManager* manager = m_client->GetQVGuiManager();
    auto* save = new CQVGuiSaveLoad(manager, 1, 0, 0);
    manager->AddPanel(save, 3, 0);
    ASSERT_GE(save->m_cGames.GetNumControls(), 1);
    save->m_cGames.SetSelectedControl(0, 0);
    save->WriteGame(CQelString("steered"));
    ASSERT_TRUE(FramesUntil([&] { return SaveArchiveExists("000002 - Game1"); }, 60));
    Frame();
    auto* load = new CQVGuiSaveLoad(manager, 0, 0, 0);
    manager->AddPanel(load, 3, 0);
    ASSERT_GE(load->m_cGames.GetNumControls(), 1);
    const void* oldCreature = m_client->GetPlayerCreature();
    load->LoadGame(static_cast<CQVGuiSaveLoadEntry*>(load->m_cGames.GetControl(0)), 0);
    ASSERT_TRUE(FramesUntil([&] {
        return Server() != nullptr && Server()->GetModule() != nullptr && Server()->m_bLoadingModule == 0 &&
               m_client->GetPlayerCreature() != nullptr && m_client->GetPlayerCreature() != oldCreature &&
               Player() != nullptr && Player()->GetArea() != nullptr;
    }));
    failedWalkWait("the game loaded");
}

}  // namespace
}  // namespace newgame

namespace newgame {
namespace {

// The warnings on the road a player takes most (a new game, a save, its
// load, back to the title and a new game again) on the untouched demo data:
// none. The module's files close while nothing of them is in use.
TEST_F(NewGame, TheNormalRoadLogsNoWarning) {
    EnterDemoArea("001grl");
    if (HasFatalFailure())
        return;
    CQVGuiManager* manager = m_client->GetQVGuiManager();
    auto* save = new CQVGuiSaveLoad(manager, 1, 0, 0);
    manager->AddPanel(save, 3, 0);
    save->m_cGames.SetSelectedControl(0, 0);
    save->WriteGame(CQelString("road save"));
    ASSERT_TRUE(FramesUntil([] { return SaveArchiveExists("000002 - Game1"); }, 60));
    Frame();
    auto* load = new CQVGuiSaveLoad(manager, 0, 0, 0);
    manager->AddPanel(load, 3, 0);
    ASSERT_GE(load->m_cGames.GetNumControls(), 1);
    const void* oldModule = Server()->GetModule();
    load->LoadGame(static_cast<CQVGuiSaveLoadEntry*>(load->m_cGames.GetControl(0)), 0);
    ASSERT_TRUE(FramesUntil([&] {
        return Server() != nullptr && Server()->GetModule() != nullptr && Server()->GetModule() != oldModule &&
               m_client->GetPlayerCreature() != nullptr && Server()->m_bLoadingModule == 0;
    }));
    EXPECT_EQ(qeltest::ReadWarningsLog(), "") << "after the load";
    m_client->m_pcInternal->ShutDownToMainMenu(m_client);
    Frame();
    EXPECT_EQ(qeltest::ReadWarningsLog(), "") << "back at the title";
    EnterDemoArea("001grl");
    EXPECT_EQ(qeltest::ReadWarningsLog(), "") << "after the second new game";
}

// A saved game whose summary (savenfo.res) was cut short: the warnings
// log names the file, the byte and the fault, and its load tells the
// player it cannot be loaded instead of leaving the load screen up.
TEST_F(NewGame, ASaveWhoseSummaryIsCutShortIsNamedAndItsLoadSaysSo) {
    EnterDemoArea("001grl");
    if (HasFatalFailure())
        return;
    CQVGuiManager* manager = m_client->GetQVGuiManager();
    auto* save = new CQVGuiSaveLoad(manager, 1, 0, 0);
    manager->AddPanel(save, 3, 0);
    save->m_cGames.SetSelectedControl(0, 0);
    save->WriteGame(CQelString("cut save"));
    ASSERT_TRUE(FramesUntil([] { return SaveArchiveExists("000002 - Game1"); }, 60));
    Frame();
    std::string saves;
    ASSERT_TRUE(CSaveGameFolder::RealPath(CQelString("SAVES:"), &saves));
    const std::filesystem::path summary = std::filesystem::path(saves) / "000002 - Game1" / "savenfo.res";
    ASSERT_TRUE(std::filesystem::exists(summary));
    std::filesystem::resize_file(summary, 40);
    auto* load = new CQVGuiSaveLoad(manager, 0, 0, 0);
    manager->AddPanel(load, 3, 0);
    ASSERT_GE(load->m_cGames.GetNumControls(), 1);
    load->LoadGame(static_cast<CQVGuiSaveLoadEntry*>(load->m_cGames.GetControl(0)), 0);
    CGuiInGame* gui = m_client->m_pcInternal->m_pInGameGui;
    ASSERT_NE(gui, nullptr);
    EXPECT_TRUE(FramesUntil([&] {
        return manager->GetTopModalPanel() == gui->m_pMessageBox &&
               gui->m_pMessageBox->GetText() == CQelString(CGuiInGame::kSavedGameLoadFailedText);
    }, 60)) << "no message that the saved game could not be loaded";
    EXPECT_EQ(m_client->GetLoadScreenVisible(), 0);
    const std::string log = qeltest::ReadWarningsLog();
    EXPECT_NE(log.find("Warning: In the game data file \"saves/000002 - game1/savenfo.res\" at byte 40: the file "
                       "ends inside its 56-byte header (it may be cut short), so the game uses none of it; the saved "
                       "game cannot be listed or loaded (game/servercore/save/CSaveGameInfo.cpp, line "),
              std::string::npos)
        << log;
}

}  // namespace
}  // namespace newgame
