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
#include "CQVCCreature.h"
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
#include "OzmGlobals.h"
#include "QVScreenServices.h"
#include "TwoDAWriter.h"
#include "C2DA.h"
#include "CTwoDimArrays.h"
#include "CQVCCreature.h"
#include "CQVParty.h"
#include "CQVInventory.h"
#include "CQVSCreatureStats.h"
#include "CQVGuiStoreItemEntry.h"
#include "CQVGuiInGameItemEntry.h"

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
    // A new item from the demo template, carried by the player.
    CQVSItem* NewCarried(const char* templateName) {
        auto* item = new CQVSItem();
        if (!item->LoadFromTemplate(CResRef(templateName))) {
            delete item;
            return nullptr;
        }
        CQVSItem* kept = item;
        if (!Player()->AcquireItem(&kept, CGameObject::INVALID_OBJECT_ID, CGameObject::INVALID_OBJECT_ID, 0))
            return nullptr;
        // The client learns of it in the next frames.
        FramesUntil([&] { return m_client->GetItemByGameObjectID(kept->m_idSelf | 0x80000000u) != nullptr; },
                    50);
        return kept;
    }
    static int RowOfItem(CQVGuiListBox& list, const CQVSItem* item) {
        for (int i = 0; i < list.GetNumControls(); ++i) {
            if (static_cast<CQVGuiInGameItemEntry*>(list.GetControl(i))->GetItemId() ==
                (item->m_idSelf | 0x80000000u))
                return i;
        }
        return -1;
    }
    // Opens the inventory without its first-time tutorial window.
    CQVGuiInGameInventory* OpenInventory() {
        auto* inventory = static_cast<CQVGuiInGameInventory*>(Gui()->m_apScreens[1]);
        if (inventory == nullptr || Gui()->ShowQVInGameGui(1) == 0)
            return nullptr;
        if (Manager()->GetTopModalPanel() == Gui()->m_pTutorialWindow) {
            Manager()->PopModalPanel();
            Manager()->RemovePanel(Gui()->m_pTutorialWindow);
        }
        return inventory;
    }
    // The message box after the action: its text, marked when it offers a
    // cancel (then taken), else accepted; "-" when none came up.
    template <class F>
    std::string MessageAfter(F action) {
        CQVGuiMessageBox* box = Gui()->m_pMessageBox;
        action();
        if (!Manager()->PanelExists(box))
            return "-";
        std::string text = box->GetText().CStr();
        if (box->GetAllowCancel())
            text += " [cancel]";
        box->HandleInputEvent(box->GetAllowCancel() ? 503 : 502, 1);
        if (Manager()->PanelExists(box))
            Frame();
        return text;
    }
    // Gives the client's GUI strings of refs texts of their own ("#<ref>"),
    // so that a message tells which it is.
    void NameGuiStrings(std::initializer_list<uint32_t> refs) {
        CClientQelAppInternal* app = Gui()->GetClientApp();
        for (uint32_t ref : refs) {
            app->GetGUIString(ref);
            for (int i = 0; i < app->m_aGUIStrings.m_nCount; ++i) {
                if (app->m_aGUIStrings[i].m_nStrRef == ref)
                    app->m_aGUIStrings[i].m_sString = CQelString(("#" + std::to_string(ref)).c_str());
            }
        }
    }
    std::string GuiText(uint32_t ref, int cancel = 0) {
        return std::string(Gui()->GetClientApp()->GetGUIStringReset(ref).CStr()) +
               (cancel ? " [cancel]" : "");
    }
    int LockerCells(CQVSPlaceable* locker) {
        int count = 0;
        for (int i = 0; i < locker->m_lItems.m_nCount; ++i) {
            CQVSItem* item = Server()->GetItemByGameObjectID(locker->m_lItems[i]);
            if (item != nullptr && item->m_sTag == "demo_cell")
                count += static_cast<int>(item->m_nStackSize);
        }
        return count;
    }
    // The items the player carries with the tag are destroyed (the energy
    // blade the demo starts the player with, for one).
    void PutAway(const char* tag) {
        CItemRepository* items = Player()->GetItemRepository(1);
        for (int i = items != nullptr ? items->GetItemCount() - 1 : -1; i >= 0; --i) {
            CQVSItem* item = items->ItemListGetItem(i);
            if (item != nullptr && item->m_sTag == tag) {
                Player()->RemoveItem(item, 1, 0, nullptr);
                item->DestroyNow(0);
            }
        }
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
    ExpectBound({&inventory->m_cItems, &inventory->m_cDescriptionList, &inventory->m_cExit,
                 &inventory->m_cUseItem, &inventory->m_cCreditsValue, &inventory->m_aBars[5],
                 &inventory->m_aFilters[6], &inventory->m_cFilterCaption});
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
    CGameObject* locker = ServerObject("lockertsfinv");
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
    EXPECT_EQ(container->m_cItems.GetSelectedIndex(),
              std::min(row, container->m_cItems.GetNumControls() - 1));
    CQVSPlaceable* placeable = locker->AsQVSPlaceable();
    ASSERT_NE(placeable, nullptr);
    EXPECT_TRUE(placeable->m_lItems.Contains(datapad->m_idSelf)) << "the locker holds the datapad again";
    EXPECT_EQ(Carried("demo_datapad"), 0) << "given away, not kept as well";
    container->HandleInputEvent(40, 1);
    Frame();
    EXPECT_FALSE(Manager()->PanelExists(container));
}

