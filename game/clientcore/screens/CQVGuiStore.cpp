/*
 * Runs the store screen, where a player buys from a store's stock or sells carried and equipped
 * items, with the server objects as the source of truth. Opening the panel copies the customer's
 * gold into m_nCredits and fills both lists through FillList, which reuses pooled rows and applies
 * the current filter. Pressing a row or the accept button finds the server item behind the
 * selected row, prices it, and either trades at once or asks in the shared message box first. The
 * callback then finds the item again by its saved id and calls BuyItem or SellItem. Both recheck
 * ownership, move the item, write the new credits to the player and refresh the list. Which of the
 * two lists is visible tells the screen whether it is buying or selling.
 */
#include "CQVGuiStore.h"

#include <algorithm>
#include <vector>

#include "C2DA.h"
#include "CClientQelAppInternal.h"
#include "CGuiInGame.h"
#include "CItemRepository.h"
#include "CQVBaseItem.h"
#include "CQVCCreature.h"
#include "CQVGuiManager.h"
#include "CQVGuiMessageBox.h"
#include "CQVParty.h"
#include "CQVRules.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSItem.h"
#include "CQVSStore.h"
#include "CServerQelApp.h"
#include "CTlkTable.h"
#include "CTwoDimArrays.h"
#include "OrvekFloatingButtonIcon.h"
#include "QVScreenServices.h"

namespace {

constexpr uint64_t kStoreNoObject = 0x7F000000;
constexpr uint32_t kStoreSellCaption = 32130;
constexpr uint32_t kStoreBuyCaption = 32132;
constexpr uint32_t kStoreToSell = 41937;
constexpr uint32_t kStoreToBuy = 41938;
constexpr uint32_t kStoreBuyCost = 41943;
constexpr uint32_t kStoreSellCost = 41945;
constexpr uint32_t kStoreNoCredits = 41950;
constexpr uint32_t kStoreInfinite = 41951;
constexpr uint32_t kStoreSellDear = 41985;
constexpr uint32_t kStoreBuyDear = 42020;
constexpr uint32_t kStoreSellEquipped = 105896;
constexpr uint32_t kStoreBuyButton = 125552;
constexpr uint32_t kStoreSellButton = 125553;
constexpr uint32_t kStoreSlotLocked = 125628;
constexpr int kStoreBuyThresholdPerLevel = 50;
constexpr int kStoreSellThresholdCap = 250;
// The index is the filter number that CheckFilter switches on and that the buttons carry as their
// user value.
const char* const kStoreFilterTags[4] = {"BTN_ALL", "BTN_WEAPONS", "BTN_ARMOR", "BTN_MISC"};

// A GUI text for a message box, the talk table's speaker cleared first.
CQelString StoreMessageText(uint32_t stringRef) {
    if (CClientQelAppInternal* client = QVScreenClient())
        return client->GetGUIStringReset(stringRef);
    return QVScreenGuiString(stringRef);
}

CQelString StoreNumber(int64_t value) {
    CQelString text;
    text.Format("%lld", static_cast<long long>(value));
    return text;
}

CQVParty* StoreParty() {
    CClientQelAppInternal* client = QVScreenClient();
    return client != nullptr ? client->m_pParty : nullptr;
}

// The client creature of a party slot, or null.
CQVCCreature* StorePartyMember(int slot) {
    // A slot outside the party gives null, so callers can loop over slots 0 to 2 even when the
    // party is smaller.
    CQVParty* party = StoreParty();
    if (party == nullptr || slot < 0 || slot >= party->GetNumMembers())
        return nullptr;
    return party->ClientCreature(party->GetCharacter(slot));
}

// An item without a base item sorts with key 0, the key FillList starts from, so it is listed in
// the first pass.
int StoreItemSortKey(CQVSItem* item) {
    CQVBaseItem* base = item->GetBaseItem();
    return base != nullptr ? base->m_nStorePanelSort : 0;
}

// Plot items are kept out of both lists and so cannot be bought or sold here. Null is accepted, so
// repository entries can be passed in directly.
int StoreIsListedItem(CQVSItem* item) {
    return item != nullptr && !item->m_bPlotObject;
}

}  // namespace

