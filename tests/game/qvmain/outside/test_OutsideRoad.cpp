// The game program as a player starts it (scripts/play: its own process,
// the demo data, a fresh user folder, default settings), on an X server of
// its own, driven and read only from outside: XTest input at the centres
// of the controls the game's GUI state file names, the window's pixels
// read back from the X server, its sound from a wave file. The road goes
// from the program's entry (the legal screen, the title menu and its music,
// the settings the quality table gives) through a new character into the
// demo area; there, clicking the area's objects where the state file puts
// them, through the door, the locker's datapad, the guard's word, the fight
// with the raider, the store, the card game and the race; then every screen
// the top menu opens (and the messages, from the journal), the options of
// play, a save, the quit to the title, the save loaded again, to the
// window's close and the program's exit code. Each screen it passes is
// checked for readability (LayoutCheck) and kept as a PNG beside the test's
// build files, with a contact sheet of them all (copied to docs/screens/
// when QEL_UPDATE_SCREENS names the source tree).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>
#include <tuple>

#include "ContactSheet.h"
#include "DemoModule.h"
#include "LayoutCheck.h"
#include "OutsideGame.h"
#include "OutsidePlayer.h"

namespace {

using outside::Box;
using outside::Control;
using outside::GuiState;
using outside::OutsideGame;
using outside::Screen;
using outside::At;
using outside::Near;
using outside::NotBlack;
using outside::OnScreen;

// The key map's pause action.
constexpr int kPauseAction = 224;
// The key map's action on the target (its first default action).
constexpr int kUseTargetAction = 239;
// The key map's action that steps the target through the objects near by.
constexpr int kNextTargetAction = 205;

// The creatures' violet, or the player's own pink (bluer than the red the
// player's glow casts on the floor around it).
bool IsFigure(const uint8_t* p) {
    const bool violet = p[2] > p[0] + 20 && p[0] > p[1] + 20 && p[2] > 120;
    const bool pink = p[0] > p[1] + 40 && p[2] > p[1] + 20 && p[2] > 150;
    return violet || pink;
}

bool IsGrass(const uint8_t* p) {
    return p[1] > p[0] + 30 && p[1] > p[2] + 30;
}

// A figure as the screen shows it: its pixels in the box under and
// around an object's point (those nearer to it than to the points of the
// other figures in view, which may stand close by), the box that holds
// them, and the grass's green pixels in front of it in the upper half of
// that box (between its leftmost and rightmost pixels on a row), where
// blades a quarter of the figure's height cannot reach.
struct Figure {
    int pixels = 0, left = 0, top = 0, right = -1, bottom = -1, grassAbove = 0;
};

Figure FigureAt(const Screen& screen, int x, int y, const std::vector<std::pair<int, int>>& figures) {
    Figure f;
    f.left = screen.width;
    f.top = screen.height;
    const auto distance = [](int u, int v, int px, int py) { return (u - px) * (u - px) + (v - py) * (v - py); };
    const auto own = [&](int u, int v) {
        for (const auto& [px, py] : figures)
            if ((px != x || py != y) && distance(u, v, px, py) < distance(u, v, x, y))
                return false;
        return true;
    };
    for (int v = std::max(y - 40, 0); v < std::min(y + 80, screen.height); ++v)
        for (int u = std::max(x - 40, 0); u < std::min(x + 40, screen.width); ++u)
            if (IsFigure(At(screen, u, v)) && own(u, v)) {
                ++f.pixels;
                f.left = std::min(f.left, u);
                f.right = std::max(f.right, u);
                f.top = std::min(f.top, v);
                f.bottom = std::max(f.bottom, v);
            }
    const int limit = f.top + (f.bottom - f.top + 1) / 2;
    for (int v = f.top; v < limit; ++v) {
        int first = -1, last = -1;
        for (int u = f.left; u <= f.right; ++u)
            if (IsFigure(At(screen, u, v)) && own(u, v)) {
                first = first < 0 ? u : first;
                last = u;
            }
        for (int u = first; first >= 0 && u <= last; ++u)
            f.grassAbove += IsGrass(At(screen, u, v)) ? 1 : 0;
    }
    return f;
}

// The pixels of the race's vehicle (its orange, about 201, 117, 31, told
// from the demo area's red doors, about 214, 89, 66) in the view's middle.
int VehiclePixels(const Screen& screen) {
    int found = 0;
    for (int y = screen.height / 10; y < screen.height * 8 / 10; y += 4)
        for (int x = screen.width / 8; x < screen.width * 3 / 4; x += 4) {
            const uint8_t* p = At(screen, x, y);
            found += p[0] >= 200 && p[1] >= 100 && p[1] <= 170 && p[2] <= 50 ? 1 : 0;
        }
    return found;
}

class OutsideRoad : public outside::OutsidePlayer {
protected:
    OutsideRoad() : OutsidePlayer("road") {}

    // The demo area shows: most samples of the band across the middle of
    // the window are not black.
    bool AreaDrawn() {
        Screen screen;
        if (!m_game.Read(screen))
            return false;
        int drawn = 0, samples = 0;
        for (int x = 8; x < screen.width; x += 16) {
            for (int y = screen.height / 3; y < 2 * screen.height / 3; y += 24) {
                const uint8_t* p = At(screen, x, y);
                drawn += p[0] + p[1] + p[2] > 12 ? 1 : 0;
                ++samples;
            }
        }
        return drawn * 2 > samples;
    }

