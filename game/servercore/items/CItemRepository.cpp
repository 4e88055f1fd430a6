/*
 * Keeps a holder's inventory as bare object ids and resolves them to live items through the server
 * at the moment of use. An added item is first offered to the holder's counters, then, if merging
 * is asked for, to the stacks already listed, and only then gets an entry of its own. The first
 * two outcomes delete the item object, so callers must go on with the pointer AddItem writes back.
 * Searches descend into container items through their own repositories, and entries whose item no
 * longer exists are skipped.
 */
#include "CItemRepository.h"

#include "CQVBaseItem.h"
#include "CQVSCreature.h"
#include "CQVSItem.h"
#include "CQVSMessage.h"
#include "CQVSPlayer.h"
#include "CServerQelAppInternal.h"
#include "CServerQelAppServices.h"

namespace {

// Serves both as the empty search result and as the id that Item and ItemRepositoryCreature answer
// with null without asking the server.
const uint64_t kItemRepositoryNone = 0x7F000000;
// Base-item types that a creature keeps as counters, not as items.
const uint8_t kItemTypeCredits = 23;
const uint8_t kItemTypeCard = 42;
const uint8_t kItemTypeChemicals = 50;
const uint8_t kItemTypeComponents = 51;

CServerQelAppInternal* ItemRepositoryServer() {
    return CServerQelAppInternal::s_pInternal;
}

CQVSItem* Item(uint64_t id) {
    CServerQelAppInternal* server = ItemRepositoryServer();
    return server != nullptr && id != kItemRepositoryNone ? server->GetItemByGameObjectID(id) : nullptr;
}

CQVSCreature* ItemRepositoryCreature(uint64_t id) {
    CServerQelAppInternal* server = ItemRepositoryServer();
    return server != nullptr && id != kItemRepositoryNone ? server->GetCreatureByGameObjectID(id) : nullptr;
}

uint8_t ItemType(CQVSItem* item) {
    CQVBaseItem* base = item->GetBaseItem();
    return base != nullptr ? base->m_nItemType : 0;
}

// The name an item sorts by: its name in the client's language.
CQelString SortName(CQVSItem* item) {
    // The language service is a function pointer that may be unset; language 0 is used then.
    const int language = g_cServerQelAppServices.GetClientLanguage ? g_cServerQelAppServices.GetClientLanguage() : 0;
    CQelString name;
    item->m_lsLocalizedName.GetString(language, &name, 0);
    return name;
}

int GetItemInList(CItemRepository* list, CQVSItem* item, int deep) {
    for (int i = 0; i < list->GetItemCount(); ++i) {
        if (list->m_lItems[i] == item->m_idSelf) {
            return 1;
        }
    }
    // This level is compared by id first, without any look-up; containers are opened only when
    // that fails. With deep at 0 the loop ends before its first pass.
    for (int i = 0; deep && i < list->GetItemCount(); ++i) {
        CQVSItem* listed = list->ItemListGetItem(i);
        CQVBaseItem* base = listed != nullptr ? listed->GetBaseItem() : nullptr;
        if (base != nullptr && base->m_bContainer != 0 && listed->GetItemRepository() != nullptr &&
            GetItemInList(listed->GetItemRepository(), item, deep)) {
            return 1;
        }
    }
    return 0;
}

}  // namespace

CItemRepository::CItemRepository(uint64_t parentId, int sorted)
    : m_oidParent(parentId), m_nNewItemCount(0), m_nFlags(static_cast<uint8_t>(sorted & FLAG_SORTED)) {}

CItemRepository::~CItemRepository() = default;

int CItemRepository::AddAsCounter(CQVSItem* item) {
    CServerQelAppInternal* server = ItemRepositoryServer();
    if (server == nullptr) {
        return 0;
    }
    const uint8_t type = ItemType(item);
    const int32_t stack = static_cast<int32_t>(item->m_nStackSize);
    // A list held directly by a creature turns all four kinds into counters. Any other type ends
    // at default and never reaches the container rule below.
    if (CQVSCreature* creature = ItemRepositoryCreature(m_oidParent)) {
        switch (type) {
            case kItemTypeCredits:
                creature->AddGold(stack, 1);
                return 1;
            case kItemTypeChemicals:
                creature->AddChemical(stack, 1);
                return 1;
            case kItemTypeComponents:
                creature->AddComponent(stack, 1);
                return 1;
            case kItemTypeCard:
                // The creature gets the item itself, but AddItem deletes it right after this
                // returns, so the pointer is good only during the call.
                creature->AddDorvinCard(item);
                return 1;
            default:
                return 0;
        }
    }
    CQVSItem* container = Item(m_oidParent);
    CQVBaseItem* base = container != nullptr ? container->GetBaseItem() : nullptr;
    // A container passes credits and cards on to the creature that possesses it, while chemicals
    // and components stay items inside it. The container value must be exactly 1 here, whereas the
    // deep search accepts any non-zero value.
    CQVSCreature* holder = base != nullptr && base->m_bContainer == 1
                               ? ItemRepositoryCreature(container->GetPossessor())
                               : nullptr;
    if (holder == nullptr) {
        return 0;
    }
    if (type == kItemTypeCredits) {
        holder->AddGold(stack, 1);
        return 1;
    }
    if (type == kItemTypeCard) {
        holder->AddDorvinCard(item);
        return 1;
    }
    return 0;
}

