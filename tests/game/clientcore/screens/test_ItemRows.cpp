// The item rows, the store's prices and the two screens' filters, on
// server items of an item sandbox whose server the client's screens reach.
#include <gtest/gtest.h>

#include <string>

#include "CClientShellServices.h"
#include "CGuiInGame.h"
#include "CQVBaseItem.h"
#include "CQVBaseItemArray.h"
#include "CQVGuiInGameInventory.h"
#include "CQVGuiInGameItemEntry.h"
#include "CQVGuiStore.h"
#include "CQVGuiStoreItemEntry.h"
#include "CQVRules.h"
#include "CQVSItem.h"
#include "GuiRecordingLayer.h"
#include "ItemWorld.h"
#include "OzmGlobals.h"
#include "QVScreenServices.h"

namespace {

// Kept at file level because the GetServer lambda captures nothing and therefore cannot reach the
// fixture's world.
CServerQelApp* s_pRowServer = nullptr;

class ItemRows : public testing::Test {
protected:
    void SetUp() override {
        g_nScreenWidth = 800;
        g_nScreenHeight = 600;
        // The world is a member and is complete before SetUp runs, so its server can be asked for
        // here.
        s_pRowServer = world.sandbox->Server();
        g_cClientShellServices.GetServer = [] { return s_pRowServer; };
    }
    void TearDown() override {
        // The server belongs to this fixture's world, which ends with the test; a function left
        // installed would hand a later test a dead pointer.
        g_cClientShellServices.GetServer = nullptr;
        s_pRowServer = nullptr;
    }
    // Each call initializes the same member again, so a test calls this once and keeps the
    // reference.
    CQVGuiInGameItemEntry& Row() {
        CQVGuiText text;
        CQVGuiBorder border, highlight;
        row.Initialize(text, border, highlight, 300, 1);
        return row;
    }
    // The slots, type and automech value are written to the base item in the rules, not to the
    // item returned. They are shared by whatever uses that base item, which is why the filter test
    // gives each of its items a different one.
    CQVSItem* Base(int32_t baseItem, uint32_t slots, int type = 0, int automech = 0) {
        CQVBaseItem* base = g_pRules->m_pBaseItemArray->GetBaseItem(baseItem);
        base->m_nEquipableSlots = static_cast<int32_t>(slots);
        base->m_nItemType = static_cast<uint8_t>(type);
        base->m_nAutomechOrHuman = static_cast<uint8_t>(automech);
        return world.NewItem(baseItem);
    }