// Talking to the merchant runs his conversation script, which opens his
// store to the player.
TEST_F(ItemScreensInPlay, TalkingToTheMerchantOpensHisStore) {
    EnterDemoArea();
    if (HasFatalFailure())
        return;
    CQVSCreature* merchant = ServerObject("demo_merchant")->AsQVSCreature();
    ASSERT_NE(merchant, nullptr);
    CQVCCreature* twin = nullptr;
    ASSERT_TRUE(FramesUntil([&] {
        twin = m_client->GetCreatureByGameObjectID(merchant->m_idSelf | 0x80000000u);
        return twin != nullptr;
    }, 80));
    twin->ActionInitiateDialog(0, m_client->GetPlayerCreature());
    EXPECT_TRUE(FramesUntil([&] { return Manager()->PanelExists(Gui()->m_pStore) != 0; }, 400));
    EXPECT_EQ(Gui()->m_nGlobalDialogState, 0) << "no conversation holds the game";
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
    ExpectBound({&screen->m_cShopList, &screen->m_cInventoryList, &screen->m_cDescriptionList,
                 &screen->m_cAccept, &screen->m_cExamine, &screen->m_cCancel, &screen->m_cOnHandValue,
                 &screen->m_aFilters[3], &screen->m_aBars[4]});
    CQVSStore* store = ServerObject("demo_store")->AsQVSStore();
    ASSERT_NE(store, nullptr);
    CQVSCreature* player = Player();
    player->SetGold(1000);
    Gui()->ShowStoreGui(store->m_idSelf, player->m_idSelf);
    ASSERT_TRUE(Manager()->PanelExists(screen));
    EXPECT_TRUE(screen->IsBuyMode());
    EXPECT_STREQ(screen->m_cCreditsValue.GetText().CStr(), "1000");
    ASSERT_EQ(screen->m_cShopList.GetNumControls(), 3);
    CQVSItem* goods = store->GetItemList()->ItemListGetItem(0);
    ASSERT_NE(goods, nullptr);
    for (int i = 0; i < screen->m_cShopList.GetNumControls(); ++i)
        if (static_cast<CQVGuiStoreItemEntry*>(screen->m_cShopList.GetControl(i))->GetItemId() == goods->m_idSelf)
            screen->m_cShopList.SetSelectedControl(i, 0);
    auto* row = static_cast<CQVGuiStoreItemEntry*>(screen->m_cShopList.GetSelectedControl());
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->GetItemId(), goods->m_idSelf);
    const uint32_t price = screen->GetItemBuyValue(goods);
    EXPECT_EQ(price,
              CQVGuiStore::ComputePrice(goods->GetCost(), store->m_nMarkUp, store->m_nMarkUpAdjustment));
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

