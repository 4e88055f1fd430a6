// The title menu's galleries in the running client on the demo data: the
// movie gallery lists the demo's always-shown movie (not the unseen one)
// and plays it; the music gallery lists planet 0's songs and plays the
// next one on its own stream; back leaves each for the menu with its music.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CQVGuiMainMenu.h"
#include "CQVGuiManager.h"
#include "CQVGuiTitleMovies.h"
#include "CQVGuiTitleMusic.h"
#include "CQelMoviePlayer.h"
#include "CQelStreamingSoundSource.h"
#include "GuiStateDump.h"
#include "NewGameFixture.h"
#include "NotingMoviePlayer.h"

namespace newgame {
namespace {

class TitleGalleries : public NewGame {
protected:
    CQVGuiMainMenu* ReadyMenu() {
        m_client->DisplayMainMenu(1);
        auto* menu = dynamic_cast<CQVGuiMainMenu*>(m_client->m_pcInternal->m_pMainMenuPanel);
        for (int i = 0; menu != nullptr && i < 8; ++i)
            Frame();
        return menu;
    }
    CQVGuiPanel* Top() { return m_client->GetQVGuiManager()->GetTopModalPanel(); }
};

TEST_F(TitleGalleries, MovieGalleryListsAndPlaysTheDemoMovie) {
    CQVGuiMainMenu* menu = ReadyMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->IsReady(), 1);
    menu->m_cMoviesButton.HandleInputEvent(CQVGuiControl::kEventAccept, 1);
    auto* movies = dynamic_cast<CQVGuiTitleMovies*>(Top());
    ASSERT_NE(movies, nullptr) << "the gallery opens on top of the menu";
    Frame();
    ASSERT_EQ(movies->GetMovies().size(), 1u) << "the unseen movie is not listed";
    EXPECT_STREQ(movies->GetMovies()[0].name.CStr(), "demo_intro");
    EXPECT_STREQ(movies->m_cUnlockedValue.GetText().CStr(), "1 / 2");
    const std::string dump = qeltest::GuiStateDump(*m_client->GetQVGuiManager());
    EXPECT_NE(dump.find("panel titlemovie_p 0 0 800 600"), std::string::npos) << dump;
    ASSERT_EQ(movies->m_cMovies.GetNumControls(), 1);
    // The row plays the movie file through the client's player to its end.
    auto* player = new NotingMoviePlayer();
    player->Initialize(nullptr);
    delete m_client->m_pcInternal->m_pMoviePlayer;
    m_client->m_pcInternal->m_pMoviePlayer = player;
    CQVGuiControl* row = movies->m_cMovies.GetControl(0);
    ASSERT_NE(row->AsButton(), nullptr);
    // Listed by its title, not by its file's name.
    EXPECT_STREQ(row->AsButton()->GetText().CStr(), "Opening");
    row->HandleInputEvent(CQVGuiControl::kEventAccept, 1);
    ASSERT_EQ(player->played.size(), 1u);
    EXPECT_NE(player->played[0].find("demo_intro.bik"), std::string::npos) << player->played[0];
    EXPECT_EQ(m_client->m_pcInternal->IsMoviePlaying(), 0);
    EXPECT_EQ(Top(), movies);
    movies->m_cBack.HandleInputEvent(CQVGuiControl::kEventAccept, 1);
    Frame();
    EXPECT_NE(Top(), static_cast<CQVGuiPanel*>(movies));
    EXPECT_EQ(m_client->m_pcInternal->m_pMainMenuPanel, menu) << "the menu stays";
    ASSERT_NE(m_client->m_pcInternal->m_pMenuMusic, nullptr);
    EXPECT_STREQ(m_client->m_pcInternal->m_pMenuMusic->GetFilePlaying().GetResRefStr(), "mus_drevis");
}

TEST_F(TitleGalleries, MusicGalleryPlaysPlanetZeroSongsInTurn) {
    CQVGuiMainMenu* menu = ReadyMenu();
    ASSERT_NE(menu, nullptr);
    menu->m_cMusicButton.HandleInputEvent(CQVGuiControl::kEventAccept, 1);
    auto* music = dynamic_cast<CQVGuiTitleMusic*>(Top());
    ASSERT_NE(music, nullptr);
    Frame();
    ASSERT_EQ(music->GetSongCount(), 2) << "planet 0's two songs; planet 1 is locked, planet 11 never listed";
    EXPECT_STREQ(music->GetSongs()[1].m_sFileName.CStr(), "mus_demo_night");
    // The list starts on the first song; Next plays the second, then the
    // first again.
    EXPECT_EQ(music->GetCurrentRow(), 0);
    music->m_cNext.HandleInputEvent(CQVGuiControl::kEventAccept, 1);
    Frame();
    EXPECT_EQ(music->GetCurrentRow(), 1);
    EXPECT_EQ(music->GetAutoAdvance(), 1);
    EXPECT_STREQ(music->m_cTrackNum.GetText().CStr(), "2/2");
    ASSERT_NE(music->GetSource(), nullptr);
    EXPECT_STREQ(music->GetSource()->GetFilePlaying().GetResRefStr(), "mus_demo_night");
    music->HandleInputEvent(CQVGuiTitleMusic::kEventNext, 1);
    EXPECT_STREQ(music->GetSource()->GetFilePlaying().GetResRefStr(), "mus_demo_day");
    EXPECT_STREQ(music->m_cTrackNum.GetText().CStr(), "1/2");
    music->HandleInputEvent(CQVGuiControl::kEventBack, 1);
    Frame();
    EXPECT_NE(Top(), static_cast<CQVGuiPanel*>(music));
    EXPECT_EQ(m_client->m_pcInternal->m_pMainMenuPanel, menu);
}

}  // namespace
}  // namespace newgame
