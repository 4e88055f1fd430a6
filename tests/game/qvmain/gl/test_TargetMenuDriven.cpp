// The HUD's target menu by the mouse, as a player uses it: with the raider
// as the target, the pointer over each of the menu's action icons names
// the icon's entry in the menu's name label, and a click on an icon (its
// press and release there) performs the icon's entry through the HUD and
// is not taken for a click on the target in the world behind it. As the
// view turns a full circle by the turn keys, the menu follows the target
// and the target's indicator across their band and never cover the
// minimap.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "CGuiInGame.h"
#include "CQVCCreature.h"
#include "CQVGuiMainInterface.h"
#include "CQVGuiMainInterfaceServices.h"
#include "CQVSModule.h"
#include "RoadDriver.h"
#include "RoadInModule.h"

namespace targetmenu {

using TargetMenuDriven = road::RoadDriven;

// The entries the HUD ran, in order (the service's own run follows).
std::vector<int> g_ran;
void (*g_run)(const CQVGuiInterfaceAction&) = nullptr;
void RecordRun(const CQVGuiInterfaceAction& entry) {
    g_ran.push_back(static_cast<int>(entry.m_nActionId));
    if (g_run != nullptr)
        g_run(entry);
}

// A point of the window where the menu's hit test finds the column's icon;
// (-1, -1) without one.
road::RoadPoint IconPoint(CQVGuiTargetActionMenu& menu, int column) {
    const CQVGuiExtent& e = menu.m_cExtent;
    for (int y = e.m_nTop; y < e.m_nTop + e.m_nHeight; y += 2)
        for (int x = e.m_nLeft; x < e.m_nLeft + e.m_nWidth; x += 2)
            if (menu.HitCheckMouse(x, y) == &menu.m_aColumns[column].m_cIcon) {
                // The icon's middle along this row.
                int right = x;
                while (menu.HitCheckMouse(right + 2, y) == &menu.m_aColumns[column].m_cIcon)
                    right += 2;
                return road::RoadPoint{(x + right) / 2, y + 4};
            }
    return road::RoadPoint{};
}

TEST_F(TargetMenuDriven, AnIconNamesItsEntryUnderThePointerAndItsClickPerformsIt) {
    ASSERT_NO_FATAL_FAILURE(NewGameByMouse());
    ASSERT_NO_FATAL_FAILURE(road::ReachTheArea(*this));
    CQVSModule* module = Server()->GetModule();
    CGameObject* raider = Server()->GetGameObject(module->FindObjectByTagOrdinal(CQelString("demo_raider"), 0));
    ASSERT_NE(raider, nullptr);
    CQVCCreature* twin = m_client->GetCreatureByGameObjectID(raider->m_idSelf | 0x80000000u);
    ASSERT_NE(twin, nullptr);
    m_client->GetInGameGui()->SetMainInterfaceTarget(twin->m_idSelf, 0);
    Frames(3);
    auto* hud = dynamic_cast<CQVGuiMainInterface*>(m_client->GetInGameGui()->GetMainInterface());
    ASSERT_NE(hud, nullptr);
    CQVGuiTargetActionMenu& menu = hud->m_cTargetMenu;
    ASSERT_TRUE(menu.IsShown());

    // The hover names each entry shown.
    int first = -1;
    for (int column = 0; column < CQVGuiTargetActionMenu::kColumns; ++column) {
        if (menu.m_aLists[column].m_nCount == 0)
            continue;
        const road::RoadPoint at = IconPoint(menu, column);
        ASSERT_GE(at.x, 0) << "column " << column << "'s icon";
        first = first < 0 ? column : first;
        MoveTo(at);
        Frames(2);
        const CQVGuiInterfaceAction* entry = menu.ShownEntry(column);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(std::string(menu.m_cName.GetText().CStr()), std::string(entry->m_sText.CStr()))
            << "the name under the pointer on column " << column;
    }
    ASSERT_GE(first, 0) << "the menu shows an entry";

    // The click on the first icon runs its entry through the HUD.
    g_ran.clear();
    g_run = g_cQVGuiMainInterfaceServices.RunAction;
    g_cQVGuiMainInterfaceServices.RunAction = RecordRun;
    const road::RoadPoint at = IconPoint(menu, first);
    const int expected = static_cast<int>(menu.ShownEntry(first)->m_nActionId);
    MoveTo(at);
    Button(SDL_MOUSEBUTTONDOWN, at);
    Button(SDL_MOUSEBUTTONUP, at);
    Frames(2);
    g_cQVGuiMainInterfaceServices.RunAction = g_run;
    EXPECT_EQ(g_ran, std::vector<int>{expected}) << "the icon's entry, run once by the HUD";
}

// The box of the control as the state dump gives it (on the HUD, which
// sits at the window's origin); empty without the control.
CQVGuiExtent DumpedBox(road::RoadDriven& road, const char* tag) {
    CQVGuiExtent box(0, 0, 0, 0);
    int id = 0;
    char name[64] = {};
    std::sscanf(road.ControlLine("mipc28x6_p", tag).c_str(), " %d %63s %d %d %d %d", &id, name, &box.m_nLeft,
                &box.m_nTop, &box.m_nWidth, &box.m_nHeight);
    return box;
}

// The pixels of the box that show the colour of the target menu's health
// bar or of the indicator (green for a friend, red for a foe), which
// nothing in the minimap shows.
int BarPixels(const road::RoadDriven::Shot& shot, const CQVGuiExtent& box) {
    int found = 0;
    for (int y = std::max(0, box.m_nTop); y < std::min(drawngl::kHeight, box.m_nTop + box.m_nHeight); ++y)
        for (int x = std::max(0, box.m_nLeft); x < std::min(drawngl::kWidth, box.m_nLeft + box.m_nWidth); ++x) {
            const unsigned char* p = shot.At(x, y);
            const bool friendBar = p[1] > 150 && p[0] < 90 && p[2] < 90;
            const bool foeBar = p[0] > 150 && p[1] < 90 && p[2] < 90;
            found += friendBar || foeBar ? 1 : 0;
        }
    return found;
}

TEST_F(TargetMenuDriven, TheMenuFollowsTheTargetRoundTheViewAndNeverCoversTheMinimap) {
    ASSERT_NO_FATAL_FAILURE(NewGameByMouse());
    ASSERT_NO_FATAL_FAILURE(road::ReachTheArea(*this));
    ASSERT_EQ(DumpLine("target "), "target demo_raider") << Dump();
    auto* hud = dynamic_cast<CQVGuiMainInterface*>(m_client->GetInGameGui()->GetMainInterface());
    ASSERT_NE(hud, nullptr);
    const CQVGuiTargetActionMenu& menu = hud->m_cTargetMenu;
    const CQVGuiExtent minimap = DumpedBox(*this, "LBL_MAPBORDER");
    ASSERT_GT(minimap.m_nWidth * minimap.m_nHeight, 0) << Dump();
    // The pointer rests on the action bar, off the menu (which stays put
    // while the pointer is over it) and off the view's turning edges.
    MoveTo(Centre("mipc28x6_p", "BTN_ACTION2"));
    constexpr int kTurnAxis = 284;
    int shown = 0, atTheRight = 0, overTheMap = 0;
    for (int step = 0; step < 90; ++step) {
        HoldAction(kTurnAxis, "A", 1);
        const Shot shot = Screenshot();
        if (!menu.IsShown())
            continue;
        ++shown;
        const CQVGuiExtent& at = menu.m_cExtent;
        const int right = at.m_nLeft + at.m_nWidth;
        atTheRight += right >= menu.m_cRegion.m_nLeft + menu.m_cRegion.m_nWidth - 2 ? 1 : 0;
        const bool meets = at.m_nLeft < minimap.m_nLeft + minimap.m_nWidth && minimap.m_nLeft < right &&
                           at.m_nTop < minimap.m_nTop + minimap.m_nHeight && minimap.m_nTop < at.m_nTop + at.m_nHeight;
        const int bar = BarPixels(shot, minimap);
        if ((meets || bar > 0) && overTheMap++ == 0) {
            SaveShot(shot, "target_menu_over_the_minimap");
            ADD_FAILURE() << "step " << step << ": the target menu at " << at.m_nLeft << "," << at.m_nTop << " "
                          << at.m_nWidth << "x" << at.m_nHeight << " (" << bar
                          << " pixels of its bar or the indicator) over the minimap at " << minimap.m_nLeft << "," << minimap.m_nTop
                          << " " << minimap.m_nWidth << "x" << minimap.m_nHeight;
        }
    }
    std::printf("the menu shown in %d steps, %d at the right of its band, %d over the minimap\n", shown, atTheRight,
                overTheMap);
    EXPECT_GT(atTheRight, 0) << "the turn brought the menu to the right of its band";
}

}  // namespace targetmenu
