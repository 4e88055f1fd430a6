// Equipment: the hand rules, the use restrictions, the equip and unequip
// actions with their cancel messages, and the trial of the best weapon.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CItemRepository.h"
#include "CQVBaseItemArray.h"
#include "CQVItemProperty.h"
#include "CQVPartyTable.h"
#include "CQVRules.h"
#include "CQVSCombatRound.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSItem.h"
#include "CQVSObjectActionNode.h"
#include "CServerInfo.h"
#include "CServerQelAppInternal.h"
#include "CTwoDimArrays.h"
#include "CreatureSandbox.h"

namespace {

using qeltest::CreatureSandbox;
using qeltest::TwoDATable;

// Puts items on a sandbox creature and checks which slot they end in, what leaves for them, and
// which feedback, cancel messages and area events come out. The fixture builds the sandbox from
// small rule tables, loads the item rules from them and makes one creature with a player. Tests
// place items with Carried or Worn, then ask CanEquipItem for a verdict, queue actions with the
// Add functions or carry them out with RunEquip and RunUnequip. Sent messages pile up in one list,
// so a test clears it before the step it wants to observe.
const uint32_t kRight = 0x10;
const uint32_t kLeft = 0x20;
const uint32_t kRight2 = 0x40000;
const uint32_t kLeft2 = 0x80000;
const uint32_t kBody = 0x2;

// The order must match the rows of the BASEITEMS table in Rules, because these values are stored
// in m_nBaseItem as row numbers.
enum BaseItem { kSword, kBeam, kGreatsword, kArmour, kBelt, kClaw };

TwoDATable Rows(std::vector<std::string> columns, std::vector<std::vector<std::string>> cells) {
    TwoDATable table;
    table.columns = std::move(columns);
    table.cells = std::move(cells);
    for (size_t i = 0; i < table.cells.size(); ++i) {
        // Labels are the row numbers as text, so a row's position in cells is also its label.
        table.rowLabels.push_back(std::to_string(i));
    }
    return table;
}

qeltest::SandboxRules Rules() {
    qeltest::SandboxRules rules = qeltest::DefaultCreatureRules();
    // Race 6 adds 4 to Strength.
    std::vector<std::vector<std::string>> races(8, {"1", "0"});
    races[6] = {"1", "4"};
    rules.tables["RacialTypes"] = Rows({"Name", "STRAdjust"}, races);
    rules.tables["CLASSES"] = Rows({"Name", "HitDie"}, {{"1", "8"}, {"2", "6"}});
    // EquipableSlots is a sum of slot bits. 786480 is 0xC0030, both hands of both weapon sets;
    // 262160 is 0x40010, the two right hands only, for the greatsword. 16384 is 0x4000, the claw
    // slot used in the last test.
    rules.tables["BASEITEMS"] =
        Rows({"label", "ItemType", "WeaponWield", "WeaponType", "RangedWeapon", "EquipableSlots", "BaseAC",
              "WeaponSize", "Stacking"},
             {{"sword", "4", "1", "1", "0", "786480", "0", "2", "1"},
              {"beam", "5", "1", "2", "1", "786480", "0", "2", "1"},
              {"greatsword", "4", "3", "1", "0", "262160", "0", "3", "1"},
              {"armour", "31", "0", "0", "0", "2", "4", "0", "1"},
              {"belt", "20", "0", "0", "0", "1024", "0", "0", "1"},
              {"claw", "4", "1", "1", "0", "16384", "0", "1", "1"}});
    // All 27 rows name the same value table, so whichever cost table a property points to, the
    // lookup ends in iprp_attrcost.
    std::vector<std::vector<std::string>> costTables(27, {"iprp_attrcost"});
    rules.tables["IPRP_COSTTABLE"] = Rows({"Name"}, costTables);
    std::vector<std::vector<std::string>> values;
    for (int v = 0; v <= 20; ++v) {
        // Row v holds the value v, so a property's cost value reads as the score itself: 14 means
        // 14.
        values.push_back({std::to_string(v)});
    }
    rules.tables["iprp_attrcost"] = Rows({"Value"}, values);
    // The dearest item allowed per level, starting with level 1: 100, then 1000. An item worth 500
    // is too much for level 1 and fits level 2.
    rules.tables["ItemValue"] = Rows({"MAXSINGLEITEMVALUE"}, {{"100"}, {"1000"}});
    return rules;
}

class EquipmentTest : public ::testing::Test {
protected:
    void SetUp() override {
        sandbox.reset(new CreatureSandbox(Rules()));
        // These loads work through g_pRules and need the tables handed to the sandbox, so they
        // come after it is built and before any item is created.
        g_pRules->m_pBaseItemArray->Load();
        g_pRules->m_p2DArrays->LoadIPRPCostTables();
        g_pRules->m_p2DArrays->Load2DArrays_ItemValues();
        creature = sandbox->NewCreature(sandbox->Area(), 5.0f, 5.0f);
        creature->m_pStats->m_bIsPC = 0;
        player = sandbox->MakePlayer(creature->m_idSelf);
        // Throws away the events raised by the setup, so that tests see just their own.
        sandbox->TakeEvents();
    }
    void TearDown() override {
        // Unloaded while the sandbox still exists, in the reverse order of SetUp.
        g_pRules->m_p2DArrays->UnLoadIPRPCostTables();
        sandbox.reset();
    }

