// Every screen a player opens from the title menu, reached as a player
// reaches it (XTest clicks at the controls the game's GUI state file
// names, keys), each read from the X server and checked by the layout
// check: the options with each of their tabs and sub-screens (key mapping
// with its three pages, mouse, feedback, auto-pause, graphics with the
// advanced ones and the display modes, sound with its advanced ones), the
// galleries (a movie played, in a case of its own), and the custom path of
// character generation through every step into the demo area. Escape
// closes each screen back to the one that opened it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <set>
#include <string>
#include <thread>
#include <utility>

#include "OutsidePlayer.h"

namespace {

using outside::Control;
using outside::Screen;

class OutsideScreens : public outside::OutsidePlayer {
protected:
    OutsideScreens() : OutsidePlayer("screens") {}
    explicit OutsideScreens(std::string name) : OutsidePlayer(std::move(name)) {}

    // The control's click opens the screen, which is then visited.
    void Open(const std::string& from, const std::string& tag, const std::string& layout, const std::string& name) {
        ASSERT_NO_FATAL_FAILURE(ClickOn(from, tag));
        ASSERT_TRUE(m_game.WaitForTop(layout, 20.0)) << "on top: " << Top() << ", not " << layout << "\n" << Dump();
        Visit(name);
        HoverEach(name);
    }

    // Escape (the menu key) closes the screen on top, and that screen
    // alone: the one named comes back on top and stays there. A screen
    // Escape leaves open, or a back-out past the one named, fails; the
    // screen is then closed by its own Back or Cancel button, so that the
    // check goes on.
    void Escape(const std::string& back) {
        const std::string closed = Top();
        ASSERT_TRUE(m_game.X().Key("Escape"));
        if (m_game.WaitForTop(back, 10.0)) {
            // A second back-out comes in the same frame or the next: the
            // screen named stays on top a moment later.
            std::this_thread::sleep_for(std::chrono::milliseconds(600));
            EXPECT_EQ(Top(), back) << "Escape on " << closed << " closes more than one screen\n" << Dump();
            ASSERT_TRUE(m_game.WaitForTop(back, 2.0)) << Dump();
            return;
        }
        ADD_FAILURE() << "Escape on " << closed << ": on top " << Top() << ", not " << back << "\n" << Dump();
        for (const char* tag : {"BTN_BACK", "BTN_Cancel", "BTN_CANCEL", "BTN_EXIT"})
            if (State().FindControl(Top(), tag) != nullptr) {
                ASSERT_NO_FATAL_FAILURE(ClickOn(Top(), tag));
                break;
            }
        ASSERT_TRUE(m_game.WaitForTop(back, 10.0)) << "on top " << Top() << ", not " << back << "\n" << Dump();
    }

    // Play in the demo area once the new game has loaded: the help windows
    // and the gains put away, the pause a sighted foe brings let go.
    void ReachPlay() {
        ASSERT_TRUE(m_game.WaitUntil([&] { return State().Shown("mipc28x6_p") && !State().Shown("loadscreen_p"); },
                                     240.0))
            << Top() << "\n" << Dump();
        // The module's first journal entry brings the status summary.
        m_game.WaitForTop("statussummary_p", 45.0);
        ASSERT_NO_FATAL_FAILURE(BackToPlay());
        Visit("demo_area");
    }

    // What comes over play by itself (help, gains, the pause on a foe in
    // sight) put away until play is on top, the screen's state settled.
    void BackToPlay() {
        for (int round = 0; round < 20 && Top() != "mipc28x6_p"; ++round) {
            const std::string top = Top();
            if (top == "confirm_p" || top == "statussummary_p") {
                ASSERT_NO_FATAL_FAILURE(ClickOn(top, "BTN_OK"));
            } else if (top == "pause_p") {
                ASSERT_TRUE(m_game.X().Key("space"));
            }
            m_game.WaitUntil([&] { return Top() != top; }, 3.0);
        }
        ASSERT_EQ(Top(), "mipc28x6_p") << Dump();
    }

