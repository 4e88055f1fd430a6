// Item twins: the item records of the object-update stream, the player's
// GUI lists (equipment, carried items, open container, quick-bar counts),
// the single item messages of major 5, the answers to the player's
// inventory requests (major 12), the inventory-screen status (major 13) and
// the quick-bar buttons (major 30).
#include "CClientAIMaster.h"
#include "CClientQelApp.h"
#include "CGameObjectArray.h"
#include "CGuiInGame.h"
#include "CQVBaseItem.h"
#include "CQVBaseItemArray.h"
#include "CQVCArea.h"
#include "CQVCCreature.h"
#include "CQVCItem.h"
#include "CQVCMessage.h"
#include "CQVPartyTable.h"
#include "CQVRules.h"
#include "CServerQelApp.h"
#include "CServerQelAppInternal.h"

namespace {

// Stands for "no object" in possessor, wearer and equipped-item fields, and is passed in place of
// an item id when a property block has to be read for no item.
constexpr uint64_t kItemsNone = CQVCMessage::kNoObject;
// Slots are single bits, not running indices: the right hand is 0x10, which is 16 and not the
// sixteenth slot. A slot value can be compared with these directly.
constexpr uint32_t kItemsSlotHead = 0x01;
constexpr uint32_t kItemsSlotBody = 0x02;
constexpr uint32_t kItemsSlotRight = 0x10;
constexpr uint32_t kItemsSlotLeft = 0x20;
// Number of button records a full quick-bar message carries. It fixes how much SetButton reads, so
// it has to match what the server sends.
constexpr int kQuickbarButtons = 36;

// Returns null when the rules or the item table are not loaded, and for rows above 0x7FFFFFFF,
// which would turn negative in the cast to int (0xFFFFFFFF would become -1). Callers have to test
// the result.
CQVBaseItem* BaseItemOf(uint32_t row) {
    CQVBaseItemArray* items = g_pRules != nullptr ? g_pRules->m_pBaseItemArray : nullptr;
    return items != nullptr && row <= 0x7FFFFFFFu ? items->GetBaseItem(static_cast<int>(row)) : nullptr;
}

}  // namespace

// ---- Item records ----

int CQVCMessage::SkipActiveItemProperties(uint32_t baseItem) {
    // The server sends an armour's class whether or not the client holds
    // the item.
    CQVBaseItem* base = BaseItemOf(baseItem);
    // Both ends count, so types 31 through 38 carry this additional value ahead of the properties.
    // Left unread, it would shift whatever is read after it.
    if (base != nullptr && base->m_nItemType >= 31 && base->m_nItemType <= 38) {
        ReadSHORT();
    }
    // The no-object id makes the shared property reader go through the block on behalf of no item,
    // which leaves the read position at the end of the record.
    return HandleServerToPlayerActiveItemProperties(kItemsNone);
}

// Reads the part shared by the item records: id, then appearance. It returns 1 with head.item set
// when the client already holds the item, and 1 with head.item null when the caller has to create
// it. On 0 the caller must stop and leave the record alone.
int CQVCMessage::ReadItemRecordHead(ItemRecordHead& head) {
    head.id = ReadOBJECTIDClient();
    // The application is tested here once, so callers may use App() without a test after this
    // method has returned 1.
    if (MessageReadOverflow() || App() == nullptr) {
        return 0;
    }
    // The appearance follows the id in the record, so it is read before the lookup, whether or not
    // the item turns out to be known.
    if (!HandleServerToPlayerItemAppearance(head.baseItem, head.modelVariation, head.bodyVariation,
                                            head.textureVariation)) {
        return 0;
    }
    CGameObject* held = FindObject(head.id);
    head.item = held != nullptr ? held->AsQVCItem() : nullptr;
    // The id belongs to an object of another kind. The properties are still read past so that a
    // following record starts at the right place, yet the record counts as failed.
    if (held != nullptr && head.item == nullptr) {
        // Nothing of the other object is touched.
        SkipActiveItemProperties(head.baseItem);
        return 0;
    }
    return 1;
}

