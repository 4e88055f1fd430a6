// Item records of the object-update stream, the GUI lists, the single item
// messages of major 5, the inventory answers (major 12 and 13) and the
// quick-bar buttons (major 30).
#include <gtest/gtest.h>

#include "CGameObjectArray.h"
#include "CGuiInGame.h"
#include "CQVCArea.h"
#include "CQVCItem.h"
#include "KindsWorld.h"

namespace streamtest {
namespace {

using qeltest::ObjectStreamWriter;

constexpr uint64_t kPlayer = 0x80000010;
constexpr uint64_t kItem = 0x80000060;
constexpr uint64_t kOther = 0x80000061;

class ItemTest : public KindsTest {
protected:
    CQVCCreature* Player() {
        CQVCCreature* player = AddCreature(kPlayer, 1.0f, 1.0f);
        // Equipment records carry a slot and an item but no creature id. They apply to the
        // player's creature, so it has to be set before any of them is sent.
        m_cClient.SetPlayerCreature(kPlayer);
        return player;
    }
    // 'G' 'I' 'A' with the slot and an item record.
    static void Equip(ObjectStreamWriter& body, uint32_t slot, uint64_t id, uint32_t baseItem = 0) {
        body.Byte('G');
        body.Byte('I');
        body.Byte('A');
        body.Dword(slot);
        // The last argument is true for base item 1 alone, the body armour, whose record carries
        // an armour class. Leaving it out of step with the base item would shift the bytes of
        // every record behind it.
        body.ItemRecord(id, baseItem, 1, baseItem == 1);
    }
    // One major-12 answer; the handler's result.
    int Answer(uint8_t minor, uint64_t id, const std::vector<uint32_t>& dwords = {}) {
        // The body is the item id followed by the given dwords. Their number is part of what is
        // tested, since several minors check the size of the body.
        ObjectStreamWriter body;
        body.Id(id);
        for (uint32_t v : dwords) {
            body.Dword(v);
        }
        return Kinds(Frame(12, minor, body.m_bytes));
    }
};

// An item first arrives as worn and then as lying in the world under the same id. The second
// record must end the wearing on both sides, in the creature's slot and in the item's own fields.
TEST_F(ItemTest, AWorldAddOfAnItemWornInTheRightHandUnequipsIt) {
    CQVCCreature* player = Player();
    ObjectStreamWriter equip;
    Equip(equip, 0x10, kItem);
    EXPECT_EQ(KindsStream(equip), 1);
    CQVCItem* item = m_cClient.GetItemByGameObjectID(kItem);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(player->GetEquippedItemID(0x10), kItem);
    EXPECT_EQ(item->GetEquippedBy(), kPlayer);
    EXPECT_EQ(item->m_nInventorySlot, 0x10);
    // A worn item belongs to no area; the drop below brings it back as a world object.
    EXPECT_EQ(item->m_pArea, nullptr);

    ObjectStreamWriter drop;
    drop.Byte('A');
    drop.Byte(6);
    drop.ItemRecord(kItem, 0, 1);
    EndMark(drop);
    EXPECT_EQ(KindsStream(drop), 1);
    EXPECT_EQ(EndMarkApplied(), 1);
    // The same pointer is expected, so the add record reuses the client's item instead of making a
    // second one for the id.
    EXPECT_EQ(m_cClient.GetItemByGameObjectID(kItem), item);
    EXPECT_EQ(player->GetEquippedItemID(0x10), CGameObjectArray::INVALIDOBJID);
    EXPECT_EQ(item->GetEquippedBy(), CGameObjectArray::INVALIDOBJID);
    EXPECT_EQ(item->m_oidPossessor, CGameObjectArray::INVALIDOBJID);
}

// The counterpart of the worn item: an unknown id creates an item that joins the area and gets a
// node in the client's list. The 5 at the end of the record arrives as its stack size.
TEST_F(ItemTest, AWorldAddOfANewItemPutsItIntoTheAreaAndTheUpdater) {
    ObjectStreamWriter body;
    body.Byte('A');
    body.Byte(6);
    body.ItemRecord(kItem, 1, 2, 1, 5);
    EndMark(body);
    EXPECT_EQ(KindsStream(body), 1);
    EXPECT_EQ(EndMarkApplied(), 1);
    CQVCItem* item = m_cClient.GetItemByGameObjectID(kItem);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->m_pArea, Area());
    EXPECT_NE(item->m_pClientListNode, nullptr);
    EXPECT_EQ(item->m_nStackSize, 5u);
    EXPECT_EQ(item->m_nBaseItem, 1u);
}

// All the records name the player's creature although they claim to be about items. They must not
// touch the creature, yet each must be read to its last byte, or the end mark would not be
// recognised.
TEST_F(ItemTest, AnItemRecordForAnotherKindOfObjectLeavesItAloneAndStaysInStep) {
    Player();
    ObjectStreamWriter body;
    body.Byte('A');
    body.Byte(6);
    body.ItemRecord(kPlayer, 0, 1);
    // An armour's class comes also for an item that gets no twin.
    body.Byte('A');
    body.Byte(6);
    body.ItemRecord(kPlayer, 1, 2, 1);
    body.Byte('D');
    body.Byte(6);
    body.Id(kPlayer);
    body.Bool(1);
    // Mask 0 means that no fields follow the update's head, so the end mark comes right behind it.
    body.UpdateHead(6, kPlayer, 0);
    EndMark(body);
    EXPECT_EQ(KindsStream(body), 1);
    EXPECT_EQ(EndMarkApplied(), 1);
    EXPECT_NE(m_cClient.GetCreatureByGameObjectID(kPlayer), nullptr);
    // The single-item message answers 0 for the same wrong id, while the stream above skips the
    // record and returns 1. The lambda is called on the spot to build the body inside the
    // expression.
    EXPECT_EQ(Kinds(Frame(5, 8, [] {
                  ObjectStreamWriter script;
                  script.ItemRecord(kPlayer, 0, 1);
                  return script.m_bytes;
              }())),
              0);
    EXPECT_NE(m_cClient.GetCreatureByGameObjectID(kPlayer), nullptr);
}

// The item is sent twice for the same slot, then a delete for that slot follows. The second slot
// field staying at -1 shows that the repeat did not count as wearing the item in another place.
TEST_F(ItemTest, EquipmentRecordsEquipUnlessTheSlotHoldsTheItemAlready) {
    CQVCCreature* player = Player();
    ObjectStreamWriter body;
    Equip(body, 0x10, kItem);
    Equip(body, 0x10, kItem);
    body.Byte('G');
    body.Byte('I');
    body.Byte('D');
    // A delete for a hand slot does not empty it, so the item is still found in 0x10 below.
    body.Dword(0x10);
    EndMark(body);
    EXPECT_EQ(KindsStream(body), 1);
    EXPECT_EQ(EndMarkApplied(), 1);
    EXPECT_EQ(player->GetEquippedItemID(0x10), kItem);
    CQVCItem* item = m_cClient.GetItemByGameObjectID(kItem);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->m_nInventorySlot, 0x10);
    EXPECT_EQ(item->m_nSecondInventorySlot, -1);
}

