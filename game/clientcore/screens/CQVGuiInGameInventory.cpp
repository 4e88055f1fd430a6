/*
 * Builds the list of a character's items and lets the player filter it and use an item from it.
 * PopulateItemListBox walks the equipped slots and then the carried repository, passes each item
 * through CheckFilter and has CreateItemEntry fill a pooled row, choosing at that moment what
 * accepting the row will do. A new filter, a used item or a change of character just sets kRefill,
 * and the next Draw rebuilds the list. OnControlEntered records in kCanUse whether the entered row
 * can be used, which Draw turns into the look of the use button. The pooled rows live until the
 * panel is removed, so the list box has to be emptied before they are deleted.
 */
#include "CQVGuiInGameInventory.h"

#include <algorithm>
#include <vector>

#include "CClientQelAppInternal.h"
#include "CGuiInGame.h"
#include "CItemRepository.h"
#include "CQVBaseItem.h"
#include "CQVCCreature.h"
#include "CQVGuiManager.h"
#include "CQVGuiMessageBox.h"
#include "CQVParty.h"
#include "CQVPartyTable.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSItem.h"
#include "CServerQelApp.h"
#include "OrvekFloatingButtonIcon.h"
#include "QVScreenServices.h"

namespace {

// Marks m_oidLastUsed as holding no item. The field's initial value in the class must stay equal
// to it.
constexpr uint64_t kInventoryNoObject = 0x7F000000;
constexpr uint32_t kInventoryTitle = 48621;
constexpr uint32_t kInventoryCoolDown = 42409;
constexpr uint32_t kInventoryCantEquip = 42485;
constexpr uint32_t kInventoryNotUseable = 42486;
constexpr uint32_t kInventoryFullHealth = 42499;
constexpr uint32_t kInventorySquadFullHealth = 48731;
constexpr uint8_t kInventoryTutorialRow = 20;
// Every kind of use (medical, skill and power items) counts on this screen.
constexpr int kInventoryUseKinds = 255;
// Layout tags in button order. The next table gives the filter number for the same index, so the
// two must be changed together.
const char* const kInventoryFilterTags[CQVGuiInGameInventory::kFilterButtons] = {
    "BTN_ALL", "BTN_DATAPADS", "BTN_WEAPONS", "BTN_ARMOR", "BTN_USEABLE", "BTN_MISC", "BTN_QUESTS"};
// The numbers do not rise evenly: button 5, BTN_MISC, selects filter 11 and button 6, BTN_QUESTS,
// selects filter 10.
const int kInventoryFilterOfButton[CQVGuiInGameInventory::kFilterButtons] = {0, 6, 7, 8, 9, 11, 10};
// The filters the pad steps through.
const int kInventoryCycle[] = {0, 6, 7, 8, 9, 10, 11};

CQVCCreature* InventoryCharacter() {
    CClientQelAppInternal* client = QVScreenClient();
    return client != nullptr && client->m_pParty != nullptr ? client->m_pParty->GetPlayerCharacter() : nullptr;
}

// Goes by the server's own player creature id and not through the client's party. Draw and
// OnControlSelected use it for the item timer and for using an item.
CQVSCreature* InventoryPlayerCreature() {
    CServerQelApp* server = CClientQelAppInternal::Server();
    return server != nullptr ? server->GetCreatureByGameObjectID(server->GetPlayerCreatureId()) : nullptr;
}

// Moves one place through kInventoryCycle and wraps at both ends. Adding n keeps the index from
// going negative: from filter 0 with step -1 it is (0 - 1 + 7) % 7 = 6, which is filter 11. A
// filter that is not in the cycle, such as 5, is simply moved by the step, here to 6 or 4.
int InventoryCycleStep(int filter, int step) {
    const int n = static_cast<int>(std::size(kInventoryCycle));
    for (int i = 0; i < n; ++i) {
        if (kInventoryCycle[i] == filter)
            return kInventoryCycle[(i + step + n) % n];
    }
    return filter + step;
}

// The two item types that CreateItemEntry checks against the creature's own hit points and race.
// Type 47 looks at the whole party and is handled apart.
int InventoryIsMedicalType(int type) {
    return type == 26 || type == 45;
}

}  // namespace

