// Builds the property texts and the examine text of an item whose base item,
// upgrades and properties come from the input, with every talk-table text
// replaced by the input's tail, and reads numbers out of that text: hostile
// texts ('%' included) and out-of-range property values must come through
// as plain text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "../common/FuzzScratch.h"
#include "../common/FuzzServerObjects.h"
#include "CQVRules.h"
#include "CQVSItem.h"
#include "CQVSItemServices.h"
#include "CQelAliasList.h"
#include "CQelBase.h"
#include "CQelResMan.h"
#include "CTwoDimArrays.h"
#include "TwoDAWriter.h"

namespace {

// Runs the item text builders against small tables made on the first call. SetUp writes the tables
// to a scratch folder, registers it, creates the rules and loads the tables from them. Each input
// then gives one item its base item, charges and properties, and leaves its tail in this string.
// The talk-table hook reads the string at call time, so it has to be assigned before any
// description is built. The texts returned are dropped; a run is there to show that building them
// holds up.
std::string g_sText;

void WriteTable(const std::filesystem::path& folder, const char* name, const qeltest::TwoDATable& table) {
    const std::string text = qeltest::WriteTwoDAText(table);
    qelfuzz::WriteBytes(folder / (std::string(name) + ".2da"), text.data(), text.size());
}

// Labels each row with its position, so the index in cells is the row number that lookups use. The
// labels are made before cells is moved from, because its size is needed for them.
qeltest::TwoDATable Rows(std::vector<std::string> columns, std::vector<std::vector<std::string>> cells) {
    qeltest::TwoDATable t;
    t.columns = std::move(columns);
    for (size_t r = 0; r < cells.size(); ++r) {
        t.rowLabels.push_back(std::to_string(r));
    }
    t.cells = std::move(cells);
    return t;
}

// Base items: a melee weapon, a ranged weapon, armour and the gauntlet kind
// (row 45); item-property tables whose rows point at subtype, cost and
// parameter tables, some of them missing.
void SetUp() {
    const std::filesystem::path& folder = qelfuzz::ScratchFolder("fuzz_item_text");
    g_pQelBase = new CQelBase();
    g_pQelBase->m_pcAliasList->Add("ITEMTEXTFUZZ", folder.c_str());
    // There are 46 rows so that index 45 exists; the rows not replaced below stay as plain filler.
    std::vector<std::vector<std::string>> bases(
        46, {"1", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", ""});
    bases[0] = {"4", "1", "4", "1", "8", "2", "2", "0", "0", "2", "0", "0", "5"};
    bases[1] = {"5", "4", "8191", "2", "6", "1", "3", "1", "30.5", "1", "0", "0", ""};
    bases[2] = {"31", "0", "0", "0", "0", "0", "0", "0", "0", "0", "4", "1", "4"};
    bases[45] = {"4", "1", "1", "1", "6", "1", "2", "0", "0", "1", "0", "0", ""};
    WriteTable(
        folder, "baseitems",
        Rows({"ItemType", "WeaponType", "DamageFlags", "NumDice", "DieToRoll", "CritThreat", "CritHitMult",
              "RangedWeapon", "MaxAttackRange", "WeaponSize", "BaseAC", "AC_Enchant", "ReqFeat0"},
             bases));
    std::vector<std::vector<std::string>> defs;
    for (int type = 0; type < 72; ++type) {
        // Cycles through a table that is written below, a name for which no table is written, and
        // an empty cell. Type 10, for example, gets fuzz_gone, a name of -1 and cost table 2.
        const std::string sub = type % 3 == 0 ? "fuzz_sub" : type % 3 == 1 ? "fuzz_gone" : "";
        // Cost table numbers run from 0 to 3, but iprp_costtable has rows 0 to 2, so 3 points past
        // its end.
        defs.push_back({std::to_string(type % 5 == 0 ? -1 : 2000 + type), sub, std::to_string(type % 4),
                        type % 2 == 0 ? "0" : ""});
    }
    WriteTable(folder, "itempropdef",
               Rows({"Name", "SubTypeResRef", "CostTableResRef", "Param1ResRef"}, defs));
    // The fourth row names cost table 9 and parameter table 7, both beyond the rows written for
    // those tables.
    WriteTable(folder, "fuzz_sub",
               Rows({"Name", "CostTableResRef", "Param1ResRef"},
                    {{"729"}, {"731", "2", "1"}, {"10", "0", "0"}, {"-1", "9", "7"}, {"727", "", "0"}}));
    // The third row names a table that is not written, which gives a cost table number that is
    // valid but leads nowhere.
    WriteTable(folder, "iprp_costtable", Rows({"Name"}, {{"fuzz_cost"}, {"fuzz_cost"}, {"fuzz_none"}}));
    WriteTable(folder, "iprp_paramtable", Rows({"TableResRef"}, {{"fuzz_param"}}));
    WriteTable(folder, "fuzz_cost",
               Rows({"Name", "Value"}, {{"0", "0"}, {"11", "-3"}, {"12", "2"}, {"-1", "99"}}));
    WriteTable(folder, "fuzz_param", Rows({"Name"}, {{"13"}, {"-1"}}));
    WriteTable(folder, "iprp_damagecost",
               Rows({"NumDice", "Die"}, {{"0", "0"}, {"2", "6"}, {"", ""}, {"-3", "7"}}));
    WriteTable(folder, "iprp_onhitdur",
               Rows({"EffectChance", "DurationRounds"}, {{"50", "2"}, {"-1", "99999"}}));
    WriteTable(folder, "feat", Rows({"NAME"}, {{"1"}, {"2"}, {"3"}, {"4"}, {"5"}, {"6"}}));
    WriteTable(folder, "gender", Rows({"NAME"}, {{"1"}, {""}}));
    WriteTable(folder, "poison", Rows({"DC_SAVE"}, {{"14"}, {""}}));
    // From here the order matters: the files are already on disk, and the folder is registered
    // before the rules are created and their tables loaded.
    g_pQelResMan = new CQelResMan();
    g_pQelResMan->AddResourceDirectory("ITEMTEXTFUZZ:");
    g_pRules = new CQVRules();
    CTwoDimArrays* tables = g_pRules->m_p2DArrays;
    tables->LoadIPRPCostTables();
    tables->LoadIPRPParamTables();
    tables->Load2DArrays_ItemPropDef();
    tables->Load2DArrays_IPRPDamage();
    tables->Load2DArrays_OnHitDuration();
    tables->Load2DArrays_Feat();
    tables->Load2DArrays_Gender();
    tables->Load2DArrays_Poison();
    // Every talk-table text is the input's tail.
    g_cQVSItemServices.GetGUIString = [](uint32_t) { return CQelString(g_sText.c_str()); };
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The rules pointer doubles as the set-up flag, since SetUp assigns it near its end; the
    // tables are kept for all later inputs.
    if (g_pRules == nullptr) {
        SetUp();
    }
    // Two header bytes, then up to 16 six-byte properties until a record
    // starts with 0xFF; the rest is the text.
    if (size < 2 || size > 4096) {
        return 0;
    }
    qelfuzz::UseObjectTable();
    CQVSItem* item = new CQVSItem();
    // The first four are the prepared rows, 3 is a filler row and 400 lies past the 46-row table.
    // A first byte of 9 gives 9 % 6 = 3, which picks row 45.
    const int32_t bases[] = {0, 1, 2, 45, 3, 400};
    item->m_nBaseItem = bases[data[0] % 6];
    item->m_nUpgrades = data[1];
    // The two charge counts are independent, so the current one can exceed the maximum: bytes 25
    // and 5 give 25 charges with a maximum of 5.
    item->m_nMaxCharges = data[1] % 20;
    item->m_nCharges = data[0] % 30;
    size_t at = 2;
    std::vector<CQVItemProperty> active, passive;
    // Needs six whole bytes for a record, so a shorter remainder becomes text. The 0xFF that ends
    // the list is not skipped and is the first byte of the text.
    while (at + 6 <= size && data[at] != 0xFF && active.size() + passive.size() < 16) {
        CQVItemProperty p;
        // The modulus equals the number of itempropdef rows, so every type has a row; the subtype
        // and cost value are left unbounded to run past their tables.
        p.m_nPropertyName = static_cast<uint16_t>(data[at] % 72);
        p.m_nSubType = data[at + 1];
        // Low byte first: 05 01 gives 0x0105, which is 261.
        p.m_nCostValue = static_cast<uint16_t>(data[at + 2] | (data[at + 3] << 8));
        p.m_nParam1Value = data[at + 4];
        // Values below 32 are kept and all others become 255: 31 stays 31, while 32 gives 255.
        p.m_nUpgradeType = data[at + 5] >= 32 ? 255 : data[at + 5];
        (CQVItemProperty::IsActiveType(p.m_nPropertyName) ? active : passive).push_back(p);
        at += 6;
    }
    g_sText.assign(reinterpret_cast<const char*>(data) + at, size - at);
    item->m_lActiveProperties = active;
    item->m_lPassiveProperties = passive;
    item->GetPropertyDescription();
    item->GetPropertiesOnlyDescription();
    // The modulus allows 0 to 32, one more than the largest upgrade type kept above other than
    // 255.
    item->GetKeyedPropertyString(data[1] % 33);
    int value = 0;
    for (char literal : {'+', '-', '\0'}) {
        CQVSItem::ReadTextNumber(g_sText.c_str(), literal, &value);
    }
    delete item;
    return 0;
}