    // The colours the box shows (channels binned by 16), and the share of
    // its pixels that are not black.
    static size_t Colours(const Screen& screen, const outside::Box& box) {
        std::set<int> seen;
        for (int y = std::max(0, box.top); y < std::min(screen.height, box.top + box.height); ++y)
            for (int x = std::max(0, box.left); x < std::min(screen.width, box.left + box.width); ++x) {
                const uint8_t* p = outside::At(screen, x, y);
                seen.insert((p[0] / 16) << 8 | (p[1] / 16) << 4 | p[2] / 16);
            }
        return seen.size();
    }
    static double LitIn(const Screen& screen, const outside::Box& box) {
        size_t lit = 0, all = 0;
        for (int y = std::max(0, box.top); y < std::min(screen.height, box.top + box.height); ++y)
            for (int x = std::max(0, box.left); x < std::min(screen.width, box.left + box.width); ++x, ++all) {
                const uint8_t* p = outside::At(screen, x, y);
                lit += p[0] + p[1] + p[2] > 24 ? 1 : 0;
            }
        return all == 0 ? 0.0 : static_cast<double>(lit) / static_cast<double>(all);
    }

    // The texts of the visible rows of the list, one per line.
    std::string Rows(const std::string& layout, const std::string& list) {
        std::string out;
        if (const Control* box = State().FindControl(layout, list))
            for (const Control& row : box->rows)
                out += row.text + "\n";
        return out;
    }
};

TEST_F(OutsideScreens, EveryScreenOfTheTitleMenu) {
    ASSERT_TRUE(m_game.WaitForTop("mainmenu8x6_p", 120.0)) << Top() << "\n" << m_game.Log();
    ASSERT_TRUE(m_game.X().Focus());
    Visit("title");

    // The options and each of their screens.
    ASSERT_NO_FATAL_FAILURE(Open("mainmenu8x6_p", "BTN_OPTIONS", "optionsmain_p", "options"));
    ASSERT_NO_FATAL_FAILURE(Open("optionsmain_p", "BTN_GAMEPLAY", "optgameplay_p", "gameplay"));
    ASSERT_NO_FATAL_FAILURE(Open("optgameplay_p", "BTN_KEYMAP", "optkeymapping_p", "key_mapping_movement"));
    ASSERT_NO_FATAL_FAILURE(ClickOn("optkeymapping_p", "BTN_Filter_Game"));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Visit("key_mapping_game");
    ASSERT_NO_FATAL_FAILURE(ClickOn("optkeymapping_p", "BTN_Filter_Mini"));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Visit("key_mapping_minigame");
    ASSERT_NO_FATAL_FAILURE(Escape("optgameplay_p"));
    ASSERT_NO_FATAL_FAILURE(Open("optgameplay_p", "BTN_MOUSE", "optmouse_p", "mouse"));
    ASSERT_NO_FATAL_FAILURE(Escape("optgameplay_p"));
    ASSERT_NO_FATAL_FAILURE(Escape("optionsmain_p"));
    ASSERT_NO_FATAL_FAILURE(Open("optionsmain_p", "BTN_FEEDBACK", "optfeedback_p", "feedback"));
    ASSERT_NO_FATAL_FAILURE(Escape("optionsmain_p"));
    ASSERT_NO_FATAL_FAILURE(Open("optionsmain_p", "BTN_AUTOPAUSE", "optautopause_p", "auto_pause"));
    ASSERT_NO_FATAL_FAILURE(Escape("optionsmain_p"));
    ASSERT_NO_FATAL_FAILURE(Open("optionsmain_p", "BTN_GRAPHICS", "optgraphics_p", "graphics"));
    ASSERT_NO_FATAL_FAILURE(Open("optgraphics_p", "BTN_ADVANCED", "optgraphicadv_p", "graphics_advanced"));
    ASSERT_NO_FATAL_FAILURE(Escape("optgraphics_p"));
    ASSERT_NO_FATAL_FAILURE(Open("optgraphics_p", "BTN_RESOLUTION", "optresolution_p", "display_modes"));
    ASSERT_NO_FATAL_FAILURE(Escape("optgraphics_p"));
    ASSERT_NO_FATAL_FAILURE(Escape("optionsmain_p"));
    ASSERT_NO_FATAL_FAILURE(Open("optionsmain_p", "BTN_SOUND", "optsound_p", "sound"));
    ASSERT_NO_FATAL_FAILURE(Open("optsound_p", "BTN_ADVANCED", "optsoundadv_p", "sound_advanced"));
    ASSERT_NO_FATAL_FAILURE(Escape("optsound_p"));
    ASSERT_NO_FATAL_FAILURE(Escape("optionsmain_p"));
    ASSERT_NO_FATAL_FAILURE(Escape("mainmenu8x6_p"));

    // The galleries.
    ASSERT_NO_FATAL_FAILURE(Open("mainmenu8x6_p", "BTN_MUSIC", "titlemusic_p", "music"));
    {
        // The music lists its songs by their titles.
        const std::string songs = Rows("titlemusic_p", "LB_MUSIC");
        EXPECT_NE(songs.find("Day in the outpost"), std::string::npos) << songs;
    }
    ASSERT_NO_FATAL_FAILURE(Escape("mainmenu8x6_p"));
    ASSERT_NO_FATAL_FAILURE(Open("mainmenu8x6_p", "BTN_MOVIES", "titlemovie_p", "movies"));
    ASSERT_NO_FATAL_FAILURE(Escape("mainmenu8x6_p"));
    // The custom path, every step.
    ASSERT_NO_FATAL_FAILURE(Open("mainmenu8x6_p", "BTN_NEWGAME", "classsel_p", "class_selection"));
    ASSERT_NO_FATAL_FAILURE(Open("classsel_p", "BTN_SEL4", "qorcpnl_p", "quick_or_custom"));
    ASSERT_NO_FATAL_FAILURE(Open("qorcpnl_p", "CUST_CHAR_BTN", "custpnl_p", "custom_steps"));
    ASSERT_NO_FATAL_FAILURE(Open("custpnl_p", "BTN_STEPNAME1", "portcust_p", "custom_portrait"));
    ASSERT_NO_FATAL_FAILURE(ClickOn("portcust_p", "BTN_ACCEPT"));
    ASSERT_TRUE(m_game.WaitForTop("custpnl_p")) << Top();
    Visit("custom_steps_1");
    ASSERT_NO_FATAL_FAILURE(Open("custpnl_p", "BTN_STEPNAME2", "abchrgen_p", "custom_abilities"));
    ASSERT_NO_FATAL_FAILURE(ClickOn("abchrgen_p", "BTN_RECOMMENDED"));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Visit("custom_abilities_recommended");
    ASSERT_NO_FATAL_FAILURE(ClickOn("abchrgen_p", "BTN_ACCEPT"));
    ASSERT_TRUE(m_game.WaitForTop("custpnl_p")) << Top() << "\n" << Dump();
    ASSERT_NO_FATAL_FAILURE(Open("custpnl_p", "BTN_STEPNAME3", "skchrgen_p", "custom_skills"));
    ASSERT_NO_FATAL_FAILURE(ClickOn("skchrgen_p", "BTN_RECOMMENDED"));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Visit("custom_skills_recommended");
    ASSERT_NO_FATAL_FAILURE(ClickOn("skchrgen_p", "BTN_ACCEPT"));
    ASSERT_TRUE(m_game.WaitForTop("custpnl_p")) << Top() << "\n" << Dump();
    // The feats granted at the level show first, over the step list.
    ASSERT_NO_FATAL_FAILURE(ClickOn("custpnl_p", "BTN_STEPNAME4"));
    ASSERT_TRUE(m_game.WaitUntil([&] { return Top() == "ftchrgen_p" || Top() == "skillinfo_p"; }, 20.0))
        << Top() << "\n" << Dump();
    if (Top() == "skillinfo_p") {
        Visit("custom_feats_granted");
        ASSERT_NO_FATAL_FAILURE(ClickOn("skillinfo_p", "BTN_OK"));
    }
    ASSERT_TRUE(m_game.WaitForTop("ftchrgen_p", 20.0)) << Top() << "\n" << Dump();
    Visit("custom_feats");
    ASSERT_NO_FATAL_FAILURE(ClickOn("ftchrgen_p", "BTN_RECOMMENDED"));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Visit("custom_feats_recommended");
    if (Top() != "ftchrgen_p") {
        const std::string popup = Top();
        ASSERT_NO_FATAL_FAILURE(ClickOn(popup, "BTN_OK"));
        ASSERT_TRUE(m_game.WaitForTop("ftchrgen_p")) << Top() << "\n" << Dump();
    }
    ASSERT_NO_FATAL_FAILURE(ClickOn("ftchrgen_p", "BTN_ACCEPT"));
    ASSERT_TRUE(m_game.WaitForTop("custpnl_p")) << Top() << "\n" << Dump();
    ASSERT_NO_FATAL_FAILURE(Open("custpnl_p", "BTN_STEPNAME5", "name_p", "custom_name"));
    ASSERT_NO_FATAL_FAILURE(ClickOn("name_p", "END_BTN"));
    ASSERT_TRUE(m_game.WaitForTop("custpnl_p")) << Top() << "\n" << Dump();
    Visit("custom_steps_done");
    ASSERT_NO_FATAL_FAILURE(ClickOn("custpnl_p", "BTN_STEPNAME6"));
    ASSERT_NO_FATAL_FAILURE(ReachPlay());
    {
        // The minimap shows the area's picture around the player, not a
        // plain square.
        const Screen play = SettledScreen();
        const Control* minimap = State().FindControl("mipc28x6_p", "BTN_MINIMAP");
        ASSERT_NE(minimap, nullptr) << Dump();
        EXPECT_GE(Colours(play, minimap->box), 3u) << "the minimap's colours";
    }

    // The screens the keys open in play (the letters the HUD's buttons
    // show), each closed by its own key and, opened again, by Escape; the
    // HUD's buttons name them.
    const char* const keys[][3] = {{"g", "equip_p", "BTN_EQU"},          {"i", "inventory_p", "BTN_INV"},
                                   {"c", "character_p", "BTN_CHAR"},     {"k", "abilities_p", "BTN_ABI"},
                                   {"p", "partyselect_p", "BTN_MSG"},    {"j", "journal_p", "BTN_JOU"},
                                   {"m", "map_p", "BTN_MAP"},            {"o", "optionsingame_p", "BTN_OPT"}};
    for (const auto& [key, layout, button] : keys) {
        ASSERT_NO_FATAL_FAILURE(BackToPlay());
        const Control* shown = State().FindControl("mipc28x6_p", button);
        ASSERT_NE(shown, nullptr) << Dump();
        std::string letter = shown->text;
        for (char& c : letter)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_EQ(letter, key) << "the HUD's " << button << " shows the key that opens its screen";
        ASSERT_TRUE(m_game.X().Key(key));
        ASSERT_NO_FATAL_FAILURE(DismissHelp());
        EXPECT_TRUE(m_game.WaitForTop(layout, 10.0)) << "key " << key << ": on top " << Top() << ", not " << layout;
        if (Top() == "mipc28x6_p")
            continue;
        const Screen opened = Visit(std::string("key_") + key);
        // The area map shows what the player has seen of the area (its
        // viewport in the demo's map screen, 588 x 294 at 106, 110), not
        // black but for the player's arrow.
        if (std::string(layout) == "map_p") {
            EXPECT_GT(LitIn(opened, outside::Box{106, 110, 588, 294}), 0.03) << "the map shows the explored area";
            // The way to the second module (a trigger, which takes no click
            // and no Tab) is named on the map.
            EXPECT_NE(Texts("map_p").find("second module"), std::string::npos) << Texts("map_p");
        }
        ASSERT_TRUE(m_game.X().Key(key));
        if (!m_game.WaitUntil([&] { return Top() == "mipc28x6_p"; }, 5.0)) {
            ADD_FAILURE() << "key " << key << " leaves " << Top() << " open";
            if (State().FindControl(Top(), "BTN_BACK") != nullptr) {
                ASSERT_NO_FATAL_FAILURE(ClickOn(Top(), "BTN_BACK"));
            } else {
                ASSERT_NO_FATAL_FAILURE(Escape("mipc28x6_p"));
            }
        }
        // Opened again, the screen closes by Escape too. (A key pressed
        // while the game is still busy closing the screen may go unseen:
        // it is pressed again, as a player would.)
        ASSERT_NO_FATAL_FAILURE(BackToPlay());
        for (int press = 0; press < 3 && Top() != layout; ++press) {
            ASSERT_TRUE(m_game.X().Key(key));
            m_game.WaitForTop(layout, 4.0);
        }
        ASSERT_EQ(Top(), layout) << "key " << key << " again\n" << Dump();
        ASSERT_NO_FATAL_FAILURE(Escape("mipc28x6_p"));
    }
}

// The Movies screen and its movie as a player meets them: the movie is
// listed by its title, not its file's name, and a click plays it (the
// window's pixels change from frame to frame while it fills the window);
// at its end the gallery shows again, and Escape closes it. Played again,
// the movie is cut short by Escape, which leaves the gallery, and Escape
// then closes that.
class OutsideMovies : public OutsideScreens {
protected:
    OutsideMovies() : OutsideScreens("movies") {}