    // Play in the demo area after a load: the HUD over the area view. The
    // raider in the room is sighted as the fade-in ends and the game pauses
    // on it: the pause key lets it go on.
    void ReachTheArea(const std::string& visit, bool firstView = false) {
        ASSERT_TRUE(m_game.WaitUntil([&] { return State().Shown("mipc28x6_p") && !State().Shown("loadscreen_p"); },
                                     240.0))
            << Top() << "\n" << Dump();
        ASSERT_NO_FATAL_FAILURE(DismissHelp());
        EXPECT_TRUE(m_game.WaitUntil([&] { return AreaDrawn(); }, 30.0)) << "the area view stays black";
        m_game.WaitForTop("pause_p", 5.0);
        const Screen first = Visit(visit);
        if (firstView) {
            ASSERT_NO_FATAL_FAILURE(FiguresInView(first));
        }
        ASSERT_NO_FATAL_FAILURE(GoOnIfPaused());
    }

    // The figures in the first view, 0.6 m tall, stand clear of the grass
    // around them: the player's is drawn, and no blade reaches into the
    // upper half of any creature's figure the view shows.
    void FiguresInView(const Screen& first) {
        const GuiState state = State();
        const outside::SceneObject* player = state.FindObject("player");
        ASSERT_NE(player, nullptr) << Dump();
        EXPECT_TRUE(player->on) << player->x << "," << player->y;
        std::vector<std::pair<int, int>> figures;
        for (const outside::SceneObject& object : state.objects)
            if (object.kind == "creature" && object.on)
                figures.emplace_back(object.x, object.y);
        EXPECT_GT(FigureAt(first, player->x, player->y, figures).pixels, 500) << player->x << "," << player->y;
        for (const outside::SceneObject& object : state.objects) {
            if (object.kind != "creature" || !object.on)
                continue;
            const Figure f = FigureAt(first, object.x, object.y, figures);
            std::printf("%s: %d figure pixels in %d,%d to %d,%d, %d of grass in its upper part\n",
                        object.tag.c_str(), f.pixels, f.left, f.top, f.right, f.bottom, f.grassAbove);
            EXPECT_EQ(f.grassAbove, 0) << object.tag << " at " << object.x << "," << object.y;
        }
    }

    // The legal screen as the X server shows it, once faded in: the demo
    // data's notice (white lines on dark blue, stretched over the window)
    // fills the window, and its text shows (white pixels, a small share).
    void LegalScreenShown() {
        double ground = 0.0, ink = 0.0;
        auto shown = [&] {
            Screen screen;
            if (!m_game.Read(screen) || screen.width <= 0)
                return false;
            size_t blue = 0, white = 0;
            for (size_t i = 0; i + 2 < screen.rgb.size(); i += 3) {
                const uint8_t* p = &screen.rgb[i];
                blue += p[2] > 100 && p[2] > p[0] + 40 ? 1 : 0;
                white += p[0] > 200 && p[1] > 200 && p[2] > 200 ? 1 : 0;
            }
            const double pixels = static_cast<double>(screen.rgb.size() / 3);
            ground = static_cast<double>(blue) / pixels;
            ink = static_cast<double>(white) / pixels;
            return ground > 0.6 && ink > 0.01 && ink < 0.3;
        };
        EXPECT_TRUE(m_game.WaitUntil(shown, 20.0))
            << "the legal notice does not show: its ground " << ground << ", its text " << ink;
        Visit("legal");
    }

    // Every screen the top menu opens, each from the one before through
    // its tab (the party selection last: it leaves by its own Back), and
    // the messages from the journal; each visited, then back to play.
    void EveryScreenOfTheTopMenu() {
        ASSERT_NO_FATAL_FAILURE(ClickOn("mipc28x6_p", "BTN_EQU"));
        ASSERT_NO_FATAL_FAILURE(DismissHelp());
        ASSERT_TRUE(m_game.WaitForTop("equip_p", 20.0)) << Top() << "\n" << Dump();
        // The shown character's portrait, over its back plate, in the
        // colour character generation showed it in.
        const std::vector<int> portrait = ColourAt(Visit("menu_equipment"), "top_p", "LBL_CHAR1");
        ASSERT_EQ(portrait.size(), 3u) << Dump();
        ASSERT_EQ(m_portrait.size(), 3u);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(portrait[i], m_portrait[i], 24) << "channel " << i;
        const char* const screens[][3] = {
            {"BTN_INV", "inventory_p", "menu_inventory"}, {"BTN_CHAR", "character_p", "menu_character"},
            {"BTN_ABI", "abilities_p", "menu_abilities"}, {"BTN_MAP", "map_p", "menu_map"},
            {"BTN_OPT", "optionsingame_p", "menu_options"}, {"BTN_JOU", "journal_p", "menu_journal"},
        };
        for (const auto& screen : screens) {
            ASSERT_NO_FATAL_FAILURE(OpenFromTheTopMenu(screen[0], screen[1]));
            Visit(screen[2]);
            if (std::string(screen[1]) == "map_p")
                ExpectTheAreasMap();
        }
        ASSERT_NO_FATAL_FAILURE(ClickOn("journal_p", "BTN_MESSAGES"));
        ASSERT_NO_FATAL_FAILURE(DismissHelp());
        ASSERT_TRUE(m_game.WaitForTop("messages_p", 20.0)) << Top() << "\n" << Dump();
        Visit("menu_messages");
        // The race run before is told in the messages: its result.
        EXPECT_NE(Dump().find("Race over: lap run. Bumps into the block: "), std::string::npos) << Dump();
        ASSERT_NO_FATAL_FAILURE(OpenFromTheTopMenu("BTN_MSG", "partyselect_p"));
        Visit("menu_party_selection");
        ASSERT_NO_FATAL_FAILURE(ClickOn("partyselect_p", "BTN_BACK"));
        ASSERT_TRUE(m_game.WaitUntil([&] { return Top() == "mipc28x6_p"; }, 20.0)) << Top() << "\n" << Dump();
    }

