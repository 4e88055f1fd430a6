/*
 * Takes one item out of the game for the length of a visit to the upgrade screen and brings it
 * back afterwards. OnPanelAdded does the taking and notes in m_pRecord, m_nPairFlags and
 * m_oidOther where the item came from; PutItemBack reads those three, returns the item and clears
 * them. A non-null m_pRecord is the mark of a running hand-over, so giving back twice does nothing
 * the second time. SetItem has to be called before the panel is added, because OnPanelAdded checks
 * the type and item at once. A visit ends through FinishUpgrading, or through AbandonVisit when
 * the workbench is destroyed.
 */
#include "CQVGuiUpgradeItemSelect.h"

#include "CClientQelAppInternal.h"
#include "CGuiInGame.h"
#include "CItemRepository.h"
#include "CQVGuiManager.h"
#include "CQVGuiUpgrade.h"
#include "CQVGuiUpgradeSelection.h"
#include "CQVPartyTable.h"
#include "CQVSCreature.h"
#include "CQVSItem.h"
#include "CQVUpgradeItemEntry.h"
#include "CResRef.h"
#include "CServerQelApp.h"
#include "QVScreenServices.h"

namespace {

// Slot masks with one bit each: 0x10 and 0x20 are the hands of the first weapon set, 0x40000 and
// 0x80000 those of the second.
constexpr uint32_t kHandRight = 0x10;
constexpr uint32_t kHandLeft = 0x20;
constexpr uint32_t kHandRight2 = 0x40000;
constexpr uint32_t kHandLeft2 = 0x80000;

CItemRepository* HandPartyItems() {
    CServerQelApp* server = CClientQelAppInternal::Server();
    CQVPartyTable* table = server != nullptr ? server->GetPartyTable() : nullptr;
    return table != nullptr ? table->GetPartyItems() : nullptr;
}

CQVSCreature* HandCreature(uint64_t id) {
    CServerQelApp* server = CClientQelAppInternal::Server();
    return server != nullptr && id != CQVGuiUpgradeItemSelect::kNoObject
               ? server->GetCreatureByGameObjectID(id)
               : nullptr;
}

CQVSItem* HandItem(uint64_t id) {
    CServerQelApp* server = CClientQelAppInternal::Server();
    return server != nullptr && id != CQVGuiUpgradeItemSelect::kNoObject ? server->GetItemByGameObjectID(id)
                                                                         : nullptr;
}

// Ignores a null wearer or item, so PutItemBack can call it without first checking that the pair's
// other weapon still resolves.
void HandEquip(CQVSCreature* wearer, uint32_t slot, CQVSItem* item) {
    if (wearer != nullptr && item != nullptr)
        wearer->EquipItem(slot, item, 1, 0, 0);
}

}  // namespace

CQVGuiUpgradeItemSelect::CQVGuiUpgradeItemSelect(CQVGuiManager* manager, CQVGuiUpgradeSelection* entry)
    : CQVGuiPanel(manager), m_pEntry(entry) {
    StartLoadFromLayout(CResRef("upgradeitems_p"), 1, 1);
    InitControl(m_cTitle, CQelString("LBL_TITLE"), 1, 1);
    InitControl(m_cItems, CQelString("LB_ITEMS"), 1, 1);
    InitControl(m_cDescription, CQelString("LB_DESCRIPTION"), 1, 1);
    InitControl(m_cUpgradeItem, CQelString("BTN_UPGRADEITEM"), 1, 1);
    InitControl(m_cBack, CQelString("BTN_BACK"), 1, 1);
    StopLoadFromLayout();
    // Built once and reused for each hand-over; it gets this step as its owner so that it can
    // report back when it closes.
    m_pUpgrade = new CQVGuiUpgrade(manager, this);
}

CQVGuiUpgradeItemSelect::~CQVGuiUpgradeItemSelect() {
    // The screen leaves the manager before it is deleted, so the manager is not left with a
    // dangling panel. No item is returned here: the workbench's destructor calls AbandonVisit
    // before it deletes this step.
    if (m_pUpgrade != nullptr) {
        if (m_pManager != nullptr)
            m_pManager->RemovePanel(m_pUpgrade);
        delete m_pUpgrade;
    }
    delete m_pRecord;
}

