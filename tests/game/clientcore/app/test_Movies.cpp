/*
 * Drives the client's movie code over a server world whose data folder holds dummy movie files,
 * and checks path lookup, the completed-game count, the intro, the wait loop and the sound mode
 * stack. A play request goes through the replaced PlayMovie service and ends as a path in
 * s_lPlayed, so nothing is decoded. The hooks are plain functions without captures and reach their
 * state through file-level variables, which SetUp has to fill before the client uses them.
 * TearDown takes the client apart before the server world it runs over.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "CClientQelApp.h"
#include "CClientQelAppInternal.h"
#include "CClientShellServices.h"
#include "CGuiInGame.h"
#include "CQVGlobalVariableTable.h"
#include "CQVGuiLegalScreen.h"
#include "CQVGuiManager.h"
#include "CQelAliasList.h"
#include "CQelModuleLoader.h"
#include "CQelMoviePlayer.h"
#include "CQelMoviePlayerServices.h"
#include "CQelSound.h"
#include "CServerQelApp.h"
#include "ClientFrameWorld.h"
#include "PVXPerformanceCounter.h"
#include "ServerWorld.h"

namespace {

using clientframetest::ClientFrameWorld;

// Paths given to the recorder, in play order. SetUp empties it so that each test counts from zero.
std::vector<std::string> s_lPlayed;
// Borrowed from the fixture's m_server, because the GetServer hook is a plain function pointer and
// cannot capture the fixture.
qeltest::ServerWorld* s_pServerWorld = nullptr;
uint64_t s_nClockUs = 0;

// Reports success for every path, so callers go on as if the movie had started. The two bool
// outputs are left untouched.
bool RecordPlay(const char* path, float, unsigned, unsigned, bool*, bool*) {
    s_lPlayed.push_back(path);
    return true;
}

// "both" lies in two folders, so the path chosen for it shows the search order. "onlymovies" and
// "onlylive" each lie in one folder and show that the search goes on after a miss.
void WriteMovies(const qeltest::TempDir& data) {
    for (const char* file : {"a/movies/both.bik", "movies/both.bik", "movies/onlymovies.bik",
                             "live2/movies/onlylive.bik", "movies/logo01.bik", "movies/logo02.bik",
                             "movies/logo03.bik"})
        data.WriteFile(file, "movie");
}

// The client over a server world whose data folder holds the movies: "MOVIES"
// is its "movies" folder, "LIVE2" its "live2" folder and the one override
// folder "OVRA:" its "a" folder. Movies play through a recorder, and the
// clock moves on at every reading, so that waits end.
class MovieTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The server world comes first: the alias list used below hangs off the global base
        // object, and WriteMovies fills its data folder.
        m_server = std::make_unique<qeltest::ServerWorld>("MOVTEST", qeltest::SurfaceMaterialRows{}, WriteMovies);
        s_pServerWorld = m_server.get();
        CQelAliasList* aliases = g_pQelBase->m_pcAliasList;
        aliases->Add("MOVIES", (m_server->data.Path() + "/movies").c_str());
        aliases->Add("LIVE2", (m_server->data.Path() + "/live2").c_str());
        aliases->Add("OVRA", (m_server->data.Path() + "/a").c_str());
        // Only index 0 names an override folder; any other index gets null.
        g_pfnQelGetOverridePath = [](int index, bool) -> const char* { return index == 0 ? "OVRA:" : nullptr; };
        m_world = std::make_unique<ClientFrameWorld>();
        s_nClockUs = 5000000;
        // The base object's timers took the counter's rate when they were
        // made; a large step makes every wait short whatever that rate was.
        PVX::SetPerformanceCounterSource([] { return s_nClockUs += 1000000; }, 1000000);
        g_cClientShellServices.GetServer = []() -> CServerQelApp* { return s_pServerWorld->server; };
        m_world->EnsureGui();
        App()->m_pMoviePlayer = new CQelMoviePlayer();
        // The whole service table is copied before one entry is replaced, so TearDown can put it
        // back in one assignment.
        m_savedMovieServices = g_cQelMoviePlayerServices;
        g_cQelMoviePlayerServices.PlayMovie = RecordPlay;
        s_lPlayed.clear();
        // The image counter is static and carries over between tests, so the tests compare against
        // this starting value.
        m_nLegalImages = CQVGuiLegalScreen::s_nImagesShown;
    }
    void TearDown() override {
        g_cQelMoviePlayerServices = m_savedMovieServices;
        delete App()->m_pMoviePlayer;
        App()->m_pMoviePlayer = nullptr;
        // The music streams go before the engine they play on.
        App()->ReleaseMusicStreams();
        // Most tests leave this pointer null, and deleting null does nothing.
        delete g_pQelSound;
        g_pQelSound = nullptr;
        g_bDisableSound = m_bSavedDisableSound;
        m_world.reset();
        g_pfnQelGetOverridePath = nullptr;
        s_pServerWorld = nullptr;
        m_server.reset();
    }
    CClientQelAppInternal* App() { return m_world->App(); }
    // The played path below the data folder, with '/' separators.
    static std::string Tail(const std::string& path) {
        // Keeps at most the last 20 characters, and a shorter path whole. That is enough for
        // "movies/logo03.bik", which has 17.
        std::string tail = path.substr(path.size() > 20 ? path.size() - 20 : 0);
        for (char& c : tail)
            c = c == '\\' ? '/' : c;
        return tail;
    }

    std::unique_ptr<qeltest::ServerWorld> m_server;
    std::unique_ptr<ClientFrameWorld> m_world;
    CQelMoviePlayerServices m_savedMovieServices;
    int m_nLegalImages = 0;
    // Read when the fixture object is built, which is before SetUp and the test body, so it holds
    // the value from before a test switches sound on.
    int m_bSavedDisableSound = g_bDisableSound;
};

TEST_F(MovieTest, MoviesComeFromTheOverridesThenMoviesThenDownloadedContent) {
    struct Row {
        const char* name;
        int added;
        const char* ends;  // the end of the path added
    };
    const Row rows[] = {
        {"both", 1, "a/movies/both.bik"},
        {"onlymovies", 1, "movies/onlymovies.bik"},
        {"onlylive", 1, "live2/movies/onlylive.bik"},
        {"nowhere", 0, ""},
        {"", 0, ""},
        {"MOVIES:nowhere", 1, "MOVIES:nowhere"},       // an alias name is taken as it is
        {"LIVE3:movies\\clip", 1, "LIVE3:movies\\clip"},
        {"OVRA:\\movies\\clip", 1, "OVRA:\\movies\\clip"},
        {"MOVIES:..\\..\\secret", 0, ""},              // no way out of the movie folders
        {"MOVIES:sub\\clip", 0, ""},
        {"MOVIES:/etc/passwd", 0, ""},
        {"HD0:clip", 0, ""},
        {"LIVE7:movies\\clip", 0, ""},
        {"../clip", 0, ""},
        {"sub\\clip", 0, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CQelArrayList<CQelString> list;
        // The return value and the list length have to agree: 1 with one path, or 0 with the list
        // still empty.
        ASSERT_EQ(App()->AddMovieToRezArrayList(CQelString(r.name), list), r.added);
        ASSERT_EQ(list.m_nCount, r.added);
        if (r.added) {
            const std::string path = list[0].CStr();
            const std::string ends = r.ends;
            ASSERT_GE(path.size(), ends.size());
            // The size check above keeps this subtraction from wrapping when a path is shorter
            // than expected.
            const std::string tail = path.substr(path.size() - ends.size());
            std::string slashed = tail;
            for (char& c : slashed)
                c = c == '\\' ? '/' : c;
            // Searched paths may use either separator, so the slashed form is accepted too. Alias
            // names with backslashes match in their raw form.
            EXPECT_TRUE(tail == ends || slashed == ends) << path;
        }
    }
}

TEST_F(MovieTest, TheLastMovieCountsACompletedGameWrappingAt256) {
    CClientOptions& options = App()->m_cOptions;
    CQVGlobalVariableTable* globals = m_server->server->GetGlobalVariableTable();
    ASSERT_NE(globals, nullptr);
    globals->Declare(CQelString("GBL_GAME_COMPLETE"), CQelString("Number"));
    struct Row {
        const char* movie;
        uint8_t before;
        uint8_t after;
        char global;
    };
    // The count is an unsigned byte and the script global is read as a signed one: 127 goes to
    // 128, which reads back as -128, and 255 wraps to 0. Names match in any case, and "zuvmov13"
    // leaves both values alone.
    const Row rows[] = {{"ZUVMOV14", 3, 4, 4}, {"zuvmov12", 127, 128, -128}, {"ZuvMov14", 255, 0, 0},
                        {"zuvmov13", 9, 9, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.movie);
        options.m_nGameCompleted = r.before;
        globals->SetValueNumber(CQelString("GBL_GAME_COMPLETE"), 0);
        m_world->m_cClient.AddMovieToMovieQueue(CQelString(r.movie), 1);
        EXPECT_EQ(options.m_nGameCompleted, r.after);
        // A start value that no row expects, so a read that fails to write its output is noticed.
        char value = 99;
        globals->GetValueNumber(CQelString("GBL_GAME_COMPLETE"), value);
        EXPECT_EQ(value, r.global);
    }
}

TEST_F(MovieTest, TheIntroPlaysTheLogosThenTheLegalScreenAndOnlyTheLegalScreenWithMoviesOff) {
    App()->BeginIntro();
    ASSERT_EQ(s_lPlayed.size(), 3u);
    EXPECT_EQ(Tail(s_lPlayed[2]).substr(Tail(s_lPlayed[2]).size() - 10), "logo03.bik");
    EXPECT_EQ(CQVGuiLegalScreen::s_nImagesShown, m_nLegalImages + 1);
    // The legal screen has to be gone from the modal stack once the intro returns.
    EXPECT_EQ(App()->m_pGuiManager->GetTopModalPanel(), nullptr);
    App()->m_bMoviesDisabled = 1;
    int result = 0;
    EXPECT_EQ(App()->PlayMovie(CQelString("both"), result, 0), 0);
    App()->BeginIntro();
    // Still 3: with movies off the second intro records no play, while the legal screen count
    // below rises again.
    EXPECT_EQ(s_lPlayed.size(), 3u);
    EXPECT_EQ(CQVGuiLegalScreen::s_nImagesShown, m_nLegalImages + 2);
}

// A movie player whose movie lasts a number of polls.
class LongMoviePlayer : public CQelMoviePlayer {
public:
    // Each poll uses up one count and answers 1; at zero it answers 0 and the count does not go
    // negative.
    int IsMoviePlaying() override { return m_nPolls > 0 ? (--m_nPolls, 1) : 0; }
    int m_nPolls = 0;
};

TEST_F(MovieTest, WaitingForAMovieSleepsBetweenPolls) {
    LongMoviePlayer* player = new LongMoviePlayer();
    delete App()->m_pMoviePlayer;
    // The client now holds the new player, and TearDown deletes it through this pointer.
    App()->m_pMoviePlayer = player;
    player->m_nPolls = 100;
    const std::clock_t cpuStart = std::clock();
    const auto wallStart = std::chrono::steady_clock::now();
    App()->WaitForMovie(0);
    const double cpu = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    EXPECT_EQ(player->m_nPolls, 0);
    // At least 0.1 s over 100 polls means about 1 ms a poll, and CPU time under a quarter of that
    // rules out a busy loop. Real clocks are used because the performance counter is faked.
    EXPECT_GE(wall, 0.1);
    EXPECT_LT(cpu, 0.25 * wall);
}

TEST_F(MovieTest, EveryPushOfTheSoundModeIsPoppedAgain) {
    g_bDisableSound = 0;
    g_pQelSound = new CQelSound(24, 16, 0, 0);
    // This base entry stays on the stack for the whole test, and every later depth is compared
    // with the depth that includes it.
    ASSERT_EQ(CClientQelAppInternal::PushSoundMode(CQelSound::CQELSOUND_MODE_PAUSE, 0), 1) << "no sound engine";
    const int depth = g_pQelSound->GetSoundModeDepth();
    int result = 0;
    // A movie and the queue.
    EXPECT_EQ(App()->PlayMovie(CQelString("both"), result, 0), 1);
    EXPECT_EQ(g_pQelSound->GetSoundModeDepth(), depth);
    App()->AddMovieToMovieQueue(CQelString("logo01"), 1);
    App()->PlayMovieQueue(0);
    EXPECT_EQ(g_pQelSound->GetSoundModeDepth(), depth);
    // The same mode on top already: the movie's push does not happen, and
    // its pop neither.
    EXPECT_EQ(CClientQelAppInternal::PushSoundMode(CQelSound::CQELSOUND_MODE_PAUSE_ALL, 0), 1);
    App()->PlayMovie(CQelString("both"), result, 0);
    // Just the one PAUSE_ALL entry pushed above remains. A pop without a matching push would have
    // given depth instead.
    EXPECT_EQ(g_pQelSound->GetSoundModeDepth(), depth + 1);
    CClientQelAppInternal::PopSoundMode(1);
    // Load screens: with load music, for a save, after a mute wait.
    App()->SetLoadScreenByModuleName(CQelString(""));
    App()->SetLoadMusic(CQelString("mus_load"));
    App()->ShowLoadScreen(1, 1, 0);
    App()->HideLoadScreen(1, 0, 0);
    EXPECT_EQ(g_pQelSound->GetSoundModeDepth(), depth);
    App()->ShowLoadScreen(0, 0, 1);
    App()->HideLoadScreen(0, 0, 0);
    App()->BusyWaitMuteSound();
    App()->SetLoadMusic(CQelString(""));
    App()->ShowLoadScreen(0, 1, 0);
    App()->HideLoadScreen(0, 0, 0);
    // Checked once after two load screens and the mute wait, so an entry left by any of them shows
    // here.
    EXPECT_EQ(g_pQelSound->GetSoundModeDepth(), depth);
    // The movies between modules end in the frame that shows the area.
    App()->AddMoveToModuleMovie(CQelString("logo02"));
    EXPECT_EQ(App()->PlayLoadModuleMovies(), 1);
    App()->WaitForMovie(1);
    App()->HideLoadScreen(1, 0, 0);
    EXPECT_EQ(g_pQelSound->GetSoundModeDepth(), depth);
    // The card game, with a rematch.
    App()->StartDorvinGame(1, CQelString(""), 0, 0, 0x7F000000);
    App()->EndDorvinGame(0, 0, 1, 0x7F000000);
    // One start is followed by two ends that differ only in the third argument, 1 and then 0. The
    // depth is compared after the second.
    App()->EndDorvinGame(0, 0, 0, 0x7F000000);
    EXPECT_EQ(g_pQelSound->GetSoundModeDepth(), depth);
    // Takes off the base entry from the start of the test.
    CClientQelAppInternal::PopSoundMode(1);
    EXPECT_EQ(g_pQelSound->GetSoundModeDepth(), depth - 1);
}

}  // namespace