CQVGuiStore::CQVGuiStore(CQVGuiManager* manager) : CQVGuiPanel(manager) {
    StartLoadFromLayout(CResRef("store_p"), 1, 1);
    InitControl(m_cBuySell, CQelString("LBL_BUYSELL"), 1, 1);
    InitControl(m_cShopList, CQelString("LB_SHOPITEMS"), 1, 1);
    InitControl(m_cInventoryList, CQelString("LB_INVITEMS"), 1, 1);
    InitControl(m_cCredits, CQelString("LBL_CREDITS"), 1, 1);
    InitControl(m_cCreditsValue, CQelString("LBL_CREDITS_VALUE"), 1, 1);
    InitControl(m_cDescriptionList, CQelString("LB_DESCRIPTION"), 1, 1);
    InitControl(m_cCost, CQelString("LBL_COST"), 1, 1);
    InitControl(m_cCostValue, CQelString("LBL_COST_VALUE"), 1, 1);
    InitControl(m_cStock, CQelString("LBL_STOCK"), 1, 1);
    InitControl(m_cStockValue, CQelString("LBL_STOCK_VALUE"), 1, 1);
    InitControl(m_cCancel, CQelString("BTN_Cancel"), 1, 1);
    InitControl(m_cExamine, CQelString("BTN_Examine"), 1, 1);
    InitControl(m_cAccept, CQelString("BTN_Accept"), 1, 1);
    InitNumberedControls(m_aBars, "LBL_BAR%d");
    InitControl(m_cFilterCaption, CQelString("LBL_FILTER"), 1, 1);
    InitControl(m_cOnHand, CQelString("LBL_ONHAND"), 1, 1);
    InitControl(m_cOnHandValue, CQelString("LBL_ONHAND_VALUE"), 1, 1);
    for (int i = 0; i < 4; ++i)
        InitControl(m_aFilters[i], CQelString(kStoreFilterTags[i]), 1, 1);
    StopLoadFromLayout();

    // The description label takes its look and size from the list's prototype row. SetDescription
    // later makes it the list's only entry.
    CQVGuiLabel* proto =
        m_cDescriptionList.m_pProtoItem != nullptr ? m_cDescriptionList.m_pProtoItem->AsLabel() : nullptr;
    if (proto != nullptr)
        m_cDescription.Initialize(proto->GetExtent(), proto, 1.0f);
    for (CQVGuiListBox* list : {&m_cShopList, &m_cInventoryList}) {
        list->m_bShowScrollBar = 1;
        list->SetSelectOnLeftClick(1);
    }
    // The screen starts on the shop list. Its visibility is also what OnControlXButton reads to
    // decide which way to switch.
    SetActiveControl(&m_cShopList, 0);
    m_cInventoryList.SetVisible(0);
    m_cDescriptionList.m_nMoveSound = 1;
    for (CQVGuiButton* b : {&m_cCancel, &m_cExamine, &m_cAccept})
        b->SetFlag(CQVGuiControl::kTakesFocus, 0);
    m_cCancel.AddEvent(CQVGuiControl::kEventAccept, this, static_cast<CQVGuiEventFn>(&CQVGuiPanel::OnBButtonPressed));
    m_cExamine.AddEvent(CQVGuiControl::kEventAccept, this,
                        static_cast<CQVGuiEventFn>(&CQVGuiStore::OnControlXButton));
    for (int i = 0; i < 4; ++i) {
        m_aFilters[i].SetFlag(CQVGuiControl::kTakesFocus, 0);
        // OnFilterPressed reads this number back, so one handler serves the four buttons.
        m_aFilters[i].SetUserValue(i);
        m_aFilters[i].AddEvent(CQVGuiControl::kEventAccept, this,
                               static_cast<CQVGuiEventFn>(&CQVGuiStore::OnFilterPressed));
    }
    m_nFullScreenBG = 1;
    OrvekAddButtonIcon(&m_cCancel, 'b');
}

CQVGuiStore::~CQVGuiStore() {
    // The list points at m_cDescription, a member of this object, so it is emptied before the
    // members are destroyed.
    m_cDescriptionList.ClearItems();
    DeleteItemEntries();
}

// ---- Look-ups ----

CQVSStore* CQVGuiStore::Store() const {
    // The panel keeps a client-side id, which must be translated before the server can look it up.
    // The store is looked up on each call instead of being kept as a pointer, so one that has gone
    // gives null.
    CServerQelApp* server = CClientQelAppInternal::Server();
    return server != nullptr && m_oidStore != kStoreNoObject
               ? server->GetStoreByGameObjectID(server->ClientToServerObjectId(m_oidStore))
               : nullptr;
}

CQVSCreature* CQVGuiStore::Customer() const {
    CServerQelApp* server = CClientQelAppInternal::Server();
    return server != nullptr && m_oidCustomer != kStoreNoObject
               ? server->GetCreatureByGameObjectID(server->ClientToServerObjectId(m_oidCustomer))
               : nullptr;
}

CQVSCreature* CQVGuiStore::PlayerCreature() const {
    CServerQelApp* server = CClientQelAppInternal::Server();
    return server != nullptr ? server->GetCreatureByGameObjectID(server->GetPlayerCreatureId()) : nullptr;
}

int CQVGuiStore::PlayerLevel() const {
    CQVSCreature* player = PlayerCreature();
    // -1 means that no level is known. The callers test for it and fall back to a fixed threshold.
    return player != nullptr && player->m_pStats != nullptr ? player->m_pStats->GetLevel(0) : -1;
}

// ---- Prices and filters ----

uint32_t CQVGuiStore::ComputePrice(uint32_t cost, int32_t percent, int32_t bonus) {
    // A percentage pushed below zero by the bonus counts as 0, so a price is never negative. The
    // product is made in 64 bits and the fraction is cut: cost 250 at 110 plus 10 percent is 300,
    // and cost 5 at 150 percent is 7.
    const int64_t sum = std::max<int64_t>(0, static_cast<int64_t>(percent) + bonus);
    return static_cast<uint32_t>(std::min<int64_t>(sum * cost / 100, kMaxCredits));
}

