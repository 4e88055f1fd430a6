#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CClientQelApp.h"
#include "CClientQelAppInternal.h"
#include "CClientShellServices.h"
#include "CGuiInGame.h"
#include "CQVGuiLoadScreen.h"
#include "CQVGuiManager.h"
#include "CQVGuiMessageBox.h"
#include "CQVReentrantServerStats.h"
#include "CQVRules.h"
#include "CQelBase.h"
#include "CQelIni.h"
#include "CTwoDimArrays.h"
#include "ClientFrameWorld.h"
#include "ServerWorld.h"
#include "DemoGui.h"
#include "TwoDAWriter.h"

namespace {

using clientframetest::ClientFrameWorld;

std::string Table(std::vector<std::string> columns, std::vector<std::string> labels,
                  std::vector<std::vector<std::string>> cells) {
    qeltest::TwoDATable table;
    table.columns = std::move(columns);
    table.rowLabels = std::move(labels);
    table.cells = std::move(cells);
    return qeltest::WriteTwoDAText(table);
}

// Story hints: rows 4 and 9 are planet 2's (hints 104 and 109), the others
// planet 1's; gameplay hints 500 to 502.
void WriteLoadData(const qeltest::TempDir& data) {
    data.WriteFile("loadscreens.2da", Table({"BMPResRef", "MusicResRef"}, {"mod_a", "mod_b", "DEFAULT"},
                                            {{"img_a", "mus_a"}, {"****", "****"}, {"img_def", "mus_def"}}));
    std::vector<std::string> labels;
    std::vector<std::vector<std::string>> rows;
    for (int row = 0; row < 10; ++row) {
        labels.push_back(std::to_string(row));
        rows.push_back({row == 4 || row == 9 ? "2" : "1", std::to_string(100 + row)});
    }
    data.WriteFile("loadstoryhints.2da", Table({"AreaNumber", "StoryHint"}, labels, rows));
    data.WriteFile("loadscreenhints.2da", Table({"GamePlayHint"}, {"0", "1", "2"}, {{"500"}, {"501"}, {"502"}}));
    data.WriteFile("load_mod_b.tga", "image");
    data.WriteFile("load_mod_c.mp3", "music");
    data.WriteFile("loadscreen_p.gui", demodata::DemoGuiLayoutBytes("loadscreen_p"));
}

int s_nScreenUpdates = 0;

// The client as started, over a server world whose game data holds the load
// tables, with a GUI manager and an in-game GUI.
class LoadScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_server = std::make_unique<qeltest::ServerWorld>("LOADTEST", qeltest::SurfaceMaterialRows{}, WriteLoadData);
        ASSERT_EQ(g_pRules->m_p2DArrays->Load2DArrays_AreaTransition(), 1);
        m_world = std::make_unique<ClientFrameWorld>();
        m_world->EnsureGui();
        App()->InstallGuiHostCalls();
        s_nScreenUpdates = 0;
        g_cClientShellServices.UpdateScreen = [](float) { ++s_nScreenUpdates; };
    }
    void TearDown() override {
        CClientQelAppInternal::UninstallGuiHostCalls();
        m_world.reset();
        m_server.reset();
    }
    CClientQelAppInternal* App() { return m_world->App(); }
    CQVGuiLoadScreen* Screen() { return static_cast<CQVGuiLoadScreen*>(App()->m_pLoadScreen); }
    int SongMask() {
        CQelString text;
        if (!g_pQelBase->m_pcIni->ReadIniEntry(text, CQelString(CClientOptions::kSettingsFile),
                                               CQelString("Game Options"), CQelString("UnlockedPlanetSongs")))
            return -1;
        return std::atoi(text.CStr());
    }

    std::unique_ptr<qeltest::ServerWorld> m_server;
    std::unique_ptr<ClientFrameWorld> m_world;
};

TEST_F(LoadScreenTest, ImageAndMusicComeFromTheModuleRowThenTheLoadNameThenDefault) {
    struct Row {
        const char* module;
        const char* image;
        const char* music;
    };
    const Row rows[] = {
        {"mod_a", "img_a", "mus_a"},        // the module's row
        {"mod_b", "load_mod_b", "mus_def"},  // empty cells: the image resource, no such music
        {"mod_c", "img_def", "load_mod_c"},  // no row: the music resource
        {"", "", ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.module);
        App()->SetLoadScreenByModuleName(CQelString(r.module));
        EXPECT_STREQ(App()->m_sLoadScreenImage.CStr(), r.image);
        EXPECT_EQ(App()->m_bLoadScreenChosen, 1);
        EXPECT_STREQ(App()->GetLoadMusicByModuleName(CQelString(r.module)).CStr(), r.music);
    }
    // The same name in another letter case keeps the first.
    App()->m_sLoadScreenImage = CQelString("IMG_A");
    App()->SetLoadScreenByModuleName(CQelString("mod_a"));
    EXPECT_STREQ(App()->m_sLoadScreenImage.CStr(), "IMG_A");
}