// A weapon-set switch as the equipment records tell it: each weapon leaves
// its slot ('D') for the other set's ('A'), and back. The second set's slot
// it left is emptied, so the weapon is held once; the hands' own 'D' is
// left to the creature's record, which empties them (as here by hand).
TEST_F(ItemTest, AnEquipmentDeleteEmptiesTheSlotTheWeaponLeft) {
    CQVCCreature* player = Player();
    auto emptied = [](ObjectStreamWriter& body, uint32_t slot) {
        body.Byte('G');
        body.Byte('I');
        body.Byte('D');
        body.Dword(slot);
    };
    // Each weapon goes to the second set and returns: 0x10 to 0x40000 and back, then 0x20 to
    // 0x80000 and back. The order matters because every row starts from the slot where the row
    // before it left that weapon. At the end the weapons are in 0x10 and 0x20.
    const struct {
        uint64_t item;
        uint32_t from, to;
    } moves[] = {{kItem, 0x10, 0x40000}, {kItem, 0x40000, 0x10}, {kOther, 0x20, 0x80000}, {kOther, 0x80000, 0x20}};
    for (const auto& move : moves) {
        ObjectStreamWriter body;
        emptied(body, move.from);
        Equip(body, move.to, move.item);
        EndMark(body);
        EXPECT_EQ(KindsStream(body), 1);
        // Slots below 0x40000 are the hands, which the delete record leaves filled, so the test
        // empties them itself. The checks after it also prove that emptying the old slot leaves
        // the item's record of its new slot alone.
        if (move.from < 0x40000) {
            player->EquipToInventorySlot(move.from, nullptr, 0);
        }
        EXPECT_EQ(player->GetEquippedItemID(move.to), move.item) << std::hex << move.to;
        EXPECT_EQ(player->GetEquippedItemID(move.from), CGameObjectArray::INVALIDOBJID) << std::hex << move.from;
        CQVCItem* item = m_cClient.GetItemByGameObjectID(move.item);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->m_nInventorySlot, static_cast<int32_t>(move.to));
        EXPECT_EQ(item->GetEquippedBy(), kPlayer);
    }
    // The second set's left hand emptied alone: nobody holds the weapon.
    ObjectStreamWriter body;
    // The weapon is moved from 0x20 to 0x80000 and deleted from there within one body. After the
    // hand is emptied as well, no slot refers to it, and the item must say so with slot -1 and no
    // wearer.
    emptied(body, 0x20);
    Equip(body, 0x80000, kOther);
    emptied(body, 0x80000);
    EndMark(body);
    EXPECT_EQ(KindsStream(body), 1);
    player->EquipToInventorySlot(0x20, nullptr, 0);
    EXPECT_EQ(player->GetEquippedItemID(0x80000), CGameObjectArray::INVALIDOBJID);
    CQVCItem* item = m_cClient.GetItemByGameObjectID(kOther);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->m_nInventorySlot, -1);
    EXPECT_EQ(item->GetEquippedBy(), CGameObjectArray::INVALIDOBJID);
    EXPECT_EQ(player->GetEquippedItemID(0x10), kItem) << "the other weapon stays";
}