// Creates or refreshes an item from a full record. Mode 1 is for the GUI lists: the item gets no
// area and is handed back through out. Mode 0 puts it into the world, with a scene and the AI
// master. The property block is read last, so out can already be set when the method returns 0,
// which the repository and container lists rely on.
int CQVCMessage::HandleServerToPlayerItemUpdate_Add(int mode, CQVCItem** out) {
    // Cleared before the first read, so that an early failure leaves callers a null to test
    // instead of an old pointer.
    if (out != nullptr) {
        *out = nullptr;
    }
    ItemRecordHead head;
    if (!ReadItemRecordHead(head)) {
        return 0;
    }
    const uint64_t id = head.id;
    const uint32_t baseItem = head.baseItem;
    const uint8_t modelVariation = head.modelVariation;
    CQVCItem* item = head.item;
    CQVCArea* area = CurrentArea();
    if (item != nullptr) {
        // An item that arrives again counts as outside a container. The container list sets the
        // flag back to 1 after this method returns, so that order matters.
        item->m_bInContainer = 0;
        if (mode == 1) {
            // Only the area is dropped here. The scene of a known item is left as it is, whereas a
            // new item in the branch below is given a null scene too.
            item->SetArea(nullptr);
            if (out != nullptr) {
                *out = item;
            }
        } else if (mode == 0) {
            // The wearer is looked up and wasHeld worked out before anything changes, because the
            // steps below overwrite the wearer and possessor they are taken from.
            CQVCCreature* wearer = App()->GetCreatureByGameObjectID(item->GetEquippedBy());
            // Either link is enough. An item in a pack has a possessor but no wearer: it counts as
            // held, and wearer is null in the branch below.
            const int wasHeld = item->m_oidPossessor != kItemsNone || item->GetEquippedBy() != kItemsNone;
            if (!wasHeld) {
                item->SetObjectVisibilityOnSetArea(area);
                item->AttachToScene(CurrentScene());
                if (CClientAIMaster* master = App()->GetClientAIMaster()) {
                    master->AddObject(item);
                }
            } else {
                // It was held and now lies in the world.
                if (wearer != nullptr) {
                    // Only the hands and the head are searched, and a slot is emptied only when it
                    // holds this very id, so another item that has since taken the slot stays on
                    // the creature.
                    for (uint32_t slot : {kItemsSlotRight, kItemsSlotLeft, kItemsSlotHead}) {
                        if (wearer->GetEquippedItemID(slot) == id) {
                            wearer->EquipToInventorySlot(slot, nullptr, 0);
                        }
                    }
                } else if (CClientAIMaster* master = App()->GetClientAIMaster()) {
                    master->AddObject(item);
                }
                item->SetEquippedBy(nullptr);
                // The holder is found through m_oidPossessor, which is why that field is reset
                // only after this block.
                if (CQVCCreature* holder = App()->GetCreatureByGameObjectID(item->m_oidPossessor)) {
                    holder->SwitchWeaponEvent();
                }
                item->SetArea(nullptr);
                item->AttachToScene(CurrentScene());
            }
            item->m_oidPossessor = kItemsNone;
        }
    } else {
        CQVCCreature* player = App()->GetPlayerCreature();
        CQVCCreatureAppearance* look = player != nullptr ? player->GetAppearance() : nullptr;
        // CreateItem takes the gender of the player's own creature, whoever will own the item. 'M'
        // stands in while there is no player creature or no appearance.
        const char gender = look != nullptr ? look->GetGenderChar() : 'M';
        item = CreateItem(baseItem, modelVariation, gender);
        if (item == nullptr) {
            // The property block of an item that could not be made still has to be read past, or
            // the next record would start in the middle of it. The same holds below when the new
            // item cannot be entered under its id.
            SkipActiveItemProperties(baseItem);
            return 0;
        }
        item->SetId(id);
        if (!EnterNewTwin(id, item)) {
            SkipActiveItemProperties(baseItem);
            return 0;
        }
        if (mode == 1) {
            // An item made for a GUI list exists as data for that list: it has neither scene nor
            // area, unlike the world item made under mode 0.
            item->AttachToScene(nullptr);
            item->SetArea(nullptr);
            if (out != nullptr) {
                *out = item;
            }
        } else if (mode == 0) {
            item->AttachToScene(CurrentScene());
            item->SetArea(area);
            if (CClientAIMaster* master = App()->GetClientAIMaster()) {
                master->AddObject(item);
            }
        }
    }
    // The properties are addressed by id rather than by pointer, so the item has to be entered
    // under its id before this call.
    return HandleServerToPlayerActiveItemProperties(id);
}

