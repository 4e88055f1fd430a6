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
    // The cost value decides how uses are counted: 1 spends an item of the stack, 2, 3 and 6 spend
    // charges, 10 allows three uses a day and 16 needs time to recharge. The charges matter for
    // the second group alone.
    CQVSItem* Usable(uint16_t costValue, int32_t charges = 50, uint32_t stack = 1) {
        CQVSItem* item = world.NewItem(itemtest::kMedpac, stack, "usable");
        item->m_nCharges = charges;
        item->SetNumActiveProperties(1);
        *item->GetActiveProperty(0) = ItemWorld::Property(10, 0, costValue);
        // This comes last, since the uses can be set up only once the property is in its slot.
        item->RestoreUsedActiveProperties(1);
        return item;
    }
    // The destroy events queued for the item.
    int DestroyEvents(CQVSItem* item) {
        // Taking the events removes those of other items too, so a second call counts what was
        // queued since the first. The tests take the events once beforehand to start from an empty
        // queue.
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
    // The division rounds down: 9 charges at 4 a use are 2 uses, and the single charge left after
    // both is no use, so the item goes.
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
    // The test delivers the event itself, as queueing it does not run it. The id was read
    // beforehand because the item pointer is invalid after this call.
    item->EventHandler(CServerAIMaster::EVENT_DESTROY_OBJECT, id, nullptr, 0, 0);
    EXPECT_EQ(world.sandbox->Internal()->GetItemByGameObjectID(id), nullptr);

    // Too few charges for one use: nothing spent, still destroyed.
    CQVSItem* weak = Usable(2, 3);
    // At cost value 2 a use takes more than the 3 charges left.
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
    // Two uses took two of the three items. The third use queues the destruction instead of
    // leaving an empty stack.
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
    // Neither the time that passes nor the update gives the daily uses back, and running out of
    // them does not destroy the item.
    world.sandbox->Advance(600000);
    daily->AIUpdate();
    EXPECT_EQ(daily->GetActiveProperty(0)->m_bUseable, 0);
    EXPECT_EQ(DestroyEvents(daily), 0);
}

TEST_F(ItemUses, RechargeCountsTheWholeElapsedTime) {
    CQVSItem* item = Usable(16);  // three minutes
    // The arguments are the day and the milliseconds within it. Three minutes are 180000, so the
    // item is still unusable at 179999 after its use and ready one millisecond later.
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
    // The time of day is now smaller than at the use, 500 against 181000. Comparing it without the
    // day would give a negative wait and leave the item unusable.
    world.sandbox->SetWorldTime(6, 500);
    item->AIUpdate();
    EXPECT_EQ(item->GetActiveProperty(0)->m_bUseable, 1);
}