// What the player pays, taken from the store's mark-up. A missing store or item gives 0, so
// callers check for the item before they rely on the price.
uint32_t CQVGuiStore::GetItemBuyValue(CQVSItem* item) {
    CQVSStore* store = Store();
    return store != nullptr && item != nullptr ? ComputePrice(item->GetCost(), store->m_nMarkUp,
                                                              store->m_nMarkUpAdjustment)
                                               : 0;
}

// What the store pays, worked out like the buying price but from the mark-down values.
uint32_t CQVGuiStore::GetItemSellValue(CQVSItem* item) {
    CQVSStore* store = Store();
    return store != nullptr && item != nullptr ? ComputePrice(item->GetCost(), store->m_nMarkDown,
                                                              store->m_nMarkDownAdjustment)
                                               : 0;
}

int CQVGuiStore::CheckFilter(CQVSItem* item, int filter) {
    if (item == nullptr)
        return 0;
    CQVBaseItem* base = item->GetBaseItem();
    // The filters work on the slots an item can be equipped in: 0x30 is bits 4 and 5, and 0x78B is
    // bits 0, 1, 3 and 7 to 10. An item can pass two of them: slots 0x11 pass both 1 and 2.
    const uint32_t slots = base != nullptr ? static_cast<uint32_t>(base->m_nEquipableSlots) : 0;
    switch (filter) {
        case 0:
            return 1;
        case 1:
            return base != nullptr && (slots & 0x30) != 0;
        case 2:
            return base != nullptr && (slots & 0x78B) != 0;
        case 3:
            // Takes what cannot be equipped at all, including an item whose base item is missing.
            return base == nullptr || slots == 0;
        default:
            return 0;
    }
}

// ---- Opening, closing, drawing and input ----

void CQVGuiStore::OnPanelAdded() {
    // Sets the mode and the switch button from the store's type before the filter is reset. The
    // mode is set once more below, after the base class has added the panel.
    InitializeStoreType();
    // Reset on each opening, so a filter chosen in an earlier visit does not hide items.
    m_nFilter = 0;
    UpdateFilters();
    PopulateStore();
    CQVGuiPanel::OnPanelAdded();
    CQVSStore* store = Store();
    // Only a store of type 2 opens on the selling list; the others, and a missing store, open on
    // buying.
    if (store != nullptr && store->m_nBuySellFlag == 2)
        ShowSellGUI();
    else
        ShowBuyGUI();
    // UpdateFilters has just rebuilt both lists, so a refresh left over from an earlier sale has
    // nothing more to do.
    m_bRefreshInventory = 0;
}

void CQVGuiStore::OnPanelRemoved() {
    m_cDescriptionList.ClearItems();
    // The rows are freed on closing, and FillList builds the pool up again when the panel next
    // opens.
    DeleteItemEntries();
    CQVGuiPanel::OnPanelRemoved();
}

void CQVGuiStore::Draw(float dt) {
    // Carries out the refresh SellItemCallback asked for after unequipping an item. The flag is
    // cleared afterwards, so the list is rebuilt once and not on each frame.
    if (m_bRefreshInventory) {
        PopulateInventoryItemListBox();
        m_bRefreshInventory = 0;
    }
    CQVGuiPanel::Draw(dt);
}

int CQVGuiStore::HandleInputEvent(int event, int value) {
    // The base class sees each event first, releases included. The actions below need a non-zero
    // value.
    const int used = CQVGuiPanel::HandleInputEvent(event, value);
    if (value == 0)
        return used;
    switch (event) {
        case 40:
        case 45:
        case 46:
            if (m_pManager != nullptr)
                m_pManager->PlayGuiSound(0);
            if (CGuiInGame* gui = QVScreenInGameGui())
                gui->HideStoreGui();
            break;
        case 41:
            if (m_pManager != nullptr)
                m_pManager->PlayGuiSound(0);
            // There is no control behind a key, and null tells the handler to skip its release
            // check.
            OnControlXButton(nullptr);
            break;
        case 42:
            // This event cycles and goes from 3 back to 0, while 47 and 48 below stop at the first
            // and last filter.
            m_nFilter = static_cast<uint8_t>((m_nFilter + 1) % 4);
            UpdateFilters();
            break;
        case 47:
            if (m_nFilter > 0)
                --m_nFilter;
            UpdateFilters();
            break;
        case 48:
            if (m_nFilter < 3)
                ++m_nFilter;
            UpdateFilters();
            break;
        case 57:
            // Scrolls the description directly, so the item list keeps its selection.
            m_cDescriptionList.HandleInputEvent(CQVGuiControl::kEventUp, 1);
            break;
        case 58:
            m_cDescriptionList.HandleInputEvent(CQVGuiControl::kEventDown, 1);
            break;
        default:
            break;
    }
    return used;
}

// ---- Modes and filters ----

void CQVGuiStore::InitializeStoreType() {
    // Type 1 only sells to the player, type 2 only buys from the player and type 3 does both. The
    // switch button is shown for type 3 alone.
    CQVSStore* store = Store();
    if (store == nullptr)
        return;
    switch (store->m_nBuySellFlag) {
        case 1:
            m_cExamine.SetVisible(0);
            ShowBuyGUI();
            break;
        case 2:
            m_cExamine.SetVisible(0);
            ShowSellGUI();
            break;
        case 3:
            m_cExamine.SetVisible(1);
            ShowBuyGUI();
            break;
        default:
            break;
    }
}

