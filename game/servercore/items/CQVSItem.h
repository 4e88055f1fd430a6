#pragma once
#include <cstdint>
#include <vector>

#include "CQVItem.h"
#include "CQVItemProperty.h"
#include "CQVSObject.h"
#include "CQelArrayList.h"
#include "CQelLocString.h"
#include "CResRef.h"

class C2DA;
class CItemRepository;
class CResGFF;
struct CResStruct;
class CQVCItem;
class CQVSArea;
class CQVSCreature;

// The server item (object type 6): a weapon, armour piece, usable item,
// upgrade, key, container or a stack of like items, with its looks, names,
// charges, properties and its one possessor (a creature, a container item,
// a placeable, a store or nobody). A container owns the list of its
// contents (not the items listed). Equipping hands the passive properties in
// force to the item-property handler. Game thread only.
class CQVSItem : public CQVItem, public CQVSObject {
public:
    static const uint8_t kObjectType = 6;
    static const int32_t kDefaultBaseItem = 30;
    // The item flags.
    static const uint32_t kFlagIdentified = 0x1;
    static const uint32_t kFlagWindowOpen = 0x2;
    static const uint32_t kFlagInfinite = 0x4;
    static const uint32_t kFlagDropable = 0x8;
    static const uint32_t kFlagPickpocketable = 0x10;
    static const uint32_t kFlagStolen = 0x20;
    static const uint32_t kFlagNonEquippable = 0x40;
    static const uint32_t kFlagNewItem = 0x80;
    static const uint32_t kFlagDeleting = 0x100;
    // The script events a change of possessor posts.
    static const uint16_t kEventAcquireItem = 19;
    static const uint16_t kEventLoseItem = 20;
    static const uint16_t kEventInventoryDisturbed = 27;
    // The item-received and item-lost feedback of the creature's player.
    static const int kFeedbackItemReceived = 50;
    static const int kFeedbackItemLost = 51;

    // The invalid id asks the object table for a fresh one.
    explicit CQVSItem(uint64_t id = INVALID_OBJECT_ID);
    ~CQVSItem() override;

    CQVSItem* AsQVSItem() override { return this; }
    // Brings recharging uses back once their time has passed.
    void AIUpdate() override;
    // Runs a stored script (1), takes one off the stack (16) and destroys
    // the item (11); other kinds are dropped.
    void EventHandler(uint32_t eventType, uint64_t callerId, void* eventData, uint32_t day,
                      uint32_t time) override;
    CQelLocString GetFirstName() override { return m_lsLocalizedName; }

    // Frees the contents list; a container gets a new empty unsorted one.
    void InitRepository(uint64_t parentId);
    CItemRepository* GetItemRepository() const { return m_pItemRepository; }
    void SetIdentified(int on) { SetFlag(kFlagIdentified, on & 1); }
    int GetFlag(uint32_t flag) const { return (m_nFlags & flag) != 0; }
    void SetFlag(uint32_t flag, int on) { m_nFlags = on ? (m_nFlags | flag) : (m_nFlags & ~flag); }
    int GetStolen() const { return GetFlag(kFlagStolen); }

    // Changes the holder, posting the acquire, lose and disturbed script
    // events (events 1) and the received and lost feedback (feedback 1). A
    // valid previous id stands in for the current possessor.
    void SetPossessor(uint64_t newPossessor, int events, int feedback, uint64_t previous);
    uint64_t GetPossessor() const { return m_oidPossessor; }
    // Closes a container's window (nothing while it is closed); with takeAll
    // and a player steering the closer, every item of the contents, last
    // first, moves to the closer's carried items (merged, marked new).
    void CloseInventory(uint64_t closerId, int takeAll);
    void AddToArea(CQVSArea* area, float x, float y, float z, int flag);
    void RemoveFromArea();
    // The bound of the items read from one file: each struct of the file
    // becomes one item at most (a list naming a struct again is refused),
    // and the whole of one item with its contents, templates included, makes
    // at most kMaxItemsPerItem items. An item load opens a scope of its own
    // when its file has none; a reader of many items from one file holds one
    // over its lists so that the bound covers the whole file.
    static constexpr int kMaxItemsPerItem = 1024;
    class LoadScope {
    public:
        explicit LoadScope(CResGFF* gff);
        ~LoadScope();
        LoadScope(const LoadScope&) = delete;
        LoadScope& operator=(const LoadScope&) = delete;

