// Reading an item from an item template, a holder's list element or a saved
// game, and writing it back: the item's fields, its property list and the
// contents of a container.
#include <string>
#include <unordered_set>
#include <vector>

#include "CGameObjectArray.h"
#include "CItemRepository.h"
#include "CQVBaseItem.h"
#include "CQVSItem.h"
#include "CQVSModule.h"
#include "CQelDebug.h"
#include "CResGFF.h"
#include "CResList.h"
#include "CResStruct.h"
#include "CServerQelAppInternal.h"

namespace {

// Fills a CQVSItem from GFF structs and writes it back to such structs. LoadItem decides whether
// an element holds the item's data itself or names a template; both ways end in LoadDataFromGff,
// which reads the plain fields, a container's contents and the property list. Contents go through
// LoadItem again, so loading recurses, bounded by shared statics: the container depth, the count
// of items made for the outermost item, and a stack of the files being read with the structs
// already used. The statics have no lock, so two loads must not run at once. Saving recurses
// likewise, from SaveItem through SaveContainerItems.
const uint16_t kResTypeUTI = 2025;
// Stands for "no id": the default when an element has no ObjectId, and what FreeId returns when
// the stored id cannot be used.
const uint64_t kItemGFFNone = 0x7F000000;
// Containers inside containers are read this deep; deeper lists are left
// unread, so that a hostile file cannot nest without end.
const int kMaxContainerDepth = 8;
// Slot i is stored under label i. Loading and saving share this table, so reordering it would move
// the slots of existing saves.
const char* const kSlotLabels[6] = {"UpgradeSlot0", "UpgradeSlot1", "UpgradeSlot2",
                                    "UpgradeSlot3", "UpgradeSlot4", "UpgradeSlot5"};

// Number of container lists being read, one inside the other. 0 marks an outermost item, for which
// LoadDataFromGff restarts s_nItemsInItem.
int s_nContainerDepth = 0;

// Ties the depth to a scope, so that each way out of the reading loop lowers it again. A depth
// left raised would keep the item count from restarting and in time leave container lists unread.
struct DepthGuard {
    DepthGuard() { ++s_nContainerDepth; }
    ~DepthGuard() { --s_nContainerDepth; }
};

// The files items are being read from, innermost last, each with the structs
// it has made items of.
struct ItemFile {
    // Not owned and used as a key; the LoadScope that pushed the entry has to end before the
    // CResGFF does.
    const CResGFF* gff;
    std::unordered_set<uint32_t> claimed;
    // Each kind of refusal (kRefusedAgain, kRefusedTooMany) is told once
    // per file: the first place found.
    int told[2] = {0, 0};
};
// These two are indices into ItemFile::told, so a further kind of refusal needs a larger array.
const int kRefusedAgain = 0;
const int kRefusedTooMany = 1;
// Holds more than one entry when an item in one file names a template, which is a file of its own.
std::vector<ItemFile> s_aItemFiles;
// Items made so far for the item a holder's list named (depth 0), its
// contents and theirs included.
int s_nItemsInItem = 0;

// The pointer leads into the vector, so it is good only until the next LoadScope pushes or pops an
// entry.
ItemFile* FindItemFile(const CResGFF* gff) {
    for (auto it = s_aItemFiles.rbegin(); it != s_aItemFiles.rend(); ++it) {
        if (it->gff == gff) {
            return &*it;
        }
    }
    return nullptr;
}

void WarnItemFile(const CResGFF* gff, const CResStruct* s, const char* what, int refusal) {
    ItemFile* file = FindItemFile(gff);
    if (file != nullptr && file->told[refusal]) {
        return;
    }
    if (file != nullptr) {
        file->told[refusal] = 1;
    }
    CResRef name;
    unsigned short type = 0;
    const char* where = gff->GetResRef(name, type) ? name.GetResRefStr() : "(in memory)";
    const std::string text =
        std::string("item file ") + where + ", struct " + std::to_string(s->m_nStructIndex) + ": " + what;
    CQelDebug::Warning(__LINE__, __FILE__, text.c_str());
}

// 1 when the struct has not yet made an item in the loads of its file.
int ClaimItemStruct(const CResGFF* gff, const CResStruct* s) {
    ItemFile* file = FindItemFile(gff);
    // One insert both tests and claims: struct 12 gives 1 the first time and 0 the second. For a
    // file without an entry nothing is tracked and the answer is 1.
    return file == nullptr || file->claimed.insert(s->m_nStructIndex).second ? 1 : 0;
}

CServerQelAppInternal* ItemGFFServer() {
    return CServerQelAppInternal::s_pInternal;
}

// Only the lowest bit counts: a stored 3 reads as 1, a stored 2 as 0. A missing field gives the
// lowest bit of current.
uint32_t FlagBit(CResGFF* gff, CResStruct* s, const char* label, int current) {
    int found = 0;
    return gff->ReadFieldBYTE(s, label, found, static_cast<uint8_t>(current)) & 1;
}

// The id a saved item is made with: the stored one, unless it is no valid
// id or another object already holds it (then a fresh one).
uint64_t FreeId(uint64_t id) {
    if (id == kItemGFFNone || !CGameObjectArray::IsValidId(id)) {
        return kItemGFFNone;
    }
    CServerQelAppInternal* server = ItemGFFServer();
    // Without a server no clash can be looked up, and the stored id is kept.
    return server != nullptr && server->GetGameObject(id) != nullptr ? kItemGFFNone : id;
}

// 1 when the element holds at least one field and names an active type.
int IsActiveElement(CResGFF* gff, CResStruct* element) {
    if (gff->GetFieldCount(element) == 0) {
        return 0;
    }
    int found = 0;
    const uint16_t type = gff->ReadFieldWORD(element, "PropertyName", found, 0);
    // A missing PropertyName reads as 0, which is also a real property type, so found has to be
    // tested and not the value.
    return found && CQVItemProperty::IsActiveType(type);
}

// The first seven fields are stored only when the element has them; otherwise the record keeps its
// value. The last four are set in any case, with 1 or 255 standing in for a missing field.
void ReadProperty(CResGFF* gff, CResStruct* s, CQVItemProperty* p) {
    int found = 0;
    uint16_t word = gff->ReadFieldWORD(s, "PropertyName", found, 0);
    if (found) {
        p->m_nPropertyName = word;
    }
    word = gff->ReadFieldWORD(s, "Subtype", found, 0);
    if (found) {
        p->m_nSubType = word;
    }
    uint8_t byte = gff->ReadFieldBYTE(s, "CostTable", found, 0);
    if (found) {
        p->m_nCostTable = byte;
    }
    word = gff->ReadFieldWORD(s, "CostValue", found, 0);
    if (found) {
        p->m_nCostValue = word;
    }
    byte = gff->ReadFieldBYTE(s, "Param1", found, 0);
    if (found) {
        p->m_nParam1 = byte;
    }
    byte = gff->ReadFieldBYTE(s, "Param1Value", found, 0);
    if (found) {
        p->m_nParam1Value = byte;
    }
    byte = gff->ReadFieldBYTE(s, "ChanceAppear", found, 0);
    if (found) {
        p->m_nChanceAppear = byte;
    }
    p->m_bUseable = gff->ReadFieldBYTE(s, "Useable", found, 1);
    p->m_nUsesPerDay = gff->ReadFieldBYTE(s, "UsesPerDay", found, 255);
    p->m_nUpgradeType = gff->ReadFieldBYTE(s, "UpgradeType", found, 255);
    p->m_nPropUpgrade = gff->ReadFieldWORD(s, "PropUpgrade", found, 255);
}

void WriteProperty(CResGFF* gff, CResStruct* s, const CQVItemProperty& p) {
    gff->WriteFieldWORD(s, p.m_nPropertyName, "PropertyName");
    gff->WriteFieldWORD(s, p.m_nSubType, "Subtype");
    gff->WriteFieldBYTE(s, p.m_nCostTable, "CostTable");
    gff->WriteFieldWORD(s, p.m_nCostValue, "CostValue");
    gff->WriteFieldBYTE(s, p.m_nParam1, "Param1");
    gff->WriteFieldBYTE(s, p.m_nParam1Value, "Param1Value");
    gff->WriteFieldBYTE(s, p.m_nChanceAppear, "ChanceAppear");
    gff->WriteFieldBYTE(s, p.m_nUsesPerDay, "UsesPerDay");
    gff->WriteFieldBYTE(s, static_cast<uint8_t>(p.m_bUseable), "Useable");
    gff->WriteFieldBYTE(s, p.m_nUpgradeType, "UpgradeType");
    gff->WriteFieldWORD(s, p.m_nPropUpgrade, "PropUpgrade");
}

}  // namespace

