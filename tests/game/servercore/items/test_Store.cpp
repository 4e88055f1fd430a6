// The store: its stock in order of cost, taking items in from the player
// and from holders, handing items out, prices and the store file.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "CItemRepository.h"
#include "CQVSCreature.h"
#include "CQVSPlaceable.h"
#include "CQVSStore.h"
#include "CResList.h"
#include "CServerQelAppInternal.h"
#include "GffWriter.h"
#include "ItemWorld.h"

namespace {

using itemtest::ItemWorld;

// Builds an item template in memory, with just the three fields these tests rely on. The cost goes
// into AddCost, the same value that Priced sets on a live item as m_nAddCost, so both kinds of
// item sort by one scale.
std::string ItemTemplate(const char* tag, uint32_t cost) {
    return qeltest::WriteGffBytes("UTI ", [&](CResGFF& gff, CResStruct& top) {
        gff.WriteFieldINT(&top, itemtest::kSword, "BaseItem");
        gff.WriteFieldCQelString(&top, CQelString(tag), "Tag");
        gff.WriteFieldDWORD(&top, cost, "AddCost");
    });
}

// The store template holds six list elements, of which four become stock: "nosuch" names a
// template the fixture does not provide, and the last element has no name at all.
std::string StoreTemplate() {
    return qeltest::WriteGffBytes("UTM ", [](CResGFF& gff, CResStruct& top) {
        gff.WriteFieldCQelString(&top, CQelString("Merchant"), "Tag");
        gff.WriteFieldINT(&top, 50, "MarkDown");
        gff.WriteFieldINT(&top, 150, "MarkUp");
        CResList list;
        gff.AddList(&list, &top, "ItemList");
        // The names are out of cost order and two share the cost 200, so the load has to show both
        // the sorting and what happens to equal costs.
        const char* names[] = {"c50", "c200a", "c100", "c200b", "nosuch"};
        for (uint32_t i = 0; i < 5; ++i) {
            CResStruct element;
            gff.AddListElement(&element, &list, i);
            gff.WriteFieldCResRef(&element, CResRef(names[i]), "InventoryRes");
            // Index 2 is c100. It also lands at index 2 once the stock is sorted (c200a, c200b,
            // c100, c50), and the tests below fetch the infinite item by that index.
            gff.WriteFieldBYTE(&element, i == 2 ? 1 : 0, "Infinite");
        }
        // An element without a template name is skipped.
        CResStruct bare;
        gff.AddListElement(&bare, &list, 5);
    });
}

class Store : public ::testing::Test {
protected:
    // Each template is served under its file name, and the item tags equal their template names,
    // so a tag in the stock tells which element it came from.
    Store()
        : world(-1, {{"c50.uti", ItemTemplate("c50", 50)},
                     {"c200a.uti", ItemTemplate("c200a", 200)},
                     {"c100.uti", ItemTemplate("c100", 100)},
                     {"c200b.uti", ItemTemplate("c200b", 200)},
                     {"merchant.utm", StoreTemplate()}}) {}

    // Returns the tags in list order, so one comparison checks which items are held, how many
    // there are and how they are sorted.
    std::vector<std::string> Stock(CQVSStore* store) {
        std::vector<std::string> tags;
        for (int i = 0; i < store->GetItemList()->GetItemCount(); ++i) {
            tags.push_back(store->GetItemList()->ItemListGetItem(i)->m_sTag.CStr());
        }
        return tags;
    }
    // Makes a live item outside any template. Tests that sell like items pass the same tag and
    // cost again and vary just the stack.
    CQVSItem* Priced(const char* tag, uint32_t cost, uint32_t stack = 1) {
        CQVSItem* item = world.NewItem(itemtest::kGrenade, stack, tag);
        item->m_nAddCost = cost;
        return item;
    }
    // Uses EXPECT because the ASSERT macros return without a value, which does not compile in a
    // function that returns a pointer.
    CQVSStore* Loaded() {
        CQVSStore* store = new CQVSStore();
        EXPECT_EQ(store->LoadFromTemplate(CResRef("merchant"), 1), 1);
        return store;
    }

