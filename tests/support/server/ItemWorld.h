#pragma once
// A creature sandbox with the item rules: base items, the item-property cost
// tables, the melee cost table and the item-value table.
#include <map>
#include <memory>
#include <string>

#include "CQVSItem.h"
#include "CreatureSandbox.h"

namespace itemtest {

// Base items of the fixture, by row.
enum BaseItem : int32_t {
    kSword = 0,     // one-handed, damage flags 4, 5.0 lb
    kStaff = 1,     // wielded as type 3, damage flags 2
    kGrenade = 2,   // stacks to 10, 1.2 lb
    kCredits = 3,   // item type 23
    kBag = 4,       // container, 5.0 lb
    kMedpac = 5,    // stacks to 20
    kArmour = 6,    // body armour, base AC 4
};

class ItemWorld {
public:
    // missingCostTable names a cost-table row whose file is not written;
    // files are further game-data files by file name ("sword.uti": bytes);
    // tables are further rule tables by name, replacing the fixture's own.
    explicit ItemWorld(int missingCostTable = -1, const std::map<std::string, std::string>& files = {},
                       const std::map<std::string, qeltest::TwoDATable>& tables = {});
    ~ItemWorld();

    // A new item of that base item, stack and tag, held by the object table.
    CQVSItem* NewItem(int32_t baseItem, uint32_t stack = 1, const std::string& tag = "");
    static CQVItemProperty Property(uint16_t type, uint16_t subtype, uint16_t costValue, uint8_t param1Value = 0);

    std::unique_ptr<qeltest::CreatureSandbox> sandbox;
};

}  // namespace itemtest
