// Item uses by charges, per day and by recharge time, and the destruction
// that the last use queues.
#include <gtest/gtest.h>

#include <vector>

#include "CItemRepository.h"
#include "CQVSCreature.h"
#include "CQVSItemServices.h"
#include "CServerAIMaster.h"
#include "CServerQelAppInternal.h"
#include "CServerQelAppServices.h"
#include "CWorldTimer.h"
#include "ItemWorld.h"

namespace {

using itemtest::ItemWorld;

class ItemUses : public ::testing::Test {
protected:
    CQVSItem* Usable(uint16_t costValue, int32_t charges = 50, uint32_t stack = 1) {
        CQVSItem* item = world.NewItem(itemtest::kMedpac, stack, "usable");
        item->m_nCharges = charges;
        item->SetNumActiveProperties(1);
        *item->GetActiveProperty(0) = ItemWorld::Property(10, 0, costValue);
        item->RestoreUsedActiveProperties(1);
        return item;
    }
    // The destroy events queued for the item.
    int DestroyEvents(CQVSItem* item) {
        int count = 0;
        for (const auto& event : world.sandbox->TakeEvents()) {
            count += event.kind == CServerAIMaster::EVENT_DESTROY_OBJECT && event.target == item->m_idSelf;
        }
        return count;
    }
    ItemWorld world;
};

TEST_F(ItemUses, ChargesRunOutAndTheLastUseDestroys) {
    CQVSItem* item = Usable(3, 9);  // 4 charges a use
    world.sandbox->TakeEvents();
    EXPECT_EQ(item->GetUsedActivePropertyUsesLeft(0), 2);
    item->DecrementUses(0, CGameObject::INVALID_OBJECT_ID);
    EXPECT_EQ(item->m_nCharges, 5);
    EXPECT_EQ(item->GetUsedActivePropertyUsesLeft(0), 1);
    EXPECT_EQ(DestroyEvents(item), 0);
    item->DecrementUses(0, CGameObject::INVALID_OBJECT_ID);
    EXPECT_EQ(item->m_nCharges, 1);
    EXPECT_EQ(item->GetActiveProperty(0)->m_bUseable, 0);
    EXPECT_TRUE(item->GetFlag(CQVSItem::kFlagDeleting));
    EXPECT_EQ(DestroyEvents(item), 1);

    // The event deletes the item.
    const uint64_t id = item->m_idSelf;
    item->EventHandler(CServerAIMaster::EVENT_DESTROY_OBJECT, id, nullptr, 0, 0);
    EXPECT_EQ(world.sandbox->Internal()->GetItemByGameObjectID(id), nullptr);

    // Too few charges for one use: nothing spent, still destroyed.
    CQVSItem* weak = Usable(2, 3);
    world.sandbox->TakeEvents();
    weak->DecrementUses(0, CGameObject::INVALID_OBJECT_ID);
    EXPECT_EQ(weak->m_nCharges, 3);
    EXPECT_EQ(DestroyEvents(weak), 1);
}

TEST_F(ItemUses, SingleUseStacksAndPerDayUses) {
    CQVSItem* stack = Usable(1, 50, 3);
    world.sandbox->TakeEvents();
    stack->DecrementUses(0, CGameObject::INVALID_OBJECT_ID);
    stack->DecrementUses(0, CGameObject::INVALID_OBJECT_ID);
    EXPECT_EQ(stack->m_nStackSize, 1u);
    EXPECT_EQ(DestroyEvents(stack), 0);
    stack->DecrementUses(0, CGameObject::INVALID_OBJECT_ID);
    EXPECT_EQ(DestroyEvents(stack), 1);

    CQVSItem* daily = Usable(10);
    EXPECT_EQ(daily->GetUsedActivePropertyUsesLeft(0), 3);
    for (int i = 0; i < 3; ++i) {
        daily->DecrementUses(0, CGameObject::INVALID_OBJECT_ID);
    }
    EXPECT_EQ(daily->GetActiveProperty(0)->m_bUseable, 0);
    world.sandbox->Advance(600000);
    daily->AIUpdate();
    EXPECT_EQ(daily->GetActiveProperty(0)->m_bUseable, 0);
    EXPECT_EQ(DestroyEvents(daily), 0);
}

TEST_F(ItemUses, RechargeCountsTheWholeElapsedTime) {
    CQVSItem* item = Usable(16);  // three minutes
    world.sandbox->SetWorldTime(5, 1000);
    item->DecrementUses(0, CGameObject::INVALID_OBJECT_ID);
    EXPECT_EQ(item->GetActiveProperty(0)->m_bUseable, 0);
    world.sandbox->SetWorldTime(5, 1000 + 179999);
    item->AIUpdate();
    EXPECT_EQ(item->GetActiveProperty(0)->m_bUseable, 0);
    world.sandbox->SetWorldTime(5, 1000 + 180000);
    item->AIUpdate();
    EXPECT_EQ(item->GetActiveProperty(0)->m_bUseable, 1);

    // Used late one day, looked at early the next: a whole day has passed.
    item->DecrementUses(0, CGameObject::INVALID_OBJECT_ID);
    world.sandbox->SetWorldTime(6, 500);
    item->AIUpdate();
    EXPECT_EQ(item->GetActiveProperty(0)->m_bUseable, 1);
}

TEST_F(ItemUses, UnlimitedUsesChangeNothing) {
    g_cQVSItemServices.GetInfiniteUses = [] { return 1; };
    CQVSItem* charged = Usable(6, 1);
    CQVSItem* single = Usable(1, 50, 1);
    charged->DecrementUses(0, CGameObject::INVALID_OBJECT_ID);
    single->DecrementUses(0, CGameObject::INVALID_OBJECT_ID);
    g_cQVSItemServices.GetInfiniteUses = nullptr;
    EXPECT_EQ(charged->m_nCharges, 1);
    EXPECT_EQ(single->GetActiveProperty(0)->m_bUseable, 1);
    EXPECT_FALSE(single->GetFlag(CQVSItem::kFlagDeleting));
}

std::vector<int> g_statuses;

TEST_F(ItemUses, DestroyingAPartyMembersItemReportsTheLoss) {
    CQVSCreature* member = world.sandbox->NewCreature();
    member->SetInParty(1, 0);
    CQVSItem* item = world.NewItem(itemtest::kSword, 1, "lost");
    const uint64_t id = item->m_idSelf;
    ASSERT_EQ(member->AcquireItem(&item, CGameObject::INVALID_OBJECT_ID, CGameObject::INVALID_OBJECT_ID, 0), 1);
    ASSERT_EQ(member->GetItemRepository(1)->GetItemInRepository(item, 0), 1);
    const auto saved = g_cServerQelAppServices.UpdateStatus;
    g_statuses.clear();
    g_cServerQelAppServices.UpdateStatus = [](uint8_t code, int) { g_statuses.push_back(code); };
    item->EventHandler(CServerAIMaster::EVENT_DESTROY_OBJECT, id, reinterpret_cast<void*>(uintptr_t{1}), 0, 0);
    g_cServerQelAppServices.UpdateStatus = saved;
    EXPECT_EQ(world.sandbox->Internal()->GetItemByGameObjectID(id), nullptr);
    EXPECT_EQ(member->GetItemRepository(1)->ItemListGetItemObjectID(0), +CGameObject::INVALID_OBJECT_ID);
    EXPECT_EQ(g_statuses, std::vector<int>{8});

    // An item that cannot be destroyed stays.
    CQVSItem* kept = world.NewItem(itemtest::kSword, 1, "kept");
    kept->m_bDestroyable = 0;
    kept->EventHandler(CServerAIMaster::EVENT_DESTROY_OBJECT, kept->m_idSelf, nullptr, 0, 0);
    EXPECT_EQ(world.sandbox->Internal()->GetItemByGameObjectID(kept->m_idSelf), kept);
}

}  // namespace