    ItemWorld world;
};

TEST_F(Store, TemplateStockIsSortedByCostKeepingTemplateOrder) {
    CQVSStore* store = Loaded();
    EXPECT_EQ(store->m_sTag, CQelString("merchant"));
    EXPECT_EQ(store->m_nMarkUp, 150);
    // The template writes no such field, so the 3 is what a store holds when the template is
    // silent.
    EXPECT_EQ(store->m_nBuySellFlag, 3);
    EXPECT_EQ(Stock(store), (std::vector<std::string>{"c200a", "c200b", "c100", "c50"}));
    EXPECT_TRUE(store->GetItemList()->ItemListGetItem(2)->GetFlag(CQVSItem::kFlagInfinite));
    EXPECT_EQ(store->GetItemList()->ItemListGetItem(0)->GetPossessor(), store->m_idSelf);

    // A template that cannot be found gives 0 and leaves the stock empty.
    CQVSStore* missing = new CQVSStore();
    EXPECT_EQ(missing->LoadFromTemplate(CResRef("nosuch"), 1), 0);
    EXPECT_EQ(missing->GetItemList()->GetItemCount(), 0);
}

TEST_F(Store, ItemsTakenInFindTheirPlaceByCost) {
    CQVSStore* store = new CQVSStore();
    // The first element spells out std::pair so that the element type can be deduced; the braces
    // after it convert to that type.
    for (auto [tag, cost] : {std::pair{"a", 200u}, {"b", 100u}, {"c", 50u}}) {
        CQVSItem* item = Priced(tag, cost);
        store->AddItemToInventory(&item, 0);
    }
    EXPECT_EQ(Stock(store), (std::vector<std::string>{"a", "b", "c"}));
    // With 200, 100 and 50 in stock, 75 goes between two items, 300 before the first and 10 after
    // the last, which covers the three kinds of place.
    store->AcquireItem(Priced("mid", 75), 0);
    store->AcquireItem(Priced("top", 300), 0);
    store->AcquireItem(Priced("low", 10), 0);
    EXPECT_EQ(Stock(store), (std::vector<std::string>{"top", "a", "b", "mid", "c", "low"}));
    // A cost of 60 would fit between "mid" and "c", so the refusal comes from the plot flag and
    // not from the price.
    CQVSItem* plot = Priced("plot", 60);
    plot->m_bPlotObject = 1;
    EXPECT_EQ(store->AcquireItem(plot, 0), 0);
}

// Like items merge into the stack already in stock: 4 + 1 = 5, then 5 + 3 = 8, still one entry.
// After each sale the test reads just the stock item, not the one handed in.
TEST_F(Store, SellingALikeItemGrowsTheStackByWhatCameIn) {
    CQVSStore* store = new CQVSStore();
    CQVSItem* stock = Priced("gren", 30, 4);
    store->AcquireItem(stock, 0);
    CQVSItem* one = Priced("gren", 30, 1);
    EXPECT_EQ(store->AcquireItem(one, 0), 1);
    EXPECT_EQ(stock->m_nStackSize, 5u);
    // A stack of three sold at once adds three, not one.
    store->AcquireItem(Priced("gren", 30, 3), 0);
    EXPECT_EQ(stock->m_nStackSize, 8u);
    EXPECT_EQ(store->GetItemList()->GetItemCount(), 1);
    // An infinite stack takes in a like item without counting it, so the size stays at 8.
    stock->SetFlag(CQVSItem::kFlagInfinite, 1);
    store->AcquireItem(Priced("gren", 30, 1), 0);
    EXPECT_EQ(stock->m_nStackSize, 8u);
}

TEST_F(Store, AnItemTakenFromAPlaceableLeavesItsList) {
    CQVSStore* store = new CQVSStore();
    CQVSPlaceable* chest = new CQVSPlaceable();
    chest->m_bHasInventory = 1;
    CQVSItem* item = Priced("loot", 40);
    // The chest must hold the item first, or the later check that it is gone would pass for
    // nothing. No call here takes it out of the chest: the store's AcquireItem has to do that.
    chest->AcquireItem(item->m_idSelf, CGameObject::INVALID_OBJECT_ID, 1);
    ASSERT_TRUE(chest->m_lItems.Contains(item->m_idSelf));
    store->AcquireItem(item, 0);
    EXPECT_FALSE(chest->m_lItems.Contains(item->m_idSelf));
    EXPECT_EQ(item->GetPossessor(), store->m_idSelf);
}

TEST_F(Store, BuyingHandsOutOneUnit) {
    CQVSStore* store = Loaded();
    CQVSCreature* buyer = world.sandbox->NewCreature();
    // Selling an infinite item leaves all four entries in place and gives the buyer a separate
    // object with its own id, a stack of 1 and no infinite flag; with the flag, the buyer would
    // own an endless supply.
    CQVSItem* infinite = store->GetItemList()->ItemListGetItem(2);
    ASSERT_EQ(store->SellItem(infinite, buyer), 1);
    EXPECT_EQ(store->GetItemList()->GetItemCount(), 4);
    CQVSItem* bought = buyer->GetItemRepository(1)->ItemListGetItem(0);
    ASSERT_NE(bought, nullptr);
    EXPECT_NE(bought->m_idSelf, infinite->m_idSelf);
    EXPECT_EQ(bought->m_nStackSize, 1u);
    EXPECT_FALSE(bought->GetFlag(CQVSItem::kFlagInfinite));
    EXPECT_EQ(bought->GetPossessor(), buyer->m_idSelf);

    // A finite stack is split: one unit goes to the buyer, two stay, and the stack keeps its id in
    // the store.
    CQVSItem* three = Priced("three", 20, 3);
    store->AcquireItem(three, 0);
    ASSERT_EQ(store->SellItem(three, buyer), 1);
    EXPECT_EQ(three->m_nStackSize, 2u);
    EXPECT_EQ(store->GetItemInInventory(three->m_idSelf), 1);
}

TEST_F(Store, PricesStayWithinRange) {
    // The last two arguments add up to a percentage. 99 at 150 - 100 = 50 percent is 49.5, cut to
    // 49; 50 - 100 is below zero and gives 0; the largest cost at 400 percent is held at
    // INT32_MAX.
    EXPECT_EQ(CQVSStore::ComputePrice(99, 150, -100), 49);
    EXPECT_EQ(CQVSStore::ComputePrice(100, 50, -100), 0);
    EXPECT_EQ(CQVSStore::ComputePrice(0xFFFFFFFFu, 300, 100), INT32_MAX);
    CQVSStore* store = Loaded();
    // The adjustment brings the template's 150 down to 50 percent, so c50, last in the stock,
    // sells for 25.
    store->m_nMarkUpAdjustment = -100;
    EXPECT_EQ(store->GetSellPrice(store->GetItemList()->ItemListGetItem(3)), 25);
}

TEST_F(Store, SavedStoreReadsBackInOrder) {
    CQVSStore* store = Loaded();
    const std::string bytes = qeltest::WriteGffBytes("UTM ", [&](CResGFF& gff, CResStruct& top) {
        store->SaveStore(&gff, &top);
    });
    // The saved ids are still held, so every element is skipped...
    CResGFF gff;
    CResStruct top;
    ASSERT_TRUE(gff.LoadGFFFromMemory("UTM ", bytes.data(), static_cast<uint32_t>(bytes.size())));
    gff.GetTopLevelStruct(&top);
    CQVSStore* clash = new CQVSStore();
    clash->LoadStore(&gff, &top, 0);
    EXPECT_EQ(clash->GetItemList()->GetItemCount(), 0);
    // ...and read in full once the first store and its items are gone.
    std::vector<CQVSItem*> items;
    // The pointers are gathered while the store still exists, because its list is the way to reach
    // them. Deleting the store leaves the items alive, and their ids stay taken until each item is
    // deleted too.
    for (int i = 0; i < store->GetItemList()->GetItemCount(); ++i) {
        items.push_back(store->GetItemList()->ItemListGetItem(i));
    }
    delete store;
    for (CQVSItem* item : items) {
        delete item;
    }
    CQVSStore* copy = new CQVSStore();
    // The same parsed file is read a second time; what differs from the clash above is that the
    // ids are free now.
    copy->LoadStore(&gff, &top, 0);
    EXPECT_EQ(Stock(copy), (std::vector<std::string>{"c200a", "c200b", "c100", "c50"}));
    EXPECT_TRUE(copy->GetItemList()->ItemListGetItem(2)->GetFlag(CQVSItem::kFlagInfinite));
    EXPECT_EQ(copy->m_nMarkDown, 50);
    EXPECT_EQ(copy->m_sTag, CQelString("merchant"));
}

}  // namespace
