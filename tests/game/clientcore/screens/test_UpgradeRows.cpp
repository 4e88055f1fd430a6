// The workbench's list row and the upgrade screen's slot table, on server
// items of an item sandbox whose server the client's screens reach; the
// three workbench screens built on the demo data's layouts.
#include <gtest/gtest.h>

#include <initializer_list>

#include "CClientShellServices.h"
#include "CGuiInGame.h"
#include "C2DA.h"
#include "CQVBaseItem.h"
#include "CQVBaseItemArray.h"
#include "CQVGuiCreateItem.h"
#include "CQVGuiUpgrade.h"
#include "CQVRules.h"
#include "TwoDAWriter.h"
#include "CQVGuiUpgradeItemSelect.h"
#include "CQVGuiUpgradeSelection.h"
#include "CQVSItem.h"
#include "CQVUpgradeItemEntry.h"
#include "DemoGui.h"
#include "CQVGuiManager.h"
#include "LayoutWriter.h"
#include "GuiRecordingLayer.h"
#include "ItemWorld.h"
#include "OzmGlobals.h"
#include "QVScreenServices.h"

namespace {

// The hook set in SetUp is a lambda that captures nothing, so the server it hands out has to live
// at namespace scope.
CServerQelApp* s_pUpgradeRowServer = nullptr;

// Gives each test a fresh item world, a server hook and one list row. The row only gets item ids,
// so it has to find the items through the hook that SetUp installs and TearDown clears.
class UpgradeRows : public testing::Test {
protected:
    void SetUp() override {
        g_nScreenWidth = 800;
        g_nScreenHeight = 600;
        s_pUpgradeRowServer = world.sandbox->Server();
        g_cClientShellServices.GetServer = [] { return s_pUpgradeRowServer; };
    }
    // gtest runs this before the fixture's members are destroyed, so the hook is gone before the
    // world that owns the server.
    void TearDown() override {
        g_cClientShellServices.GetServer = nullptr;
        s_pUpgradeRowServer = nullptr;
    }
    // Initialises the one row member anew and returns a reference to it, so a second call changes
    // the row that an earlier reference still names. The blank text and borders leave every colour
    // a test checks to come from Initialize and SetItem.
    CQVUpgradeItemEntry& Row(int unusable = 0) {
        CQVGuiText text;
        CQVGuiBorder border, highlight;
        row.Initialize(text, border, highlight, 300, unusable);
        return row;
    }