CQVGuiInGameInventory::CQVGuiInGameInventory(CQVGuiManager* manager) : CQVGuiPanel(manager) {
    StartLoadFromLayout(CResRef("inventory_p"), 1, 1);
    InitControl(m_cTitle, CQelString("LBL_INV"), 1, 1);
    InitControl(m_cCreditsCaption, CQelString("LBL_CREDITS"), 1, 1);
    InitControl(m_cCreditsValue, CQelString("LBL_CREDITS_VALUE"), 1, 1);
    InitControl(m_cItems, CQelString("LB_ITEMS"), 1, 1);
    InitControl(m_cDescriptionList, CQelString("LB_DESCRIPTION"), 1, 1);
    InitControl(m_cExit, CQelString("BTN_EXIT"), 1, 1);
    InitControl(m_cUseItem, CQelString("BTN_USEITEM"), 1, 1);
    InitNumberedControls(m_aBars, "LBL_BAR%d");
    InitControl(m_cFilterCaption, CQelString("LBL_FILTER"), 1, 1);
    for (int i = 0; i < kFilterButtons; ++i)
        InitControl(m_aFilters[i], CQelString(kInventoryFilterTags[i]), 1, 1);
    StopLoadFromLayout();

    m_cTitle.SetText(QVScreenGuiString(kInventoryTitle));
    for (int i = 0; i < kFilterButtons; ++i) {
        // The button's id carries its filter number. SetNextFilter and ColourFilterButtons read it
        // back, so it must not be used for anything else.
        m_aFilters[i].m_nId = kInventoryFilterOfButton[i];
        // The inner cast picks the overload that takes a control, because the name alone stands
        // for two methods.
        m_aFilters[i].AddEvent(CQVGuiControl::kEventAccept, this,
                               static_cast<CQVGuiEventFn>(static_cast<void (CQVGuiInGameInventory::*)(
                                                              CQVGuiControl*)>(&CQVGuiInGameInventory::SetNextFilter)));
        m_aFilters[i].SetFlag(CQVGuiControl::kTakesFocus, 0);
    }
    ColourFilterButtons(GetFilter());
    CQVGuiLabel* proto =
        m_cDescriptionList.m_pProtoItem != nullptr ? m_cDescriptionList.m_pProtoItem->AsLabel() : nullptr;
    // The description label copies its size and look from the description list's prototype row.
    // Without a prototype that is a label, it is left uninitialised by this step.
    if (proto != nullptr)
        m_cDescription.Initialize(proto->GetExtent(), proto, 1.0f);
    // The item list is the active control. The filter, exit and use buttons give up focus, so they
    // are reached by pointer or by their own input events.
    SetActiveControl(&m_cItems, 0);
    m_cExit.SetFlag(CQVGuiControl::kTakesFocus, 0);
    m_cExit.AddEvent(CQVGuiControl::kEventAccept, this, static_cast<CQVGuiEventFn>(&CQVGuiPanel::OnBButtonPressed));
    OrvekAddButtonIcon(&m_cExit, 'b');
    m_cUseItem.SetFlag(CQVGuiControl::kTakesFocus, 0);
    m_cUseItem.AddEvent(CQVGuiControl::kEventAccept, this,
                        static_cast<CQVGuiEventFn>(&CQVGuiPanel::OnAButtonPressed));
    m_nFlags = static_cast<uint8_t>(m_nFlags & ~(kRestoreView | kRefill));
    m_oidLastUsed = kInventoryNoObject;
}

// The lists let go of their controls before the rows are deleted, since m_lRows owns the rows and
// the item list merely points at them. After OnPanelRemoved the pool is already empty and the loop
// has nothing to do.
CQVGuiInGameInventory::~CQVGuiInGameInventory() {
    m_cItems.ClearItems();
    m_cDescriptionList.ClearItems();
    for (int i = 0; i < m_lRows.m_nCount; ++i)
        delete m_lRows[i];
    m_lRows.SetSize(0);
}

// ---- Filters ----

int CQVGuiInGameInventory::GetFilter() const {
    // Without an in-game GUI the answer is 0, the filter that lets every item through.
    CGuiInGame* gui = QVScreenInGameGui();
    return gui != nullptr ? gui->m_nInventoryFilter : 0;
}