TEST_F(ItemUses, UnlimitedUsesChangeNothing) {
    // Both items are on their last use, which would otherwise destroy them. The hook is global and
    // is cleared before the checks, so that the other tests count uses again.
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

// A key used up on a lock: an equipped stack loses one item and its wearer
// one item's weight; the last item goes with its destruction.
TEST_F(ItemUses, AStackLosingOneOnItsWearerLightensTheWearer) {
    CQVSCreature* wearer = world.sandbox->NewCreature();
    const struct {
        uint32_t slot;
        int32_t weightAfter;  // 1.2 lb a grenade, in tenths
    } cases[] = {
        {16, 24},        // the right hand: the stack's weight counts
        {0x40000, 0},    // the second weapon set: it never counted
    };
    // Three items weigh 36 tenths. Losing one must take exactly 12 off in the counted slot and
    // nothing in the other, where a subtraction would drive the weight below zero.
    for (const auto& c : cases) {
        CQVSItem* keys = world.NewItem(itemtest::kGrenade, 3, "keys");
        keys->SetPossessor(wearer->m_idSelf, 0, 0, CGameObject::INVALID_OBJECT_ID);
        wearer->EquipItem(c.slot, keys, 1, 0, 1);
        keys->EventHandler(CServerAIMaster::EVENT_DECREMENT_STACKSIZE, wearer->m_idSelf, nullptr, 0, 0);
        EXPECT_EQ(keys->m_nStackSize, 2u) << c.slot;
        EXPECT_EQ(wearer->m_nEquippedWeight, c.weightAfter) << c.slot;
        wearer->UnequipItem(keys);
        EXPECT_EQ(wearer->m_nEquippedWeight, 0) << c.slot;
        EXPECT_EQ(DestroyEvents(keys), 0) << c.slot;
    }
    // The event leaves the weight at 12 for the last item, because taking the item off subtracts
    // it. Subtracting in both places would count it twice.
    CQVSItem* last = world.NewItem(itemtest::kGrenade, 1, "last");
    last->SetPossessor(wearer->m_idSelf, 0, 0, CGameObject::INVALID_OBJECT_ID);
    wearer->EquipItem(16, last, 1, 0, 1);
    last->EventHandler(CServerAIMaster::EVENT_DECREMENT_STACKSIZE, wearer->m_idSelf, nullptr, 0, 0);
    EXPECT_EQ(wearer->m_nEquippedWeight, 12) << "the destruction takes the last one off";
    EXPECT_EQ(DestroyEvents(last), 1);
    wearer->UnequipItem(last);
    EXPECT_EQ(wearer->m_nEquippedWeight, 0);
}

// Closing a bag with "take all" moves its contents to the carried list of
// the player's creature, for a party member the party's shared list.
TEST_F(ItemUses, TakingAllFromABagFillsThePartysList) {
    CQVSCreature* member = world.sandbox->NewCreature();
    member->SetInParty(1, 0);
    // The items go to the creature of the player who closes the bag, so the member has to be that
    // player's creature.
    world.sandbox->MakePlayer(member->m_idSelf);
    CQVSItem* bag = world.NewItem(itemtest::kBag, 1, "bag");
    ASSERT_NE(bag->GetItemRepository(), nullptr);
    CQVSItem* sword = world.NewItem(itemtest::kSword, 1, "sword");
    ASSERT_EQ(bag->AcquireItem(&sword, CGameObject::INVALID_OBJECT_ID, 0), 1);
    ASSERT_EQ(bag->GetItemRepository()->GetItemCount(), 1);
    bag->OpenInventory(member->m_idSelf);
    // The second argument asks for everything to be taken; the bag was opened by the same creature
    // just before.
    bag->CloseInventory(member->m_idSelf, 1);
    EXPECT_EQ(bag->GetItemRepository()->GetItemCount(), 0);
    EXPECT_EQ(member->GetItemRepository(1)->GetItemInRepository(sword, 0), 1);
}

// The recording function has no captures, so it needs a variable outside the test to write to. The
// test clears it first.
std::vector<int> g_statuses;

TEST_F(ItemUses, DestroyingAPartyMembersItemReportsTheLoss) {
    CQVSCreature* member = world.sandbox->NewCreature();
    member->SetInParty(1, 0);
    CQVSItem* item = world.NewItem(itemtest::kSword, 1, "lost");
    const uint64_t id = item->m_idSelf;
    ASSERT_EQ(member->AcquireItem(&item, CGameObject::INVALID_OBJECT_ID, CGameObject::INVALID_OBJECT_ID, 0), 1);
    ASSERT_EQ(member->GetItemRepository(1)->GetItemInRepository(item, 0), 1);
    // The service is global, so the saved one is put back straight after the event and before the
    // checks.
    const auto saved = g_cServerQelAppServices.UpdateStatus;
    g_statuses.clear();
    g_cServerQelAppServices.UpdateStatus = [](uint8_t code, int) { g_statuses.push_back(code); };
    item->EventHandler(CServerAIMaster::EVENT_DESTROY_OBJECT, id, reinterpret_cast<void*>(uintptr_t{1}), 0, 0);
    g_cServerQelAppServices.UpdateStatus = saved;
    EXPECT_EQ(world.sandbox->Internal()->GetItemByGameObjectID(id), nullptr);
    // The destruction must also take the item off the party's list, or the list would keep the id
    // of a deleted object. The unary plus turns the constant into a plain value, since the macro
    // takes its arguments by reference and would otherwise need a definition of it.
    EXPECT_EQ(member->GetItemRepository(1)->ItemListGetItemObjectID(0), +CGameObject::INVALID_OBJECT_ID);
    EXPECT_EQ(g_statuses, std::vector<int>{8});

    // An item that cannot be destroyed stays.
    CQVSItem* kept = world.NewItem(itemtest::kSword, 1, "kept");
    // With this at 0 the event returns and the item stays registered, so the pointer may still be
    // used in the check.
    kept->m_bDestroyable = 0;
    kept->EventHandler(CServerAIMaster::EVENT_DESTROY_OBJECT, kept->m_idSelf, nullptr, 0, 0);
    EXPECT_EQ(world.sandbox->Internal()->GetItemByGameObjectID(kept->m_idSelf), kept);
}

}  // namespace
