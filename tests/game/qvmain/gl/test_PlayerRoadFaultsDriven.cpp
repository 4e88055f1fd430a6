// Faults a player met on the demo's road, on the display and driven only by
// SDL input events as a player gives them: the pause key's quick tap, the
// sighting's way on and the gains box's texts; the frame bars of the full
// screens, the message boxes' colours and the equipment screen's figures;
// the save screen's time played and cloud choice; the datapad from the
// locker read from the inventory into the journal, and the locker's buttons
// holding their texts; the step panels of character generation and the
// level-up beside the statistics; the skills step's Recommended; the
// creatures' colours with the grass off; the statistics of character
// generation before a path is chosen; the experience text's outline; the
// Psi points of a level, kept over a save; the first view framing the
// player, Tab's round of named targets and the race gate reached by Tab
// and Return; the conversation's area camera on the guard and the player;
// the notice of the pause Tab's new target brings in the fight.
// The screenshots a case takes are kept beside the test's build files
// ("fault_<name>.tga").
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "CClientOptions.h"
#include "CGuiInGame.h"
#include "CClientQelAppInternal.h"
#include "CQVGuiButton.h"
#include "CQVGuiPanel.h"
#include "CQVGuiFloatyText.h"
#include "CQVGuiMainInterface.h"
#include "CQVCCreature.h"
#include "CQVPartyTable.h"
#include "CServerQelApp.h"
#include "GuiStateDump.h"
#include "RoadDriver.h"
#include "RoadInModule.h"
#include "RoadQuest.h"
#include "RoadSecondRoom.h"
#include "RoadStoreToQuit.h"