// Opens an entry unless an outer scope already has one for this file. LoadItem, LoadDataFromGff
// and the contents below them all open scopes on the same gff, and sharing one entry lets them see
// the same claimed structs.
CQVSItem::LoadScope::LoadScope(CResGFF* gff) {
    if (FindItemFile(gff) == nullptr) {
        s_aItemFiles.push_back(ItemFile{gff, {}});
        m_bPushed = 1;
    }
}

// Only the scope that pushed the entry pops it. Scopes end in reverse order, so the entry at the
// back is its own. The claims go with it, and a later load of the file starts afresh.
CQVSItem::LoadScope::~LoadScope() {
    if (m_bPushed) {
        s_aItemFiles.pop_back();
    }
}

// The resource lives in this frame, and LoadDataFromGff closes its scope before gff is destroyed.
// If the template does not load, the result is 0 and the item's fields are untouched.
int CQVSItem::LoadFromTemplate(const CResRef& name) {
    CResGFF gff(kResTypeUTI, "UTI ", name);
    CResStruct top;
    if (!gff.m_bLoaded || !gff.GetTopLevelStruct(&top)) {
        return 0;
    }
    LoadDataFromGff(&gff, &top);
    return 1;
}

// Returns 0 when the struct was already used or the named template did not load; the caller for
// container contents then deletes the item. The claim also ends a loop in which a struct is
// reached again through its own ItemList.
int CQVSItem::LoadItem(CResGFF* gff, CResStruct* s) {
    LoadScope scope(gff);
    if (!ClaimItemStruct(gff, s)) {
        WarnItemFile(gff, s, "named again as an item; refused", kRefusedAgain);
        return 0;
    }
    int found = 0;
    // EquippedRes wins over InventoryRes; with neither, the element itself holds the item.
    CResRef name = gff->ReadFieldCResRef(s, "EquippedRes", found, CResRef());
    if (!found) {
        name = gff->ReadFieldCResRef(s, "InventoryRes", found, CResRef());
    }
    if (!found) {
        LoadDataFromGff(gff, s);
        return 1;
    }
    const int loaded = LoadFromTemplate(name);
    // The holder's element overrides these two flags, so they are applied after the template. In
    // the other order the template's values, or its default of 0, would win.
    const uint8_t dropable = gff->ReadFieldBYTE(s, "Dropable", found, 0);
    if (found) {
        SetFlag(kFlagDropable, dropable & 1);
    }
    const uint8_t pickpocketable = gff->ReadFieldBYTE(s, "Pickpocketable", found, 0);
    if (found) {
        SetFlag(kFlagPickpocketable, pickpocketable & 1);
    }
    return loaded;
}