    private:
        int m_bPushed = 0;
    };
    // Fills the item from the item template of that name; 1 when it loaded,
    // 0 (the item left as it was) when there is no such template.
    int LoadFromTemplate(const CResRef& name);
    // Reads an item from a holder's list element: from the template it names
    // ("EquippedRes" or "InventoryRes", the element's droppable and
    // pickpocketable flags on top), else from the element itself.
    // 0 for a struct its file already made an item of, or past the bound.
    int LoadItem(CResGFF* gff, CResStruct* s);
    // Reads every item field; absent fields take their defaults.
    void LoadDataFromGff(CResGFF* gff, CResStruct* s);
    // Writes the item's fields into the struct; 1.
    int SaveItem(CResGFF* gff, CResStruct* s);
    // A container's contents: each element becomes an item of the list.
    void ReadContainerItemsFromGff(CResGFF* gff, CResStruct* s);
    int SaveContainerItems(CResGFF* gff, CResStruct* s);
    // "PropertiesList": the active records, then the passive ones.
    void ReadItemProperties(CResGFF* gff, CResStruct* s);
    int SaveItemProperties(CResGFF* gff, CResStruct* s);

    // Uses of the activate-item properties (type 10), by their cost value.
    // 0 outside the active list or for another type.
    int GetUsedActivePropertyUsesLeft(uint8_t index);
    // Sends the holder's player the usable bits and uses left when they
    // changed since the last report.
    void UpdateUsedActiveProperties();
    // Makes the activate-item properties usable and fills the per-day counts
    // (with onlyUnset, only those still unset).
    void RestoreUsedActiveProperties(int onlyUnset);
    // Spends one use of the active property for the using creature; the item
    // is destroyed (deferred) when its last use is gone.
    void DecrementUses(int index, uint64_t userId);
    // Marks the item for destruction and queues its destroy event.
    void QueueDestroy(uint64_t callerId, uint32_t data);
    // One off the stack; the last one destroys the item (deferred).
    void DecrementStack();
    // Takes the item from its holder and deletes it; nothing for an item
    // that cannot be destroyed. data 1 reports the loss to a party member.
    void DestroyNow(uint32_t data);
    // The container window.
    void OpenInventory(uint64_t openerId);
    void CloseItemForAllPlayers();
    // Takes *item from the holder fromId (or from a container that holder
    // has) into this container; 0 when fromId does not hold it.
    int AcquireItem(CQVSItem** item, uint64_t fromId, int feedback);

    // 1 when the two items may share one stack.
    int CompareItem(CQVSItem* other);
    // Moves as much of other's stack into this one as the base item's stack
    // limit allows; 1 when all of it fitted (the caller then discards other).
    int MergeItem(CQVSItem* other);
    // A new item (fresh id) carrying count of this stack, or null for a count
    // outside 1 to stack size - 1. The new item is listed nowhere.
    CQVSItem* SplitItem(int count);
    // Copies from's data, its possessor included, into this item; the copy
    // is not entered into the possessor's list, so the caller must place it.
    // 0 for null or a container that holds items.
    int CopyItem(CQVSItem* from);

    // The price of the stack: 0 for a plot item, at least 1 otherwise.
    virtual uint32_t GetCost();
    // Tenths of pounds, the contents of a container included.
    int GetWeight();
    uint8_t GetMinEquipLevel();
    int ComputeArmorClass();
    // The base item's damage flags; 1 without a base item or for 0.
    int GetDamageFlags();
    CResRef GetIcon();
    int IsGlowblade() const { return m_nBaseItem >= 8 && m_nBaseItem <= 10; }
    uint8_t GetUpgradableType(C2DA* table);
    CQVCItem* GetClientItem();
    void PowerItem(int on, int, int);

    // Property lists. Setting a count replaces the list by that many fresh
    // records, which the caller fills.
    void SetNumActiveProperties(int count);
    void SetNumPassiveProperties(int count);
    int GetActivePropertiesCount() const { return static_cast<int>(m_lActiveProperties.size()); }
    int GetPassivePropertiesCount() const { return static_cast<int>(m_lPassiveProperties.size()); }
    // Null outside the list.
    CQVItemProperty* GetActiveProperty(int i);
    CQVItemProperty* GetPassiveProperty(int i);
    // 1 when the property's upgrade type puts it in force on this item.
    int IsPropertyInForce(const CQVItemProperty& property) const;
    // The first property in force of that type (and of that subtype unless
    // subtype is 0), active list first; 0 leaves out alone.
    int GetPropertyByType(CQVItemProperty** out, uint16_t type, uint16_t subtype);
    int GetPropertyByTypeExists(uint16_t type, uint16_t subtype);
    // Hands each passive property in force to the item-property handler.
    void ApplyItemProperties(CQVSCreature* wearer, uint32_t slotBit, int loading);
    // Runs the remove handlers, then takes every effect the item created off
    // the wearer.
    void RemoveItemProperties(CQVSCreature* wearer, uint32_t slotBit);
    // Appends copies of the upgrade's passive properties marked with slot + 1.
    void AddUpgrade(CQVSItem* upgrade, uint32_t slot);
    // Drops the passive properties marked with slot + 1.
    void RemoveUpgrade(CQVSItem* upgrade, uint32_t slot);