// The value is narrowed to one byte. Both callers stay within that: button ids come from
// kInventoryFilterOfButton, and the numeric overload of SetNextFilter checks the range first.
void CQVGuiInGameInventory::StoreFilter(int filter) {
    if (CGuiInGame* gui = QVScreenInGameGui())
        gui->m_nInventoryFilter = static_cast<uint8_t>(filter);
}

// Compares ids and not positions. A filter that has no button, such as 3, leaves all the buttons
// in the plain text colour.
void CQVGuiInGameInventory::ColourFilterButtons(int filter) {
    for (int i = 0; i < kFilterButtons; ++i)
        m_aFilters[i].m_cText.m_cParams.SetDefaultColor(m_aFilters[i].m_nId == filter ? CGuiInGame::COLOR_NEW_HIGHLIGHT
                                                                                      : CGuiInGame::COLOR_NEW_TEXT);
}

// Events whose value is 0 are ignored. The list is not rebuilt here: kRefill leaves that to the
// next Draw, so the rows are not changed while an event is being handled.
void CQVGuiInGameInventory::SetNextFilter(CQVGuiControl* control) {
    if (control == nullptr || control->GetLastEventValue() == 0)
        return;
    StoreFilter(control->GetId());
    ColourFilterButtons(control->GetId());
    m_nFlags |= kRefill;
}

// The range check is needed because InventoryCycleStep does not limit a filter outside its cycle.
// A stored 12 stepped forward gives 13, which is dropped here and leaves the old filter in place.
void CQVGuiInGameInventory::SetNextFilter(int filter) {
    if (filter < 0 || filter > kLastFilter)
        return;
    StoreFilter(filter);
    ColourFilterButtons(filter);
    m_nFlags |= kRefill;
}

// Tells whether the item belongs under the filter. The filters overlap: a plot item of type 24
// passes both 6 and 10. An item without a base item counts as type -1 with no slots, and an
// unknown filter number matches nothing.
int CQVGuiInGameInventory::CheckFilter(CQVSItem* item, int filter, CQVSCreature* creature, CQVCCreature* client,
                                       int /*slotUse*/) {
    if (item == nullptr)
        return 0;
    CQVBaseItem* base = item->GetBaseItem();
    const uint32_t slots = base != nullptr ? static_cast<uint32_t>(base->m_nEquipableSlots) : 0;
    const int type = base != nullptr ? base->m_nItemType : -1;
    const int automech = base != nullptr ? base->m_nAutomechOrHuman : 0;
    const int number = item->m_nBaseItem;
    // Base item numbers 53 to 56 form the group shown under filter 9 and kept out of filter 11.
    const int usableKind = number >= 53 && number <= 56;
    switch (filter) {
        case 0:
            return 1;
        case 1:
            return item->GetFlag(CQVSItem::kFlagNewItem);
        case 2:
        case 10:
            return item->m_bPlotObject != 0;
        case 3:
            return slots != 0;
        case 4:
            return !item->m_bPlotObject && slots == 0;
        case 5:
            // Setting the high bit turns the server id into the client form that
            // IsLeaderUsableItem is given. Both the client and the server creature must accept the
            // item, so without either of them nothing passes.
            return client != nullptr && creature != nullptr &&
                   client->IsLeaderUsableItem(item->m_idSelf | 0x80000000u, kInventoryUseKinds) &&
                   creature->CanUseItem(item, 0, 1);
        case 6:
            return type == 24;
        case 7:
            // Slot bits 0x80 and 0x100 can belong to filter 7 or 8, and the base item's
            // m_nAutomechOrHuman decides. With slots 0x80 and the value 2 the item passes 7 and
            // fails 8; with the value 1 it is the other way round.
            return (slots & 0x30) != 0 || ((slots & 0x180) != 0 && automech == 2);
        case 8:
            // The mask 0x78B includes the shared bits 0x180, so the value 2 has to be ruled out
            // again in the return below.
            if ((slots & 0x78B) == 0)
                return 0;
            return (slots & 0x180) == 0 || automech != 2;
        case 9:
            return client != nullptr && usableKind;
        case 11:
            // Has to mirror filter 9. Without a client character filter 9 shows nothing, so items
            // numbered 53 to 56 are then let through here instead of dropping out of both.
            return type != 24 && slots == 0 && (client == nullptr || !usableKind);
        default:
            return 0;
    }
}