// Reads nothing from the message: the id comes from the caller and the second argument is not
// used. It puts a known item back into the current scene and area, and answers 0 for an unknown
// id.
int CQVCMessage::HandleServerToPlayerItemUpdate_Update(uint64_t id, uint32_t) {
    CQVCItem* item = App() != nullptr ? App()->GetItemByGameObjectID(id) : nullptr;
    if (item == nullptr) {
        return 0;
    }
    item->AttachToScene(CurrentScene());
    item->SetArea(CurrentArea());
    return 1;
}

// The flag after the id picks between two outcomes: destroy frees the item, otherwise it only
// leaves the world and stays known under its id. For an object that is not an item the first
// answers 1 and the second 0.
int CQVCMessage::HandleServerToPlayerItemUpdate_Delete() {
    const uint64_t id = ReadOBJECTIDClient();
    const int destroy = ReadBOOL();
    if (MessageReadOverflow() || App() == nullptr) {
        return 0;
    }
    CGameObject* object = FindObject(id);
    if (object == nullptr) {
        return 0;
    }
    CQVCItem* item = object->AsQVCItem();
    if (destroy) {
        // Another kind of object under the id stays where it is.
        if (item == nullptr) {
            return 1;
        }
        // The entry leaves the array before the item is freed, so a lookup by id cannot hand out a
        // freed pointer. The array's Delete drops the entry and the memory is released here.
        App()->GetGameObjectArray()->Delete(id);
        delete item;
        return 1;
    }
    if (item == nullptr) {
        return 0;
    }
    item->SetArea(nullptr);
    // An item somebody has equipped keeps its place in the scene. Only one without a wearer is
    // detached.
    if (item->GetEquippedBy() == kItemsNone) {
        item->AttachToScene(nullptr);
    }
    return 1;
}

int CQVCMessage::HandleServerToPlayerCreatureUpdate_StripEquippedItems() {
    const uint64_t id = ReadOBJECTIDClient();
    if (MessageReadOverflow()) {
        return 0;
    }
    CQVCCreature* creature = App() != nullptr ? App()->GetCreatureByGameObjectID(id) : nullptr;
    if (creature == nullptr) {
        return 0;
    }
    creature->StripEquippedItems();
    return 1;
}

int CQVCMessage::HandleServerToPlayerItemUpdate_DestroyItem() {
    const uint64_t id = ReadOBJECTIDClient();
    if (MessageReadOverflow()) {
        return 0;
    }
    CQVCItem* item = App() != nullptr ? App()->GetItemByGameObjectID(id) : nullptr;
    // The item is freed only once the array confirms that the entry is gone. If removal fails it
    // stays alive, since the array may still point to it.
    if (item == nullptr || App()->GetGameObjectArray()->Delete(id) != CGameObjectArray::SUCCESS) {
        return 0;
    }
    delete item;
    return 1;
}

// Adds an item that goes straight into the world, with the same record layout as the update
// stream. Found or newly made, the item then takes one path: visibility, scene, AI master,
// properties, model. New items are created with 'M', without a look at the player.
int CQVCMessage::HandleServerToPlayerItemScript_Add() {
    ItemRecordHead head;
    if (!ReadItemRecordHead(head)) {
        return 0;
    }
    const uint64_t id = head.id;
    const uint32_t baseItem = head.baseItem;
    const uint8_t modelVariation = head.modelVariation;
    CQVCItem* item = head.item;
    CQVCArea* area = CurrentArea();
    if (item == nullptr) {
        item = CreateItem(baseItem, modelVariation, 'M');
        if (item != nullptr) {
            item->SetId(id);
            item->SetArea(area);
        }
        // The null test has to come first, as it keeps EnterNewTwin from being called without an
        // item. Both failures read past the properties before giving up.
        if (item == nullptr || !EnterNewTwin(id, item)) {
            SkipActiveItemProperties(baseItem);
            return 0;
        }
    }
    item->m_bInContainer = 0;
    item->SetObjectVisibilityOnSetArea(area);
    item->AttachToScene(CurrentScene());
    if (CClientAIMaster* master = App()->GetClientAIMaster()) {
        master->AddObject(item);
    }
    // From here on a failure answers 0 but undoes nothing: the item stays known and in the scene.
    if (!HandleServerToPlayerActiveItemProperties(id)) {
        return 0;
    }
    if (!item->LoadModel(item->m_cModel, 255, 0)) {
        return 0;
    }
    // The row comes from the item and not from the record head, so the map choice follows what the
    // item itself holds. Only base items with a non-zero m_nPartEnvMap get one.
    CQVBaseItem* base = BaseItemOf(item->m_nBaseItem);
    if (base != nullptr && base->m_nPartEnvMap != 0) {
        item->SetEnvMap(255, 1, 0, CResRef("default"));
    }
    return 1;
}