// The energy blade in the right hand, the weapon sets switched one to four
// times as the HUD's Swap asks: after each switch the client's character
// holds the blade in the one slot of the four weapon slots where the server
// creature has it. Sold from the store after the fourth, its single row
// pays once and the blade leaves every slot, for the store.
TEST_F(ItemScreensInPlay, SwitchedWeaponSetsHoldTheBladeOnceAndItSellsOnce) {
    EnterDemoArea();
    if (HasFatalFailure())
        return;
    CQVSCreature* player = Player();
    CQVCCreature* character = m_client->m_pcInternal->m_pParty->GetPlayerCharacter();
    ASSERT_NE(character, nullptr);
    CQVSItem* blade = nullptr;
    CItemRepository* items = player->GetItemRepository(1);
    for (int i = 0; items != nullptr && i < items->GetItemCount(); ++i)
        if (items->ItemListGetItem(i) != nullptr && items->ItemListGetItem(i)->m_sTag == "demo_blade")
            blade = items->ItemListGetItem(i);
    ASSERT_NE(blade, nullptr) << "the demo starts the player with the blade";
    const uint64_t seen = blade->m_idSelf | 0x80000000u;
    const uint32_t weaponSlots[4] = {0x10, 0x20, 0x40000, 0x80000};
    // The weapon slots where the client's character holds the blade.
    auto heldIn = [&] {
        std::vector<uint32_t> slots;
        for (uint32_t slot : weaponSlots)
            if (character->GetEquippedItemID(slot) == seen)
                slots.push_back(slot);
        return slots;
    };
    player->AddEquipItemActions(blade->m_idSelf, 0x10, 0, 1, 0, 0, 0, 0);
    ASSERT_TRUE(FramesUntil([&] { return heldIn() == std::vector<uint32_t>{0x10}; }));
    for (int swap = 1; swap <= 4; ++swap) {
        const uint32_t to = swap % 2 == 1 ? 0x40000 : 0x10;
        ASSERT_TRUE(FramesUntil([&] { return character->m_nSwitchWeaponsGuard <= 0; })) << "swap " << swap;
        character->ActionMenuSwitchWeapons(0, character);
        ASSERT_TRUE(FramesUntil([&] { return player->m_pInventory->GetItemInSlot(to) == blade->m_idSelf; }))
            << "swap " << swap;
        // The client hears of the new slot; the old one is let go with it.
        EXPECT_TRUE(FramesUntil([&] {
            const std::vector<uint32_t> held = heldIn();
            return std::find(held.begin(), held.end(), to) != held.end();
        })) << "swap " << swap;
        for (int i = 0; i < 10; ++i)
            Frame();
        EXPECT_EQ(heldIn(), std::vector<uint32_t>{to}) << "swap " << swap;
    }

    CQVGuiStore* screen = Gui()->m_pStore;
    CQVSStore* store = ServerObject("demo_store")->AsQVSStore();
    ASSERT_NE(store, nullptr);
    player->SetGold(100);
    Gui()->ShowStoreGui(store->m_idSelf, player->m_idSelf);
    screen->HandleInputEvent(41, 1);
    ASSERT_FALSE(screen->IsBuyMode());
    auto bladeRows = [&] {
        std::vector<int> rows;
        for (int i = 0; i < screen->m_cInventoryList.GetNumControls(); ++i)
            if (static_cast<CQVGuiStoreItemEntry*>(screen->m_cInventoryList.GetControl(i))->GetItemId() ==
                blade->m_idSelf)
                rows.push_back(i);
        return rows;
    };
    const std::vector<int> rows = bladeRows();
    ASSERT_EQ(rows.size(), 1u) << "one blade, one row";
    screen->m_cInventoryList.SetSelectedControl(rows[0], 0);
    const uint32_t value = screen->GetItemSellValue(blade);
    EXPECT_EQ(MessageAfter([&] { screen->m_cAccept.HandleInputEvent(39, 1); }), GuiText(105896, 1))
        << "an equipped item asks first";
    // The question taken with cancel: ask again and accept.
    screen->m_cAccept.HandleInputEvent(39, 1);
    ASSERT_TRUE(Manager()->PanelExists(Gui()->m_pMessageBox));
    Gui()->m_pMessageBox->HandleInputEvent(502, 1);
    EXPECT_EQ(player->GetGold(), 100 + static_cast<int>(value));
    EXPECT_EQ(blade->GetPossessor(), store->m_idSelf);
    for (int i = 0; i < 10; ++i)
        Frame();
    EXPECT_EQ(heldIn(), std::vector<uint32_t>{}) << "sold, held nowhere";
    EXPECT_EQ(bladeRows(), std::vector<int>{});
    // A second accept finds nothing more to sell.
    screen->m_cAccept.HandleInputEvent(39, 1);
    if (Manager()->PanelExists(Gui()->m_pMessageBox))
        Gui()->m_pMessageBox->HandleInputEvent(502, 1);
    EXPECT_EQ(player->GetGold(), 100 + static_cast<int>(value)) << "paid once";
    screen->HandleInputEvent(40, 1);
    Frame();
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
    ASSERT_EQ(screen->m_cShopList.GetNumControls(), 3);
    CQVSItem* goods = store->GetItemList()->ItemListGetItem(1);
    for (int i = 0; i < screen->m_cShopList.GetNumControls(); ++i)
        if (static_cast<CQVGuiStoreItemEntry*>(screen->m_cShopList.GetControl(i))->GetItemId() == goods->m_idSelf)
            screen->m_cShopList.SetSelectedControl(i, 0);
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
    CGameObject* locker = ServerObject("lockertsfinv");
    CQVSItem* cell = ServerObject("demo_cell")->AsQVSItem();
    ASSERT_TRUE(locker != nullptr && cell != nullptr);
    ASSERT_EQ(cell->m_nStackSize, 3u);
    cell->RemoveFromArea();
    CQVSItem* moved = cell;
    ASSERT_TRUE(
        Player()->AcquireItem(&moved, CGameObject::INVALID_OBJECT_ID, CGameObject::INVALID_OBJECT_ID, 0));
    ASSERT_EQ(moved, cell);
    const uint64_t lockerClient = locker->m_idSelf | 0x80000000u;
    // The player walks to the locker and opens it.
    ASSERT_EQ(m_client->m_pcInternal->m_pQVCMessage->SendPlayerToServerInput_UseObject(lockerClient), 1);
    ASSERT_TRUE(FramesUntil([&] { return Manager()->PanelExists(container) != 0; }, 400));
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
    g_cQVCCreatureServices.SendGiveItem = [](uint64_t giver, uint64_t item, uint64_t receiver,
                                             int32_t count) {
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
    // The one cell reaches the locker and the stack of three keeps two.
    CQVSPlaceable* lockerPlaceable = locker->AsQVSPlaceable();
    EXPECT_TRUE(FramesUntil([&] { return LockerCells(lockerPlaceable) == 1; }, 600))
        << "carried " << Carried("demo_cell") << " stack " << cell->m_nStackSize << " in locker "
        << lockerPlaceable->m_lItems.m_nCount;
    EXPECT_EQ(cell->m_nStackSize, 2u);
    EXPECT_EQ(Carried("demo_cell"), 2);
    container->HandleInputEvent(41, 1);
    container->HandleInputEvent(41, 1);
    row = RowOfItem(container->m_cItems, cell);
    ASSERT_GE(row, 0);
    container->m_cItems.SetSelectedControl(row, 0);
    const int whole = static_cast<CQVGuiInGameItemEntry*>(container->m_cItems.GetControl(row))->GetNumItems();
    EXPECT_EQ(whole, 2);
    g_bShiftActionState = 1;
    container->HandleInputEvent(39, 1);
    g_bShiftActionState = 0;
    g_cQVCCreatureServices.SendGiveItem = g_pfnForwardGive;
    ASSERT_EQ(GiveRecords().size(), 2u);
    EXPECT_EQ(GiveRecords()[1].count, whole) << "the whole stack";
    ASSERT_TRUE(FramesUntil([&] { return Carried("demo_cell") == 0; }, 600));
    EXPECT_EQ(LockerCells(lockerPlaceable), 3) << "no cell lost or doubled";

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
            if (static_cast<CQVGuiStoreItemEntry*>(screen->m_cShopList.GetControl(i))->GetItemId() ==
                goods->m_idSelf)
                screen->m_cShopList.SetSelectedControl(i, 0);
        }
    };
    auto close = [&] {
        screen->HandleInputEvent(40, 1);
        Frame();
    };
    goods->m_nAddCost = 50;
    ASSERT_EQ(screen->GetItemBuyValue(goods), 0u) << "no store before the screen opens";
    const int stims = Carried("demo_stim");
    open(49);
    ASSERT_EQ(screen->GetItemBuyValue(goods), 50u);
    screen->m_cAccept.HandleInputEvent(39, 1);
    ASSERT_TRUE(Manager()->PanelExists(box));
    EXPECT_STREQ(box->GetText().CStr(), Gui()->GetClientApp()->GetGUIStringReset(41950).CStr());
    EXPECT_EQ(box->GetAllowCancel(), 0);
    box->HandleInputEvent(502, 1);
    EXPECT_EQ(player->GetGold(), 49);
    EXPECT_EQ(Carried("demo_stim"), stims);
    close();

    open(50);
    screen->m_cAccept.HandleInputEvent(39, 1);
    EXPECT_FALSE(Manager()->PanelExists(box)) << "50 per level buys without asking";
    EXPECT_EQ(player->GetGold(), 0);
    EXPECT_EQ(Carried("demo_stim"), stims + 1);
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
    CQVSPlaceable* locker = ServerObject("lockertsfinv")->AsQVSPlaceable();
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
    EXPECT_EQ(static_cast<CQVGuiStoreItemEntry*>(screen->m_cShopList.GetControl(0))->GetItemId(),
              datapad->m_idSelf);
    close();
    datapad->m_bPlotObject = 1;
    open(0);
    EXPECT_EQ(screen->m_cShopList.GetNumControls(), listed - 1);
    close();
    datapad->m_bPlotObject = 0;
    packBase->m_nStorePanelSort = 0;
}