void CQVGuiUpgradeItemSelect::LeavePanel() {
    if (m_pManager == nullptr)
        return;
    if (m_pManager->GetTopModalPanel() == this)
        m_pManager->PopModalPanel();
    MarkForRemoval(0);
}

void CQVGuiUpgradeItemSelect::OnPanelAdded() {
    CQVGuiPanel::OnPanelAdded();
    CQVSItem* item = m_pItem;
    // An existing record means an item is already out; taking another would overwrite the only
    // note of where the first belongs.
    if (m_nType < 1 || m_nType > 4 || item == nullptr || m_pRecord != nullptr) {
        LeavePanel();
        return;
    }
    CQVSCreature* wearer = HandCreature(item->GetPossessor());
    // Slot 0 stands for "not worn" and also covers an item whose possessor is not a creature; the
    // shared items are then the only accepted source.
    const uint32_t slot = wearer != nullptr ? wearer->GetSlotFromItem(item) : 0;
    CItemRepository* party = HandPartyItems();
    if (slot == 0) {
        // Only an item the party holds can be taken: one held by anybody
        // else would be copied by giving it back to the party.
        if (party == nullptr || !party->GetItemInRepository(item, 0)) {
            LeavePanel();
            return;
        }
        // From a stack of 5, one unit is split off and 4 stay with the party; the local pointer
        // moves to the split unit, so the record and the upgrade screen refer to that one. A
        // single item is removed whole.
        if (item->m_nStackSize >= 2) {
            item = item->SplitItem(1);
            if (item == nullptr) {
                LeavePanel();
                return;
            }
        } else {
            party->RemoveItem(item);
        }
        m_pRecord = new CQVUpgradeItemEntry();
        m_pRecord->SetItem(item->m_idSelf, 0, kNoObject, 0);
        m_nPairFlags = 0;
        m_oidOther = kNoObject;
    } else {
        m_pRecord = new CQVUpgradeItemEntry();
        m_pRecord->SetItem(item->m_idSelf, 1, wearer->m_idSelf, slot);
        uint32_t main = 0;
        uint32_t off = 0;
        uint8_t set = 0;
        // Slot 0x80000 gives main 0x40000, off 0x80000 and the second-set flag. Any other kind of
        // slot, such as armour, leaves both masks 0, so no pair is looked up.
        if (slot == kHandRight || slot == kHandLeft) {
            main = kHandRight, off = kHandLeft;
        } else if (slot == kHandRight2 || slot == kHandLeft2) {
            main = kHandRight2, off = kHandLeft2, set = kPairSecondSet;
        }
        CQVSItem* offItem = off != 0 ? wearer->GetItemInSlot(off) : nullptr;
        CQVSItem* mainItem = main != 0 ? wearer->GetItemInSlot(main) : nullptr;
        // An off-hand weapon without a main-hand one is no pair.
        if (offItem != nullptr && mainItem != nullptr) {
            // With the off-hand removed first, the wearer never holds an off-hand weapon alone;
            // PutItemBack equips in the reverse order for the same reason.
            wearer->UnequipItem(offItem);
            wearer->UnequipItem(mainItem);
            const int isOff = slot == off;
            // Choosing the off-hand weapon of the second set gives 1 | 2 | 4 = 7 and remembers the
            // main weapon's id; choosing the main weapon of the first set gives 1 and remembers
            // the off-hand one.
            m_nPairFlags = static_cast<uint8_t>(kPairTaken | (isOff ? kPairOffHand : 0) | set);
            m_oidOther = isOff ? mainItem->m_idSelf : offItem->m_idSelf;
        } else {
            m_nPairFlags = set;
            m_oidOther = kNoObject;
            wearer->UnequipItem(item);
        }
    }
    // Stored again because the item may now be the unit split off a stack.
    m_pItem = item;
    if (m_pUpgrade != nullptr && m_pManager != nullptr) {
        m_pUpgrade->SetItem(m_nType, item);
        m_pManager->AddPanel(m_pUpgrade, CQVGuiManager::kAddModal | CQVGuiManager::kAddFullScreen, 1);
    }
}

