// Roads off the main one, on the display and driven only by SDL input
// events as a player gives them: the custom path's point-buy, the
// developer console with cheats enabled (its cheat commands and the
// developer menus it opens), the beacon used by clicks.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "CClientOptions.h"
#include "CClientQelAppInternal.h"
#include "CQVCDeveloperMenus.h"
#include "CQVCModule.h"
#include "CQVGuiDeathDisplay.h"
#include "CQVGuiInGameMap.h"
#include "CGuiInGame.h"
#include "CItemRepository.h"
#include "CLoopingVisualEffect.h"
#include "COzmCamera.h"
#include "CQVParty.h"
#include "CQVPartyTable.h"
#include "CQVSItem.h"
#include "CQVSPlayer.h"
#include "CQVGuiPartySelection.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQelBase.h"
#include "CQelIni.h"
#include "CScriptLocation.h"
#include "CServerQelApp.h"
#include "Console.h"
#include "GuiStateDump.h"
#include "RoadConsoleDriven.h"
#include "RoadDriver.h"
#include "RoadInModule.h"
#include "RoadSecondRoom.h"

namespace sideroads {

constexpr int kSideScreenFrames = 60;
// The power table's ward, which the Warden does not know at first.
constexpr int32_t kSideWardPower = 1;
// The flare power's looping visual effect.
constexpr uint16_t kSideFlareVisual = 1;
// The key map's pause.
constexpr int kSidePauseAction = 224;

class SideRoadsDriven : public road::RoadConsoleDriven {
protected:
    // Its frames are kept as side_<name>.tga.
    SideRoadsDriven() { m_shotPrefix = "side_"; }
    // The party selection from the HUD: the companion of the first slot,
    // Mira, added and the choice confirmed, until she is in the party.
    void JoinTheFirstCompanion() {
        ASSERT_NO_FATAL_FAILURE(ClickOnTheHud("BTN_MSG"));
        ASSERT_TRUE(WaitFor("partyselect_p")) << Dump();
        DismissHelp();
        ASSERT_NO_FATAL_FAILURE(ClickOn("partyselect_p", "BTN_NPC0"));
        EXPECT_NE(ControlText("partyselect_p", "LBL_NPC_NAME").find("Mira"), std::string::npos) << Dump();
        // Her own level and class, and her portrait in her slot.
        EXPECT_EQ(ControlText("partyselect_p", "LBL_NPC_LEVEL"), "Level 1 Soldier") << Dump();
        const auto* party = dynamic_cast<CQVGuiPartySelection*>(m_client->m_pcInternal->m_pInGameGui->m_apScreens[4]);
        ASSERT_NE(party, nullptr);
        EXPECT_TRUE(party->m_aSlots[0].m_cPortrait.IsVisible());
        EXPECT_STREQ(party->m_aSlots[0].m_cPortrait.m_cBorder.m_cParams.m_cFill.GetResRefStr(), "po_demo_npc");
        ASSERT_NO_FATAL_FAILURE(ClickOn("partyselect_p", "BTN_ACCEPT"));
        SaveShot("partyselect");
        ASSERT_NO_FATAL_FAILURE(ClickOn("partyselect_p", "BTN_DONE"));
        for (int i = 0; i < 10 && TopLayout() == "confirm_p"; ++i) {
            ASSERT_NO_FATAL_FAILURE(ClickOn("confirm_p", "BTN_OK"));
            Frames(2);
        }
        for (int i = 0; i < kSideScreenFrames && Party()->m_nNumMembers == 0; ++i)
            Frames(1);
        ASSERT_EQ(Party()->m_nNumMembers, 1) << Dump();
    }
    // The heading the game camera looks along (against its backward
    // axis), in degrees.
    float ViewYaw() {
        COzmCamera* camera = m_client->m_pcInternal->m_pModule != nullptr
                                 ? m_client->m_pcInternal->m_pModule->Camera()
                                 : nullptr;
        return camera != nullptr ? Yaw(camera->GetOrientation() * Vector(0.0f, 0.0f, -1.0f)) : 0.0f;
    }
    // The turn from one heading to another, the short way round.
    static float YawChange(float from, float to) {
        float change = std::fmod(to - from, 360.0f);
        if (change > 180.0f)
            change -= 360.0f;
        if (change < -180.0f)
            change += 360.0f;
        return change;
    }
    // The mouse moved to the point, having travelled dx pixels sideways to
    // get there.
    void MoveMouse(road::RoadPoint at, int dx) {
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        event.motion.windowID = WindowId();
        event.motion.x = at.x;
        event.motion.y = at.y;
        event.motion.xrel = dx;
        Push(event);
        Frames(1);
    }
    void TitleMenu() {
        RecordAdmin();
        m_client->DisplayMainMenu(1);
        ASSERT_NE(WindowId(), 0u);
        Focus();
        Frames(6);
        ASSERT_TRUE(WaitFor("mainmenu8x6_p")) << Dump();
    }
    CQVPartyTable* Party() { return Server() != nullptr ? &Server()->m_cPartyTable : nullptr; }
    int Number(const std::string& layout, const std::string& tag) {
        return std::atoi(ControlText(layout, tag).c_str());
    }
    // The object of the tag made the target, clicked when it shows in the
    // view, else by the key that steps to the next target; then used
    // by the key that acts on the target. Frames until the layout its use
    // shows is on top, noting the player's most northern step on the way.
    void UseTarget(const std::string& tag, const std::string& layout, float& northmost) {
        constexpr int kNextTargetAction = 205;
        constexpr int kUseTargetAction = 239;
        const auto inView = [&] {
            const road::RoadPoint at = ObjectOnScreen(tag);
            return at.x > 100 && at.x < 600 && at.y > 60 && at.y < 480 ? at : road::RoadPoint{};
        };
        if (inView().x >= 0) {
            Click(inView());
            Frames(2);
        }
        for (int i = 0; i < 16 && DumpLine("target ") != "target " + tag; ++i) {
            ASSERT_NO_FATAL_FAILURE(PressAction(kNextTargetAction));
            Frames(1);
        }
        ASSERT_EQ(DumpLine("target "), "target " + tag) << Dump();
        ASSERT_NO_FATAL_FAILURE(PressAction(kUseTargetAction));
        for (int i = 0; i < 900 && TopLayout() != layout; ++i) {
            Frames(1);
            if (CQVSCreature* creature = PlayerCreature())
                northmost = std::max(northmost, creature->m_vPosition.y);
        }
        ASSERT_EQ(TopLayout(), layout) << Dump();
    }
    // The row of the list that shows the words, clicked.
    void ClickRow(const std::string& layout, const std::string& list, const std::string& words) {
        ASSERT_TRUE(WaitFor(layout)) << Dump();
        const road::RoadPoint at = RowWith(layout, list, words);
        ASSERT_GE(at.x, 0) << words << " in\n" << RowTexts(layout, list);
        Click(at);
        Frames(2);
    }
};

// The custom path's abilities step: each row's plus and minus act on the
// score beside them, whatever row the pointer passed over last.
TEST_F(SideRoadsDriven, PointBuyButtonsActOnTheirOwnRow) {
    ASSERT_NO_FATAL_FAILURE(TitleMenu());
    ASSERT_NO_FATAL_FAILURE(ClickOn("mainmenu8x6_p", "BTN_NEWGAME"));
    ASSERT_TRUE(WaitFor("classsel_p")) << Dump();
    ASSERT_NO_FATAL_FAILURE(ClickOn("classsel_p", "BTN_SEL1"));
    ASSERT_NO_FATAL_FAILURE(ClickOn("qorcpnl_p", "CUST_CHAR_BTN"));
    ASSERT_NO_FATAL_FAILURE(ClickOn("custpnl_p", "BTN_STEPNAME1"));
    ASSERT_TRUE(WaitFor("portcust_p")) << Dump();
    DismissHelp();
    ASSERT_NO_FATAL_FAILURE(ClickOn("portcust_p", "BTN_ACCEPT"));
    ASSERT_NO_FATAL_FAILURE(ClickOn("custpnl_p", "BTN_STEPNAME2"));
    ASSERT_TRUE(WaitFor("abchrgen_p")) << Dump();
    DismissHelp();
    ASSERT_TRUE(WaitFor("abchrgen_p")) << Dump();
    const int left = Number("abchrgen_p", "REMAINING_SELECTIONS_LBL");
    ASSERT_GT(left, 2) << Dump();
    const struct Row {
        const char* points;
        const char* plus;
        const char* minus;
    } rows[] = {{"STR_POINTS_BTN", "STR_PLUS_BTN", "STR_MINUS_BTN"},
                {"DEX_POINTS_BTN", "DEX_PLUS_BTN", "DEX_MINUS_BTN"},
                {"WIS_POINTS_BTN", "WIS_PLUS_BTN", "WIS_MINUS_BTN"},
                {"CHA_POINTS_BTN", "CHA_PLUS_BTN", "CHA_MINUS_BTN"}};
    for (const Row& row : rows) {
        int before[4];
        for (int i = 0; i < 4; ++i)
            before[i] = Number("abchrgen_p", rows[i].points);
        ASSERT_NO_FATAL_FAILURE(ClickOn("abchrgen_p", row.plus));
        Frames(1);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(Number("abchrgen_p", rows[i].points), before[i] + (&rows[i] == &row ? 1 : 0))
                << row.plus << " and " << rows[i].points << "\n"
                << Dump();
        ASSERT_NO_FATAL_FAILURE(ClickOn("abchrgen_p", row.minus));
        Frames(1);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(Number("abchrgen_p", rows[i].points), before[i])
                << row.minus << " and " << rows[i].points;
    }
    EXPECT_EQ(Number("abchrgen_p", "REMAINING_SELECTIONS_LBL"), left) << "every point came back";
    SaveShot("pointbuy");
}

// The developer console, opened by its key once the settings enable
// cheats: cheat commands change the player's creature and the party, and
// the item and power menus it opens are drawn from their layout and
// answer the mouse.
TEST_F(SideRoadsDriven, TheDeveloperConsoleItsCheatsAndMenus) {
    ASSERT_NO_FATAL_FAILURE(NewGameByMouse());
    ASSERT_NO_FATAL_FAILURE(road::ReachTheArea(*this));
    // Without cheats the console key does nothing.
    Type("`");
    EXPECT_EQ(g_cConsole.m_bOpen, 0);
    ASSERT_NO_FATAL_FAILURE(EnableCheats());
    CQVSCreature* player = PlayerCreature();
    ASSERT_NE(player, nullptr);
    const int credits = player->GetGold();
    Command("givecredits 500");
    EXPECT_EQ(player->GetGold(), credits + 500) << "the party's credits";
    Command("setstrength 17");
    EXPECT_EQ(player->m_pStats->m_nStrengthBase, 17);
    const unsigned experience = player->m_pStats->m_nExperience;
    Command("addexp 40");
    Frames(2);
    EXPECT_GT(player->m_pStats->m_nExperience, experience);
    // Commands that set an ability or a skill, each read back.
    const struct {
        const char* command;
        int (*read)(CQVSCreatureStats&);
        int value;
    } setters[] = {
        {"setdexterity 15", [](CQVSCreatureStats& s) { return static_cast<int>(s.m_nDexterityBase); }, 15},
        {"setwisdom 9", [](CQVSCreatureStats& s) { return static_cast<int>(s.m_nWisdomBase); }, 9},
        {"setawareness 5",
         [](CQVSCreatureStats& s) { return static_cast<int>(s.GetSkillRank(3, nullptr, 1)); }, 5},
        {"setstealth 6", [](CQVSCreatureStats& s) { return static_cast<int>(s.GetSkillRank(2, nullptr, 1)); },
         6},
    };
    for (const auto& setter : setters) {
        ASSERT_NO_FATAL_FAILURE(Command(setter.command));
        EXPECT_EQ(setter.read(*player->m_pStats), setter.value) << setter.command;
    }
    // The switches flip and flip back.
    const int fog = g_bShowFogOfWar;
    ASSERT_NO_FATAL_FAILURE(Command("revealmap"));
    EXPECT_NE(g_bShowFogOfWar, fog);
    ASSERT_NO_FATAL_FAILURE(Command("revealmap"));
    EXPECT_EQ(g_bShowFogOfWar, fog);
    const int turbo = m_client->m_pcInternal->m_cOptions.m_bTurbo;
    ASSERT_NO_FATAL_FAILURE(Command("turbo"));
    EXPECT_NE(m_client->m_pcInternal->m_cOptions.m_bTurbo, turbo);
    ASSERT_NO_FATAL_FAILURE(Command("turbo"));
    ASSERT_NO_FATAL_FAILURE(Command("whereami"));

    // The item menu: its base items after "Back"; the medical supplies'
    // templates in the sub-menu, one of which the player is given.
    Command("itemmenu");
    ASSERT_TRUE(WaitFor("debug_p")) << Dump();
    EXPECT_NE(ControlText("debug_p", "LBL_BUILD").find("Build: "), std::string::npos) << Dump();
    SaveShot("itemmenu");
    const auto items = ListRows("debug_p", "LB_OPTIONS");
    ASSERT_GT(items.size(), 3u) << Dump();
    EXPECT_EQ(items[0].text.substr(0, 6), "'Back'") << Dump();
    Click(items[3].centre);
    Frames(2);
    ClickRow("debug_p", "LB_OPTIONS", "Medical pack");
    EXPECT_NE(TopLayout(), "debug_p") << Dump();
    CItemRepository* stock = player->GetItemRepository(1);
    ASSERT_NE(stock, nullptr);
    bool given = false;
    for (int i = 0; i < stock->GetItemCount(); ++i)
        if (CQVSItem* item = stock->ItemListGetItem(i))
            given = given || item->m_sTag == CQelString("demo_medpac");
    EXPECT_TRUE(given) << Dump();

    // The power menu: a power and a skill granted by the mouse.
    Command("powermenu");
    ASSERT_TRUE(WaitFor("debug_p")) << Dump();
    SaveShot("powermenu");
    ClickRow("debug_p", "LB_OPTIONS", "'Add Power'");
    const auto powers = ListRows("debug_p", "LB_OPTIONS");
    // The table's rows in order: the flare and the ward first.
    ASSERT_GE(powers.size(), 2u) << "the flare and the ward\n" << Dump();
    EXPECT_EQ(player->m_pStats->HasSpell(0, kSideWardPower, 0), 0);
    Click(powers[1].centre);
    Frames(2);
    EXPECT_NE(player->m_pStats->HasSpell(0, kSideWardPower, 0), 0) << Dump();
    EXPECT_NE(TopLayout(), "debug_p") << Dump();
    Command("powermenu");
    ASSERT_TRUE(WaitFor("debug_p")) << Dump();
    ClickRow("debug_p", "LB_OPTIONS", "'Add Skill'");
    const auto skills = ListRows("debug_p", "LB_OPTIONS");
    ASSERT_FALSE(skills.empty()) << Dump();
    const int rank = player->m_pStats->GetSkillRank(0, nullptr, 1);
    Click(skills[0].centre);
    Frames(2);
    EXPECT_EQ(player->m_pStats->GetSkillRank(0, nullptr, 1), player->m_pStats->GetLevel(0) + 3)
        << "from " << rank << "\n"
        << Dump();
    EXPECT_NE(TopLayout(), "debug_p") << Dump();

    // The module menu: the second module picked by the mouse is the one
    // the server moves to.
    Command("modulemenu");
    ASSERT_TRUE(WaitFor("debug_p")) << Dump();
    ClickRow("debug_p", "LB_OPTIONS", "'demo2'");
    EXPECT_NE(TopLayout(), "debug_p") << Dump();
    for (int i = 0; i < 300 && Player().area != "demoarea2"; ++i)
        Frames(1);
    EXPECT_EQ(Player().area, "demoarea2") << Dump();
}

// The Return that enters a console command ends there: with the merchant
// targeted, the game neither walks to him nor opens his store; nor do the
// keys typed into the console play into the game once it closes. A plain
// Return afterwards acts on the target again.
TEST_F(SideRoadsDriven, TheConsolesReturnDoesNotReachTheGame) {
    constexpr int kNextTargetAction = 205;
    constexpr int kUseTargetAction = 239;
    constexpr int kPauseAction = 224;
    constexpr int kStoreFrames = 240;
    ASSERT_NO_FATAL_FAILURE(NewGameByMouse());
    ASSERT_NO_FATAL_FAILURE(road::ReachTheArea(*this));
    ASSERT_EQ(KeyOf(kUseTargetAction), SDL_SCANCODE_RETURN);
    ASSERT_NO_FATAL_FAILURE(EnableCheats());
    for (int i = 0; i < 16 && DumpLine("target ") != "target demo_merchant"; ++i) {
        ASSERT_NO_FATAL_FAILURE(PressAction(kNextTargetAction));
        Frames(1);
    }
    ASSERT_EQ(DumpLine("target "), "target demo_merchant") << GameDump();
    const std::string standing = DumpLine("player ");
    CQVSCreature* player = PlayerCreature();
    ASSERT_NE(player, nullptr);
    const int credits = player->GetGold();
    // Typed as a keyboard gives it: each key's press, its character and
    // its release (among them keys the key map gives to walking).
    for (const char character : std::string("`givecredits 100")) {
        const SDL_Scancode code = SDL_GetScancodeFromKey(static_cast<SDL_Keycode>(character));
        ASSERT_NE(code, SDL_SCANCODE_UNKNOWN) << character;
        Key(SDL_KEYDOWN, code);
        Type(std::string(1, character));
        Key(SDL_KEYUP, code);
    }
    ASSERT_EQ(g_cConsole.m_bOpen, 1);
    Tap(SDL_SCANCODE_RETURN);
    EXPECT_EQ(g_cConsole.m_bOpen, 0);
    Frames(30);
    EXPECT_EQ(player->GetGold(), credits + 100) << "the command ran";
    EXPECT_NE(TopLayout(), "store_p") << Dump();
    EXPECT_EQ(DumpLine("player "), standing) << "the player stays where it stood";
    EXPECT_EQ(DumpLine("target "), "target demo_merchant") << GameDump();

    Tap(SDL_SCANCODE_RETURN);
    for (int i = 0; i < kStoreFrames && TopLayout() != "store_p"; ++i) {
        if (TopLayout() == "pause_p") {
            ASSERT_NO_FATAL_FAILURE(PressAction(kPauseAction));
        }
        Frames(1);
    }
    EXPECT_EQ(TopLayout(), "store_p") << Dump();
}

// The HUD's screens in play: the companion chosen on the party
// selection joins with the party's credits counted once; the abilities
// screen, the area map stepping to its note, the messages from the
// journal; a quick save and quick load by their keys bring the party back
// with the same credits; a window resize leaves the area drawn.
TEST_F(SideRoadsDriven, TheHudsScreensAndAQuickLoadWithACompanion) {
    constexpr int kQuickSaveAction = 218;
    constexpr int kQuickLoadAction = 263;
    ASSERT_NO_FATAL_FAILURE(NewGameByMouse());
    ASSERT_NO_FATAL_FAILURE(road::ReachTheArea(*this));
    ASSERT_NO_FATAL_FAILURE(EnableCheats());
    ASSERT_NO_FATAL_FAILURE(Command("givecredits 500"));
    CQVSCreature* player = PlayerCreature();
    ASSERT_NE(player, nullptr);
    const int credits = player->GetGold();
    ASSERT_GE(credits, 500);

    // The party selection: the companion of the first slot, added, done.
    ASSERT_NO_FATAL_FAILURE(JoinTheFirstCompanion());
    EXPECT_EQ(player->GetGold(), credits) << "the party's credits once";

    // The abilities screen.
    ASSERT_NO_FATAL_FAILURE(ClickOnTheHud("BTN_ABI"));
    ASSERT_TRUE(WaitFor("abilities_p")) << Dump();
    DismissHelp();
    SaveShot("abilities");
    ASSERT_NO_FATAL_FAILURE(ClickOn("abilities_p", "BTN_SKILLS"));
    ASSERT_NO_FATAL_FAILURE(ClickOn("abilities_p", "BTN_EXIT"));

    // The area map, its note arrows pressed (the notes are the second
    // module's).
    ASSERT_NO_FATAL_FAILURE(ClickOnTheHud("BTN_MAP"));
    ASSERT_TRUE(WaitFor("map_p")) << Dump();
    DismissHelp();
    ASSERT_NO_FATAL_FAILURE(ClickOn("map_p", "BTN_DOWN"));
    SaveShot("map");
    ASSERT_NO_FATAL_FAILURE(ClickOn("map_p", "BTN_EXIT"));

    // The messages, from the journal.
    ASSERT_NO_FATAL_FAILURE(ClickOnTheHud("BTN_JOU"));
    ASSERT_TRUE(WaitFor("journal_p")) << Dump();
    DismissHelp();
    ASSERT_NO_FATAL_FAILURE(ClickOn("journal_p", "BTN_MESSAGES"));
    ASSERT_TRUE(WaitFor("messages_p")) << Dump();
    ASSERT_NO_FATAL_FAILURE(ClickOn("messages_p", "BTN_COMBAT"));
    SaveShot("messages");
    ASSERT_NO_FATAL_FAILURE(ClickOn("messages_p", "BTN_EXIT"));
    for (int i = 0; i < 3 && TopLayout() != "mipc28x6_p"; ++i) {
        const std::string top = TopLayout();
        ASSERT_TRUE(top == "journal_p" || top == "messages_p") << Dump();
        ASSERT_NO_FATAL_FAILURE(ClickOn(top, "BTN_EXIT"));
    }
    ASSERT_TRUE(WaitFor("mipc28x6_p")) << Dump();

    // A quick save and a quick load by their keys: the companion and the
    // party's credits come back as they were.
    ASSERT_EQ(Manager()->GetTopModalPanel(), nullptr) << Dump();
    ASSERT_NO_FATAL_FAILURE(PressAction(kQuickSaveAction));
    // The quick load key answers a second after the save (pressed again,
    // as a player would, while it does not): the loaded game replaces the
    // client's player.
    for (int press = 0; press < 5 && ClientHasPlayer(); ++press) {
        Frames(30);
        ASSERT_NO_FATAL_FAILURE(PressAction(kQuickLoadAction));
        for (int i = 0; i < 30 && ClientHasPlayer(); ++i)
            Frames(1);
    }
    ASSERT_FALSE(ClientHasPlayer()) << "the quick load began\n" << Dump();
    for (int i = 0;
         i < 300 && (FirstPlayer() == nullptr || FirstPlayer()->m_nLoginState != CQVSPlayer::LOGIN_IN_GAME ||
                     !ClientHasPlayer() || Party() == nullptr || Party()->m_nNumMembers == 0);
         ++i)
        Frames(1);
    ASSERT_TRUE(ClientHasPlayer()) << Dump();
    ASSERT_NE(Party(), nullptr);
    EXPECT_EQ(Party()->m_nNumMembers, 1) << Dump();
    player = PlayerCreature();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->GetGold(), credits) << "the loaded party's credits, counted once";