void CQVGuiStore::SetModeTexts(int buy) {
    m_cAccept.SetText(QVScreenGuiString(buy ? kStoreBuyButton : kStoreSellButton));
    // The accept event is bound again on each switch, so the same button buys in one mode and
    // sells in the other.
    m_cAccept.AddEvent(CQVGuiControl::kEventAccept, this,
                       static_cast<CQVGuiEventFn>(buy ? &CQVGuiStore::OnControlStoreAButton
                                                      : &CQVGuiStore::OnControlInvAButton));
    m_cBuySell.SetText(QVScreenGuiString(buy ? kStoreBuyCaption : kStoreSellCaption));
    m_cExamine.SetText(QVScreenGuiString(buy ? kStoreToBuy : kStoreToSell));
    m_cCost.SetText(QVScreenGuiString(buy ? kStoreBuyCost : kStoreSellCost));
}

void CQVGuiStore::ShowBuyGUI() {
    // Visibility has to be settled before the list is filled, because FillList selects a row and
    // updates the item texts only for a visible list.
    m_cShopList.SetVisible(1);
    m_cInventoryList.SetVisible(0);
    SetModeTexts(1);
    SetActiveControl(&m_cShopList, 0);
    PopulateStoreItemListBox();
    OrvekAddButtonIcon(&m_cAccept, 'a');
    // The icon goes in after SetModeTexts, which writes the plain caption each time. That order
    // keeps the icon from being overwritten and keeps icons from piling up over repeated switches.
    CQelString text = m_cExamine.GetText();
    OrvekAddStringIcon(text, 'x');
    m_cExamine.SetText(text);
}

void CQVGuiStore::ShowSellGUI() {
    // Mirrors ShowBuyGUI, and the same order matters: visibility first, then texts, then the list,
    // then the icons.
    m_cInventoryList.SetVisible(1);
    m_cShopList.SetVisible(0);
    SetModeTexts(0);
    SetActiveControl(&m_cInventoryList, 0);
    PopulateInventoryItemListBox();
    OrvekAddButtonIcon(&m_cAccept, 'a');
    CQelString text = m_cExamine.GetText();
    OrvekAddStringIcon(text, 'x');
    m_cExamine.SetText(text);
}

void CQVGuiStore::OnControlXButton(CQVGuiControl* control) {
    if (control != nullptr && control->GetLastEventValue() == 0)
        return;
    CQVSStore* store = Store();
    // Checked here as well as by hiding the button, because event 41 reaches this method whether
    // or not the button is visible.
    if (store == nullptr || store->m_nBuySellFlag != 3)
        return;
    if (m_cShopList.IsVisible())
        ShowSellGUI();
    else
        ShowBuyGUI();
}

void CQVGuiStore::OnFilterPressed(CQVGuiControl* control) {
    if (control == nullptr || control->GetLastEventValue() == 0)
        return;
    // A value outside 0 to 3 is dropped: CheckFilter would reject each item for it and the lists
    // would come up empty.
    const intptr_t index = control->GetUserValue();
    if (index < 0 || index > 3)
        return;
    m_nFilter = static_cast<uint8_t>(index);
    UpdateFilters();
}

void CQVGuiStore::UpdateFilters() {
    for (int i = 0; i < 4; ++i)
        m_aFilters[i].m_cText.m_cParams.SetDefaultColor(i == m_nFilter ? CGuiInGame::COLOR_NEW_HIGHLIGHT
                                                                       : CGuiInGame::COLOR_LIGHT_GOLD);
    // Both lists are rebuilt, the hidden one too. FillList leaves the selection and the item texts
    // alone for the hidden one, so the order of these calls does not affect what is displayed.
    PopulateInventoryItemListBox();
    PopulateStoreItemListBox();
}

void CQVGuiStore::PopulateStore() {
    CQVSCreature* customer = Customer();
    if (customer == nullptr)
        return;
    // The screen then works from this copy. Keeping it at 0 or above matters later, when it is
    // cast to unsigned and compared with a price.
    m_nCredits = static_cast<int32_t>(std::clamp<int64_t>(customer->GetGold(), 0, kMaxCredits));
    ShowCredits();
}

void CQVGuiStore::ShowCredits() {
    m_cCreditsValue.SetText(StoreNumber(m_nCredits));
}

// ---- The lists ----

void CQVGuiStore::PopulateStoreItemListBox() {
    FillList(m_cShopList, m_lStoreEntries, 0);
}

void CQVGuiStore::PopulateInventoryItemListBox() {
    FillList(m_cInventoryList, m_lInventoryEntries, 1);
}