// ---- Filling ----

CQVGuiInGameItemEntry* CQVGuiInGameInventory::RowOf(CQVGuiControl* control) const {
    // Looks the pointer up in the pool instead of casting it, so a null control or one that is not
    // an item row gives null.
    for (int i = 0; i < m_lRows.m_nCount; ++i)
        if (m_lRows[i] == control)
            return m_lRows[i];
    return nullptr;
}

// Fills the row at index and moves index on by one. The item must not be null, and rows must have
// room at index, because neither is checked here.
void CQVGuiInGameInventory::CreateItemEntry(CQVCCreature* character, int& index, CQVGuiControl** rows, CQVSItem* item,
                                            int /*slotUse*/, int equipped) {
    // The pool grows when index reaches its end and is otherwise reused. With 3 rows in the pool
    // and 5 items, indexes 0 to 2 are refilled and 3 and 4 are created. The enter and leave
    // handlers are the same for each item, so they are attached once, at creation.
    if (index == m_lRows.m_nCount) {
        auto* row = new CQVGuiInGameItemEntry();
        // The row has to fit inside the list's padding on both sides: an inner width of 300 with a
        // padding of 4 gives 292.
        row->InitializeFromPrototype(m_cItems.m_pProtoItem, m_cItems.GetInnerExtent().m_nWidth - 2 * m_cItems.m_nPadding,
                                     1);
        row->AddEvent(CQVGuiControl::kEventEnter, this,
                      static_cast<CQVGuiEventFn>(&CQVGuiInGameInventory::OnControlEntered));
        row->AddEvent(CQVGuiControl::kEventLeave, this,
                      static_cast<CQVGuiEventFn>(&CQVGuiInGameInventory::OnControlExited));
        m_lRows.Add(row);
    }
    CQVGuiInGameItemEntry* row = m_lRows[index];
    const uint64_t clientId = item->m_idSelf | 0x80000000u;
    const int usable = character != nullptr && character->IsLeaderUsableItem(clientId, kInventoryUseKinds);
    CQVBaseItem* base = item->GetBaseItem();
    const int type = base != nullptr ? base->m_nItemType : -1;
    CQVSCreature* server = character != nullptr ? character->GetServerCreature() : nullptr;
    CQVGuiEventFn handler = static_cast<CQVGuiEventFn>(&CQVGuiInGameInventory::OnControlSelected);
    int id = 1;
    // An item the leader cannot use gets a refusal that fits it: CantEquip when it has equip
    // slots, NotUseable when it has none or its base item is missing.
    if (!usable) {
        handler = static_cast<CQVGuiEventFn>(base != nullptr && base->m_nEquipableSlots != 0
                                                 ? &CQVGuiInGameInventory::CantEquip
                                                 : &CQVGuiInGameInventory::NotUseable);
        id = 0;
    } else if (InventoryIsMedicalType(type) && server != nullptr) {
        const int race = server->m_pStats != nullptr ? server->m_pStats->m_nRace : -1;
        // At full hit points the item is refused unless the creature is poisoned. The race is not
        // looked at in that case.
        if (server->GetCurrentHitPoints(0) >= server->GetMaxHitPoints(0)) {
            if (!server->m_bPoisoned) {
                handler = static_cast<CQVGuiEventFn>(&CQVGuiInGameInventory::FullHealth);
                id = 0;
            }
        } else if ((type == 26 && race != 5) || (type == 45 && race == 5)) {
            handler = static_cast<CQVGuiEventFn>(&CQVGuiInGameInventory::NotUseable);
            id = 0;
        }
    } else if (type == 47) {
        // For race 5 the party check is skipped and the item stays usable even when nobody is
        // hurt.
        const int race = server != nullptr && server->m_pStats != nullptr ? server->m_pStats->m_nRace : -1;
        if (race != 5) {
            int hurt = 0;
            CClientQelAppInternal* client = QVScreenClient();
            CQVParty* party = client != nullptr ? client->m_pParty : nullptr;
            // One member below maximum hit points is enough. Slot 0 is the character itself, whose
            // server creature is already at hand; slots 1 and 2 are looked up through the party.
            for (int slot = 0; slot < 3 && party != nullptr; ++slot) {
                CQVSCreature* member = slot == 0 ? server : party->ServerCreature(party->GetCharacter(slot));
                if (member != nullptr && member->GetCurrentHitPoints(0) < member->GetMaxHitPoints(0))
                    hurt = 1;
            }
            if (!hurt || server == nullptr) {
                handler = static_cast<CQVGuiEventFn>(&CQVGuiInGameInventory::SquadFullHealth);
                id = 0;
            }
        }
    }
    // Set at each fill, unlike the enter and leave handlers, because the choice depends on the
    // item now in the row and on the creature's present state.
    row->AddEvent(CQVGuiControl::kEventAccept, this, handler);
    row->m_nId = id;
    // OnControlEntered reads this value back through IsUsable to set kCanUse.
    row->SetUsable(id);
    row->SetItem(clientId, equipped, item->GetFlag(CQVSItem::kFlagNewItem));
    // A row taken from the pool may still be active from its last place in the list.
    row->SetActive(0);
    rows[index] = row;
    ++index;
}