    // Item texts for the item screens, built from the item-property rule
    // tables and talk-table texts. "Text n" is the GUI text of talk-table
    // reference n (none for -1).
    static CQelString GetGUIText(int32_t stringRef);
    // The name, subtype name, cost name and parameter name of one property.
    // Cost value 0xFFFF asks for no cost name, parameter value 255 for no
    // parameter name; the short form (upgrade screens) leaves out or swaps
    // some names and drops a few properties altogether. Strings that are not
    // produced keep what they held.
    static void GetPropertyStrings(uint16_t type, uint16_t subtype, uint16_t costValue, uint8_t param1Value,
                                   CQelString& name, CQelString& subtypeName, CQelString& costName,
                                   CQelString& paramName, int shortForm);
    // The damage range of a damage cost value ("IPRP_DAMAGECOST").
    static void GetPropertyDamageRange(uint16_t costValue, int& low, int& high);
    // The names of the damage kinds of a damage-flag set, separated by ", ".
    static void GetDamageTypeString(unsigned flags, CQelString& out);
    // On-hit chance in percent, duration in rounds and difficulty class.
    static void GetPropertyChanceDurationDC(uint16_t costValue, uint8_t param1Value, int& chance,
                                            int& durationRounds, int& dc);
    // 1 when a passive property in force of that type and subtype has a
    // greater cost value.
    int GetExistsHigherValuedProperty(uint16_t type, uint16_t subtype, uint16_t value);
    // Appends the long form of one property ("Name: subtype, cost, param").
    static void AddProperty(uint16_t type, uint16_t subtype, uint16_t costValue, uint8_t param1Value,
                            CQelArrayList<CQelString>& lines);
    // A titled text of the lines in sorted order; empties the list. Nothing
    // for an empty list.
    static void GetSortedPropertyStrings(CQelArrayList<CQelString>& lines, CQelString& out);
    // The properties that one upgrade type brings, installed or not.
    CQelString GetKeyedPropertyString(uint8_t upgradeType);
    // At most five lines naming the passive properties.
    CQelString GetPropertiesOnlyDescription();
    // The examine text: requirements, weapon values, attack and defence
    // modifiers, other properties, then the identified description.
    CQelString GetPropertyDescription();
    // Reads the number a talk-table text carries behind its first word: with
    // a sign, "word +3" (literal '+') or "word -3" (literal '-'); with
    // literal 0, "word 3". 1 when read; 0 (and *out 0) otherwise.
    static int ReadTextNumber(const char* text, char literal, int* out);

    // Not saved: what the player was last told of the active properties.
    uint8_t m_nUsedActiveProperties = 0;
    uint8_t m_nUsesLeft[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    int32_t m_nArmorClass = 0;
    std::vector<CQVItemProperty> m_lActiveProperties;
    std::vector<CQVItemProperty> m_lPassiveProperties;
    int32_t m_nCharges = 50;
    int32_t m_nMaxCharges = 0;
    uint32_t m_nAddCost = 0;
    uint8_t m_nModelVariation = 1;
    uint8_t m_nBodyVariation = 0;
    uint8_t m_nTextureVariation = 0;
    uint64_t m_oidPossessor = INVALID_OBJECT_ID;
    CItemRepository* m_pItemRepository = nullptr;  // owned, containers only
    CQelLocString m_lsDescIdentified;
    CQelLocString m_lsDescription;
    CQelLocString m_lsLocalizedName;
    uint32_t m_nFlags = kFlagDropable | kFlagPickpocketable;
    uint32_t m_nStackSize = 1;
    // Tenths of pounds per item, from the base item when read.
    int32_t m_nWeight = 0;
    uint32_t m_nUpgrades = 0;
    // Set by the item-property handler; not saved.
    int32_t m_bDoorCutting = 0;
    int32_t m_bDoorBlading = 0;
    int32_t m_bRapidShot = 0;
    int32_t m_bSniper = 0;
    int32_t m_nMaxDexBonusAdjustment = 0;
    int32_t m_nUpgradeLevel = 0;
    int32_t m_nUpgradeSlots[6] = {0, 0, 0, 0, 0, 0};
    // The kind value the client shows for upgradable items.
    int16_t m_nKindValue = 0;
};
