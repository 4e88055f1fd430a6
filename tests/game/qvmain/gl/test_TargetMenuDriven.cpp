// The HUD's target menu by the mouse, as a player uses it: with the raider
// as the target, the pointer over each of the menu's action icons names
// the icon's entry in the menu's name label, and a click on an icon (its
// press and release there) performs the icon's entry through the HUD and
// is not taken for a click on the target in the world behind it.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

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

}  // namespace targetmenu
