// The equipment screen built on the demo layout: every control bound, its
// state as built, the choice's show and hide, the refusal label's colours
// and the empty-slot pictures.
#include <gtest/gtest.h>

#include <string>

#include "CGuiInGame.h"
#include "CQVGuiInGameEquip.h"
#include "CQVGuiManager.h"
#include "DemoGui.h"
#include "GuiRecordingLayer.h"
#include "LayoutWriter.h"
#include "OzmGlobals.h"

namespace {

class EquipScreen : public testing::Test {
protected:
    void SetUp() override {
        g_nScreenWidth = 800;
        g_nScreenHeight = 600;
        source.Put("equip_p", demodata::DemoGuiLayoutBytes("equip_p"));
        manager.SetSize(800, 600);
    }
    qeltest::GuiLayoutSource source;
    qeltest::GuiRecordingLayer layer;
    CQVGuiManager manager;
};

TEST_F(EquipScreen, BindsTheDemoLayoutAndTogglesTheChoice) {
    CQVGuiInGameEquip screen(&manager);
    std::vector<const CQVGuiControl*> controls = {
        &screen.m_cItems,      &screen.m_cDescriptionList, &screen.m_cEquip,       &screen.m_cBack,
        &screen.m_cCantEquip,  &screen.m_cSwapWeapons,     &screen.m_cPrevNPC,     &screen.m_cNextNPC,
        &screen.m_cAttackInfo, &screen.m_cDefenceInfo,     &screen.m_cDefenceText, &screen.m_cToHit,
        &screen.m_cDamage,     &screen.m_cSlotName,        &screen.m_cTitle,       &screen.m_cBack1,
        &screen.m_cAttackMod,  &screen.m_cDamageText,      &screen.m_cDefence,     &screen.m_cDefenceBack};
    for (int i = 0; i < CQVGuiInGameEquip::kSlots; ++i) {
        controls.push_back(&screen.m_aSlotButtons[i]);
        controls.push_back(&screen.m_aSlotPictures[i]);
    }
    for (int p = 0; p < CQVGuiInGameEquip::kPairs; ++p) {
        controls.push_back(&screen.m_aAttack[p][0]);
        controls.push_back(&screen.m_aAttack[p][1]);
    }
    for (const CQVGuiLabel& bar : screen.m_aBars)
        controls.push_back(&bar);
    for (size_t i = 0; i < controls.size(); ++i)
        EXPECT_NE(controls[i]->GetTag().CStr()[0], '\0') << "control " << i << " went unfound";

    // As built: the choice closed, the body slot active, the list disabled.
    EXPECT_EQ(screen.GetActiveControl(), &screen.m_aSlotButtons[5]);
    EXPECT_FALSE(screen.m_cItems.IsEnabled());
    EXPECT_FALSE(screen.m_cEquip.IsVisible());
    EXPECT_FALSE(screen.m_cCantEquip.IsVisible());
    EXPECT_FALSE(screen.m_cDescriptionList.IsVisible());
    EXPECT_TRUE(screen.m_aSlotButtons[0].IsVisible());
    for (int i = 0; i < CQVGuiInGameEquip::kSlots; ++i)
        EXPECT_EQ(screen.m_aSlotButtons[i].GetId(), i);

    screen.ShowDescription(1);
    EXPECT_TRUE(screen.m_cDescriptionList.IsVisible());
    EXPECT_TRUE(screen.m_cEquip.IsVisible());
    EXPECT_FALSE(screen.m_aSlotPictures[3].IsVisible());
    EXPECT_FALSE(screen.m_aAttack[1][0].IsVisible());
    EXPECT_FALSE(screen.m_cSwapWeapons.IsVisible()) << "without member switching the swap button hides";
    screen.ShowCantEquipMessage(1, 38450);
    EXPECT_TRUE(screen.m_cCantEquip.IsVisible());
    EXPECT_FALSE(screen.m_cEquip.IsEnabled());
    EXPECT_EQ(screen.m_cEquip.m_cBorder.m_cParams.m_vColor, CGuiInGame::DISABLED_TEXT);
    screen.ShowCantEquipMessage(0, 0);
    EXPECT_TRUE(screen.m_cEquip.IsEnabled());
    EXPECT_EQ(screen.m_cEquip.m_cBorder.m_cParams.m_vColor, CGuiInGame::COLOR_NEW_GREEN);
    screen.ShowDescription(0);
    EXPECT_FALSE(screen.m_cDescriptionList.IsVisible());
    EXPECT_TRUE(screen.m_aSlotPictures[3].IsVisible());
    EXPECT_TRUE(screen.m_cSwapWeapons.IsVisible());

    // Empty-slot pictures; a screen without a character lists nothing and
    // refreshes to empty figures.
    EXPECT_EQ(screen.GetIcon(3), CResRef("iforearm_l"));
    EXPECT_EQ(screen.GetIcon(9), CResRef("iweap_l"));
    screen.OnEnterSlot(&screen.m_aSlotButtons[2]);
    EXPECT_EQ(screen.m_cItems.GetNumControls(), 0);
    screen.UpdateInventory();
    EXPECT_STREQ(screen.m_aAttack[1][0].GetText().CStr(), "");
    EXPECT_STREQ(screen.m_cDefence.GetText().CStr(), "");
}

// The pointer on a slot's button reaches the button, not the slot's
// picture beneath it: the button takes the focus (the list follows it), and
// a click on it is the button's, for each slot.
TEST_F(EquipScreen, ThePointerReachesEachSlotButtonOverItsPicture) {
    CQVGuiInGameEquip screen(&manager);
    manager.AddPanel(&screen, 0, 0);
    CQVGuiExtent panel;
    screen.GetExtentAccountingForPanelOffset(&panel);
    for (int i = 0; i < CQVGuiInGameEquip::kSlots; ++i) {
        CQVGuiButton& button = screen.m_aSlotButtons[i];
        const CQVGuiExtent& e = button.GetExtent();
        manager.HandleMouseMove(panel.m_nLeft + e.m_nLeft + e.m_nWidth / 2,
                                panel.m_nTop + e.m_nTop + e.m_nHeight / 2);
        EXPECT_EQ(manager.GetControlUnderMouse(), &button) << "slot " << i;
        EXPECT_EQ(screen.GetActiveControl(), &button) << "slot " << i;
        manager.HandleLMouseDown(0);
        EXPECT_EQ(manager.GetCapturedObject(), &button) << "slot " << i;
        manager.HandleLMouseUp();
    }
    manager.RemovePanel(&screen);
}

}  // namespace
