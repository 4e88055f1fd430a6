/*
 * Runs the movie queue with its services replaced by functions that record what they are asked, so
 * no movie is shown. PlayMoviesAsync calls FakePlay, which notes the path and volume, looks up an
 * outcome by name and answers through its return value and the skipped and aborted flags. The
 * services are plain function pointers without state of their own, so they reach the running test
 * through sRec. That must point to a recorder with a valid player before a list is played. SetUp
 * saves the global services and TearDown puts them back.
 */
#include "CQelMoviePlayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CQelAliasList.h"
#include "CQelBase.h"
#include "CQelModuleLoader.h"
#include "CQelMoviePlayerInternal.h"
#include "CQelMoviePlayerServices.h"
#include "PVXPaths.h"
#include "TempDir.h"

namespace {

// What the stand-in playback does with the movie whose path ends in a name.
enum Outcome { kEnds, kSkipped, kQuit, kUnplayable, kCancelAllThenSkip };

struct Recorder {
    std::vector<std::string> played;  // paths as handed over
    std::vector<float> volumes;
    std::vector<std::pair<std::string, Outcome>> outcomes;
    int exits = 0, areaStops = 0, playingSeen = 0, countSeen = 0;
    CQelMoviePlayer* player = nullptr;
};
Recorder* sRec = nullptr;

bool FakePlay(const char* path, float volume, unsigned track, unsigned delay, bool* skipped, bool* aborted) {
    EXPECT_EQ(0u, track);
    EXPECT_EQ(250u, delay);
    sRec->played.push_back(path);
    sRec->volumes.push_back(volume);
    // Both values are read from inside the playback, because they are 0 again once the list is
    // done.
    sRec->playingSeen = sRec->player->IsMoviePlaying();
    sRec->countSeen = sRec->player->GetNumberOfMoviesToPlay();
    Outcome outcome = kEnds;
    // A name matches anywhere in the path. If several match, the last one counts, and a path
    // without a match plays to its end.
    for (const auto& [name, o] : sRec->outcomes)
        if (std::string(path).find(name) != std::string::npos)
            outcome = o;
    // The two flags are not written for an unplayable movie; the return value alone tells the
    // player.
    if (outcome == kUnplayable)
        return false;
    // The request comes while the player still treats this movie as the current one, so that
    // movie's skip flag decides whether it is heeded.
    if (outcome == kCancelAllThenSkip)
        sRec->player->CancelMovie(1, 0);
    *skipped = outcome != kEnds;
    *aborted = outcome == kQuit;
    return true;
}

// Paths handed to the playback are plain here: "a.bik" for movie "a".
class MovieQueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_saved = g_cQelMoviePlayerServices;
        // The queue runs without the services left null here.
        g_cQelMoviePlayerServices = {FakePlay, nullptr, nullptr, [] { ++sRec->areaStops; },
                                     [] { ++sRec->exits; }};
        sRec = &m_rec;
        m_rec.player = &m_player;
    }
    void TearDown() override {
        g_cQelMoviePlayerServices = m_saved;
        sRec = nullptr;
    }
    static CQelArrayList<CQelString> Names(std::initializer_list<const char*> names) {
        CQelArrayList<CQelString> list;
        for (const char* n : names)
            list.Add(CQelString(n));
        return list;
    }

    CQelMoviePlayerServices m_saved;
    Recorder m_rec;
    CQelMoviePlayer m_player;
};