// A medical item (type 45) at full health is refused (42499) unless the
// character is poisoned; in combat a running use cool-down refuses any use
// (42409) and a finished one lets it through. Each use spends a pack.
TEST_F(ItemScreensInPlay, InventoryMedicalRefusalAndUseCoolDown) {
    EnterDemoArea();
    if (HasFatalFailure())
        return;
    CQVSCreature* player = Player();
    CQVSItem* pack = NewCarried("demo_medpac");
    ASSERT_NE(pack, nullptr);
    CQVBaseItem* base = pack->GetBaseItem();
    ASSERT_NE(base, nullptr);
    const uint8_t type = base->m_nItemType;
    base->m_nItemType = 45;
    NameGuiStrings({42499, 42409, 42486, 42485, 48731});
    player->m_nCurrentHitPoints = player->GetMaxHitPoints(0);
    CQVGuiInGameInventory* inventory = OpenInventory();
    ASSERT_NE(inventory, nullptr);
    auto use = [&] {
        inventory->PopulateItemListBox();
        const int row = RowOfItem(inventory->m_cItems, pack);
        EXPECT_GE(row, 0);
        inventory->m_cItems.SetSelectedControl(row, 0);
        return MessageAfter([&] { inventory->m_cUseItem.HandleInputEvent(39, 1); });
    };
    struct Case {
        int poisoned, combat;
        uint32_t timer;
        uint32_t refusal;  // 0: used
    };
    const Case cases[] = {{0, 0, 0, 42499}, {1, 0, 0, 0}, {1, 1, 3000, 42409}, {1, 1, 0, 0}};
    bool spent = false;
    for (const Case& c : cases) {
        // A use spends the pack: the next case takes another.
        if (spent) {
            ASSERT_NE(pack = NewCarried("demo_medpac"), nullptr);
        }
        player->m_bPoisoned = c.poisoned;
        player->m_bCombatState = c.combat;
        player->m_nCombatKind = static_cast<uint8_t>(c.combat);
        player->m_nInstantUseTimer = c.timer;
        inventory->m_oidLastUsed = 0x7F000000;
        const std::string shown = use();
        EXPECT_EQ(shown, c.refusal != 0 ? Gui()->GetClientApp()->GetGUIString(c.refusal).CStr() : "-")
            << c.poisoned << c.timer;
        EXPECT_EQ(inventory->m_oidLastUsed == pack->m_idSelf, c.refusal == 0) << c.poisoned << c.timer;
        spent = c.refusal == 0;
    }
    player->m_bPoisoned = 0;
    player->m_bCombatState = 0;
    player->m_nInstantUseTimer = 0;
    base->m_nItemType = type;
    inventory->HandleInputEvent(40, 1);
    Frame();
}