// Count is both the pool index to use next and the number of rows filled so far. The row gets the
// handlers of its list, so pressing it does the same as the accept button.
void CQVGuiStore::AddRow(CQVGuiListBox& list, CQelArrayList<CQVGuiStoreItemEntry*>& pool, int& count,
                         uint64_t item, int inventory, int mark) {
    CQVGuiStoreItemEntry* row = CQVGuiStoreItemEntry::PoolRow(
        list, pool, count, this,
        static_cast<CQVGuiEventFn>(inventory ? &CQVGuiStore::OnControlInvAButton
                                             : &CQVGuiStore::OnControlStoreAButton),
        static_cast<CQVGuiEventFn>(&CQVGuiStore::OnControlEntered));
    // A mark of -1 means carried or in stock; 0 or more is the party slot of the member who has
    // the item equipped.
    row->SetItem(item, 0, mark);
    row->SetActive(0);
    ++count;
}

void CQVGuiStore::FillList(CQVGuiListBox& list, CQelArrayList<CQVGuiStoreItemEntry*>& pool, int inventory) {
    // The list lets go of its rows before they are filled again from the start of the pool.
    list.ClearItems();
    int count = 0;
    CItemRepository* items = nullptr;
    if (inventory) {
        if (CQVCCreature* member = StorePartyMember(0)) {
            // Equipped items come first, in slot order. Bits 14 to 17 are skipped, which leaves 16
            // of the 20 slots, and only the member in party slot 0 is looked at.
            for (int i = 0; i < 20; ++i) {
                if (i >= 14 && i <= 17)
                    continue;
                CQVSItem* item = CQVGuiItemRowParts::FindServerItem(member->GetEquippedItemID(1u << i), 1);
                // The row is marked with party slot 0, so selling it later goes through the
                // unequip confirmation.
                if (StoreIsListedItem(item) && CheckFilter(item, m_nFilter))
                    AddRow(list, pool, count, item->m_idSelf, 1, 0);
            }
        }
        CQVSCreature* customer = Customer();
        items = customer != nullptr ? customer->GetItemRepository(1) : nullptr;
    } else {
        CQVSStore* store = Store();
        items = store != nullptr ? store->GetItemList() : nullptr;
    }
    if (items != nullptr) {
        // Counts the items before filtering, to match placed below, which also counts items the
        // filter rejects.
        int total = 0;
        for (int i = 0; i < items->GetItemCount(); ++i)
            total += StoreIsListedItem(items->ItemListGetItem(i));
        // Passes over the sort keys in ascending order, ties in list order.
        int key = 0;
        int placed = 0;
        // Each pass lists the items of one key and finds the next higher key. For keys 3, 0, 3, 7
        // the first pass adds the second item, the next pass the first and third, and the last
        // pass the fourth.
        while (placed < total) {
            int next = -1;
            for (int i = 0; i < items->GetItemCount(); ++i) {
                CQVSItem* item = items->ItemListGetItem(i);
                if (!StoreIsListedItem(item))
                    continue;
                const int k = StoreItemSortKey(item);
                if (k == key) {
                    if (CheckFilter(item, m_nFilter))
                        AddRow(list, pool, count, item->m_idSelf, inventory, -1);
                    // Counted even if the filter left the item out, so the loop can end as soon as
                    // each listed item has been dealt with.
                    ++placed;
                } else if (k > key && (next < 0 || k < next)) {
                    next = k;
                }
            }
            // With no higher key left, another pass would only repeat this one, so the loop ends
            // here whatever placed has reached.
            if (next < 0)
                break;
            key = next;
        }
    }
    CQVGuiStoreItemEntry::ShowPoolRows(list, pool, count, 1);
    // The cost, stock and description fields are shared by both lists, so a hidden list must not
    // write to them.
    if (!list.IsVisible())
        return;
    if (count == 0) {
        // With no row to select, the fields would keep describing the last item, so they are
        // cleared by hand.
        list.SetSelectedControl(-1, 0);
        m_cCostValue.SetText(CQelString());
        m_cStockValue.SetText(CQelString());
        SetDescription(CQelString());
        m_cOnHandValue.SetText(CQelString());
    } else {
        list.SetSelectedControl(0, 0);
    }
}

void CQVGuiStore::DeleteItemEntries() {
    // The lists are emptied first, because they still point at the rows deleted below.
    m_cShopList.ClearItems();
    m_cInventoryList.ClearItems();
    for (CQelArrayList<CQVGuiStoreItemEntry*>* pool : {&m_lStoreEntries, &m_lInventoryEntries}) {
        // The pools own the rows. Setting the size to 0 lets the destructor call this again after
        // OnPanelRemoved without deleting a row twice.
        for (int i = 0; i < pool->m_nCount; ++i)
            delete (*pool)[i];
        pool->SetSize(0);
    }
}

// ---- The row under focus ----

void CQVGuiStore::SetDescription(const CQelString& text) {
    m_cDescription.SetText(text);
    m_cDescriptionList.ClearItems();
    CQVGuiExtent e = m_cDescription.GetExtent();
    // The height is reduced to 1 before the text is measured, while the width stays the same so
    // that the lines wrap as they will be shown.
    m_cDescription.SetExtent(CQVGuiExtent(e.m_nLeft, e.m_nTop, e.m_nWidth, 1));
    // An empty text still gets the height of one line, so the label does not collapse.
    const int height = text.CStr()[0] != '\0' ? m_cDescription.m_cText.GetIdealHeight()
                                              : m_cDescription.m_cText.GetFontHeight();
    m_cDescription.SetExtent(CQVGuiExtent(e.m_nLeft, e.m_nTop, e.m_nWidth, height));
    CQVGuiControl* label = &m_cDescription;
    m_cDescriptionList.AddControls(&label, 1, 0, 0, 0);
    m_cDescriptionList.SetSelectedControl(0, 0);
}