    // A carried item of the base item.
    CQVSItem* Carried(int baseItem) {
        CQVSItem* item = new CQVSItem();
        item->m_nBaseItem = baseItem;
        // AddItem takes the address of the pointer, so it gets a copy and item keeps pointing at
        // the new object.
        CQVSItem* added = item;
        creature->GetItemRepository(1)->AddItem(&added, 0, 0, 0);
        // Being in the carried list is not the whole state; the item also has to name the creature
        // as its possessor.
        item->SetPossessor(creature->m_idSelf, 0, 0, CGameObject::INVALID_OBJECT_ID);
        return item;
    }
    CQVSItem* Worn(int baseItem, uint32_t slot) {
        CQVSItem* item = new CQVSItem();
        item->m_nBaseItem = baseItem;
        item->SetPossessor(creature->m_idSelf, 0, 0, CGameObject::INVALID_OBJECT_ID);
        // Equips directly without asking CanEquipItem, so a test can set up hands the rules would
        // not produce, such as a left weapon with an empty right.
        creature->EquipItem(slot, item, 1, 1, 1);
        return item;
    }
    // Returns the numbers in sending order, which lets a test compare the whole sequence and so
    // notice extra messages too.
    std::vector<int> FeedbackIds() {
        std::vector<int> ids;
        for (const auto& sent : sandbox->m_pMessage->m_lSent) {
            if (sent.kind == "cc") {
                ids.push_back(sent.feedbackId);
            }
        }
        return ids;
    }
    // Counts sent messages of the given kind; the tests use "equip" and "unequip" for the two
    // cancel messages.
    int Cancels(const char* kind) {
        int count = 0;
        for (const auto& sent : sandbox->m_pMessage->m_lSent) {
            count += sent.kind == kind;
        }
        return count;
    }