// Using the last of a stack (the row goes) keeps the list's scroll position
// and selects the row at the same place, or the last row when it was last.
TEST_F(ItemScreensInPlay, InventoryKeepsScrollPositionAfterTheLastOfAStack) {
    EnterDemoArea();
    if (HasFatalFailure())
        return;
    // The list holds the packs alone, each a stack of one (its own row).
    PutAway("demo_blade");
    Frame();
    CQVBaseItem* base = g_pRules->m_pBaseItemArray->GetBaseItem(2);
    ASSERT_NE(base, nullptr);
    const uint16_t stacking = base->m_nStackSize;
    base->m_nStackSize = 1;
    CQVSItem* first = nullptr;
    for (int i = 0; i < 14; ++i)
        ASSERT_NE(first = NewCarried("demo_medpac"), nullptr);
    ASSERT_EQ(first->GetBaseItem(), base);
    // Medical packs (type 45) a poisoned player can use.
    const uint8_t type = base->m_nItemType;
    base->m_nItemType = 45;
    Player()->m_bPoisoned = 1;
    CQVGuiInGameInventory* inventory = OpenInventory();
    ASSERT_NE(inventory, nullptr);
    NameGuiStrings({42486, 42485});
    CQVGuiListBox& list = inventory->m_cItems;
    const int visible = list.GetVisibleCount();
    ASSERT_GT(list.GetNumControls(), visible + 3) << "the list scrolls";
    struct Case {
        int fromEnd;  // the used row, counted from the last
        int top;
    };
    for (const Case& c : {Case{4, 2}, Case{0, 3}}) {
        const int count = list.GetNumControls();
        const int used = count - 1 - c.fromEnd;
        list.SetSelectedControl(used, 0);
        const int top = std::min(c.top, used);
        list.m_nTopIndex = static_cast<int16_t>(top);
        list.OrganizeControls();
        auto* row = static_cast<CQVGuiInGameItemEntry*>(list.GetControl(used));
        CQVSItem* item = Server()->GetItemByGameObjectID(row->GetItemId() & 0x7FFFFFFFu);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(MessageAfter([&] { inventory->m_cUseItem.HandleInputEvent(39, 1); }), "-");
        // The last use takes the item away.
        Player()->RemoveItem(item, 1, 0, nullptr);
        item->DestroyNow(0);
        Frame();
        ASSERT_EQ(list.GetNumControls(), count - 1);
        EXPECT_EQ(list.GetTopIndex(), std::min(top, count - 1 - visible)) << c.fromEnd;
        EXPECT_EQ(list.GetSelectedIndex(), std::min(used, count - 2)) << c.fromEnd;
    }
    base->m_nItemType = type;
    base->m_nStackSize = stacking;
    Player()->m_bPoisoned = 0;
    inventory->HandleInputEvent(40, 1);
    Frame();
}

