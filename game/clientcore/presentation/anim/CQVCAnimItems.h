#pragma once
// What the wrappers ask of the client items whose models creatures wield
// and wear: the item's model of a part, whether an item of the id exists,
// whether some creature has it equipped, and its base item's "ItemType".
// The client objects install the calls when the client starts its object
// services (InstallClientItemAnimCalls); a call left null answers as for
// an id that names no item. Game thread only.
#include <cstdint>

class COzmObject;

struct CQVCAnimItems {
    // The item's model of the part (main 255, head 254, tail 253, wings
    // 252); null.
    COzmObject* (*GetItemModel)(uint64_t id, unsigned char part) = nullptr;
    // 1 when the id names a client item; 0.
    int (*ItemExists)(uint64_t id) = nullptr;
    // 1 when some creature has the item equipped; 0.
    int (*IsItemEquipped)(uint64_t id) = nullptr;
    // The base item's "ItemType"; -1.
    int (*GetItemType)(uint64_t id) = nullptr;

    COzmObject* Model(uint64_t id, unsigned char part) const {
        return GetItemModel != nullptr ? GetItemModel(id, part) : nullptr;
    }
    int Exists(uint64_t id) const { return ItemExists != nullptr ? ItemExists(id) : 0; }
    int Equipped(uint64_t id) const { return IsItemEquipped != nullptr ? IsItemEquipped(id) : 0; }
    int ItemType(uint64_t id) const { return GetItemType != nullptr ? GetItemType(id) : -1; }
};

extern CQVCAnimItems g_cQVCAnimItems;