// Must run before the item is deleted, as it reads the item's id. The player to tell is found
// through the creature that owns the list or, for a container's list, through the container's
// possessor.
void CItemRepository::TellItemDestroyed(CQVSItem* item) {
    CServerQelAppInternal* server = ItemRepositoryServer();
    if (server == nullptr || server->m_pQVSMessage == nullptr) {
        return;
    }
    uint64_t controlled = kItemRepositoryNone;
    if (ItemRepositoryCreature(m_oidParent) != nullptr) {
        controlled = m_oidParent;
    } else if (CQVSItem* container = Item(m_oidParent)) {
        controlled = container->GetPossessor();
    }
    if (CQVSPlayer* player = server->GetClientObjectByObjectId(controlled)) {
        server->m_pQVSMessage->SendServerPlayerItemUpdate_DestroyItem(player, item->m_idSelf);
    }
}

int CItemRepository::AddItem(CQVSItem** itemRef, int merge, int notify, int markNew) {
    CQVSItem* item = itemRef != nullptr ? *itemRef : nullptr;
    if (item == nullptr) {
        return 1;
    }
    // Counters come before everything else, so a consumed item is never listed, marked new or
    // given a possessor.
    if (AddAsCounter(item)) {
        delete item;
        *itemRef = nullptr;
        return 1;
    }
    const bool sorted = IsSorted();
    const CQelString name = sorted ? SortName(item) : CQelString();
    int position = -1;
    if (merge == 1) {
        for (int i = 0; i < m_lItems.m_nCount; ++i) {
            CQVSItem* listed = ItemListGetItem(i);
            if (listed == nullptr) {
                continue;
            }
            // Only the first fitting place is kept, yet the scan goes on because a stack that can
            // take the item may lie further down. With base items 3, 5 and 5 listed, an item of
            // base 4 gets position 1; among equal base items the name decides.
            if (sorted && position < 0) {
                const uint32_t mine = static_cast<uint32_t>(item->m_nBaseItem);
                const uint32_t theirs = static_cast<uint32_t>(listed->m_nBaseItem);
                if (mine < theirs || (mine == theirs && name < SortName(listed))) {
                    position = i;
                }
            }
            // A stack whose destruction is scheduled takes nothing in: what
            // merged into it would go with it.
            if (listed->m_nBaseItem == item->m_nBaseItem && listed->m_nModelVariation == item->m_nModelVariation &&
                !listed->GetFlag(CQVSItem::kFlagDeleting) && listed->MergeItem(item) == 1) {
                TellItemDestroyed(item);
                delete item;
                *itemRef = listed;
                // The possessor stays the same, so CQVSItem::SetPossessor takes its early exit: it
                // posts the acquire event for the stack that grew and changes nothing else.
                listed->SetPossessor(listed->GetPossessor(), notify, notify, kItemRepositoryNone);
                if (markNew) {
                    ++m_nNewItemCount;
                }
                return 1;
            }
        }
    } else if (sorted) {
        for (int i = 0; i < m_lItems.m_nCount && position < 0; ++i) {
            CQVSItem* listed = ItemListGetItem(i);
            if (listed != nullptr && name < SortName(listed)) {
                position = i;
            }
        }
    }
    if (sorted) {
        CServerQelAppInternal* server = ItemRepositoryServer();
        CQVSPlayer* player =
            server != nullptr ? static_cast<CQVSPlayer*>(server->GetClientObjectByPlayerId(0, 1)) : nullptr;
        if (player != nullptr) {
            // In a sorted list the item goes to the player's own object, not to m_oidParent. An
            // unsorted list leaves the possessor to the caller.
            item->SetPossessor(player->m_oidNWSObject, notify, notify, kItemRepositoryNone);
        }
        // A position still at -1 means no listed item sorts after this one, so it is appended.
        m_lItems.Insert(item->m_idSelf, position >= 0 ? position : m_lItems.m_nCount);
    } else {
        // Unsorted lists take new items at the front: adding C to A, B gives C, A, B. InsertItem
        // is the way to choose another place.
        m_lItems.Insert(item->m_idSelf, 0);
    }
    if (markNew) {
        item->SetFlag(CQVSItem::kFlagNewItem, 1);
    }
    // The flag is tested instead of markNew because an item may arrive already marked, and it has
    // to be counted as well.
    if (item->GetFlag(CQVSItem::kFlagNewItem)) {
        ++m_nNewItemCount;
    }
    return 1;
}

