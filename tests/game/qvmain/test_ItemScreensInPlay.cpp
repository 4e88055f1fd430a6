// The item screens in the running client on the demo data: the inventory
// lists and filters the player's items, the locker is looted and given to
// through the container screen, and the merchant's trades change the
// player's credits and stacks.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "CClientQelApp.h"
#include "CClientQelAppInternal.h"
#include "CGameObject.h"
#include "CGuiInGame.h"
#include "CItemRepository.h"
#include "CQVCCreatureServices.h"
#include "CQVCMessage.h"
#include "CQVBaseItem.h"
#include "CQVRules.h"
#include "CQVBaseItemArray.h"
#include "CTlkTable.h"
#include "CTlkTableToken.h"
#include "CQVGuiContainer.h"
#include "CQVGuiInGameInventory.h"
#include "CQVGuiManager.h"
#include "CQVGuiMessageBox.h"
#include "CQVGuiStore.h"
#include "CQVSCreature.h"
#include "CQVSItem.h"
#include "CQVSModule.h"
#include "CQVPartyTable.h"
#include "CQVSPlaceable.h"
#include "CQVSPlayer.h"
#include "CQVSStore.h"
#include "CServerQelAppInternal.h"
#include "NewGameFixture.h"

namespace {

using newgame::NewGame;

class ItemScreensInPlay : public NewGame {
protected:
    CGuiInGame* Gui() { return m_client->m_pcInternal->m_pInGameGui; }
    CQVGuiManager* Manager() { return Gui()->GetManager(); }
    CQVSCreature* Player() {
        CGameObject* object = FirstPlayer() != nullptr ? FirstPlayer()->GetGameObject() : nullptr;
        return object != nullptr ? object->AsQVSCreature() : nullptr;
    }
    // Frames until the condition holds (at most n).
    template <class F>
    bool FramesUntil(F done, int n = 200) {
        for (int i = 0; i < n && !done(); ++i) {
            usleep(10000);
            Frame();
        }
        return done();
    }
    static void ExpectBound(std::initializer_list<const CQVGuiControl*> controls) {
        for (const CQVGuiControl* c : controls)
            EXPECT_NE(c->GetTag().CStr()[0], '\0') << "a control went unfound in its layout";
    }
    int Carried(const char* tag) {
        CItemRepository* items = Player()->GetItemRepository(1);
        int count = 0;
        for (int i = 0; items != nullptr && i < items->GetItemCount(); ++i) {
            CQVSItem* item = items->ItemListGetItem(i);
            if (item != nullptr && item->m_sTag == tag)
                count += static_cast<int>(item->m_nStackSize);
        }
        return count;
    }
};

// The inventory opens as screen 1 on the demo layout, lists the player's
// carried items, and the pad's filter cycle comes back to "all" after
// seven steps.
TEST_F(ItemScreensInPlay, InventoryListsAndFiltersThePlayersItems) {
    EnterDemoArea();
    if (HasFatalFailure())
        return;
    auto* inventory = static_cast<CQVGuiInGameInventory*>(Gui()->m_apScreens[1]);
    ASSERT_NE(inventory, nullptr);
    ExpectBound({&inventory->m_cItems, &inventory->m_cDescriptionList, &inventory->m_cExit, &inventory->m_cUseItem,
                 &inventory->m_cCreditsValue, &inventory->m_aBars[5], &inventory->m_aFilters[6],
                 &inventory->m_cFilterCaption});
    Player()->SetGold(123);
    ASSERT_NE(Gui()->ShowQVInGameGui(1), 0);
    EXPECT_TRUE(Manager()->PanelExists(inventory));
    EXPECT_STREQ(inventory->m_cCreditsValue.GetText().CStr(), "123");
    const int carried = Player()->GetItemRepository(1)->GetItemCount();
    EXPECT_EQ(inventory->m_cItems.GetNumControls(), carried);
    const int cycle[] = {6, 7, 8, 9, 10, 11, 0};
    for (int expected : cycle) {
        inventory->HandleInputEvent(48, 1);
        EXPECT_EQ(inventory->GetFilter(), expected);
    }
    // The quest filter: no plot items, an empty list and description.
    inventory->SetNextFilter(10);
    Frame();
    EXPECT_EQ(inventory->m_cItems.GetNumControls(), 0);
    EXPECT_EQ(inventory->m_cItems.GetSelectedIndex(), -1);
    inventory->SetNextFilter(0);
    // The inventory's first opening shows its tutorial window (row 20); it
    // goes before the screen is left.
    EXPECT_EQ(Gui()->m_nTutorialWindowShown, 20);
    if (Manager()->GetTopModalPanel() == Gui()->m_pTutorialWindow) {
        Manager()->PopModalPanel();
        Manager()->RemovePanel(Gui()->m_pTutorialWindow);
    }
    Frame();
    inventory->HandleInputEvent(40, 1);
    Frame();
    EXPECT_FALSE(Manager()->PanelExists(inventory));
}

// The locker opens in the container screen with its datapad; accepting
// takes it; opened again (empty) the give view lists the party's items
// and giving the datapad puts it back in the locker, the list rebuilt.
TEST_F(ItemScreensInPlay, LockerIsLootedAndGivenToThroughTheContainerScreen) {
    EnterDemoArea();
    if (HasFatalFailure())
        return;
    CQVGuiContainer* container = Gui()->m_pContainer;
    ASSERT_NE(container, nullptr);
    ExpectBound({&container->m_cMessage, &container->m_cItems, &container->m_cOk, &container->m_cCancel,
                 &container->m_cGiveItems, &container->m_cXCaption});
    CGameObject* locker = ServerObject("locker01");
    CGameObject* datapad = ServerObject("demo_datapad");
    ASSERT_TRUE(locker != nullptr && datapad != nullptr);
    const uint64_t lockerClient = locker->m_idSelf | 0x80000000u;
    ASSERT_EQ(m_client->m_pcInternal->m_pQVCMessage->SendPlayerToServerInput_UseObject(lockerClient), 1);
    ASSERT_TRUE(FramesUntil([&] { return Manager()->PanelExists(container) != 0; }, 400));
    EXPECT_EQ(container->m_oidContainer, lockerClient);
    EXPECT_TRUE(container->IsTakeView());
    ASSERT_EQ(container->m_cItems.GetNumControls(), 1);
    EXPECT_STREQ(container->m_cMessage.GetText().CStr(), Gui()->GetClientApp()->GetGUIString(393).CStr());
    container->HandleInputEvent(39, 1);
    ASSERT_TRUE(FramesUntil([&] { return datapad->AsQVSItem()->GetPossessor() == Player()->m_idSelf; }));
    EXPECT_FALSE(Manager()->PanelExists(container));
    EXPECT_EQ(Carried("demo_datapad"), 1);

    // Again, now empty: the give view lists what the party carries.
    ASSERT_EQ(m_client->m_pcInternal->m_pQVCMessage->SendPlayerToServerInput_UseObject(lockerClient), 1);
    ASSERT_TRUE(FramesUntil([&] { return Manager()->PanelExists(container) != 0; }, 400));
    EXPECT_EQ(container->m_cItems.GetNumControls(), 0);
    EXPECT_STREQ(container->m_cMessage.GetText().CStr(), Gui()->GetClientApp()->GetGUIString(394).CStr());
    container->HandleInputEvent(41, 1);
    EXPECT_FALSE(container->IsTakeView());
    const int before = container->m_cItems.GetNumControls();
    ASSERT_GE(before, 1);
    int row = -1;
    for (int i = 0; i < before; ++i) {
        auto* entry = static_cast<CQVGuiInGameItemEntry*>(container->m_cItems.GetControl(i));
        if (entry->GetItemId() == (datapad->m_idSelf | 0x80000000u))
            row = i;
    }
    ASSERT_GE(row, 0);
    container->m_cItems.SetSelectedControl(row, 0);
    container->HandleInputEvent(39, 1);
    ASSERT_TRUE(FramesUntil([&] { return datapad->AsQVSItem()->GetPossessor() == locker->m_idSelf; }));
    Frame();
    Frame();
    // Two frames after the gift the give view was built anew, the selection
    // kept on its row index.
    EXPECT_EQ(container->m_nFlags & (CQVGuiContainer::kRebuildGive | CQVGuiContainer::kWaitFrame), 0);
    EXPECT_EQ(container->m_cItems.GetSelectedIndex(), std::min(row, container->m_cItems.GetNumControls() - 1));
    CQVSPlaceable* placeable = locker->AsQVSPlaceable();
    ASSERT_NE(placeable, nullptr);
    EXPECT_TRUE(placeable->m_lItems.Contains(datapad->m_idSelf)) << "the locker holds the datapad again";
    container->HandleInputEvent(40, 1);
    Frame();
    EXPECT_FALSE(Manager()->PanelExists(container));
}

// At the merchant the player buys a medical pack (confirming the price
// above 50 per level) and sells it back: the credits and the stacks of both
// sides change by the prices the store's mark-up and mark-down give.
TEST_F(ItemScreensInPlay, MerchantTradesChangeCreditsAndStacks) {
    EnterDemoArea();
    if (HasFatalFailure())
        return;
    CQVGuiStore* screen = Gui()->m_pStore;
    ASSERT_NE(screen, nullptr);
    ExpectBound({&screen->m_cShopList, &screen->m_cInventoryList, &screen->m_cDescriptionList, &screen->m_cAccept,
                 &screen->m_cExamine, &screen->m_cCancel, &screen->m_cOnHandValue, &screen->m_aFilters[3],
                 &screen->m_aBars[4]});
    CQVSStore* store = ServerObject("demo_store")->AsQVSStore();
    ASSERT_NE(store, nullptr);
    CQVSCreature* player = Player();
    player->SetGold(1000);
    Gui()->ShowStoreGui(store->m_idSelf, player->m_idSelf);
    ASSERT_TRUE(Manager()->PanelExists(screen));
    EXPECT_TRUE(screen->IsBuyMode());
    EXPECT_STREQ(screen->m_cCreditsValue.GetText().CStr(), "1000");
    ASSERT_EQ(screen->m_cShopList.GetNumControls(), 2);
    screen->m_cShopList.SetSelectedControl(0, 0);
    auto* row = static_cast<CQVGuiStoreItemEntry*>(screen->m_cShopList.GetSelectedControl());
    CQVSItem* goods = store->GetItemList()->ItemListGetItem(0);
    ASSERT_NE(goods, nullptr);
    ASSERT_EQ(row->GetItemId(), goods->m_idSelf);
    const uint32_t price = screen->GetItemBuyValue(goods);
    EXPECT_EQ(price, CQVGuiStore::ComputePrice(goods->GetCost(), store->m_nMarkUp, store->m_nMarkUpAdjustment));
    ASSERT_GT(price, 0u);
    const int packs = Carried("demo_medpac");
    screen->m_cAccept.HandleInputEvent(39, 1);
    if (price > 50) {
        CQVGuiMessageBox* box = Gui()->m_pMessageBox;
        ASSERT_TRUE(Manager()->PanelExists(box)) << "the price asks for a confirmation";
        box->HandleInputEvent(502, 1);
    }
    EXPECT_EQ(player->GetGold(), 1000 - static_cast<int>(price));
    EXPECT_EQ(screen->m_nCredits, 1000 - static_cast<int>(price));
    EXPECT_EQ(Carried("demo_medpac"), packs + 1);
    Frame();

    // Sell mode: the pack goes back for the mark-down price.
    screen->HandleInputEvent(41, 1);
    ASSERT_FALSE(screen->IsBuyMode());
    int sold = -1;
    for (int i = 0; i < screen->m_cInventoryList.GetNumControls(); ++i) {
        auto* entry = static_cast<CQVGuiStoreItemEntry*>(screen->m_cInventoryList.GetControl(i));
        CQVSItem* item = Server()->GetItemByGameObjectID(entry->GetItemId());
        if (item != nullptr && item->m_sTag == "demo_medpac")
            sold = i;
    }
    ASSERT_GE(sold, 0);
    screen->m_cInventoryList.SetSelectedControl(sold, 0);
    auto* sellRow = static_cast<CQVGuiStoreItemEntry*>(screen->m_cInventoryList.GetSelectedControl());
    const uint32_t value = screen->GetItemSellValue(Server()->GetItemByGameObjectID(sellRow->GetItemId()));
    const int credits = player->GetGold();
    screen->m_cAccept.HandleInputEvent(39, 1);
    if (value > 50) {
        CQVGuiMessageBox* box = Gui()->m_pMessageBox;
        ASSERT_TRUE(Manager()->PanelExists(box));
        box->HandleInputEvent(502, 1);
    }
    EXPECT_EQ(player->GetGold(), credits + static_cast<int>(value));
    EXPECT_EQ(Carried("demo_medpac"), packs);
    screen->HandleInputEvent(40, 1);
    Frame();
    EXPECT_FALSE(Manager()->PanelExists(screen));
}

// Bad store and customer ids and an item gone between frames: the store
// opens empty and nothing changes.
TEST_F(ItemScreensInPlay, BadIdsAndVanishedItemsChangeNothing) {
    EnterDemoArea();
    if (HasFatalFailure())
        return;
    CQVGuiStore* screen = Gui()->m_pStore;
    CQVSCreature* player = Player();
    player->SetGold(500);
    Gui()->ShowStoreGui(0x7F000000, 0x12345678);
    ASSERT_TRUE(Manager()->PanelExists(screen));
    EXPECT_EQ(screen->m_cShopList.GetNumControls(), 0);
    screen->m_cAccept.HandleInputEvent(39, 1);
    screen->HandleInputEvent(41, 1);
    screen->HandleInputEvent(40, 1);
    Frame();
    EXPECT_EQ(player->GetGold(), 500);

    CQVSStore* store = ServerObject("demo_store")->AsQVSStore();
    Gui()->ShowStoreGui(store->m_idSelf, player->m_idSelf);
    ASSERT_EQ(screen->m_cShopList.GetNumControls(), 2);
    screen->m_cShopList.SetSelectedControl(1, 0);
    CQVSItem* goods = store->GetItemList()->ItemListGetItem(1);
    store->RemoveItem(goods);
    goods->DestroyNow(0);
    screen->m_cAccept.HandleInputEvent(39, 1);
    EXPECT_FALSE(Manager()->PanelExists(Gui()->m_pMessageBox));
    EXPECT_EQ(player->GetGold(), 500);
    screen->HandleInputEvent(40, 1);
    Frame();
}

struct GiveRecord {
    uint64_t item;
    uint64_t receiver;
    int32_t count;
};
std::vector<GiveRecord>& GiveRecords() {
    static std::vector<GiveRecord> records;
    return records;
}
int (*g_pfnForwardGive)(uint64_t, uint64_t, uint64_t, int32_t) = nullptr;

// Giving from the power cell's stack of three sends a count of 1, and with
// the shift action held the whole stack; the give view is rebuilt two
// frames later keeping its selection. A body bag's empty title is 119906.
TEST_F(ItemScreensInPlay, GivingSendsOneOrTheWholeStack) {
    EnterDemoArea();
    if (HasFatalFailure())
        return;
    CQVGuiContainer* container = Gui()->m_pContainer;
    CGameObject* locker = ServerObject("locker01");
    CQVSItem* cell = ServerObject("demo_cell")->AsQVSItem();
    ASSERT_TRUE(locker != nullptr && cell != nullptr);
    ASSERT_EQ(cell->m_nStackSize, 3u);
    cell->RemoveFromArea();
    CQVSItem* moved = cell;
    Player()->GetItemRepository(1)->AddItem(&moved, 0, 0, 0);
    ASSERT_EQ(moved, cell);
    const uint64_t lockerClient = locker->m_idSelf | 0x80000000u;
    Gui()->ShowContainerGui(lockerClient, 1);
    ASSERT_TRUE(Manager()->PanelExists(container));
    container->HandleInputEvent(41, 1);
    int row = -1;
    for (int i = 0; i < container->m_cItems.GetNumControls(); ++i) {
        if (static_cast<CQVGuiInGameItemEntry*>(container->m_cItems.GetControl(i))->GetItemId() ==
            (cell->m_idSelf | 0x80000000u))
            row = i;
    }
    ASSERT_GE(row, 0);
    EXPECT_EQ(static_cast<CQVGuiInGameItemEntry*>(container->m_cItems.GetControl(row))->GetNumItems(), 3);
    GiveRecords().clear();
    g_pfnForwardGive = g_cQVCCreatureServices.SendGiveItem;
    g_cQVCCreatureServices.SendGiveItem = [](uint64_t giver, uint64_t item, uint64_t receiver, int32_t count) {
        GiveRecords().push_back({item, receiver, count});
        return g_pfnForwardGive != nullptr ? g_pfnForwardGive(giver, item, receiver, count) : 0;
    };
    container->m_cItems.SetSelectedControl(row, 0);
    g_bShiftActionState = 0;
    container->HandleInputEvent(39, 1);
    ASSERT_EQ(GiveRecords().size(), 1u);
    EXPECT_EQ(GiveRecords()[0].count, 1);
    EXPECT_EQ(GiveRecords()[0].receiver, lockerClient);
    // Two frames later the give view is built anew, the selection kept.
    Frame();
    Frame();
    EXPECT_EQ(container->m_nFlags & (CQVGuiContainer::kRebuildGive | CQVGuiContainer::kWaitFrame), 0);
    ASSERT_LT(row, container->m_cItems.GetNumControls());
    EXPECT_EQ(container->m_cItems.GetSelectedIndex(), row) << "the selection stays on its row";
    const int whole = static_cast<CQVGuiInGameItemEntry*>(container->m_cItems.GetControl(row))->GetNumItems();
    EXPECT_EQ(whole, static_cast<int>(cell->m_nStackSize));
    g_bShiftActionState = 1;
    container->HandleInputEvent(39, 1);
    g_bShiftActionState = 0;
    g_cQVCCreatureServices.SendGiveItem = g_pfnForwardGive;
    ASSERT_EQ(GiveRecords().size(), 2u);
    EXPECT_EQ(GiveRecords()[1].count, whole) << "the whole stack";

    // A body bag that reports no items is titled 119906.
    locker->AsQVSPlaceable()->m_bIsBodyBag = 1;
    container->SetContainer(lockerClient, 0);
    EXPECT_STREQ(container->m_cMessage.GetText().CStr(), Gui()->GetClientApp()->GetGUIString(119906).CStr());
    locker->AsQVSPlaceable()->m_bIsBodyBag = 0;
    container->HandleInputEvent(40, 1);
    Frame();
}

// The store's thresholds at level 1: credits one short of the price show
// 41950 and change nothing, credits equal to it buy; a price of 50 buys
// without asking, 51 asks (42020, the threshold in token 0), cancelling
// changes nothing. An endless item's stock reads 41951; plot items are not
// listed; rows follow the base items' sort keys.
TEST_F(ItemScreensInPlay, StoreThresholdsStockAndOrder) {
    EnterDemoArea();
    if (HasFatalFailure())
        return;
    CQVGuiStore* screen = Gui()->m_pStore;
    CQVGuiMessageBox* box = Gui()->m_pMessageBox;
    CQVSStore* store = ServerObject("demo_store")->AsQVSStore();
    CQVSCreature* player = Player();
    ASSERT_TRUE(store != nullptr && player != nullptr);
    store->m_nMarkUp = 100;
    CQVSItem* endless = store->GetItemList()->ItemListGetItem(0);
    CQVSItem* goods = store->GetItemList()->ItemListGetItem(1);
    ASSERT_TRUE(endless != nullptr && goods != nullptr);
    ASSERT_TRUE(endless->GetFlag(CQVSItem::kFlagInfinite));
    auto open = [&](int credits) {
        player->SetGold(credits);
        Gui()->ShowStoreGui(store->m_idSelf, player->m_idSelf);
        ASSERT_TRUE(Manager()->PanelExists(screen));
        for (int i = 0; i < screen->m_cShopList.GetNumControls(); ++i) {
            if (static_cast<CQVGuiStoreItemEntry*>(screen->m_cShopList.GetControl(i))->GetItemId() == goods->m_idSelf)
                screen->m_cShopList.SetSelectedControl(i, 0);
        }
    };
    auto close = [&] {
        screen->HandleInputEvent(40, 1);
        Frame();
    };
    goods->m_nAddCost = 50;
    ASSERT_EQ(screen->GetItemBuyValue(goods), 0u) << "no store before the screen opens";
    const int packs = Carried("demo_medpac");
    open(49);
    ASSERT_EQ(screen->GetItemBuyValue(goods), 50u);
    screen->m_cAccept.HandleInputEvent(39, 1);
    ASSERT_TRUE(Manager()->PanelExists(box));
    EXPECT_STREQ(box->GetText().CStr(), Gui()->GetClientApp()->GetGUIStringReset(41950).CStr());
    EXPECT_EQ(box->GetAllowCancel(), 0);
    box->HandleInputEvent(502, 1);
    EXPECT_EQ(player->GetGold(), 49);
    EXPECT_EQ(Carried("demo_medpac"), packs);
    close();

    open(50);
    screen->m_cAccept.HandleInputEvent(39, 1);
    EXPECT_FALSE(Manager()->PanelExists(box)) << "50 per level buys without asking";
    EXPECT_EQ(player->GetGold(), 0);
    EXPECT_EQ(Carried("demo_medpac"), packs + 1);
    close();

    store->GetItemList()->ItemListGetItem(0)->m_nAddCost = 51;
    goods = store->GetItemList()->ItemListGetItem(0);
    open(100);
    screen->m_cAccept.HandleInputEvent(39, 1);
    ASSERT_TRUE(Manager()->PanelExists(box));
    EXPECT_EQ(box->GetAllowCancel(), 1);
    ASSERT_FALSE(g_pTlkTable->m_lstCustomTokens.empty());
    EXPECT_EQ(g_pTlkTable->m_lstCustomTokens[0].m_nId, 0);
    EXPECT_STREQ(g_pTlkTable->m_lstCustomTokens[0].m_sText.CStr(), "50") << "the threshold";
    box->HandleInputEvent(503, 1);
    EXPECT_EQ(player->GetGold(), 100) << "declining changes nothing";
    screen->m_cAccept.HandleInputEvent(39, 1);
    box->HandleInputEvent(502, 1);
    EXPECT_EQ(player->GetGold(), 100 - static_cast<int>(screen->GetItemBuyValue(endless)));

    // The endless item's stock.
    for (int i = 0; i < screen->m_cShopList.GetNumControls(); ++i) {
        auto* row = static_cast<CQVGuiStoreItemEntry*>(screen->m_cShopList.GetControl(i));
        if (row->GetItemId() == endless->m_idSelf)
            row->HandleInputEvent(CQVGuiControl::kEventEnter, 1);
    }
    EXPECT_STREQ(screen->m_cStockValue.GetText().CStr(), Gui()->GetClientApp()->GetGUIString(41951).CStr());
    close();

    // Order by sort key, ties in list order; plot items left out.
    CQVSItem* datapad = ServerObject("demo_datapad")->AsQVSItem();
    CQVSPlaceable* locker = ServerObject("locker01")->AsQVSPlaceable();
    locker->m_lItems.Remove(datapad->m_idSelf);
    ASSERT_EQ(store->AddItemToInventory(&datapad, 1), 1);
    CQVBaseItem* padBase = g_pRules->m_pBaseItemArray->GetBaseItem(1);
    CQVBaseItem* packBase = g_pRules->m_pBaseItemArray->GetBaseItem(2);
    padBase->m_nStorePanelSort = 9;
    packBase->m_nStorePanelSort = 3;
    open(0);
    const int listed = screen->m_cShopList.GetNumControls();
    ASSERT_GE(listed, 2);
    EXPECT_EQ(static_cast<CQVGuiStoreItemEntry*>(screen->m_cShopList.GetControl(listed - 1))->GetItemId(),
              datapad->m_idSelf);
    close();
    padBase->m_nStorePanelSort = 0;
    open(0);
    EXPECT_EQ(static_cast<CQVGuiStoreItemEntry*>(screen->m_cShopList.GetControl(0))->GetItemId(), datapad->m_idSelf);
    close();
    datapad->m_bPlotObject = 1;
    open(0);
    EXPECT_EQ(screen->m_cShopList.GetNumControls(), listed - 1);
    close();
    datapad->m_bPlotObject = 0;
    packBase->m_nStorePanelSort = 0;
}

}  // namespace