void CQVGuiInGameInventory::PopulateItemListBox() {
    // The list is emptied first because the same row objects are refilled and handed to it again
    // below.
    m_cItems.ClearItems();
    CQVCCreature* character = InventoryCharacter();
    CQVSCreature* creature = character != nullptr ? character->GetServerCreature() : nullptr;
    CItemRepository* carried = creature != nullptr ? creature->GetItemRepository(1) : nullptr;
    // Blanked first so that no old amount stays on show when there is no creature.
    m_cCreditsValue.SetText(CQelString());
    if (creature != nullptr) {
        CQelString credits;
        credits.Format("%d", creature->GetGold());
        m_cCreditsValue.SetText(credits);
    }
    const int filter = GetFilter();
    // CreateItemEntry writes by index through a raw pointer, so the space is reserved up front for
    // the largest case: 20 slot positions and one row for each carried item. The first count
    // entries are the ones filled in and passed on.
    std::vector<CQVGuiControl*> rows(static_cast<size_t>(20 + (carried != nullptr ? carried->GetItemCount() : 0)));
    int count = 0;
    int noted = -1;
    // Applies the same tests to equipped and carried items and adds a row for those that pass.
    // Items flagged as being deleted are left out even though a lookup still finds them.
    auto consider = [&](CQVSItem* item, int slotUse, int equipped) {
        if (item == nullptr || item->GetFlag(CQVSItem::kFlagDeleting) ||
            !CheckFilter(item, filter, creature, character, slotUse))
            return;
        // Both ids get the high bit, so client and server forms compare as equal. The last test
        // keeps the empty marker from matching an item. count is still the index the new row is
        // about to take, which is why it is noted before CreateItemEntry moves it on.
        if ((item->m_idSelf | 0x80000000u) == (m_oidLastUsed | 0x80000000u) && m_oidLastUsed != kInventoryNoObject) {
            noted = count;
            m_oidLastUsed = kInventoryNoObject;
        }
        CreateItemEntry(character, count, rows.data(), item, slotUse, equipped);
    };
    if (character != nullptr) {
        for (int k = 0; k < 20; ++k) {
            // Slot bits 0x4000 to 0x20000 are not listed, which leaves 16 slots.
            if (k >= 14 && k <= 17)
                continue;
            const uint32_t bit = 1u << k;
            CQVSItem* item = CQVGuiItemRowParts::FindServerItem(character->GetEquippedItemID(bit), 1);
            consider(item, (bit == 0x80 || bit == 0x100 || bit == 0x400) ? 1 : 0, 1);
        }
    }
    for (int i = 0; carried != nullptr && i < carried->GetItemCount(); ++i)
        consider(carried->ItemListGetItem(i), 0, 0);
    m_cItems.AddControls(rows.data(), count, 0, 1, 0);
    // With no rows there is nothing to enter, so the description has to be cleared by hand or it
    // would keep the text of the last item.
    if (count == 0) {
        m_cItems.SetSelectedControl(-1, 0);
        SetDescriptionText(CQelString());
    } else if ((m_nFlags & kRestoreView) != 0) {
        // The list may be shorter than when the view was saved, so the top row is limited. With 12
        // rows, 8 visible and a saved top of 6, the result is 4; with 5 rows the limit would be -3
        // and becomes 0.
        const int top = std::max(0, std::min<int>(m_nSavedTop, count - m_cItems.GetVisibleCount()));
        m_cItems.m_nTopIndex = static_cast<int16_t>(top);
        m_cItems.OrganizeControls();
        // If the last row was selected and its item is now gone, the selection falls back to the
        // new last row: a saved 11 with 11 rows left becomes 10.
        m_cItems.SetSelectedControl(std::min<int>(m_nSavedSelection, count - 1), 0);
        m_nFlags &= static_cast<uint8_t>(~kRestoreView);
    } else {
        // Without a saved view the last used item is selected if this fill met it, and the first
        // row otherwise.
        m_cItems.SetSelectedControl(noted >= 0 ? noted : 0, 0);
    }
    // Must be cleared once the list is built, or Draw would rebuild it on every frame.
    m_nFlags &= static_cast<uint8_t>(~kRefill);
}

