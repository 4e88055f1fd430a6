// Screens off the main road, on the display and driven only by SDL input
// events as a player gives them: the developer console's heal and
// invulnerability cheats, items given by its item cheat and read in the
// inventory, the computer terminal's conversation panel, and the workbench
// fitting a carried scope to a carried pistol.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "CClientOptions.h"
#include "CItemRepository.h"
#include "CQVPartyTable.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSItem.h"
#include "CQelBase.h"
#include "CQVGuiStateDump.h"
#include "CQelIni.h"
#include "Console.h"
#include "GuiStateDump.h"
#include "RoadConsoleDriven.h"
#include "RoadDriver.h"
#include "RoadInModule.h"

namespace offroad {

constexpr int kOffRoadScreenFrames = 60;
constexpr int kOffRoadUseFrames = 400;
// The key map's pause, next target and use of the target.
constexpr int kOffRoadPauseAction = 224;
constexpr int kOffRoadNextTargetAction = 205;
constexpr int kOffRoadUseTargetAction = 239;

class OffRoadDriven : public road::RoadConsoleDriven {
protected:
    // Its frames are kept as offroad_<name>.tga.
    OffRoadDriven() { m_shotPrefix = "offroad_"; }
    // The first item of the tag the player carries, null without one.
    CQVSItem* Carried(const char* tag) {
        CQVSCreature* player = PlayerCreature();
        CItemRepository* items = player != nullptr ? player->GetItemRepository(1) : nullptr;
        for (int i = 0; items != nullptr && i < items->GetItemCount(); ++i) {
            CQVSItem* item = items->ItemListGetItem(i);
            if (item != nullptr && item->m_sTag == CQelString(tag))
                return item;
        }
        return nullptr;
    }
    int CarriedCount(const char* tag) {
        CQVSItem* item = Carried(tag);
        return item != nullptr ? static_cast<int>(item->m_nStackSize) : 0;
    }
    // The row of the list that shows the words, clicked.
    void ClickRow(const std::string& layout, const std::string& list, const std::string& words) {
        ASSERT_TRUE(WaitFor(layout)) << Dump();
        const road::RoadPoint at = RowWith(layout, list, words);
        ASSERT_GE(at.x, 0) << words << " in\n" << RowTexts(layout, list) << Dump();
        Click(at);
        Frames(2);
    }
    // Two clicks on the point, the second a double click as SDL reports it.
    void DoubleClick(road::RoadPoint at) {
        Click(at);
        Button(SDL_MOUSEBUTTONDOWN, at, SDL_BUTTON_LEFT, 2);
        Button(SDL_MOUSEBUTTONUP, at, SDL_BUTTON_LEFT, 2);
        Frames(2);
    }
    // The computer panel's answer that shows the words, clicked once the
    // pointer is back (half a second after the answers show).
    void Answer(const std::string& words) {
        for (int i = 0; i < kOffRoadUseFrames && RowWith("computer_p", "LB_REPLIES", words).x < 0; ++i)
            Frames(1);
        Frames(20);
        ASSERT_NO_FATAL_FAILURE(ClickRow("computer_p", "LB_REPLIES", words));
    }
    // The placeable made the target, clicked where it shows in the view and,
    // when another object in front of it takes the click, by the key that
    // steps to the next target; then used by the key that acts on the
    // target. Frames (the player walks up to it) until the layout its use
    // shows is on top.
    void UsePlaceable(const std::string& tag, const std::string& layout) {
        if (TopLayout() == "pause_p")
            PressAction(kOffRoadPauseAction);
        ASSERT_TRUE(WaitFor("mipc28x6_p")) << Dump();
        const road::RoadPoint at = TurnIntoView(tag);
        ASSERT_GE(at.x, 0) << tag << " in the view\n" << Dump();
        Click(at);
        Frames(2);
        for (int i = 0; i < 16 && DumpLine("target ") != "target " + tag; ++i) {
            ASSERT_NO_FATAL_FAILURE(PressAction(kOffRoadNextTargetAction));
            Frames(1);
        }
        ASSERT_EQ(DumpLine("target "), "target " + tag) << Dump();
        ASSERT_NO_FATAL_FAILURE(PressAction(kOffRoadUseTargetAction));
        for (int i = 0; i < kOffRoadUseFrames && !Shown(layout); ++i) {
            Frames(1);
            if (TopLayout() == "pause_p")
                PressAction(kOffRoadPauseAction);
        }
        DismissHelp();
        ASSERT_TRUE(WaitFor(layout)) << tag << " opens " << layout << "\n" << Dump();
    }
    // The line of the control of the tag on the panel of the layout, or of
    // its first row when asked, in the state dump with the looks, where
    // texts show as the screen shows them (a line break as a backslash and
    // an n); "" without one.
    std::string ShownLine(const std::string& layout, const std::string& tag, bool firstRow) {
        std::istringstream dump(CQVGuiStateDump::Write(*Manager(), CQVGuiStateDump::kLooks));
        std::string line;
        bool inPanel = false, inControl = false;
        while (std::getline(dump, line)) {
            char name[64] = {};
            int l = 0, t = 0, w = 0, h = 0, id = 0;
            if (std::sscanf(line.c_str(), "panel %63s %d %d %d %d", name, &l, &t, &w, &h) == 5) {
                inPanel = layout == name;
                inControl = false;
            } else if (line.compare(0, 8, "    row ") == 0) {
                if (inPanel && inControl && firstRow)
                    return line;
            } else if (std::sscanf(line.c_str(), "  %d %63s", &id, name) == 2) {
                inControl = tag == name;
                if (inPanel && inControl && !firstRow)
                    return line;
            }
        }
        return std::string();
    }
    // The quoted text of the control, or of its list's first row, as the
    // screen shows it.
    std::string ShownText(const std::string& layout, const std::string& tag, bool firstRow = false) {
        const std::string line = ShownLine(layout, tag, firstRow);
        const size_t open = line.find('\'');
        const size_t close = line.rfind('\'');
        return open != std::string::npos && close > open ? line.substr(open + 1, close - open - 1)
                                                         : std::string();
    }
};

// With cheats enabled in the settings, the console's heal raises the
// wounded player to full hit points and Psi points, and its invulnerability
// switches the player's plot flag on and, typed again, off. Items given by
// the item cheat: the visor's property lines read in the inventory's
// description. The terminal's conversation in the computer panel, its
// answers chosen by clicks; one of them opens the racing vehicle's upgrade
// screen, where a carried scope is fitted. The workbench: the carried
// pistol's first slot gets the other scope, whose properties the slot
// shows, and assembling keeps it in the pistol.
TEST_F(OffRoadDriven, CheatsTheVisorTheTerminalAndTheWorkbench) {
    ASSERT_NO_FATAL_FAILURE(NewGameByMouse());
    ASSERT_NO_FATAL_FAILURE(road::ReachTheArea(*this));
    ASSERT_NO_FATAL_FAILURE(EnableCheats());
    CQVSCreature* player = PlayerCreature();
    ASSERT_NE(player, nullptr);
    ASSERT_NE(player->m_pStats, nullptr);

    // The wound the heal cheat mends, dealt here as no foe in the demo
    // deals it on cue: one hit point and no Psi points left. Full health
    // counts the feats' hit points (the Toughness taken).
    const int maxHitPoints = player->GetMaxHitPoints(1);
    ASSERT_GT(maxHitPoints, 1);
    player->m_nCurrentHitPoints = 1;
    player->m_pStats->m_nCurrentPsiPoints = 0;
    ASSERT_NO_FATAL_FAILURE(Command("heal"));
    for (int i = 0; i < 30 && player->GetCurrentHitPoints(0) < maxHitPoints; ++i)
        Frames(1);
    EXPECT_EQ(player->GetCurrentHitPoints(0), maxHitPoints) << Dump();
    EXPECT_EQ(player->m_pStats->m_nCurrentPsiPoints, player->GetMaxPsiPoints());

    const int plot = player->m_bPlotObject;
    for (const int expected : {plot ? 0 : 1, plot}) {
        ASSERT_NO_FATAL_FAILURE(Command("invulnerability"));
        for (int i = 0; i < 30 && player->m_bPlotObject != expected; ++i)
            Frames(1);
        EXPECT_EQ(player->m_bPlotObject, expected) << "typed to give " << expected;
    }

    // The items the rest of the road carries, from their templates: the
    // visor, the pistol and two scopes, one for the racing vehicle and one
    // for the pistol.
    for (const char* tag : {"demo_visor", "demo_pistol", "demo_scope", "demo_scope"}) {
        const int before = CarriedCount(tag);
        ASSERT_NO_FATAL_FAILURE(Command(std::string("giveitem ") + tag));
        for (int i = 0; i < 30 && CarriedCount(tag) == before; ++i)
            Frames(1);
        ASSERT_EQ(CarriedCount(tag), before + 1) << tag << "\n" << Dump();
    }

    // The inventory: the visor's row, clicked, describes it: its armour
    // bonus as the defence it lends, then its own description.
    ASSERT_NO_FATAL_FAILURE(ClickOnTheHud("BTN_INV"));
    for (int i = 0; i < kOffRoadScreenFrames && !Shown("inventory_p"); ++i)
        Frames(1);
    DismissHelp();
    ASSERT_TRUE(WaitFor("inventory_p")) << Dump();
    ASSERT_NO_FATAL_FAILURE(ClickRow("inventory_p", "LB_ITEMS", "Visor"));
    EXPECT_EQ(ShownText("inventory_p", "LB_DESCRIPTION", true),
              "\\nDefence: 1\\n\\nA visor that steadies the wearer.")
        << Dump();
    SaveShot("visor");
    ASSERT_NO_FATAL_FAILURE(ClickOn("inventory_p", "BTN_EXIT"));

    // The terminal: its line over its two answers in the computer panel,
    // with the leader's skill ranks and counts; the first answer shows the
    // gate camera's line, whose one answer logs off.
    ASSERT_NO_FATAL_FAILURE(UsePlaceable("demo_terminal", "computer_p"));
    for (int i = 0; i < kOffRoadScreenFrames && ListRows("computer_p", "LB_REPLIES").size() < 2; ++i)
        Frames(1);
    EXPECT_NE(RowTexts("computer_p", "LB_MESSAGE").find("Terminal online."), std::string::npos) << Dump();
    EXPECT_EQ(RowTexts("computer_p", "LB_REPLIES"),
              "'1. Show the gate camera.'\n'2. Log off.'\n'3. Tune the racing vehicle.'\n")
        << Dump();
    EXPECT_EQ(ControlText("computer_p", "LBL_COMP_SKILL"), "Computer Use") << Dump();
    EXPECT_EQ(ControlText("computer_p", "LBL_REP_SKILL"), "Repair") << Dump();
    for (const char* value : {"LBL_COMP_SKILL_VAL", "LBL_REP_SKILL_VAL"})
        EXPECT_EQ(ControlText("computer_p", value),
                  std::to_string(player->m_pStats->GetSkillRank(value[4] == 'C' ? 0 : 5, nullptr, 0)))
            << value << "\n"
            << Dump();
    EXPECT_EQ(ControlText("computer_p", "LBL_COMP_SPIKES_VAL"), "0") << Dump();
    EXPECT_EQ(ControlText("computer_p", "LBL_REP_UNITS_VAL"), "0") << Dump();
    SaveShot("terminal");
    ASSERT_NO_FATAL_FAILURE(Answer("Show the gate camera."));
    bool cameraShown = false;
    for (int i = 0; i < kOffRoadUseFrames && RowWith("computer_p", "LB_REPLIES", "Log off.").x < 0; ++i) {
        cameraShown = cameraShown || Shown("computercam_p");
        Frames(1);
    }
    EXPECT_TRUE(cameraShown) << "the gate camera's view";
    EXPECT_NE(RowTexts("computer_p", "LB_MESSAGE").find("Gate camera."), std::string::npos) << Dump();
    EXPECT_EQ(RowTexts("computer_p", "LB_REPLIES"), "'1. Log off.'\n") << Dump();
    SaveShot("terminal_gate");
    ASSERT_NO_FATAL_FAILURE(Answer("Log off."));
    for (int i = 0; i < kOffRoadScreenFrames && Shown("computer_p"); ++i)
        Frames(1);
    ASSERT_FALSE(Shown("computer_p")) << Dump();

    // Used again, the terminal's third answer ends the conversation and
    // opens the racing vehicle's upgrade screen: the first slot's list
    // offers the carried scope, which leaves the inventory when fitted;
    // assembling stores its row for the race.
    ASSERT_NO_FATAL_FAILURE(UsePlaceable("demo_terminal", "computer_p"));
    ASSERT_NO_FATAL_FAILURE(Answer("Tune the racing vehicle."));
    ASSERT_TRUE(WaitFor("skimmerup_p", kOffRoadUseFrames)) << Dump();
    DismissHelp();
    EXPECT_FALSE(Shown("computer_p")) << Dump();
    ASSERT_NO_FATAL_FAILURE(ClickOn("skimmerup_p", "BTN_UPGRADE31"));
    // A click selects a row of the parts; a double click fits it.
    const road::RoadPoint part = RowWith("skimmerup_p", "LB_ITEMS", "Targeting scope");
    ASSERT_GE(part.x, 0) << Dump();
    DoubleClick(part);
    // The pointer on the first slot: the slot names its part, whose
    // description (none of its own) stays shown, and its action now takes
    // the part out.
    MoveTo(Centre("skimmerup_p", "BTN_UPGRADE31"));
    EXPECT_EQ(ControlText("skimmerup_p", "LBL_A_ACTION"), "Remove") << Dump();
    EXPECT_NE(ControlLine("skimmerup_p", "LBL_SLOTNAME").find(" v1 "), std::string::npos) << Dump();
    EXPECT_EQ(ControlText("skimmerup_p", "LBL_SLOTNAME"), "Targeting scope") << Dump();
    EXPECT_EQ(ControlText("skimmerup_p", "LBL_PROPERTY"), "Steadies the vehicle's gun, level 1") << Dump();
    EXPECT_NE(ControlLine("skimmerup_p", "LB_DESC").find(" v1 "), std::string::npos) << Dump();
    EXPECT_EQ(ShownText("skimmerup_p", "LB_DESC", true), "No description.") << Dump();
    EXPECT_EQ(CarriedCount("demo_scope"), 1) << "one scope fitted, one carried";
    SaveShot("vehicle");
    ASSERT_NO_FATAL_FAILURE(ClickOn("skimmerup_p", "BTN_ASSEMBLE"));
    for (int i = 0; i < kOffRoadScreenFrames && Shown("skimmerup_p"); ++i)
        Frames(1);
    EXPECT_FALSE(Shown("skimmerup_p")) << Dump();
    // The scope's row of the vehicle's parts, in the first slot's entry.
    EXPECT_EQ(Server()->m_cPartyTable.m_nSkimmerValues[0], 1);
    EXPECT_EQ(CarriedCount("demo_scope"), 1) << "the fitted scope stays taken";

    // The workbench: the pistol chosen in its list, the first slot's list
    // offers the scope; fitted, the slot names it and shows its property.
    ASSERT_NO_FATAL_FAILURE(UsePlaceable("workbench01", "upgradesel_p"));
    ASSERT_NO_FATAL_FAILURE(ClickRow("upgradesel_p", "LB_UPGRADELIST", "Pistol"));
    ASSERT_NO_FATAL_FAILURE(ClickOn("upgradesel_p", "BTN_UPGRADEITEMS"));
    ASSERT_TRUE(WaitFor("upgrade_p")) << Dump();
    DismissHelp();
    EXPECT_EQ(ControlText("upgrade_p", "LBL_TITLE"), "Pistol") << Dump();
    ASSERT_NO_FATAL_FAILURE(ClickOn("upgrade_p", "BTN_UPGRADE31"));
    ASSERT_NO_FATAL_FAILURE(ClickRow("upgrade_p", "LB_ITEMS", "Targeting scope"));
    ASSERT_NO_FATAL_FAILURE(ClickOn("upgrade_p", "BTN_OK"));
    Frames(2);
    EXPECT_EQ(ControlText("upgrade_p", "LBL_SLOTNAME"), "Targeting scope") << Dump();
    // The scope's properties in short, and the pistol's description with
    // the attack bonus the scope lends it.
    EXPECT_EQ(ShownText("upgrade_p", "LBL_PROPERTY"), "Attack Bonus: +1\\n") << Dump();
    EXPECT_EQ(ShownText("upgrade_p", "LB_DESC", true), "Attack: +1\\n\\nA light pistol with a slot for a scope.")
        << Dump();
    SaveShot("workbench");
    ASSERT_NO_FATAL_FAILURE(ClickOn("upgrade_p", "BTN_ASSEMBLE"));
    ASSERT_TRUE(WaitFor("upgradesel_p")) << Dump();
    CQVSItem* pistol = Carried("demo_pistol");
    ASSERT_NE(pistol, nullptr) << "the pistol is handed back\n" << Dump();
    EXPECT_EQ(pistol->m_nUpgradeSlots[0], 0) << "the scope's row in the first slot";
    int fromTheFirstSlot = 0;
    for (const CQVItemProperty& property : pistol->m_lPassiveProperties)
        fromTheFirstSlot += property.m_nPropUpgrade == 1 ? 1 : 0;
    EXPECT_EQ(fromTheFirstSlot, 1) << "the scope's property, marked with its slot";
    EXPECT_EQ(CarriedCount("demo_scope"), 0) << "the last scope is fitted";
    ASSERT_NO_FATAL_FAILURE(ClickOn("upgradesel_p", "BTN_BACK"));
    EXPECT_TRUE(WaitFor("mipc28x6_p")) << Dump();
}

}  // namespace offroad