    // The map screen on top shows the picture of the player's area
    // ("lbl_map<area>") with its texture.
    void ExpectTheAreasMap() {
        const outside::Panel* map = State().Find("map_p");
        ASSERT_NE(map, nullptr) << Dump();
        const outside::ImageLooks* picture = nullptr;
        // The picture first, then the player's arrow over it.
        for (const outside::ImageLooks& image : map->images)
            if (image.role == "icon" && picture == nullptr)
                picture = &image;
        ASSERT_NE(picture, nullptr) << "the map's picture\n" << Dump();
        EXPECT_EQ(picture->name, "lbl_mapdemoarea") << Dump();
        EXPECT_FALSE(picture->Blank()) << picture->name << " " << picture->width << "x" << picture->height;
    }

    // ---- The area's objects, where the camera shows them ----

    // The object's line of the state file; one without a tag when the
    // area shows no such object.
    outside::SceneObject Object(const std::string& tag) {
        const outside::SceneObject* object = State().FindObject(tag);
        return object != nullptr ? *object : outside::SceneObject{};
    }

    // A point of the view that a click reaches: inside the window, clear of
    // its edges and of every visible control (those that span the window
    // aside).
    bool Clickable(int x, int y) {
        const GuiState& state = State();
        if (x < 16 || y < 16 || x >= state.width - 16 || y >= state.height - 16)
            return false;
        for (const outside::Panel& panel : state.panels) {
            if (!panel.Visible())
                continue;
            // A panel smaller than the window takes a click anywhere in it
            // (the pause notice goes on when clicked).
            if (panel.box.width < state.width * 9 / 10 && panel.box.Holds(x, y))
                return false;
            for (const Control& control : panel.controls) {
                if (!control.visible || control.box.width >= state.width * 9 / 10)
                    continue;
                const Box near{control.box.left - 4, control.box.top - 4, control.box.width + 8,
                               control.box.height + 8};
                if (near.Holds(x, y))
                    return false;
            }
        }
        return true;
    }

    // No other object's point lies within the distance of the point.
    bool Apart(const std::string& tag, int x, int y, int distance = 24) {
        for (const outside::SceneObject& other : State().objects)
            if (other.on && other.tag != tag && std::abs(other.x - x) < distance && std::abs(other.y - y) < distance)
                return false;
        return true;
    }

    // A clickable point on the object (its centre, or a little off it where
    // a control covers that), away from the other objects' points where it
    // can be; (-1, -1) when the view shows none.
    std::pair<int, int> PointOn(const std::string& tag) {
        static const int kOffsets[][2] = {{0, 0},  {0, 14},  {0, -14}, {14, 0},
                                          {-14, 0}, {0, 24}, {0, -24}, {0, -40}};
        const outside::SceneObject object = Object(tag);
        if (!object.on)
            return {-1, -1};
        for (int pass = 0; pass < 2; ++pass)
            for (const auto& offset : kOffsets) {
                const int x = object.x + offset[0], y = object.y + offset[1];
                if (Clickable(x, y) && (pass == 1 || Apart(tag, x, y)))
                    return {x, y};
            }
        return {-1, -1};
    }

    // The object's point once the view has come to rest (it holds still for
    // a fifth of a second, or three seconds went by).
    std::pair<int, int> AtRest(const std::string& tag) {
        std::pair<int, int> last{-2, -2};
        for (int i = 0; i < 15; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            State();
            const outside::SceneObject object = Object(tag);
            if (std::abs(object.x - last.first) <= 1 && std::abs(object.y - last.second) <= 1)
                break;
            last = {object.x, object.y};
        }
        return PointOn(tag);
    }

    // Turns the view by the key map's turn keys (the first turns it to the
    // left) until a click reaches the object; its point then. Where the
    // object shows low behind the HUD or just under the window's bottom (the
    // player stands close to it), the player steps back a little first.
    std::pair<int, int> TurnToward(const std::string& tag, int turns) {
        const std::string left = KeyOfAction("284A"), right = KeyOfAction("284B"), back = KeyOfAction("280B");
        EXPECT_FALSE(left.empty() || right.empty() || back.empty()) << Settings();
        for (int turn = 0; turn < turns; ++turn) {
            const std::pair<int, int> at = AtRest(tag);
            if (at.first >= 0)
                return at;
            const outside::SceneObject object = Object(tag);
            const int width = State().width;
            if (object.x >= 0 && object.x < width && object.y > State().height / 2 &&
                (!object.on || std::abs(object.x - width / 2) < width / 4)) {
                m_game.X().HoldKey(back.c_str(), 0.3);
                continue;
            }
            const bool toTheRight = object.on ? object.x > width / 2 : object.x >= width / 2 && object.x < width * 3 / 2;
            m_game.X().HoldKey((toTheRight ? right : left).c_str(), object.on ? 0.1 : 0.25);
        }
        return AtRest(tag);
    }

    // The pause a sighted foe brings, let go on by the pause key.
    void GoOnIfPaused() {
        if (Top() != "pause_p")
            return;
        ASSERT_TRUE(m_game.PressUntilGone(KeyOfAction(kPauseAction), "pause_p", 10.0)) << Dump();
    }

