// One game on the display, driven only by SDL input events as a player
// gives them: the beacon used by clicks, whose use script raises the
// raider's AI, keeps the beacon always updating and has the user touch it
// and pick up the lesson pad lying by it; the pad read from the inventory,
// whose experience takes the character up three levels through the
// level-up screens to the fourth's feat, chosen on the feats screen; and
// the sound options from the in-game options menu, whose music slider
// moves by a click on its track.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "CClientOptions.h"
#include "CClientQelAppInternal.h"
#include "CGuiInGame.h"
#include "CQVGuiFeatsCharGen.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSModule.h"
#include "CQVSPlayer.h"
#include "CServerQelApp.h"
#include "RoadDriver.h"
#include "RoadInModule.h"
#include "RoadSecondRoom.h"

namespace lessonroad {

constexpr const char* kHud = "mipc28x6_p";
constexpr int kPauseAction = 224;
constexpr int kWaitFrames = 400;
// The level the lesson's experience reaches: its level-up offers a feat.
constexpr int kFeatLevel = 4;
// The AI level the beacon gives the raider, and the result of a touch on
// a placeable (always a hit).
constexpr int kRaisedAILevel = 4;
constexpr int kTouchHit = 1;
// The demo's class of skills (its class-table row).
constexpr uint8_t kVigilant = 5;

// The level-up's screens other than the step panel and the feats screen,
// and the buttons clicked on each: the first, then the second once the
// first was clicked there.
struct LevelUpScreen {
    const char* layout;
    const char* buttons[2];
};
const LevelUpScreen kLevelUpScreens[] = {
    {"confirm_p", {"BTN_OK", nullptr}},
    {"skillinfo_p", {"BTN_OK", nullptr}},
    {"abchrgen_p", {"BTN_RECOMMENDED", "BTN_ACCEPT"}},
    {"skchrgen_p", {"BTN_RECOMMENDED", "BTN_ACCEPT"}},
};

class LessonAndOptionsDriven : public road::RoadDriven {
protected:
    // Its frames are kept as lesson_<name>.tga.
    LessonAndOptionsDriven() { m_shotPrefix = "lesson_"; }
    // Frames until the check holds, a pause on the way let go on.
    template <typename Check>
    bool FramesUntil(Check check, int frames = kWaitFrames) {
        return RoadDriven::FramesUntil(check, frames, kPauseAction);
    }
    CQVSObject* ServerObject(const char* tag) {
        CQVSModule* module = Server() != nullptr ? Server()->GetModule() : nullptr;
        CGameObject* object =
            module != nullptr ? Server()->GetGameObject(module->FindObjectByTagOrdinal(CQelString(tag), 0)) : nullptr;
        return object != nullptr ? object->AsQVSObject() : nullptr;
    }
    int Level() {
        const CQVSCreature* player = PlayerCreature();
        return player != nullptr && player->m_pStats != nullptr ? player->m_pStats->GetLevel(0) : 0;
    }
    void OpenFromTheHud(const char* button, const char* layout) {
        ASSERT_NO_FATAL_FAILURE(ClickOn(kHud, button));
        Frames(2);
        ASSERT_NO_FATAL_FAILURE(DismissHelp());
        ASSERT_TRUE(WaitForTop(layout)) << TopLayout() << "\n" << Dump();
    }
    // The lesson pad lying by the beacon, picked up by the user at the
    // beacon's bidding, then read from the inventory: its lesson teaches
    // 6000 experience points.
    void ReadTheLessonPad() {
        ASSERT_TRUE(FramesUntil([&] { return DumpLine("object demo_lesson ").empty(); }))
            << "the pad taken from the floor\n" << Dump();
        if (TopLayout() == "pause_p")
            PressAction(kPauseAction);
        ASSERT_TRUE(WaitForTop(kHud)) << Dump();
        ASSERT_NO_FATAL_FAILURE(OpenFromTheHud("BTN_INV", "inventory_p"));
        Frames(2);
        const road::RoadPoint row = RowWith("inventory_p", "LB_ITEMS", "Lesson pad");
        ASSERT_GE(row.x, 0) << RowTexts("inventory_p", "LB_ITEMS") << Dump();
        Click(row);
        Frames(2);
        ASSERT_NO_FATAL_FAILURE(ClickOn("inventory_p", "BTN_USEITEM"));
        Frames(2);
        if (TopLayout() == "inventory_p") {
            ASSERT_NO_FATAL_FAILURE(ClickOn("inventory_p", "BTN_EXIT"));
        }
        const CQVSCreature* player = PlayerCreature();
        ASSERT_NE(player, nullptr);
        ASSERT_TRUE(FramesUntil([&] { return player->m_pStats->m_nExperience >= 6000; }))
            << "the lesson teaches\n" << Dump();
    }
    // Level-ups from the character sheet, each through its step panel, up
    // to the fourth level, whose feats step chooses a feat: by a click on
    // its row, or the screen's Recommended. The screens met go to visited.
    void LevelUpToTheFeat(int recommended, uint16_t& feat, std::string& visited) {
        bool featsShown = false;
        int clicked[sizeof kLevelUpScreens / sizeof kLevelUpScreens[0]] = {};
        int nextStep = 1;
        for (int i = 0; i < 160 && !(Level() >= kFeatLevel && TopLayout() == kHud); ++i) {
            const std::string top = TopLayout();
            visited += top + " ";
            if (top == kHud || top == "pause_p") {
                if (top == "pause_p") {
                    PressAction(kPauseAction);
                } else if (ControlLine(kHud, "LBL_LEVELUP1").find(" v1 ") != std::string::npos) {
                    ASSERT_NO_FATAL_FAILURE(ClickOn(kHud, "BTN_CHAR"));
                    FramesUntil([&] { return TopLayout() != kHud; }, 60);
                } else {
                    Frames(5);
                }
            } else if (top == "character_p") {
                const bool take = ControlLine(top, "BTN_LEVELUP").find(" v1 ") != std::string::npos &&
                                  Client()->m_pcInternal->m_pInGameGui->GetLevelUpMode() != 0;
                ASSERT_NO_FATAL_FAILURE(ClickOn(top, take ? "BTN_LEVELUP" : "BTN_EXIT"));
                nextStep = 1;
                FramesUntil([&] { return TopLayout() != top; }, 60);
            } else if (top == "leveluppnl_p") {
                while (nextStep <= 5 && ControlLine(top, "BTN_STEPNAME" + std::to_string(nextStep)).find(" v1 ") ==
                                            std::string::npos)
                    ++nextStep;
                ASSERT_LE(nextStep, 5) << visited << "\n" << Dump();
                ASSERT_NO_FATAL_FAILURE(ClickOn(top, "BTN_STEPNAME" + std::to_string(nextStep++)));
            } else if (top == "ftchrgen_p") {
                featsShown = true;
                EXPECT_EQ(Level() + 1, kFeatLevel) << "the feat comes with the fourth level";
                if (feat == 0xFFFF && recommended) {
                    ASSERT_NO_FATAL_FAILURE(ClickOn(top, "BTN_RECOMMENDED"));
                    Frames(2);
                    // The list of the recommended feats stands over the screen.
                    auto* screen = dynamic_cast<CQVGuiFeatsCharGen*>(Manager()->GetTopModalPanel());
                    if (screen == nullptr && TopLayout() == "skillinfo_p") {
                        CQVGuiPanel* under = Manager()->GetModalPanel(Manager()->GetModalCount() - 2);
                        screen = dynamic_cast<CQVGuiFeatsCharGen*>(under);
                    }
                    ASSERT_NE(screen, nullptr) << Dump();
                    ASSERT_FALSE(screen->GetChosen().empty()) << "Recommended picks a feat\n" << Dump();
                    feat = screen->GetChosen().front();
                    EXPECT_EQ(ControlText("ftchrgen_p", "STD_REMAINING_SELECTIONS_LBL"), "0") << Dump();
                    SaveShot("feats_recommended");
                    continue;
                }
                if (feat == 0xFFFF) {
                    feat = ChooseAFeat();
                    ASSERT_NE(feat, 0xFFFF) << "a feat chosen by a click on its row and Select\n" << Dump();
                    EXPECT_EQ(ControlText(top, "STD_REMAINING_SELECTIONS_LBL"), "0") << Dump();
                    SaveShot("feats");
                }
                ASSERT_NO_FATAL_FAILURE(ClickOn(top, "BTN_ACCEPT"));
            } else if (top == "pwrlvlup_p") {
                if (ControlText(top, "REMAINING_SELECTIONS_LBL") != "0") {
                    const std::vector<ListRow> rows = ListRows(top, "LB_POWERS");
                    ASSERT_FALSE(rows.empty()) << visited << "\n" << Dump();
                    Click(rows.front().centre);
                    Frames(2);
                    ASSERT_NO_FATAL_FAILURE(ClickOn(top, "SELECT_BTN"));
                } else {
                    ASSERT_NO_FATAL_FAILURE(ClickOn(top, "ACCEPT_BTN"));
                }
            } else {
                const LevelUpScreen* screen = nullptr;
                for (const LevelUpScreen& s : kLevelUpScreens)
                    if (top == s.layout)
                        screen = &s;
                ASSERT_NE(screen, nullptr) << visited << "\n" << Dump();
                int& clicks = clicked[screen - kLevelUpScreens];
                const char* button =
                    clicks % 2 == 1 && screen->buttons[1] != nullptr ? screen->buttons[1] : screen->buttons[0];
                ++clicks;
                ASSERT_NO_FATAL_FAILURE(ClickOn(top, button));
            }
            Frames(2);
        }
        ASSERT_EQ(Level(), kFeatLevel) << visited << "\n" << Dump();
        EXPECT_TRUE(featsShown) << visited;
    }
    // On the feats screen, points across each row of the chart clicked in
    // turn until one enters a feat that can be chosen now; then Select. The
    // chosen feat, 0xFFFF when none could be.
    uint16_t ChooseAFeat() {
        auto* screen = dynamic_cast<CQVGuiFeatsCharGen*>(Manager()->GetTopModalPanel());
        if (screen == nullptr)
            return 0xFFFF;
        const std::vector<uint16_t>& available = screen->GetAvailable();
        for (const ListRow& row : ListRows("ftchrgen_p", "LB_FEATS")) {
            for (const int offset : {-100, -50, 0, 50, 100}) {
                Click(road::RoadPoint{row.centre.x + offset, row.centre.y});
                Frames(2);
                const int current = screen->GetCurrentFeat();
                if (std::find(available.begin(), available.end(), current) == available.end())
                    continue;
                ClickOn("ftchrgen_p", "BTN_SELECT");
                Frames(2);
                if (!screen->GetChosen().empty())
                    return screen->GetChosen().front();
            }
        }
        return 0xFFFF;
    }
};


TEST_F(LessonAndOptionsDriven, BeaconLessonFeatAndSoundByInput) {
    ASSERT_NO_FATAL_FAILURE(NewGameByMouse());
    ASSERT_NO_FATAL_FAILURE(road::ReachTheArea(*this));

    // The beacon, targeted and used by clicks: its script runs to its end
    // and the user's assigned action after it.
    const CQVSCreature* raider = ServerObject("demo_raider") != nullptr ? ServerObject("demo_raider")->AsQVSCreature()
                                                                        : nullptr;
    ASSERT_NE(raider, nullptr);
    const int raiderLevel = raider->m_nAILevel;
    ASSERT_NE(raiderLevel, kRaisedAILevel);
    const road::RoadPoint beacon = TurnIntoView("beacon01");
    ASSERT_GE(beacon.x, 0) << "the beacon in the view\n" << Dump();
    ASSERT_NO_FATAL_FAILURE(road::TargetAndUse(*this, "beacon01", beacon));
    ASSERT_TRUE(FramesUntil([] { return CQVSCreature::GetGlobalNumber("G_Demo_Lit") == 1; })) << Dump();
    EXPECT_EQ(raider->m_nAILevel, kRaisedAILevel) << "the raider's AI raised";
    EXPECT_EQ(raider->m_nSavedAILevel, static_cast<uint8_t>(raiderLevel)) << "the level it had kept for its reset";
    ASSERT_NE(ServerObject("beacon01"), nullptr);
    EXPECT_EQ(ServerObject("beacon01")->m_bForceAlwaysUpdate, 1) << "the beacon always updates";
    EXPECT_TRUE(FramesUntil([] { return CQVSCreature::GetGlobalNumber("G_Demo_Touch") == kTouchHit; }))
        << "the user's touch on the beacon hits\n" << Dump();

    ASSERT_NO_FATAL_FAILURE(ReadTheLessonPad());
    const CQVSCreature* player = PlayerCreature();

    // Three level-ups from the character sheet, each through its step
    // panel; the fourth level's feats step chooses a feat.
    std::string visited;
    uint16_t feat = 0xFFFF;
    ASSERT_NO_FATAL_FAILURE(LevelUpToTheFeat(0, feat, visited));
    ASSERT_NE(feat, 0xFFFF) << visited;
    EXPECT_TRUE(FramesUntil([&] { return player->m_pStats->HasFeat(feat) != 0; }, 60))
        << "the creature has the chosen feat " << feat;

    // The sound options from the in-game options menu: a click on the
    // music slider's track, left of its thumb, steps the music volume down.
    ASSERT_TRUE(WaitForTop(kHud)) << Dump();
    ASSERT_NO_FATAL_FAILURE(OpenFromTheHud("BTN_OPT", "optionsingame_p"));
    ASSERT_NO_FATAL_FAILURE(ClickOn("optionsingame_p", "BTN_SOUND"));
    ASSERT_TRUE(WaitForTop("optsound_p")) << Dump();
    CClientOptions& options = Client()->m_pcInternal->m_cOptions;
    const int music = options.m_nMusicVolume;
    const int effects = options.m_nSoundEffectsVolume;
    ASSERT_GT(music, 0);
    road::RoadPoint track = Centre("optsound_p", "SLI_MUSIC");
    ASSERT_GE(track.x, 0) << Dump();
    Click(track);
    Frames(2);
    EXPECT_LT(options.m_nMusicVolume, music) << "the music volume stepped down\n" << Dump();
    EXPECT_EQ(options.m_nSoundEffectsVolume, effects) << "the other sliders stay";
    SaveShot("sound");
    ASSERT_NO_FATAL_FAILURE(ClickOn("optsound_p", "BTN_BACK"));
    EXPECT_TRUE(WaitForTop("optionsingame_p")) << Dump();
}

// A Vigilant's second level: Recommended buys the two class skills' next
// ranks and leaves six of the eight points, which no skill can take at
// this level (the others stand at their limit of two ranks). Accepting
// asks first, and the question says why the points are left and that
// they are kept. At the fourth level the feats screen's Recommended
// spends the level's pick.
TEST_F(LessonAndOptionsDriven, RecommendedSkillsSayWhyPointsAreLeft) {
    ASSERT_NO_FATAL_FAILURE(NewGameByMouse("BTN_SEL2"));
    ASSERT_NO_FATAL_FAILURE(road::ReachTheArea(*this));
    const road::RoadPoint beacon = TurnIntoView("beacon01");
    ASSERT_GE(beacon.x, 0) << "the beacon in the view\n" << Dump();
    ASSERT_NO_FATAL_FAILURE(road::TargetAndUse(*this, "beacon01", beacon));
    ASSERT_NO_FATAL_FAILURE(ReadTheLessonPad());
    ASSERT_EQ(PlayerCreature()->m_pStats->GetClass(0), kVigilant) << "the second candidate's class";

    // The character sheet's level-up, its first step the skills (the
    // second row: the abilities come every fourth level).
    ASSERT_TRUE(FramesUntil([&] { return ControlLine(kHud, "LBL_LEVELUP1").find(" v1 ") != std::string::npos; }))
        << Dump();
    ASSERT_NO_FATAL_FAILURE(OpenFromTheHud("BTN_CHAR", "character_p"));
    ASSERT_NO_FATAL_FAILURE(ClickOn("character_p", "BTN_LEVELUP"));
    ASSERT_TRUE(WaitForTop("leveluppnl_p")) << Dump();
    ASSERT_NO_FATAL_FAILURE(ClickOn("leveluppnl_p", "BTN_STEPNAME2"));
    ASSERT_TRUE(WaitForTop("skchrgen_p")) << Dump();
    ASSERT_NO_FATAL_FAILURE(DismissHelp());
    ASSERT_NO_FATAL_FAILURE(ClickOn("skchrgen_p", "BTN_RECOMMENDED"));
    Frames(2);
    ASSERT_EQ(ControlText("skchrgen_p", "REMAINING_SELECTIONS_LBL"), "6") << Dump();
    ASSERT_NO_FATAL_FAILURE(ClickOn("skchrgen_p", "BTN_ACCEPT"));
    ASSERT_TRUE(WaitForTop("confirm_p")) << Dump();
    std::string question = RowTexts("confirm_p", "LB_MESSAGE");
    std::replace(question.begin(), question.end(), '\n', ' ');
    EXPECT_NE(question.find("no higher than its limit at this level"), std::string::npos) << question;
    EXPECT_NE(question.find("kept for the next level"), std::string::npos) << question;
    SaveShot("skills_left");
    ASSERT_NO_FATAL_FAILURE(ClickOn("confirm_p", "BTN_OK"));
    ASSERT_TRUE(WaitForTop("leveluppnl_p")) << Dump();

    // On to the fourth level, whose feat the feats screen's Recommended
    // picks: the level's one pick spent.
    std::string visited;
    uint16_t feat = 0xFFFF;
    ASSERT_NO_FATAL_FAILURE(LevelUpToTheFeat(1, feat, visited));
    ASSERT_NE(feat, 0xFFFF) << visited;
    EXPECT_TRUE(FramesUntil([&] { return PlayerCreature()->m_pStats->HasFeat(feat) != 0; }, 60))
        << "the creature has the recommended feat " << feat;
}

}  // namespace lessonroad
