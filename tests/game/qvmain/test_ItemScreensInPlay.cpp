// The item screens in the running client on the demo data: the inventory
// lists and filters the player's items, the locker is looted and given to
// through the container screen, and the merchant's trades change the
// player's credits and stacks.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <initializer_list>
#include <string>

#include "CClientQelApp.h"
#include "CClientQelAppInternal.h"
#include "CGameObject.h"
#include "CGuiInGame.h"
#include "CItemRepository.h"
#include "CQVCMessage.h"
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

}  // namespace
