/*
 * Builds the rule tables in memory, starts a creature sandbox on them and loads the item tables
 * from there. Rules composes the whole set before the sandbox exists, and the constructor then
 * runs the loaders that fill the global rules object. NewItem and Property make test objects by
 * setting fields directly, so they reflect only what the caller passes and what the base-item row
 * supplies.
 */
#include "ItemWorld.h"

#include "CQVBaseItem.h"
#include "CQVBaseItemArray.h"
#include "CQVRules.h"
#include "CTwoDimArrays.h"

namespace itemtest {

namespace {

using qeltest::TwoDATable;

// Sets both the rows of IPRP_COSTTABLE and the tables written for them, iprp_cost0 to iprp_cost22.
const int kCostTables = 23;

TwoDATable BaseItems() {
    TwoDATable t;
    t.columns = {"label", "ItemType", "Stacking", "Container", "WeaponWield", "DamageFlags", "TenthLBS",
                 "BaseAC", "ModelType", "AC_Enchant"};
    t.rowLabels = {"0", "1", "2", "3", "4", "5", "6"};
    t.cells = {
        {"sword", "4", "1", "0", "1", "4", "50", "0", "0", "0"},
        {"staff", "4", "1", "0", "3", "2", "80", "0", "0", "0"},
        {"grenade", "10", "10", "0", "0", "0", "12", "0", "0", "0"},
        {"credits", "23", "9999", "0", "0", "0", "0", "0", "0", "0"},
        {"bag", "11", "1", "1", "0", "0", "50", "0", "0", "0"},
        {"medpac", "10", "20", "0", "0", "0", "5", "0", "0", "0"},
        {"armour", "31", "1", "0", "0", "0", "100", "4", "1", "1"},
    };
    return t;
}

// Cost table n: "Value" and "Amount" of row r are r, negative for the
// penalty tables 20 and 21.
TwoDATable CostTable(int n) {
    TwoDATable t;
    t.columns = {"Value", "Amount"};
    // Row 3 of table 20 therefore holds -3, and row 3 of table 19 holds 3.
    const int sign = n == 20 || n == 21 ? -1 : 1;
    for (int r = 0; r < 6; ++r) {
        t.rowLabels.push_back(std::to_string(r));
        t.cells.push_back({std::to_string(sign * r), std::to_string(sign * r)});
    }
    return t;
}

qeltest::SandboxRules Rules(int missing, const std::map<std::string, std::string>& files,
                            const std::map<std::string, TwoDATable>& tables) {
    qeltest::SandboxRules rules = qeltest::DefaultCreatureRules();
    rules.tables["BASEITEMS"] = BaseItems();
    TwoDATable list;
    list.columns = {"Name"};
    for (int n = 0; n < kCostTables; ++n) {
        const std::string name = "iprp_cost" + std::to_string(n);
        list.rowLabels.push_back(std::to_string(n));
        list.cells.push_back({name});
        // The list row is written even for the missing table, so the loader meets a name with no
        // table behind it. The default of -1 matches no row and leaves the set complete.
        if (n != missing) {
            rules.tables[name] = CostTable(n);
        }
    }
    rules.tables["IPRP_COSTTABLE"] = list;
    rules.tables["IPRP_MeleeCost"] = CostTable(0);
    TwoDATable values;
    values.columns = {"MAXSINGLEITEMVALUE"};
    values.rowLabels = {"0", "1", "2"};
    values.cells = {{"100"}, {"500"}, {"1000"}};
    rules.tables["ItemValue"] = values;
    rules.files = files;
    // Comes last, so a caller's table replaces the fixture's table of the same name.
    for (const auto& [name, table] : tables) {
        rules.tables[name] = table;
    }
    return rules;
}

}  // namespace

ItemWorld::ItemWorld(int missingCostTable, const std::map<std::string, std::string>& files,
                     const std::map<std::string, TwoDATable>& tables)
    : sandbox(new qeltest::CreatureSandbox(Rules(missingCostTable, files, tables))) {
    // The initialiser list has built the sandbox by now; the loads go through g_pRules and must
    // not run earlier.
    g_pRules->m_pBaseItemArray->Load();
    CTwoDimArrays* arrays = g_pRules->m_p2DArrays;
    arrays->LoadIPRPCostTables();
    arrays->Load2DArrays_IPRPMelee();
    arrays->Load2DArrays_ItemValues();
}

ItemWorld::~ItemWorld() = default;

CQVSItem* ItemWorld::NewItem(int32_t baseItem, uint32_t stack, const std::string& tag) {
    CQVSItem* item = new CQVSItem();
    item->m_nBaseItem = baseItem;
    item->m_nStackSize = stack;
    item->m_sTag = CQelString(tag.c_str());
    // A base item number without a row leaves the weight as the constructor set it. For the sword
    // the weight becomes the row's, in tenths of a pound.
    if (CQVBaseItem* base = item->GetBaseItem()) {
        item->m_nWeight = base->m_nWeight;
    }
    item->InitRepository(item->m_idSelf);
    return item;
}

CQVItemProperty ItemWorld::Property(uint16_t type, uint16_t subtype, uint16_t costValue, uint8_t param1Value) {
    CQVItemProperty p;
    p.m_nPropertyName = type;
    p.m_nSubType = subtype;
    p.m_nCostValue = costValue;
    p.m_nParam1Value = param1Value;
    return p;
}

}  // namespace itemtest
