// The item, inventory, credits and store commands run by a script.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CItemRepository.h"
#include "CQVInventory.h"
#include "CQVSCreature.h"
#include "CQVSPlaceable.h"
#include "CQVSStore.h"
#include "CQVVirtualMachineCommands.h"
#include "CScriptLocation.h"
#include "CServerAIMaster.h"
#include "CServerQelAppInternal.h"
#include "CVirtualMachine.h"
#include "CommandHarness.h"
#include "GffWriter.h"
#include "ItemWorld.h"

namespace {

using itemtest::ItemWorld;
using qeltest::CommandArg;
using qeltest::ObjectArg;

// The commands answer this id when there is no object. The tests also pass it for a missing
// caller, target or former owner.
const uint32_t kNone = 0x7F000000;

// Gives the bytes of a small item template. Fields not written here take the item reader's
// defaults.
std::string Template(int32_t baseItem, const char* tag, uint32_t cost) {
    return qeltest::WriteGffBytes("UTI ", [&](CResGFF& gff, CResStruct& top) {
        gff.WriteFieldINT(&top, baseItem, "BaseItem");
        gff.WriteFieldCQelString(&top, CQelString(tag), "Tag");
        gff.WriteFieldDWORD(&top, cost, "AddCost");
    });
}

// Runs commands by number against a sandbox world with one creature. Arguments go in through Call,
// and results are popped from the virtual machine's stack by Int and Object.
class ItemCommands : public ::testing::Test {
protected:
    // Two templates exist, so a name such as "nosuch" finds nothing. The world must be built
    // before the body uses its sandbox, and the creature comes after the commands are attached.
    ItemCommands()
        : world(-1, {{"gren.uti", Template(itemtest::kGrenade, "gren", 39)},
                     {"g_i_credits001.uti", Template(itemtest::kCredits, "credits", 1)}}) {
        world.sandbox->m_cVirtualMachine.SetCommandImplementer(Commands());
        creature = world.sandbox->NewCreature();
    }
    // Runs while the world still exists, since members are destroyed after this body, and leaves
    // the virtual machine without a pointer to the commands.
    ~ItemCommands() override { world.sandbox->m_cVirtualMachine.SetCommandImplementer(nullptr); }

    CQVVirtualMachineCommands* Commands() { return world.sandbox->Internal()->m_pVirtualMachineCommands; }
    // Runs a command without reading a result. The last argument tells whether the caller is a
    // real object, so it is 1 just when one was given.
    qeltest::CommandCall Call(int id, const std::vector<CommandArg>& args, uint32_t caller = kNone) {
        return qeltest::CallCommand(Commands(), id, args, -1, caller, caller != kNone ? 1 : 0);
    }
    int Int(int id, const std::vector<CommandArg>& args, uint32_t caller = kNone) {
        EXPECT_EQ(Call(id, args, caller).code, 0) << id;
        // An unlikely start value, so a pop that fails is not mistaken for an answer such as 0 or
        // -1.
        int value = -12345;
        EXPECT_TRUE(g_pVirtualMachine->StackPopInteger(&value)) << id;
        return value;
    }
    uint32_t Object(int id, const std::vector<CommandArg>& args, uint32_t caller = kNone) {
        EXPECT_EQ(Call(id, args, caller).code, 0) << id;
        uint32_t value = 0;
        EXPECT_TRUE(g_pVirtualMachine->StackPopObject(&value)) << id;
        return value;
    }
    // Script object ids have 32 bits, so the 64-bit id of the object is cut down to fit.
    static ObjectArg O(const CGameObject* o) { return ObjectArg{static_cast<uint32_t>(o->m_idSelf)}; }
    CQVSItem* ItemOf(uint32_t id) { return world.sandbox->Internal()->GetItemByGameObjectID(id); }