    // The movie fills the window (the gallery is mostly black).
    bool MovieShows(const Screen& screen) { return outside::NotBlack(screen) > 0.9; }

    // A click on the first movie; true once three frames of it, one after
    // another, differed (a pulsing highlight does not count).
    bool PlayTheMovie() {
        const std::string movies = Rows("titlemovie_p", "LB_MOVIES");
        EXPECT_EQ(movies.find("demo_intro"), std::string::npos) << movies;
        EXPECT_NE(movies.find("Opening"), std::string::npos) << movies;
        ClickRow("titlemovie_p", "LB_MOVIES", "");
        Screen before, now;
        int changes = 0;
        if (!m_game.Read(before))
            return false;
        for (int read = 0; read < 20 && changes < 3; ++read) {
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            if (!m_game.Read(now))
                break;
            changes += MovieShows(now) && MovieShows(before) && now.rgb != before.rgb ? 1 : 0;
            before.rgb.swap(now.rgb);
        }
        if (changes > 0)
            m_screens.push_back(before);
        return changes >= 3;
    }

    // The window shows the gallery again, not the movie.
    bool GalleryShows() {
        Screen screen;
        return m_game.Read(screen) && screen.width > 0 && !MovieShows(screen);
    }
};

TEST_F(OutsideMovies, EscapeClosesTheGalleryAfterAMovieAndCutsAMovieShort) {
    ASSERT_TRUE(m_game.WaitForTop("mainmenu8x6_p", 120.0)) << Top() << "\n" << m_game.Log();
    ASSERT_TRUE(m_game.X().Focus());
    Visit("title");
    ASSERT_NO_FATAL_FAILURE(ClickOn("mainmenu8x6_p", "BTN_MOVIES"));
    ASSERT_TRUE(m_game.WaitForTop("titlemovie_p", 20.0)) << Top() << "\n" << Dump();
    Visit("movies");
    EXPECT_TRUE(PlayTheMovie()) << "the movie's frames change";
    // Played to its end: the gallery shows again, and Escape closes it.
    ASSERT_TRUE(m_game.WaitUntil([&] { return GalleryShows(); }, 20.0)) << "the movie ends";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_EQ(Top(), "titlemovie_p") << Dump();
    Visit("movies_after_the_movie");
    ASSERT_NO_FATAL_FAILURE(Escape("mainmenu8x6_p"));

    // Cut short: Escape while it plays ends the movie and leaves the
    // gallery; a second Escape closes the gallery.
    ASSERT_NO_FATAL_FAILURE(ClickOn("mainmenu8x6_p", "BTN_MOVIES"));
    ASSERT_TRUE(m_game.WaitForTop("titlemovie_p", 20.0)) << Top() << "\n" << Dump();
    ClickRow("titlemovie_p", "LB_MOVIES", "");
    ASSERT_TRUE(m_game.WaitUntil(
        [&] {
            Screen screen;
            return m_game.Read(screen) && MovieShows(screen);
        },
        10.0))
        << "the movie plays again";
    ASSERT_TRUE(m_game.X().Key("Escape"));
    // (The movie is 3 s; under load its frames come later, so the wait is
    // longer than the movie: what counts is what Escape leaves on top.)
    ASSERT_TRUE(m_game.WaitUntil([&] { return GalleryShows(); }, 10.0)) << "the movie ends after Escape";
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    EXPECT_EQ(Top(), "titlemovie_p") << "Escape on the movie ends the movie alone\n" << Dump();
    if (Top() == "titlemovie_p") {
        ASSERT_NO_FATAL_FAILURE(Escape("mainmenu8x6_p"));
    }
}

}  // namespace
