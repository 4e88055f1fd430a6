#include "RoadQuest.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "DemoFoes.h"

namespace road {

// The steps' own helpers, in a namespace of their own (the unity build puts
// other steps' files beside this one).
namespace quest {

constexpr int kPauseAction = 224;
constexpr int kTurnAxis = 284;
// The key map's action on the target (its first default action: talk).
constexpr int kUseTargetAction = 239;
// The key that steps the target through the objects near the player.
constexpr int kNextTargetAction = 205;
constexpr const char* kHud = "mipc28x6_p";
constexpr const char* kConversation = "dialog_p";

std::string GuiDump(RoadDriven& road) { return qeltest::GuiStateDump(*road.Manager()); }

struct Progress {
    unsigned xp = 0;
    int level = 0;
};

// The player's experience and level from the game dump.
Progress PlayerProgress(RoadDriven& road) {
    Progress p;
    const std::string line = road.DumpLine("player ");
    const size_t at = line.find(" xp ");
    if (at != std::string::npos)
        std::sscanf(line.c_str() + at, " xp %u level %d", &p.xp, &p.level);
    return p;
}

// The object's hit points from the game dump; -1 when the area has none.
int HitPoints(RoadDriven& road, const std::string& tag) {
    const std::string line = road.DumpLine("object " + tag + " ");
    const size_t at = line.find(" hp ");
    int hp = -1;
    if (at != std::string::npos)
        std::sscanf(line.c_str() + at, " hp %d", &hp);
    return hp;
}

// A point of the view: on the screen and clear of the HUD's visible
// controls (its full-screen panel aside).
bool InTheView(RoadDriven& road, RoadPoint at) {
    if (at.x < 16 || at.y < 16 || at.x >= drawngl::kWidth - 16 || at.y >= drawngl::kHeight - 16)
        return false;
    std::istringstream dump(GuiDump(road));
    std::string line;
    bool inHud = false;
    while (std::getline(dump, line)) {
        char name[64] = {};
        int l = 0, t = 0, w = 0, h = 0, id = 0, visible = 0;
        if (std::sscanf(line.c_str(), "panel %63s %d %d %d %d", name, &l, &t, &w, &h) == 5)
            inHud = std::string(name) == kHud;
        else if (inHud && std::sscanf(line.c_str(), " %d %63s %d %d %d %d v%d", &id, name, &l, &t, &w, &h, &visible) == 7 &&
                 visible == 1 && at.x >= l - 2 && at.x < l + w + 2 && at.y >= t - 2 && at.y < t + h + 2)
            return false;
    }
    return true;
}

// A point on the object that is in the view: its screen point, or one a
// little off it (on its body still) when a HUD control covers that; x -1
// when none is.
RoadPoint PointOn(RoadDriven& road, const std::string& tag) {
    const RoadPoint at = road.ObjectOnScreen(tag);
    if (at.x < 0)
        return at;
    static const RoadPoint kOffsets[] = {{0, 0}, {0, 14}, {0, -14}, {14, 0}, {-14, 0}, {0, 24}, {0, -24}};
    for (const RoadPoint& offset : kOffsets) {
        const RoadPoint near{at.x + offset.x, at.y + offset.y};
        if (InTheView(road, near))
            return near;
    }
    return RoadPoint{};
}

// A point on the object once it is in the view: the view turns by the key
// map's turn keys until it is (the first key turns the view to the left,
// the second to the right).
RoadPoint TurnToward(RoadDriven& road, const std::string& tag) {
    for (int turn = 0; turn < 40; ++turn) {
        const RoadPoint on = PointOn(road, tag);
        if (on.x >= 0)
            return on;
        const RoadPoint at = road.ObjectOnScreen(tag);
        const bool right = at.x >= drawngl::kWidth / 2 && at.x < drawngl::kWidth + drawngl::kWidth / 2;
        road.HoldAction(kTurnAxis, right ? "B" : "A", 2);
    }
    return PointOn(road, tag);
}

bool Shown(RoadDriven& road, const std::string& layout, const std::string& tag) {
    return road.ControlLine(layout, tag).find(" v1 ") != std::string::npos;
}

// The screens of the level-up other than the step panel, and the buttons
// clicked on each in turn (the last again once all were clicked).
struct LevelUpScreen {
    const char* layout;
    const char* buttons[2];
};
const LevelUpScreen kLevelUpScreens[] = {
    {"character_p", {"BTN_LEVELUP", "BTN_EXIT"}},
    {"confirm_p", {"BTN_OK", nullptr}},
    {"skillinfo_p", {"BTN_OK", nullptr}},
    {"skchrgen_p", {"BTN_RECOMMENDED", "BTN_ACCEPT"}},
    {"ftchrgen_p", {"BTN_RECOMMENDED", "BTN_ACCEPT"}},
};

// Frames until the check holds, at most the count.
template <typename Check>
bool FramesUntil(RoadDriven& road, int frames, Check check) {
    for (int i = 0; i < frames && !check(); ++i)
        road.Frames(1);
    return check();
}

}  // namespace quest


void TalkToTheGuard(RoadDriven& road, Answer answer) {
    ASSERT_EQ(road.TopLayout(), quest::kHud) << road.Dump();
    const quest::Progress before = quest::PlayerProgress(road);
    RoadPoint guard = quest::TurnToward(road, "demo_guard");
    ASSERT_GE(guard.x, 0) << road.Dump();
    road.Click(guard);
    road.Frames(2);
    ASSERT_EQ(road.DumpLine("target "), "target demo_guard") << road.Dump();
    // The view turns to look at the new target: the second click goes where
    // the guard shows once it has come to rest. Where the player stands too
    // close for that (he shows low, behind the HUD), the key that acts on
    // the target talks to him instead.
    guard = road.AtRest("demo_guard");
    if (guard.x >= 0)
        road.Click(guard);
    else
        road.PressAction(quest::kUseTargetAction);
    // The player walks up to the guard, who speaks his line and waits for
    // the answer.
    ASSERT_TRUE(quest::FramesUntil(road, 240, [&] { return road.RowWith(quest::kConversation, "LB_REPLIES", "Open it").x >= 0; }))
        << road.Dump();
    EXPECT_NE(quest::GuiDump(road).find("Halt. The door behind me is mine to open."), std::string::npos)
        << quest::GuiDump(road);
    // The pointer comes back half a second after the replies show.
    road.Frames(20);
    if (answer == Answer::kNumberKey) {
        // The reply's row starts with its number ("1. Open it..."): the
        // number's key on the keyboard's top row chooses it.
        int number = 0;
        std::istringstream rows(road.RowTexts(quest::kConversation, "LB_REPLIES"));
        for (std::string line; std::getline(rows, line);)
            if (line.find("Open it") != std::string::npos) {
                const size_t digit = line.find_first_of("123456789");
                number = digit != std::string::npos ? std::atoi(line.c_str() + digit) : 0;
            }
        ASSERT_GE(number, 1) << road.RowTexts(quest::kConversation, "LB_REPLIES");
        ASSERT_LE(number, 9);
        road.Tap(static_cast<SDL_Scancode>(SDL_SCANCODE_1 + number - 1));
    } else {
        road.Click(road.RowWith(quest::kConversation, "LB_REPLIES", "Open it"));
    }
    ASSERT_TRUE(quest::FramesUntil(road, 120, [&] { return road.TopLayout() == quest::kHud; })) << road.Dump();
    // The reply's script gives the player the guard's experience, which the
    // status summary then tells.
    EXPECT_GT(quest::PlayerProgress(road).xp, before.xp) << road.Dump();
    ASSERT_NO_FATAL_FAILURE(road.CloseTheStatusSummary("Experience gained"));
}

void FightTheRaider(RoadDriven& road) {
    // The HUD, or the pause that a sighting of the raider brings.
    ASSERT_TRUE(road.TopLayout() == quest::kHud || road.TopLayout() == "pause_p") << road.Dump();
    // The raider as the target (a click on him unless he is already).
    // Where the view cannot show him clear of the walls and the HUD, the
    // target key steps to him.
    if (road.DumpLine("target ") != "target demo_raider") {
        const RoadPoint raider = quest::TurnToward(road, "demo_raider");
        if (raider.x >= 0) {
            road.Click(raider);
            road.Frames(2);
        }
        for (int i = 0; i < 16 && road.DumpLine("target ") != "target demo_raider"; ++i) {
            road.PressAction(quest::kNextTargetAction);
            road.Frames(1);
        }
    }
    ASSERT_EQ(road.DumpLine("target "), "target demo_raider") << road.Dump();
    // The pause key pauses the game, unless a sighting has paused it.
    if (road.TopLayout() != "pause_p") {
        road.PressAction(quest::kPauseAction);
        road.Frames(2);
    }
    ASSERT_EQ(road.TopLayout(), "pause_p") << road.Dump();
    // Paused, each click on the target queues an attack; the view may turn
    // towards the foe meanwhile, so he is found again for each (the key on
    // the target where the view cannot show him).
    for (int attack = 0; attack < 2; ++attack) {
        const RoadPoint raider = quest::TurnToward(road, "demo_raider");
        if (raider.x >= 0)
            road.Click(raider);
        else
            road.PressAction(quest::kUseTargetAction);
        road.Frames(2);
    }
    // The HUD's action queue shows both, and the raider still stands.
    for (const char* icon : {"LBL_QUEUE0", "LBL_QUEUE1"})
        EXPECT_TRUE(quest::Shown(road, quest::kHud, icon)) << icon << "\n" << road.Dump();
    EXPECT_EQ(quest::HitPoints(road, "demo_raider"), demodata::kRaiderHitPoints) << road.Dump();
    road.PressAction(quest::kPauseAction);
    // The fight goes on by itself once the queued attacks are done; the
    // dice take the raider down in some 15 to 30 seconds of play.
    ASSERT_TRUE(quest::FramesUntil(road, 2400, [&] { return quest::HitPoints(road, "demo_raider") <= 0; })) << road.Dump();
}

void LevelUpFromTheFight(RoadDriven& road) {
    // The kill's experience reaches the second level's, and the HUD marks
    // the leader's portrait.
    ASSERT_TRUE(quest::FramesUntil(road, 30, [&] { return quest::Shown(road, quest::kHud, "LBL_LEVELUP1"); })) << road.Dump();
    EXPECT_GE(quest::PlayerProgress(road).xp, 1000u) << road.Dump();
    const int level = quest::PlayerProgress(road).level;
    ASSERT_NO_FATAL_FAILURE(road.ClickOn(quest::kHud, "BTN_CHAR"));
    // The sheet and then the level-up screen show the character's figure
    // (the creatures' colour under the views' light) in their 3D views.
    ASSERT_TRUE(road.WaitForTop(quest::kLevelUpScreens[0].layout)) << quest::GuiDump(road);
    road.ExpectControlColour(road.Screenshot(), quest::kLevelUpScreens[0].layout, "LBL_3DCHAR",
                             RoadDriven::kFigure[0], RoadDriven::kFigure[1], RoadDriven::kFigure[2]);
    bool figureChecked = false;
    // The character sheet's level-up, then each screen as it comes on top:
    // the step panel's steps in order, each step's screen (its recommended
    // choice, then accept), the boxes that ask or tell (OK), and the sheet
    // closed once the level is taken.
    std::string visited;
    int nextStep = 1;
    int clicked[sizeof quest::kLevelUpScreens / sizeof quest::kLevelUpScreens[0]] = {};
    for (int i = 0; i < 24 && (road.TopLayout() != quest::kHud || quest::PlayerProgress(road).level == level); ++i) {
        const std::string top = road.TopLayout();
        visited += top + " ";
        if (top == "leveluppnl_p") {
            if (!figureChecked)
                road.ExpectControlColour(road.Screenshot(), "maincg_p", "MODEL_LBL", RoadDriven::kFigure[0],
                                         RoadDriven::kFigure[1], RoadDriven::kFigure[2]);
            figureChecked = true;
            while (nextStep <= 5 && !quest::Shown(road, top, "BTN_STEPNAME" + std::to_string(nextStep)))
                ++nextStep;
            ASSERT_LE(nextStep, 5) << visited << "\n" << quest::GuiDump(road);
            ASSERT_NO_FATAL_FAILURE(road.ClickOn(top, "BTN_STEPNAME" + std::to_string(nextStep++)));
        } else if (top == "pwrlvlup_p") {
            // The powers: while picks are left the first power listed is
            // chosen and added, then accepted.
            if (road.ControlText(top, "REMAINING_SELECTIONS_LBL") != "0") {
                const std::vector<RoadDriven::ListRow> rows = road.ListRows(top, "LB_POWERS");
                ASSERT_FALSE(rows.empty()) << visited << "\n" << quest::GuiDump(road);
                road.Click(rows.front().centre);
                road.Frames(2);
                ASSERT_NO_FATAL_FAILURE(road.ClickOn(top, "SELECT_BTN"));
            } else {
                ASSERT_NO_FATAL_FAILURE(road.ClickOn(top, "ACCEPT_BTN"));
            }
        } else {
            const quest::LevelUpScreen* screen = nullptr;
            for (const quest::LevelUpScreen& s : quest::kLevelUpScreens)
                if (top == s.layout)
                    screen = &s;
            ASSERT_NE(screen, nullptr) << visited << "\n" << quest::GuiDump(road);
            int& clicks = clicked[screen - quest::kLevelUpScreens];
            const char* button = clicks++ > 0 && screen->buttons[1] != nullptr ? screen->buttons[1] : screen->buttons[0];
            // The sheet: its level-up until the level is taken, then its
            // exit; the level-up's first screen may take a few frames.
            const bool sheet = top == quest::kLevelUpScreens[0].layout;
            if (sheet)
                button = quest::PlayerProgress(road).level == level ? screen->buttons[0] : screen->buttons[1];
            ASSERT_NO_FATAL_FAILURE(road.ClickOn(top, button));
            if (sheet)
                quest::FramesUntil(road, 60, [&] { return road.TopLayout() != top; });
        }
        road.Frames(2);
    }
    EXPECT_NE(visited.find("leveluppnl_p"), std::string::npos) << visited;
    EXPECT_EQ(road.TopLayout(), quest::kHud) << visited << "\n" << road.Dump();
    EXPECT_EQ(quest::PlayerProgress(road).level, 2) << visited << "\n" << road.Dump();
}

}  // namespace road
