// Two games in one process, as a player plays them (scripts/play, input
// through the X server): a new character by the quick path with a random
// name, into the demo area; there the screens' keys (I opens the inventory
// and closes it again, Escape opens the game's menu and backs out of it
// and of the inventory); the messages read; the quit to the title; then a
// new game with another class, whose messages must show nothing of the
// first game (each line once, no more lines than the first game had at the
// same point; its journal a new game's); then the first game's save, saved
// before the quit, loaded from the second game's load screen: its
// messages each once, as they were saved.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "OutsideMoves.h"

namespace {

using outside::OutsideGame;
using outside::OutsideMoves;

class OutsideSecondGame : public ::testing::Test {
protected:
    void SetUp() override {
        m_start = std::chrono::steady_clock::now();
        ASSERT_EQ(m_game.Start(QEL_PLAY_SCRIPT, QEL_BUILD_DIR), "");
    }
    void TearDown() override {
        std::printf("the two games took %.1f s\n",
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count());
        if (HasFailure())
            std::printf("the game's folder: %s\nits output:\n%s\n", m_game.Folder().c_str(), m_game.Log().c_str());
        else
            m_game.RemoveFolder();
    }

    // A new character of the class button by the quick path, its name the
    // name screen's Random one, into the demo area.
    void NewGame(const char* classButton) {
        ASSERT_NO_FATAL_FAILURE(m_player.ClickOn("mainmenu8x6_p", "BTN_NEWGAME"));
        ASSERT_NO_FATAL_FAILURE(m_player.ClickOn("classsel_p", classButton));
        ASSERT_NO_FATAL_FAILURE(m_player.ClickOn("qorcpnl_p", "QUICK_CHAR_BTN"));
        ASSERT_NO_FATAL_FAILURE(m_player.ClickOn("quickpnl_p", "BTN_STEPNAME1"));
        ASSERT_NO_FATAL_FAILURE(m_player.ClickOn("portcust_p", "BTN_ACCEPT"));
        ASSERT_NO_FATAL_FAILURE(m_player.ClickOn("quickpnl_p", "BTN_STEPNAME2"));
        for (int i = 0; i < 5; ++i) {
            ASSERT_NO_FATAL_FAILURE(m_player.ClickOn("name_p", "BTN_RANDOM"));
            std::string name;
            EXPECT_TRUE(m_game.WaitUntil(
                [&] {
                    const outside::Control* box = m_player.State().FindControl("name_p", "NAME_BOX_EDIT");
                    name = box != nullptr ? box->text : std::string();
                    return !name.empty();
                },
                5.0));
            const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
            EXPECT_TRUE(!name.empty() && letter(name.front()) && letter(name.back())) << "random name '" << name << "'";
        }
        ASSERT_NO_FATAL_FAILURE(m_player.ClickOn("name_p", "END_BTN"));
        ASSERT_NO_FATAL_FAILURE(m_player.ClickOn("quickpnl_p", "BTN_STEPNAME3"));
        ASSERT_NO_FATAL_FAILURE(m_player.ReachTheArea());
        // The module's first journal entry brings the status summary.
        if (m_game.WaitForTop("statussummary_p", 20.0)) {
            ASSERT_NO_FATAL_FAILURE(m_player.ClickOn("statussummary_p", "BTN_OK"));
        }
        ASSERT_TRUE(m_game.WaitUntil([&] { return m_player.Top() != "statussummary_p"; }, 10.0));
        ASSERT_NO_FATAL_FAILURE(m_player.LeaveThePause(3.0));
    }

    // A key pressed until the panel is on top (the first press may go to
    // the help a screen shows the first time).
    void KeyTo(const char* key, const std::string& layout) {
        ASSERT_TRUE(m_game.X().Key(key));
        m_player.DismissHelp();
        ASSERT_TRUE(m_game.WaitForTop(layout, 10.0)) << key << ": on top " << m_player.Top() << ", not " << layout
                                                     << "\n"
                                                     << m_player.Dump();
    }

    // The keys of the screens, in play.
    void ScreensByKeys() {
        ASSERT_NO_FATAL_FAILURE(KeyTo("i", "inventory_p"));
        ASSERT_NO_FATAL_FAILURE(KeyTo("i", "mipc28x6_p"));
        ASSERT_NO_FATAL_FAILURE(KeyTo("i", "inventory_p"));
        ASSERT_NO_FATAL_FAILURE(KeyTo("Escape", "mipc28x6_p"));
        ASSERT_NO_FATAL_FAILURE(KeyTo("Escape", "optionsingame_p"));
        ASSERT_NO_FATAL_FAILURE(KeyTo("Escape", "mipc28x6_p"));
    }

    // The feedback lines the messages screen's lists show (opened
    // from the journal, closed again by Escape); the journal's rows go to
    // journal when given.
    std::vector<std::string> Messages(std::string* journal = nullptr) {
        std::vector<std::string> lines;
        EXPECT_NO_FATAL_FAILURE(m_player.ClickOn("mipc28x6_p", "BTN_JOU"));
        m_player.DismissHelp();
        EXPECT_TRUE(m_game.WaitForTop("journal_p", 20.0)) << m_player.Dump();
        if (journal != nullptr) {
            journal->clear();
            if (const outside::Control* list = m_player.State().FindControl("journal_p", "LB_ITEMS"))
                for (const outside::Control& row : list->rows)
                    *journal += row.text + "\n";
        }
        EXPECT_NO_FATAL_FAILURE(m_player.ClickOn("journal_p", "BTN_MESSAGES"));
        m_player.DismissHelp();
        EXPECT_TRUE(m_game.WaitForTop("messages_p", 20.0)) << m_player.Dump();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        if (const outside::Panel* panel = m_player.State().Find("messages_p"))
            // Every list's rows (the feedback's too, behind the one shown).
            for (const outside::Control& list : panel->controls)
                if (list.isList)
                    for (const outside::Control& row : list.rows)
                        if (!row.text.empty())
                            lines.push_back(row.text);
        // Back to the journal, then to play.
        for (int i = 0; i < 3 && m_player.Top() != "mipc28x6_p"; ++i) {
            EXPECT_TRUE(m_game.X().Key("Escape"));
            m_game.WaitUntil([&] { return m_player.Top() != "messages_p" && m_player.Top() != "journal_p"; }, 3.0);
        }
        EXPECT_EQ(m_player.Top(), "mipc28x6_p") << m_player.Dump();
        return lines;
    }