void CQVSItem::LoadDataFromGff(CResGFF* gff, CResStruct* s) {
    LoadScope scope(gff);
    // The result is ignored because LoadItem may have claimed this struct just before. The call
    // matters for structs that did not come through LoadItem, such as a template's top struct.
    ClaimItemStruct(gff, s);
    // The outermost item counts itself, so its contents start from a count of 1.
    if (s_nContainerDepth == 0) {
        s_nItemsInItem = 0;
    }
    ++s_nItemsInItem;
    int found = 0;
    m_nBaseItem = gff->ReadFieldINT(s, "BaseItem", found, m_nBaseItem);
    InitRepository(m_idSelf);
    CQVBaseItem* base = GetBaseItem();
    CServerQelAppInternal* server = ItemGFFServer();
    CQVSModule* module = server != nullptr ? server->GetModule() : nullptr;
    // The lookup goes by tag, so the item has to leave the table under its old tag before m_sTag
    // changes. It is entered under the new one near the end.
    if (module != nullptr) {
        module->RemoveObjectFromLookupTable(m_sTag, m_idSelf);
    }
    m_sTag = gff->ReadFieldCQelString(s, "Tag", found, m_sTag).LowerCase();
    SetFlag(kFlagIdentified, FlagBit(gff, s, "Identified", 1));
    // A missing Description takes the identified text the item held before this read; a missing
    // DescIdentified takes the description just read.
    m_lsDescription = gff->ReadFieldCQelLocString(s, "Description", found, m_lsDescIdentified);
    m_lsDescIdentified = gff->ReadFieldCQelLocString(s, "DescIdentified", found, m_lsDescription);
    m_lsLocalizedName = gff->ReadFieldCQelLocString(s, "LocalizedName", found, m_lsLocalizedName);
    m_nStackSize = gff->ReadFieldWORD(s, "StackSize", found, static_cast<uint16_t>(m_nStackSize));
    SetFlag(kFlagStolen, FlagBit(gff, s, "Stolen", GetFlag(kFlagStolen)));
    m_nUpgrades = gff->ReadFieldDWORD(s, "Upgrades", found, m_nUpgrades);
    // Without its own field the level is the low byte of Upgrades, which therefore has to be read
    // first: 0x103 gives 3.
    m_nUpgradeLevel = gff->ReadFieldBYTE(s, "UpgradeLevel", found, static_cast<uint8_t>(m_nUpgrades & 0xFF));
    for (int i = 0; i < 6; ++i) {
        m_nUpgradeSlots[i] = gff->ReadFieldINT(s, kSlotLabels[i], found, -1);
    }
    SetFlag(kFlagDropable, FlagBit(gff, s, "Dropable", 0));
    SetFlag(kFlagPickpocketable, FlagBit(gff, s, "Pickpocketable", 0));
    SetFlag(kFlagNonEquippable, FlagBit(gff, s, "NonEquippable", GetFlag(kFlagNonEquippable)));
    m_nModelVariation = gff->ReadFieldBYTE(s, "ModelVariation", found, m_nModelVariation);
    // ModelPart1 stands in for a missing ModelVariation, and a 0 from it becomes 1. A 0 stored in
    // ModelVariation itself is kept.
    if (!found) {
        const uint8_t part = gff->ReadFieldBYTE(s, "ModelPart1", found, m_nModelVariation);
        m_nModelVariation = part == 0 ? 1 : part;
    }
    if (base != nullptr && base->m_nModelType == 1) {
        m_nBodyVariation = static_cast<uint8_t>(base->m_nBodyVar);
        m_nTextureVariation = gff->ReadFieldBYTE(s, "TextureVar", found, 1);
    }
    m_nCharges = gff->ReadFieldBYTE(s, "Charges", found, 50);
    // Charges has to be read first, as it is the default here: Charges 10 alone gives 10 of 10,
    // and neither field gives 50 of 50.
    m_nMaxCharges = gff->ReadFieldBYTE(s, "MaxCharges", found, static_cast<uint8_t>(m_nCharges));
    SetFlag(kFlagNewItem, FlagBit(gff, s, "NewItem", GetFlag(kFlagNewItem)));
    SetFlag(kFlagDeleting, FlagBit(gff, s, "DELETING", GetFlag(kFlagDeleting)));
    m_nAddCost = gff->ReadFieldDWORD(s, "AddCost", found, m_nAddCost);
    if (base != nullptr && base->m_bContainer != 0) {
        ReadContainerItemsFromGff(gff, s);
    }
    m_bPlotObject = gff->ReadFieldBYTE(s, "Plot", found, static_cast<uint8_t>(m_bPlotObject));
    ReadItemProperties(gff, s);
    RestoreUsedActiveProperties(1);
    UpdateUsedActiveProperties();
    // An item without properties ends up identified, whatever the Identified field said.
    if (m_lActiveProperties.empty() && m_lPassiveProperties.empty()) {
        SetIdentified(1);
    }
    m_nArmorClass = ComputeArmorClass();
    if (module != nullptr) {
        module->AddObjectToLookupTable(m_sTag, m_idSelf);
    }
    m_nWeight = base != nullptr ? base->m_nWeight : 0;
}