// Sends one record of each list kind in a row, so a wrong length in any of them would upset those
// behind it and the end mark.
TEST_F(ItemTest, ContainerAndRepositoryRecords) {
    ObjectStreamWriter body;
    body.Byte('G');
    body.Byte('C');
    body.Byte('A');
    body.Byte(2);
    body.Byte(3);
    // Column 2 and row 3 stand before the item record; the move record further down changes them
    // to 4 and 1, which is what the first checks see.
    body.ItemRecord(kItem, 0, 1);
    body.Byte('G');
    body.Byte('R');
    body.Byte('A');
    body.ItemRecord(kOther, 2, 1);
    body.Byte('G');
    body.Byte('B');
    body.Byte('U');
    body.Id(kOther);
    body.Dword(7);
    body.Dword(900);
    body.Byte('G');
    body.Byte('A');
    body.Byte('D');
    // The delete takes the item off its list but keeps the object; it is still found below with
    // the stack of 7 and the cost of 900.
    body.Id(kOther);
    body.Byte('G');
    body.Byte('C');
    body.Byte('M');
    body.Byte(4);
    body.Byte(1);
    body.Id(kItem);
    EndMark(body);
    EXPECT_EQ(KindsStream(body), 1);
    EXPECT_EQ(EndMarkApplied(), 1);
    CQVCItem* item = m_cClient.GetItemByGameObjectID(kItem);
    CQVCItem* other = m_cClient.GetItemByGameObjectID(kOther);
    ASSERT_NE(item, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(item->m_bInContainer, 1);
    EXPECT_EQ(item->m_nContainerColumn, 4);
    EXPECT_EQ(item->m_nContainerRow, 1);
    EXPECT_EQ(item->m_pArea, nullptr);
    EXPECT_EQ(item->m_pClientListNode, nullptr);
    EXPECT_EQ(other->m_bInContainer, 0);
    EXPECT_EQ(other->m_nStackSize, 7u);
    EXPECT_EQ(other->m_nCost, 900u);

    ObjectStreamWriter column;
    column.Byte('G');
    column.Byte('C');
    column.Byte('A');
    column.Byte(2);
    column.Byte(3);
    column.ItemRecord(kItem, 0, 1);
    // A second add for an item already held overwrites its place, from 4 and 1 back to 2 and 3,
    // and the pointer taken earlier stays valid.
    EXPECT_EQ(KindsStream(column), 1);
    EXPECT_EQ(item->m_nContainerColumn, 2);
    EXPECT_EQ(item->m_nContainerRow, 3);
}

// A count may mean the uses left of a property or the size of the stack, depending on the property
// at the given index.
TEST_F(ItemTest, QuickBarCountsSetTheStackOrThePropertyUses) {
    ObjectStreamWriter add;
    add.Byte('G');
    add.Byte('R');
    add.Byte('A');
    add.ItemRecord(kItem, 0, 1);
    EXPECT_EQ(KindsStream(add), 1);
    CQVCItem* item = m_cClient.GetItemByGameObjectID(kItem);
    ASSERT_NE(item, nullptr);
    item->SetNumActiveProperties(2);
    // Property 1 gets uses type 1, which makes its count a stack count. Property 0 keeps its
    // default and has a count of its own.
    item->GetActiveProperty(1)->m_nUsesPerDay = 1;
    ObjectStreamWriter counts;
    counts.Byte('G');
    counts.Byte('Q');
    counts.Byte(4);
    struct Entry {
        uint64_t id;
        uint8_t index;
        uint16_t uses;
    };
    // In order: 3 goes to the uses of property 0; the entry for the unknown item is read and
    // dropped; 12 sets the stack through property 1; 2 replaces it, as there is no property 5. The
    // stack therefore ends at 2.
    for (const Entry& e : {Entry{kItem, 0, 3}, Entry{kOther, 0, 9}, Entry{kItem, 1, 12}, Entry{kItem, 5, 2}}) {
        counts.Byte(0);
        counts.Byte(0);
        counts.Id(e.id);
        counts.Byte(e.index);
        counts.Word(e.uses);
    }
    counts.Byte('G');
    counts.Byte('Q');
    // A list of zero entries is valid and ends after its count.
    counts.Byte(0);
    EndMark(counts);
    EXPECT_EQ(KindsStream(counts), 1);
    EXPECT_EQ(EndMarkApplied(), 1);
    EXPECT_EQ(item->m_nUsesLeft[0], 3);
    // Uses type 1 and no property at the index count the stack.
    EXPECT_EQ(item->m_nStackSize, 2u);
    EXPECT_EQ(item->m_nUsesLeft[1], 0);
}

// Walks one item through pick-up, equip and unequip answers. The steps build on each other, above
// all through the drop sound counter, so inserting or moving one changes the numbers expected
// later.
TEST_F(ItemTest, InventoryAnswers) {
    CQVCCreature* player = Player();
    ObjectStreamWriter add;
    add.Byte('G');
    add.Byte('R');
    add.Byte('A');
    add.ItemRecord(kItem, 0, 1);
    EXPECT_EQ(KindsStream(add), 1);
    CQVCItem* item = m_cClient.GetItemByGameObjectID(kItem);
    ASSERT_NE(item, nullptr);

    // Refused minors read nothing further.
    for (uint8_t minor : {0, 9, 10, 13, 16}) {
        EXPECT_EQ(Answer(minor, kItem), 0) << int(minor);
    }
    // A pick-up with a follow-up slot asks for the equip and keeps the
    // request out.
    item->m_bRequestPending = 1;
    item->m_nFollowUpEquipSlot = 16;
    // Earlier traffic is cleared so that SentBody can find just the equip request this answer
    // causes.
    m_cNet.sent.clear();
    EXPECT_EQ(Answer(5, kItem), 1);
    Bytes sent = SentBody(12, 1);
    ASSERT_EQ(sent.size(), 12u);
    // The request's body is 12 bytes long with the slot at offset 8. The follow-up slot is then
    // reset to -1, so the same request is not repeated, while the pending flag stays set because
    // the equip is now awaited.
    EXPECT_EQ(sent[8], 16);
    EXPECT_EQ(item->m_nFollowUpEquipSlot, -1);
    EXPECT_EQ(item->m_bRequestPending, 1);
    EXPECT_EQ(item->m_nDropSoundsPlayed, 1);
    // An equip answer for slot 1 records the instant only.
    EXPECT_EQ(Answer(1, kItem, {1, 1}), 1);
    EXPECT_EQ(player->GetLastInstant(1), 1);
    EXPECT_EQ(player->GetEquippedItemID(1), CGameObjectArray::INVALIDOBJID);
    EXPECT_EQ(Answer(1, kItem, {0x10, 0}), 1);
    EXPECT_EQ(player->GetEquippedItemID(0x10), kItem);
    // A body of the wrong size is refused.
    EXPECT_EQ(Answer(1, kItem, {0x10}), 0);
    EXPECT_EQ(Answer(3, kItem, {0}), 0);
    // Unequip: an instant one plays no sound, a refusal never.
    item->m_nInventorySlot = 0x10;
    // The first dword marks the unequip as instant: with 1 the sound counter stays at 1, and with
    // 0 further down it rises to 2.
    EXPECT_EQ(Answer(7, kItem, {1, 0}), 1);
    EXPECT_EQ(item->m_nDropSoundsPlayed, 1);
    EXPECT_EQ(player->GetEquippedItemID(0x10), CGameObjectArray::INVALIDOBJID);
    EXPECT_EQ(item->m_nInventorySlot, -1);
    // A refused unequip must still clear the pending flag, or the item would go on waiting for an
    // answer that has already come.
    item->m_bRequestPending = 1;
    EXPECT_EQ(Answer(8, kItem), 1);
    EXPECT_EQ(item->m_nDropSoundsPlayed, 1);
    EXPECT_EQ(item->m_bRequestPending, 0);
    EXPECT_EQ(Answer(7, kItem, {0, 0}), 1);
    EXPECT_EQ(item->m_nDropSoundsPlayed, 2);
    // Answers about items the client does not hold are accepted.
    EXPECT_EQ(Answer(5, kOther), 1);
    // Major 13: minor 1 is one byte exactly.
    EXPECT_EQ(Kinds(Frame(13, 1, {1})), 1);
    EXPECT_EQ(Kinds(Frame(13, 1, {1, 2})), 0);
    EXPECT_EQ(Kinds(Frame(13, 2, {1, 2})), 1);
}

// Covers the single-item messages of major 5: minor 6 strips a creature, minor 7 destroys an item
// and minor 8 places one.
TEST_F(ItemTest, StripDestroyAndScriptItems) {
    Player();
    ObjectStreamWriter equip;
    Equip(equip, 0x10, kItem);
    Equip(equip, 0x01, kOther);
    EXPECT_EQ(KindsStream(equip), 1);
    ObjectStreamWriter strip;
    strip.Id(kPlayer);
    EXPECT_EQ(Kinds(Frame(5, 6, strip.m_bytes)), 1);
    // Stripping ends the wearing but keeps the items, which is why both can still be looked up
    // here.
    EXPECT_EQ(m_cClient.GetItemByGameObjectID(kItem)->GetEquippedBy(), CGameObjectArray::INVALIDOBJID);
    EXPECT_EQ(m_cClient.GetItemByGameObjectID(kOther)->GetEquippedBy(), CGameObjectArray::INVALIDOBJID);
    ObjectStreamWriter unknown;
    unknown.Id(0x80000077);
    EXPECT_EQ(Kinds(Frame(5, 6, unknown.m_bytes)), 0);
    ObjectStreamWriter destroy;
    destroy.Id(kItem);
    EXPECT_EQ(Kinds(Frame(5, 7, destroy.m_bytes)), 1);
    EXPECT_EQ(m_cClient.GetItemByGameObjectID(kItem), nullptr);
    // The same message a second time is refused, because the id no longer names an item.
    EXPECT_EQ(Kinds(Frame(5, 7, destroy.m_bytes)), 0);
    // A placed item takes the area's own environment map.
    Area()->m_cDefaultEnvMap = CResRef("env_area");
    ObjectStreamWriter script;
    script.ItemRecord(kItem, 2, 1);
    EXPECT_EQ(Kinds(Frame(5, 8, script.m_bytes)), 1);
    CQVCItem* placed = m_cClient.GetItemByGameObjectID(kItem);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->m_pArea, Area());
    EXPECT_NE(placed->GetModel(255, 1), nullptr);
    // Exactly one map was applied, and it is the area's. The size is asserted first so that the
    // index on the next line is valid.
    ASSERT_EQ(ModelNamed("item_2")->m_vEnvMaps.size(), 1u);
    EXPECT_EQ(ModelNamed("item_2")->m_vEnvMaps[0], "env_area");
}