    // A window resize and back: the area is drawn again.
    SDL_Window* window = g_hRenderWnd->GetSDLWindow();
    for (const auto& size :
         {std::pair<int, int>{640, 480}, std::pair<int, int>{drawngl::kWidth, drawngl::kHeight}}) {
        SDL_SetWindowSize(window, size.first, size.second);
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = WindowId();
        event.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
        event.window.data1 = size.first;
        event.window.data2 = size.second;
        Push(event);
        Frames(5);
    }
    Frames(60);
    ExpectAreaDrawn(Screenshot());
}

// The title menu's galleries and the graphics options: the movies and the
// music listed and played, the display modes, the advanced graphics.
TEST_F(SideRoadsDriven, TheTitlesGalleriesAndTheOptions) {
    ASSERT_NO_FATAL_FAILURE(TitleMenu());
    ASSERT_NO_FATAL_FAILURE(ClickOn("mainmenu8x6_p", "BTN_MOVIES"));
    ASSERT_TRUE(WaitFor("titlemovie_p")) << Dump();
    SaveShot("movies");
    const auto movies = ListRows("titlemovie_p", "LB_MOVIES");
    if (!movies.empty()) {
        Click(movies[0].centre);
        Frames(10);
        // A movie that plays is cut short by Escape (the menu key, which
        // may back out of the movies screen too).
        Tap(SDL_SCANCODE_ESCAPE);
        Frames(10);
    }
    if (WaitFor("titlemovie_p", 20)) {
        ASSERT_NO_FATAL_FAILURE(ClickOn("titlemovie_p", "BTN_BACK"));
    }
    ASSERT_TRUE(WaitFor("mainmenu8x6_p")) << Dump();

    ASSERT_NO_FATAL_FAILURE(ClickOn("mainmenu8x6_p", "BTN_MUSIC"));
    ASSERT_TRUE(WaitFor("titlemusic_p")) << Dump();
    const auto tracks = ListRows("titlemusic_p", "LB_MUSIC");
    if (!tracks.empty())
        Click(tracks[0].centre);
    for (const char* button : {"BTN_PLAY", "BTN_NEXT", "BTN_LOOP", "BTN_STOP"})
        ASSERT_NO_FATAL_FAILURE(ClickOn("titlemusic_p", button));
    SaveShot("music");
    ASSERT_NO_FATAL_FAILURE(ClickOn("titlemusic_p", "BTN_BACK"));
    ASSERT_TRUE(WaitFor("mainmenu8x6_p")) << Dump();

    ASSERT_NO_FATAL_FAILURE(ClickOn("mainmenu8x6_p", "BTN_OPTIONS"));
    ASSERT_NO_FATAL_FAILURE(ClickOn("optionsmain_p", "BTN_GRAPHICS"));
    ASSERT_TRUE(WaitFor("optgraphics_p")) << Dump();
    ASSERT_NO_FATAL_FAILURE(ClickOn("optgraphics_p", "BTN_RESOLUTION"));
    ASSERT_TRUE(WaitFor("optresolution_p")) << Dump();
    // The display's modes (none under a virtual screen of 24-bit depth):
    // one picked, then cancelled.
    const auto modes = ListRows("optresolution_p", "LB_RESOLUTIONS");
    if (!modes.empty())
        Click(modes[0].centre);
    ASSERT_NO_FATAL_FAILURE(ClickOn("optresolution_p", "BTN_CANCEL"));
    ASSERT_TRUE(WaitFor("optgraphics_p")) << Dump();
    ASSERT_NO_FATAL_FAILURE(ClickOn("optgraphics_p", "CB_SHADOWS"));
    ASSERT_NO_FATAL_FAILURE(ClickOn("optgraphics_p", "CB_SHADOWS"));
    // The advanced graphics: changes undone by Cancel.
    ASSERT_NO_FATAL_FAILURE(ClickOn("optgraphics_p", "BTN_ADVANCED"));
    ASSERT_TRUE(WaitFor("optgraphicadv_p")) << Dump();
    const std::string before = ControlLine("optgraphicadv_p", "CB_SOFTSHADOWS");
    ASSERT_NO_FATAL_FAILURE(ClickOn("optgraphicadv_p", "CB_SOFTSHADOWS"));
    ASSERT_NO_FATAL_FAILURE(ClickOn("optgraphicadv_p", "BTN_ANTIALIASLEFT"));
    SaveShot("advancedgraphics");
    ASSERT_NO_FATAL_FAILURE(ClickOn("optgraphicadv_p", "BTN_CANCEL"));
    ASSERT_TRUE(WaitFor("optgraphics_p")) << Dump();
    ASSERT_NO_FATAL_FAILURE(ClickOn("optgraphics_p", "BTN_ADVANCED"));
    ASSERT_TRUE(WaitFor("optgraphicadv_p")) << Dump();
    EXPECT_EQ(ControlLine("optgraphicadv_p", "CB_SOFTSHADOWS"), before) << "cancelled";
    ASSERT_NO_FATAL_FAILURE(ClickOn("optgraphicadv_p", "BTN_BACK"));
    ASSERT_NO_FATAL_FAILURE(ClickOn("optgraphics_p", "BTN_BACK"));

    // The gameplay options: a switch and the difficulty changed and changed
    // back; the key mapping's pages, left by Cancel.
    ASSERT_TRUE(WaitFor("optionsmain_p")) << Dump();
    ASSERT_NO_FATAL_FAILURE(ClickOn("optionsmain_p", "BTN_GAMEPLAY"));
    ASSERT_TRUE(WaitFor("optgameplay_p")) << Dump();
    const std::string autosave = ControlLine("optgameplay_p", "CB_AUTOSAVE");
    const std::string difficulty = ControlLine("optgameplay_p", "BTN_DIFFICULTY");
    ASSERT_NO_FATAL_FAILURE(ClickOn("optgameplay_p", "CB_AUTOSAVE"));
    EXPECT_NE(ControlLine("optgameplay_p", "CB_AUTOSAVE"), autosave) << "switched";
    ASSERT_NO_FATAL_FAILURE(ClickOn("optgameplay_p", "CB_AUTOSAVE"));
    ASSERT_NO_FATAL_FAILURE(ClickOn("optgameplay_p", "BTN_DIFFRIGHT"));
    ASSERT_NO_FATAL_FAILURE(ClickOn("optgameplay_p", "BTN_DIFFLEFT"));
    EXPECT_EQ(ControlLine("optgameplay_p", "CB_AUTOSAVE"), autosave) << "switched back";
    EXPECT_EQ(ControlLine("optgameplay_p", "BTN_DIFFICULTY"), difficulty) << "changed back";
    SaveShot("gameplay");
    ASSERT_NO_FATAL_FAILURE(ClickOn("optgameplay_p", "BTN_KEYMAP"));
    ASSERT_TRUE(WaitFor("optkeymapping_p")) << Dump();
    // The list's line ends "list <selected>/<entries>": each page lists
    // its actions (the mini-game's its brake).
    const std::pair<const char*, bool> pages[] = {
        {"BTN_Filter_Game", true}, {"BTN_Filter_Mini", true}, {"BTN_Filter_Move", true}};
    for (const auto& [page, listed] : pages) {
        ASSERT_NO_FATAL_FAILURE(ClickOn("optkeymapping_p", page));
        const std::string list = ControlLine("optkeymapping_p", "LST_EventList");
        const size_t slash = list.rfind('/');
        ASSERT_NE(slash, std::string::npos) << list;
        if (listed) {
            EXPECT_GT(std::atoi(list.c_str() + slash + 1), 0) << page << "\n" << Dump();
        }
    }
    // The movement page names its actions on rows tall enough to show.
    EXPECT_NE(Dump().find("Turn left"), std::string::npos) << Dump();
    SaveShot("keymapping");
    ASSERT_NO_FATAL_FAILURE(ClickOn("optkeymapping_p", "BTN_Cancel"));
    ASSERT_TRUE(WaitFor("optgameplay_p")) << Dump();
    // The mouse options, and the feedback options with a row picked.
    ASSERT_NO_FATAL_FAILURE(ClickOn("optgameplay_p", "BTN_MOUSE"));
    ASSERT_TRUE(WaitFor("optmouse_p")) << Dump();
    SaveShot("mouse");
    ASSERT_NO_FATAL_FAILURE(ClickOn("optmouse_p", "BTN_BACK"));
    ASSERT_TRUE(WaitFor("optgameplay_p")) << Dump();
    ASSERT_NO_FATAL_FAILURE(ClickOn("optgameplay_p", "BTN_BACK"));
    ASSERT_TRUE(WaitFor("optionsmain_p")) << Dump();
    ASSERT_NO_FATAL_FAILURE(ClickOn("optionsmain_p", "BTN_FEEDBACK"));
    ASSERT_TRUE(WaitFor("optfeedback_p")) << Dump();
    const auto feedback = ListRows("optfeedback_p", "LB_OPTIONS");
    EXPECT_FALSE(feedback.empty()) << Dump();
    if (!feedback.empty()) {
        Click(feedback[0].centre);
        Frames(2);
    }
    SaveShot("feedback");
    ASSERT_NO_FATAL_FAILURE(ClickOn("optfeedback_p", "BTN_BACK"));
    ASSERT_TRUE(WaitFor("optionsmain_p")) << Dump();
    ASSERT_NO_FATAL_FAILURE(ClickOn("optionsmain_p", "BTN_BACK"));
    EXPECT_TRUE(WaitFor("mainmenu8x6_p")) << Dump();
}