    ItemWorld world;
    CQVSCreature* creature;
};

TEST_F(ItemCommands, CreateItemOnObjectCapsTheStackAndRefusesNone) {
    // The name is matched whatever its case, as "GREN" finds gren.uti, and the 50 asked for become
    // a stack of 10.
    CQVSItem* made = ItemOf(Object(31, {std::string("GREN"), O(creature), 50}));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->m_nStackSize, 10u);
    EXPECT_EQ(made->GetPossessor(), creature->m_idSelf);
    EXPECT_TRUE(made->GetFlag(CQVSItem::kFlagDropable));
    EXPECT_EQ(creature->GetItemRepository(1)->GetItemCount(), 1);

    const struct {
        const char* what;
        std::vector<CommandArg> args;
    } refused[] = {
        {"stack of 0", {std::string("gren"), O(creature), 0}},
        {"no target", {std::string("gren"), ObjectArg{kNone}}},
        {"no template", {std::string("nosuch"), O(creature)}},
        {"no resource name", {std::string("../gren"), O(creature)}},
    };
    for (const auto& c : refused) {
        EXPECT_EQ(Object(31, c.args), kNone) << c.what;
    }
    // Still the one item from the first call, so none of the refused calls left anything with the
    // creature.
    EXPECT_EQ(creature->GetItemRepository(1)->GetItemCount(), 1);

    // A store that merges the new item answers with the stack it joined.
    CQVSStore* store = new CQVSStore();
    const uint32_t first = Object(31, {std::string("gren"), O(store), 2});
    // The 3 new grenades join the 2 already in the store and stop being an item of their own, so
    // the command has to answer the older id; the stack is then 5.
    EXPECT_EQ(Object(31, {std::string("gren"), O(store), 3}), first);
    EXPECT_EQ(ItemOf(first)->m_nStackSize, 5u);
}

TEST_F(ItemCommands, InventoryWalkDescendsIntoContainers) {
    auto named = [&](int32_t base, const char* tag) { return world.NewItem(base, 1, tag); };
    CQVSItem* a = named(itemtest::kSword, "a");
    CQVSItem* c = named(itemtest::kBag, "c");
    CQVSItem* x = named(itemtest::kSword, "x");
    CQVSItem* y = named(itemtest::kStaff, "y");
    CQVSItem* b = named(itemtest::kArmour, "b");
    // The walk gives back the latest item first, so they are acquired in reverse to come out as a,
    // c, b. The bag is filled with y before x for the same reason.
    for (CQVSItem* item : {b, c, a}) {
        creature->AcquireItem(&item, kNone, kNone, 0);
    }
    for (CQVSItem* item : {y, x}) {
        // AddItem takes the address of the pointer and may change it, so it gets a copy and item
        // still names the same object for SetPossessor.
        CQVSItem* ref = item;
        c->GetItemRepository()->AddItem(&ref, 0, 0, 0);
        item->SetPossessor(c->m_idSelf, 0, 0, kNone);
    }
    // 339 starts a walk and 340 goes on from where the last call stopped, so the order of calls
    // matters. The bag c is followed at once by its contents x and y, then comes b, and the sixth
    // answer, kNone, ends the walk.
    std::vector<uint32_t> walk = {Object(339, {O(creature)})};
    for (int i = 0; i < 5; ++i) {
        walk.push_back(Object(340, {O(creature)}));
    }
    const std::vector<uint32_t> expected = {static_cast<uint32_t>(a->m_idSelf), static_cast<uint32_t>(c->m_idSelf),
                                            static_cast<uint32_t>(x->m_idSelf), static_cast<uint32_t>(y->m_idSelf),
                                            static_cast<uint32_t>(b->m_idSelf), kNone};
    EXPECT_EQ(walk, expected);
    // A container walks its own list; the possessor query looks through it.
    EXPECT_EQ(Object(339, {O(c)}), x->m_idSelf);
    EXPECT_EQ(Object(340, {O(c)}), y->m_idSelf);
    EXPECT_EQ(Object(340, {O(c)}), kNone);
    // x lies in the bag c, yet the answer is the creature that holds the bag.
    EXPECT_EQ(Object(29, {O(x)}), creature->m_idSelf);
    // The search by tag also looks inside the bag, and "Y" matches the tag "y".
    EXPECT_EQ(Object(30, {O(creature), std::string("Y")}), y->m_idSelf);
}