// The flag behind the id decides: with 0 the item leaves its area but the client keeps the object,
// with 1 the object is gone.
TEST_F(ItemTest, ItemDeletesLeaveTheTwinOrDestroyIt) {
    ObjectStreamWriter add;
    add.Byte('A');
    add.Byte(6);
    add.ItemRecord(kItem, 0, 1);
    EXPECT_EQ(KindsStream(add), 1);
    ObjectStreamWriter keep;
    keep.Byte('D');
    keep.Byte(6);
    keep.Id(kItem);
    keep.Bool(0);
    EXPECT_EQ(KindsStream(keep), 1);
    CQVCItem* item = m_cClient.GetItemByGameObjectID(kItem);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->m_pArea, nullptr);
    ObjectStreamWriter gone;
    gone.Byte('D');
    gone.Byte(6);
    gone.Id(kItem);
    gone.Bool(1);
    EXPECT_EQ(KindsStream(gone), 1);
    EXPECT_EQ(m_cClient.GetItemByGameObjectID(kItem), nullptr);
}

TEST_F(ItemTest, QuickBarButtonsReadTheirRecordsWhole) {
    // Minor 1 reads 36 buttons. A zero byte is a complete button, so 36 of them are the shortest
    // full body and 35 are one too few.
    Bytes all(36, 0);
    EXPECT_EQ(Kinds(Frame(30, 1, all)), 1);
    EXPECT_EQ(Kinds(Frame(30, 1, Bytes(35, 0))), 0);
    ObjectStreamWriter strings;
    // Button 4 is set to type 18, which carries two strings. Each empty string is just its
    // four-byte length, so the body has 2 + 4 + 4 = 10 bytes, and taking one away makes the second
    // string unreadable.
    strings.Byte(4);
    strings.Byte(18);
    strings.String("");
    strings.String("");
    EXPECT_EQ(strings.m_bytes.size(), 10u);
    EXPECT_EQ(Kinds(Frame(30, 2, strings.m_bytes)), 1);
    strings.m_bytes.pop_back();
    EXPECT_EQ(Kinds(Frame(30, 2, strings.m_bytes)), 0);
    // The value 255 is accepted without a type or any further data behind it.
    EXPECT_EQ(Kinds(Frame(30, 2, {255})), 1);
    EXPECT_EQ(Kinds(Frame(30, 3)), 0);
}

}  // namespace
}  // namespace streamtest