// A new item loses its mark when the pointer leaves its row (the row drawn
// anew without it); one still pointed at loses it when the screen closes.
TEST_F(ItemScreensInPlay, InventoryClearsNewMarksOnLeaveAndAtClose) {
    EnterDemoArea();
    if (HasFatalFailure())
        return;
    CQVSItem* left = NewCarried("demo_medpac");
    CQVSItem* held = NewCarried("demo_stim");
    ASSERT_TRUE(left != nullptr && held != nullptr);
    left->SetFlag(CQVSItem::kFlagNewItem, 1);
    held->SetFlag(CQVSItem::kFlagNewItem, 1);
    CQVGuiInGameInventory* inventory = OpenInventory();
    ASSERT_NE(inventory, nullptr);
    auto row = [&](CQVSItem* item) {
        const int index = RowOfItem(inventory->m_cItems, item);
        return index >= 0 ? static_cast<CQVGuiInGameItemEntry*>(inventory->m_cItems.GetControl(index))
                          : nullptr;
    };
    ASSERT_TRUE(row(left) != nullptr && row(held) != nullptr);
    row(left)->HandleInputEvent(CQVGuiControl::kEventEnter, 1);
    EXPECT_TRUE(left->GetFlag(CQVSItem::kFlagNewItem)) << "pointing alone keeps the mark";
    row(left)->HandleInputEvent(CQVGuiControl::kEventLeave, 1);
    EXPECT_FALSE(left->GetFlag(CQVSItem::kFlagNewItem));
    row(held)->HandleInputEvent(CQVGuiControl::kEventEnter, 1);
    EXPECT_TRUE(held->GetFlag(CQVSItem::kFlagNewItem));
    inventory->HandleInputEvent(40, 1);
    Frame();
    EXPECT_FALSE(Manager()->PanelExists(inventory));
    EXPECT_FALSE(held->GetFlag(CQVSItem::kFlagNewItem)) << "cleared at closing";
}

