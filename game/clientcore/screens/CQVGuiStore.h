#pragma once
// The store screen ("store_p"): a merchant's goods in one list and the
// customer's items in the other, buy or sell mode (the list shown), four
// category filters, the price, stock, quantity on hand and description of
// the row under focus. Trades change the server objects directly: items
// move between the store and the player creature and the player's credits
// are set. The rows of each list are pooled and reused by every refill.
// Game thread only.
#include <cstdint>

#include "CQVGuiButton.h"
#include "CQVGuiLabel.h"
#include "CQVGuiListBox.h"
#include "CQVGuiPanel.h"
#include "CQVGuiStoreItemEntry.h"
#include "CQelArrayList.h"

class CQVSCreature;
class CQVSItem;
class CQVSStore;

class CQVGuiStore : public CQVGuiPanel {
public:
    // Prices and credits never leave 0 to this.
    static constexpr int64_t kMaxCredits = 999999999;

    explicit CQVGuiStore(CQVGuiManager* manager);
    ~CQVGuiStore() override;

    void Draw(float dt) override;
    int HandleInputEvent(int event, int value) override;
    void OnPanelAdded() override;
    void OnPanelRemoved() override;

    // The ids are server ids (a client id is accepted as well).
    void SetStoreAndCustomer(uint64_t store, uint64_t customer) {
        m_oidStore = store;
        m_oidCustomer = customer;
    }

    // (percent + bonus) x cost / 100, a negative sum counting as 0, held
    // within 0 to kMaxCredits.
    static uint32_t ComputePrice(uint32_t cost, int32_t percent, int32_t bonus);
    uint32_t GetItemBuyValue(CQVSItem* item);
    uint32_t GetItemSellValue(CQVSItem* item);
    // Base item "EquipableSlots" filters: 0 all, 1 weapons, 2 armour, 3
    // miscellaneous.
    static int CheckFilter(CQVSItem* item, int filter);

    void InitializeStoreType();
    void ShowBuyGUI();
    void ShowSellGUI();
    int IsBuyMode() const { return m_cShopList.IsVisible(); }
    void OnControlXButton(CQVGuiControl* control);
    void OnFilterPressed(CQVGuiControl* control);
    void UpdateFilters();
    void PopulateStore();
    void PopulateStoreItemListBox();
    void PopulateInventoryItemListBox();
    void DeleteItemEntries();
    void OnControlEntered(CQVGuiControl* row);
    void OnControlStoreAButton(CQVGuiControl* control);
    void OnControlInvAButton(CQVGuiControl* control);
    void BuyItem(CQVSItem* item);
    void SellItem(CQVSItem* item);
    void SetDescription(const CQelString& text);

    CQelArrayList<CQVGuiStoreItemEntry*> m_lStoreEntries;
    CQelArrayList<CQVGuiStoreItemEntry*> m_lInventoryEntries;
    CQVGuiLabel m_cDescription;
    CQVGuiLabel m_cCost;
    CQVGuiLabel m_cCostValue;
    CQVGuiLabel m_cStock;
    CQVGuiLabel m_cStockValue;
    CQVGuiLabel m_cCredits;
    CQVGuiLabel m_cCreditsValue;
    CQVGuiLabel m_cBuySell;
    CQVGuiListBox m_cShopList;
    CQVGuiListBox m_cInventoryList;
    CQVGuiListBox m_cDescriptionList;
    CQVGuiButton m_cCancel;
    CQVGuiButton m_cExamine;
    CQVGuiButton m_cAccept;
    CQVGuiLabel m_aBars[5];
    CQVGuiLabel m_cFilterCaption;
    CQVGuiLabel m_cOnHand;
    CQVGuiLabel m_cOnHandValue;
    CQVGuiButton m_aFilters[4];
    int32_t m_nCredits = 0;
    uint64_t m_oidStore = 0x7F000000;
    uint64_t m_oidCustomer = 0x7F000000;
    uint8_t m_nFilter = 0;
    uint8_t m_bRefreshInventory = 0;
    // The row a confirmation waits for, by its item and equipped mark (the
    // rows may be gone by the time the box closes).
    uint64_t m_oidPendingItem = 0x7F000000;
    int32_t m_nPendingMark = -1;

private:
    CQVSStore* Store() const;
    CQVSCreature* Customer() const;
    CQVSCreature* PlayerCreature() const;
    int PlayerLevel() const;
    void FillList(CQVGuiListBox& list, CQelArrayList<CQVGuiStoreItemEntry*>& pool, int inventory);
    void AddRow(CQVGuiListBox& list, CQelArrayList<CQVGuiStoreItemEntry*>& pool, int& count, uint64_t item,
                int inventory, int mark);
    void ShowNotice(uint32_t stringRef);
    void AskConfirmation(uint32_t stringRef, CQVGuiStoreItemEntry* row, int buying);
    static void BuyItemCallback(void* target, CQVGuiControl* button);
    static void SellItemCallback(void* target, CQVGuiControl* button);
    void ShowCredits();
    void SetModeTexts(int buy);
};