// ---- GUI lists ----

CQVCCreature* CQVCMessage::TopMenuCreature() {
    // Callers must have checked App() already. Without a GUI, or with -1 for the override, the top
    // menu shows the player.
    CGuiInGame* gui = App()->GetInGameGui();
    const int member = gui != nullptr ? gui->GetTopMenuOverrideCharacter() : -1;
    if (member == -1) {
        return App()->GetPlayerCreature();
    }
    CServerQelAppInternal* internal = CServerQelAppInternal::s_pInternal;
    CServerQelApp* server = internal != nullptr ? internal->m_pFacade : nullptr;
    CQVPartyTable* party = server != nullptr ? server->GetPartyTable() : nullptr;
    // Any missing link up to the party table gives the no-object id, and the result is then null
    // rather than the player, so a change meant for a party member does not land on the wrong
    // creature.
    const uint64_t serverId = party != nullptr ? party->GetNPCObject(member) : kItemsNone;
    // The party table holds server ids. The client's own object is looked up under the same number
    // with the LISTTYPE_MASK bits set.
    return serverId != kItemsNone
               ? App()->GetCreatureByGameObjectID(serverId | CGameObjectArray::LISTTYPE_MASK)
               : nullptr;
}

// The slot the server reports empty is emptied on the creature the top menu
// shows. Only the equipment record tells of the slots the creature's own
// record leaves out (its hands, head and body): a weapon-set switch moves
// the weapons between the sets on the server without an unequip answer, so
// the slot a weapon left would otherwise keep it as well.
void CQVCMessage::EmptyGuiInventorySlot(uint32_t slot) {
    if (slot == kItemsSlotHead || slot == kItemsSlotBody || slot == kItemsSlotRight || slot == kItemsSlotLeft) {
        return;
    }
    CQVCCreature* creature = TopMenuCreature();
    const uint64_t id = creature != nullptr ? creature->GetEquippedItemID(slot) : kItemsNone;
    if (id == kItemsNone) {
        return;
    }
    CQVCItem* item = App()->GetItemByGameObjectID(id);
    // The item forgets its slot only if it still names this one. Take an item moved from slot 64
    // to slot 128: if the 'A' for 128 came first, the item already records 128, so the 'D' for 64
    // keeps that value and only empties slot 64 on the creature.
    if (item != nullptr && item->m_nInventorySlot == static_cast<int32_t>(slot)) {
        item->m_nInventorySlot = -1;
    }
    creature->EquipToInventorySlot(slot, nullptr, 0);
}

// One change to the worn equipment. The slot is read for both operations. 'D' ends there, while
// 'A' is followed by a full item record that mode 1 of the add handler reads.
int CQVCMessage::HandleServerToPlayerUpdate_GuiInventory() {
    const char operation = static_cast<char>(ReadCHAR());
    if (MessageReadOverflow() || App() == nullptr) {
        return 0;
    }
    if (operation != 'D' && operation != 'A') {
        return 0;
    }
    const uint32_t slot = ReadDWORD();
    if (MessageReadOverflow()) {
        return 0;
    }
    if (operation == 'D') {
        EmptyGuiInventorySlot(slot);
        return 1;
    }
    CQVCItem* item = nullptr;
    // Stricter than the repository and container lists: a record that fails part way fails the
    // message, even if the item itself was made.
    if (!HandleServerToPlayerItemUpdate_Add(1, &item) || item == nullptr) {
        return 0;
    }
    item->m_nInventorySlot = static_cast<int32_t>(slot);
    item->m_nSecondInventorySlot = -1;
    CQVCCreature* creature = TopMenuCreature();
    if (creature != nullptr) {
        item->m_oidPossessor = creature->m_idSelf;
        // An item already in the slot is not equipped a second time, so a repeated record leaves
        // the creature alone.
        if (creature->GetEquippedItemID(slot) != item->m_idSelf) {
            creature->EquipToInventorySlot(slot, item, 0);
        }
    }
    return 1;
}