// The outermost item's list is read at depth 0. An item eight containers down is still made, but
// its own list is not opened.
void CQVSItem::ReadContainerItemsFromGff(CResGFF* gff, CResStruct* s) {
    CResList list;
    if (m_pItemRepository == nullptr || s_nContainerDepth >= kMaxContainerDepth ||
        !gff->GetList(&list, s, "ItemList")) {
        return;
    }
    DepthGuard depth;
    const uint32_t count = gff->GetListCount(&list);
    for (uint32_t i = 0; i < count; ++i) {
        CResStruct element;
        if (!gff->GetListElement(&element, &list, i)) {
            break;
        }
        // Tested before an object is made, so there is nothing to free. The count spans all nested
        // levels, so once the limit is reached the enclosing lists stop at their next element too.
        if (s_nItemsInItem >= kMaxItemsPerItem) {
            WarnItemFile(gff, &element, "one item holds too many items; the rest of its list is left unread",
                         kRefusedTooMany);
            break;
        }
        int found = 0;
        const uint64_t id =
            FreeId(gff->ReadFieldDWORD(&element, "ObjectId", found, static_cast<uint32_t>(kItemGFFNone)));
        CQVSItem* item = new CQVSItem(id);
        if (!item->LoadItem(gff, &element)) {
            delete item;
            continue;
        }
        // AddItem gets the address of the pointer and may change or clear it, so the id is noted
        // first. The possessor is set only if the same item is still there afterwards.
        const uint64_t itemId = item->m_idSelf;
        m_pItemRepository->AddItem(&item, 1, 0, 1);
        if (item != nullptr && item->m_idSelf == itemId) {
            item->SetPossessor(m_idSelf, 1, 0, kItemGFFNone);
        }
    }
}

