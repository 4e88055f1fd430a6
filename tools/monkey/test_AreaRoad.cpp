// The soak's road into the area, on a stand-in game: screens of one
// button or list row each way, changed by a click at its centre once the
// pointer is seen there, written as the game writes its GUI state file.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "AreaRoad.h"

namespace {

struct Way {
    const char* tag;
    // The screen the click leads to; a key's way has the key's name as
    // its tag.
    const char* to;
    // A list's row (its text) rather than a button.
    const char* row = nullptr;
};

// The screens of a new game, a save and a load as the demo's are laid out,
// each with the panels under it (the HUD under the in-game menus).
struct Screen {
    std::vector<const char*> under;
    std::vector<Way> ways;
};

class StandInGame {
public:
    StandInGame() {
        m_screens["mainmenu8x6_p"] = {{}, {{"BTN_NEWGAME", "classsel_p"}, {"BTN_LOADGAME", "saveload_p#load"}}};
        m_screens["classsel_p"] = {{}, {{"BTN_SEL4", "qorcpnl_p"}}};
        m_screens["qorcpnl_p"] = {{}, {{"QUICK_CHAR_BTN", "quickpnl_p#1"}}};
        m_screens["quickpnl_p#1"] = {{}, {{"BTN_STEPNAME1", "portcust_p"}}};
        m_screens["portcust_p"] = {{}, {{"BTN_ACCEPT", "quickpnl_p#2"}}};
        m_screens["quickpnl_p#2"] = {{}, {{"BTN_STEPNAME2", "name_p"}}};
        m_screens["name_p"] = {{}, {{"BTN_RANDOM", "name_p"}, {"END_BTN", "quickpnl_p#3"}}};
        m_screens["quickpnl_p#3"] = {{}, {{"BTN_STEPNAME3", "loadscreen_p"}}};
        m_screens["mipc28x6_p"] = {{}, {{"BTN_OPT", "optionsingame_p"}, {"Escape", "optionsingame_p"}}};
        m_screens["optionsingame_p"] = {{"mipc28x6_p"},
                                        {{"BTN_SAVEGAME", "saveload_p#save"}, {"BTN_QUIT", "quit?"}, {"Escape", "mipc28x6_p"}}};
        m_screens["quit?"] = {{"mipc28x6_p"}, {{"BTN_OK", "mainmenu8x6_p"}}};
        // The game's menu as a stray Escape brings it over the area, the
        // HUD hidden under it.
        m_screens["optionsingame_p#bare"] = {{}, {{"Escape", "mipc28x6_p"}}};
        m_screens["race_p"] = {{}, {}};
        m_screens["saveload_p#save"] = {{"mipc28x6_p"},
                                        {{"LB_GAMES", "saveload_p#save", "New save"}, {"BTN_SAVELOAD", "savename_p"}}};
        m_screens["savename_p"] = {{"mipc28x6_p"}, {{"BTN_OK", "optionsingame_p"}}};
        m_screens["saveload_p#load"] = {{}, {{"LB_GAMES", "saveload_p#load", "soak 12:00"},
                                             {"BTN_SAVELOAD", "loadscreen_p"}}};
        m_screens["loadscreen_p"] = {{"mipc28x6_p"}, {}};
        m_screens["confirm_p"] = {{}, {{"BTN_OK", ""}}};
    }
    // The layout of a screen's name.
    static std::string Layout(const std::string& screen) {
        return screen == "quit?" || screen.compare(0, 4, "box:") == 0 ? "confirm_p" : screen.substr(0, screen.find('#'));
    }
    std::string Text() const {
        std::string text = "gui 800 600 gamma 1.0000 mouse " + std::to_string(m_nMouseX) + " " +
                           std::to_string(m_nMouseY) + "\n";
        const Screen& screen = m_screens.at(m_sShown);
        for (const char* under : screen.under)
            text += std::string("panel ") + under + " 0 0 800 600 flags 44\n";
        text += "panel " + Layout(m_sShown) + " 0 0 800 600 flags 44" + (Layout(m_sShown) == "confirm_p" ? " modal" : "") +
                "\n";
        int id = 1;
        for (const Way& way : screen.ways) {
            const int top = 40 * id;
            const bool hidden = hideMenuBar && std::string(way.tag) == "BTN_OPT";
            text += "  " + std::to_string(id) + " " + way.tag + " 100 " + std::to_string(top) + " 200 30 v" +
                    (hidden ? "0" : "1") + " e1 a0 ''\n";
            if (way.row != nullptr)
                text += "    row " + std::to_string(id) + " 0 " + std::to_string(top) + " 200 10 '" + way.row + "'\n";
            ++id;
        }
        if (m_sShown == "mipc28x6_p" && levelUp)
            text += "  90 LBL_LEVELUP1 700 500 20 20 v1 e1 a0 ''\n";
        // The area's objects in play, the race's own in the race.
        const bool inTheArea = m_sShown == "mipc28x6_p" || m_sShown == "pause_p";
        if (inTheArea || m_sShown == "race_p") {
            text += "object creature 400 400 1 0 player\n";
            for (size_t i = 0; inTheArea && i < objects.size(); ++i)
                text += "object creature " + std::to_string(300 + 40 * static_cast<int>(i)) + " 200 1 " +
                        (static_cast<int>(i) == target ? "1 " : "0 ") + objects[i] + "\n";
        }
        return text;
    }
    outside::GuiState State() const {
        outside::GuiState state;
        EXPECT_TRUE(state.Parse(Text())) << Text();
        return state;
    }
    // A move of the road, as the game would take it: a click at a way's
    // centre (a row's, for a list) while the GUI saw the pointer there.
    void Take(const RoadMove& move) {
        if (move.kind == RoadMove::kPoint) {
            m_nMouseX = move.x;
            m_nMouseY = move.y;
        }
        if (move.kind == RoadMove::kKey)
            typed += move.key.size() == 1 ? move.key : std::string();
        if (TakeInPlay(move))
            return;
        const Screen& screen = m_screens.at(m_sShown);
        int id = 1;
        for (const Way& way : screen.ways) {
            const int top = 40 * id++;
            const bool button = move.x == 200 && move.y == top + 15;
            const bool row = way.row != nullptr && move.x == 100 && move.y == top + 5;
            const bool clicked = move.kind == RoadMove::kClick && move.x == m_nMouseX && move.y == m_nMouseY &&
                                 (way.row != nullptr ? row : button);
            if ((clicked && !m_bDeaf) || (move.kind == RoadMove::kKey && move.key == way.tag)) {
                clicks.push_back(Layout(m_sShown) + " " + way.tag);
                Show(*way.to != '\0' ? way.to : m_sBehindBox.c_str());
                return;
            }
        }
    }
    void Show(const std::string& screen, const std::string& after = "mipc28x6_p") {
        m_sShown = screen;
        m_sAfterLoad = after;
        if (screen == "loadscreen_p")
            m_nLoading = 3;
    }
    // The keys of play and the race's steering: the next target, the use
    // of it (two attacks fell the raider and bring the level-up's mark;
    // the gate's use loads the race), the clicks that run the lap.
    bool TakeInPlay(const RoadMove& move) {
        const bool key = move.kind == RoadMove::kKey;
        if (m_sShown == "race_p") {
            if (move.kind == RoadMove::kClick && ++laps == 2)
                Show("loadscreen_p");
            return true;
        }
        if (m_sShown != "mipc28x6_p" || !key || (move.key != "Tab" && move.key != "Return"))
            return false;
        keys.push_back(move.key);
        if (move.key == "Tab") {
            target = objects.empty() ? -1 : (target + 1) % static_cast<int>(objects.size());
            return true;
        }
        if (target < 0)
            return true;
        if (objects[target] == "demo_raider" && ++attacks == 2) {
            objects.erase(objects.begin() + target);
            target = -1;
            levelUp = true;
        } else if (objects[target] == "racegate01") {
            Show("loadscreen_p", "race_p");
        }
        return true;
    }
    // A box over the screen, put away by its OK.
    void ShowBox() {
        m_sBehindBox = m_sShown;
        m_sShown = "confirm_p";
    }
    // One more call of the road: the load screen ends after a few.
    void Tick() {
        if (m_nLoading > 0 && --m_nLoading == 0)
            m_sShown = m_sAfterLoad;
    }
    const std::string& Shown() const { return m_sShown; }
    // The way of the screen's control leads elsewhere.
    void Lead(const std::string& screen, const char* tag, const char* to) {
        for (Way& way : m_screens[screen].ways)
            if (std::string(way.tag) == tag)
                way.to = to;
    }
    // A message box of the words, put away by its OK to the screen.
    void AddBox(const std::string& name, const char* words, const char* to) {
        m_screens[name] = {{}, {{"LB_MESSAGE", "", words}, {"BTN_OK", to}}};
    }
    void DeleteSave() { m_screens["saveload_p#load"].ways[0].row = "Empty"; }
    // The title's load screen lists the save of the row's text.
    void ListSave(const char* row) { m_screens["saveload_p#load"].ways[0].row = row; }