// ---- Rows ----

void CQVGuiInGameInventory::SetDescriptionText(const CQelString& text) {
    m_cDescription.SetText(text);
    // The label is taken out of the list before it is resized and added again below, so the list
    // does not hold it twice.
    m_cDescriptionList.ClearItems();
    const CQVGuiExtent e = m_cDescription.GetExtent();
    m_cDescription.SetExtent(CQVGuiExtent(e.m_nLeft, e.m_nTop, e.m_nWidth, 1));
    // An empty text gets the height of one line of the font in place of its ideal height.
    const int height = text.CStr()[0] != '\0' ? m_cDescription.m_cText.GetIdealHeight()
                                              : m_cDescription.m_cText.GetFontHeight();
    m_cDescription.SetExtent(CQVGuiExtent(e.m_nLeft, e.m_nTop, e.m_nWidth, height));
    CQVGuiControl* label = &m_cDescription;
    m_cDescriptionList.AddControls(&label, 1, 0, 0, 0);
    m_cDescriptionList.SetSelectedControl(0, 0);
}

// Shows the entered item's description, takes over the row's usability and notes the item if it is
// new.
void CQVGuiInGameInventory::OnControlEntered(CQVGuiControl* control) {
    if (control == nullptr || control->GetLastEventValue() == 0)
        return;
    CQVGuiInGameItemEntry* row = RowOf(control);
    CQVSItem* item = row != nullptr ? CQVGuiItemRowParts::FindServerItem(row->GetItemId(), 1) : nullptr;
    // A control that is not a pooled row and an item that no longer exists both end here. Clearing
    // kCanUse makes Draw show the use button as unavailable.
    if (item == nullptr) {
        SetDescriptionText(CQelString("Error: Invalid item"));
        m_nFlags &= static_cast<uint8_t>(~kCanUse);
        return;
    }
    CQelString text = item->GetPropertyDescription();
    // Parsing is skipped unless the text holds one of the two characters that open a token.
    if (text.Find('<') >= 0 || text.Find('{') >= 0)
        QVScreenParse(text, InventoryCharacter());
    m_nFlags = static_cast<uint8_t>((m_nFlags & ~kCanUse) | (row->IsUsable() ? kCanUse : 0));
    // The new mark stays on the item while its row is entered, so the player can still see it. The
    // id is kept once, and OnPanelRemoved passes the collected ids on, which does not depend on
    // the row having been left.
    if (item->GetFlag(CQVSItem::kFlagNewItem) && !m_lNewItemsSeen.Contains(item->m_idSelf))
        m_lNewItemsSeen.Add(item->m_idSelf);
    SetDescriptionText(text);
}