TEST_F(LoadScreenTest, StoryHintsWalkThePlanetsRowsAndGameplayHintsWrap) {
    const CQelString planet2("2_town");
    EXPECT_EQ(App()->GetNextLoadScreenHintSTRREF(planet2, 2), 104u);
    EXPECT_EQ(App()->GetNextLoadScreenHintSTRREF(planet2, 2), 109u);
    EXPECT_EQ(App()->GetNextLoadScreenHintSTRREF(planet2, 2), 104u);
    // A name beginning with a letter has no planet and no story hint.
    EXPECT_EQ(App()->GetNextLoadScreenHintSTRREF(CQelString("town"), 2), 0u);
    for (unsigned long hint : {500u, 501u, 502u, 500u})
        EXPECT_EQ(App()->GetNextLoadScreenHintSTRREF(CQelString(""), 1), hint);
    struct Row {
        const char* module;
        int planet;
    };
    const Row planets[] = {{"0a", 0}, {"9a", 9}, {":a", 10}, {";a", -1}, {"/a", -1}, {"\x80", -1}, {"", -1}};
    for (const Row& r : planets)
        EXPECT_EQ(CClientQelAppInternal::PlanetNumber(CQelString(r.module)), r.planet) << r.module;
}

TEST_F(LoadScreenTest, PlanetSongsUnlockByTheModulesDigitButNeverFor950QYN) {
    ASSERT_EQ(SongMask(), -1);
    App()->GetNextLoadScreenHintSTRREF(CQelString("950QYN"), 1);
    App()->GetNextLoadScreenHintSTRREF(CQelString("town"), 1);
    App()->GetNextLoadScreenHintSTRREF(CQelString(":a"), 1);
    EXPECT_EQ(SongMask(), -1) << "nothing to write";
    App()->GetNextLoadScreenHintSTRREF(CQelString("2_town"), 1);
    EXPECT_EQ(SongMask(), 4);
    App()->GetNextLoadScreenHintSTRREF(CQelString("0_start"), 1);
    EXPECT_EQ(SongMask(), 5);
}

TEST_F(LoadScreenTest, ShowingAndHidingTheScreen) {
    CQVGuiManager* manager = App()->m_pGuiManager;
    // Without an image nothing shows.
    App()->ShowLoadScreen(1, 0, 0);
    EXPECT_EQ(App()->GetLoadScreenVisible(), 0);
    // The module's image exists as a TGA: it becomes the background.
    App()->SetLoadScreenByModuleName(CQelString("mod_b"));
    App()->m_bInputActive = 1;
    App()->ShowLoadScreen(1, 0, 0);
    ASSERT_EQ(App()->GetLoadScreenVisible(), 1);
    EXPECT_EQ(manager->GetTopModalPanel(), App()->m_pLoadScreen);
    EXPECT_STREQ(Screen()->GetImage().GetResRefStr(), "load_mod_b");
    EXPECT_EQ(Screen()->GetCaption(), 42493u);
    EXPECT_EQ(App()->m_bInputActive, 0);
    EXPECT_NE(App()->m_nMouseHideReasons & 2, 0u);
    EXPECT_EQ(App()->m_pInGameGui->m_bGlobalFadeActive, 1);
    EXPECT_EQ(App()->m_pInGameGui->m_bGlobalFadeIn, 0);

    App()->SetLoadScreenHint(77);
    EXPECT_EQ(Screen()->GetHint(), 77u);
    // Without a talk table the hint has no text; give it one.
    Screen()->m_cHintLabel.SetText(CQelString("Rest often."));
    App()->SetLoadBarProgress(40, 0);
    EXPECT_EQ(Screen()->m_cProgressBar.GetCurValue(), 40);
    App()->SetLoadBarProgress(250, 0);
    EXPECT_EQ(Screen()->m_cProgressBar.GetCurValue(), 100) << "the layout's maximum";

    // Without a fade one black frame is drawn; the hint goes to the
    // conversation history.
    App()->HideLoadScreen(0, 0, 1);
    EXPECT_EQ(App()->GetLoadScreenVisible(), 0);
    EXPECT_EQ(manager->GetTopModalPanel(), nullptr);
    EXPECT_EQ(Screen()->m_cProgressBar.GetCurValue(), 0);
    EXPECT_STREQ(Screen()->GetImage().GetResRefStr(), "load_mod_b") << "an absent image leaves the background";
    ASSERT_EQ(App()->m_pInGameGui->GetDialogBufferSize(), 1u);
    EXPECT_STREQ(App()->m_pInGameGui->GetDialogBuffer()[0].m_sText.CStr(), "Rest often.");
    EXPECT_STREQ(App()->m_pInGameGui->GetDialogBuffer()[0].m_sSpeaker.CStr(), "");
    EXPECT_EQ(App()->m_bInputActive, 1);
    EXPECT_EQ(App()->m_nMouseHideReasons & 2, 0u);
    EXPECT_EQ(s_nScreenUpdates, 1);
    // With a fade nothing is drawn; a saving screen says so.
    App()->ShowLoadScreen(0, 0, 1);
    EXPECT_EQ(Screen()->GetCaption(), 42528u);
    App()->HideLoadScreen(1, 0, 1);
    EXPECT_EQ(s_nScreenUpdates, 1);
}