void CQVGuiStore::OnControlEntered(CQVGuiControl* control) {
    if (control == nullptr || control->GetLastEventValue() == 0)
        return;
    CQVGuiStoreItemEntry* row = nullptr;
    // Matches the control by address against both pools. A control that is not one of the rows
    // leaves row null, and the method then changes nothing.
    for (CQelArrayList<CQVGuiStoreItemEntry*>* pool : {&m_lStoreEntries, &m_lInventoryEntries}) {
        for (int i = 0; i < pool->m_nCount; ++i)
            if ((*pool)[i] == control)
                row = (*pool)[i];
    }
    CQVSStore* store = Store();
    CQVSCreature* customer = Customer();
    CQVSItem* item = row != nullptr ? CQVGuiItemRowParts::FindServerItem(row->GetItemId(), 1) : nullptr;
    if (store == nullptr || customer == nullptr || item == nullptr)
        return;
    const int infinite = item->GetFlag(CQVSItem::kFlagInfinite);
    const int stack = static_cast<int>(item->m_nStackSize);
    CItemRepository* carried = customer->GetItemRepository(1);
    int equipped = 0;
    // Copies worn by the first three party slots count as owned. In a smaller party the empty
    // slots add nothing.
    for (int slot = 0; slot < 3; ++slot) {
        if (CQVCCreature* member = StorePartyMember(slot))
            equipped += member->GetMatchingEquippedItemCount(item->m_idSelf);
    }
    if (IsBuyMode()) {
        m_cCostValue.SetText(StoreNumber(GetItemBuyValue(item)));
        m_cStockValue.SetText(infinite ? QVScreenGuiString(kStoreInfinite) : StoreNumber(stack));
        const int have = carried != nullptr ? carried->GetMatchingItemCount(item) : 0;
        // A count of -1 stands for an unlimited supply, so it is shown as text and not added to
        // the equipped copies.
        m_cOnHandValue.SetText(have == -1 ? QVScreenGuiString(kStoreInfinite) : StoreNumber(have + equipped));
    } else {
        m_cCostValue.SetText(StoreNumber(GetItemSellValue(item)));
        const int stock = store->GetItemList() != nullptr ? store->GetItemList()->GetMatchingItemCount(item) : 0;
        m_cStockValue.SetText(stock == -1 ? QVScreenGuiString(kStoreInfinite) : StoreNumber(stock));
        if (infinite) {
            m_cOnHandValue.SetText(QVScreenGuiString(kStoreInfinite));
        } else {
            // For a carried row this is the stack plus the worn copies: a stack of 4 and 1 worn
            // give 5.
            int have = equipped + stack;
            // An equipped row adds the carried copies and takes 1 off, because the item would
            // otherwise count both as worn and as its own stack: 1 worn, a stack of 1 and 2
            // carried give 3.
            if (row->GetEquippedMark() != -1 && carried != nullptr)
                have += carried->GetMatchingItemCount(item) - 1;
            m_cOnHandValue.SetText(StoreNumber(have));
        }
    }
    CQelString description = item->GetPropertyDescription();
    if (description.Find('<') >= 0 || description.Find('{') >= 0) {
        CQVParty* party = StoreParty();
        QVScreenParse(description, party != nullptr ? party->GetPlayerCharacter() : nullptr);
    }
    SetDescription(description);
}

// ---- Buying and selling ----

void CQVGuiStore::ShowNotice(uint32_t stringRef) {
    CGuiInGame* gui = QVScreenInGameGui();
    CQVGuiMessageBox* box = gui != nullptr ? gui->m_pMessageBox : nullptr;
    if (box == nullptr || m_pManager == nullptr)
        return;
    box->SetAllowCancel(0);
    // The message box is shared, so a callback left by an earlier confirmation has to be removed,
    // or closing this notice would call it.
    box->SetCallback(nullptr, nullptr);
    box->SetMessageColors(CGuiInGame::COLOR_DARK_GOLD, CGuiInGame::COLOR_NEW_HIGHLIGHT);
    box->SetText(StoreMessageText(stringRef));
    m_pManager->AddPanel(box, CQVGuiManager::kAddModal, 1);
}

void CQVGuiStore::AskConfirmation(uint32_t stringRef, CQVGuiStoreItemEntry* row, int buying) {
    CGuiInGame* gui = QVScreenInGameGui();
    CQVGuiMessageBox* box = gui != nullptr ? gui->m_pMessageBox : nullptr;
    if (box == nullptr || m_pManager == nullptr)
        return;
    // The id is saved instead of the pointer, because the item may be gone by the time the box
    // closes. There is room for one pending item, which suits a modal box.
    m_oidPendingItem = row->GetItemId();
    m_nPendingMark = row->GetEquippedMark();
    box->SetAllowCancel(1);
    box->SetCallback(buying ? &CQVGuiStore::BuyItemCallback : &CQVGuiStore::SellItemCallback, this);
    box->SetMessageColors(CGuiInGame::COLOR_DARK_GOLD, CGuiInGame::COLOR_NEW_HIGHLIGHT);
    box->SetText(StoreMessageText(stringRef));
    m_pManager->AddPanel(box, CQVGuiManager::kAddModal, 1);
}