// The free-look camera by its key, the mouse moved while it looks, and
// the key again back to play; a power cast from the HUD's action bar; then
// the party falls and the death display's Load Game, clicked, loads the
// quick save with the player standing again.
TEST_F(SideRoadsDriven, TheFreeLookCameraAPowerAndTheDeathDisplaysLoad) {
    constexpr int kQuickSaveAction = 218;
    constexpr int kFreeLookAction = 208;
    constexpr int kTurnAxis = 284;
    ASSERT_NO_FATAL_FAILURE(NewGameByMouse());
    ASSERT_NO_FATAL_FAILURE(road::ReachTheArea(*this));
    ASSERT_NO_FATAL_FAILURE(PressAction(kFreeLookAction));
    Frames(2);
    EXPECT_EQ(m_client->m_pcInternal->m_cOptions.m_nCameraMode, QV_CAMERA_MODE_FREELOOK) << Dump();
    DismissHelp();
    ASSERT_EQ(Manager()->GetTopModalPanel(), nullptr) << Dump();
    // The view turns while it looks: to the right (towards a smaller
    // heading) as the mouse moves right, and by either turn key held, each
    // way round.
    float yaw = ViewYaw();
    for (int x = 440; x <= 600; x += 40)
        MoveMouse({x, 300}, 40);
    Frames(5);
    SaveShot("freelook");
    EXPECT_LT(YawChange(yaw, ViewYaw()), -5.0f) << "the mouse turns the view";
    yaw = ViewYaw();
    ASSERT_NO_FATAL_FAILURE(HoldAction(kTurnAxis, "A", 20));
    const float byFirstKey = YawChange(yaw, ViewYaw());
    yaw = ViewYaw();
    ASSERT_NO_FATAL_FAILURE(HoldAction(kTurnAxis, "B", 20));
    const float bySecondKey = YawChange(yaw, ViewYaw());
    EXPECT_GT(std::fabs(byFirstKey), 5.0f) << "a turn key turns the view";
    EXPECT_GT(std::fabs(bySecondKey), 5.0f) << "the other turn key turns the view";
    EXPECT_LT(byFirstKey * bySecondKey, 0.0f) << "the turn keys turn opposite ways";
    ASSERT_NO_FATAL_FAILURE(PressAction(kFreeLookAction));
    Frames(2);
    EXPECT_NE(m_client->m_pcInternal->m_cOptions.m_nCameraMode, QV_CAMERA_MODE_FREELOOK) << Dump();

    // The Warden's flare, cast on itself from the HUD's powers column: its
    // looping effect shows on the player.
    auto flaring = [this] {
        CQVSCreature* creature = PlayerCreature();
        for (int i = 0; creature != nullptr && i < creature->m_lstLoopingVisualEffects.m_nCount; ++i)
            if (creature->m_lstLoopingVisualEffects[i]->m_nId == kSideFlareVisual)
                return true;
        return false;
    };
    ASSERT_FALSE(flaring());
    ASSERT_NO_FATAL_FAILURE(ClickOnTheHud("BTN_ACTION0"));
    for (int i = 0; i < 150 && !flaring(); ++i)
        Frames(1);
    EXPECT_TRUE(flaring()) << Dump();
    SaveShot("flare");

    ASSERT_NO_FATAL_FAILURE(PressAction(kQuickSaveAction));
    Frames(30);
    // The party falls (its hit points gone): the death display.
    CQVSCreature* player = PlayerCreature();
    ASSERT_NE(player, nullptr);
    player->m_nCurrentHitPoints = 0;
    for (int i = 0; i < 90 && !Shown("gameover_p"); ++i)
        Frames(1);
    ASSERT_TRUE(Shown("gameover_p")) << Dump();
    // Its buttons answer once its delay is over.
    CQVGuiDeathDisplay* display = m_client->GetInGameGui()->m_pDeathDisplay;
    ASSERT_NE(display, nullptr);
    for (int i = 0; i < 300 && display->m_fDelay > 0.0f; ++i)
        Frames(1);
    SaveShot("deathdisplay");
    ASSERT_NO_FATAL_FAILURE(ClickOn("gameover_p", "BTN_LOADGAME"));
    ASSERT_TRUE(WaitFor("saveload_p")) << Dump();
    const road::RoadPoint save = RowWith("saveload_p", "LB_GAMES", "");
    ASSERT_GE(save.x, 0) << Dump();
    Click(save);
    ASSERT_NO_FATAL_FAILURE(ClickOn("saveload_p", "BTN_SAVELOAD"));
    if (TopLayout() == "confirm_p") {
        ASSERT_NO_FATAL_FAILURE(ClickOn("confirm_p", "BTN_OK"));
    }
    for (int i = 0; i < 300 && (!ClientHasPlayer() || PlayerCreature() == player || Shown("gameover_p") ||
                                TopLayout() == "loadscreen_p");
         ++i)
        Frames(1);
    ASSERT_TRUE(ClientHasPlayer()) << Dump();
    EXPECT_FALSE(Shown("gameover_p")) << Dump();
    ASSERT_NE(PlayerCreature(), nullptr);
    EXPECT_GT(PlayerCreature()->GetCurrentHitPoints(0), 0) << "the loaded player stands";
    Frames(30);
    ExpectAreaDrawn(Screenshot());
}