    // A click on the object makes it the target, a second click on it (where
    // it shows once the view has turned to it) acts on it: the player walks
    // up to it and uses it. Where the view cannot show it clear of the HUD
    // (the player stands close by), the target key steps to it; where the
    // second click cannot reach it clear of other objects, the key that
    // acts on the target does. The use goes out only while the object is
    // the target (the game lets a target it no longer sees go after a
    // second and takes the next one): else it is targeted again and used
    // by the key at once. A use that another object took (its screen
    // comes instead of the one named) is put away and the object targeted
    // and used again.
    void TargetAndUse(const std::string& tag, const std::string& screen = "") {
        for (int attempt = 0; attempt < 4; ++attempt) {
            ASSERT_NO_FATAL_FAILURE(MakeTarget(tag));
            bool used = false;
            if (attempt == 0) {
                ASSERT_NO_FATAL_FAILURE(ClickToUse(tag, used));
            } else if (Object(tag).target) {
                ASSERT_TRUE(m_game.X().Key(KeyOfAction(kUseTargetAction).c_str()));
                used = true;
            }
            if (!used)
                continue;
            if (screen.empty() || !OtherScreenOpens(screen))
                return;
            std::printf("the use of %s opened %s\n", tag.c_str(), Top().c_str());
            ASSERT_NO_FATAL_FAILURE(PutAwayAnOpenedScreen());
        }
        FAIL() << tag << " used\n" << Dump();
    }

    // The second click on the target where the view shows it once it holds
    // still: the pointer is brought there first and the point read again
    // (the view may still turn to the target). Where the object lies close
    // to another one in the view, the key that acts on the target does at
    // once; where it has moved on, the key too. Where it is no longer the
    // target, nothing is used.
    void ClickToUse(const std::string& tag, bool& used) {
        const outside::SceneObject now = Object(tag);
        if (now.on && Apart(tag, now.x, now.y, 48)) {
            const auto [x, y] = AtRest(tag);
            if (x >= 0 && Apart(tag, x, y, 48)) {
                ASSERT_NO_FATAL_FAILURE(PointAt(x, y));
                const outside::SceneObject object = Object(tag);
                if (object.target && std::abs(object.x - x) <= 2 && std::abs(object.y - y) <= 2) {
                    m_game.X().Click(x, y);
                    used = true;
                    return;
                }
            }
        }
        if (!Object(tag).target)
            return;
        ASSERT_TRUE(m_game.X().Key(KeyOfAction(kUseTargetAction).c_str()));
        used = true;
    }

    // Within two seconds a screen comes that is not the one named: not play,
    // its pause, a conversation, a help window or the status summary.
    bool OtherScreenOpens(const std::string& screen) {
        const std::set<std::string> passing = {"mipc28x6_p", "pause_p", "", "confirm_p", "statussummary_p", screen};
        return m_game.WaitUntil([&] { return passing.count(Top()) == 0; }, 2.0);
    }

    // A screen that another object's use or click opened, put away (by its
    // Back where it has one), back to play.
    void PutAwayAnOpenedScreen() {
        if (!m_game.WaitUntil([&] { return Top() != "mipc28x6_p" && Top() != "pause_p"; }, 1.0))
            return;
        const std::string screen = Top();
        if (State().FindControl(screen, "BTN_BACK") != nullptr) {
            ASSERT_NO_FATAL_FAILURE(ClickOn(screen, "BTN_BACK"));
        } else {
            m_game.X().Key("Escape");
        }
        m_game.WaitUntil([&] { return Top() == "mipc28x6_p" || Top() == "pause_p"; }, 5.0);
    }

    // Another object than the one of the tag is the target.
    bool OtherTarget(const std::string& tag) {
        for (const outside::SceneObject& other : State().objects)
            if (other.target && other.tag != tag)
                return true;
        return false;
    }

    // Clicks on the object, then the target key, then clicks again after a
    // longer turn (the target key steps only through objects near by). A
    // click that another object took (it stands in front of this one where
    // the view shows them: it is the target now) is not made again at the
    // point: the target key steps on from it.
    void MakeTarget(const std::string& tag) {
        for (int round = 0; round < 2 && !Object(tag).target; ++round) {
            bool taken = false;
            for (int click = 0; click < 3 && !taken && !Object(tag).target; ++click) {
                ASSERT_NO_FATAL_FAILURE(GoOnIfPaused());
                const auto [x, y] = TurnToward(tag, round == 0 ? 12 : 36);
                if (x < 0)
                    break;
                m_game.X().Click(x, y);
                // A click that reached nothing: a step aside brings the
                // object to another point of the view.
                if (!m_game.WaitUntil([&] { return Object(tag).target; }, 2.0)) {
                    taken = OtherTarget(tag);
                    ASSERT_NO_FATAL_FAILURE(PutAwayAnOpenedScreen());
                    if (!taken)
                        m_game.X().HoldKey(KeyOfAction("281A").c_str(), 0.5);
                }
            }
            for (int press = 0; press < 16 && (round == 0 || taken) && !Object(tag).target; ++press) {
                ASSERT_TRUE(m_game.X().Key(KeyOfAction(kNextTargetAction).c_str()));
                m_game.WaitUntil([&] { return Object(tag).target; }, 0.5);
            }
        }
        ASSERT_TRUE(Object(tag).target) << tag << " as the target\n" << Dump();
    }

    // The list's row whose text holds the words, or null.
    const Control* Row(const std::string& layout, const std::string& list, const std::string& words) {
        const Control* box = State().FindControl(layout, list);
        if (box != nullptr)
            for (const Control& row : box->rows)
                if (row.text.find(words) != std::string::npos)
                    return &row;
        return nullptr;
    }

    // The status summary the game shows after gains, closed with its text
    // checked.
    void CloseTheStatusSummary(const std::string& words, const std::string& visit = "") {
        ASSERT_TRUE(m_game.WaitForTop("statussummary_p", 20.0)) << Dump();
        EXPECT_NE(Dump().find(words), std::string::npos) << Dump();
        ASSERT_NO_FATAL_FAILURE(ClickOn("statussummary_p", "BTN_OK", visit));
        ASSERT_TRUE(m_game.WaitUntil([&] { return Top() != "statussummary_p"; }, 10.0)) << Dump();
    }