// Operations 'U' and 'D' of the repository and the container lists.
int CQVCMessage::ReadListChange(char operation) {
    const uint64_t id = ReadOBJECTIDClient();
    // A removal carries nothing but the id, and the item itself is not changed. Reading on as for
    // 'U' would take the next record's bytes for a stack size and a cost.
    if (operation == 'D') {
        return MessageReadOverflow() ? 0 : 1;
    }
    const uint32_t stackSize = ReadDWORD();
    const uint32_t cost = ReadDWORD();
    if (MessageReadOverflow()) {
        return 0;
    }
    // An unknown id is not an error: its values have been read, so the answer is still 1.
    if (CQVCItem* item = App()->GetItemByGameObjectID(id)) {
        item->SetStackSize(stackSize);
        item->m_nCost = cost;
    }
    return 1;
}

int CQVCMessage::HandleServerToPlayerUpdate_GuiRepository(uint8_t) {
    const char operation = static_cast<char>(ReadCHAR());
    if (MessageReadOverflow() || App() == nullptr) {
        return 0;
    }
    switch (operation) {
        case 'U':
        case 'D':
            return ReadListChange(operation);
        case 'A': {
            // A failed item record does not fail the list.
            CQVCItem* item = nullptr;
            HandleServerToPlayerItemUpdate_Add(1, &item);
            if (item != nullptr) {
                // The repository belongs to the player's own creature, even while the top menu
                // shows a party member.
                item->m_oidPossessor = App()->GetPlayerCreatureId();
            }
            return 1;
        }
        default:
            return 0;
    }
}

// Changes to the open container. The cell comes first in both 'A' and 'M', followed by an item
// record or just an id. 'A' succeeds even if its item record fails, while 'M' needs an item the
// client knows.
int CQVCMessage::HandleServerToPlayerUpdate_GuiContainer() {
    const char operation = static_cast<char>(ReadCHAR());
    if (MessageReadOverflow() || App() == nullptr) {
        return 0;
    }
    switch (operation) {
        case 'A': {
            const uint8_t column = ReadBYTE();
            const uint8_t row = ReadBYTE();
            if (MessageReadOverflow()) {
                return 0;
            }
            CQVCItem* item = nullptr;
            HandleServerToPlayerItemUpdate_Add(1, &item);
            if (item != nullptr) {
                // The cell and the flag are stored after the add, because the add clears
                // m_bInContainer on an item it already knows.
                item->m_nContainerColumn = column;
                item->m_nContainerRow = row;
                item->m_bInContainer = 1;
            }
            return 1;
        }
        case 'M': {
            const uint8_t column = ReadBYTE();
            const uint8_t row = ReadBYTE();
            const uint64_t id = ReadOBJECTIDClient();
            if (MessageReadOverflow()) {
                return 0;
            }
            CQVCItem* item = App()->GetItemByGameObjectID(id);
            if (item == nullptr) {
                return 0;
            }
            item->m_nContainerColumn = column;
            item->m_nContainerRow = row;
            return 1;
        }
        case 'U':
        case 'D':
            return ReadListChange(operation);
        case 'P':
            // The byte is taken from the body, but the operation still answers 0.
            ReadBYTE();
            return 0;
        default:
            return 0;
    }
}