TEST_F(LoadScreenTest, HintsRotateEveryTenSecondsBelowNinetyFivePercent) {
    App()->SetLoadScreenByModuleName(CQelString("mod_a"));
    App()->ShowLoadScreen(0, 0, 0);
    App()->SetLoadScreenHint(77);
    m_world->Advance(11.0);
    App()->SetLoadBarProgress(95, 1);
    EXPECT_EQ(Screen()->GetHint(), 77u) << "95 % keeps the hint";
    App()->SetLoadBarProgress(94, 1);
    EXPECT_EQ(Screen()->GetHint(), 500u) << "the server has no module: a gameplay hint";
    m_world->Advance(5.0);
    App()->SetLoadBarProgress(50, 1);
    EXPECT_EQ(Screen()->GetHint(), 500u);
    App()->SetLoadScreenHintUpdateTimer(10000);
    App()->SetLoadBarProgress(50, 1);
    EXPECT_EQ(Screen()->GetHint(), 501u);
    // A cleared hint stops the rotation.
    App()->SetLoadScreenHint(0);
    App()->SetLoadScreenHintUpdateTimer(10000);
    App()->SetLoadBarProgress(50, 1);
    EXPECT_EQ(Screen()->GetHint(), 0u);
    App()->HideLoadScreen(1, 0, 0);
}

// Every load either reaches its area or ends: a saved game's load whose
// progress (its bar, the server's load step) stands still for the watch's
// limit is given up, back to the title menu with the message, the stall
// record cleared for the next server. One that goes on, however slowly, or
// one whose window is in the background (the area waits for the player),
// is not; nor is a load screen that a script shows in play.
TEST_F(LoadScreenTest, ALoadThatStandsStillEndsWithAMessageAndTheTitleMenu) {
    struct Case {
        const char* name;
        bool load;
        bool goesOn;
        bool windowActive;
        bool ended;
    };
    const Case cases[] = {
        {"a load that stands still", true, false, true, true},
        {"a load that goes on slowly", true, true, true, false},
        {"a load waiting for its window", true, false, false, false},
        {"a script's load screen in play", false, false, true, false},
    };
    static bool s_active = true;
    g_cClientShellServices.GetRenderWindowActive = [] { return s_active ? 1 : 0; };
    CQVGuiManager* manager = App()->m_pGuiManager;
    // The in-game GUI's boxes, on the client's manager.
    App()->m_pInGameGui->InitializeGlobal();
    CQVGuiMessageBox* box = App()->m_pInGameGui->m_pMessageBox;
    ASSERT_NE(box, nullptr);
    const double kFrame = 0.25;
    // Past the limit by half of it again.
    const int frames = static_cast<int>(CLoadWatch::s_nLimitMs * 1.5 / 1000.0 / kFrame);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s_active = c.windowActive;
        App()->SetLoadScreenByModuleName(CQelString("mod_b"));
        App()->ShowLoadScreen(0, 1, 0);
        ASSERT_EQ(App()->GetLoadScreenVisible(), 1);
        App()->m_bLoadingSaveGame = 1;
        App()->SetLoadBarProgress(30, 0);
        CQVReentrantServerStats& stats = m_world->m_cStats;
        stats = CQVReentrantServerStats{};
        App()->m_bAreaNotReady = c.load ? 1 : 0;
        if (c.load) {
            stats.m_bActive = 1;
            stats.m_nKind = CQVReentrantServerStats::KIND_SAVED_MODULE_LOAD;
            stats.m_nTotal = 4;
        }
        const int menus = m_world->m_cClient.m_nMainMenus;
        for (int i = 0; i < frames && App()->GetLoadScreenVisible(); ++i) {
            // One step in a while, as a slow server's load takes them.
            if (c.goesOn && i % 100 == 99)
                stats.m_nProgress = (stats.m_nProgress + 1) % stats.m_nTotal;
            m_world->Frame(kFrame);
        }
        m_world->Frame(kFrame);
        EXPECT_EQ(App()->GetLoadScreenVisible(), c.ended ? 0 : 1);
        EXPECT_EQ(m_world->m_cClient.m_nMainMenus - menus, c.ended ? 1 : 0) << "the title menu";
        const bool told = manager->GetTopModalPanel() == box &&
                          box->GetText() == CQelString(CGuiInGame::kSavedGameLoadFailedText);
        EXPECT_EQ(told, c.ended) << "the message that the saved game could not be loaded";
        EXPECT_EQ(stats.m_bActive, c.load && !c.ended ? 1 : 0) << "the stall record";
        if (manager->GetTopModalPanel() == box)
            manager->PopModalPanel();
        App()->HideLoadScreen(0, 0, 1);
        stats = CQVReentrantServerStats{};
        m_world->Frame(kFrame);
    }
    g_cClientShellServices.GetRenderWindowActive = nullptr;
}

}  // namespace
