// The item texts: property names from the item-property tables, damage
// ranges and kinds, the upgrade-type and compact property lists, and the
// examine text of whole items against golden strings.
//
// The talk table shows every reference as "[n]" before its text, so a
// golden string tells which reference each label came from; only a few
// references have texts of their own (those the numbers are read from).
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CQVPartyTable.h"
#include "CQVRules.h"
#include "CQVSItemServices.h"
#include "CQelAliasList.h"
#include "CQelBase.h"
#include "CTlkTable.h"
#include "CTwoDimArrays.h"
#include "ItemWorld.h"
#include "TempDir.h"
#include "TlkWriter.h"

namespace {

using itemtest::ItemWorld;
using qeltest::TwoDATable;

// Base-item rows of the fixture.
enum Base : int32_t {
    kSword = 0,        // 1d8 slashing (flags 4), threat 2 x2, large, needs feats 5, 4 and 7
    kBeam = 1,      // 2d6 (flags 32), ranged 30.7 m, threat 1 x3
    kArmour = 2,       // item type 31, AC 4, enchanted, dexterity limit 4
    kPlainArmour = 3,  // AC 4, not enchanted
    kPad = 4,          // item type 46
    kPlot = 5,         // item type 6
    kCard = 6,         // item type 49
    kMedpac = 7,       // item type 10
    kShield = 8,       // item type 15, dexterity limit 2
    // BaseItems gives row 35 no cells of its own, so it takes the fill row there: item type 1, no
    // damage, no armour class. What sets it apart in the tests is the row number alone.
    kCompanion = 35,   // a companion's item
    kGauntlet = 45,    // 1d6 (flags 1)
};

// The talk-table entries with a text; all others are empty.
const std::map<int, std::string> kTexts = {
    {10, "Enhancement +3"},       {11, "Strength -2"},     {12, "Regen 4"},
    {13, "Proficiency:Beams"}, {14, "Skill Bonus:All"}, {15, "Attack+"},
};

// Rows are labelled by their number, and a row without an entry in the cells takes the fill. With
// the default fill such a row has no cells at all, not even blank ones; ItemPropDef and Tables
// test for that with empty() and must complete these rows before the table is used.
TwoDATable Table(std::vector<std::string> columns, int rows, std::map<int, std::vector<std::string>> cells,
                 std::vector<std::string> fill = {}) {
    TwoDATable t;
    t.columns = std::move(columns);
    for (int r = 0; r < rows; ++r) {
        t.rowLabels.push_back(std::to_string(r));
        auto found = cells.find(r);
        t.cells.push_back(found != cells.end() ? found->second : fill);
    }
    return t;
}

// Rows named "base + row".
TwoDATable Named(const std::string& column, int rows, int base, std::map<int, std::string> overrides = {}) {
    // The number is written as decimal text, as a table file would hold it: Named("Name", 4, 5000)
    // gives row 1 the cell "5001". An override replaces the whole cell, not the base.
    TwoDATable t;
    t.columns = {column};
    for (int r = 0; r < rows; ++r) {
        t.rowLabels.push_back(std::to_string(r));
        auto found = overrides.find(r);
        t.cells.push_back({found != overrides.end() ? found->second : std::to_string(base + r)});
    }
    return t;
}

// The cells of a row follow the order of the columns, so a new column needs a new cell in each row
// and in the fill. A blank cell is not the same as "0": the blank DEXBONUS of the plain armour
// shows no limit line until a property raises it.
TwoDATable BaseItems() {
    // ItemType WeaponType DamageFlags NumDice DieToRoll CritThreat CritHitMult RangedWeapon MaxAttackRange
    // WeaponSize BaseAC AC_Enchant DEXBONUS ReqFeat0 ReqFeat1 ReqFeat2 TenthLBS Stacking
    return Table(
        {"ItemType", "WeaponType", "DamageFlags", "NumDice", "DieToRoll", "CritThreat", "CritHitMult",
         "RangedWeapon", "MaxAttackRange", "WeaponSize", "BaseAC", "AC_Enchant", "DEXBONUS", "ReqFeat0",
         "ReqFeat1", "ReqFeat2", "TenthLBS", "Stacking"},
        46,
        {
            {kSword,
             {"4", "1", "4", "1", "8", "2", "2", "0", "0", "2", "0", "0", "", "5", "4", "7", "50", "1"}},
            {kBeam,
             {"5", "4", "32", "2", "6", "1", "3", "1", "30.7", "1", "0", "0", "", "", "", "", "20", "1"}},
            {kArmour,
             {"31", "0", "0", "0", "0", "0", "0", "0", "0", "0", "4", "1", "4", "", "", "", "90", "1"}},
            {kPlainArmour,
             {"31", "0", "0", "0", "0", "0", "0", "0", "0", "0", "4", "0", "", "", "", "", "90", "1"}},
            {kPad, {"46", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "", "", "", "", "1", "1"}},
            {kPlot, {"6", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "", "", "", "", "1", "1"}},
            {kCard, {"49", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "", "", "", "", "1", "1"}},
            {kMedpac,
             {"10", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "", "", "", "", "5", "20"}},
            {kShield,
             {"15", "0", "0", "0", "0", "0", "0", "0", "0", "0", "2", "0", "2", "", "", "", "5", "1"}},
            {kGauntlet,
             {"4", "1", "1", "1", "6", "1", "2", "0", "0", "1", "0", "0", "", "", "", "", "5", "1"}},
        },
        {"1", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "", "", "", "", "1", "1"});
}

// Every type is named 2000 + type; the columns are Name, SubTypeResRef,
// CostTableResRef, Param1ResRef.
TwoDATable ItemPropDef() {
    // Five types break the naming rule. Type 42 names text 15, which ends in a plus sign, and type
    // 55 names text 14, which has a colon; type 44 has no name, so that it yields no line. The
    // names 662 and 659 of types 40 and 41 are the ones the short form swaps or drops.
    std::map<int, std::vector<std::string>> rows = {
        {1, {"2001", "", "1", ""}},           {2, {"2002", "iprp_sub", "1", ""}},
        {5, {"2005", "", "1", ""}},           {6, {"2006", "iprp_sub", "1", ""}},
        {7, {"2007", "iprp_sub", "1", ""}},   {8, {"2008", "iprp_sub", "1", ""}},
        {9, {"2009", "iprp_sub", "", ""}},    {35, {"2035", "", "1", ""}},
        {11, {"2011", "iprp_sub", "1", ""}},  {12, {"2012", "iprp_sub", "1", "0"}},
        {13, {"2013", "iprp_sub", "1", "0"}}, {15, {"2015", "", "1", ""}},
        {16, {"2016", "iprp_sub", "1", ""}},  {17, {"2017", "iprp_sub", "1", ""}},
        {18, {"2018", "iprp_sub", "1", ""}},  {20, {"2020", "", "1", ""}},
        {24, {"2024", "iprp_sub", "", ""}},   {25, {"2025", "", "3", ""}},
        {26, {"2026", "iprp_sub", "1", ""}},  {32, {"2032", "iprp_sub", "25", "0"}},
        {33, {"2033", "iprp_sub", "3", ""}},  {36, {"2036", "iprp_sub", "1", ""}},
        {38, {"2038", "", "1", ""}},          {40, {"662", "iprp_sub", "1", ""}},
        {41, {"659", "", "1", ""}},           {42, {"15", "", "1", ""}},
        {43, {"2043", "iprp_short", "", ""}}, {44, {"", "iprp_sub", "1", ""}},
        {49, {"2049", "", "1", ""}},          {55, {"14", "", "1", ""}},
        {56, {"2056", "", "1", ""}},          {68, {"2068", "", "1", ""}},
        {69, {"2069", "", "26", ""}},
    };
    TwoDATable t = Table({"Name", "SubTypeResRef", "CostTableResRef", "Param1ResRef"}, 71, rows);
    for (int r = 0; r < 71; ++r) {
        // Types missing from the map still get a name but no subtype, cost or parameter table, so
        // a line for one is the bare label: type 31 reads "[2031]".
        if (t.cells[r].empty()) {
            t.cells[r] = {std::to_string(2000 + r), "", "", ""};
        }
    }
    return t;
}

// The tables refer to each other by row number or by name, so they must be changed together. A
// property of type 32 with cost 2 goes through CostTableResRef 25 to row 25 of IPRP_COSTTABLE,
// from there to iprp_cost25, and row 2 of that holds the value 12.
std::map<std::string, TwoDATable> Tables() {
    std::map<std::string, TwoDATable> tables;
    tables["BASEITEMS"] = BaseItems();
    tables["ItemPropDef"] = ItemPropDef();
    // Subtype row r is named 3000 + r; row 9 names the "+3" text; row 7
    // brings parameter table 0 and row 8 cost table 2.
    TwoDATable sub = Table({"Name", "CostTableResRef", "Param1ResRef"}, 12,
                           {{7, {"3007", "", "0"}}, {8, {"3008", "2", ""}}, {9, {"10", "", ""}}});
    // The remaining subtype rows leave both table columns blank, so the cost and parameter tables
    // of the property's type apply to them.
    for (int r = 0; r < 12; ++r) {
        if (sub.cells[r].empty()) {
            sub.cells[r] = {std::to_string(3000 + r), "", ""};
        }
    }
    tables["iprp_sub"] = sub;
    // Type 43 reads its subtypes here. The names in rows 0, 1, 2 and 4 are treated specially by
    // the short form; row 3 keeps the plain name 3103 as the ordinary case.
    tables["iprp_short"] = Named("Name", 5, 3100, {{0, "729"}, {1, "727"}, {2, "731"}, {4, "796"}});
    // Cost tables: 1 names 4000 + row (row 0 names nothing), 2 names 4100 +
    // row, 3 names the number texts, 25 holds difficulty classes 10 + row and
    // 26 attribute minimums 12 + row.
    TwoDATable list = Named("Name", 27, 0);
    // Row n leads to the table iprp_cost<n>. Only the numbers that the fixture uses have a table
    // behind them.
    for (int n = 0; n < 27; ++n) {
        list.cells[n] = {"iprp_cost" + std::to_string(n)};
    }
    tables["IPRP_COSTTABLE"] = list;
    // The Value cells equal the row number, so a property's cost reads directly as its bonus: cost
    // 2 is +2. Row 0 has the name "0", which counts as no name.
    TwoDATable cost1 = Table({"Name", "Value"}, 6, {{0, {"0", "0"}}});
    TwoDATable cost2 = Table({"Name", "Value"}, 6, {});
    // Rows 1 and 2 name "Strength -2" and "Regen 4", whose amounts are read out of the text. The
    // other rows name references with empty texts.
    TwoDATable cost3 = Table({"Name", "Value"}, 6, {{1, {"11", "1"}}, {2, {"12", "2"}}});
    TwoDATable cost25 = Table({"Name", "Value"}, 6, {});
    // This table has no Name column; its rows are used for their value alone.
    TwoDATable cost26 = Table({"Value"}, 6, {});
    for (int r = 0; r < 6; ++r) {
        const std::string row = std::to_string(r);
        if (r != 0) {
            cost1.cells[r] = {std::to_string(4000 + r), row};
        }
        cost2.cells[r] = {std::to_string(4100 + r), row};
        if (cost3.cells[r].empty()) {
            cost3.cells[r] = {std::to_string(4200 + r), row};
        }
        cost25.cells[r] = {std::to_string(4500 + r), std::to_string(10 + r)};
        cost26.cells[r] = {std::to_string(12 + r)};
    }
    tables["iprp_cost1"] = cost1;
    tables["iprp_cost2"] = cost2;
    tables["iprp_cost3"] = cost3;
    tables["iprp_cost23"] = Named("Value", 2, 0);
    tables["iprp_cost24"] = Named("Value", 2, 0);
    tables["iprp_cost25"] = cost25;
    tables["iprp_cost26"] = cost26;
    // The single parameter table is number 0. A type or subtype with "0" in Param1ResRef therefore
    // takes its parameter name from iprp_param0, where parameter 1 is 5001.
    tables["IPRP_PARAMTABLE"] = Named("TableResRef", 1, 0, {{0, "iprp_param0"}});
    tables["iprp_param0"] = Named("Name", 4, 5000);
    // Row 1 rolls no dice (1 to 1), row 2 is 2d6, row 3 1d4, row 4 reads no
    // dice, row 5 none (1 to 5).
    tables["IPRP_DAMAGECOST"] = Table(
        {"NumDice", "Die"}, 6,
        {{0, {"0", "0"}}, {1, {"0", "0"}}, {2, {"2", "6"}}, {3, {"1", "4"}}, {4, {"", ""}}, {5, {"0", "0"}}});
    // The durations are in rounds, and the examine text writes each round as 3: row 0 appears as
    // "50%" with 6, row 1 as "100%" with 3.
    tables["IPRP_ONHITDUR"] =
        Table({"EffectChance", "DurationRounds"}, 2, {{0, {"50", "2"}}, {1, {"100", "1"}}});
    // Feat 7 names "Proficiency:Beams", the one feat with a text. Its colon comes out as " - " in
    // the requirement list.
    tables["Feat"] = Named("NAME", 9, 6000, {{7, "13"}});
    tables["GENDER"] = Named("NAME", 3, 7000);
    tables["Subrace"] = Named("NAME", 3, 7100);
    tables["IPRP_PC"] = Named("NAME", 3, 8000);
    // Row 1 holds 15, which the beam's poison line shows instead of the 10 that its cost row 0
    // would give.
    tables["poison"] = Named("DC_SAVE", 3, 14);
    return tables;
}

// Writes the talk table's file into the folder and names it through an alias
// of the world's alias list.
const char* WriteTalkTable(const qeltest::TempDir& folder) {
    qeltest::TlkFile file;
    // An entry's position is its reference number, so the gaps up to the highest reference are
    // written as empty entries. Leaving them out would move the later texts to other references.
    for (int n = 0; n <= kTexts.rbegin()->first; ++n) {
        auto found = kTexts.find(n);
        file.entries.emplace_back(found != kTexts.end() ? found->second : "");
    }
    folder.WriteFile("itemtexts.tlk", qeltest::WriteTlk(file));
    // The alias has to exist before the returned name is opened, since the name reaches the folder
    // through it. The result is a string literal, so the pointer stays valid after this call.
    g_pQelBase->m_pcAliasList->Add("ITEMTEXTTLK", folder.Path().c_str());
    return "ITEMTEXTTLK:itemtexts";
}

// An upgrade type of 255 ties the property to no upgrade, so it is in force on a plain item. With
// another value it counts for the list of that key, while the examine text leaves it out here.
CQVItemProperty Prop(uint16_t type, uint16_t subtype, uint16_t cost, uint8_t param = 0,
                     uint8_t upgrade = 255) {
    CQVItemProperty p = ItemWorld::Property(type, subtype, cost, param);
    p.m_nUpgradeType = upgrade;
    return p;
}

class ItemTexts : public ::testing::Test {
protected:
    // The world must be built first, because it brings the rules and the tables that these calls
    // load. A table added to Tables() that has a loader of its own needs its call here as well.
    ItemTexts() : world(-1, {}, Tables()) {
        CTwoDimArrays* tables = g_pRules->m_p2DArrays;
        tables->Load2DArrays_ItemPropDef();
        tables->Load2DArrays_IPRPDamage();
        tables->Load2DArrays_OnHitDuration();
        tables->Load2DArrays_Feat();
        tables->Load2DArrays_Gender();
        tables->Load2DArrays_Subrace();
        tables->Load2DArrays_IPRPPC();
        tables->Load2DArrays_Poison();
        tables->LoadIPRPParamTables();
        m_pOldTlk = g_pTlkTable;
        m_pTlk.reset(new CTlkTable());
        // A constructor cannot use the ASSERT macros, as they return from the function. A failed
        // load is reported here and the test still runs.
        EXPECT_EQ(m_pTlk->AddFile(WriteTalkTable(m_cTalkFolder), 0), 1);
        m_pTlk->m_bShowReferences = 1;
        g_pTlkTable = m_pTlk.get();
    }
    ~ItemTexts() override {
        // The old table goes back into the global before the new one is freed, so the global does
        // not point at a deleted table in between.
        g_pTlkTable = m_pOldTlk;
        m_pTlk.reset();
    }