void CQVGuiUpgradeItemSelect::PutItemBack() {
    if (m_pRecord == nullptr)
        return;
    // The item the screen holds at the end wins over the one handed in, so that is what goes back.
    // The screen is then cleared so it keeps no pointer to it.
    if (m_pUpgrade != nullptr && m_pUpgrade->GetItem() != nullptr) {
        m_pItem = m_pUpgrade->GetItem();
        m_pUpgrade->SetItem(0, nullptr);
    }
    CQVSItem* item = m_pItem;
    CItemRepository* party = HandPartyItems();
    int failed = 0;
    const int wasEquipped = m_pRecord->IsEquipped();
    CQVSCreature* wearer = wasEquipped ? HandCreature(m_pRecord->GetOwnerId()) : nullptr;
    if (wasEquipped && item != nullptr) {
        uint32_t slot = m_pRecord->GetSlot();
        if (wearer != nullptr)
            wearer->SetCombatState(1, 2, 0);
        if (wearer == nullptr || !wearer->CanEquipItem(item, &slot, 0, 0, 0)) {
            failed = 1;
            if (party != nullptr)
                party->AddItem(&item, 1, 0, 0);
            // The record now describes a carried item, but wasEquipped keeps its earlier value, so
            // the other weapon of a pair is still re-equipped below.
            m_pRecord->SetItem(m_pRecord->GetItemId(), 0, kNoObject, 0);
        }
    }
    CQVSItem* other = HandItem(m_oidOther);
    if (wasEquipped && (m_nPairFlags & kPairTaken)) {
        const uint32_t main = (m_nPairFlags & kPairSecondSet) ? kHandRight2 : kHandRight;
        const uint32_t off = (m_nPairFlags & kPairSecondSet) ? kHandLeft2 : kHandLeft;
        // When the main weapon can no longer be used, the off-hand one moves up to the main hand:
        // with flags 1, the weapon from 0x20 goes to 0x10. This avoids an off-hand weapon without
        // a main one.
        if (!(m_nPairFlags & kPairOffHand)) {
            if (!failed) {
                HandEquip(wearer, main, item);
                HandEquip(wearer, off, other);
            } else {
                HandEquip(wearer, main, other);
            }
        } else {
            HandEquip(wearer, main, other);
            if (!failed)
                HandEquip(wearer, off, item);
        }
    } else if (wasEquipped && !failed) {
        HandEquip(wearer, m_pRecord->GetSlot(), item);
    } else if (!wasEquipped && item != nullptr && party != nullptr) {
        party->AddItem(&item, 1, 0, 0);
    }
    m_pItem = nullptr;
    m_oidOther = kNoObject;
    m_nPairFlags = 0;
    delete m_pRecord;
    m_pRecord = nullptr;
}

void CQVGuiUpgradeItemSelect::AbandonVisit() {
    if (m_pRecord == nullptr)
        return;
    if (CClientQelAppInternal::Server() == nullptr) {
        // The server has gone, and the items with it.
        if (m_pUpgrade != nullptr)
            m_pUpgrade->SetItem(0, nullptr);
        m_pItem = nullptr;
        delete m_pRecord;
        m_pRecord = nullptr;
        return;
    }
    // The visit has to be undone before PutItemBack, which detaches the item from the upgrade
    // screen.
    if (m_pUpgrade != nullptr)
        m_pUpgrade->RestoreVisit();
    PutItemBack();
}

// The item goes back first, so that the list rebuilt below already finds it with its wearer or
// among the shared items.
void CQVGuiUpgradeItemSelect::FinishUpgrading() {
    PutItemBack();
    LeavePanel();
    if (m_bDirect) {
        if (CGuiInGame* gui = QVScreenInGameGui())
            gui->HideUpgradeScreen();
    } else if (m_pEntry != nullptr) {
        m_pEntry->PopulateItemList();
    }
    m_pItem = nullptr;
}