    std::vector<std::string> clicks;
    std::string typed;
    // Play: the area's tagged objects and the target among them, the keys
    // pressed in play, the attacks made, the race's clicks.
    std::vector<std::string> objects = {"demo_guard", "demo_raider", "racegate01"};
    std::vector<std::string> keys;
    int target = -1, attacks = 0, laps = 0;
    bool levelUp = false;
    // Clicks go unheeded (a screen still fading in).
    bool m_bDeaf = false;
    // The HUD's menu bar hidden: its menu button is not shown.
    bool hideMenuBar = false;

private:
    std::map<std::string, Screen> m_screens;
    std::string m_sShown = "mainmenu8x6_p", m_sBehindBox, m_sAfterLoad = "mipc28x6_p";
    int m_nMouseX = 0, m_nMouseY = 0, m_nLoading = 0;
};

// Runs the road on the game, a move every half second, until it ends or
// the time is up; its last move.
RoadMove Walk(AreaRoad& road, StandInGame& game, double& now, double until,
              void (*during)(StandInGame&, double) = nullptr) {
    RoadMove move;
    for (; now < until && road.Active(); now += 0.5) {
        if (during != nullptr)
            during(game, now);
        move = road.Next(game.State(), now);
        game.Take(move);
        game.Tick();
    }
    return move;
}

TEST(AreaRoad, ANewCharacterIntoTheAreaThenItsSaveThenTheSaveLoaded) {
    StandInGame game;
    AreaRoad road;
    double now = 0.0;
    road.Begin(now);
    EXPECT_EQ(Walk(road, game, now, 600.0).kind, RoadMove::kArrived);
    const std::vector<std::string> made = {
        "mainmenu8x6_p BTN_NEWGAME",    "classsel_p BTN_SEL4",        "qorcpnl_p QUICK_CHAR_BTN",
        "quickpnl_p BTN_STEPNAME1",     "portcust_p BTN_ACCEPT",      "quickpnl_p BTN_STEPNAME2",
        "name_p BTN_RANDOM",            "name_p END_BTN",             "quickpnl_p BTN_STEPNAME3",
        "mipc28x6_p BTN_OPT",           "optionsingame_p BTN_SAVEGAME", "saveload_p LB_GAMES",
        "saveload_p BTN_SAVELOAD",      "savename_p BTN_OK",          "optionsingame_p Escape"};
    EXPECT_EQ(game.clicks, made);
    EXPECT_EQ(game.typed, "soak");
    EXPECT_TRUE(road.Saved());
    EXPECT_EQ(game.Shown(), "mipc28x6_p");

    // The next time from the title: the save is loaded.
    game.Show("mainmenu8x6_p");
    game.clicks.clear();
    road.Begin(now);
    EXPECT_EQ(Walk(road, game, now, now + 600.0).kind, RoadMove::kArrived);
    const std::vector<std::string> loaded = {"mainmenu8x6_p BTN_LOADGAME", "saveload_p LB_GAMES",
                                             "saveload_p BTN_SAVELOAD"};
    EXPECT_EQ(game.clicks, loaded);
    EXPECT_EQ(game.Shown(), "mipc28x6_p");

    // The save deleted: the load screen lists no "soak"; the road gives
    // up within seconds (the monkey plays on) and the next one makes a new
    // character.
    game.Show("mainmenu8x6_p");
    game.DeleteSave();
    road.Begin(now);
    const double start = now;
    EXPECT_EQ(Walk(road, game, now, now + 600.0).kind, RoadMove::kGaveUp);
    EXPECT_LT(now - start, 30.0);
    EXPECT_FALSE(road.Saved());
    game.Show("mainmenu8x6_p");
    game.clicks.clear();
    road.Begin(now);
    EXPECT_EQ(Walk(road, game, now, now + 600.0).kind, RoadMove::kArrived);
    ASSERT_FALSE(game.clicks.empty());
    EXPECT_EQ(game.clicks.front(), "mainmenu8x6_p BTN_NEWGAME");
}

TEST(AreaRoad, OnItsWayItPutsBoxesAwayMakesUnheededClicksAgainAndGivesUpWhereStuck) {
    struct Case {
        const char* name;
        void (*during)(StandInGame&, double);
        RoadMove::Kind end;
        const char* shown;
    };
    const Case cases[] = {
        // The help over the class screen the first time it shows.
        {"help_box",
         [](StandInGame& game, double) {
             static bool shown = false;
             if (game.Shown() == "classsel_p" && !shown) {
                 shown = true;
                 game.ShowBox();
             }
         },
         RoadMove::kArrived, "mipc28x6_p"},
        // The portrait screen takes no click for its first 20 seconds.
        {"unheeded_click", [](StandInGame& game, double now) { game.m_bDeaf = game.Shown() == "portcust_p" && now < 20.0; },
         RoadMove::kArrived, "mipc28x6_p"},
        // The class screen never takes a click.
        {"stuck", [](StandInGame& game, double) { game.m_bDeaf = game.Shown() == "classsel_p"; }, RoadMove::kGaveUp,
         "classsel_p"},
    };
    for (const Case& c : cases) {
        StandInGame game;
        AreaRoad road;
        double now = 0.0;
        road.Begin(now);
        EXPECT_EQ(Walk(road, game, now, 1200.0, c.during).kind, c.end) << c.name;
        EXPECT_EQ(game.Shown(), c.shown) << c.name;
        EXPECT_FALSE(road.Active()) << c.name;
    }
}

// The player's tour on the stand-in: the new character, the raider
// targeted by the next-target key (the game's menu that comes up on the
// way put away) and attacked until it falls, the gate
// targeted and used, the race steered until it ends back in the area, the
// save of the tour's name, the quit to the title (its question answered)
// and that save's load; then from play the quit alone, and the next tour's
// save a name of its own.
TEST(AreaRoad, ThePlayersTourFightsRacesSavesQuitsAndLoadsThatSave) {
    StandInGame game;
    game.ListSave("soakaa 12:00");
    AreaRoad road;
    double now = 0.0;
    road.BeginTour(now);
    EXPECT_EQ(road.SaveName(), "soakaa");
    EXPECT_EQ(road.LoadName(), "soakaa");
    std::vector<std::string> notes;
    RoadMove move;
    bool menu = false;
    for (; now < 1200.0 && road.Active(); now += 0.5) {
        // At the fight's first key the game's menu comes up (the fight
        // puts it away and goes on).
        if (!game.keys.empty() && !menu) {
            menu = true;
            game.Show("optionsingame_p#bare");
        }
        move = road.Next(game.State(), now);
        if (!move.note.empty())
            notes.push_back(move.note);
        game.Take(move);
        game.Tick();
    }
    EXPECT_EQ(move.kind, RoadMove::kArrived);
    const std::vector<std::string> legs = {"the raider fell", "the race run and back", "saved as soakaa",
                                           "quit to the title", "loaded the save soakaa"};
    EXPECT_EQ(notes, legs);
    EXPECT_TRUE(game.levelUp);
    EXPECT_EQ(game.attacks, 2);
    EXPECT_EQ(game.laps, 2);
    EXPECT_EQ(game.typed, "soakaa");
    EXPECT_EQ(game.Shown(), "mipc28x6_p");
    const std::vector<std::string> quitAndLoad = {"optionsingame_p BTN_QUIT", "confirm_p BTN_OK",
                                                  "mainmenu8x6_p BTN_LOADGAME", "saveload_p LB_GAMES",
                                                  "saveload_p BTN_SAVELOAD"};
    ASSERT_GE(game.clicks.size(), quitAndLoad.size());
    EXPECT_EQ(std::vector<std::string>(game.clicks.end() - static_cast<long>(quitAndLoad.size()), game.clicks.end()),
              quitAndLoad);

    game.clicks.clear();
    road.BeginQuit(now);
    EXPECT_EQ(Walk(road, game, now, now + 600.0).kind, RoadMove::kArrived);
    EXPECT_EQ(game.Shown(), "mainmenu8x6_p");
    const std::vector<std::string> quit = {"mipc28x6_p BTN_OPT", "optionsingame_p BTN_QUIT", "confirm_p BTN_OK"};
    EXPECT_EQ(game.clicks, quit);
    road.BeginTour(now);
    EXPECT_EQ(road.SaveName(), "soakab");
    // Every second tour loads the race's autosave from the title.
    EXPECT_EQ(road.LoadName(), "Autosave");
}

// With the HUD's menu bar hidden the game's menu is reached by Escape, for
// the save as for the quit.
TEST(AreaRoad, WithTheMenuBarHiddenTheGamesMenuComesByEscape) {
    StandInGame game;
    game.hideMenuBar = true;
    AreaRoad road;
    double now = 0.0;
    road.Begin(now);
    EXPECT_EQ(Walk(road, game, now, 600.0).kind, RoadMove::kArrived);
    ASSERT_GE(game.clicks.size(), 6u);
    const std::vector<std::string> save(game.clicks.end() - 6, game.clicks.end());
    const std::vector<std::string> expected = {"mipc28x6_p Escape",      "optionsingame_p BTN_SAVEGAME",
                                               "saveload_p LB_GAMES",    "saveload_p BTN_SAVELOAD",
                                               "savename_p BTN_OK",      "optionsingame_p Escape"};
    EXPECT_EQ(save, expected);
    EXPECT_TRUE(road.Saved());

    game.clicks.clear();
    road.BeginQuit(now);
    EXPECT_EQ(Walk(road, game, now, now + 600.0).kind, RoadMove::kArrived);
    const std::vector<std::string> quit = {"mipc28x6_p Escape", "optionsingame_p BTN_QUIT", "confirm_p BTN_OK"};
    EXPECT_EQ(game.clicks, quit);
}

// A save that is not made: a box on the save screen that refuses it (too
// many saves in the cloud), a box after the name's OK that says it failed,
// or the save screen that stays after the name's OK. The road gives up the
// leg within seconds with what the game said, instead of asking again, and
// the save is not taken as made.
TEST(AreaRoad, ASaveNotMadeEndsTheLegWithWhatTheGameSaid) {
    const struct {
        const char* name;
        const char* screen;
        const char* tag;
        const char* to;
        const char* note;
    } cases[] = {
        {"refused", "saveload_p#save", "BTN_SAVELOAD", "box:refused", "the save was refused: Too many saves"},
        {"failed", "savename_p", "BTN_OK", "box:failed", "the save failed: Not saved"},
        {"stayed", "savename_p", "BTN_OK", "saveload_p#save", "the save screen stayed after the name's OK"},
    };
    for (const auto& c : cases) {
        StandInGame game;
        game.AddBox("box:refused", "Too many saves", "saveload_p#save");
        game.AddBox("box:failed", "Not saved", "optionsingame_p");
        game.Lead(c.screen, c.tag, c.to);
        AreaRoad road;
        double now = 0.0;
        road.Begin(now);
        RoadMove move;
        double saving = -1.0;
        for (; now < 1200.0 && road.Active(); now += 0.5) {
            if (saving < 0.0 && game.Shown() == "saveload_p#save")
                saving = now;
            move = road.Next(game.State(), now);
            game.Take(move);
            game.Tick();
        }
        EXPECT_EQ(move.kind, RoadMove::kGaveUp) << c.name;
        EXPECT_EQ(move.note, c.note) << c.name;
        EXPECT_LT(now - saving, 30.0) << c.name;
        EXPECT_FALSE(road.Saved()) << c.name;
    }
}

}  // namespace