// Sets counts for a list of up to 255 entries. Entries are applied as they are read, so a body
// that runs short keeps the changes made before the break.
int CQVCMessage::HandleServerToPlayerUpdate_GuiQuickbarItemUseCount() {
    const uint8_t count = ReadBYTE();
    if (MessageReadOverflow()) {
        return 0;
    }
    for (int i = 0; i < count; ++i) {
        ReadBYTE();
        ReadBYTE();
        const uint64_t id = ReadOBJECTIDClient();
        const uint8_t index = ReadBYTE();
        const uint16_t uses = ReadWORD();
        if (MessageReadOverflow()) {
            return 0;
        }
        CQVCItem* item = App() != nullptr ? App()->GetItemByGameObjectID(id) : nullptr;
        // The entry has been read in full by now, so an unknown item can be skipped without
        // disturbing the next one.
        if (item == nullptr) {
            continue;
        }
        CQVCItem::ActiveProperty* property = item->GetActiveProperty(index);
        // The same number has two meanings. With uses 5, an index without a property, or one whose
        // m_nUsesPerDay is 1, makes the stack size 5; otherwise the property at that index has 5
        // uses left.
        if (property == nullptr || property->m_nUsesPerDay == 1) {
            item->SetStackSize(uses);
        } else {
            item->SetItemPropertyUsesLeft(index, uses);
        }
    }
    return 1;
}

// ---- Answers to the inventory requests (major 12) ----

int CQVCMessage::HandleServerToPlayerInventory(uint8_t minor) {
    const uint64_t id = ReadOBJECTIDClient();
    // Lets through 1 to 8, 14 and 15. The default branch of the switch counts on this to mean 15,
    // so a newly accepted minor needs its own case. In the pairs 1/2, 3/4, 5/6 and 7/8 the odd one
    // carries the change out, and the even one leaves the equipment as it is.
    if (MessageReadOverflow() || minor < 1 || minor > 15 || (minor >= 9 && minor <= 13) || App() == nullptr) {
        return 0;
    }
    CQVCCreature* player = App()->GetPlayerCreature();
    switch (minor) {
        case 1:
        case 2: {
            const uint32_t slot = ReadDWORD();
            // The flag is part of minor 1 only. Reading it for minor 2 as well would break the
            // length check that follows.
            const int instant = minor == 1 ? ReadBOOL() : 0;
            if (!ReadExactly()) {
                return 0;
            }
            if (minor == 2 || player == nullptr) {
                return 1;
            }
            player->SetLastInstant(slot, instant);
            CQVCItem* item = App()->GetItemByGameObjectID(id);
            // The test uses the slot the item records, not the one in the message: an item already
            // sitting there is not equipped again. The head slot is left out.
            if (item != nullptr && slot != kItemsSlotHead &&
                player->GetEquippedItemID(static_cast<uint32_t>(item->m_nInventorySlot)) != id) {
                player->EquipToInventorySlot(slot, item, 0);
            }
            return 1;
        }
        case 3:
        case 4: {
            if (!ReadExactly()) {
                return 0;
            }
            CQVCItem* item = App()->GetItemByGameObjectID(id);
            if (item == nullptr) {
                return 1;
            }
            if (minor == 3) {
                item->PlayDropSound();
                if (CQVCCreature* wearer = App()->GetCreatureByGameObjectID(item->GetEquippedBy())) {
                    wearer->SwitchWeaponEvent();
                }
                const uint32_t slot = static_cast<uint32_t>(item->m_nInventorySlot);
                item->m_bRequestPending = 0;
                // The slot is emptied only while it still holds this item, so whatever has
                // replaced it in the meantime is kept.
                if (player != nullptr && item->m_nInventorySlot != -1 && slot != kItemsSlotHead &&
                    player->GetEquippedItemID(slot) == id) {
                    player->EquipToInventorySlot(slot, nullptr, 0);
                }
            }
            item->m_bRequestPending = 0;
            return 1;
        }
        case 5:
        case 6: {
            if (!ReadExactly()) {
                return 0;
            }
            CQVCItem* item = App()->GetItemByGameObjectID(id);
            if (item == nullptr) {
                return 1;
            }
            if (minor == 6) {
                item->m_bRequestPending = 0;
                return 1;
            }
            item->PlayDropSound();
            item->AttachToScene(nullptr);
            // Taking the item can be the first half of equipping it. With m_nFollowUpEquipSlot at
            // 16, an equip request for slot 16 goes out and the item stays pending; with -1 the
            // request is over. The field is reset after use, so the follow-up is sent once.
            if (item->m_nFollowUpEquipSlot != -1) {
                SendPlayerToServerInventory_Equip(id, static_cast<uint32_t>(item->m_nFollowUpEquipSlot));
            } else {
                item->m_bRequestPending = 0;
            }
            item->m_nFollowUpEquipSlot = -1;
            return 1;
        }
        case 7:
        case 8: {
            const int instant = minor == 7 ? ReadBOOL() : 0;
            const int option = minor == 7 ? ReadBOOL() : 0;
            if (!ReadExactly()) {
                return 0;
            }
            CQVCItem* item = App()->GetItemByGameObjectID(id);
            if (item == nullptr) {
                return 1;
            }
            // The sound is left out when the change is flagged as instant.
            if (minor == 7 && instant == 0) {
                item->PlayDropSound();
            }
            item->m_bRequestPending = 0;
            if (minor == 8) {
                return 1;
            }
            // With a GUI the change goes to whichever creature the top menu shows, possibly a
            // party member. If that creature is not found, the player is not used in its place.
            CQVCCreature* creature = App()->GetInGameGui() != nullptr ? TopMenuCreature() : player;
            const uint32_t slot = static_cast<uint32_t>(item->m_nInventorySlot);
            if (creature != nullptr && item->m_nInventorySlot != -1 && creature->GetEquippedItemID(slot) == id) {
                CGuiInGame* gui = App()->GetInGameGui();
                // The head slot is normally passed over, and is emptied here only while the store
                // panel is open.
                if (slot != kItemsSlotHead || (gui != nullptr && gui->IsStorePanelShown())) {
                    creature->SetLastInstant(slot, instant);
                    creature->EquipToInventorySlot(slot, nullptr, option);
                }
            }
            // Reset even when no slot was emptied above, and only after the checks that still need
            // the old value.
            item->m_nInventorySlot = -1;
            return 1;
        }
        case 14: {
            if (!ReadExactly()) {
                return 0;
            }
            CGameObject* object = FindObject(id);
            if (CQVCItem* item = object != nullptr ? object->AsQVCItem() : nullptr) {
                item->m_bRequestPending = 0;
            }
            return 1;
        }
        default: {  // 15
            if (!ReadExactly()) {
                return 0;
            }
            if (CQVCItem* item = App()->GetItemByGameObjectID(id)) {
                item->PlayDropSound();
            }
            return 1;
        }
    }
}