// The second module's room, driven from the developer console's module
// menu: the star chart beyond the screen is clicked, and the player walks
// round the screen's north end along the room's path points to it; its use
// opens the galaxy map, whose planets are picked by the mouse and whose Back
// closes it. The projector, back across the screen, rolls the end credits,
// which a click closes.
TEST_F(SideRoadsDriven, TheSecondRoomsStarChartAndProjectorBeyondTheScreen) {
    constexpr float kScreenNorthEnd = 6.0f;
    ASSERT_NO_FATAL_FAILURE(NewGameByMouse());
    ASSERT_NO_FATAL_FAILURE(road::ReachTheArea(*this));
    ASSERT_NO_FATAL_FAILURE(EnableCheats());
    ASSERT_NO_FATAL_FAILURE(Command("modulemenu"));
    ASSERT_NO_FATAL_FAILURE(ClickRow("debug_p", "LB_OPTIONS", "'demo2'"));
    for (int i = 0; i < 300 && Player().area != "demoarea2"; ++i)
        Frames(1);
    ASSERT_EQ(Player().area, "demoarea2") << Dump();
    // The fade-in; the mine sighted by the entry pauses the game, and the
    // pause key lets it go on.
    constexpr int kPauseAction = 224;
    Frames(50);
    for (int i = 0; i < kSideScreenFrames && TopLayout() != "mipc28x6_p"; ++i) {
        if (TopLayout() == "pause_p") {
            ASSERT_NO_FATAL_FAILURE(PressAction(kPauseAction));
        }
        Frames(1);
    }
    ASSERT_EQ(TopLayout(), "mipc28x6_p") << Dump();
    CQVSCreature* player = PlayerCreature();
    ASSERT_NE(player, nullptr);
    ASSERT_NE(player->GetArea(), nullptr);
    EXPECT_EQ(player->GetArea()->m_nPathPointCount, 4u) << "the room's path points";
    ASSERT_LT(player->m_vPosition.x, 5.0f) << "the player starts west of the screen";

    // The star chart, clicked where it shows over the screen: the player goes
    // round the screen, not through it.
    const road::RoadPoint chart = ObjectOnScreen("starchart01");
    ASSERT_TRUE(chart.x > 100 && chart.x < 600 && chart.y > 60 && chart.y < 480) << Dump();
    float northmost = 0.0f;
    ASSERT_NO_FATAL_FAILURE(UseTarget("starchart01", "galaxymap_p", northmost));
    EXPECT_GT(northmost, kScreenNorthEnd) << "round the screen's north end";
    EXPECT_GT(PlayerCreature()->m_vPosition.x, 6.0f) << "east of the screen";
    EXPECT_EQ(ControlText("galaxymap_p", "LBL_PLANETNAME"), "Harbour") << Dump();
    EXPECT_NE(ControlText("galaxymap_p", "LBL_DESC").find("harbour world"), std::string::npos) << Dump();
    SaveShot("galaxymap");
    ASSERT_NO_FATAL_FAILURE(ClickOn("galaxymap_p", "BTN_PLANET1"));
    Frames(2);
    EXPECT_EQ(ControlText("galaxymap_p", "LBL_PLANETNAME"), "Outpost") << Dump();
    EXPECT_EQ(Party()->m_nSelectedPlanet, 1);
    ASSERT_NO_FATAL_FAILURE(ClickOn("galaxymap_p", "BTN_BACK"));
    ASSERT_TRUE(WaitFor("mipc28x6_p")) << Dump();

    // The projector, back across the screen: the credits, closed by a click.
    northmost = 0.0f;
    ASSERT_NO_FATAL_FAILURE(UseTarget("projector01", "credits_p", northmost));
    EXPECT_LT(PlayerCreature()->m_vPosition.x, 5.0f) << "west of the screen again";
    // The first text half faded in.
    Frames(75);
    EXPECT_NE(RowTexts("credits_p", "LB_CREDITS").find("A demo of the engine"), std::string::npos) << Dump();
    SaveShot("credits");
    Click({drawngl::kWidth / 2, drawngl::kHeight / 2});
    Frames(5);
    EXPECT_TRUE(WaitFor("mipc28x6_p")) << Dump();
    EXPECT_FALSE(Shown("credits_p")) << Dump();
}

