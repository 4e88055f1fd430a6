#pragma once
#include <cstdint>

#include "CQVSObject.h"
#include "CQelLocString.h"
#include "CQelString.h"
#include "CResRef.h"

class CItemRepository;
class CQVSArea;
class CQVSCreature;
class CQVSItem;
class CResGFF;
struct CResStruct;

// A store (object type 14): a merchant's stock, kept most expensive first,
// its two price percentages with the adjustments of the current opening,
// what the player may do (1 buy, 2 sell, 3 both) and the script run when it
// opens. Read from "UTM " templates or a saved area's store list. The store
// screen prices items with the percentages, takes sold items in
// (AcquireItem) and hands bought ones out (SellItem). Game thread only.
class CQVSStore : public CQVSObject {
public:
    static const uint32_t kScriptEventOpenStore = 22;

    explicit CQVSStore(uint64_t id = INVALID_OBJECT_ID);
    ~CQVSStore() override;

    CQVSStore* AsQVSStore() override { return this; }

    void AIUpdate() override;
    // Runs the open script for an open-store event (22), a stored script
    // for a timed event, and destroys the store for a destroy event.
    void EventHandler(uint32_t eventType, uint64_t callerId, void* eventData, uint32_t day,
                      uint32_t time) override;

    // 0 (the store left empty) when the template does not exist.
    virtual int LoadFromTemplate(const CResRef& name, int fromTemplate);
    // The store's fields and stock; a template's items are named by
    // "InventoryRes", a saved store's are read in place. 1.
    virtual int LoadStore(CResGFF* gff, CResStruct* s, int fromTemplate);
    int SaveStore(CResGFF* gff, CResStruct* s);
    void AddToArea(CQVSArea* area, float x, float y, float z, int flag);

    // Puts *item into the list in order of cost (at the front or into a like
    // stack when unordered); 0 when the item was listed already.
    int AddItemToInventory(CQVSItem** item, int unordered);
    // Takes an item the player sells; 0 for null or a plot item. A like
    // stack of the store grows by the incoming stack (an infinite one stays)
    // and the incoming item is deleted.
    int AcquireItem(CQVSItem* item, int unordered);
    // Hands one unit of the item to the buyer: a copy of an infinite item,
    // the item itself, or one split off its stack.
    int SellItem(CQVSItem* item, CQVSCreature* buyer);
    int RemoveItem(CQVSItem* item);
    // 1 when the id names an item of the list (containers not searched).
    int GetItemInInventory(uint64_t itemId);
    CItemRepository* GetItemList() const { return m_pItemList; }

    // What the store pays for an item and asks for one: the cost times the
    // percentage plus its adjustment, over 100, held within 0 to INT32_MAX.
    static int32_t ComputePrice(uint32_t cost, int32_t percent, int32_t adjustment);
    int32_t GetBuyPrice(CQVSItem* item);
    int32_t GetSellPrice(CQVSItem* item);

    CQelString m_sOnOpenStore;
    CItemRepository* m_pItemList;  // owned
    CQelLocString m_sLocName;
    int32_t m_nMarkDown;
    int32_t m_nMarkUp;
    // Set by the open-store command for the current opening; not saved.
    int32_t m_nMarkDownAdjustment;
    int32_t m_nMarkUpAdjustment;
    uint8_t m_nBuySellFlag;
};
