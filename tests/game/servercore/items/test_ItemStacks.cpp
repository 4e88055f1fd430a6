// The server item and the item list: stacks, values, the change of
// possessor with its events and feedback, and adding to ordered lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CItemRepository.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSModule.h"
#include "CQVSPlaceable.h"
#include "CServerAIMaster.h"
#include "CServerQelAppInternal.h"
#include "ItemWorld.h"

namespace {

using itemtest::ItemWorld;

// The id expected for "no object", both as the possessor of a new item and as the result of a
// search without a hit. Written as a number, it pins the value itself.
const uint64_t kItemStacksNone = 0x7F000000;

// Fixture around one ItemWorld per test. Tests about possession read two separate records: script
// events through TakeEvents and feedback ids through Feedback.
class ItemStacks : public ::testing::Test {
protected:
    ItemWorld world;

    CQVSItem* Item(int32_t base, uint32_t stack = 1, const std::string& tag = "") {
        return world.NewItem(base, stack, tag);
    }
    // Event targets are compared with this id. Without a module it falls back to the invalid id
    // instead of dereferencing null.
    uint64_t ModuleId() {
        CQVSModule* module = world.sandbox->Internal()->GetModule();
        return module != nullptr ? module->m_idSelf : CGameObject::INVALID_OBJECT_ID;
    }
    // Picks the feedback ids out of the sent messages, in sending order. The message list keeps
    // growing, so a test that checks a second step has to clear m_lSent first.
    std::vector<int32_t> Feedback() {
        std::vector<int32_t> ids;
        for (const auto& sent : world.sandbox->m_pMessage->m_lSent) {
            if (sent.kind == "cc") {
                ids.push_back(sent.feedbackId);
            }
        }
        return ids;
    }
};

TEST_F(ItemStacks, NewItemHasTheDefaults) {
    // Built directly rather than through the world's helper, which sets a base item and stack, so
    // the values are those of the constructor.
    CQVSItem* item = new CQVSItem();
    EXPECT_EQ(item->m_nBaseItem, 30);
    EXPECT_EQ(item->m_nStackSize, 1u);
    EXPECT_EQ(item->m_nCharges, 50);
    EXPECT_EQ(item->m_nModelVariation, 1);
    EXPECT_EQ(item->m_nAnimation, 10001);
    EXPECT_EQ(item->GetPossessor(), kItemStacksNone);
    EXPECT_EQ(item->GetPassivePropertiesCount() + item->GetActivePropertiesCount(), 0);
    EXPECT_TRUE(item->GetFlag(CQVSItem::kFlagDropable));
    EXPECT_TRUE(item->GetFlag(CQVSItem::kFlagPickpocketable));
    // An index outside the list gives null, whether it is past the end of an empty list or
    // negative.
    EXPECT_EQ(item->GetActiveProperty(0), nullptr);
    EXPECT_EQ(item->GetPassiveProperty(-1), nullptr);
}

TEST_F(ItemStacks, MergeFillsUpToTheStackLimit) {
    CQVSItem* first = Item(itemtest::kGrenade, 5);
    CQVSItem* second = Item(itemtest::kGrenade, 8);
    // The grenade limit is 10: of 5 + 8 = 13, ten stay in the first stack and three remain in the
    // second. The result is 0 because the second item was not used up.
    EXPECT_EQ(first->MergeItem(second), 0);
    EXPECT_EQ(first->m_nStackSize, 10u);
    EXPECT_EQ(second->m_nStackSize, 3u);

    CQVSItem* medpacs = Item(itemtest::kMedpac, 5);
    CQVSItem* more = Item(itemtest::kMedpac, 8);
    // 5 + 8 = 13 fits the medpac limit, so the merge is complete and returns 1.
    EXPECT_EQ(medpacs->MergeItem(more), 1);
    EXPECT_EQ(medpacs->m_nStackSize, 13u);

    // Unlike items change nothing.
    CQVSItem* sword = Item(itemtest::kSword);
    // Unlike items give 0 as well, the same result as a partial merge, so a caller has to look at
    // the stack sizes to tell the two apart.
    EXPECT_EQ(medpacs->MergeItem(sword), 0);
    EXPECT_EQ(medpacs->m_nStackSize, 13u);
    EXPECT_EQ(sword->m_nStackSize, 1u);
}

TEST_F(ItemStacks, CompareItemIgnoresStackAndPriceButNotTheft) {
    struct Case {
        const char* what;
        // A plain function pointer is enough, since the lambdas in the table capture nothing.
        void (*change)(CQVSItem*);
        int alike;
    };
    const Case cases[] = {
        {"stack size", [](CQVSItem* i) { i->m_nStackSize = 7; }, 1},
        {"AddCost", [](CQVSItem* i) { i->m_nAddCost = 999; }, 1},
        {"description", [](CQVSItem* i) { i->m_lsDescription.AddString(0, CQelString("other")); }, 1},
        {"identified", [](CQVSItem* i) { i->SetIdentified(1); }, 1},
        {"stolen", [](CQVSItem* i) { i->SetFlag(CQVSItem::kFlagStolen, 1); }, 0},
        {"tag", [](CQVSItem* i) { i->m_sTag = CQelString("other"); }, 0},
        {"cost value", [](CQVSItem* i) { i->GetPassiveProperty(0)->m_nCostValue = 3; }, 0},
        {"name", [](CQVSItem* i) { i->m_lsLocalizedName.AddString(0, CQelString("Rusty")); }, 0},
        {"charges", [](CQVSItem* i) { i->m_nCharges = 3; }, 0},
    };
    for (const Case& c : cases) {
        // A new pair for each row, because a change made to an item is not undone.
        CQVSItem* a = Item(itemtest::kGrenade, 2, "gren");
        CQVSItem* b = Item(itemtest::kGrenade, 2, "gren");
        // Both items get the same property with cost value 2, so the "cost value" row, which sets
        // 3 on one of them, differs in that field alone.
        for (CQVSItem* i : {a, b}) {
            i->SetNumPassiveProperties(1);
            *i->GetPassiveProperty(0) = ItemWorld::Property(11, 1, 2);
        }
        c.change(b);
        EXPECT_EQ(a->CompareItem(b), c.alike) << c.what;
    }
}

TEST_F(ItemStacks, SplitAndCopy) {
    CQVSItem* stack = Item(itemtest::kGrenade, 5, "gren");
    // A split has to leave something on both sides: taking 0, or the full 5, gives null and leaves
    // the stack as it was.
    EXPECT_EQ(stack->SplitItem(0), nullptr);
    EXPECT_EQ(stack->SplitItem(5), nullptr);
    // 5 - 2 = 3 stay behind; the part is an item with its own id that still compares as alike.
    CQVSItem* part = stack->SplitItem(2);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(stack->m_nStackSize, 3u);
    EXPECT_EQ(part->m_nStackSize, 2u);
    EXPECT_NE(part->m_idSelf, stack->m_idSelf);
    EXPECT_EQ(part->CompareItem(stack), 1);

    // A filled container is not copied; an empty one gives the copy its own list.
    CQVSItem* bag = Item(itemtest::kBag);
    bag->GetItemRepository()->InsertItem(stack, 0);
    CQVSItem* copy = new CQVSItem();
    EXPECT_EQ(copy->CopyItem(bag), 0);
    EXPECT_EQ(copy->CopyItem(nullptr), 0);
    CQVSItem* emptyBag = Item(itemtest::kBag);
    emptyBag->m_oidPossessor = 0x42;
    // The target of the two refused copies is used again here, so a refusal leaves it fit for
    // another try. Fatal on failure, as the next lines dereference its list.
    ASSERT_EQ(copy->CopyItem(emptyBag), 1);
    ASSERT_NE(copy->GetItemRepository(), nullptr);
    // The list must name the copy as its parent; pointing at the original bag would tie two items
    // to one container.
    EXPECT_EQ(copy->GetItemRepository()->m_oidParent, copy->m_idSelf);
    EXPECT_EQ(copy->GetPossessor(), 0x42u) << "the possessor is copied, the copy is listed nowhere";

    // The lasting flags and the plot mark are copied, a pending deletion is not.
    CQVSItem* marked = Item(itemtest::kGrenade, 3, "gren");
    marked->SetFlag(CQVSItem::kFlagStolen, 1);
    // A new item starts out dropable, so finding 0 on the twin shows that the flag was really
    // copied over the default.
    marked->SetFlag(CQVSItem::kFlagDropable, 0);
    marked->SetFlag(CQVSItem::kFlagDeleting, 1);
    marked->m_bPlotObject = 1;
    CQVSItem* twin = new CQVSItem();
    ASSERT_EQ(twin->CopyItem(marked), 1);
    // Cleared again after the copy, so the split and comparison below start from a stack that is
    // not being deleted.
    marked->SetFlag(CQVSItem::kFlagDeleting, 0);
    EXPECT_EQ(twin->GetStolen(), 1);
    EXPECT_EQ(twin->GetFlag(CQVSItem::kFlagDropable), 0);
    EXPECT_EQ(twin->GetFlag(CQVSItem::kFlagDeleting), 0);
    EXPECT_EQ(twin->m_bPlotObject, 1);
    CQVSItem* stolenPart = marked->SplitItem(1);
    ASSERT_NE(stolenPart, nullptr);
    EXPECT_EQ(stolenPart->CompareItem(marked), 1) << "a part split off a stolen stack stacks with it again";
}

// The cost is AddCost with a floor of 1, so 0 and 1 both read as 1, but a plot item costs 0
// whatever its AddCost. The equip level follows the resulting cost, not AddCost: 250 gives level
// 2, while the same 250 on a plot item falls back to level 1.
TEST_F(ItemStacks, CostWeightAndEquipLevel) {
    CQVSItem* item = Item(itemtest::kSword);
    struct Case {
        uint32_t addCost;
        int plot;
        uint32_t cost;
        uint8_t level;
    };
    const Case cases[] = {{0, 0, 1, 1}, {1, 0, 1, 1}, {250, 0, 250, 2}, {750, 0, 750, 3},
                          {5000, 0, 5000, 4}, {250, 1, 0, 1}};
    for (const Case& c : cases) {
        item->m_nAddCost = c.addCost;
        item->m_bPlotObject = c.plot;
        EXPECT_EQ(item->GetCost(), c.cost) << c.addCost;
        EXPECT_EQ(item->GetMinEquipLevel(), c.level) << c.addCost;
    }

    CQVSItem* grenades = Item(itemtest::kGrenade, 3);
    // Weight goes by stack size: 3 grenades at 12 make 36.
    EXPECT_EQ(grenades->GetWeight(), 36);
    CQVSItem* bag = Item(itemtest::kBag);
    bag->GetItemRepository()->InsertItem(grenades, 0);
    bag->GetItemRepository()->InsertItem(Item(itemtest::kGrenade, 3), 0);
    // A container adds its contents to its own weight: two stacks of 36 make 72, and the remaining
    // 50 is the bag.
    EXPECT_EQ(bag->GetWeight(), 122);

    EXPECT_EQ(Item(itemtest::kArmour)->ComputeArmorClass(), 4);
    EXPECT_EQ(item->ComputeArmorClass(), 0);
    EXPECT_EQ(item->GetDamageFlags(), 4);
    EXPECT_EQ(Item(itemtest::kGrenade)->GetDamageFlags(), 1) << "0 reads as 1";
    // Base item 99 has no entry, so the getters must answer with a default (flags 1, an empty icon
    // name) instead of reading through a null base item.
    EXPECT_EQ(Item(99)->GetDamageFlags(), 1) << "no base item";
    EXPECT_TRUE(Item(99)->GetIcon() == CResRef());
}

TEST_F(ItemStacks, UpgradesPutPropertiesInForceAndComeOff) {
    CQVSItem* item = Item(itemtest::kSword);
    item->SetNumPassiveProperties(1);
    *item->GetPassiveProperty(0) = ItemWorld::Property(38, 0, 1);
    // A property with an upgrade type counts only while the matching bit in m_nUpgrades is set.
    // Type 2 needs 1 << 2 = 4, so the lookup fails before the assignment below and succeeds after
    // it.
    item->GetPassiveProperty(0)->m_nUpgradeType = 2;
    EXPECT_EQ(item->GetPropertyByTypeExists(38, 0), 0);
    item->m_nUpgrades = 1u << 2;
    EXPECT_EQ(item->GetPropertyByTypeExists(38, 0), 1);

    CQVSItem* upgrade = Item(itemtest::kSword);
    upgrade->SetNumPassiveProperties(2);
    *upgrade->GetPassiveProperty(0) = ItemWorld::Property(16, 0, 1);
    *upgrade->GetPassiveProperty(1) = ItemWorld::Property(17, 3, 1);
    // The upgrade's two properties are appended after the item's own one, at indexes 1 and 2. They
    // are stamped with 2 for an argument of 1, so the stored mark is not the argument itself.
    item->AddUpgrade(upgrade, 1);
    ASSERT_EQ(item->GetPassivePropertiesCount(), 3);
    EXPECT_EQ(item->GetPassiveProperty(1)->m_nPropUpgrade, 2);
    EXPECT_EQ(item->GetPassiveProperty(2)->m_nPropUpgrade, 2);
    CQVItemProperty* found = nullptr;
    EXPECT_EQ(item->GetPropertyByType(&found, 17, 3), 1);
    // The pointer handed out leads into the item's own list, not into the upgrade's. RemoveUpgrade
    // drops that entry, so found must not be used after it.
    EXPECT_EQ(found, item->GetPassiveProperty(2));
    // Takes off just the stamped entries; the property the item had before stays at index 0.
    item->RemoveUpgrade(upgrade, 1);
    ASSERT_EQ(item->GetPassivePropertiesCount(), 1);
    EXPECT_EQ(item->GetPassiveProperty(0)->m_nPropertyName, 38);
}

TEST_F(ItemStacks, TheSamePossessorPostsOnlyTheAcquireEvent) {
    CQVSCreature* creature = world.sandbox->NewCreature();
    CQVSItem* item = Item(itemtest::kSword);
    // Written to the field directly, so the SetPossessor call below sees no change of owner.
    item->m_oidPossessor = creature->m_idSelf;
    // Discards what the setup queued; the size checks that follow count events from this point on.
    world.sandbox->TakeEvents();
    item->SetPossessor(creature->m_idSelf, 0, 0, CGameObject::INVALID_OBJECT_ID);
    std::vector<qeltest::SandboxEvent> events = world.sandbox->TakeEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, CServerAIMaster::EVENT_SIGNAL_EVENT);
    // The acquire event (19) goes to the module, with the item as object 0 and the new owner as
    // object 1. No lose event (20) and no feedback come with it.
    EXPECT_EQ(events[0].target, ModuleId());
    EXPECT_EQ(events[0].scriptEventType, 19);
    EXPECT_EQ(events[0].object0, item->m_idSelf);
    EXPECT_EQ(events[0].object1, creature->m_idSelf);
    EXPECT_TRUE(Feedback().empty());
}