TEST_F(MovieQueueTest, SkipFlagsDecideWhetherASkipEndsTheList) {
    struct Row {
        const char* what;
        std::vector<int> flags;  // {-1}: no flag list
        std::vector<std::pair<std::string, Outcome>> outcomes;
        std::string played;
        int exits;
    };
    // A movie takes the flag at its own position, and 1 or a missing flag makes it skippable. In
    // the first row c is third, beyond [0,1], so its quit ends the list before d. In the second a
    // has flag 0, so all four play, yet the exit service is still called once.
    const Row rows[] = {
        {"third beyond flags [0,1] is skippable", {0, 1}, {{"c.bik", kQuit}}, "a b c", 1},
        {"flag 0 keeps the list going after a quit", {0, 1}, {{"a.bik", kQuit}}, "a b c d", 1},
        {"quit on the first, default skippable", {-1}, {{"a.bik", kQuit}}, "a", 1},
        {"a plain skip moves on", {-1}, {{"a.bik", kSkipped}, {"b.bik", kSkipped}}, "a b c d", 0},
        {"skip after a cancel-all request ends the list", {1, 1}, {{"b.bik", kCancelAllThenSkip}}, "a b", 0},
        {"unskippable ignores a cancel-all request", {1, 0}, {{"b.bik", kCancelAllThenSkip}}, "a b c d", 0},
        {"an unplayable movie is passed over", {-1}, {{"b.bik", kUnplayable}}, "a b c d", 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // A fresh player for each row keeps a stored cancel-all request out of the next one. The
        // recorder must then point to this player and not to the fixture's.
        CQelMoviePlayer player;
        m_rec = Recorder();
        m_rec.player = &player;
        m_rec.outcomes = r.outcomes;
        CQelArrayList<int> flags;
        for (int f : r.flags)
            flags.Add(f);
        player.PlayMoviesAsync(Names({"a.bik", "b.bik", "c.bik", "d.bik"}), 7,
                               r.flags[0] == -1 ? nullptr : &flags);
        std::string played;
        // Cutting four characters takes off the extension, so "a.bik" becomes "a".
        for (const std::string& p : m_rec.played)
            played += (played.empty() ? "" : " ") + p.substr(0, p.size() - 4);
        EXPECT_EQ(r.played, played);
        EXPECT_EQ(r.exits, m_rec.exits);
        // The area stop is called once for the list, not once for each movie.
        EXPECT_EQ(1, m_rec.areaStops);
        EXPECT_EQ(1, m_rec.playingSeen);
        // The count covers the whole list, not what is left to play, so it is 4 on the first movie
        // as well as on the last.
        EXPECT_EQ(4, m_rec.countSeen);
        EXPECT_EQ(0, player.IsMoviePlaying());
        EXPECT_EQ(0, player.GetNumberOfMoviesToPlay());
    }
}

TEST_F(MovieQueueTest, EmptyNamesArePassedOverAndFlagsCountThem) {
    struct Row {
        const char* quitOn;
        std::vector<std::string> played;
    };
    // Flags by list position, empty names included: a has 0, b has 1.
    const Row rows[] = {{"a.bik", {"a.bik", "b.bik", "c.bik"}}, {"b.bik", {"a.bik", "b.bik"}}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.quitOn);
        m_rec.played.clear();
        m_rec.outcomes = {{r.quitOn, kQuit}};
        // If empty names were not counted, a would get flag 1 and b flag 0, and a quit on a would
        // end the list at once instead of letting b and c play.
        CQelArrayList<int> flags;
        for (int f : {1, 0, 1, 1})
            flags.Add(f);
        m_player.PlayMoviesAsync(Names({"", "a.bik", "", "b.bik", "c.bik"}), 0, &flags);
        EXPECT_EQ(r.played, m_rec.played);
    }
    m_rec.played.clear();
    m_player.PlayMoviesAsync(Names({"", ""}), 0, nullptr);
    EXPECT_TRUE(m_rec.played.empty());
}

TEST(MovieQueueCancel, SkipsOnlyWhatMayBeSkippedAndAlwaysStoresCancelAll) {
    struct Row {
        int playing, skippable, cancelAll, force;
        int skipped;
    };
    // A cancel marks the movie skipped if it is playing and skippable, or if it is forced. Force
    // works even when nothing is playing, as in the fourth row.
    const Row rows[] = {
        {1, 1, 1, 0, 1}, {1, 0, 1, 0, 0}, {0, 1, 0, 0, 0}, {0, 0, 1, 1, 1}, {1, 0, 0, 1, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.playing << r.skippable << r.cancelAll << r.force);
        CQelMoviePlayer player;
        CQelMoviePlayerInternal& in = *player.m_pcInternal;
        in.m_bPlaying = r.playing;
        in.m_bCurrentSkippable = r.skippable;
        // The opposite value goes in first, so the check below can only pass if CancelMovie writes
        // the field.
        in.m_bCancelAll = !r.cancelAll;
        player.CancelMovie(r.cancelAll, r.force);
        EXPECT_EQ(r.skipped, in.m_bSkipped);
        EXPECT_EQ(r.cancelAll, in.m_bCancelAll);
    }
    CQelMoviePlayer player;
    EXPECT_EQ(1, player.m_pcInternal->m_bCurrentSkippable);  // before any flag list
    EXPECT_EQ(0, player.Initialize(nullptr));
}

