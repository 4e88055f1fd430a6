// The HUD's action bar, target menu, indicator and minimap in the running
// demo: the player's actions fill the bar, targeting the raider fills the
// target menu whose attack hits it, and the minimap shows the demo area
// centred on the leader.
#include <gtest/gtest.h>

#include <unistd.h>

#include "CFactionManager.h"
#include "CGuiInGame.h"
#include "CQVCCreature.h"
#include "CQVGuiMainInterface.h"
#include "CQVSAreaMap.h"
#include "CQVSCreature.h"
#include "NewGameFixture.h"

namespace {

using newgame::NewGame;

class HudActionsInPlay : public NewGame {
protected:
    CQVGuiMainInterface* Hud() {
        CGuiInGame* gui = m_client->GetInGameGui();
        return gui != nullptr ? dynamic_cast<CQVGuiMainInterface*>(gui->GetMainInterface()) : nullptr;
    }
};

TEST_F(HudActionsInPlay, ActionBarTargetMenuAndMinimapFollowThePlay) {
    EnterDemoArea();
    if (HasFatalFailure())
        return;
    for (int i = 0; i < 5; ++i)
        Frame();
    CQVGuiMainInterface* hud = Hud();
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(hud->GetUnfoundTagCount(), 0);

    // The action bar lists the player's own actions (its behaviours at
    // least), each shown column with its entry's icon.
    int shown = 0;
    for (int column = 0; column < 6; ++column) {
        const auto& list = hud->m_aPersonalLists[column];
        EXPECT_EQ(hud->m_aColumns[column].m_bEmpty, list.m_nCount == 0 ? 1 : 0) << column;
        if (list.m_nCount == 0)
            continue;
        ++shown;
        const CQVGuiInterfaceAction* entry =
            CQVGuiMainInterface::FindShownEntry(list, hud->m_aSelectedActionIds[column]);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(hud->m_aColumns[column].m_cIcon.m_cBorder.m_cParams.m_cFill, entry->m_cIcon) << column;
    }
    EXPECT_GT(shown, 0) << "the player has actions in the bar";

    // Targeting the raider: the target menu shows a hostile creature's
    // attack, and performing it starts a fight that hits the raider.
    CGameObject* found = ServerObject("demo_raider");
    ASSERT_NE(found, nullptr);
    CQVSCreature* raider = found->AsQVSCreature();
    ASSERT_NE(raider, nullptr);
    CQVCCreature* twin = nullptr;
    for (int i = 0; i < 40 && (twin == nullptr || !twin->IsHostile()); ++i) {
        usleep(25000);
        Frame();
        twin = m_client->GetCreatureByGameObjectID(raider->m_idSelf | 0x80000000u);
    }
    ASSERT_NE(twin, nullptr);
    m_client->GetInGameGui()->SetMainInterfaceTarget(twin->m_idSelf, 0);
    Frame();
    EXPECT_EQ(hud->m_oidTarget, twin->m_idSelf);
    EXPECT_EQ(hud->m_cTargetMenu.m_nTargetKind, 3);
    ASSERT_GT(hud->m_cTargetMenu.m_aLists[0].m_nCount, 0) << "the attack column";
    EXPECT_EQ(hud->m_cTargetMenu.m_aColumns[0].m_bEmpty, 0);
    EXPECT_TRUE(hud->m_cTargetMenu.IsShown());
    EXPECT_EQ(hud->m_cTargetMenu.m_cHealth.GetMaxValue(), raider->GetMaxHitPoints(0));
    const CQVGuiExtent& menu = hud->m_cTargetMenu.m_cExtent;
    const CQVGuiExtent& region = hud->m_cTargetMenu.m_cRegion;
    EXPECT_GE(menu.m_nLeft, region.m_nLeft);
    EXPECT_LE(menu.m_nTop + menu.m_nHeight, region.m_nTop + region.m_nHeight);
    const int before = raider->m_nCurrentHitPoints;
    hud->DoTargetAction(0);
    for (int i = 0; i < 400 && raider->m_nCurrentHitPoints == before; ++i) {
        usleep(25000);
        Frame();
    }
    EXPECT_LT(raider->m_nCurrentHitPoints, before) << "the target menu's attack hit the raider";
    // The minimap: the demo area has a map, the image is the module's and
    // it is centred on the leader's map place.
    CQVSAreaMap* map = Server()->GetModule()->GetAreaMap();
    ASSERT_NE(map, nullptr);
    uint32_t words = 0;
    int32_t columns = 0, rows = 0;
    ASSERT_NE(map->GetMapData(words, columns, rows), nullptr);
    EXPECT_EQ(columns, 12);
    Frame();
    EXPECT_TRUE(hud->m_cMinimapButton.IsVisible());
    EXPECT_EQ(hud->m_cMap.m_cBorder.m_cParams.m_cFill, CResRef("lbl_mapdemo"));
    int32_t mx = 0, my = 0;
    ASSERT_TRUE(map->GetPartyMemberMapLocation(0, mx, my));
    const float zoom = map->m_fZoomScale > 0.0f ? map->m_fZoomScale : 1.0f;
    const int sx = static_cast<int>(static_cast<float>(hud->m_nMapWidth) * static_cast<float>(mx) / 588.0f);
    const int sy = static_cast<int>(static_cast<float>(hud->m_nMapHeight) * static_cast<float>(my) / 294.0f);
    EXPECT_EQ(hud->m_cMap.GetExtent().m_nLeft,
              static_cast<int>(static_cast<float>(hud->m_cMapView.m_nWidth) / 2.0f - static_cast<float>(sx) * zoom));
    EXPECT_EQ(hud->m_cMap.GetExtent().m_nTop,
              static_cast<int>(static_cast<float>(hud->m_cMapView.m_nHeight) / 2.0f - static_cast<float>(sy) * zoom));
    EXPECT_GT(hud->m_nFogQuads, 0) << "most of the area is still unexplored";
}

}  // namespace