TEST_F(ItemStacks, FromAPlaceableToThePlayersCreature) {
    CQVSCreature* creature = world.sandbox->NewCreature(world.sandbox->Area());
    creature->m_pStats->m_bIsPC = 1;
    world.sandbox->MakePlayer(creature->m_idSelf);
    CQVSPlaceable* chest = new CQVSPlaceable();
    CQVSItem* item = Item(itemtest::kSword);
    item->m_oidPossessor = chest->m_idSelf;
    // Both flags are on by default and are switched off here, so finding them on at the end shows
    // that the change of possessor restored them.
    item->SetFlag(CQVSItem::kFlagDropable, 0);
    item->SetFlag(CQVSItem::kFlagPickpocketable, 0);
    world.sandbox->TakeEvents();

    item->SetPossessor(creature->m_idSelf, 1, 1, CGameObject::INVALID_OBJECT_ID);
    // Feedback 50 reports the gain and 51, further down, the loss.
    EXPECT_EQ(Feedback(), std::vector<int32_t>{50});
    std::vector<qeltest::SandboxEvent> events = world.sandbox->TakeEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].target, ModuleId());
    EXPECT_EQ(events[0].scriptEventType, 19);
    EXPECT_EQ(events[0].object1, creature->m_idSelf);
    // The chest gets its own event after the module's. Integer 0 tells the direction: 1 when the
    // item is taken out, 0 when it is put in.
    EXPECT_EQ(events[1].target, chest->m_idSelf);
    EXPECT_EQ(events[1].caller, creature->m_idSelf);
    EXPECT_EQ(events[1].scriptEventType, 27);
    EXPECT_EQ(events[1].integer0, 1);
    EXPECT_EQ(events[1].object0, item->m_idSelf);
    EXPECT_EQ(item->GetPossessor(), creature->m_idSelf);
    EXPECT_TRUE(item->GetFlag(CQVSItem::kFlagDropable));
    EXPECT_TRUE(item->GetFlag(CQVSItem::kFlagPickpocketable));

    // Back into the chest: lose event, lost feedback, put-in event.
    world.sandbox->m_pMessage->m_lSent.clear();
    item->SetPossessor(chest->m_idSelf, 1, 1, CGameObject::INVALID_OBJECT_ID);
    EXPECT_EQ(Feedback(), std::vector<int32_t>{51});
    events = world.sandbox->TakeEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].scriptEventType, 20);
    EXPECT_EQ(events[1].scriptEventType, 27);
    EXPECT_EQ(events[1].integer0, 0);
    delete chest;
}