// Selling asks above 50 per level, at most 250 (from level 5), with the
// threshold in token 0; an equipped item in a slot the member's appearance
// locks ("EquipSlotsLocked") is refused with 125628, another slot asks.
TEST_F(ItemScreensInPlay, StoreSellThresholdAndLockedSlot) {
    EnterDemoArea();
    if (HasFatalFailure())
        return;
    CQVGuiStore* screen = Gui()->m_pStore;
    CQVSStore* store = ServerObject("demo_store")->AsQVSStore();
    CQVSCreature* player = Player();
    ASSERT_TRUE(store != nullptr && player != nullptr && player->m_pStats != nullptr);
    CQVSItem* pack = NewCarried("demo_medpac");
    ASSERT_NE(pack, nullptr);
    store->m_nMarkDown = 100;
    store->m_nMarkDownAdjustment = 0;
    NameGuiStrings({41985, 125628, 105896});
    CQVSCreatureStats* stats = player->m_pStats;
    const uint8_t level = stats->GetClassLevel(0, 0);
    Gui()->ShowStoreGui(store->m_idSelf, player->m_idSelf);
    ASSERT_TRUE(Manager()->PanelExists(screen));
    screen->HandleInputEvent(41, 1);
    ASSERT_FALSE(screen->IsBuyMode());
    auto selectPack = [&] {
        for (int i = 0; i < screen->m_cInventoryList.GetNumControls(); ++i) {
            if (static_cast<CQVGuiStoreItemEntry*>(screen->m_cInventoryList.GetControl(i))->GetItemId() ==
                pack->m_idSelf)
                screen->m_cInventoryList.SetSelectedControl(i, 0);
        }
        return static_cast<CQVGuiStoreItemEntry*>(screen->m_cInventoryList.GetSelectedControl());
    };
    ASSERT_NE(selectPack(), nullptr);
    // The added cost that gives the sell value.
    auto valueAt = [&](uint32_t value) {
        for (int i = 0; i < 8 && screen->GetItemSellValue(pack) != value; ++i)
            pack->m_nAddCost =
                static_cast<uint32_t>(static_cast<int32_t>(pack->m_nAddCost) + static_cast<int32_t>(value) -
                                      static_cast<int32_t>(screen->GetItemSellValue(pack)));
        return screen->GetItemSellValue(pack);
    };
    struct Case {
        uint8_t level;
        int threshold;
    };
    for (const Case& c : {Case{2, 100}, Case{5, 250}, Case{9, 250}}) {
        stats->SetClassLevel(0, c.level);
        ASSERT_EQ(valueAt(static_cast<uint32_t>(c.threshold) + 1), static_cast<uint32_t>(c.threshold) + 1);
        EXPECT_EQ(MessageAfter([&] { screen->m_cAccept.HandleInputEvent(39, 1); }), GuiText(41985, 1))
            << int{c.level};
        ASSERT_FALSE(g_pTlkTable->m_lstCustomTokens.empty());
        EXPECT_EQ(std::string(g_pTlkTable->m_lstCustomTokens[0].m_sText.CStr()), std::to_string(c.threshold));
    }

    // An equipped row (party slot 0): the head slot locked, the hands not.
    CQVCCreature* member = m_client->m_pcInternal->m_pParty->GetPlayerCharacter();
    ASSERT_NE(member, nullptr);
    std::vector<std::vector<std::string>> rows(member->GetAppearanceType() + 1u, {"row", "****"});
    rows.back() = {"member", "1"};
    const std::string text =
        qeltest::WriteTwoDAText(qeltest::NumberedTable({"Label", "EquipSlotsLocked"}, rows));
    C2DA locks;
    ASSERT_TRUE(locks.Load2DArrayFromMemory(text.data(), static_cast<uint32_t>(text.size())));
    C2DA* appearance = g_pRules->m_p2DArrays->m_pAppearanceTable;
    g_pRules->m_p2DArrays->m_pAppearanceTable = &locks;
    struct Slot {
        uint32_t bit;
        std::string message;
    };
    for (const Slot& s : {Slot{0x1, GuiText(125628)}, Slot{0x10, GuiText(105896, 1)}}) {
        ASSERT_EQ(player->m_pInventory->PutItemInSlot(s.bit, pack->m_idSelf), 1);
        CQVGuiStoreItemEntry* row = selectPack();
        ASSERT_NE(row, nullptr);
        row->SetItem(pack->m_idSelf, 0, 0);
        EXPECT_EQ(MessageAfter([&] { screen->m_cAccept.HandleInputEvent(39, 1); }), s.message) << s.bit;
        player->m_pInventory->PutItemInSlot(s.bit, CGameObject::INVALID_OBJECT_ID);
    }
    g_pRules->m_p2DArrays->m_pAppearanceTable = appearance;
    EXPECT_EQ(Server()->GetItemByGameObjectID(pack->m_idSelf), pack) << "refused and declined: still there";
    stats->SetClassLevel(0, level);
    screen->HandleInputEvent(40, 1);
    Frame();
}