// The file mixes both kinds in one list while the item keeps two arrays, so a first pass counts
// the active elements to size them. Order within each kind is kept. A list of two active elements,
// one without fields and two passive ones gives 2 active and 3 passive records, the first two
// passive ones filled.
void CQVSItem::ReadItemProperties(CResGFF* gff, CResStruct* s) {
    CResList list;
    // A missing or empty list returns before either array is resized, so the item keeps the
    // properties it had.
    if (!gff->GetList(&list, s, "PropertiesList")) {
        return;
    }
    const uint32_t count = gff->GetListCount(&list);
    if (count == 0) {
        return;
    }
    int active = 0;
    for (uint32_t i = 0; i < count; ++i) {
        CResStruct element;
        if (gff->GetListElement(&element, &list, i) && IsActiveElement(gff, &element)) {
            ++active;
        }
    }
    SetNumActiveProperties(active);
    int next = 0;
    for (uint32_t i = 0; i < count && next < active; ++i) {
        CResStruct element;
        if (gff->GetListElement(&element, &list, i) && IsActiveElement(gff, &element)) {
            ReadProperty(gff, &element, &m_lActiveProperties[static_cast<size_t>(next++)]);
        }
    }
    // Elements without fields count here but fill no record: those records
    // keep a fresh record's values.
    SetNumPassiveProperties(static_cast<int>(count) - active);
    next = 0;
    for (uint32_t i = 0; i < count && next < GetPassivePropertiesCount(); ++i) {
        CResStruct element;
        if (!gff->GetListElement(&element, &list, i) || gff->GetFieldCount(&element) == 0 ||
            IsActiveElement(gff, &element)) {
            continue;
        }
        ReadProperty(gff, &element, &m_lPassiveProperties[static_cast<size_t>(next++)]);
    }
}