// Only minor 1 has a body to check, and its value is not used. Other minors are accepted unread.
int CQVCMessage::HandleServerToPlayerGuiInventory(uint8_t minor) {
    if (minor != 1) {
        return 1;
    }
    ReadBYTE();
    return ReadExactly();
}

// ---- Quick-bar buttons (major 30) ----

int CQVCMessage::HandleServerToPlayerGuiQuickbar(uint8_t minor) {
    if (minor == 1) {
        return HandleServerToPlayerGuiQuickbar_SetButton(0, 1);
    }
    if (minor != 2) {
        return 0;
    }
    const uint8_t button = ReadBYTE();
    if (MessageReadOverflow()) {
        return 0;
    }
    return HandleServerToPlayerGuiQuickbar_SetButton(button, 0);
}

// Walks over button records without storing anything. With all set it reads 36 records, for a
// single button one, and for button 255 none.
int CQVCMessage::HandleServerToPlayerGuiQuickbar_SetButton(uint8_t first, int all) {
    const int count = all ? kQuickbarButtons : (first == 255 ? 0 : 1);
    for (int i = 0; i < count; ++i) {
        const uint8_t type = ReadBYTE();
        // The type decides how many values follow, and a type without a case has none. A wrong
        // size here would make the next button's type come out of the middle of this one.
        switch (type) {
            case 2:
                ReadBYTE();
                ReadDWORD();
                ReadBYTE();
                ReadBYTE();
                break;
            case 3:
            case 4:
            case 8:
            case 10:
            case 37:
            case 42:
                ReadINT();
                break;
            case 18:
                ReadCQelString();
                ReadCQelString();
                break;
            case 44:
                ReadDWORD();
                ReadBYTE();
                break;
            default:
                break;
        }
        // Checked after each button, so a short body ends the loop at once instead of running
        // through the remaining buttons.
        if (MessageReadOverflow()) {
            return 0;
        }
    }
    return 1;
}