// Override folders and aliases on a temporary tree.
class MovieQueuePathTest : public MovieQueueTest {
protected:
    void SetUp() override {
        MovieQueueTest::SetUp();
        g_pQelBase = &m_base;
        m_base.m_pcAliasList->Add("MOVIES", (m_dir.Path() + "/movies").c_str());
        m_base.m_pcAliasList->Add("OVRA", (m_dir.Path() + "/a").c_str());
        m_base.m_pcAliasList->Add("OVRB", (m_dir.Path() + "/b").c_str());
        // There are two override folders, and fromEnd counts from the last: index 0 gives "OVRB:x"
        // from the end and "OVRA:" otherwise. An index outside 0 and 1 gives null.
        g_pfnQelGetOverridePath = [](int index, bool fromEnd) -> const char* {
            static const char* kPaths[] = {"OVRA:", "OVRB:x"};
            if (index < 0 || index > 1)
                return nullptr;
            return kPaths[fromEnd ? 1 - index : index];
        };
        for (const char* f :
             {"a/movies/both.bik", "b/x/movies/both.bik", "a/movies/onlya.bik", "movies/both.bik"})
            ASSERT_TRUE(m_dir.WriteFile(f, "movie"));
    }
    void TearDown() override {
        // The globals are cleared while m_base is still alive, since g_pQelBase points to that
        // member.
        g_pfnQelGetOverridePath = nullptr;
        g_pQelBase = nullptr;
        MovieQueueTest::TearDown();
    }
    // The recorded path may still contain an alias, so it is translated to a real path before it
    // is compared.
    std::string Played(int i) const {
        std::string real;
        EXPECT_TRUE(PVX::TranslatePathText(m_rec.played[i].c_str(), real));
        return real;
    }

    qeltest::TempDir m_dir;
    CQelBase m_base;
};

TEST_F(MovieQueuePathTest, BareNamesAreLookedUpInTheOverridesFromTheLast) {
    struct Row {
        const char* name;
        std::string file;  // below the temporary folder; "" : as given
    };
    // A name found in no override falls back to the movies folder and gets the .bik extension,
    // without a check that the file exists. "MOVIES:onlya" shows that a name with an alias skips
    // the overrides, since the only file of that name lies in the first one.
    const Row rows[] = {
        {"both", "b/x/movies/both.bik"},  // the last override folder wins
        {"onlya", "a/movies/onlya.bik"},      {"nowhere", "movies/nowhere.bik"},
        {"MOVIES:onlya", "movies/onlya.bik"},  // an alias is only resolved
        {"/elsewhere/clip.bik", ""},           // a file name is a path already
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        m_rec.played.clear();
        m_player.PlayMoviesAsync(Names({r.name}), 0, nullptr);
        ASSERT_EQ(1u, m_rec.played.size());
        EXPECT_EQ(r.file.empty() ? std::string(r.name) : m_dir.Join(r.file), Played(0));
    }
}

TEST_F(MovieQueueTest, VolumeFollowsTheOptionAndTheEndingSequence) {
    struct Row {
        int option;  // -1: no option service
        int ending;
        float volume;
    };
    // The lambdas below must convert to plain function pointers and so cannot capture; a static
    // variable is usable without a capture.
    static Row current;
    // The option is a percentage turned into whole steps of 1/32768: 33 percent is 10813.44 steps,
    // cut to 10813. Without an option service the volume is full, and the ending sequence mutes
    // the movie even at 100.
    const Row rows[] = {
        {-1, 0, 1.0f}, {100, 0, 1.0f}, {50, 0, 0.5f}, {33, 0, 10813 / 32768.0f}, {0, 0, 0.0f}, {100, 1, 0.0f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.option << " " << r.ending);
        current = r;
        // The plus sign turns the lambda into a function pointer, which gives both branches of the
        // conditional a common type with nullptr.
        g_cQelMoviePlayerServices.GetMovieVolume = r.option < 0 ? nullptr : +[] { return current.option; };
        g_cQelMoviePlayerServices.GetEndingSequence = [] { return current.ending; };
        m_rec.volumes.clear();
        m_player.PlayMoviesAsync(Names({"a.bik"}), 0, nullptr);
        ASSERT_EQ(1u, m_rec.volumes.size());
        EXPECT_FLOAT_EQ(r.volume, m_rec.volumes[0]);
    }
}

}  // namespace