    // The properties keep the order given, and several texts depend on it, such as the armour
    // penalties. The number of slots is set before the slots are written. With no description
    // given, the examine text ends in "[32172]".
    CQVSItem* Item(int32_t base, std::vector<CQVItemProperty> passive, const char* description = "") {
        CQVSItem* item = world.NewItem(base);
        item->SetNumPassiveProperties(static_cast<int>(passive.size()));
        for (size_t i = 0; i < passive.size(); ++i) {
            *item->GetPassiveProperty(static_cast<int>(i)) = passive[i];
        }
        // An empty text is the item's own, not the talk table's.
        item->m_lsDescIdentified.AddString(0, description);
        return item;
    }

    static std::string Text(const CQelString& s) { return s.CStr(); }

    ItemWorld world;
    // The folder is declared before the talk table, so it is destroyed after it and the file
    // outlives the table that was opened from it.
    qeltest::TempDir m_cTalkFolder;
    std::unique_ptr<CTlkTable> m_pTlk;
    CTlkTable* m_pOldTlk = nullptr;
};

TEST_F(ItemTexts, DamageKindsRangesAndOnHitValues) {
    struct Kinds {
        unsigned flags;
        const char* before;
        const char* expected;
    };
    // Bits 1, 2 and 4 share the one label 38552, so flags 7 name it once, and it replaces what the
    // text held before. The other kinds are appended. The separator is put between kinds, not
    // behind earlier text: "x" with flags 16 gives "x[38554]". Flags 35 are 32 + 2 + 1, which
    // makes two labels.
    for (const Kinds& c : std::vector<Kinds>{{35, "", "[38552], [38555]"},
                                             {7, "old", "[38552]"},
                                             {0x2008, "", "[38553], [41903]"},
                                             {16, "x", "x[38554]"},
                                             {0, "", ""}}) {
        CQelString out = c.before;
        CQVSItem::GetDamageTypeString(c.flags, out);
        EXPECT_EQ(Text(out), c.expected) << "flags " << c.flags;
    }

    struct Range {
        uint16_t cost;
        int low, high;
    };
    // Cost 2 rolls 2d6, so 2 to 12. Without dice the range runs from 1 to the cost: cost 5 gives 1
    // to 5. Where the dice cannot be read (row 4) or the row lies beyond the table (cost 40), both
    // ends are the cost itself.
    for (const Range& c :
         std::vector<Range>{{2, 2, 12}, {3, 1, 4}, {1, 1, 1}, {5, 1, 5}, {4, 4, 4}, {40, 40, 40}}) {
        // No case expects -7, so an output that was left unwritten would fail.
        int low = -7, high = -7;
        CQVSItem::GetPropertyDamageRange(c.cost, low, high);
        EXPECT_EQ(low, c.low) << "cost " << c.cost;
        EXPECT_EQ(high, c.high) << "cost " << c.cost;
    }

    int chance = 0, rounds = 0, dc = 0;
    // The two arguments choose different tables: cost 2 reads the class 12 from iprp_cost25, and
    // parameter 1 reads 100 percent and one round from row 1 of IPRP_ONHITDUR.
    CQVSItem::GetPropertyChanceDurationDC(2, 1, chance, rounds, dc);
    EXPECT_EQ(chance, 100);
    EXPECT_EQ(rounds, 1);
    EXPECT_EQ(dc, 12);
}

// The four names are looked up separately, but the type's name comes first: type 44 has none, and
// nothing else is written although its subtype and cost exist. A cost of 0xFFFF or a parameter of
// 255 asks for no name. Type 7 has no parameter table, so parameter 2 is found through the one
// that subtype 7 brings, as 5002.
TEST_F(ItemTexts, PropertyNamesInTheLongAndShortForm) {
    struct Case {
        const char* what;
        uint16_t type, subtype, cost;
        uint8_t param;
        int shortForm;
        const char* n;
        const char* s;
        const char* c;
        const char* r;
    };
    // "-" is what the caller put in and no name replaced.
    const std::vector<Case> cases = {
        {"all but a parameter", 11, 3, 2, 255, 0, "[2011]", "[3003]", "[4002]", "-"},
        {"no cost asked, parameter of the type", 12, 1, 0xFFFF, 1, 0, "[2012]", "[3001]", "-", "[5001]"},
        {"parameter of the subtype", 7, 7, 1, 2, 0, "[2007]", "[3007]", "[4001]", "[5002]"},
        {"cost row named 0", 1, 0, 0, 255, 0, "[2001]", "-", "-", "-"},
        {"no readable type name", 44, 1, 1, 255, 0, "-", "-", "-", "-"},
        {"short: name swapped", 40, 1, 1, 255, 1, "[129935]", "[3001]", "[4001]", "-"},
        {"short: name dropped", 41, 0, 2, 255, 1, "-", "-", "[4002]", "-"},
        {"long: name kept", 41, 0, 2, 255, 0, "[659]", "-", "[4002]", "-"},
        {"short: subtype 729 drops it all", 43, 0, 0, 255, 1, "", "-", "-", "-"},
        {"short: subtype 796 drops it all", 43, 4, 0, 255, 1, "", "-", "-", "-"},
        {"short: subtype 727 unnamed", 43, 1, 0, 255, 1, "[2043]", "-", "-", "-"},
        {"short: subtype 731 physical", 43, 2, 0, 255, 1, "[2043]", "[38552]", "-", "-"},
        {"long: subtype 729 named", 43, 0, 0, 255, 0, "[2043]", "[729]", "-", "-"},
    };
    for (const Case& c : cases) {
        // An expected "" differs from "-": there the call emptied the name, which marks the whole
        // property as one to leave out, as the short form does for subtypes 729 and 796.
        CQelString n = "-", s = "-", cost = "-", r = "-";
        CQVSItem::GetPropertyStrings(c.type, c.subtype, c.cost, c.param, n, s, cost, r, c.shortForm);
        EXPECT_EQ(Text(n), c.n) << c.what;
        EXPECT_EQ(Text(s), c.s) << c.what;
        EXPECT_EQ(Text(cost), c.c) << c.what;
        EXPECT_EQ(Text(r), c.r) << c.what;
    }
}

TEST_F(ItemTexts, UpgradeTypeListIsTitledAndSorted) {
    // Six properties carry key 3, the active one included, and six lines follow the title, one of
    // them blank. The last passive property has key 4 and must not appear.
    CQVSItem* item = Item(kSword, {Prop(11, 1, 2, 0, 3), Prop(5, 0, 2, 0, 3), Prop(5, 0, 0, 0, 3),
                                   Prop(7, 7, 1, 2, 3), Prop(6, 8, 1, 0, 3), Prop(5, 0, 4, 0, 4)});
    // An active property of the key counts too, and before the passive ones.
    item->SetNumActiveProperties(1);
    *item->GetActiveProperty(0) = Prop(12, 1, 3, 1, 3);
    // The lines are sorted as text, not by number, so the blank line comes first and "[375]" comes
    // after "[2012]". Subtype 8 brings cost table 2, so cost 1 reads 4101 and not 4001. Type 5 is
    // written as two bonuses, both +2, instead of by its own name.
    EXPECT_EQ(Text(item->GetKeyedPropertyString(3)),
              "[1545]:\n"
              "\n"
              "[2006]: [3008], [4101]\n"
              "[2007]: [3007], [4001], [5002]\n"
              "[2011]: [38552], [4002]\n"
              "[2012]: [3001], [4003], [5001]\n"
              "[375] +2, [31385] +2\n");
    // Without a matching property not even the title is written.
    EXPECT_EQ(Text(item->GetKeyedPropertyString(9)), "");

    CQelArrayList<CQelString> lines;
    CQVSItem::AddProperty(44, 1, 1, 0, lines);
    EXPECT_EQ(lines.m_nCount, 0) << "no line for a type without a name";
    CQVSItem::AddProperty(1, 0, 3, 0, lines);
    CQVSItem::AddProperty(31, 0, 0, 0, lines);
    CQVSItem::AddProperty(1, 0, 3, 0, lines);
    CQelString out = "kept";
    // The title and the lines replace the old text rather than follow it, and the list is emptied
    // so that it can be filled again. Equal lines are all kept: the two properties of type 1 give
    // two lines.
    CQVSItem::GetSortedPropertyStrings(lines, out);
    EXPECT_EQ(Text(out), "[1545]:\n[2001]: [4003]\n[2001]: [4003]\n[2031]\n");
    EXPECT_EQ(lines.m_nCount, 0);
    CQVSItem::GetSortedPropertyStrings(lines, out);
    EXPECT_EQ(Text(out), "[1545]:\n[2001]: [4003]\n[2001]: [4003]\n[2031]\n")
        << "an empty list leaves the text";
}

TEST_F(ItemTexts, CompactListStopsAtFiveLines) {
    CQVSItem* item = Item(kSword, {
                                      Prop(5, 0, 2),         // name: cost
                                      Prop(43, 0, 0),        // subtype 729: no line
                                      Prop(44, 1, 1),        // no name: no line
                                      Prop(42, 0, 1),        // name ending in '+': cost behind it
                                      Prop(41, 0, 3, 0, 7),  // no name; not in force, still listed
                                      Prop(43, 3, 0),        // name: subtype
                                      Prop(6, 2, 1),         // name: cost, subtype
                                      Prop(40, 1, 1),        // a sixth line, not written
                                  });
    // The limit counts written lines, not properties: the first seven properties give five lines
    // because two of them are skipped. The cost stands before the subtype here, the reverse of the
    // upgrade list.
    EXPECT_EQ(Text(item->GetPropertiesOnlyDescription()),
              "[2005]: [4002]\n"
              "[15]Attack+[4001]\n"
              "[4003]\n"
              "[2043]: [3103]\n"
              "[2006]: [4001], [3002]\n");
    EXPECT_EQ(Text(Item(kSword, {})->GetPropertiesOnlyDescription()), "");
}

TEST_F(ItemTexts, WeaponExamineText) {
    CQVSItem* sword = Item(kSword, {Prop(5, 0, 2), Prop(15, 0, 1)}, "A fine blade.");
    // The damage is 1d8 plus 2 for type 5 less 1 for type 15, so 2-9. A threat of 2 covers the top
    // two rolls, 20 - 2 + 1 = 19, hence "19-20". Required feat 5 is not listed, while 4 and 7 are.
    EXPECT_EQ(Text(sword->GetPropertyDescription()),
              "[38536]:\n[6004]\n[13]Proficiency - Beams\n\n"
              "[31385]: [38552], 2-9\n\n"
              "[38571]:\n19-20,x2\n\n"
              "[42145]\n\n"
              "[38566]: +2\n\n"
              "A fine blade.");

    // A fixed damage of 1 replaces the range.
    CQVSItem* blunt = Item(kSword, {Prop(5, 0, 2), Prop(31, 0, 0)}, "Blunt.");
    // The +2 of type 5 still counts for the attack line, though it no longer shows in the damage.
    // The damage kind goes as well, and one line break follows instead of two.
    EXPECT_EQ(Text(blunt->GetPropertyDescription()),
              "[38536]:\n[6004]\n[13]Proficiency - Beams\n\n"
              "[31385]: 1\n"
              "[38571]:\n19-20,x2\n\n"
              "[42145]\n\n"
              "[38566]: +2\n\n"
              "Blunt.");

    // The list repeats types and subtypes on purpose, to show which properties are added up, which
    // count once and which are named separately.
    CQVSItem* beam =
        Item(kBeam,
             {Prop(38, 0, 1),    Prop(38, 0, 2),    Prop(41, 0, 1),    Prop(6, 3, 1),      Prop(6, 4, 1),
              Prop(6, 3, 2),     Prop(11, 3, 2),    Prop(11, 1, 1),    Prop(11, 0, 5),     Prop(11, 5, 3),
              Prop(49, 0, 2),    Prop(32, 1, 2, 0), Prop(32, 7, 0, 1), Prop(32, 12, 0, 0), Prop(12, 2, 2, 0),
              Prop(12, 2, 1, 1), Prop(13, 2, 1, 0), Prop(16, 9, 1),    Prop(16, 9, 2),     Prop(28, 0, 0)});
    // Damage of the weapon's own kind joins the base: 2-12 and 1-4 for subtype 5, whose bit is 32,
    // make 3-16. The physical subtypes 1 and 0 merge as 1 plus 1-5, so 2-6. Type 12 with
    // parameters 0 and 1 merges in the same way into 3-13. Type 41 widens the threat from 20 to
    // 19-20. The two type 38 bonuses count as 2 and not 3, while type 6 adds 1 and 2 for subtype
    // 3. The range 30.7 is cut to 30.
    EXPECT_EQ(Text(beam->GetPropertyDescription()),
              "[31385]: [38555], 3-16\n\n"
              "[5001]: +3-13 [1395] [3002]\n"
              "[5000]: +1 [1395] [3002]\n\n"
              "[2016]: +3 ([4002])\n\n"
              "[2011]: +2-12 [3003], +2-6 [38552]\n\n"
              "[38565]: 30m\n\n"
              "[38571]:\n19-20,x3 +2-12\n\n"
              "[38583]: [3001] 50% [38574], 6 [47878], [48756] 12\n\n"
              "[38583]: [5001] [48756] 15\n\n"
              "[38566]: +2\n+3 [1395] [3003]\n+1 [1395] [3004]\n\n"
              "[32172]");

    // The gauntlet shows its top damage and no critical threat.
    CQVSItem* gauntlet = Item(kGauntlet, {Prop(5, 0, 2)}, "Fists.");
    // The top roll 6 plus the bonus 2 is written as "+8".
    EXPECT_EQ(Text(gauntlet->GetPropertyDescription()),
              "[31385]: [38552] +8\n\n"
              "[38566]: +2[114160]\n\n"
              "Fists.");
}

TEST_F(ItemTexts, ArmourAndRequirementsExamineText) {
    // The requirement of type 62 with subtype 0 prints this name, so it must be set before the
    // text is built. Subtype 2 takes its label from IPRP_PC instead.
    world.sandbox->PartyTable().m_sPCName = "Ash Vale";
    CQVSItem* armour = Item(kArmour,
                            {Prop(69, 0, 2), Prop(69, 9, 1), Prop(60, 1, 0), Prop(62, 0, 0), Prop(62, 2, 0),
                             Prop(57, 7, 0), Prop(57, 0, 0), Prop(1, 0, 1), Prop(1, 0, 2), Prop(68, 0, 1),
                             Prop(2, 3, 2), Prop(2, 3, 1), Prop(17, 4, 3), Prop(1, 1, 3, 0, 5)},
                            "Plates.");
    // The base 4 and the stronger of the two type 1 bonuses make 6, and type 68 lifts the
    // dexterity limit from 4 to 5. The last property has upgrade type 5, is not in force and adds
    // nothing. The requirement for feat 0 writes no line.
    EXPECT_EQ(Text(armour->GetPropertyDescription()),
              "[117597]:\n[117591]: 14\n13\n\n"
              "[38536]:\n[13]Proficiency - Beams\n\n"
              "[47995]:\n[7001]\n\n"
              "[48026]:\nAsh Vale\n[8002]\n\n"
              "\n"
              "[38593]: 6\n\n"
              "[42144]: +5\n\n"
              "+[4002] [1395] [3003]\n\n"
              "[2017]: [4003] [1395] [3004]\n\n"
              "Plates.");

    // Armour class: strongest only on enchanted armour; the first penalty
    // counts when it is the strongest of its subtype.
    struct Case {
        const char* what;
        int32_t base;
        std::vector<CQVItemProperty> properties;
        const char* expected;
    };
    // Plain armour adds both bonuses, 4 + 1 + 2 = 7, where enchanted armour takes the larger. With
    // penalties 1 then 3 the first is not the strongest, so the 4 stays; with 3 then 1 it is, and
    // 4 - 3 = 1. The plain armour's blank limit counts as 0 when raised, so +2 shows.
    const std::vector<Case> cases = {
        {"enchanted", kArmour, {Prop(1, 0, 1), Prop(1, 0, 2)}, "[38593]: 6\n\n[42144]: +4\n\n"},
        {"plain", kPlainArmour, {Prop(1, 0, 1), Prop(1, 0, 2)}, "[38593]: 7\n\n"},
        {"penalty", kPlainArmour, {Prop(20, 0, 1), Prop(20, 0, 3)}, "[38593]: 4\n\n"},
        {"strongest penalty", kPlainArmour, {Prop(20, 0, 3), Prop(20, 0, 1)}, "[38593]: 1\n\n"},
        {"no limit raised", kPlainArmour, {Prop(68, 0, 2)}, "[38593]: 4\n\n[42144]: +2\n\n"},
        {"shield: no limit shown", kShield, {Prop(68, 0, 2)}, "[38593]: 2\n\n"},
    };
    // The text of an item without weapon lines or requirements still opens with a line break, so
    // it is added here once for all cases.
    for (const Case& c : cases) {
        EXPECT_EQ(Text(Item(c.base, c.properties, "D")->GetPropertyDescription()),
                  std::string("\n") + c.expected + "D")
            << c.what;
    }
}

TEST_F(ItemTexts, UsesAndOtherPropertiesExamineText) {
    CQVSItem* medpac =
        Item(kMedpac,
             {Prop(24, 1, 0), Prop(24, 2, 0), Prop(26, 1, 2), Prop(26, 1, 1), Prop(33, 2, 1), Prop(36, 5, 3),
              Prop(55, 0, 3), Prop(56, 0, 1), Prop(9, 4, 0), Prop(25, 0, 2), Prop(29, 1, 1), Prop(43, 3, 0),
              Prop(18, 3, 1, 1), Prop(8, 2, 1), Prop(35, 0, 2), Prop(16, 9, 1)},
             "Heals.");
    // Cost 5 takes 2 charges a use, so 6 of 10 charges appear as "3/5" uses.
    medpac->m_nMaxCharges = 10;
    medpac->m_nCharges = 6;
    medpac->SetNumActiveProperties(4);
    *medpac->GetActiveProperty(0) = Prop(10, 0, 5);
    *medpac->GetActiveProperty(1) = Prop(10, 0, 1);
    *medpac->GetActiveProperty(2) = Prop(10, 0, 7);
    *medpac->GetActiveProperty(3) = Prop(10, 0, 9, 0, 6);  // not in force
    medpac->RestoreUsedActiveProperties(0);
    // The blocks have a fixed order that does not follow the property list. Two properties of type
    // 24 share one line, and of the two type 26 ones with subtype 1 the one with cost 2 is shown.
    // The amounts -2 and +4 come from the texts "Strength -2" and "Regen 4". "Skill Bonus:All" is
    // cut behind its colon. Type 16 writes nothing on this item, unlike on the beam.
    EXPECT_EQ(Text(medpac->GetPropertyDescription()),
              "[38566]: -1\n\n"
              "[41899]: 3/5\n\n"
              "[783]\n\n"
              "[41899]: [41900]\n\n"
              "[2024]: [3001], [3002]\n\n"
              "[41935]: [3001] +[4002], [3002] -2\n\n"
              "[41936]: [3005] [4003]\n\n"
              "[14]Skill Bonus:  +2\n\n"
              "[2009]: [3004]\n\n"
              "[41930]: +4\n\n"
              "[2029]\n\n"
              "[41934]: [3103]\n\n"
              "[41898]: 100% [38574], 3[47878] [1395] [3003]\n\n"
              "[3002]: [4001]\n\n"
              "[2035]: [4002]\n\n"
              "Heals.");
}

// For these three item types even the requirement of type 62 is left out, and the text lacks the
// opening line break that other items have.
TEST_F(ItemTexts, DescriptionOnlyKindsAndCompanionItems) {
    for (int32_t base : {kPad, kPlot, kCard}) {
        EXPECT_EQ(Text(Item(base, {Prop(5, 0, 2), Prop(62, 0, 0)}, "Only this.")->GetPropertyDescription()),
                  "Only this.")
            << "base item " << base;
        EXPECT_EQ(Text(Item(base, {})->GetPropertyDescription()), "[32172]") << "base item " << base;
    }
    CQVSItem* lost = Item(kPad, {});
    // Row 400 lies beyond the 46 rows of the fixture.
    lost->m_nBaseItem = 400;
    EXPECT_EQ(Text(lost->GetPropertyDescription()), "[32172]") << "no base item: the description alone";

    CQVSItem* gift = Item(kCompanion, {}, "A gift.");
    EXPECT_EQ(Text(gift->GetPropertyDescription()), "\nA gift.") << "influence not yet set";
    // The entry belongs to companion 1, the one that base item 35 stands for. The text is built
    // anew with each call, so the same item now shows the influence line.
    world.sandbox->PartyTable().SetInfluence(1, 50);
    EXPECT_EQ(Text(gift->GetPropertyDescription()), "[130590]:\n[102045]\n\n\nA gift.");
    EXPECT_EQ(Text(Item(kMedpac, {}, "M")->GetPropertyDescription()), "\nM") << "not a companion's item";
}

TEST_F(ItemTexts, ClientGUITextsAreUsedWhenInstalled) {
    // Once installed, this function supplies the labels in place of the talk table, and they come
    // without the "[n]" prefix of the fixture.
    g_cQVSItemServices.GetGUIString = [](uint32_t reference) {
        return CQelString(("gui" + std::to_string(reference)).c_str());
    };
    CQelString out;
    CQVSItem::GetDamageTypeString(8, out);
    EXPECT_EQ(Text(out), "gui38553");
    EXPECT_EQ(Text(CQVSItem::GetGUIText(-1)), "") << "reference -1 has no text";
    // The hook is global, so it must be cleared for the tests that follow. With it cleared the
    // lookups go back to the talk table.
    g_cQVSItemServices.GetGUIString = nullptr;
    EXPECT_EQ(Text(CQVSItem::GetGUIText(-1)), "");
    EXPECT_EQ(Text(CQVSItem::GetGUIText(12)), "[12]Regen 4");
}

TEST(ItemTextNumbers, ReadBehindTheFirstWordOnly) {
    struct Case {
        const char* text;
        char literal;
        int read;
        int value;
    };
    // The reader skips leading blanks and one word, then wants a blank, the literal if there is
    // one, and a number; blanks may stand around the literal. "Word+3" is all one word, and "Two
    // words +5" has a "w" where the plus is due. With literal 0 the sign belongs to the number.
    // Numbers too large for an int stop at its limits, and percent signs in the text are ordinary
    // characters.
    const std::vector<Case> cases = {
        {"Enhancement +3", '+', 1, 3},
        {"  Enhancement \t+ 12 more", '+', 1, 12},
        {"Two words +5", '+', 0, 0},
        {"Word+3", '+', 0, 0},
        {"Word +", '+', 0, 0},
        {"Word +x", '+', 0, 0},
        {"Word", '+', 0, 0},
        {"", '+', 0, 0},
        {"Strength -2", '-', 1, 2},
        {"Strength +2", '-', 0, 0},
        {"Regen 4", 0, 1, 4},
        {"Regen -4", 0, 1, -4},
        {"Regen +4", 0, 1, 4},
        {"Word +-7", '+', 1, -7},
        {"Word +99999999999999999999", '+', 1, 2147483647},
        {"Word +-99999999999999999999", '+', 1, -2147483647 - 1},
        {"%s %n %d +1", '+', 0, 0},
    };
    for (const Case& c : cases) {
        // The start value is one that no case expects, as a failed read must still set the result
        // to 0.
        int value = -99;
        EXPECT_EQ(CQVSItem::ReadTextNumber(c.text, c.literal, &value), c.read) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
    int value = -99;
    EXPECT_EQ(CQVSItem::ReadTextNumber(nullptr, '+', &value), 0);
    EXPECT_EQ(value, 0);
}

}  // namespace