namespace {

constexpr int kPauseKeyAction = 224;
// The key map's action that opens and closes the equipment screen.
constexpr int kEquipmentAction = 209;

struct DumpControl {
    std::string tag, text;
    int left = 0, top = 0, width = 0, height = 0;
    bool visible = false;
};

// The controls of the panel of the layout, as the state dump lists them
// (list rows left out), in panel coordinates.
std::vector<DumpControl> PanelControls(const std::string& dump, const std::string& layout) {
    std::istringstream in(dump);
    std::string line;
    std::vector<DumpControl> controls;
    bool inPanel = false;
    while (std::getline(in, line)) {
        char name[64] = {};
        int l = 0, t = 0, w = 0, h = 0, id = 0, visible = 0;
        if (std::sscanf(line.c_str(), "panel %63s %d %d %d %d", name, &l, &t, &w, &h) == 5) {
            inPanel = layout == name;
            continue;
        }
        if (!inPanel || line.compare(0, 8, "    row ") == 0 ||
            std::sscanf(line.c_str(), " %d %63s %d %d %d %d v%d", &id, name, &l, &t, &w, &h, &visible) != 7)
            continue;
        DumpControl c{name, "", l, t, w, h, visible == 1};
        const size_t open = line.find('\'');
        const size_t close = line.rfind('\'');
        if (open != std::string::npos && close > open)
            c.text = line.substr(open + 1, close - open - 1);
        controls.push_back(c);
    }
    return controls;
}

bool Overlap(const DumpControl& a, const DumpControl& b) {
    return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height &&
           b.top < a.top + a.height;
}

// The frame bars ("LBL_BAR<n>") of the panel that cross a button, a list or
// a text, one a line ("<bar> crosses <control>").
std::string BarsAcrossControls(const std::string& dump, const std::string& layout) {
    const std::vector<DumpControl> controls = PanelControls(dump, layout);
    std::string crossings;
    for (const DumpControl& bar : controls) {
        if (!bar.visible || bar.tag.compare(0, 7, "LBL_BAR") != 0)
            continue;
        for (const DumpControl& other : controls) {
            const bool content = other.tag.compare(0, 4, "BTN_") == 0 || other.tag.compare(0, 3, "LB_") == 0 ||
                                 !other.text.empty();
            if (other.visible && content && other.tag.compare(0, 7, "LBL_BAR") != 0 && Overlap(bar, other))
                crossings += bar.tag + " crosses " + other.tag + "\n";
        }
    }
    return crossings;
}

struct DumpPanel {
    int left = 0, top = 0, width = 0, height = 0;
    bool shown = false;
};

DumpPanel PanelOf(const std::string& dump, const std::string& layout) {
    std::istringstream in(dump);
    std::string line;
    DumpPanel panel;
    while (std::getline(in, line)) {
        char name[64] = {};
        int l = 0, t = 0, w = 0, h = 0;
        unsigned flags = 0;
        if (std::sscanf(line.c_str(), "panel %63s %d %d %d %d flags %x", name, &l, &t, &w, &h, &flags) == 6 &&
            layout == name)
            panel = DumpPanel{l, t, w, h, (flags & CQVGuiPanel::kVisible) != 0};
    }
    return panel;
}

// The texts of the screen below that the step panel over it hides, one a
// line ("<step panel> hides <control> '<text>'"); "" when either is not
// shown.
std::string HiddenTexts(const std::string& dump, const std::string& stepPanel, const std::string& screen) {
    const DumpPanel over = PanelOf(dump, stepPanel);
    const DumpPanel under = PanelOf(dump, screen);
    if (!over.shown || !under.shown)
        return std::string();
    const DumpControl cover{stepPanel, "", over.left, over.top, over.width, over.height, true};
    std::string hidden;
    for (DumpControl c : PanelControls(dump, screen)) {
        c.left += under.left;
        c.top += under.top;
        if (c.visible && !c.text.empty() && Overlap(cover, c))
            hidden += stepPanel + " hides " + c.tag + " '" + c.text + "'\n";
    }
    return hidden;
}

class PlayerRoadFaultsDriven : public road::RoadDriven {
protected:
    // Its screenshots are kept as fault_<name>.tga.
    PlayerRoadFaultsDriven() { m_shotPrefix = "fault_"; }
    // A screen's first-time window, before its OK puts it away: its fill
    // noted.
    void BeforeHelpOk() override { m_boxFills.push_back(PanelFill(Screenshot(), "confirm_p")); }
    // A top-menu screen opened by its button on the HUD.
    void OpenTopScreen(const std::string& button, const std::string& layout) {
        ASSERT_NO_FATAL_FAILURE(ClickOn("mipc28x6_p", button));
        Frames(2);
        ASSERT_NO_FATAL_FAILURE(DismissHelp());
        ASSERT_TRUE(WaitFor(layout)) << TopLayout() << "\n" << Dump();
    }
    // Press and release of the key within one frame.
    void Tap(int action) {
        const SDL_Scancode code = KeyOf(action);
        ASSERT_NE(code, SDL_SCANCODE_UNKNOWN);
        Key(SDL_KEYDOWN, code);
        Key(SDL_KEYUP, code);
        Frames(2);
    }
    // The colour of the panel's own fill on the screenshot: a point in from
    // its left edge, half way down, where the boxes have no control.
    std::vector<int> PanelFill(const Shot& shot, const std::string& layout) {
        const DumpPanel panel = PanelOf(qeltest::GuiStateDump(*Manager()), layout);
        const unsigned char* p = shot.At(panel.left + 6, panel.top + panel.height / 2);
        return {p[0], p[1], p[2]};
    }
    // The pixels of the control's area on the screenshot that stand out
    // from the colour (text over the box's fill).
    int PixelsApart(const Shot& shot, const std::string& layout, const std::string& tag,
                    const std::vector<int>& fill) {
        const std::string dump = qeltest::GuiStateDump(*Manager());
        const DumpPanel panel = PanelOf(dump, layout);
        int apart = 0;
        for (const DumpControl& c : PanelControls(dump, layout)) {
            if (c.tag != tag || !c.visible)
                continue;
            for (int y = panel.top + c.top; y < panel.top + c.top + c.height && y < drawngl::kHeight; ++y)
                for (int x = panel.left + c.left; x < panel.left + c.left + c.width && x < drawngl::kWidth; ++x) {
                    const unsigned char* p = shot.At(x, y);
                    apart += std::abs(p[0] - fill[0]) + std::abs(p[1] - fill[1]) + std::abs(p[2] - fill[2]) > 150;
                }
        }
        return apart;
    }
    // Watches every frame for step panels of character generation and the
    // level-up that hide a text of the screen below; what they hid is
    // gathered in m_hidden, each line once.
    void WatchTheStepPanels() {
        m_afterFrame = [this] {
            static const char* const kStepPanels[] = {"name_p", "leveluppnl_p", "quickpnl_p", "qorcpnl_p",
                                                      "custpnl_p"};
            bool any = false;
            for (const char* panel : kStepPanels)
                any = any || Shown(panel);
            if (!any || !Shown("maincg_p"))
                return;
            const std::string dump = qeltest::GuiStateDump(*Manager());
            for (const char* panel : kStepPanels) {
                std::istringstream lines(HiddenTexts(dump, panel, "maincg_p"));
                std::string line;
                while (std::getline(lines, line))
                    if (m_hidden.find(line) == std::string::npos)
                        m_hidden += line + "\n";
            }
        };
    }
    std::string m_hidden;
    // Watches every frame for texts of the container's buttons wider than
    // their buttons; what overflowed is gathered in m_overflows, each line
    // once ("<tag> '<text>' <ideal width> > <width>").
    void WatchTheContainersButtons() {
        m_afterFrame = [this] {
            for (int i = 0; i < Manager()->GetPanelCount(); ++i) {
                CQVGuiPanel* panel = Manager()->GetPanel(i);
                if (panel == nullptr || !panel->GetFlag(CQVGuiPanel::kVisible) ||
                    panel->GetLayoutName() != std::string("container_p"))
                    continue;
                for (int k = 0; k < panel->GetControlCount(); ++k) {
                    CQVGuiControl* control = panel->GetControl(k);
                    CQVGuiButton* button = control != nullptr ? control->AsButton() : nullptr;
                    if (button == nullptr || !button->IsVisible() || button->GetText().CStr()[0] == '\0')
                        continue;
                    int width = 0, height = 0;
                    button->m_cText.GetIdealWidthAndHeight(&width, &height);
                    if (width > button->GetExtent().m_nWidth) {
                        const std::string line = std::string(button->GetTag().CStr()) + " '" +
                                                 button->GetText().CStr() + "' " + std::to_string(width) + " > " +
                                                 std::to_string(button->GetExtent().m_nWidth) + "\n";
                        if (m_overflows.find(line) == std::string::npos)
                            m_overflows += line;
                    }
                }
            }
        };
    }
    std::string m_overflows;
    // The fill colour of each message box put away by DismissHelp.
    std::vector<std::vector<int>> m_boxFills;
    // The screen point of the player's own creature, (-1, -1) when the
    // view does not show it.
    road::RoadPoint PlayerOnScreen() {
        CQVCCreature* player = m_client->GetPlayerCreature();
        Vector at;
        if (player == nullptr || player->GetReticlePoint(at) != 1)
            return road::RoadPoint{};
        return road::RoadPoint{static_cast<int>(at.x), static_cast<int>(at.y)};
    }
    // The pixels of a creature's figure (its purple, or the player's own
    // pink, as the area's light shows them) in the box from 40 to the left
    // and right of the point and from 20 above to 70 below it, between the
    // rows top and bottom.
    int FigurePixelsNear(const Shot& shot, road::RoadPoint at, int top = 0, int bottom = drawngl::kHeight) {
        int figure = 0;
        for (int y = std::max(at.y - 20, top); y < std::min(at.y + 70, bottom); ++y)
            for (int x = std::max(at.x - 40, 0); x < std::min(at.x + 40, drawngl::kWidth); ++x) {
                const unsigned char* p = shot.At(x, y);
                const bool purple = p[2] > p[0] + 20 && p[0] > p[1] + 20 && p[2] > 120;
                const bool pink = p[0] > p[1] + 40 && p[2] > p[1] + 20 && p[2] > 150;
                figure += purple || pink ? 1 : 0;
            }
        return figure;
    }
    // The target the HUD shows: its tag from the game and its name as the
    // HUD's target label reads.
    std::pair<std::string, std::string> HudTarget() {
        CGuiInGame* gui = m_client->m_pcInternal->m_pInGameGui;
        auto* hud = gui != nullptr ? dynamic_cast<CQVGuiMainInterface*>(gui->m_pMainInterface) : nullptr;
        const std::string line = DumpLine("target ");
        return {line.size() > 7 ? line.substr(7) : std::string(),
                hud != nullptr ? std::string(hud->m_cTargetMenu.m_cName.GetText().CStr()) : std::string()};
    }
};

// The sighting's pause says on the screen how to go on; a tap of the pause
// key (pressed and let go within one frame) lets the game go on, and a
// second tap pauses it again. In between, the gains box of the arrival
// (the journal's welcome, the credits) shows its lines' texts.
TEST_F(PlayerRoadFaultsDriven, ThePauseKeysTapAndTheSightingsWayOn) {
    ASSERT_NO_FATAL_FAILURE(NewGameByMouse());
    Frames(50);
    ASSERT_EQ(TopLayout(), "pause_p") << Dump();
    EXPECT_NE(ControlText("pause_p", "LBL_PAUSEREASON").find("press the pause key"), std::string::npos) << Dump();
    ASSERT_NO_FATAL_FAILURE(Tap(kPauseKeyAction));
    EXPECT_NE(TopLayout(), "pause_p") << "the tap let the game go on\n" << Dump();
    // As play goes on the gains box shows what the arrival brought, each
    // line's text drawn.
    ASSERT_TRUE(WaitFor("statussummary_p")) << Dump();
    Frames(2);
    const Shot shot = Screenshot();
    SaveShot(shot, "statussummary");
    const std::vector<int> fill = PanelFill(shot, "statussummary_p");
    int rows = 0;
    for (const DumpControl& c : PanelControls(qeltest::GuiStateDump(*Manager()), "statussummary_p"))
        if (c.visible && c.tag.size() > 5 && c.tag.compare(c.tag.size() - 5, 5, "_DESC") == 0) {
            ++rows;
            EXPECT_GT(PixelsApart(shot, "statussummary_p", c.tag, fill), 20)
                << c.tag << " '" << c.text << "' over " << fill[0] << "," << fill[1] << "," << fill[2] << "\n"
                << Dump();
        }
    EXPECT_GT(rows, 0) << Dump();
    ASSERT_NO_FATAL_FAILURE(CloseTheStatusSummary("Journal updated"));
    DismissHelp();
    ASSERT_TRUE(WaitFor("mipc28x6_p")) << Dump();
    ASSERT_NO_FATAL_FAILURE(Tap(kPauseKeyAction));
    EXPECT_EQ(TopLayout(), "pause_p") << "the second tap paused the game\n" << Dump();
}

// The HUD's gains notices (journal, credits, experience, items) last their
// few seconds while the game is paused too: the journal's notice of the
// arrival, flashed as the gains box comes up and pauses the game, is gone
// five seconds later, the box still up.
TEST_F(PlayerRoadFaultsDriven, TheGainsNoticesGoWhileTheGameIsPaused) {
    ASSERT_NO_FATAL_FAILURE(NewGameByMouse());
    Frames(50);
    ASSERT_EQ(TopLayout(), "pause_p") << Dump();
    ASSERT_NO_FATAL_FAILURE(Tap(kPauseKeyAction));
    const char* const notices[] = {"LBL_JOURNAL", "LBL_CASH", "LBL_PLOTXP", "LBL_ITEMRCVD", "LBL_ITEMLOST"};
    const auto shown = [&] {
        std::string out;
        for (const char* tag : notices)
            if (ControlLine("mipc28x6_p", tag).find(" v1 ") != std::string::npos)
                out += std::string(tag) + " ";
        return out;
    };
    ASSERT_TRUE(FramesUntil([&] { return Shown("statussummary_p") && !shown().empty(); }, 120))
        << "the arrival's notice with its gains box\n" << Dump();
    const std::string flashed = shown();
    Frames(150);
    ASSERT_TRUE(Shown("statussummary_p")) << Dump();
    EXPECT_EQ(shown(), "") << "shown since " << flashed << "five seconds ago, the game paused\n" << Dump();
    ASSERT_NO_FATAL_FAILURE(CloseTheStatusSummary("Journal updated"));
}

// The top menu's button of the screen shown keeps its highlight: when the
// pointer passes over it and over another button and leaves, when the
// screens are closed and opened again by their key, and when a click on
// another button (the options') switches to that one's screen.
TEST_F(PlayerRoadFaultsDriven, TheTopMenuHighlightsTheScreenShown) {
    ASSERT_NO_FATAL_FAILURE(NewGameByMouse());
    ASSERT_NO_FATAL_FAILURE(road::ReachTheArea(*this));
    const auto lit = [&](const char* tag) { return ControlLine("top_p", tag).find(" a1 ") != std::string::npos; };
    ASSERT_NO_FATAL_FAILURE(PressAction(kEquipmentAction));
    DismissHelp();
    ASSERT_TRUE(WaitFor("equip_p")) << Dump();
    EXPECT_TRUE(lit("BTN_EQU")) << "opened\n" << Dump();
    MoveTo(Centre("top_p", "BTN_EQU"));
    Frames(2);
    MoveTo(Centre("top_p", "BTN_INV"));
    Frames(2);
    MoveTo(road::RoadPoint{400, 300});
    Frames(2);
    EXPECT_TRUE(lit("BTN_EQU")) << "after the pointer passed\n" << Dump();
    EXPECT_FALSE(lit("BTN_INV")) << "after the pointer passed\n" << Dump();
    ASSERT_NO_FATAL_FAILURE(PressAction(kEquipmentAction));
    ASSERT_TRUE(FramesUntil([&] { return !Shown("equip_p"); }, 60)) << Dump();
    ASSERT_NO_FATAL_FAILURE(PressAction(kEquipmentAction));
    ASSERT_TRUE(WaitFor("equip_p")) << Dump();
    Frames(2);
    EXPECT_TRUE(lit("BTN_EQU")) << "opened again\n" << Dump();
    // (The strip lies over the screen, which is the panel on top.)
    const road::RoadPoint options = Centre("top_p", "BTN_OPT");
    ASSERT_GE(options.x, 0) << Dump();
    Click(options);
    ASSERT_TRUE(WaitFor("optionsingame_p")) << Dump();
    MoveTo(road::RoadPoint{400, 300});
    Frames(2);
    EXPECT_TRUE(lit("BTN_OPT")) << "the options' screen\n" << Dump();
    EXPECT_FALSE(lit("BTN_EQU")) << "the options' screen\n" << Dump();
}

// The full screens' frame bars run along their edges: none crosses a
// button, a list or a text of its screen; the equipment screen's figures
// show over their backgrounds. The message boxes on the way (a
// first-time window, the quit's question) show in one colour, the first as
// the later ones.
TEST_F(PlayerRoadFaultsDriven, FullScreensFrameBarsCrossNoControl) {
    ASSERT_NO_FATAL_FAILURE(NewGameByMouse());
    ASSERT_NO_FATAL_FAILURE(road::ReachTheArea(*this));
    const struct {
        const char* button;
        const char* layout;
        const char* close;
    } screens[] = {{"BTN_INV", "inventory_p", "BTN_EXIT"},
                   {"BTN_EQU", "equip_p", "BTN_BACK"},
                   {"BTN_JOU", "journal_p", "BTN_EXIT"},
                   {"BTN_OPT", "optionsingame_p", "BTN_EXIT"}};
    for (const auto& screen : screens) {
        GoOnIfPaused();
        ASSERT_NO_FATAL_FAILURE(OpenTopScreen(screen.button, screen.layout));
        EXPECT_EQ(BarsAcrossControls(qeltest::GuiStateDump(*Manager()), screen.layout), "") << screen.layout;
        if (std::string(screen.layout) == "equip_p") {
            // The armour class and the right hand's attack show over their
            // backgrounds.
            Frames(2);
            const Shot shot = Screenshot();
            const DumpPanel panel = PanelOf(qeltest::GuiStateDump(*Manager()), "equip_p");
            for (const auto& [figure, back] : {std::pair{"LBL_DEF", "LBL_DEF_BACK"}, std::pair{"LBL_ATKR", "LBL_BACK1"}}) {
                EXPECT_NE(ControlText("equip_p", figure), "") << figure << "\n" << Dump();
                std::vector<int> fill;
                for (const DumpControl& c : PanelControls(qeltest::GuiStateDump(*Manager()), "equip_p"))
                    if (c.tag == back) {
                        const unsigned char* p = shot.At(panel.left + c.left + 2, panel.top + c.top + c.height - 2);
                        fill = {p[0], p[1], p[2]};
                    }
                ASSERT_EQ(fill.size(), 3u) << back;
                EXPECT_GT(PixelsApart(shot, "equip_p", figure, fill), 10) << figure << " over " << back;
            }
        }
        if (std::string(screen.layout) == "optionsingame_p") {
            ASSERT_NO_FATAL_FAILURE(ClickOn("optionsingame_p", "BTN_SAVEGAME"));
            ASSERT_TRUE(WaitFor("saveload_p")) << Dump();
            EXPECT_EQ(BarsAcrossControls(qeltest::GuiStateDump(*Manager()), "saveload_p"), "");
            ASSERT_NO_FATAL_FAILURE(ClickOn("saveload_p", "BTN_BACK"));
            ASSERT_TRUE(WaitFor("optionsingame_p")) << Dump();
        }
        ASSERT_NO_FATAL_FAILURE(ClickOn(screen.layout, screen.close));
        ASSERT_TRUE(WaitFor("mipc28x6_p")) << Dump();
    }
    // The options menu's quit asks in a message box: cancelled.
    GoOnIfPaused();
    ASSERT_NO_FATAL_FAILURE(OpenTopScreen("BTN_OPT", "optionsingame_p"));
    ASSERT_NO_FATAL_FAILURE(ClickOn("optionsingame_p", "BTN_QUIT"));
    ASSERT_TRUE(WaitFor("confirm_p")) << Dump();
    Frames(2);
    m_boxFills.push_back(PanelFill(Screenshot(), "confirm_p"));
    ASSERT_NO_FATAL_FAILURE(ClickOn("confirm_p", "BTN_CANCEL"));
    ASSERT_TRUE(WaitFor("optionsingame_p")) << Dump();
    // The first-time window and the question, one message box after
    // another, in the same colours.
    ASSERT_GE(m_boxFills.size(), 2u);
    for (const std::vector<int>& fill : m_boxFills)
        EXPECT_TRUE(std::abs(fill[0] - m_boxFills[0][0]) <= 8 && std::abs(fill[1] - m_boxFills[0][1]) <= 8 &&
                    std::abs(fill[2] - m_boxFills[0][2]) <= 8)
            << fill[0] << "," << fill[1] << "," << fill[2] << " after " << m_boxFills[0][0] << ","
            << m_boxFills[0][1] << "," << m_boxFills[0][2];
}

// The save screen's new slot shows the time the game in play has been
// played (the time the save records); its cloud choice reads as a choice,
// not as a statement that a local save is in the cloud.
TEST_F(PlayerRoadFaultsDriven, TheSaveScreenShowsTheGamesTimeAndItsCloudChoice) {
    // The game clock held for the whole road, so that the time the road
    // takes on a loaded machine does not add a minute.
    struct HeldGameClock {
        HeldGameClock() { CQVPartyTable::HoldGameClock(1); }
        ~HeldGameClock() { CQVPartyTable::HoldGameClock(0); }
    } held;
    ASSERT_NO_FATAL_FAILURE(NewGameByMouse());
    ASSERT_NO_FATAL_FAILURE(road::ReachTheArea(*this));
    // A game played for a quarter of an hour so far.
    CQVPartyTable* party = g_pAppManager->m_pServer->GetPartyTable();
    ASSERT_NE(party, nullptr);
    party->m_nPlayedSeconds = 15 * 60;
    GoOnIfPaused();
    ASSERT_NO_FATAL_FAILURE(OpenTopScreen("BTN_OPT", "optionsingame_p"));
    ASSERT_NO_FATAL_FAILURE(ClickOn("optionsingame_p", "BTN_SAVEGAME"));
    ASSERT_TRUE(WaitFor("saveload_p")) << Dump();
    Frames(2);
    EXPECT_EQ(ControlText("saveload_p", "LBL_TIMEPLAYED"), "Time played: 0 h 15 min") << Dump();
    // Its text after the controller's glyph.
    const std::string cloud = ControlText("saveload_p", "CB_CLOUDSAVE");
    EXPECT_TRUE(cloud.size() >= 17 && cloud.compare(cloud.size() - 17, 17, "Save in the cloud") == 0) << Dump();
}

// The datapad taken from the locker: the inventory's datapads filter lists
// it, its use shows its text in the datapad box, and once the box is put
// away its notes reach the journal. The locker's buttons hold their texts.
TEST_F(PlayerRoadFaultsDriven, TheDatapadFromTheLockerIsReadIntoTheJournal) {
    ASSERT_NO_FATAL_FAILURE(NewGameByMouse());
    ASSERT_NO_FATAL_FAILURE(road::ReachTheArea(*this));
    WatchTheContainersButtons();
    ASSERT_NO_FATAL_FAILURE(road::TakeTheDatapadFromTheChest(*this));
    m_afterFrame = nullptr;
    // The locker's buttons hold their texts ("Switch to Give").
    EXPECT_EQ(m_overflows, "");
    GoOnIfPaused();
    // The emptied locker, while it is the target, is named with its mark.
    if (DumpLine("target ") == "target lockertsfinv") {
        auto* hud = dynamic_cast<CQVGuiMainInterface*>(m_client->m_pcInternal->m_pInGameGui->GetMainInterface());
        ASSERT_NE(hud, nullptr);
        const auto name = [&] { return std::string(hud->m_cTargetMenu.m_cName.m_cText.m_cParams.m_sText.CStr()); };
        for (int i = 0; i < 60 && name().find('(') == std::string::npos; ++i)
            Frames(1);
        EXPECT_EQ(name().find("()"), std::string::npos) << name();
        EXPECT_NE(name().find("(empty)"), std::string::npos) << name();
    }
    ASSERT_NO_FATAL_FAILURE(OpenTopScreen("BTN_INV", "inventory_p"));
    ASSERT_NO_FATAL_FAILURE(ClickOn("inventory_p", "BTN_DATAPADS"));
    Frames(2);
    const road::RoadPoint row = RowWith("inventory_p", "LB_ITEMS", "Datapad");
    ASSERT_GE(row.x, 0) << "the datapads filter lists it\n" << RowTexts("inventory_p", "LB_ITEMS") << Dump();
    Click(row);
    Frames(2);
    ASSERT_NO_FATAL_FAILURE(ClickOn("inventory_p", "BTN_USEITEM"));
    ASSERT_TRUE(WaitFor("datapad_p")) << "the datapad box\n" << Dump();
    EXPECT_NE(Dump().find("A datapad with the demo's notes."), std::string::npos) << Dump();
    ASSERT_NO_FATAL_FAILURE(ClickOn("datapad_p", "BTN_OK"));
    Frames(2);
    ASSERT_NO_FATAL_FAILURE(ClickOn("inventory_p", "BTN_EXIT"));
    // The HUD notes the journal's update.
    ASSERT_TRUE(WaitFor("mipc28x6_p")) << Dump();
    EXPECT_NE(ControlLine("mipc28x6_p", "LBL_JOURNAL").find(" v1 "), std::string::npos) << Dump();
    GoOnIfPaused();
    ASSERT_NO_FATAL_FAILURE(OpenTopScreen("BTN_JOU", "journal_p"));
    EXPECT_NE(RowTexts("journal_p", "LB_ITEMS").find("The demo's notes"), std::string::npos)
        << RowTexts("journal_p", "LB_ITEMS") << Dump();
}

// The step panels of character generation (quick path, name) and of the
// level-up leave the statistics of the screen below them in view.
TEST_F(PlayerRoadFaultsDriven, StepPanelsLeaveTheStatisticsInView) {
    WatchTheStepPanels();
    ASSERT_NO_FATAL_FAILURE(NewGameByMouse());
    ASSERT_NO_FATAL_FAILURE(road::ReachTheArea(*this));
    ASSERT_NO_FATAL_FAILURE(road::FightTheRaider(*this));
    ASSERT_NO_FATAL_FAILURE(road::LevelUpFromTheFight(*this));
    EXPECT_EQ(m_hidden, "");
}

// Character generation's custom path: on the skills step, Recommended
// spends the points left on the class's recommended skills.
TEST_F(PlayerRoadFaultsDriven, RecommendedSkillsSpendThePoints) {
    RecordAdmin();
    m_client->DisplayMainMenu(1);
    ASSERT_NE(WindowId(), 0u);
    Focus();
    Frames(6);
    ASSERT_NO_FATAL_FAILURE(ClickOn("mainmenu8x6_p", "BTN_NEWGAME"));
    ASSERT_TRUE(WaitFor("classsel_p")) << Dump();
    ASSERT_NO_FATAL_FAILURE(ClickOn("classsel_p", "BTN_SEL1"));
    ASSERT_NO_FATAL_FAILURE(ClickOn("qorcpnl_p", "CUST_CHAR_BTN"));
    // The portrait and the abilities as they come (their Accept; a question
    // about points left is answered OK), then the skills.
    for (const char* step : {"portcust_p", "abchrgen_p"}) {
        const int number = std::string(step) == "portcust_p" ? 1 : 2;
        ASSERT_NO_FATAL_FAILURE(ClickOn("custpnl_p", "BTN_STEPNAME" + std::to_string(number)));
        ASSERT_TRUE(WaitFor(step)) << Dump();
        DismissHelp();
        if (std::string(step) == "abchrgen_p") {
            ASSERT_NO_FATAL_FAILURE(ClickOn(step, "BTN_RECOMMENDED"));
        }
        ASSERT_NO_FATAL_FAILURE(ClickOn(step, "BTN_ACCEPT"));
        Frames(2);
        if (TopLayout() == "confirm_p") {
            ASSERT_NO_FATAL_FAILURE(ClickOn("confirm_p", "BTN_OK"));
        }
        ASSERT_TRUE(WaitFor("custpnl_p")) << Dump();
    }
    ASSERT_NO_FATAL_FAILURE(ClickOn("custpnl_p", "BTN_STEPNAME3"));
    ASSERT_TRUE(WaitFor("skchrgen_p")) << Dump();
    DismissHelp();
    const int before = std::atoi(ControlText("skchrgen_p", "REMAINING_SELECTIONS_LBL").c_str());
    ASSERT_GT(before, 0) << Dump();
    ASSERT_NO_FATAL_FAILURE(ClickOn("skchrgen_p", "BTN_RECOMMENDED"));
    Frames(2);
    EXPECT_LT(std::atoi(ControlText("skchrgen_p", "REMAINING_SELECTIONS_LBL").c_str()), before) << Dump();
}

// With the grass turned off in the graphics options, the area's creatures
// keep their colours: the raider where the game shows it is not black.
TEST_F(PlayerRoadFaultsDriven, CreaturesKeepTheirColoursWithTheGrassOff) {
    ASSERT_NO_FATAL_FAILURE(NewGameByMouse());
    ASSERT_NO_FATAL_FAILURE(road::ReachTheArea(*this));
    GoOnIfPaused();
    auto raiderShows = [&](const char* when) {
        Frames(2);
        const road::RoadPoint at = ObjectOnScreen("demo_raider");
        ASSERT_TRUE(at.x > 0 && at.x < drawngl::kWidth && at.y > 0 && at.y < drawngl::kHeight) << GameDump();
        const Shot shot = Screenshot();
        SaveShot(shot, std::string("grass_") + when);
        // The brightest pixel of the figure around the point.
        int brightest = 0;
        for (int y = at.y - 6; y <= at.y + 6; ++y)
            for (int x = at.x - 6; x <= at.x + 6; ++x)
                if (x >= 0 && y >= 0 && x < drawngl::kWidth && y < drawngl::kHeight) {
                    const unsigned char* p = shot.At(x, y);
                    brightest = std::max(brightest, p[0] + p[1] + p[2]);
                }
        EXPECT_GT(brightest, 60) << "the raider " << when << " at " << at.x << "," << at.y;
    };
    ASSERT_NO_FATAL_FAILURE(raiderShows("with_grass"));
    ASSERT_NO_FATAL_FAILURE(OpenTopScreen("BTN_OPT", "optionsingame_p"));
    ASSERT_NO_FATAL_FAILURE(ClickOn("optionsingame_p", "BTN_GRAPHICS"));
    ASSERT_TRUE(WaitFor("optgraphics_p")) << Dump();
    ASSERT_NO_FATAL_FAILURE(ClickOn("optgraphics_p", "CB_GRASS"));
    ASSERT_EQ(m_client->GetClientOptions()->m_nGrass, 0) << Dump();
    ASSERT_NO_FATAL_FAILURE(ClickOn("optgraphics_p", "BTN_BACK"));
    ASSERT_TRUE(WaitFor("optionsingame_p")) << Dump();
    ASSERT_NO_FATAL_FAILURE(ClickOn("optionsingame_p", "BTN_EXIT"));
    ASSERT_TRUE(WaitFor("mipc28x6_p")) << Dump();
    GoOnIfPaused();
    ASSERT_NO_FATAL_FAILURE(raiderShows("without_grass"));
}


// Character generation's statistics panel, as soon as a candidate is
// picked and before a path is chosen: each figure beside its caption shows
// a number.
TEST_F(PlayerRoadFaultsDriven, TheStatisticsPanelShowsItsFiguresBeforeThePathIsChosen) {
    RecordAdmin();
    m_client->DisplayMainMenu(1);
    ASSERT_NE(WindowId(), 0u);
    Focus();
    Frames(6);
    ASSERT_NO_FATAL_FAILURE(ClickOn("mainmenu8x6_p", "BTN_NEWGAME"));
    ASSERT_TRUE(WaitFor("classsel_p")) << Dump();
    ASSERT_NO_FATAL_FAILURE(ClickOn("classsel_p", "BTN_SEL4"));
    ASSERT_TRUE(WaitFor("qorcpnl_p")) << Dump();
    Frames(2);
    SaveShot(Screenshot(), "statistics_before_the_path");
    for (const char* figure : {"STR_AB_LBL", "DEX_AB_LBL", "CON_AB_LBL", "INT_AB_LBL", "WIS_AB_LBL", "CHA_AB_LBL",
                               "NEW_FORT_LBL", "NEW_REFL_LBL", "NEW_WILL_LBL", "LBL_VIT", "LBL_DEF"}) {
        const std::string text = ControlText("maincg_p", figure);
        EXPECT_TRUE(!text.empty() && text.find_first_not_of("-0123456789") == std::string::npos)
            << figure << " '" << text << "'\n" << Dump();
    }
}

// The WCAG relative luminance of an sRGB pixel.
double Luminance(const unsigned char* p) {
    double sum = 0.0;
    const double weights[3] = {0.2126, 0.7152, 0.0722};
    for (int i = 0; i < 3; ++i) {
        const double c = p[i] / 255.0;
        sum += weights[i] * (c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
    }
    return sum;
}

// The texts over the world: the experience the raider's death brings shows
// over the area and the HUD with its black outline, so that it can be read
// whatever lies behind it: its letters against the pixels right around
// them on the frame reach the contrast of 4.5:1 that WCAG asks of text.
TEST_F(PlayerRoadFaultsDriven, TheExperienceTextIsOutlinedOverTheHud) {
    ASSERT_NO_FATAL_FAILURE(NewGameByMouse());
    ASSERT_NO_FATAL_FAILURE(road::ReachTheArea(*this));
    // The first frame that shows the experience text in full: the pixels
    // of its colour, and how many of them have a black pixel beside them.
    int textPixels = 0, outlined = 0;
    long sumX = 0, sumY = 0;
    std::vector<double> letters, around;
    m_afterFrame = [&] {
        CGuiInGame* gui = m_client->m_pcInternal->m_pInGameGui;
        auto* hud = gui != nullptr ? dynamic_cast<CQVGuiMainInterface*>(gui->m_pMainInterface) : nullptr;
        for (int i = 0; textPixels == 0 && hud != nullptr && i < hud->GetFloatyTextCount(); ++i) {
            CQVGuiFloatyText* text = hud->GetFloatyText(i);
            if (text == nullptr || !text->IsVisible() || text->m_fRemaining < 0.8f * text->m_fDuration ||
                std::string(text->m_cText.m_cParams.m_sText.CStr()).compare(0, 10, "Experience") != 0)
                continue;
            const Shot shot = Screenshot();
            SaveShot(shot, "experience_text");
            const Vector colour = text->m_cText.m_cParams.m_vColor;
            const CQVGuiExtent box = text->GetExtent();
            auto near = [&](const unsigned char* p) {
                return std::abs(p[0] - colour.x * 255) + std::abs(p[1] - colour.y * 255) +
                           std::abs(p[2] - colour.z * 255) < 90;
            };
            for (int y = std::max(box.m_nTop, 1); y < box.m_nTop + box.m_nHeight && y < drawngl::kHeight - 1; ++y)
                for (int x = std::max(box.m_nLeft, 1); x < box.m_nLeft + box.m_nWidth && x < drawngl::kWidth - 1; ++x) {
                    if (!near(shot.At(x, y)))
                        continue;
                    ++textPixels;
                    sumX += x;
                    sumY += y;
                    letters.push_back(Luminance(shot.At(x, y)));
                    bool dark = false;
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx) {
                            const unsigned char* q = shot.At(x + dx, y + dy);
                            dark = dark || q[0] + q[1] + q[2] < 60;
                            if (!near(q))
                                around.push_back(Luminance(q));
                        }
                    outlined += dark;
                }
        }
    };
    ASSERT_NO_FATAL_FAILURE(road::FightTheRaider(*this));
    for (int i = 0; i < 120 && textPixels == 0; ++i)
        Frames(1);
    m_afterFrame = nullptr;
    ASSERT_GT(textPixels, 50) << "the experience text shows\n" << Dump();
    EXPECT_GT(outlined * 2, textPixels) << outlined << " of " << textPixels << " pixels of the text outlined";
    // It shows over the view, clear of the HUD's controls (the quickbar).
    const road::RoadPoint middle{static_cast<int>(sumX / textPixels), static_cast<int>(sumY / textPixels)};
    EXPECT_FALSE(UnderTheGui(middle, 0)) << "the experience text at " << middle.x << "," << middle.y << "\n" << Dump();
    // The letters' middle brightness against that of what lies right around
    // them.
    auto median = [](std::vector<double> values) {
        std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
        return values[values.size() / 2];
    };
    ASSERT_FALSE(around.empty());
    const double letter = median(letters), behind = median(around);
    const double contrast = (std::max(letter, behind) + 0.05) / (std::min(letter, behind) + 0.05);
    std::printf("the experience text: %.2f:1 against what lies around its letters\n", contrast);
    EXPECT_GE(contrast, 4.5) << "letters " << letter << ", around them " << behind;
}

// The maximum the HUD's Psi bar shows for the leader; 0 while the bar stands
// for none (an empty bar of 1), -1 without the bar.
int PsiMaximum(const std::string& bar) {
    int current = 0, maximum = 0;
    const size_t at = bar.find(" bar ");
    if (at == std::string::npos || std::sscanf(bar.c_str() + at, " bar %d/%d", &current, &maximum) != 2)
        return -1;
    return maximum == 1 && current == 0 ? 0 : maximum;
}

// The Psi points of a Psi-using player character: the first level, made in
// character generation, brings the class's Psi points; the HUD's Psi bar
// shows them, and the game saved and loaded again shows the same maximum.
TEST_F(PlayerRoadFaultsDriven, PsiPointsOfTheFirstLevelStayOverASave) {
    ASSERT_NO_FATAL_FAILURE(NewGameByMouse());
    ASSERT_NO_FATAL_FAILURE(road::ReachTheArea(*this));
    Frames(4);
    const int first = PsiMaximum(ControlLine("mipc28x6_p", "PB_PSI1"));
    EXPECT_GT(first, 0) << Dump();
    ASSERT_NO_FATAL_FAILURE(road::SaveAndQuitToTheTitle(*this));
    ASSERT_NO_FATAL_FAILURE(road::LoadTheSaveFromTheTitle(*this));
    Frames(4);
    EXPECT_EQ(PsiMaximum(ControlLine("mipc28x6_p", "PB_PSI1")), first) << Dump();
}

// The level the fight brings adds the class's Psi points, and the game saved
// and loaded again shows the same maximum.
TEST_F(PlayerRoadFaultsDriven, PsiPointsComeWithTheLevelAndStayOverASave) {
    ASSERT_NO_FATAL_FAILURE(NewGameByMouse());
    ASSERT_NO_FATAL_FAILURE(road::ReachTheArea(*this));
    Frames(4);
    const int first = PsiMaximum(ControlLine("mipc28x6_p", "PB_PSI1"));
    ASSERT_NO_FATAL_FAILURE(road::FightTheRaider(*this));
    ASSERT_NO_FATAL_FAILURE(road::LevelUpFromTheFight(*this));
    Frames(4);
    const int levelled = PsiMaximum(ControlLine("mipc28x6_p", "PB_PSI1"));
    EXPECT_GT(levelled, first) << Dump();
    ASSERT_NO_FATAL_FAILURE(road::SaveAndQuitToTheTitle(*this));
    ASSERT_NO_FATAL_FAILURE(road::LoadTheSaveFromTheTitle(*this));
    Frames(4);
    EXPECT_EQ(PsiMaximum(ControlLine("mipc28x6_p", "PB_PSI1")), levelled) << Dump();
}


// The first view of the area frames the player's own creature in its
// middle, clear of the HUD. Tab steps the target around the objects near
// the player in one order, use after use, and the HUD names each of them;
// Tab until the HUD names the race gate and Return starts the race, whose
// lap ends back in the area.
TEST_F(PlayerRoadFaultsDriven, TheViewShowsThePlayerAndTabReturnReachTheRaceGate) {
    constexpr int kNextTargetAction = 205, kUseTargetAction = 239;
    ASSERT_NO_FATAL_FAILURE(NewGameByMouse());
    Frames(50);
    ASSERT_EQ(TopLayout(), "pause_p") << Dump();
    const Shot arrival = Screenshot();
    SaveShot(arrival, "arrival_view");
    const road::RoadPoint player = PlayerOnScreen();
    EXPECT_TRUE(player.x > drawngl::kWidth / 4 && player.x < 3 * drawngl::kWidth / 4 &&
                player.y > drawngl::kHeight / 4 && player.y < 3 * drawngl::kHeight / 4 && !UnderTheGui(player))
        << "the player at " << player.x << "," << player.y;
    EXPECT_GT(FigurePixelsNear(arrival, player), 100) << "the player's figure at " << player.x << "," << player.y;
    ASSERT_NO_FATAL_FAILURE(Tap(kPauseKeyAction));
    ASSERT_NO_FATAL_FAILURE(CloseTheStatusSummary("Journal updated"));
    DismissHelp();
    ASSERT_TRUE(WaitFor("mipc28x6_p")) << Dump();
    // Two rounds of Tab: the targets of the second repeat the first's.
    std::vector<std::pair<std::string, std::string>> targets;
    for (int i = 0; i < 40; ++i) {
        PressAction(kNextTargetAction);
        Frames(2);
        targets.push_back(HudTarget());
        EXPECT_NE(targets.back().second, "") << targets.back().first << " has no name on the HUD";
    }
    size_t round = 1;
    while (round < targets.size() && targets[round] != targets[0])
        ++round;
    ASSERT_LT(round, targets.size() / 2) << "Tab came back to " << targets[0].first;
    std::string order;
    for (size_t i = 0; i < round; ++i)
        order += targets[i].first + " '" + targets[i].second + "'\n";
    for (size_t i = round; i < targets.size(); ++i)
        EXPECT_EQ(targets[i], targets[i - round]) << "use " << i << " after the round\n" << order;
    for (const auto& [tag, name] : {std::pair{"door01", "Door"}, std::pair{"racegate01", "Race gate"}})
        EXPECT_NE(order.find(std::string(tag) + " '" + name + "'"), std::string::npos) << order;
    // Tab to the gate, and Return: the player walks to it and the race's
    // area replaces the demo's until the lap is done.
    for (size_t i = 0; i < round && HudTarget().second != "Race gate"; ++i) {
        PressAction(kNextTargetAction);
        Frames(2);
    }
    ASSERT_EQ(HudTarget().second, "Race gate") << order;
    PressAction(kUseTargetAction);
    bool raced = false;
    for (int i = 0; i < 600 && !raced; ++i) {
        Frames(1);
        const std::string line = DumpLine("player ");
        raced = line.find(" area ") != std::string::npos && line.find(" area demoarea ") == std::string::npos;
    }
    ASSERT_TRUE(raced) << Dump();
    bool back = false;
    for (int i = 0; i < 900 && !back; ++i) {
        Frames(1);
        back = DumpLine("player ").find(" area demoarea ") != std::string::npos && TopLayout() == "mipc28x6_p";
    }
    EXPECT_TRUE(back) << Dump();
}

// The guard's conversation: the player's answer is filmed by the area's
// camera, whose view shows the guard and the player who talks to him.
TEST_F(PlayerRoadFaultsDriven, TheConversationsCameraShowsTheGuardAndThePlayer) {
    ASSERT_NO_FATAL_FAILURE(NewGameByMouse());
    ASSERT_NO_FATAL_FAILURE(road::ReachTheArea(*this));
    // The first frame with the answers listed, drawn through the area's
    // camera: the two screen points and the figures' pixels around them
    // between the conversation's bars.
    bool filmed = false;
    road::RoadPoint guard, player;
    int guardPixels = 0, playerPixels = 0;
    m_afterFrame = [&] {
        if (filmed || RowWith("dialog_p", "LB_REPLIES", "Open it").x < 0 ||
            !m_client->m_pcInternal->m_pInGameGui->m_bComputerShotActive)
            return;
        filmed = true;
        const Shot shot = Screenshot();
        SaveShot(shot, "conversation_camera");
        guard = ObjectOnScreen("demo_guard");
        player = PlayerOnScreen();
        guardPixels = FigurePixelsNear(shot, guard, 130, 465);
        playerPixels = FigurePixelsNear(shot, player, 130, 465);
    };
    // The reply is chosen by its number's key, as the numbered rows offer.
    ASSERT_NO_FATAL_FAILURE(road::TalkToTheGuard(*this, road::Answer::kNumberKey));
    m_afterFrame = nullptr;
    ASSERT_TRUE(filmed);
    EXPECT_GT(guardPixels, 40) << "the guard at " << guard.x << "," << guard.y;
    EXPECT_GT(playerPixels, 40) << "the player at " << player.x << "," << player.y;
}

// In the fight, Tab's new target pauses the game (the option is on in a new
// game's settings): the notice shows at once and says that the game is
// paused and why, its text drawn over its panel; Return then queues an
// attack on the target, which the HUD's action queue shows.
TEST_F(PlayerRoadFaultsDriven, TabsNewTargetPauseSaysSo) {
    constexpr int kNextTargetAction = 205, kUseTargetAction = 239;
    ASSERT_NO_FATAL_FAILURE(NewGameByMouse());
    Frames(50);
    ASSERT_EQ(TopLayout(), "pause_p") << Dump();
    ASSERT_NO_FATAL_FAILURE(Tap(kPauseKeyAction));
    ASSERT_NO_FATAL_FAILURE(CloseTheStatusSummary("Journal updated"));
    DismissHelp();
    ASSERT_TRUE(WaitFor("mipc28x6_p")) << Dump();
    // The raider as the target, and an attack on him starts the fight.
    for (int i = 0; i < 16 && DumpLine("target ") != "target demo_raider"; ++i) {
        PressAction(kNextTargetAction);
        Frames(1);
    }
    ASSERT_EQ(DumpLine("target "), "target demo_raider") << Dump();
    PressAction(kUseTargetAction);
    CClientQelAppInternal* client = m_client->m_pcInternal;
    for (int i = 0; i < 120 && !client->m_bCombatMode; ++i)
        Frames(1);
    ASSERT_TRUE(client->m_bCombatMode) << Dump();
    ASSERT_FALSE(client->GetPausedByCombat()) << Dump();
    PressAction(kNextTargetAction);
    Frames(2);
    ASSERT_TRUE(client->GetPausedByCombat()) << "Tab's new target pauses the fight\n" << Dump();
    ASSERT_EQ(TopLayout(), "pause_p") << Dump();
    EXPECT_EQ(ControlText("pause_p", "LBL_PAUSEREASON"), "Paused: new target") << Dump();
    const Shot shot = Screenshot();
    SaveShot(shot, "new_target_pause");
    EXPECT_GT(PixelsApart(shot, "pause_p", "LBL_PAUSEREASON", PanelFill(shot, "pause_p")), 20) << Dump();
    // Paused, Return on the target queues another attack behind the one
    // under way.
    EXPECT_EQ(ControlLine("mipc28x6_p", "LBL_QUEUE1").find(" v1 "), std::string::npos) << Dump();
    PressAction(kUseTargetAction);
    Frames(2);
    EXPECT_NE(ControlLine("mipc28x6_p", "LBL_QUEUE1").find(" v1 "), std::string::npos) << Dump();
}

}  // namespace