// The companion joins from the party selection with experience for her
// third level; the gameplay options' automatic level-up, switched on by
// the mouse, levels her up. Her portrait on the HUD hands control to her,
// and the player's own portrait back.
TEST_F(SideRoadsDriven, TheCompanionLevelsUpByHerselfAndTakesControl) {
    ASSERT_NO_FATAL_FAILURE(NewGameByMouse());
    ASSERT_NO_FATAL_FAILURE(road::ReachTheArea(*this));
    ASSERT_NO_FATAL_FAILURE(JoinTheFirstCompanion());
    CServerQelAppInternal* server = Server();
    CGameObject* found = server->GetGameObject(Party()->m_oidNPCObjects[Party()->m_aMembers[0]]);
    CQVSCreature* mira = found != nullptr ? found->AsQVSCreature() : nullptr;
    ASSERT_NE(mira, nullptr);
    ASSERT_EQ(mira->m_pStats->GetLevel(0), 1) << "she joins at her first level";
    ASSERT_TRUE(WaitFor("mipc28x6_p")) << Dump();

    // The options' gameplay screen: automatic level-up for companions.
    ASSERT_NO_FATAL_FAILURE(ClickOnTheHud("BTN_OPT"));
    ASSERT_TRUE(WaitFor("optionsingame_p")) << Dump();
    DismissHelp();
    ASSERT_NO_FATAL_FAILURE(ClickOn("optionsingame_p", "BTN_GAMEPLAY"));
    ASSERT_TRUE(WaitFor("optgameplay_p")) << Dump();
    ASSERT_EQ(m_client->m_pcInternal->m_cOptions.GetGameplayFlag(CClientOptions::GAMEPLAY_AUTO_LEVEL_UP_NPCS), 0);
    ASSERT_NO_FATAL_FAILURE(ClickOn("optgameplay_p", "CB_LEVELUP"));
    Frames(2);
    EXPECT_NE(m_client->m_pcInternal->m_cOptions.GetGameplayFlag(CClientOptions::GAMEPLAY_AUTO_LEVEL_UP_NPCS), 0)
        << Dump();
    EXPECT_EQ(mira->m_pStats->GetLevel(0), 3) << "her experience's level, taken by herself";
    SaveShot("autolevelup");
    ASSERT_NO_FATAL_FAILURE(ClickOn("optgameplay_p", "BTN_BACK"));
    for (int i = 0; i < 3 && TopLayout() == "optionsingame_p"; ++i)
        ASSERT_NO_FATAL_FAILURE(ClickOn("optionsingame_p", "BTN_EXIT"));
    ASSERT_TRUE(WaitFor("mipc28x6_p")) << Dump();

    // Her portrait on the HUD: Mira leads; then the player's own portrait,
    // now in her place, gives the lead back.
    const auto leader = [this] {
        CQVCCreature* lead = m_client->m_pcInternal->m_pParty != nullptr
                                 ? m_client->m_pcInternal->m_pParty->GetPlayerCharacter()
                                 : nullptr;
        CQVSCreature* twin = lead != nullptr ? lead->GetServerCreature() : nullptr;
        return twin != nullptr ? std::string(twin->m_sTag.CStr()) : std::string();
    };
    const std::string own = leader();
    ASSERT_NE(own, "demo_mira");
    ASSERT_NO_FATAL_FAILURE(ClickOnTheHud("BTN_CHAR3"));
    EXPECT_EQ(leader(), "demo_mira") << Dump();
    SaveShot("miraleads");
    ASSERT_NO_FATAL_FAILURE(ClickOnTheHud("BTN_CHAR3"));
    EXPECT_EQ(leader(), own) << Dump();
}