TEST_F(ItemCommands, QueriesOfItemsAndOfOtherObjects) {
    CQVSItem* gren = ItemOf(Object(31, {std::string("gren"), O(creature), 3}));
    ASSERT_NE(gren, nullptr);
    EXPECT_EQ(Int(138, {O(gren)}), 3);
    EXPECT_EQ(Int(475, {O(gren)}), 3);
    // For an object that is not an item the two stack queries differ: 138 answers 0, while 475
    // answers -1.
    EXPECT_EQ(Int(138, {O(creature)}), 0);
    EXPECT_EQ(Int(475, {O(creature)}), -1);
    EXPECT_EQ(Int(397, {O(creature)}), 256);
    EXPECT_EQ(Int(775, {O(gren)}), 1);  // 39 / 20
    EXPECT_EQ(Int(332, {O(gren)}), 1);
    EXPECT_EQ(Int(570, {O(creature)}), 1);

    // The size is held between 1 and the stack limit of the base item: 0 becomes 1, and 50 becomes
    // 10.
    Call(150, {O(gren), 0});
    EXPECT_EQ(gren->m_nStackSize, 1u);
    Call(150, {O(gren), 50});
    EXPECT_EQ(gren->m_nStackSize, 10u);

    CQVSItem* blade = world.NewItem(itemtest::kSword, 1, "blade");
    creature->m_pInventory->PutItemInSlot(16, blade->m_idSelf);
    // The inventory takes a slot as a bit and the command takes its number: bit 16 is 1 << 4, so
    // slot 4 finds the blade.
    EXPECT_EQ(Object(155, {4, O(creature)}), blade->m_idSelf);
    // Numbers without a slot must be turned away before they become a bit, as shifting a 32-bit
    // value by -1 or 40 is undefined in C++.
    for (int slot : {-1, 20, 40}) {
        EXPECT_EQ(Object(155, {slot, O(creature)}), kNone) << slot;
    }
}

TEST_F(ItemCommands, OpenStoreClampsTheAdjustmentsAndSignalsTheStore) {
    CQVSStore* store = new CQVSStore();
    // Drops the events queued while the world was set up, so the count below covers the command
    // alone.
    world.sandbox->TakeEvents();
    // Both adjustments are held within -100 to 100: 250 becomes 100 and -300 becomes -100.
    Call(378, {O(store), O(creature), 250, -300});
    EXPECT_EQ(store->m_nMarkUpAdjustment, 100);
    EXPECT_EQ(store->m_nMarkDownAdjustment, -100);
    int signals = 0;
    for (const auto& event : world.sandbox->TakeEvents()) {
        signals += event.kind == CServerAIMaster::EVENT_SIGNAL_EVENT && event.target == store->m_idSelf &&
                   event.scriptEventType == CQVSStore::kScriptEventOpenStore;
    }
    EXPECT_EQ(signals, 1);
    // Not a store: nothing.
    Call(378, {O(creature), O(creature), 5});
    // This works as a check because the loop above already took the earlier events out of the
    // queue.
    EXPECT_TRUE(world.sandbox->TakeEvents().empty());
}