int CQVSItem::SaveItem(CResGFF* gff, CResStruct* s) {
    CQVBaseItem* base = GetBaseItem();
    const int modelled = base != nullptr && base->m_nModelType == 1;
    gff->WriteFieldINT(s, m_nBaseItem, "BaseItem");
    gff->WriteFieldCQelString(s, m_sTag, "Tag");
    gff->WriteFieldBYTE(s, 1, "Identified");
    gff->WriteFieldCQelLocString(s, m_lsDescription, "Description");
    gff->WriteFieldCQelLocString(s, m_lsDescIdentified, "DescIdentified");
    gff->WriteFieldCQelLocString(s, m_lsLocalizedName, "LocalizedName");
    gff->WriteFieldWORD(s, static_cast<uint16_t>(m_nStackSize), "StackSize");
    gff->WriteFieldBYTE(s, static_cast<uint8_t>(GetFlag(kFlagStolen)), "Stolen");
    gff->WriteFieldDWORD(s, m_nUpgrades, "Upgrades");
    gff->WriteFieldBYTE(s, static_cast<uint8_t>(m_nUpgradeLevel), "UpgradeLevel");
    // An empty slot is -1 and is left out; row 0 of the upgrade table is a
    // real upgrade and is kept.
    for (int i = 0; i < 6; ++i) {
        if (m_nUpgradeSlots[i] != -1) {
            gff->WriteFieldINT(s, m_nUpgradeSlots[i], kSlotLabels[i]);
        }
    }
    gff->WriteFieldBYTE(s, static_cast<uint8_t>(GetFlag(kFlagDropable)), "Dropable");
    gff->WriteFieldBYTE(s, static_cast<uint8_t>(GetFlag(kFlagPickpocketable)), "Pickpocketable");
    gff->WriteFieldBYTE(s, m_nModelVariation, "ModelVariation");
    if (modelled) {
        gff->WriteFieldBYTE(s, m_nBodyVariation, "BodyVariation");
        gff->WriteFieldBYTE(s, m_nTextureVariation, "TextureVar");
    }
    gff->WriteFieldBYTE(s, static_cast<uint8_t>(m_nCharges), "Charges");
    gff->WriteFieldBYTE(s, static_cast<uint8_t>(m_nMaxCharges), "MaxCharges");
    // LoadDataFromGff does not read Cost; only AddCost comes back into the item.
    gff->WriteFieldDWORD(s, GetCost(), "Cost");
    gff->WriteFieldDWORD(s, m_nAddCost, "AddCost");
    gff->WriteFieldBYTE(s, static_cast<uint8_t>(m_bPlotObject), "Plot");
    if (base != nullptr && base->m_bContainer != 0) {
        SaveContainerItems(gff, s);
    }
    SaveItemProperties(gff, s);
    gff->WriteFieldFLOAT(s, m_vPosition.x, "XPosition");
    gff->WriteFieldFLOAT(s, m_vPosition.y, "YPosition");
    gff->WriteFieldFLOAT(s, m_vPosition.z, "ZPosition");
    gff->WriteFieldFLOAT(s, m_vOrientation.x, "XOrientation");
    gff->WriteFieldFLOAT(s, m_vOrientation.y, "YOrientation");
    gff->WriteFieldFLOAT(s, m_vOrientation.z, "ZOrientation");
    gff->WriteFieldBYTE(s, static_cast<uint8_t>(GetFlag(kFlagNonEquippable)), "NonEquippable");
    gff->WriteFieldBYTE(s, static_cast<uint8_t>(GetFlag(kFlagNewItem)), "NewItem");
    gff->WriteFieldBYTE(s, static_cast<uint8_t>(GetFlag(kFlagDeleting)), "DELETING");
    return 1;
}

// The list is added before the contents are counted, so an empty container still gets an ItemList.
// SaveItem comes back here for a container among the contents.
int CQVSItem::SaveContainerItems(CResGFF* gff, CResStruct* s) {
    CResList list;
    if (!gff->AddList(&list, s, "ItemList")) {
        return 1;
    }
    const int count = m_pItemRepository != nullptr ? m_pItemRepository->GetItemCount() : 0;
    for (int i = 0; i < count; ++i) {
        CQVSItem* item = m_pItemRepository->ItemListGetItem(i);
        CResStruct element;
        // The element id is the repository index, and a null entry leaves a gap: items at 0 and 2
        // get ids 0 and 2.
        if (item != nullptr && gff->AddListElement(&element, &list, static_cast<uint32_t>(i))) {
            item->SaveItem(gff, &element);
        }
    }
    return 1;
}

int CQVSItem::SaveItemProperties(CResGFF* gff, CResStruct* s) {
    CResList list;
    if (!gff->AddList(&list, s, "PropertiesList")) {
        return 1;
    }
    // The id runs on across both arrays: two active and three passive records get 0 to 4. On
    // reading, the kinds are told apart by PropertyName, not by this order.
    uint32_t id = 0;
    for (const std::vector<CQVItemProperty>* records : {&m_lActiveProperties, &m_lPassiveProperties}) {
        for (const CQVItemProperty& property : *records) {
            CResStruct element;
            if (gff->AddListElement(&element, &list, id++)) {
                WriteProperty(gff, &element, property);
            }
        }
    }
    return 1;
}