// The beacon by the first room's south wall, targeted by a click and used
// by a second one: the player walks up to it and its use script runs to its
// end, keeping where the player stood and setting the raider listening.
TEST_F(SideRoadsDriven, TheBeaconUsedByClicksRunsItsScript) {
    ASSERT_NO_FATAL_FAILURE(NewGameByMouse());
    ASSERT_NO_FATAL_FAILURE(road::ReachTheArea(*this));
    ASSERT_EQ(CQVSCreature::GetGlobalNumber("G_Demo_Lit"), 0);
    const road::RoadPoint beacon = TurnIntoView("beacon01");
    ASSERT_GE(beacon.x, 0) << "the beacon in the view\n" << Dump();
    ASSERT_NO_FATAL_FAILURE(road::TargetAndUse(*this, "beacon01", beacon));
    for (int i = 0; i < 400 && CQVSCreature::GetGlobalNumber("G_Demo_Lit") == 0; ++i) {
        Frames(1);
        if (TopLayout() == "pause_p")
            PressAction(kSidePauseAction);
    }
    ASSERT_EQ(CQVSCreature::GetGlobalNumber("G_Demo_Lit"), 1) << "the use script ran to its end\n" << Dump();
    CScriptLocation kept;
    ASSERT_TRUE(Server()->m_cGlobalVariableTable.GetValueLocation(CQelString("G_Demo_Beacon"), kept));
    const CQVSCreature* player = PlayerCreature();
    ASSERT_NE(player, nullptr);
    EXPECT_NEAR(kept.m_vPosition.x, player->m_vPosition.x, 1.5f) << "where the player used the beacon";
    EXPECT_NEAR(kept.m_vPosition.y, player->m_vPosition.y, 1.5f);
    EXPECT_LT(kept.m_vPosition.y, 3.5f) << "the player walked up to the beacon";
    Frames(10);
    // The player is told why a power of its own comes at it.
    const CGuiInGame* gui = m_client->m_pcInternal->m_pInGameGui;
    std::string told;
    for (uint32_t i = 0; i < gui->GetMessageBufferSize(); ++i)
        told += std::string(gui->GetMessageBuffer()[i].m_sText.CStr()) + "\n";
    for (uint32_t i = 0; i < gui->GetCombatBufferSize(); ++i)
        told += std::string(gui->GetCombatBuffer()[i].m_sText.CStr()) + "\n";
    EXPECT_NE(told.find("you turn it on yourself"), std::string::npos) << told;
    ExpectAreaDrawn(Screenshot());
}