void CQVGuiStore::OnControlStoreAButton(CQVGuiControl* control) {
    if (control == nullptr || control->GetLastEventValue() == 0)
        return;
    if (control->GetLastEventId() != 0 && m_pManager != nullptr)
        m_pManager->PlayGuiSound(0);
    const int index = m_cShopList.GetSelectedIndex();
    // The pool is indexed with the list's own selection, which holds because FillList adds rows to
    // both in the same order. The selected control is tested as well, since an empty list has
    // index -1, which the upper bound alone would let through.
    CQVGuiStoreItemEntry* row =
        m_cShopList.GetSelectedControl() != nullptr && index < m_lStoreEntries.m_nCount ? m_lStoreEntries[index]
                                                                                        : nullptr;
    CQVSItem* item = row != nullptr ? CQVGuiItemRowParts::FindServerItem(row->GetItemId(), 1) : nullptr;
    if (item == nullptr)
        return;
    const uint32_t price = GetItemBuyValue(item);
    // Equal credits are enough: a price of 100 can be paid with exactly 100.
    if (static_cast<uint32_t>(m_nCredits) < price) {
        ShowNotice(kStoreNoCredits);
        return;
    }
    const int level = PlayerLevel();
    // The threshold is 50 per level: at level 4 a price of 200 is bought at once and 201 asks
    // first. Without a known level it is 50.
    const int64_t threshold = level >= 0 ? int64_t{kStoreBuyThresholdPerLevel} * level : kStoreBuyThresholdPerLevel;
    if (price > threshold) {
        // The token must be in place before AskConfirmation fetches the string that may use it.
        if (g_pTlkTable != nullptr)
            g_pTlkTable->SetCustomToken(0, StoreNumber(threshold));
        AskConfirmation(kStoreBuyDear, row, 1);
    } else {
        BuyItem(item);
    }
}

void CQVGuiStore::BuyItemCallback(void* target, CQVGuiControl*) {
    auto* self = static_cast<CQVGuiStore*>(target);
    CGuiInGame* gui = QVScreenInGameGui();
    // Runs however the box was closed, so the purchase depends on its accepted flag.
    if (gui == nullptr || gui->m_pMessageBox == nullptr || !gui->m_pMessageBox->m_bAccepted)
        return;
    if (CQVSItem* item = CQVGuiItemRowParts::FindServerItem(self->m_oidPendingItem, 1))
        self->BuyItem(item);
}

void CQVGuiStore::BuyItem(CQVSItem* item) {
    CQVSCreature* player = PlayerCreature();
    CQVSStore* store = Store();
    if (player == nullptr || store == nullptr || item == nullptr || player->GetItemRepository(1) == nullptr)
        return;
    // The item must still be the store's, and affordable, when a
    // confirmation closes.
    const uint32_t price = GetItemBuyValue(item);
    if (!store->GetItemInInventory(item->m_idSelf) || static_cast<uint32_t>(m_nCredits) < price)
        return;
    if (m_pManager != nullptr)
        m_pManager->PlayGuiSound(9);
    // The price was taken before the item changes hands, and the result stays within 0 and the
    // credit limit.
    m_nCredits = static_cast<int32_t>(std::clamp<int64_t>(int64_t{m_nCredits} - price, 0, kMaxCredits));
    player->SetGold(m_nCredits);
    store->SellItem(item, player);
    // Read before the list is refilled, so that the player stays at the same place in it.
    const int top = m_cShopList.GetTopIndex();
    PopulateStoreItemListBox();
    const int rows = m_cShopList.GetNumControls();
    // Keeps the scroll position unless the shorter list no longer reaches that far: top 6 with 10
    // rows, 5 of them visible, becomes 5. A list that fits completely goes to 0.
    m_cShopList.m_nTopIndex =
        static_cast<int16_t>(std::min(top, std::max(0, rows - static_cast<int>(m_cShopList.GetVisibleCount()))));
    m_cShopList.OrganizeControls();
    ShowCredits();
}