TEST_F(ItemStacks, AddItemTurnsCreditsIntoACounter) {
    CQVSCreature* creature = world.sandbox->NewCreature();
    CItemRepository* list = creature->m_pcItemRepository;
    CQVSItem* credits = Item(itemtest::kCredits, 250);
    // AddItem takes the address of the caller's pointer because it may change it. Credits are
    // turned into m_nGold and used up, so the pointer comes back null and no list entry appears.
    EXPECT_EQ(list->AddItem(&credits, 1, 0, 0), 1);
    EXPECT_EQ(credits, nullptr);
    EXPECT_EQ(creature->m_nGold, 250);
    EXPECT_EQ(list->GetItemCount(), 0);
}

TEST_F(ItemStacks, UnsortedListsMergeOrPutTheNewestFirst) {
    CQVSCreature* creature = world.sandbox->NewCreature();
    CItemRepository* list = creature->m_pcItemRepository;
    CQVSItem* five = Item(itemtest::kGrenade, 5);
    list->AddItem(&five, 1, 0, 0);
    CQVSItem* sword = Item(itemtest::kSword);
    // The last argument marks the item as new, which raises m_nNewItemCount; the grenades added
    // with 0 do not count.
    list->AddItem(&sword, 1, 0, 1);
    EXPECT_EQ(list->ItemListGetItem(0), sword);
    EXPECT_EQ(list->m_nNewItemCount, 1);

    CQVSItem* three = Item(itemtest::kGrenade, 3);
    // 5 + 3 = 8 stays within the grenade limit of 10, so the stack is absorbed whole and the list
    // keeps two entries. The item that three pointed at before must not be used any more.
    list->AddItem(&three, 1, 0, 0);
    EXPECT_EQ(three, five) << "the caller's pointer names the stack it merged into";
    EXPECT_EQ(five->m_nStackSize, 8u);
    EXPECT_EQ(list->GetItemCount(), 2);

    // Removal takes the item off the list without destroying it, and also clears its new mark and
    // lowers the count. A second removal finds nothing and returns 0.
    EXPECT_EQ(list->RemoveItem(sword), 1);
    EXPECT_EQ(list->m_nNewItemCount, 0);
    EXPECT_FALSE(sword->GetFlag(CQVSItem::kFlagNewItem));
    EXPECT_EQ(list->RemoveItem(sword), 0);
}