    // Declared first, so it is built before the world and the row and outlives both.
    qeltest::GuiRecordingLayer layer;
    itemtest::ItemWorld world;
    CQVUpgradeItemEntry row;
};

// Stacks of 1, 2 and 100 show frames 1, 2 and 3 and counts "", "2" and
// "100" (the last in a 42-wide box); a worn item's name carries the
// equipped mark; a missing item shows 363 and "inone_blue" and keeps its id.
TEST_F(UpgradeRows, StackFramesCountsAndMissingItem) {
    struct Case {
        uint32_t stack;
        const char* count;
        int width;
        const char* frame;
    };
    // Single items show no count at all. Only the three-digit count needs the doubled width, 42
    // instead of 21.
    const Case cases[] = {
        {1, "", 21, "uibit_eqp_itm1"}, {2, "2", 21, "uibit_eqp_itm2"}, {100, "100", 42, "uibit_eqp_itm3"}};
    CQVUpgradeItemEntry& entry = Row();
    entry.SetExtent(CQVGuiExtent(10, 20, 300, 36));
    for (const Case& c : cases) {
        CQVSItem* item = world.NewItem(itemtest::kGrenade, c.stack, "stack");
        entry.SetItem(item->m_idSelf, 0, CQVUpgradeItemEntry::kNoItem, 0);
        const CQVGuiText& count = entry.m_cParts.m_cCount;
        EXPECT_STREQ(count.m_cParams.m_sText.CStr(), c.count) << c.stack;
        EXPECT_EQ(count.m_cParams.GetAlignment(), 34) << c.stack;
        // The count box sits in the bottom right corner of the 36-wide icon. For a stack of 2 its
        // left edge is 10 + 36 - 21 = 25; for 100 it is 10 + 36 - 42 = 4, which is 6 left of the
        // row itself. Its top is 37 and its height 19, so it ends at 56, the row's lower edge.
        EXPECT_EQ(count.GetExtent(), CQVGuiExtent(10 + 36 - c.width, 20 + 17, c.width, 19)) << c.stack;
        EXPECT_STREQ(entry.m_cParts.m_cIconFrame.m_cParams.m_cFill.GetResRefStr(), c.frame) << c.stack;
        // The active icon frame has to follow the stack size too, or the picture would change when
        // the row is selected.
        EXPECT_STREQ(entry.m_cParts.m_cActiveIconFrame.m_cParams.m_cFill.GetResRefStr(), c.frame) << c.stack;
    }

    CQVSItem* sword = world.NewItem(itemtest::kSword, 1, "sword");
    sword->m_lsLocalizedName.AddString(0, CQelString("Sword"));
    entry.SetItem(sword->m_idSelf, 0, CQVUpgradeItemEntry::kNoItem, 0);
    EXPECT_STREQ(entry.GetText().CStr(), "Sword");
    // After the item id come the equipped flag, the owner's id and the slot, read back below. An
    // item that is not worn passes 0, kNoItem and 0.
    entry.SetItem(sword->m_idSelf, 1, 0x42, 0x10);
    const CQelString worn = CQelString("Sword (") + QVScreenGuiString(32346) + CQelString(")");
    EXPECT_STREQ(entry.GetText().CStr(), worn.CStr());
    EXPECT_EQ(entry.IsEquipped(), 1);
    EXPECT_EQ(entry.GetOwnerId(), 0x42u);
    EXPECT_EQ(entry.GetSlot(), 0x10u);

    CQVSItem* gone = world.NewItem(itemtest::kGrenade, 5);
    // Read before DestroyNow, since the item must not be touched afterwards. The id then names
    // nothing in the world.
    const uint64_t id = gone->m_idSelf;
    gone->DestroyNow(0);
    entry.SetItem(id, 0, CQVUpgradeItemEntry::kNoItem, 0);
    EXPECT_EQ(entry.GetItemId(), id);
    EXPECT_STREQ(entry.GetText().CStr(), QVScreenGuiString(363).CStr());
    EXPECT_STREQ(entry.m_cParts.m_cIcon.m_cParams.m_cFill.GetResRefStr(), "inone_blue");
    EXPECT_STREQ(entry.m_cParts.m_cCount.m_cParams.m_sText.CStr(), "");
    EXPECT_EQ(entry.m_cParts.m_cIcon.m_cParams.GetFillStyle(), 2) << "the icon draws its fill only";
    EXPECT_EQ(entry.m_cParts.m_cCount.m_cParams.m_vColor, CGuiInGame::COLOR_UPGRADE_TEXT);
    // Having no item is a different state from having an id whose item is gone: the count turns
    // blue here, while the missing item above kept the normal text colour.
    entry.SetItem(CQVUpgradeItemEntry::kNoItem, 0, CQVUpgradeItemEntry::kNoItem, 0);
    EXPECT_EQ(entry.m_cParts.m_cCount.m_cParams.m_vColor, CGuiInGame::COLOR_BLUE);
}

// A 36-wide extent changes nothing; the unusable look frames the row tan.
TEST_F(UpgradeRows, NarrowExtentAndUnusableLook) {
    CQVUpgradeItemEntry& entry = Row();
    entry.SetExtent(CQVGuiExtent(5, 5, 200, 36));
    // The extent is copied, since GetExtent on the row is compared after the next SetExtent call.
    const CQVGuiExtent before = entry.GetExtent();
    entry.SetExtent(CQVGuiExtent(0, 0, 36, 36));
    EXPECT_EQ(entry.GetExtent(), before);
    // The border covers what the icon leaves free: it starts at 5 + 36 = 41 and is 200 - 36 = 164
    // wide. An extent of width 36 would leave it nothing.
    EXPECT_EQ(entry.m_cBorder.GetExtent(), CQVGuiExtent(41, 5, 164, 36));
    EXPECT_EQ(entry.m_cBorder.m_cParams.m_vColor, CGuiInGame::COLOR_UPGRADE_BORDER);
    EXPECT_EQ(entry.m_cHilight.m_cParams.m_vColor, CGuiInGame::COLOR_UPGRADE_TEXT);
    // This is the same object as entry, initialised again, so the checks of the normal look have
    // to come before this line.
    CQVUpgradeItemEntry& tan = Row(1);
    EXPECT_EQ(tan.m_cBorder.m_cParams.m_vColor, CGuiInGame::COLOR_DARK_TAN);
    EXPECT_EQ(tan.m_cHilight.m_cParams.m_vColor, CGuiInGame::COLOR_NEW_HIGHLIGHT);
    EXPECT_EQ(tan.m_cParts.m_cIconFrame.m_cParams.m_vColor, CGuiInGame::COLOR_DARK_TAN);
}

// The lab station breaks down only what the chemical table names outside
// group 5, plot items and free items left out, in "StorePanelSort" order,
// equal values keeping the carried order.
TEST_F(UpgradeRows, LabBreakdownListing) {
    // Each row gives a group and, last, the label that an item's tag is matched with. Only "spike"
    // is in group 5, and no row is labelled "sword".
    const std::string text = qeltest::WriteTwoDAText(
        qeltest::NumberedTable({"group", "skillLevel", "base_skill", "label"}, {{"0", "0", "0", "kit"},
                                                                                {"3", "0", "0", "mine"},
                                                                                {"5", "0", "0", "spike"},
                                                                                {"1", "0", "0", "stim"}}));
    C2DA chemicals;
    ASSERT_TRUE(chemicals.Load2DArrayFromMemory(text.data(), static_cast<uint32_t>(text.size())));
    // The lower value is listed first, so medpacs come before grenades although the grenade is
    // carried first.
    g_pRules->m_pBaseItemArray->GetBaseItem(itemtest::kGrenade)->m_nStorePanelSort = 2;
    g_pRules->m_pBaseItemArray->GetBaseItem(itemtest::kMedpac)->m_nStorePanelSort = 1;
    CQVSItem* mine = world.NewItem(itemtest::kGrenade, 1, "mine");
    CQVSItem* kit = world.NewItem(itemtest::kMedpac, 1, "kit");
    CQVSItem* spike = world.NewItem(itemtest::kMedpac, 1, "spike");
    CQVSItem* sword = world.NewItem(itemtest::kSword, 1, "sword");
    CQVSItem* stim = world.NewItem(itemtest::kMedpac, 1, "stim");
    // Shares its tag with the kit that is offered, so the table alone would not keep it out.
    CQVSItem* plot = world.NewItem(itemtest::kMedpac, 1, "kit");
    plot->m_bPlotObject = 1;
    for (CQVSItem* item : {mine, kit, spike, sword, stim})
        item->m_nAddCost = 10;
    // The sword has no row, the spike is in group 5 and the plot item is barred. That leaves mine
    // (2), kit (1) and stim (1); sorting puts the two medpacs first, and kit stays ahead of stim
    // because it was carried earlier.
    const std::vector<CQVSItem*> listed =
        CQVGuiCreateItem::LabBreakdownItems({mine, kit, spike, sword, plot, stim}, chemicals);
    EXPECT_EQ(listed, (std::vector<CQVSItem*>{kit, stim, mine}));
}

// A label the chemical table names twice is offered when either of its
// rows lies outside group 5.
TEST_F(UpgradeRows, LabBreakdownLabelOfTwoRows) {
    // The group 5 row of "dual" comes first, so a lookup that stopped at the first matching row
    // would wrongly drop the item.
    const std::string text = qeltest::WriteTwoDAText(
        qeltest::NumberedTable({"group", "skillLevel", "base_skill", "label"},
                               {{"5", "0", "0", "dual"}, {"0", "0", "0", "dual"}, {"5", "0", "0", "spike"}}));
    C2DA chemicals;
    ASSERT_TRUE(chemicals.Load2DArrayFromMemory(text.data(), static_cast<uint32_t>(text.size())));
    CQVSItem* dual = world.NewItem(itemtest::kMedpac, 1, "dual");
    CQVSItem* spike = world.NewItem(itemtest::kMedpac, 1, "spike");
    for (CQVSItem* item : {dual, spike})
        item->m_nAddCost = 10;
    // The spike goes in first and has only its group 5 row, so the result shows that "dual" is
    // judged by its own rows.
    EXPECT_EQ(CQVGuiCreateItem::LabBreakdownItems({spike, dual}, chemicals), (std::vector<CQVSItem*>{dual}));
}

// The slots of each upgradable type and what each fits: six for an energy
// blade (slot 1 its crystal, slots 0 and 2 twins), three for ranged and
// melee weapons, two for armour.
TEST(UpgradeSlots, SlotCountsAndFittingTypes) {
    // One upgradable type with its slot count and the upgrade type each of the six table entries
    // takes, -1 standing for none.
    struct Case {
        int type;
        int slots;
        int fits[6];
    };
    // Types 0 and 5 lie just outside the valid range and must report no slots.
    const Case cases[] = {{0, 0, {-1, -1, -1, -1, -1, -1}}, {1, 6, {0, -1, 0, 1, 2, 3}},
                          {2, 3, {4, 5, 6, -1, -1, -1}},    {3, 3, {7, 8, 9, -1, -1, -1}},
                          {4, 2, {10, 11, -1, -1, -1, -1}}, {5, 0, {-1, -1, -1, -1, -1, -1}}};
    for (const Case& c : cases) {
        EXPECT_EQ(CQVGuiUpgrade::GetSlotCount(c.type), c.slots) << c.type;
        // SLOT_INFO is indexed by type - 1 and is read here for types 1 to 4 only; type 0 would
        // index -1.
        if (c.type < 1 || c.type > 4)
            continue;
        for (int h = 0; h < 6; ++h) {
            const CQVGuiUpgrade::SlotInfo& info = CQVGuiUpgrade::SLOT_INFO[c.type - 1][h];
            EXPECT_EQ(info.upgradeType, c.fits[h]) << c.type << "/" << h;
            // The name tells whether a slot exists, not the upgrade type: slot 1 of type 1 has -1
            // as its type and is still a named slot.
            EXPECT_EQ(info.name != 0, h < c.slots) << c.type << "/" << h;
        }
    }
}

// The three workbench screens find every control in the demo layouts.
TEST(WorkbenchLayouts, EveryControlIsBound) {
    g_nScreenWidth = 800;
    g_nScreenHeight = 600;
    qeltest::GuiRecordingLayer layer;
    // The layouts have to be in place before the screens are built, because the controls are
    // checked right after construction.
    qeltest::GuiLayoutSource source;
    for (const char* name : {"upgradesel_p", "upgradeitems_p", "upgrade_p", "component_p"})
        ASSERT_TRUE(source.Put(name, demodata::DemoGuiLayoutBytes(name)));
    CQVGuiManager manager;
    manager.SetSize(800, 600);
    CQVGuiUpgradeSelection selection(&manager);
    // Relies on a control getting its tag from the layout, so an empty tag means that the control
    // was not found there.
    auto bound = [](std::initializer_list<const CQVGuiControl*> controls) {
        for (const CQVGuiControl* c : controls)
            EXPECT_NE(c->GetTag().CStr()[0], '\0') << "a control went unfound in its layout";
    };
    bound({&selection.m_cTitle, &selection.m_cTitle2, &selection.m_aFilters[0], &selection.m_aFilters[4],
           &selection.m_cList, &selection.m_cDescriptionList, &selection.m_cBack, &selection.m_cUpgrade,
           &selection.m_cCreate});
    // The screens are reached as a chain: the selection screen hands out the item step, and that
    // step the upgrade screen.
    CQVGuiUpgradeItemSelect* step = selection.GetItemSelect();
    ASSERT_NE(step, nullptr);
    bound({&step->m_cTitle, &step->m_cItems, &step->m_cDescription, &step->m_cUpgradeItem, &step->m_cBack});
    CQVGuiUpgrade* upgrade = step->GetUpgradeScreen();
    ASSERT_NE(upgrade, nullptr);
    bound({&upgrade->m_cTitle, &upgrade->m_cTitle2, &upgrade->m_cItems, &upgrade->m_cDesc,
           &upgrade->m_cDescBg, &upgrade->m_cDescBgGlz, &upgrade->m_c3DModel, &upgrade->m_c3DModelGlz,
           &upgrade->m_cSlotName, &upgrade->m_cProperty, &upgrade->m_cAssemble, &upgrade->m_cOk,
           &upgrade->m_cBack});
    // Three plain slots and six in the Glz set, matching the largest slot counts that GetSlotCount
    // gives for the two kinds of weapon.
    for (int i = 0; i < 3; ++i)
        bound({&upgrade->m_aSlotLabels[i], &upgrade->m_aSlotButtons[i]});
    for (int i = 0; i < 6; ++i)
        bound({&upgrade->m_aGlzLabels[i], &upgrade->m_aGlzButtons[i]});
    // Each button carries its slot index as its user value, so that a handler can tell which slot
    // was pressed.
    EXPECT_EQ(upgrade->m_aGlzButtons[4].GetUserValue(), 4);
    // Without a server the list is empty and the upgrade button tan.
    manager.AddPanel(&selection, CQVGuiManager::kAddModal, 0);
    // UpgradeRows resets the GetServer hook in TearDown, so there is no server here even when
    // those tests ran first.
    EXPECT_EQ(selection.m_cList.GetNumControls(), 0);
    EXPECT_EQ(selection.m_cUpgrade.IsEnabled(), 0);
    EXPECT_EQ(selection.m_cUpgrade.m_cBorder.m_cParams.m_vColor, CGuiInGame::COLOR_DARK_TAN);
    // The filters run from 0 to 4. Event 47 steps down from 0 to 4, and event 48 steps up from 4
    // back to 0.
    selection.HandleInputEvent(47, 1);
    EXPECT_EQ(selection.GetFilter(), 4) << "the filters wrap";
    selection.HandleInputEvent(48, 1);
    EXPECT_EQ(selection.GetFilter(), 0);
    // The selection is destroyed before the manager, so it has to be taken out first or the
    // manager would be left with a dangling panel.
    manager.RemovePanel(&selection);
}

}  // namespace