    // The portrait's colour on the character generation's screen.
    std::vector<int> m_portrait;
};

TEST_F(OutsideRoad, TheProgramFromItsEntryToItsClose) {
    // The legal screen the intro shows before the title (a panel of no
    // layout over the whole window).
    ASSERT_TRUE(m_game.WaitUntil(
        [&] {
            const outside::Panel* legal = State().Find("");
            return legal != nullptr && legal->box.width == State().width;
        },
        90.0))
        << "no legal screen: " << Dump() << m_game.Log();
    ASSERT_NO_FATAL_FAILURE(LegalScreenShown());

    // The title menu: a fifth of the window at least is not black, and each
    // button shows its fill (the active New Game its highlight) in the
    // demo data's colours as the frame's gamma shows them.
    ASSERT_TRUE(m_game.WaitForTop("mainmenu8x6_p", 60.0)) << Top() << "\n" << m_game.Log();
    ASSERT_TRUE(m_game.X().Focus());
    auto colour = [&](const char* name, int rgb[3]) {
        for (const demodata::DemoTexture& texture : demodata::kDemoGuiTextures)
            if (std::string(texture.name) == name)
                for (int c = 0; c < 3; ++c)
                    rgb[c] = OnScreen(texture.rgb[c], State().gamma);
    };
    const std::vector<std::string> buttons = {"BTN_NEWGAME", "BTN_LOADGAME", "BTN_MOVIES", "BTN_MUSIC",
                                              "BTN_OPTIONS", "BTN_EXIT"};
    std::string wrong;
    auto menuShown = [&] {
        Screen screen;
        if (!m_game.Read(screen) || NotBlack(screen) < 0.2)
            return false;
        wrong.clear();
        for (const std::string& tag : buttons) {
            const Control* button = State().FindControl("mainmenu8x6_p", tag);
            if (button == nullptr)
                return false;
            int rgb[3] = {-1000, -1000, -1000};
            colour(button->active ? "uibit_hilite" : "uibit_fill_2bt", rgb);
            // Right of the text, inside the border.
            const uint8_t* p = At(screen, button->box.left + button->box.width - 10, button->box.top + button->box.height - 6);
            if (!Near(p, rgb, 10))
                wrong += tag + " shows " + std::to_string(p[0]) + "," + std::to_string(p[1]) + "," +
                         std::to_string(p[2]) + " ";
        }
        return wrong.empty();
    };
    EXPECT_TRUE(m_game.WaitUntil(menuShown, 30.0)) << "the title menu does not show: " << wrong;
    Visit("title");
    // The title menu plays its music (silence is a peak of a few units).
    EXPECT_TRUE(m_game.WaitUntil([&] { return m_game.SoundPeak() > 1000; }, 20.0))
        << "the title's music: peak " << m_game.SoundPeak();
    std::printf("the title's music: peak %d\n", m_game.SoundPeak());

    // A new character by the quick path, into the demo area.
    ASSERT_NO_FATAL_FAILURE(ClickOn("mainmenu8x6_p", "BTN_NEWGAME", "title_new_game"));
    ASSERT_NO_FATAL_FAILURE(ClickOn("classsel_p", "BTN_SEL4", "class_selection"));
    ASSERT_NO_FATAL_FAILURE(ClickOn("qorcpnl_p", "QUICK_CHAR_BTN", "quick_or_custom"));
    ASSERT_NO_FATAL_FAILURE(ClickOn("quickpnl_p", "BTN_STEPNAME1", "quick_steps"));
    ASSERT_NO_FATAL_FAILURE(ClickOn("portcust_p", "BTN_ACCEPT", "portrait"));
    ASSERT_NO_FATAL_FAILURE(ClickOn("quickpnl_p", "BTN_STEPNAME2"));
    // The longest name the step takes, broken where it needs the most
    // room: the top menu's name label shows it in full later.
    ASSERT_TRUE(m_game.WaitForTop("name_p")) << Top();
    for (int i = 0; i < 24; ++i)
        ASSERT_TRUE(m_game.X().Key("BackSpace"));
    ASSERT_NO_FATAL_FAILURE(Type("ab"));
    ASSERT_TRUE(m_game.X().Key("space"));
    ASSERT_NO_FATAL_FAILURE(Type("cdefghijklmnopq"));
    EXPECT_TRUE(m_game.WaitUntil(
        [&] {
            const Control* box = State().FindControl("name_p", "NAME_BOX_EDIT");
            return box != nullptr && box->text == "ab cdefghijklmnopq";
        },
        10.0))
        << Dump();
    m_portrait = ColourAt(SettledScreen(), "maincg_p", "PORTRAIT_LBL");
    ASSERT_NO_FATAL_FAILURE(ClickOn("name_p", "END_BTN", "name"));
    ASSERT_NO_FATAL_FAILURE(ClickOn("quickpnl_p", "BTN_STEPNAME3", "quick_steps_done"));
    ASSERT_NO_FATAL_FAILURE(ReachTheArea("demo_area", true));
    // The module's first journal entry brings the status summary.
    ASSERT_TRUE(m_game.WaitForTop("statussummary_p", 20.0)) << Dump();
    ASSERT_NO_FATAL_FAILURE(ClickOn("statussummary_p", "BTN_OK", "status_summary"));

    // The door, opened; the player comes up to it.
    ASSERT_NO_FATAL_FAILURE(GoOnIfPaused());
    ASSERT_NO_FATAL_FAILURE(TargetAndUse("door01"));
    AtRest("door01");
    Visit("door");
    // The prompt at the open door names the place it leads to (the layout
    // check finds its bar empty otherwise).
    if (State().Shown("areatrans_p")) {
        const Control* place = State().FindControl("areatrans_p", "LBL_DESCRIPTION");
        ASSERT_NE(place, nullptr) << Dump();
        EXPECT_EQ(place->text, "Door by the west wall") << Dump();
    }

    // Through the open door to the locker beyond (the player walks
    // there): it holds the datapad, taken.
    ASSERT_NO_FATAL_FAILURE(TargetAndUse("lockertsfinv", "container_p"));
    ASSERT_TRUE(m_game.WaitForTop("container_p", 40.0)) << Dump();
    EXPECT_NE(Row("container_p", "LB_ITEMS", "Datapad"), nullptr) << Dump();
    {
        const Control* take = State().FindControl("container_p", "BTN_OK");
        ASSERT_NE(take, nullptr) << Dump();
        // Read as the screen shows it: no pad, so no button glyph.
        EXPECT_EQ(take->text, "Take") << Dump();
    }
    ASSERT_NO_FATAL_FAILURE(ClickOn("container_p", "BTN_OK", "locker"));
    ASSERT_TRUE(m_game.WaitForTop("mipc28x6_p", 10.0)) << Dump();

    // The guard's word: his line, the player's answer, the experience the
    // answer gives told in the status summary.
    ASSERT_NO_FATAL_FAILURE(TargetAndUse("demo_guard"));
    ASSERT_TRUE(m_game.WaitUntil([&] { return Row("dialog_p", "LB_REPLIES", "Open it") != nullptr; }, 40.0))
        << Dump();
    EXPECT_NE(Dump().find("Halt. The door behind me is mine to open."), std::string::npos) << Dump();
    Visit("conversation");
    {
        // The pointer comes back half a second after the replies show.
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        ASSERT_NO_FATAL_FAILURE(ClickRow("dialog_p", "LB_REPLIES", "Open it"));
    }
    ASSERT_TRUE(m_game.WaitUntil([&] { return !State().Shown("dialog_p"); }, 20.0)) << Dump();
    ASSERT_NO_FATAL_FAILURE(CloseTheStatusSummary("Experience gained"));

    // The fight: the raider as the target, two attacks queued in the pause,
    // then fought out in real time; the kill's experience brings the
    // level-up's mark on the HUD.
    ASSERT_NO_FATAL_FAILURE(MakeTarget("demo_raider"));
    if (Top() != "pause_p") {
        ASSERT_TRUE(m_game.X().Key(KeyOfAction(kPauseAction).c_str()));
    }
    ASSERT_TRUE(m_game.WaitForTop("pause_p", 10.0)) << Dump();
    for (int attack = 0; attack < 2; ++attack) {
        const auto [x, y] = AtRest("demo_raider");
        if (x >= 0)
            m_game.X().Click(x, y);
        else
            ASSERT_TRUE(m_game.X().Key(KeyOfAction(kUseTargetAction).c_str()));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    EXPECT_TRUE(m_game.WaitUntil([&] { return State().FindControl("mipc28x6_p", "LBL_QUEUE1") != nullptr; }, 5.0))
        << "two attacks queued\n" << Dump();
    Visit("fight_queued");
    ASSERT_TRUE(m_game.X().Key(KeyOfAction(kPauseAction).c_str()));
    EXPECT_TRUE(m_game.WaitUntil(
        [&] {
            if (Top() == "pause_p")
                m_game.PressUntilGone(KeyOfAction(kPauseAction), "pause_p", 2.0);
            return State().FindControl("mipc28x6_p", "LBL_LEVELUP1") != nullptr;
        },
        90.0))
        << "the raider falls\n" << Dump();
    {
        // The minimap shows the area's picture where the player has been
        // (the floor's stones), not the white of a picture drawn without
        // its texture: white is the player's arrow alone.
        const Screen won = Visit("fight_won");
        const Control* minimap = State().FindControl("mipc28x6_p", "BTN_MINIMAP");
        ASSERT_NE(minimap, nullptr) << Dump();
        size_t white = 0;
        const Box& box = minimap->box;
        for (int y = box.top; y < box.top + box.height && y < won.height; ++y)
            for (int x = box.left; x < box.left + box.width && x < won.width; ++x) {
                const uint8_t* p = At(won, x, y);
                white += p[0] >= 240 && p[1] >= 240 && p[2] >= 240 ? 1 : 0;
            }
        EXPECT_LT(static_cast<double>(white), 0.05 * box.width * box.height) << "white pixels in the minimap";
    }

    // The store: a word with the merchant opens it; the sidearm bought.
    ASSERT_NO_FATAL_FAILURE(TargetAndUse("demo_merchant", "store_p"));
    ASSERT_TRUE(m_game.WaitForTop("store_p", 40.0)) << Dump();
    ASSERT_NO_FATAL_FAILURE(DismissHelp());
    ASSERT_TRUE(m_game.WaitForTop("store_p", 5.0)) << Dump();
    Visit("store");
    {
        // The mode button names what it does: it shows the items to sell,
        // and then the store's again.
        const Control* mode = State().FindControl("store_p", "BTN_Examine");
        ASSERT_NE(mode, nullptr) << Dump();
        EXPECT_NE(mode->text.find("Sell"), std::string::npos) << mode->text;
        ASSERT_NO_FATAL_FAILURE(ClickOn("store_p", "BTN_Examine"));
        EXPECT_TRUE(m_game.WaitUntil([&] { return State().FindControl("store_p", "LB_INVITEMS") != nullptr; }, 10.0))
            << Dump();
        mode = State().FindControl("store_p", "BTN_Examine");
        ASSERT_NE(mode, nullptr) << Dump();
        EXPECT_NE(mode->text.find("Buy"), std::string::npos) << mode->text;
        Visit("store_selling");
        ASSERT_NO_FATAL_FAILURE(ClickOn("store_p", "BTN_Examine"));
        EXPECT_TRUE(m_game.WaitUntil([&] { return State().FindControl("store_p", "LB_SHOPITEMS") != nullptr; }, 10.0))
            << Dump();
    }
    {
        const Control* before = State().FindControl("store_p", "LBL_CREDITS_VALUE");
        ASSERT_NE(before, nullptr) << Dump();
        const std::string credits = before->text;
        ASSERT_NO_FATAL_FAILURE(ClickRow("store_p", "LB_SHOPITEMS", "Sidearm"));
        ASSERT_NO_FATAL_FAILURE(ClickOn("store_p", "BTN_Accept"));
        // A price above the level's threshold asks first.
        if (m_game.WaitForTop("confirm_p", 1.5)) {
            ASSERT_NO_FATAL_FAILURE(ClickOn("confirm_p", "BTN_OK", "store_confirm"));
        }
        EXPECT_TRUE(m_game.WaitUntil(
            [&] {
                const Control* now = State().FindControl("store_p", "LBL_CREDITS_VALUE");
                return Top() == "store_p" && now != nullptr && now->text != credits &&
                       Row("store_p", "LB_SHOPITEMS", "Sidearm") == nullptr;
            },
            10.0))
            << "the price paid, the one sidearm sold\n" << Dump();
        Visit("store_bought");
    }
    ASSERT_NO_FATAL_FAILURE(ClickOn("store_p", "BTN_Cancel"));
    ASSERT_TRUE(m_game.WaitForTop("mipc28x6_p", 10.0)) << Dump();

    // The card game at its table: the wager, the side deck, a hand dealt,
    // then the match given up.
    ASSERT_NO_FATAL_FAILURE(TargetAndUse("cardtable01", "dorvinwager_p"));
    ASSERT_TRUE(m_game.WaitForTop("dorvinwager_p", 40.0)) << Dump();
    ASSERT_NO_FATAL_FAILURE(ClickOn("dorvinwager_p", "BTN_WAGER", "card_wager"));
    ASSERT_NO_FATAL_FAILURE(DismissHelp());
    ASSERT_TRUE(m_game.WaitForTop("dorvinsetup_p", 10.0)) << Dump();
    for (int i = 0; i < 10; ++i)
        ASSERT_NO_FATAL_FAILURE(
            ClickOn("dorvinsetup_p", "BTN_AVAIL" + std::to_string(i / 6) + std::to_string(i % 6), i == 9 ? "card_setup" : ""));
    ASSERT_NO_FATAL_FAILURE(ClickOn("dorvinsetup_p", "BTN_ATEXT"));
    ASSERT_NO_FATAL_FAILURE(ClickOn("confirm_p", "BTN_OK"));
    ASSERT_TRUE(m_game.WaitForTop("dorvingame_p", 20.0)) << Dump();
    auto enabled = [&](const char* tag) {
        const Control* control = State().FindControl("dorvingame_p", tag);
        return control != nullptr && control->enabled;
    };
    EXPECT_TRUE(m_game.WaitUntil(
        [&] {
            const Control* total = State().FindControl("dorvingame_p", "LBL_PLRTOTAL");
            return enabled("BTN_YTEXT") && total != nullptr && total->text != "0" && !total->text.empty();
        },
        40.0))
        << "the player's first card dealt\n" << Dump();
    Visit("card_hand");
    ASSERT_TRUE(m_game.WaitUntil([&] { return enabled("BTN_FORFEITGAME"); }, 40.0)) << Dump();
    ASSERT_NO_FATAL_FAILURE(ClickOn("dorvingame_p", "BTN_FORFEITGAME"));
    ASSERT_NO_FATAL_FAILURE(ClickOn("confirm_p", "BTN_OK"));
    ASSERT_TRUE(m_game.WaitUntil([&] { return !State().Shown("dorvingame_p"); }, 20.0)) << Dump();
    ASSERT_NO_FATAL_FAILURE(DismissHelp());
    ASSERT_NO_FATAL_FAILURE(CloseTheStatusSummary("Credits lost: 20"));

    // The race: the gate used starts it; its view shows the vehicle, and the
    // lap, steered by the mouse, ends back in the demo area.
    ASSERT_NO_FATAL_FAILURE(TargetAndUse("racegate01"));
    Screen race;
    auto racing = [&] {
        return Top() != "mipc28x6_p" && !State().Shown("loadscreen_p") && m_game.Read(race) &&
               VehiclePixels(race) >= 20;
    };
    ASSERT_TRUE(m_game.WaitUntil(racing, 90.0)) << "the race's view; on top: " << Top() << "\n" << Dump();
    Visit("race", &race);
    {
        const int cx = State().width / 2, cy = State().height / 2;
        for (int dx : {60, -60}) {
            m_game.X().MoveTo(cx + dx, cy);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        m_game.X().Click(cx, cy);
    }
    ASSERT_TRUE(m_game.WaitUntil([&] { return Top() == "mipc28x6_p" || Top() == "pause_p"; }, 120.0))
        << "back from the race; on top: " << Top() << "\n" << Dump();
    ASSERT_NO_FATAL_FAILURE(ReachTheArea("race_over"));
    {
        Screen screen;
        ASSERT_TRUE(m_game.Read(screen));
        EXPECT_LT(VehiclePixels(screen), 20) << "the race has gone";
    }

    // The inventory and the journal from the HUD's top menu.
    ASSERT_NO_FATAL_FAILURE(ClickOn("mipc28x6_p", "BTN_INV"));
    ASSERT_NO_FATAL_FAILURE(DismissHelp());
    ASSERT_TRUE(m_game.WaitForTop("inventory_p")) << Top();
    EXPECT_NE(Row("inventory_p", "LB_ITEMS", "Datapad"), nullptr) << "the datapad is carried\n" << Dump();
    ASSERT_NO_FATAL_FAILURE(ClickOn("inventory_p", "BTN_EXIT", "inventory"));
    ASSERT_NO_FATAL_FAILURE(ClickOn("mipc28x6_p", "BTN_JOU"));
    ASSERT_NO_FATAL_FAILURE(DismissHelp());
    ASSERT_TRUE(m_game.WaitForTop("journal_p")) << Top();
    ASSERT_NO_FATAL_FAILURE(ClickOn("journal_p", "BTN_EXIT", "journal"));
    ASSERT_NO_FATAL_FAILURE(EveryScreenOfTheTopMenu());

    // A setting changed in the options of play is kept in the settings file.
    const std::string before = SettingLine("Action Menu=");
    ASSERT_NO_FATAL_FAILURE(ClickOn("mipc28x6_p", "BTN_OPT"));
    ASSERT_NO_FATAL_FAILURE(DismissHelp());
    ASSERT_NO_FATAL_FAILURE(ClickOn("optionsingame_p", "BTN_AUTOPAUSE", "options_of_play"));
    ASSERT_NO_FATAL_FAILURE(ClickOn("optautopause_p", "CB_ACTIONMENU", "auto_pause"));
    ASSERT_NO_FATAL_FAILURE(ClickOn("optautopause_p", "BTN_BACK"));
    ASSERT_NO_FATAL_FAILURE(ClickOn("optionsingame_p", "BTN_EXIT"));
    EXPECT_TRUE(m_game.WaitUntil(
        [&] {
            const std::string after = SettingLine("Action Menu=");
            return !after.empty() && after != before;
        },
        10.0))
        << before << "\n" << Settings();

    // A save, named by keys, then the quit to the title.
    ASSERT_NO_FATAL_FAILURE(ClickOn("mipc28x6_p", "BTN_OPT"));
    ASSERT_NO_FATAL_FAILURE(ClickOn("optionsingame_p", "BTN_SAVEGAME"));
    ASSERT_TRUE(m_game.WaitForTop("saveload_p")) << Top();
    ASSERT_NO_FATAL_FAILURE(ClickRow("saveload_p", "LB_GAMES", ""));
    ASSERT_NO_FATAL_FAILURE(ClickOn("saveload_p", "BTN_SAVELOAD", "save"));
    ASSERT_TRUE(m_game.WaitForTop("savename_p")) << Top();
    ASSERT_NO_FATAL_FAILURE(Type("outside"));
    EXPECT_TRUE(m_game.WaitUntil(
        [&] {
            const Control* box = State().FindControl("savename_p", "EDITBOX");
            return box != nullptr && box->text == "outside";
        },
        10.0))
        << Dump();
    ASSERT_NO_FATAL_FAILURE(ClickOn("savename_p", "BTN_OK", "save_name"));
    ASSERT_NO_FATAL_FAILURE(ClickOn("optionsingame_p", "BTN_QUIT"));
    ASSERT_NO_FATAL_FAILURE(ClickOn("confirm_p", "BTN_OK", "quit_confirm"));

    // The save loaded again from the title. The autosave made on the way
    // back from the race names the area it was made in, as the save made
    // in play does.
    ASSERT_NO_FATAL_FAILURE(ClickOn("mainmenu8x6_p", "BTN_LOADGAME"));
    ASSERT_TRUE(m_game.WaitForTop("saveload_p")) << Top();
    ASSERT_NO_FATAL_FAILURE(ClickRow("saveload_p", "LB_GAMES", "Autosave"));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_NE(Texts("saveload_p").find("Demo area"), std::string::npos)
        << "the autosave names no area\n" << Texts("saveload_p");
    ASSERT_NO_FATAL_FAILURE(ClickRow("saveload_p", "LB_GAMES", "outside"));
    ASSERT_NO_FATAL_FAILURE(ClickOn("saveload_p", "BTN_SAVELOAD", "load"));
    if (m_game.WaitForTop("confirm_p", 2.0)) {
        ASSERT_NO_FATAL_FAILURE(ClickOn("confirm_p", "BTN_OK"));
    }
    ASSERT_NO_FATAL_FAILURE(ReachTheArea("demo_area_loaded"));

    // The window's close, as a window manager sends it, ends the program
    // with exit code 0 (a question on the way is answered yes).
    ASSERT_TRUE(m_game.X().Close());
    m_game.WaitUntil([&] { return Top() == "confirm_p"; }, 5.0);
    if (m_game.Running() && Top() == "confirm_p") {
        ASSERT_NO_FATAL_FAILURE(ClickOn("confirm_p", "BTN_OK", "close_confirm"));
    }
    EXPECT_TRUE(m_game.WaitUntil([] { return false; }, 60.0) || !m_game.Running()) << "the game still runs";
    EXPECT_EQ(m_game.ExitCode(), 0) << m_game.Log();
    // The settings kept hold the graphics defaults the quality table gives
    // a device it does not list (a capable one).
    EXPECT_EQ(SettingLine("Anti Aliasing="), "Anti Aliasing=4") << Settings();
    EXPECT_EQ(SettingLine("Shadows="), "Shadows=1") << Settings();
    EXPECT_EQ(SettingLine("Soft Shadows="), "Soft Shadows=1") << Settings();
}

}  // namespace