    qeltest::GuiRecordingLayer layer;
    itemtest::ItemWorld world;
    CQVGuiInGameItemEntry row;
};

// The count and its frame by stack size, in the icon's bottom-right
// corner; a missing item shows 363 and "inone" without a count.
TEST_F(ItemRows, StackCountFrameAndMissingItem) {
    struct Case {
        uint32_t stack;
        const char* count;
        int alignment, width;
        const char* frame;
    };
    // The cases lie at the edges of the three frames: 100 is the first stack with the wide count,
    // 99 and 2 bound the middle frame, and a single item shows no number at all.
    const Case cases[] = {{100, "100", 36, 56, "uibit_eqp_itm3"},
                          {99, "99", 34, 22, "uibit_eqp_itm2"},
                          {2, "2", 34, 22, "uibit_eqp_itm2"},
                          {1, "", 34, 22, "uibit_eqp_itm1"}};
    CQVGuiInGameItemEntry& entry = Row();
    entry.SetExtent(CQVGuiExtent(10, 20, 300, 36));
    for (const Case& c : cases) {
        CQVSItem* item = world.NewItem(itemtest::kGrenade, c.stack, "stack");
        // This row is given the id with its top bit set, whereas the store row below is given the
        // bare m_idSelf.
        entry.SetItem(item->m_idSelf | 0x80000000u, 0, 0);
        const CQVGuiText& count = entry.m_cParts.m_cCount;
        EXPECT_STREQ(count.m_cParams.m_sText.CStr(), c.count) << c.stack;
        EXPECT_EQ(count.m_cParams.GetAlignment(), c.alignment) << c.stack;
        // The icon takes the first 36 units of a row that starts at 10. A count 22 wide starts at
        // 10 + 36 - 21 = 25; one 56 wide starts at -9, left of the row itself. The top is 20 + 17
        // = 37.
        EXPECT_EQ(count.GetExtent(), CQVGuiExtent(10 + 36 - (c.width - 1), 20 + 17, c.width, 20)) << c.stack;
        EXPECT_STREQ(entry.m_cParts.m_cIconFrame.m_cParams.m_cFill.GetResRefStr(), c.frame) << c.stack;
        EXPECT_EQ(entry.GetNumItems(), c.stack) << c.stack;
    }
    // The store row takes server ids and the same frames.
    CQVGuiStoreItemEntry store;
    CQVGuiText text;
    CQVGuiBorder border, highlight;
    store.Initialize(text, border, highlight, 300);
    store.SetItem(world.NewItem(itemtest::kGrenade, 100)->m_idSelf, 0, 0);
    EXPECT_STREQ(store.m_cParts.m_cCount.m_cParams.m_sText.CStr(), "100");
    EXPECT_EQ(store.GetEquippedMark(), 0);

    CQVSItem* gone = world.NewItem(itemtest::kGrenade, 5);
    // The id is taken while the item exists, because gone must not be read after DestroyNow.
    const uint64_t id = gone->m_idSelf | 0x80000000u;
    // The row first shows a live stack of 5, so the checks after UpdateItem prove that the old
    // name, icon and count were replaced.
    entry.SetItem(id, 0, 0);
    gone->DestroyNow(0);
    entry.UpdateItem();
    EXPECT_STREQ(entry.GetText().CStr(), QVScreenGuiString(363).CStr());
    EXPECT_STREQ(entry.m_cParts.m_cIcon.m_cParams.m_cFill.GetResRefStr(), "inone");
    EXPECT_STREQ(entry.m_cParts.m_cCount.m_cParams.m_sText.CStr(), "");
    // A missing item counts as 1, neither 0 nor the earlier 5, which agrees with the single-item
    // frame checked next.
    EXPECT_EQ(entry.GetNumItems(), 1);
    EXPECT_EQ(entry.m_cParts.m_cIconFrame.m_cParams.m_cFill, CResRef("UIBIT_EQP_ITM1"));
}

// An extent 36 wide leaves the layout alone; SetCanUse(4) keeps the
// colours, 2 turns every frame red, 0 restores them.
TEST_F(ItemRows, NarrowExtentIgnoredAndUsabilityColours) {
    CQVGuiInGameItemEntry& entry = Row();
    entry.SetExtent(CQVGuiExtent(5, 5, 200, 36));
    // Held by value, so the second SetExtent cannot alter what it is compared with.
    const CQVGuiExtent before = entry.GetExtent();
    const CQVGuiExtent name = entry.m_cBorder.GetExtent();
    entry.SetExtent(CQVGuiExtent(0, 0, 36, 36));
    EXPECT_EQ(entry.GetExtent(), before);
    EXPECT_EQ(entry.m_cBorder.GetExtent(), name);
    // The name begins where the icon ends, at 5 + 36 = 41, and gets the remaining 200 - 36 = 164.
    EXPECT_EQ(name, CQVGuiExtent(41, 5, 164, 36));

    entry.SetCanUse(2);
    EXPECT_EQ(entry.m_cBorder.m_cParams.m_vColor, CGuiInGame::COLOR_RED);
    EXPECT_EQ(entry.m_cParts.m_cActiveIconFrame.m_cParams.m_vColor, CGuiInGame::COLOR_RED);
    // Coming straight after 2, this shows that 4 leaves the red in place instead of restoring the
    // normal colours, although the value itself is stored.
    entry.SetCanUse(4);
    EXPECT_EQ(entry.m_cHilight.m_cParams.m_vColor, CGuiInGame::COLOR_RED);
    EXPECT_EQ(entry.m_nCanUse, 4);
    entry.SetCanUse(0);
    EXPECT_EQ(entry.m_cBorder.m_cParams.m_vColor, CGuiInGame::COLOR_NEW_GREEN);
    EXPECT_EQ(entry.m_cHilight.m_cParams.m_vColor, CGuiInGame::COLOR_NEW_HIGHLIGHT);
}

// Prices: (percent + bonus) x cost / 100 truncated; a negative sum pays
// nothing (not a wrapped unsigned fortune) and prices stop at 999,999,999.
TEST(StorePrices, SumTimesCostOverHundredHeldInRange) {
    struct Case {
        uint32_t cost;
        int32_t percent, bonus;
        uint32_t price;
    };
    // For 17 at 25 + 10 percent, 595 / 100 is cut to 5; 999 at 99 percent gives 98901 / 100, cut
    // to 989. The largest cost at 400 percent makes a product far beyond 32 bits, which must reach
    // the upper limit without wrapping first.
    const Case cases[] = {{1000, 120, 0, 1200},      {17, 25, 10, 5},         {100, 50, -100, 0},
                          {100, -100, -100, 0},      {0xFFFFFFFFu, 300, 100, 999999999},
                          {1, 100, 0, 1},            {999, 100, -1, 989}};
    for (const Case& c : cases)
        EXPECT_EQ(CQVGuiStore::ComputePrice(c.cost, c.percent, c.bonus), c.price)
            << c.cost << " " << c.percent << " " << c.bonus;
}

// The store's four filters and the inventory's thirteen on items of known
// slots and types.
TEST_F(ItemRows, StoreAndInventoryFilters) {
    CQVSItem* gun = Base(itemtest::kSword, 0x10);
    CQVSItem* armour = Base(itemtest::kArmour, 0x2);
    CQVSItem* pad = Base(itemtest::kGrenade, 0, 24);
    // forearm and brace share slot 0x100 and differ in their automech value, 2 against 1. Store
    // filter 2 takes both, but the inventory separates them: filter 7 takes forearm along with
    // gun, filter 8 takes brace along with armour.
    CQVSItem* forearm = Base(itemtest::kStaff, 0x100, 0, 2);
    CQVSItem* brace = Base(itemtest::kBag, 0x100, 0, 1);
    CQVSItem* plot = Base(itemtest::kMedpac, 0);
    plot->m_bPlotObject = 1;
    pad->SetFlag(CQVSItem::kFlagNewItem, 1);
    struct Case {
        int filter;
        int expected[6];  // gun, armour, pad, forearm, brace, plot
    };
    // Filter 3 takes pad and plot, the two items without a slot. Filter 4 lies past the store's
    // four filters and refuses all six items.
    const Case store[] = {{0, {1, 1, 1, 1, 1, 1}}, {1, {1, 0, 0, 0, 0, 0}}, {2, {0, 1, 0, 1, 1, 0}},
                          {3, {0, 0, 1, 0, 0, 1}}, {4, {0, 0, 0, 0, 0, 0}}};
    CQVSItem* items[6] = {gun, armour, pad, forearm, brace, plot};
    for (const Case& c : store) {
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(CQVGuiStore::CheckFilter(items[i], c.filter), c.expected[i]) << c.filter << " " << i;
    }
    // Filter 3 takes exactly the four items that have a slot. Filters 1, 4 and 6 take pad alone,
    // and 2, 10 and 11 take plot alone.
    const Case inventory[] = {{0, {1, 1, 1, 1, 1, 1}},  {1, {0, 0, 1, 0, 0, 0}},  {2, {0, 0, 0, 0, 0, 1}},
                              {3, {1, 1, 0, 1, 1, 0}},  {4, {0, 0, 1, 0, 0, 0}},  {6, {0, 0, 1, 0, 0, 0}},
                              {7, {1, 0, 0, 1, 0, 0}},  {8, {0, 1, 0, 0, 1, 0}},  {9, {0, 0, 0, 0, 0, 0}},
                              {10, {0, 0, 0, 0, 0, 1}}, {11, {0, 0, 0, 0, 0, 1}}, {12, {0, 0, 0, 0, 0, 0}}};
    for (const Case& c : inventory) {
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(CQVGuiInGameInventory::CheckFilter(items[i], c.filter, nullptr, nullptr, 0), c.expected[i])
                << c.filter << " " << i;
    }
    // Filter 0 accepts each of the six items above, so a 0 here can come only from the null item.
    EXPECT_EQ(CQVGuiStore::CheckFilter(nullptr, 0), 0);
    EXPECT_EQ(CQVGuiInGameInventory::CheckFilter(nullptr, 0, nullptr, nullptr, 0), 0);
}

}  // namespace