// The workbench and the lab station, each targeted by a click and used by
// a second: the workbench's entry list and the lab station's chemical
// screen open over the game and their Back and Cancel return to it.
TEST_F(SideRoadsDriven, TheWorkbenchAndTheLabStationUsedByClicks) {
    ASSERT_NO_FATAL_FAILURE(NewGameByMouse());
    ASSERT_NO_FATAL_FAILURE(road::ReachTheArea(*this));
    struct Station {
        const char* tag;
        const char* layout;
        const char* close;
    };
    for (const Station& station : {Station{"workbench01", "upgradesel_p", "BTN_BACK"},
                                   Station{"labstation01", "chemical_p", "BTN_Cancel"}}) {
        if (TopLayout() == "pause_p")
            PressAction(kSidePauseAction);
        ASSERT_TRUE(WaitFor("mipc28x6_p")) << Dump();
        const road::RoadPoint at = TurnIntoView(station.tag);
        ASSERT_GE(at.x, 0) << station.tag << " in the view\n" << Dump();
        ASSERT_NO_FATAL_FAILURE(road::TargetAndUse(*this, station.tag, at));
        for (int i = 0; i < 400 && !Shown(station.layout); ++i) {
            Frames(1);
            if (TopLayout() == "pause_p")
                PressAction(kSidePauseAction);
        }
        DismissHelp();
        ASSERT_TRUE(WaitFor(station.layout)) << station.tag << " opens its screen\n" << Dump();
        SaveShot(station.tag);
        ASSERT_NO_FATAL_FAILURE(ClickOn(station.layout, station.close));
        Frames(2);
        EXPECT_FALSE(Shown(station.layout)) << Dump();
    }
    ASSERT_TRUE(WaitFor("mipc28x6_p")) << Dump();
}

}  // namespace sideroads