    // From play: the options' save screen, its new slot, the name typed,
    // OK; back in play once the save is written.
    void SaveAs(const std::string& name) {
        ASSERT_NO_FATAL_FAILURE(m_player.ClickOn("mipc28x6_p", "BTN_OPT"));
        m_player.DismissHelp();
        ASSERT_NO_FATAL_FAILURE(m_player.ClickOn("optionsingame_p", "BTN_SAVEGAME"));
        ASSERT_TRUE(m_game.WaitForTop("saveload_p", 20.0)) << m_player.Dump();
        ASSERT_NO_FATAL_FAILURE(m_player.ClickRow("saveload_p", "LB_GAMES", ""));
        ASSERT_NO_FATAL_FAILURE(m_player.ClickOn("saveload_p", "BTN_SAVELOAD"));
        ASSERT_TRUE(m_game.WaitForTop("savename_p", 20.0)) << m_player.Dump();
        ASSERT_NO_FATAL_FAILURE(m_player.Type(name));
        ASSERT_NO_FATAL_FAILURE(m_player.ClickOn("savename_p", "BTN_OK"));
        ASSERT_TRUE(m_game.WaitForTop("optionsingame_p", 60.0)) << m_player.Dump();
        ASSERT_TRUE(m_game.X().Key("Escape"));
        ASSERT_TRUE(m_game.WaitForTop("mipc28x6_p", 20.0)) << m_player.Dump();
    }

    OutsideGame m_game;
    OutsideMoves m_player{m_game};
    std::chrono::steady_clock::time_point m_start;
};

TEST_F(OutsideSecondGame, ASecondGameShowsNothingOfTheFirst) {
    ASSERT_NO_FATAL_FAILURE(m_player.ReachTheTitle());
    ASSERT_NO_FATAL_FAILURE(NewGame("BTN_SEL4"));
    ASSERT_NO_FATAL_FAILURE(ScreensByKeys());
    std::string firstJournal;
    const std::vector<std::string> first = Messages(&firstJournal);
    std::printf("the first game's messages: %zu\n", first.size());
    EXPECT_FALSE(first.empty()) << "the start of a game tells its gains";
    for (const std::string& line : first)
        std::printf("  %s\n", line.c_str());

    ASSERT_NO_FATAL_FAILURE(SaveAs("one"));

    // The quit to the title.
    ASSERT_NO_FATAL_FAILURE(m_player.ClickOn("mipc28x6_p", "BTN_OPT"));
    m_player.DismissHelp();
    ASSERT_NO_FATAL_FAILURE(m_player.ClickOn("optionsingame_p", "BTN_QUIT"));
    ASSERT_NO_FATAL_FAILURE(m_player.ClickOn("confirm_p", "BTN_OK"));
    ASSERT_TRUE(m_game.WaitForTop("mainmenu8x6_p", 60.0)) << m_player.Dump();

    // Another class, another game.
    ASSERT_NO_FATAL_FAILURE(NewGame("BTN_SEL1"));
    std::string secondJournal;
    const std::vector<std::string> second = Messages(&secondJournal);
    std::printf("the second game's messages: %zu\n", second.size());
    std::map<std::string, int> seen;
    for (const std::string& line : second)
        EXPECT_EQ(++seen[line], 1) << "shown twice: " << line;
    EXPECT_LE(second.size(), first.size()) << "the second game shows the first game's lines";
    EXPECT_EQ(secondJournal, firstJournal) << "a new game's journal";

    // The first game's save, loaded from the second game's load screen
    // (which opens on it): its messages, each once.
    ASSERT_NO_FATAL_FAILURE(m_player.ClickOn("mipc28x6_p", "BTN_OPT"));
    m_player.DismissHelp();
    ASSERT_NO_FATAL_FAILURE(m_player.ClickOn("optionsingame_p", "BTN_LOADGAME"));
    ASSERT_TRUE(m_game.WaitForTop("saveload_p", 20.0)) << m_player.Dump();
    ASSERT_NO_FATAL_FAILURE(m_player.ClickRow("saveload_p", "LB_GAMES", "one"));
    ASSERT_NO_FATAL_FAILURE(m_player.ClickOn("saveload_p", "BTN_SAVELOAD"));
    if (m_game.WaitForTop("confirm_p", 10.0)) {
        ASSERT_NO_FATAL_FAILURE(m_player.ClickOn("confirm_p", "BTN_OK"));
    }
    ASSERT_NO_FATAL_FAILURE(m_player.ReachTheArea());
    std::string loadedJournal;
    const std::vector<std::string> loaded = Messages(&loadedJournal);
    std::printf("the loaded game's messages: %zu\n", loaded.size());
    std::map<std::string, int> once;
    for (const std::string& line : loaded)
        EXPECT_EQ(++once[line], 1) << "shown twice after the load: " << line;
    EXPECT_EQ(loaded, first) << "the saved game's lines";
    EXPECT_EQ(loadedJournal, firstJournal);
}

}  // namespace