TEST_F(ItemCommands, TakeGoldTakesNoMoreThanTheCreatureHas) {
    CQVSPlaceable* chest = new CQVSPlaceable();
    chest->m_bHasInventory = 1;
    creature->AddGold(120, 0);
    // The caller is the one who receives the gold. 500 are asked for, but the creature has 120, so
    // 120 move. A placeable receives them as one credits item with a stack of 120.
    Call(444, {500, O(creature), 0}, static_cast<uint32_t>(chest->m_idSelf));
    EXPECT_EQ(creature->GetGold(), 0);
    ASSERT_EQ(chest->m_lItems.m_nCount, 1);
    CQVSItem* credits = ItemOf(static_cast<uint32_t>(chest->m_lItems[0]));
    ASSERT_NE(credits, nullptr);
    EXPECT_EQ(credits->m_nStackSize, 120u);

    CQVSCreature* other = world.sandbox->NewCreature();
    creature->AddGold(30, 0);
    // A creature as the caller gets the amount added to its own gold: of 30, 10 move and 20 stay.
    Call(444, {10, O(creature), 0}, static_cast<uint32_t>(other->m_idSelf));
    EXPECT_EQ(creature->GetGold(), 20);
    EXPECT_EQ(other->GetGold(), 10);
    // A negative amount must change nothing; taking -5 literally would turn 20 into 25.
    Call(322, {O(creature), -5});
    EXPECT_EQ(Int(418, {O(creature)}), 20);
}

// A bag takes a creature's items and its gold as a credits item; the count
// it answers leaves the credits out, and the creature holds them no more.
TEST_F(ItemCommands, ABagTakesACreaturesItemsAndGoldAndCountsTheItems) {
    for (int i = 0; i < 3; ++i) {
        // The tags differ and the three grenades stay separate items, which is what makes the
        // count below 3.
        CQVSItem* item = world.NewItem(itemtest::kGrenade, 1, "gren" + std::to_string(i));
        ASSERT_TRUE(creature->AcquireItem(&item, kNone, kNone, 0));
    }
    creature->AddGold(75, 0);
    CQVSPlaceable* bag = new CQVSPlaceable();
    bag->m_bHasInventory = 1;
    EXPECT_EQ(bag->AcquireItemsFromObject(creature->m_idSelf, 0), 3);
    EXPECT_EQ(creature->GetGold(), 0);
    // Three grenades and the credits item, which is added last and so is found at index 3.
    ASSERT_EQ(bag->m_lItems.m_nCount, 4);
    EXPECT_EQ(creature->GetItemRepository(1)->GetItemCount(), 0);
    for (int i = 0; i < 3; ++i) {
        CQVSItem* item = ItemOf(static_cast<uint32_t>(bag->m_lItems[i]));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetPossessor(), bag->m_idSelf);
    }
    CQVSItem* credits = ItemOf(static_cast<uint32_t>(bag->m_lItems[3]));
    ASSERT_NE(credits, nullptr);
    EXPECT_EQ(credits->m_nStackSize, 75u);
}

// An item a placeable takes leaves the ground it lay on.
TEST_F(ItemCommands, APlaceableTakesAnItemOffTheGround) {
    CQVSItem* item = world.NewItem(itemtest::kGrenade, 1, "gren");
    item->AddToArea(world.sandbox->Area(), 2.0f, 2.0f, 0.0f, 0);
    // Makes sure the item really lies in the area first; without this the null check after
    // AcquireItem would prove nothing.
    ASSERT_NE(item->GetArea(), nullptr);
    CQVSPlaceable* chest = new CQVSPlaceable();
    chest->m_bHasInventory = 1;
    EXPECT_EQ(chest->AcquireItem(item->m_idSelf, kNone, 1), 1);
    EXPECT_EQ(item->GetArea(), nullptr);
    EXPECT_EQ(item->GetPossessor(), chest->m_idSelf);
}

TEST_F(ItemCommands, CreateItemOnFloorLeavesNothingForAMissingTemplate) {
    CScriptLocation location;
    // The template is missing, so the answer has to be kNone and not the id of a half-made item.
    EXPECT_EQ(Object(766, {std::string("nosuch"), qeltest::StructArg{2, &location}, 0}), kNone);
}

}  // namespace