void CQVGuiInGameInventory::OnControlExited(CQVGuiControl* control) {
    if (control == nullptr || control->GetLastEventValue() == 0)
        return;
    CQVGuiInGameItemEntry* row = RowOf(control);
    CQVSItem* item = row != nullptr ? CQVGuiItemRowParts::FindServerItem(row->GetItemId(), 1) : nullptr;
    if (item == nullptr || !item->GetFlag(CQVSItem::kFlagNewItem))
        return;
    // The mark is cleared on the item and on the row. ClearNew has to come before UpdateItem,
    // which refills the row from the row's own flags and would otherwise paint it as new again.
    item->SetFlag(CQVSItem::kFlagNewItem, 0);
    row->ClearNew();
    row->UpdateItem();
}

// The message box is shared through the in-game GUI, so the cancel button and callback another
// user may have set are reset first. Without a GUI, box or manager nothing is shown.
void CQVGuiInGameInventory::ShowRefusal(uint32_t stringRef) {
    CGuiInGame* gui = QVScreenInGameGui();
    CQVGuiMessageBox* box = gui != nullptr ? gui->m_pMessageBox : nullptr;
    if (box == nullptr || m_pManager == nullptr)
        return;
    box->SetAllowCancel(0);
    box->SetCallback(nullptr, nullptr);
    box->SetText(QVScreenGuiString(stringRef));
    m_pManager->AddPanel(box, CQVGuiManager::kAddModal, 1);
}

// The four refusal handlers differ in their string alone. CreateItemEntry attaches one when it
// fills the row, so the reason given is that of the last fill: a creature hurt since then is still
// refused as healthy until the list is rebuilt.
void CQVGuiInGameInventory::FullHealth(CQVGuiControl* control) {
    if (control != nullptr && control->GetLastEventValue() != 0)
        ShowRefusal(kInventoryFullHealth);
}

void CQVGuiInGameInventory::SquadFullHealth(CQVGuiControl* control) {
    if (control != nullptr && control->GetLastEventValue() != 0)
        ShowRefusal(kInventorySquadFullHealth);
}

// Serves items that are unusable and have no equip slots as well as medical items that do not suit
// the creature's race.
void CQVGuiInGameInventory::NotUseable(CQVGuiControl* control) {
    if (control != nullptr && control->GetLastEventValue() != 0)
        ShowRefusal(kInventoryNotUseable);
}

void CQVGuiInGameInventory::CantEquip(CQVGuiControl* control) {
    if (control != nullptr && control->GetLastEventValue() != 0)
        ShowRefusal(kInventoryCantEquip);
}

void CQVGuiInGameInventory::OnControlSelected(CQVGuiControl* control) {
    if (control == nullptr || control->GetLastEventValue() == 0)
        return;
    // Takes the row selected in the list and not the control that sent the event.
    CQVGuiInGameItemEntry* row = RowOf(m_cItems.GetSelectedControl());
    CQVSItem* item = row != nullptr ? CQVGuiItemRowParts::FindServerItem(row->GetItemId(), 1) : nullptr;
    CQVSCreature* player = InventoryPlayerCreature();
    if (item == nullptr || player == nullptr)
        return;
    // A running timer refuses the use just when the player is in combat of kind 1; in other states
    // this test lets the item through.
    if (player->m_bCombatState && player->m_nCombatKind == 1 && player->m_nInstantUseTimer != 0) {
        ShowRefusal(kInventoryCoolDown);
        return;
    }
    // InstantUseItem is given no target, so the player is set as its own spell target beforehand.
    player->m_oidSpellTarget = player->m_idSelf;
    player->InstantUseItem(item->m_idSelf);
    // Using an item can shorten the list, so it is rebuilt at the next Draw. The scroll position
    // and selection saved below let that rebuild put the view back where it was.
    m_nFlags |= kRestoreView | kRefill;
    m_oidLastUsed = item->m_idSelf;
    m_nSavedTop = static_cast<int16_t>(m_cItems.GetTopIndex());
    m_nSavedSelection = static_cast<int16_t>(m_cItems.GetSelectedIndex());
}

// ---- Opening, drawing, input, closing ----