void CQVGuiStore::OnControlInvAButton(CQVGuiControl* control) {
    if (control == nullptr || control->GetLastEventValue() == 0)
        return;
    const int index = m_cInventoryList.GetSelectedIndex();
    CQVGuiStoreItemEntry* row = m_cInventoryList.GetSelectedControl() != nullptr &&
                                        index < m_lInventoryEntries.m_nCount
                                    ? m_lInventoryEntries[index]
                                    : nullptr;
    CQVSItem* item = row != nullptr ? CQVGuiItemRowParts::FindServerItem(row->GetItemId(), 1) : nullptr;
    if (item == nullptr)
        return;
    const int level = PlayerLevel();
    // Same 50 per level as for buying, but never above 250: level 3 gives 150 and level 8 gives
    // 250. Without a known level the cap itself is used.
    const int64_t threshold = level >= 0 ? std::min<int64_t>(int64_t{kStoreBuyThresholdPerLevel} * level,
                                                             kStoreSellThresholdCap)
                                         : kStoreSellThresholdCap;
    const int mark = row->GetEquippedMark();
    // A carried item is judged by its value alone. Any other mark means the item is equipped,
    // which always leads to a question or a refusal further down.
    if (mark == -1) {
        if (GetItemSellValue(item) > threshold) {
            if (g_pTlkTable != nullptr)
                g_pTlkTable->SetCustomToken(0, StoreNumber(threshold));
            AskConfirmation(kStoreSellDear, row, 0);
        } else {
            SellItem(item);
        }
        return;
    }
    if (CQVCCreature* member = StorePartyMember(mark)) {
        int locked = 0;
        C2DA* table = g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr ? g_pRules->m_p2DArrays->m_pAppearanceTable
                                                                              : nullptr;
        // A missing table or entry counts as no locked slots, so the sale goes on to the
        // confirmation.
        if (table == nullptr ||
            !table->GetINTEntry(member->GetAppearanceType(), CQelString("EquipSlotsLocked"), &locked))
            locked = 0;
        CQVSCreature* server = member->GetServerCreature();
        const uint32_t slot = server != nullptr ? server->GetSlotFromItem(item) : 0;
        // The locked value is a mask of slot bits: with 0x10 locked, an item in slot 0x10 is
        // refused, while one in slot 0x2 goes on to the question.
        if (locked != 0 && (static_cast<uint32_t>(locked) & slot) != 0) {
            ShowNotice(kStoreSlotLocked);
            return;
        }
    }
    // Asked whatever the item is worth, because selling also takes it off the wearer.
    AskConfirmation(kStoreSellEquipped, row, 0);
}

void CQVGuiStore::SellItemCallback(void* target, CQVGuiControl*) {
    auto* self = static_cast<CQVGuiStore*>(target);
    CGuiInGame* gui = QVScreenInGameGui();
    if (gui == nullptr || gui->m_pMessageBox == nullptr || !gui->m_pMessageBox->m_bAccepted)
        return;
    CQVSItem* item = CQVGuiItemRowParts::FindServerItem(self->m_oidPendingItem, 1);
    if (item == nullptr)
        return;
    // An equipped item has to come off first, because SellItem accepts only what it finds in the
    // carried items.
    if (self->m_nPendingMark != -1) {
        if (CQVCCreature* member = StorePartyMember(self->m_nPendingMark)) {
            if (CQVSCreature* server = member->GetServerCreature()) {
                server->RunUnequip(item->m_idSelf, kStoreNoObject, 1, nullptr, 1, 0);
                // Leaves rebuilding the list to the next Draw; SellItem sees the flag and does not
                // refill it itself.
                self->m_bRefreshInventory = 1;
            }
        }
    }
    self->SellItem(item);
}

void CQVGuiStore::SellItem(CQVSItem* item) {
    CQVSCreature* player = PlayerCreature();
    CQVSStore* store = Store();
    CItemRepository* carried = player != nullptr ? player->GetItemRepository(1) : nullptr;
    if (item == nullptr || store == nullptr || carried == nullptr)
        return;
    // Only what the player carries is sold; the credits follow the item.
    if (!carried->GetItemInRepository(item, 0))
        return;
    // Valued while the item is still whole and owned by the player, before it is split or handed
    // over.
    const uint32_t value = GetItemSellValue(item);
    if (item->m_nStackSize < 2) {
        // Taken out before the store gets it, so the item is not in two repositories at once. If
        // the store refuses, it is put back and no credits are paid.
        carried->RemoveItem(item);
        if (!store->AcquireItem(item, 0)) {
            CQVSItem* back = item;
            carried->AddItem(&back, 0, 0, 0);
            return;
        }
    } else {
        // A stack is sold one unit at a time, so a stack of 5 leaves 4 with the player.
        CQVSItem* unit = item->SplitItem(1);
        if (unit == nullptr || !store->AcquireItem(unit, 0))
            return;
    }
    if (m_pManager != nullptr)
        m_pManager->PlayGuiSound(11);
    m_nCredits = static_cast<int32_t>(std::clamp<int64_t>(int64_t{m_nCredits} + value, 0, kMaxCredits));
    player->SetGold(m_nCredits);
    // Selection and scroll position are read before the list is refilled.
    const int selected = m_cInventoryList.GetSelectedIndex();
    const int top = m_cInventoryList.GetTopIndex();
    // With a refresh pending the old rows stay until Draw replaces them, and the lines below then
    // work on those.
    if (!m_bRefreshInventory)
        PopulateInventoryItemListBox();
    const int rows = m_cInventoryList.GetNumControls();
    // If the last row was sold, the selection moves up to the new last one: row 4 of 5 becomes row
    // 3 of 4. An empty list gives -1, which means no selection.
    const int select = selected < rows ? selected : rows - 1;
    m_cInventoryList.m_nTopIndex = static_cast<int16_t>(
        std::min(top, std::max(0, rows - static_cast<int>(m_cInventoryList.GetVisibleCount()))));
    m_cInventoryList.OrganizeControls();
    m_cInventoryList.SetSelectedControl(select, 0);
    ShowCredits();
}