// With the text scale 2 (a screen 3070 wide) the container's three buttons
// are 1.2 times as high, moved down by the growth above them, and the panel
// grows by the sum.
TEST_F(ItemScreensInPlay, ContainerButtonsGrowWithTheTextScale) {
    EnterDemoArea();
    if (HasFatalFailure())
        return;
    const uint32_t width = g_nScreenWidth;
    g_nScreenWidth = 800;
    CQVGuiContainer plain(Manager());
    g_nScreenWidth = 3070;
    CQVGuiContainer grown(Manager());
    g_nScreenWidth = width;
    auto growth = [](const CQVGuiButton& a, const CQVGuiButton& b) {
        EXPECT_EQ(b.GetExtent().m_nHeight, static_cast<int>(a.GetExtent().m_nHeight * 1.2f));
        return b.GetExtent().m_nHeight - a.GetExtent().m_nHeight;
    };
    const int ok = growth(plain.m_cOk, grown.m_cOk);
    const int give = growth(plain.m_cGiveItems, grown.m_cGiveItems);
    const int cancel = growth(plain.m_cCancel, grown.m_cCancel);
    ASSERT_GT(ok, 0);
    EXPECT_EQ(grown.m_cOk.GetExtent().m_nTop, plain.m_cOk.GetExtent().m_nTop);
    EXPECT_EQ(grown.m_cGiveItems.GetExtent().m_nTop, plain.m_cGiveItems.GetExtent().m_nTop + give);
    EXPECT_EQ(grown.m_cCancel.GetExtent().m_nTop, plain.m_cCancel.GetExtent().m_nTop + give + cancel);
    EXPECT_EQ(grown.GetExtent().m_nHeight, plain.GetExtent().m_nHeight + ok + give + cancel);
}

}  // namespace