void CQVGuiInGameInventory::OnPanelAdded() {
    // Filled directly rather than through kRefill, so the rows are in place before the base class
    // handles the opening.
    PopulateItemListBox();
    // Drops a hover state the exit button may have kept from the last time the screen was open.
    m_cExit.HandleMouseOver(0);
    CQVGuiPanel::OnPanelAdded();
    if (CGuiInGame* gui = QVScreenInGameGui())
        gui->ShowTutorialWindow(kInventoryTutorialRow, kInventoryNoObject, kInventoryNoObject, 0);
}

void CQVGuiInGameInventory::Draw(float dt) {
    // Several changes between two frames cost a single rebuild, since they all set the same flag.
    if ((m_nFlags & kRefill) != 0)
        PopulateItemListBox();
    CQVSCreature* player = InventoryPlayerCreature();
    // The button needs a usable row, a player creature and a timer at 0. It goes by the timer
    // outside combat too, where OnControlSelected does not.
    const int usable = (m_nFlags & kCanUse) != 0 && player != nullptr && player->m_nInstantUseTimer == 0;
    m_cUseItem.m_bShownUnavailable = !usable;
    if (usable) {
        m_cUseItem.m_cText.m_cParams.SetDefaultColor(m_cUseItem.IsActive() ? CGuiInGame::COLOR_NEW_HIGHLIGHT
                                                                            : CGuiInGame::COLOR_NEW_TEXT);
        m_cUseItem.m_cBorder.m_cParams.m_vColor = CGuiInGame::COLOR_NEW_GREEN;
    } else {
        m_cUseItem.m_cText.m_cParams.SetDefaultColor(CGuiInGame::COLOR_NEW_GREEN);
        m_cUseItem.m_cBorder.m_cParams.m_vColor = CGuiInGame::DISABLED_TEXT;
    }
    CQVGuiPanel::Draw(dt);
}

// Acts on events with a nonzero value and then passes each event to the base class, whether or not
// it was handled here.
int CQVGuiInGameInventory::HandleInputEvent(int event, int value) {
    if (value != 0) {
        switch (event) {
            case 40:
            case 45:
            case 46:
            case 223:
                if (CGuiInGame* gui = QVScreenInGameGui()) {
                    // The input class is reset only when the GUI reports that it was hidden.
                    if (gui->HideQVInGameGui(0)) {
                        if (CClientQelAppInternal* client = QVScreenClient())
                            client->SetInputClass(0, 0);
                    }
                }
                break;
            case 42:
            case 206:
                if (CClientQelAppInternal* client = QVScreenClient())
                    client->ChangeCharacterToNextLivingPartyMember(0, 0, 1);
                if (m_pManager != nullptr)
                    m_pManager->PlayGuiSound(1);
                // The list still shows the former character's items, so it has to be rebuilt for
                // the new one.
                m_nFlags |= kRefill;
                break;
            case 47:
            case 48:
                // Event 48 steps forward and 47 back, so 47 on filter 0 goes round to 11.
                SetNextFilter(InventoryCycleStep(GetFilter(), event == 48 ? 1 : -1));
                break;
            // Events 57 and 58 scroll the description while the item list stays the active
            // control.
            case 57:
                m_cDescriptionList.HandleInputEvent(CQVGuiControl::kEventUp, 1);
                break;
            case 58:
                m_cDescriptionList.HandleInputEvent(CQVGuiControl::kEventDown, 1);
                break;
            default:
                break;
        }
    }
    return CQVGuiPanel::HandleInputEvent(event, value);
}

void CQVGuiInGameInventory::OnPanelRemoved() {
    // The same order as in the destructor: the list forgets the rows, then they are deleted. The
    // next opening builds the pool again.
    m_cItems.ClearItems();
    for (int i = 0; i < m_lRows.m_nCount; ++i)
        delete m_lRows[i];
    m_lRows.SetSize(0);
    CServerQelApp* server = CClientQelAppInternal::Server();
    CQVPartyTable* table = server != nullptr ? server->GetPartyTable() : nullptr;
    if (CItemRepository* items = table != nullptr ? table->GetPartyItems() : nullptr)
        items->ClearNewItems(m_lNewItemsSeen);
    // Emptied even when no repository was found, so ids from this visit are not carried into the
    // next one.
    m_lNewItemsSeen.SetSize(0);
    CQVGuiPanel::OnPanelRemoved();
}
