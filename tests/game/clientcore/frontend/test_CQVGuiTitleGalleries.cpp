// The title menu's movie and music galleries on the demo layouts: which
// movies and songs are listed and in which order, and the jukebox's
// current song, next, auto-advance and stop.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "C2DA.h"
#include "CClientOptions.h"
#include "CQVGuiManager.h"
#include "CQVGuiTitleMovies.h"
#include "CQVGuiTitleMusic.h"
#include "CQelBase.h"
#include "CQelIni.h"
#include "DemoGui.h"
#include "LayoutWriter.h"
#include "TwoDAWriter.h"
#include "test_CQelResManFixture.h"

namespace {

// Goes through the text form, so the table is parsed by the real loader. A failed load is reported
// without stopping, because a function that returns a value cannot use ASSERT.
std::unique_ptr<C2DA> GalleryTable(const qeltest::TwoDATable& table) {
    const std::string bytes = qeltest::WriteTwoDAText(table);
    auto out = std::make_unique<C2DA>();
    EXPECT_EQ(out->Load2DArrayFromMemory(bytes.data(), static_cast<uint32_t>(bytes.size())), 1);
    return out;
}

std::vector<CQelString> GalleryNames(std::initializer_list<const char*> names) {
    std::vector<CQelString> out;
    for (const char* name : names)
        out.push_back(CQelString(name));
    return out;
}

TEST(TitleMovies, ListsEachShownMovieOnceInOrderKeepingFoundOrderOnTies) {
    qeltest::TwoDATable rows;
    rows.hasDefault = true;
    rows.defaultValue = "0";
    rows.columns = {"AlwaysShow", "StrrefName", "Order"};
    rows.rowLabels = {"late", "tie_b", "tie_a", "seen", "unseen", "early"};
    // Sorted by "Order", the always shown rows come out as early (2), the two ties (5) and late
    // (9). The row "seen" has order 1 but is listed only because the callback knows it, and
    // "unseen" has order 0 yet never appears.
    rows.cells = {{"1", "0", "9"},  {"1", "0", "5"}, {"1", "0", "5"},
                  {"0", "77", "1"}, {"0", "0", "0"}, {"1", "0", "2"}};
    const auto table = GalleryTable(rows);
    // The callback is given the movie's name without its extension and answers 1 for a movie that
    // has been played.
    const auto seen = [](const CQelString& name) { return name == "seen" ? 1 : 0; };
    // The first two cases find the tied files in opposite orders, so neither the names nor the
    // table rows can be what breaks the tie. When a movie is found twice the spelling found first
    // stays, hence "LATE" and "early".
    const struct {
        std::vector<CQelString> files;
        std::vector<std::string> listed;
    } cases[] = {
        // Equal orders keep the order their files were found in.
        {GalleryNames({"late.bik", "tie_b.bik", "tie_a.bik", "early.bik"}),
         {"early", "tie_b", "tie_a", "late"}},
        {GalleryNames({"tie_a.bik", "tie_b.bik"}), {"tie_a", "tie_b"}},
        // Found twice (an override folder and the movies folder): once.
        {GalleryNames({"LATE.bik", "late.bik", "early.bik", "Early.BIK"}), {"early", "LATE"}},
        // Seen ones are listed, unseen ones and files without a row (the
        // table's default 0 for "AlwaysShow") are not.
        {GalleryNames({"unseen.bik", "seen.bik", "norow.bik", "x", ".bik"}), {"seen"}},
        // A name longer than a resource name cannot be played.
        {GalleryNames({"a_name_of_seventeen.bik", "late.bik"}), {"late"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> got;
        for (const CQVGuiTitleMovies::Movie& movie :
             CQVGuiTitleMovies::ListMovies(c.files, table.get(), seen))
            got.push_back(movie.name.CStr());
        EXPECT_EQ(got, c.listed);
    }
    // The title is the number in the row's "StrrefName" cell.
    const auto listed = CQVGuiTitleMovies::ListMovies(GalleryNames({"seen.bik"}), table.get(), seen);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].title, 77u);
    // Without a table nothing is listed, not even a movie that is always shown.
    EXPECT_TRUE(CQVGuiTitleMovies::ListMovies(GalleryNames({"late.bik"}), nullptr, seen).empty());
}

TEST(TitleMusic, ListsTheSongsOfUnlockedPlanetsOnly) {
    const auto table = GalleryTable(
        qeltest::NumberedTable({"FileName", "StrrefName", "UnlockPlanet"}, {{"p0", "1", "0"},
                                                                            {"p1", "2", "1"},
                                                                            {"p10", "3", "10"},
                                                                            {"p11", "4", "11"},
                                                                            {"neg", "5", "-1"},
                                                                            {"none", "6", "****"}}));
    // The planets are a bit mask, bit n for planet n: 3 opens planets 0 and 1, and 2047 opens 0 to
    // 10. With every bit set by -1, the rows for planet 11, for -1 and for an empty cell still
    // stay out, so only 0 to 10 count.
    const struct {
        int planets;
        std::vector<std::string> songs;
    } cases[] = {{1, {"p0"}}, {3, {"p0", "p1"}}, {2047, {"p0", "p1", "p10"}}, {-1, {"p0", "p1", "p10"}}};
    for (const auto& c : cases) {
        std::vector<std::string> got;
        for (const CMusicItemInfo& song : CQVGuiTitleMusic::ListSongs(table.get(), c.planets))
            got.push_back(song.m_sFileName.CStr());
        EXPECT_EQ(got, c.songs) << c.planets;
    }
}

// Holds what both galleries need: a source that serves tables and layouts, and a manager with a
// screen size. Tests call Serve before building a gallery, since the panels read their layout and
// songs while being constructed.
class TitleGallery : public qeltest::ResManTest {
protected:
    void SetUp() override {
        qeltest::ResManTest::SetUp();
        m_source = std::make_unique<qeltest::GuiLayoutSource>();
        m_man.SetSize(800, 600);
    }
    void TearDown() override {
        // The source is released before the base fixture is torn down, the reverse of the order in
        // SetUp.
        m_source.reset();
        qeltest::ResManTest::TearDown();
    }
    // The music table (rows of planets 0, 0, 1 and 11) and the layouts.
    void Serve(bool songs = true) {
        // Passing false leaves out the music table but still serves both layouts, so the jukebox
        // can be built with no songs.
        if (songs) {
            ASSERT_TRUE(m_source->PutFile(
                "musictable.2da",
                qeltest::WriteTwoDAText(qeltest::NumberedTable(
                    {"FileName", "StrrefName", "UnlockPlanet"},
                    {{"s_a", "0", "0"}, {"s_b", "0", "0"}, {"s_c", "0", "1"}, {"s_d", "0", "11"}}))));
        }
        for (const char* name : {"titlemovie_p", "titlemusic_p"})
            ASSERT_TRUE(m_source->Put(name, demodata::DemoGuiLayoutBytes(name)));
    }
    std::unique_ptr<qeltest::GuiLayoutSource> m_source;
    CQVGuiManager m_man;
};

// A jukebox whose song has ended when the test says so.
class EndingMusic : public CQVGuiTitleMusic {
public:
    using CQVGuiTitleMusic::CQVGuiTitleMusic;
    // Draw asks this to learn whether the song is over, so a test can end a song without playing
    // sound.
    int SongEnded() override { return m_bEnded; }
    int m_bEnded = 0;
};

TEST_F(TitleGallery, BothGalleriesBindEveryControlOfTheDemoLayouts) {
    Serve();
    // The panel is never added to the manager, so the test owns it and deletes it itself.
    auto* movies = new CQVGuiTitleMovies(&m_man);
    // Each control must carry the tag of its layout entry. The bars count from 0 in the array and
    // from 1 in the tags, so m_aBars[2] is LBL_BAR3.
    const std::pair<CQVGuiControl*, const char*> movieTags[] = {
        {&movies->m_cMovies, "LB_MOVIES"},      {&movies->m_cTitle, "LBL_TITLE"},
        {&movies->m_cBack, "BTN_BACK"},         {&movies->m_aBars[2], "LBL_BAR3"},
        {&movies->m_cUnlocked, "LBL_UNLOCKED"}, {&movies->m_cUnlockedValue, "LBL_UNLOCKED_VALUE"}};
    for (const auto& [control, tag] : movieTags)
        EXPECT_STREQ(control->GetTag().CStr(), tag);
    EXPECT_EQ(movies->GetActiveControl(), &movies->m_cMovies);
    // No movie files are set up here, so both the unlocked count and the total are 0.
    EXPECT_STREQ(movies->m_cUnlockedValue.GetText().CStr(), "0 / 0");
    delete movies;
    auto* music = new CQVGuiTitleMusic(&m_man);
    const std::pair<CQVGuiControl*, const char*> musicTags[] = {
        {&music->m_cTitle, "LBL_MUSIC_TITLE"},   {&music->m_aBars[0], "LBL_BAR1"},
        {&music->m_cBack, "BTN_BACK"},           {&music->m_cPlay, "BTN_PLAY"},
        {&music->m_cLoop, "BTN_LOOP"},           {&music->m_cStop, "BTN_STOP"},
        {&music->m_cNext, "BTN_NEXT"},           {&music->m_cSongs, "LB_MUSIC"},
        {&music->m_cTrackName, "LBL_TRACKNAME"}, {&music->m_cUnlocked, "LBL_UNLOCKED"},
        {&music->m_cTrackNum, "LBL_TRACKNUM"},   {&music->m_cVolume, "SLI_VOLUME"}};
    for (const auto& [control, tag] : musicTags)
        EXPECT_STREQ(control->GetTag().CStr(), tag);
    EXPECT_EQ(music->GetActiveControl(), &music->m_cSongs);
    EXPECT_EQ(music->m_cVolume.GetMaxValue(), 100);
    delete music;
}

TEST_F(TitleGallery, MusicListsPlanetZeroWithoutTheKeyAndTheUnlockedPlanetsWithIt) {
    Serve();
    {
        // The inner block destroys this jukebox before the setting is written; the songs are
        // listed at construction, so a new one is needed to see the change.
        CQVGuiTitleMusic music(&m_man);
        EXPECT_EQ(music.GetSongCount(), 2) << "the key is missing: planet 0 only";
        EXPECT_EQ(music.GetPlanetUnlocked(0), 1);
        EXPECT_EQ(music.GetPlanetUnlocked(1), 0);
        EXPECT_EQ(music.m_cSongs.GetNumControls(), 2);
    }
    // 2046 has bits 1 to 10 set and bit 0 clear. Reading it back gives 2047, because planet 0 is
    // always added. The jukebox then lists s_a, s_b and s_c, while s_d belongs to planet 11.
    ASSERT_TRUE(m_base.m_pcIni->WriteIniEntry(CQelString("2046"), CQelString(CClientOptions::kSettingsFile),
                                              CQelString("Game Options"), CQelString("UnlockedPlanetSongs")));
    EXPECT_EQ(CQVGuiTitleMusic::ReadUnlockedPlanets(), 2047);
    CQVGuiTitleMusic music(&m_man);
    ASSERT_EQ(music.GetSongCount(), 3) << "planet 11's song is never listed";
    EXPECT_STREQ(music.GetSongs()[2].m_sFileName.CStr(), "s_c");
}

TEST_F(TitleGallery, NextWrapsEndedSongsAdvanceAndStopEndsTheAdvance) {
    Serve();
    EndingMusic music(&m_man);
    ASSERT_EQ(music.GetSongCount(), 2);
    // The list, active at first, enters its first row.
    EXPECT_EQ(music.GetCurrentRow(), 0);
    // Entering the first row only selects it; the advance stays off until a song is picked with
    // Next.
    EXPECT_EQ(music.GetAutoAdvance(), 0);
    // With two songs, Next goes from row 0 to 1, wraps to 0 and goes to 1 again, and the selection
    // in the list follows each time.
    const int rows[] = {1, 0, 1};
    for (int row : rows) {
        music.OnNextPicked(nullptr);
        EXPECT_EQ(music.GetCurrentRow(), row);
        EXPECT_EQ(music.m_cSongs.GetSelectedIndex(), row);
        EXPECT_EQ(music.GetAutoAdvance(), 1);
    }
    EXPECT_STREQ(music.m_cTrackNum.GetText().CStr(), "2/2");
    // The song ends: the next one follows, the last one by the first.
    music.m_bEnded = 1;
    // The ended flag stays set, so every Draw moves on by one song: from row 1 to 0, then back to
    // 1.
    music.Draw(0.0f);
    EXPECT_EQ(music.GetCurrentRow(), 0);
    music.Draw(0.0f);
    EXPECT_EQ(music.GetCurrentRow(), 1);
    // Looping holds the song.
    music.HandleInputEvent(41, 1);
    // Event 41 toggles looping. While it is on, Draw keeps the row even though the song has ended.
    EXPECT_EQ(music.GetLooping(), 1);
    music.Draw(0.0f);
    EXPECT_EQ(music.GetCurrentRow(), 1);
    music.HandleInputEvent(41, 1);
    EXPECT_EQ(music.GetLooping(), 0);
    // The flag still says that the song has ended, so the unchanged row after the next Draw is due
    // to the cleared auto-advance alone.
    music.StopMusic();
    EXPECT_EQ(music.GetAutoAdvance(), 0);
    EXPECT_STREQ(music.m_cTrackName.GetText().CStr(), "");
    music.Draw(0.0f);
    EXPECT_EQ(music.GetCurrentRow(), 1) << "a stopped song is not followed";
}

// With a count of 0 there is no row to wrap to, so Next and Play must leave the row at -1 and the
// advance off, whether they come from the button or from the input event.
TEST_F(TitleGallery, NextAndPlayWithoutSongsDoNothing) {
    Serve(false);
    CQVGuiTitleMusic music(&m_man);
    ASSERT_EQ(music.GetSongCount(), 0);
    music.OnNextPicked(nullptr);
    music.HandleInputEvent(CQVGuiTitleMusic::kEventNext, 1);
    music.OnPlayPicked(nullptr);
    EXPECT_EQ(music.GetCurrentRow(), -1);
    EXPECT_EQ(music.GetAutoAdvance(), 0);
    EXPECT_EQ(music.m_cSongs.GetSelectedIndex(), -1);
}

TEST_F(TitleGallery, BackPopsTheGalleryAndMarksItForDeletion) {
    Serve();
    // Both galleries share one manager in turn, so the first has to be off the modal stack before
    // the second is added.
    for (int kind = 0; kind < 2; ++kind) {
        CQVGuiPanel* gallery = kind == 0 ? static_cast<CQVGuiPanel*>(new CQVGuiTitleMovies(&m_man))
                                         : static_cast<CQVGuiPanel*>(new CQVGuiTitleMusic(&m_man));
        m_man.AddPanel(gallery, CQVGuiManager::kAddModal | CQVGuiManager::kAddFullScreen, 0);
        ASSERT_EQ(m_man.GetTopModalPanel(), gallery);
        // Back only takes the panel off the stack and marks it. The object still exists, which is
        // why its flag can be read afterwards.
        gallery->HandleInputEvent(CQVGuiControl::kEventBack, 1);
        EXPECT_NE(m_man.GetTopModalPanel(), gallery) << kind;
        EXPECT_EQ(gallery->GetFlag(CQVGuiPanel::kDeletePending), 1) << kind;
        // The gallery belongs to the manager now and must not be touched after this call, as it is
        // marked for deletion.
        m_man.Update(0.0f);
    }
}

}  // namespace