// A like stack whose destruction is scheduled (its last use spent) takes no
// new item in: the new one keeps an entry of its own and outlives it.
TEST_F(ItemStacks, AStackOnItsWayOutTakesNoMerge) {
    CQVSCreature* creature = world.sandbox->NewCreature();
    CItemRepository* list = creature->m_pcItemRepository;
    CQVSItem* spent = Item(itemtest::kGrenade, 1);
    list->AddItem(&spent, 1, 0, 0);
    spent->SetFlag(CQVSItem::kFlagDeleting, 1);
    CQVSItem* bought = Item(itemtest::kGrenade, 1);
    // Keeps the original address, as AddItem would redirect bought if it merged.
    CQVSItem* const added = bought;
    list->AddItem(&bought, 1, 0, 0);
    EXPECT_EQ(bought, added);
    // 1 + 1 would fit the limit of 10 easily, so it is the deleting flag that prevents the merge.
    EXPECT_EQ(spent->m_nStackSize, 1u);
    EXPECT_EQ(list->GetItemCount(), 2);
    EXPECT_EQ(list->ItemListGetItem(0), added);
}

TEST_F(ItemStacks, SortedListsOrderByBaseItemThenName) {
    // The second argument of 1 makes this a sorted list; the creatures' lists in the other tests
    // put the newest item first.
    CItemRepository party(CGameObject::INVALID_OBJECT_ID, 1);
    auto named = [&](int32_t base, const char* name) {
        CQVSItem* item = Item(base);
        item->m_lsLocalizedName.AddString(0, CQelString(name));
        return item;
    };
    CQVSItem* sword = named(itemtest::kSword, "Blade");
    CQVSItem* bag = named(itemtest::kBag, "Bag");
    CQVSItem* medpacB = named(itemtest::kMedpac, "Medpac B");
    for (CQVSItem* item : {sword, bag, medpacB}) {
        // The loop variable is a copy, so if AddItem redirects the pointer, sword, bag and medpacB
        // still name the original items.
        party.AddItem(&item, 1, 0, 0);
    }
    std::vector<CQVSItem*> expected = {sword, bag, medpacB};
    CQVSItem* grenade = named(itemtest::kGrenade, "Grenade");
    CQVSItem* medpacA = named(itemtest::kMedpac, "Medpac A");
    CQVSItem* medpacC = named(itemtest::kMedpac, "Medpac C");
    for (CQVSItem* item : {grenade, medpacA, medpacC}) {
        item->m_nModelVariation = 2;  // no stacking with the listed ones
        party.AddItem(&item, 1, 0, 0);
    }
    // Base item decides first, which puts the grenade between sword and bag although it came
    // later. Among the three medpacs the name decides, so A goes before B and C after it, whatever
    // the order of adding.
    expected = {sword, grenade, bag, medpacA, medpacB, medpacC};
    ASSERT_EQ(party.GetItemCount(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(party.ItemListGetItem(i), expected[static_cast<size_t>(i)]) << i;
    }
    // The second argument counts matches from 0. Grenades and medpacs both answer to 10, so the
    // grenade is match 0 and Medpac A, next in sorted order, is match 1.
    EXPECT_EQ(party.FindItemWithBaseItemType(10, 1), medpacA->m_idSelf);
}

TEST_F(ItemStacks, SearchesLookIntoContainers) {
    CQVSCreature* creature = world.sandbox->NewCreature();
    CItemRepository* list = creature->m_pcItemRepository;
    CQVSItem* bag = Item(itemtest::kBag, 1, "bag");
    CQVSItem* inner = Item(itemtest::kGrenade, 1, "inner");
    bag->GetItemRepository()->InsertItem(inner, 0);
    CQVSItem* outer = Item(itemtest::kMedpac, 1, "outer");
    list->InsertItem(outer, 0);
    // Inserted at position 0 after the medpac, the bag stands in front of it, so a search enters
    // the bag before it reaches outer.
    list->InsertItem(bag, 0);
    EXPECT_EQ(list->FindItemWithBaseItemType(10, 0), inner->m_idSelf);
    // Both inner and outer match 10, but inner is match 0 of the bag's search and outer is match 0
    // of the creature's list. Neither count reaches 1, so nothing is found.
    EXPECT_EQ(list->FindItemWithBaseItemType(10, 1), kItemStacksNone)
        << "the nested search counts on its own";
    EXPECT_EQ(list->FindItemWithTag(CQelString("inner")), inner->m_idSelf);
    EXPECT_EQ(list->GetItemInRepository(inner, 0), 0);
    // The second argument decides whether containers are entered; with 0 just the list's direct
    // entries count.
    EXPECT_EQ(list->GetItemInRepository(inner, 1), 1);
    inner->SetFlag(CQVSItem::kFlagInfinite, 1);
    CQVSItem* like = Item(itemtest::kGrenade, 1, "inner");
    // A matching item flagged infinite gives -1 in place of a count, so callers must not add the
    // result up unchecked.
    EXPECT_EQ(bag->GetItemRepository()->GetMatchingItemCount(like), -1);
    // Unlike the searches by type and tag, this count does not enter containers, so the grenade in
    // the bag is not seen.
    EXPECT_EQ(list->GetMatchingItemCount(like), 0);
}

}  // namespace