    std::unique_ptr<CreatureSandbox> sandbox;
    CQVSCreature* creature = nullptr;
    CQVSPlayer* player = nullptr;
};

// The hands: where a weapon goes and what leaves for it.
TEST_F(EquipmentTest, HandRulesPickTheHandAndWhatIsCleared) {
    struct Case {
        const char* name;
        int right;  // base item in the right hand, -1 empty
        int left;
        int item;
        uint32_t slot;
        // 0 refuses, 1 puts the item into a free slot, 2 replaces one weapon, 3 clears both hands
        // of the first set and 4 both hands of the second.
        int result;
        // CanEquipItem may rewrite the slot through its pointer. With a beam in the right hand, a
        // sword asked for the left comes back as the right with result 2, because a ranged weapon
        // there has to give way.
        uint32_t slotAfter;
    } cases[] = {
        {"both empty: a left request goes right", -1, -1, kSword, kLeft, 1, kRight},
        {"one-handed melee beside one-handed melee", kSword, -1, kSword, kLeft, 1, kLeft},
        {"the same request for the right hand replaces", kSword, -1, kSword, kRight, 2, kRight},
        {"a ranged weapon in the right is replaced", kBeam, -1, kSword, kLeft, 2, kRight},
        {"two-handed with both hands full clears both", kSword, kSword, kGreatsword, kRight, 3, kRight},
        {"one-handed with both full replaces the asked hand", kSword, kSword, kSword, kLeft, 2, kLeft},
        {"a left hand without a right refuses", -1, kSword, kSword, kLeft, 0, kLeft},
        {"two-handed beside an empty left clears both", kSword, -1, kGreatsword, kRight, 3, kRight},
        {"the second set clears with 4", kSword, kSword, kGreatsword, kRight2, 4, kRight2},
        {"a belt is no weapon", -1, -1, kBelt, kLeft, 0, kLeft},
    };
    for (const Case& c : cases) {
        const bool second = c.slot == kRight2;
        std::vector<CQVSItem*> made;
        if (c.right >= 0) {
            made.push_back(Worn(c.right, second ? kRight2 : kRight));
        }
        if (c.left >= 0) {
            made.push_back(Worn(c.left, second ? kLeft2 : kLeft));
        }
        CQVSItem* item = Carried(c.item);
        uint32_t slot = c.slot;
        EXPECT_EQ(creature->CanEquipItem(item, &slot, 0, 0, 0), c.result) << c.name;
        // After a refusal the slot is not compared, as there is no place the item would go.
        if (c.result != 0) {
            EXPECT_EQ(slot, c.slotAfter) << c.name;
        }
        made.push_back(item);
        // Empties the hands and the carried items before the next case, which shares the creature.
        // Removing the right weapon can move the left one over, but RemoveItem is given the item
        // and not the slot, so it is still found.
        for (CQVSItem* held : made) {
            // Detached from the creature before the delete, so that no slot or list keeps a
            // pointer to freed memory.
            creature->RemoveItem(held, 0, 0, nullptr);
            delete held;
        }
    }
}

// Use restrictions: a base score counts, not what the race adds; the level
// an item asks of a player character; body armour in a fight.
TEST_F(EquipmentTest, RestrictionsRefuseWithTheirFeedback) {
    CQVSItem* gloves = Carried(kBelt);
    gloves->SetNumPassiveProperties(1);
    CQVItemProperty* strength = gloves->GetPassiveProperty(0);
    strength->m_nPropertyName = 69;
    strength->m_nSubType = 0;
    // A row number in the cost table, where row 14 holds 14: the item asks for a base Strength of
    // 14.
    strength->m_nCostValue = 14;
    strength->m_nUpgradeType = 255;
    creature->m_pStats->m_nRace = 6;
    creature->m_pStats->SetSTRBase(13);
    ASSERT_EQ(creature->m_pStats->GetSTRStat(), 17) << "the race raises the score";
    uint32_t slot = 1024;
    // A base of 13 is refused although the race lifts the score to 17; the base of 14 below is
    // enough.
    EXPECT_EQ(creature->CanEquipItem(gloves, &slot, 1, 0, 1), 0);
    EXPECT_EQ(FeedbackIds(), std::vector<int>{232});
    creature->m_pStats->SetSTRBase(14);
    EXPECT_EQ(creature->CanEquipItem(gloves, &slot, 1, 0, 1), 1);

    // An item worth 500 needs level 2 while the server restricts by level.
    CQVSItem* costly = Carried(kSword);
    costly->m_nAddCost = 500;
    // The level limit is for player characters, so the creature becomes one for this part and is
    // changed back afterwards.
    creature->m_pStats->m_bIsPC = 1;
    sandbox->Internal()->m_pServerInfo->m_bItemLevelRestriction = 1;
    // Clears the earlier refusal, or its 232 would still stand in front of the expected 98.
    sandbox->m_pMessage->m_lSent.clear();
    slot = kRight;
    EXPECT_EQ(creature->CanEquipItem(costly, &slot, 1, 0, 1), 0);
    EXPECT_EQ(FeedbackIds(), std::vector<int>{98});
    // The same item and slot pass once the fourth argument is set, so the level was the one reason
    // for the refusal.
    EXPECT_EQ(creature->CanEquipItem(costly, &slot, 1, 1, 1), 1) << "ignoring the level";
    creature->m_pStats->m_bIsPC = 0;

    // Body armour cannot go on or come off in combat of kind 1.
    CQVSItem* armour = Carried(kArmour);
    CQVSItem* worn = Worn(kArmour, kBody);
    creature->m_bCombatState = 1;
    creature->m_nCombatKind = 1;
    sandbox->m_pMessage->m_lSent.clear();
    EXPECT_EQ(creature->AddEquipItemActions(armour->m_idSelf, kBody, 0, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(creature->AddUnequipActions(worn->m_idSelf, CGameObject::INVALID_OBJECT_ID, 0, 0, 0, 0, 0), 0);
    // One entry for each refused action, in call order: 193 for putting armour on, 194 for taking
    // it off.
    EXPECT_EQ(FeedbackIds(), (std::vector<int>{193, 194}));
    EXPECT_EQ(Cancels("equip"), 1);
    EXPECT_EQ(Cancels("unequip"), 1);
    creature->m_nCombatKind = 2;
    // In combat of kind 2 the action is accepted, though the creature is still fighting and still
    // wears the other armour.
    EXPECT_EQ(creature->AddEquipItemActions(armour->m_idSelf, kBody, 0, 1, 0, 0, 0, 0), 1);
}

// The equip action runs the rules: the weapon in the right hand goes back
// into the carried items, a second request for the slot replaces the first,
// and an item the creature cannot reach is refused with a cancel.
TEST_F(EquipmentTest, EquipActionsReplaceTheSlotAndCancelWhatTheyCannotReach) {
    CQVSItem* beam = Worn(kBeam, kRight);
    CQVSItem* sword = Carried(kSword);
    CQVSItem* other = Carried(kSword);
    ASSERT_EQ(creature->AddEquipItemActions(sword->m_idSelf, kLeft, 0, 1, 0, 0, 0, 0), 1);
    ASSERT_EQ(creature->AddEquipItemActions(other->m_idSelf, kLeft, 0, 1, 0, 0, 0, 0), 1);
    // Both requests name the left hand, so the later one takes the earlier one's place in the
    // queue. The sword stays carried and is used again further down.
    EXPECT_EQ(creature->m_lQueuedActions.Count(), 1) << "the second request took the first one over";
    EXPECT_EQ(creature->RunEquip(other->m_idSelf, kLeft, 1), 1);
    // The request was for the left hand, but the rules turned it to the right because of the beam.
    EXPECT_EQ(creature->GetItemInSlot(kRight), other) << "a ranged right hand gives way";
    EXPECT_EQ(creature->GetItemInSlot(kLeft), nullptr);
    EXPECT_TRUE(creature->GetItemRepository(1)->GetItemInRepository(beam, 0));
    EXPECT_FALSE(creature->GetItemRepository(1)->GetItemInRepository(other, 0));
    // The 1 passed as RunEquip's last argument is recorded for the slot the weapon really went to,
    // not the one asked for.
    EXPECT_EQ(creature->GetLastInstantEquip(kRight), 1);

    // An item lying in the world, held by nobody, is not the creature's to take.
    CQVSItem* stray = new CQVSItem();
    stray->m_nBaseItem = kSword;
    sandbox->m_pMessage->m_lSent.clear();
    EXPECT_EQ(creature->RunEquip(stray->m_idSelf, kLeft, 0), 0);
    EXPECT_EQ(Cancels("equip"), 1);
    EXPECT_EQ(creature->GetItemInSlot(kLeft), nullptr);
    delete stray;

    // Taking off the right-hand weapon moves the left one over.
    EXPECT_EQ(creature->RunEquip(sword->m_idSelf, kLeft, 0), 1);
    ASSERT_EQ(creature->GetItemInSlot(kLeft), sword);
    EXPECT_EQ(creature->RunUnequip(other->m_idSelf, CGameObject::INVALID_OBJECT_ID, 1, nullptr, 0, 0), 1);
    EXPECT_EQ(creature->GetItemInSlot(kRight), sword);
    EXPECT_EQ(creature->GetItemInSlot(kLeft), nullptr);
}

// Equipping records a party's forfeit and tells the area;
// the best-weapon trial changes nothing of the sort.
TEST_F(EquipmentTest, EquippingPostsEventsAndTheWeaponTrialDoesNot) {
    CQVPartyTable& party = sandbox->PartyTable();
    // A nonzero condition is needed for the later equip to count as a violation; the field below
    // must still be 0 after the trial.
    party.m_nForfeitConditions = 4;
    party.m_nForfeitViolation = 0;
    creature->m_bPartyMember = 1;
    Carried(kSword);
    Carried(kGreatsword);
    sandbox->TakeEvents();
    // The trial puts weapons in the hand to compare them and then restores it, and it must do so
    // silently: no events, no violation and no combat.
    EXPECT_EQ(creature->EquipMostDamagingMeleeWeapon(CGameObject::INVALID_OBJECT_ID, 0, 0), 1);
    EXPECT_TRUE(sandbox->TakeEvents().empty());
    EXPECT_EQ(party.m_nForfeitViolation, 0);
    EXPECT_EQ(creature->m_bCombatState, 0);
    EXPECT_EQ(creature->GetItemInSlot(kRight), nullptr) << "the trial leaves the hands as they were";
    EXPECT_EQ(creature->m_lQueuedActions.Count(), 1) << "the best weapon is queued";

    CQVSItem* sword = Carried(kSword);
    EXPECT_EQ(creature->RunEquip(sword->m_idSelf, kRight, 0), 1);
    EXPECT_EQ(party.m_nForfeitViolation, 4);
    int forfeitEvents = 0;
    for (const auto& event : sandbox->TakeEvents()) {
        // Adds 1 for an event that matches in type, number and target, so other events from the
        // same equip do not disturb the count.
        forfeitEvents += event.scriptEventType == 11 && event.integer0 == 4001 &&
                         event.target == sandbox->Area()->m_idSelf;
    }
    EXPECT_EQ(forfeitEvents, 1) << "the area hears of the violation";
    creature->m_bPartyMember = 0;
}

// Removing the right-hand weapon from a creature takes it off as the
// unequip action does: the left-hand weapon moves over to the right hand.
TEST_F(EquipmentTest, RemovingTheRightHandWeaponMovesTheLeftOneOver) {
    CQVSItem* right = Worn(kSword, kRight);
    CQVSItem* left = Worn(kSword, kLeft);
    CQVSItem* out = nullptr;
    ASSERT_EQ(creature->RemoveItem(right, 0, 0, &out), 1);
    EXPECT_EQ(out, right) << "the removed item is handed out";
    EXPECT_EQ(creature->GetItemInSlot(kRight), left);
    EXPECT_EQ(creature->GetItemInSlot(kLeft), nullptr);
    const uint64_t none = CGameObject::INVALID_OBJECT_ID;
    // The item is fully released: it has no possessor and did not fall back into the carried
    // items, so deleting it here leaves no reference with the creature.
    EXPECT_EQ(right->GetPossessor(), none);
    EXPECT_FALSE(creature->GetItemRepository(1)->GetItemInRepository(right, 0));
    delete right;
}

// A creature that fights with a creature weapon looks for its best melee
// weapon among the creature weapons, for the creature-weapon slot.
TEST_F(EquipmentTest, TheBestMeleeWeaponOfAClawedCreatureGoesToItsClawSlot) {
    // The same bit as the claw row's EquipableSlots, 16384.
    const uint32_t kClawSlot = 0x4000;
    CQVSItem* worn = Worn(kClaw, kClawSlot);
    CQVSItem* spare = Carried(kClaw);
    // The precondition of the test: a worn claw makes the attack type 3, which turns the search to
    // creature weapons instead of swords.
    ASSERT_EQ(creature->m_pcCombatRound->GetWeaponAttackType(), 3);
    EXPECT_EQ(creature->EquipMostDamagingMeleeWeapon(CGameObject::INVALID_OBJECT_ID, 0, 0), 1);
    EXPECT_EQ(creature->GetItemInSlot(kClawSlot), worn) << "the trial puts the worn claw back";
    ASSERT_EQ(creature->m_lQueuedActions.Count(), 1) << "the spare claw is queued";
    // Reads the queued action instead of running it, to see which item and slot the search chose.
    CQVSObjectActionNode* queued = creature->m_lQueuedActions.GetAtPos(creature->m_lQueuedActions.GetHeadPos());
    EXPECT_EQ(queued->m_nActionId, 8u);
    // Action parameters are 32 bits wide and object ids are wider, so both sides are cut to 32
    // bits before comparing.
    EXPECT_EQ(static_cast<uint32_t>(queued->GetInteger(0)), static_cast<uint32_t>(spare->m_idSelf));
    EXPECT_EQ(static_cast<uint32_t>(queued->GetInteger(1)), kClawSlot);
}

}  // namespace