int CItemRepository::RemoveItem(CQVSItem* item) {
    if (item == nullptr) {
        return 0;
    }
    for (int i = 0; i < m_lItems.m_nCount; ++i) {
        if (m_lItems[i] == item->m_idSelf) {
            m_lItems.DelIndex(i);
            // Undoes the count AddItem made for a marked item, so the mark does not travel to the
            // next list.
            if (item->GetFlag(CQVSItem::kFlagNewItem)) {
                item->SetFlag(CQVSItem::kFlagNewItem, 0);
                --m_nNewItemCount;
            }
            return 1;
        }
    }
    return 0;
}

void CItemRepository::InsertItem(CQVSItem* item, int position) {
    // A caller's position could break the order that AddItem relies on when it looks for the first
    // larger entry.
    if (item == nullptr || IsSorted()) {
        return;
    }
    m_lItems.Insert(item->m_idSelf, position >= 0 && position < m_lItems.m_nCount ? position : m_lItems.m_nCount);
}

int CItemRepository::GetItemInRepository(CQVSItem* item, int deep) {
    return item != nullptr ? GetItemInList(this, item, deep) : 0;
}

CQVSItem* CItemRepository::ItemListGetItem(int index) {
    return Item(ItemListGetItemObjectID(index));
}

uint64_t CItemRepository::ItemListGetItemObjectID(int index) const {
    return index >= 0 && index < m_lItems.m_nCount ? m_lItems[index] : kItemRepositoryNone;
}

uint64_t CItemRepository::FindItemWithTag(const CQelString& tag) {
    for (int i = 0; i < m_lItems.m_nCount; ++i) {
        CQVSItem* item = ItemListGetItem(i);
        if (item == nullptr) {
            continue;
        }
        if (item->m_sTag == tag) {
            return item->m_idSelf;
        }
        if (CItemRepository* contents = item->GetItemRepository()) {
            const uint64_t found = contents->FindItemWithTag(tag);
            if (found != kItemRepositoryNone) {
                return found;
            }
        }
    }
    return kItemRepositoryNone;
}

uint64_t CItemRepository::FindItemWithBaseItemType(uint8_t itemType, int nth) {
    int count = 0;
    for (int i = 0; i < m_lItems.m_nCount; ++i) {
        CQVSItem* item = ItemListGetItem(i);
        if (item == nullptr) {
            continue;
        }
        if (CItemRepository* contents = item->GetItemRepository()) {
            // The contents get the full nth, and matches inside that fall short are not added to
            // count. With nth 1, a bag holding one match followed by two matches in this list
            // yields the second of those two.
            const uint64_t found = contents->FindItemWithBaseItemType(itemType, nth);
            if (found != kItemRepositoryNone) {
                return found;
            }
        }
        // ItemType gives 0 for an item without a base item, so the base is tested too; otherwise a
        // search for type 0 would find such items.
        if (item->GetBaseItem() != nullptr && ItemType(item) == itemType) {
            if (count == nth) {
                return item->m_idSelf;
            }
            ++count;
        }
    }
    return kItemRepositoryNone;
}

int CItemRepository::GetMatchingItemCount(CQVSItem* item) {
    for (int i = 0; item != nullptr && i < m_lItems.m_nCount; ++i) {
        CQVSItem* listed = ItemListGetItem(i);
        if (listed != nullptr && listed->m_nBaseItem == item->m_nBaseItem &&
            listed->m_nModelVariation == item->m_nModelVariation && item->CompareItem(listed)) {
            // The first match alone decides and stacks are not summed: listed stacks of 5 and 3
            // give 5. The negative result keeps an endless stack apart from a real count.
            return listed->GetFlag(CQVSItem::kFlagInfinite) ? -1 : static_cast<int>(listed->m_nStackSize);
        }
    }
    return 0;
}

void CItemRepository::ClearNewItems(CQelArrayList<uint64_t>& shown) {
    // Going backwards keeps DelIndex from shifting entries not yet visited. Ids whose item is gone
    // stay in shown. The counter drops for each item found without a look at its flag, so shown
    // must hold only items that were counted as new.
    for (int i = shown.m_nCount - 1; i >= 0; --i) {
        if (CQVSItem* item = Item(shown[i])) {
            item->SetFlag(CQVSItem::kFlagNewItem, 0);
            --m_nNewItemCount;
            shown.DelIndex(i);
        }
    }
}

int CItemRepository::CalculateContentsWeight() {
    int weight = 0;
    for (int i = 0; i < m_lItems.m_nCount; ++i) {
        if (CQVSItem* item = ItemListGetItem(i)) {
            weight += item->GetWeight();
        }
    }
    return weight;
}

void CItemRepository::ClearItems() {
    m_lItems.m_nCount = 0;
    // Only the list's own count is reset; the items keep their new flags and their possessor.
    m_nNewItemCount = 0;
}

void CItemRepository::SetParentId(uint64_t parentId) {
    m_oidParent = parentId;
    for (int i = 0; i < m_lItems.m_nCount; ++i) {
        if (CQVSItem* item = ItemListGetItem(i)) {
            // Zero for events and feedback keeps a change of holder silent, and with no previous
            // id given the item's own record tells whom it leaves.
            item->SetPossessor(parentId, 0, 0, kItemRepositoryNone);
        }
    }
}
