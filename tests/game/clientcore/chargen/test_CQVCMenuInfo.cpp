/*
 * These tests check which known powers a character's action menu lists, in what order, and with
 * what usability flag or reason code. The fixture fills a power table with a few special rows,
 * builds the rules from it and replaces two global service hooks, which TearDown restores. A test
 * gives a character its powers in a chosen order, since that order can decide which power appears,
 * and then calls GetMenuInfo, mostly through the Menu helper. Menu reduces each entry to its power
 * number and low flag bits for comparison.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CQVCCreatureStats.h"
#include "CQVCCreatureStatsServices.h"
#include "CQVGuiInterfaceAction.h"
#include "CQVRules.h"
#include "CQelArrayList.h"
#include "RulesWorld.h"

namespace {

using qeltest::NumberedTable;
using Rows = std::vector<std::vector<std::string>>;

// Kept outside the fixture because the hook that reads it is a lambda without captures; SetUp
// resets it so one test's mode does not reach the next.
int g_nMenuRestrictMode = 0;

// Powers 0 to 269: by default a friendly-free, hostile-free power of cost 1
// with no range. The rows below give the lines the cases use.
class MenuInfoTest : public testing::Test {
protected:
    struct PowerRow {
        int id;
        const char* friendly;
        const char* hostile;
        const char* priority;
        const char* cost;
        const char* range;
        const char* exclusion;
        const char* forbid;
        const char* require;
    };

    void SetUp() override {
        m_world.AddCachedTables();
        // Powers 10 to 12 share friendly group 5 and differ only in number and priority, while 50
        // to 53 each cost 10 and carry at most one extra condition. Their groups are all
        // different, so none of them displaces another.
        const PowerRow kRows[] = {
            {10, "5", "****", "1", "1", "X", "0", "0", "0"},
            {11, "5", "****", "3", "1", "X", "0", "0", "0"},
            {12, "5", "****", "3", "1", "X", "0", "0", "0"},
            {20, "20", "****", "1", "1", "X", "0", "0", "0"},
            {21, "21", "****", "1", "1", "X", "0", "0", "0"},
            {30, "2", "2", "0", "1", "X", "0", "0", "0"},
            {31, "9", "****", "0", "1", "X", "2", "0", "0"},
            {144, "30", "****", "0", "1", "X", "0", "0", "0"},
            {167, "31", "****", "0", "1", "X", "0", "0", "0"},
            {258, "40", "****", "0", "1", "X", "0", "0", "0"},
            {50, "6", "****", "0", "10", "M", "0", "0", "0"},
            {51, "7", "****", "0", "10", "X", "0", "4", "0"},
            {52, "8", "****", "0", "10", "X", "0", "0", "8"},
            {53, "3", "****", "0", "10", "X", "0", "0", "0"},
        };
        // The highest power used is 258, so the table needs at least 259 rows. Powers without a
        // special row have no friendly or hostile group.
        Rows powers(270, {"p", "100", "ic", "X", "1", "****", "****", "****", "0", "0", "0", "****"});
        for (const PowerRow& row : kRows) {
            // The cell order follows the table header, not the order of PowerRow's fields. The
            // name number is 100 + id, which lets a test predict the text of an entry.
            powers[row.id] = {"p",           std::to_string(100 + row.id),
                              "ic",          row.range,
                              row.cost,      row.friendly,
                              row.hostile,   row.priority,
                              row.exclusion, row.forbid,
                              row.require,   "****"};
        }
        m_world.Add("Spells", NumberedTable({"Label", "Name", "IconResRef", "Range", "PsiPoints",
                                             "PSIFRIENDLY", "PSIHOSTILE", "PSIPRIORITY", "Exclusion",
                                             "ForbidItemMask", "RequireItemMask", "GoodEvil"},
                                            powers));
        Rows ranges(20, {"0", "0"});
        // This is the one row with a range above 0, so range "M" gives 2 and powers with range "X"
        // are not held back by distance.
        ranges[3] = {"2", "2"};
        m_world.Add("Ranges", NumberedTable({"PrimaryRange", "SecondaryRange"}, ranges));
        m_world.Mount();
        m_rules = std::make_unique<CQVRules>();
        g_pRules = m_rules.get();
        // The whole service table is copied before two of its hooks are replaced, so restoring it
        // in TearDown undoes both at once.
        m_saved = g_cQVCCreatureStatsServices;
        g_nMenuRestrictMode = 0;
        g_cQVCCreatureStatsServices.GetPlayerRestrictMode = [] { return g_nMenuRestrictMode; };
        // Returns the string number itself as text, so 110 becomes "s110" and the test sees which
        // number was asked for.
        g_cQVCCreatureStatsServices.GetGUIString = [](uint32_t strRef) {
            return CQelString(("s" + std::to_string(strRef)).c_str());
        };
    }
    void TearDown() override {
        g_cQVCCreatureStatsServices = m_saved;
        g_pRules = nullptr;
    }

    qeltest::RulesWorld m_world;
    std::unique_ptr<CQVRules> m_rules;
    CQVCCreatureStatsServices m_saved;
};

// The arguments after the list, with the defaults of a plain friendly menu.
struct MenuArgs {
    int kind = 3;
    int psi = 100;
    int raceMask = 0;
    int itemMask = 0;
    float distanceSquared = 0.0001f;
    // A value of -1 means the cost is paid from points alone; the reason-code cases pass 0 to have
    // half of it paid with hit points.
    int share = -1;
    int hitPoints = 10;
    int stances = 0;
};

// (power, flags) of each appended entry.
std::vector<std::pair<uint32_t, int>> Menu(CQVCCreatureStats& stats, const MenuArgs& a) {
    CQelArrayList<CQVGuiInterfaceAction> list;
    stats.GetMenuInfo(list, a.kind, a.psi, a.raceMask, a.itemMask, a.distanceSquared, 0, a.share, a.hitPoints,
                      a.stances, 0, 0, 0);
    std::vector<std::pair<uint32_t, int>> out;
    for (int i = 0; i < list.m_nCount; ++i) {
        // Bit 0 of the flags says the power can be used, and the bits above it hold a reason code
        // when it cannot. The mask 0x1F keeps both: 1 is usable, 7 << 1 is reason 7.
        out.emplace_back(list[i].m_nActionId & ~CQVGuiInterfaceAction::kPowerBit, list[i].m_nFlags & 0x1F);
    }
    return out;
}

TEST_F(MenuInfoTest, LinesRanksAndFilters) {
    struct Case {
        const char* name;
        std::vector<uint32_t> known;
        int goodEvil;
        MenuArgs args;
        std::vector<std::pair<uint32_t, int>> want;
    };
    MenuArgs hostile;
    hostile.kind = 1;
    MenuArgs automech;
    automech.raceMask = 2;
    MenuArgs stances;
    stances.stances = 1;
    // The list of known powers is in learning order, and several cases depend on it: groups 20 and
    // 21 give one entry when 20 comes first but two when 21 does. Otherwise entries follow
    // ascending group, so {21, 11, 30} with groups 21, 5 and 2 comes out as 30, 11, 21.
    const Case kCases[] = {
        {"higher rank wins", {10, 11}, 50, {}, {{11, 1}}},
        {"equal rank: first met stays", {12, 11, 10}, 50, {}, {{12, 1}}},
        {"group 21 replaces 20", {20, 21}, 50, {}, {{21, 1}}},
        {"group 20 after 21 goes before it", {21, 20}, 50, {}, {{20, 1}, {21, 1}}},
        {"ascending groups", {21, 11, 30}, 50, {}, {{30, 1}, {11, 1}, {21, 1}}},
        {"both categories list it", {30, 10}, 50, hostile, {{30, 1}}},
        {"race exclusion", {31, 10}, 50, automech, {{10, 1}}},
        {"good/evil 40 shows 144", {144}, 40, {}, {{144, 1}}},
        {"good/evil 41 hides 144", {144}, 41, {}, {}},
        {"good/evil 60 shows 167", {167}, 60, {}, {{167, 1}}},
        {"good/evil 59 hides 167", {167}, 59, {}, {}},
        {"stances only with the switch", {258, 10}, 50, stances, {{258, 1}}},
        {"no stance without it", {258, 10}, 50, {}, {{10, 1}}},
    };
    for (const Case& c : kCases) {
        CQVCCreatureStats stats;
        // The good/evil limits of 144 and 167 cannot come from the table, whose GoodEvil cells are
        // all "****"; they belong to those power numbers.
        stats.m_nGoodEvil = static_cast<uint16_t>(c.goodEvil);
        for (uint32_t power : c.known) {
            stats.AddKnownSpell(0, power);
        }
        EXPECT_EQ(Menu(stats, c.args), c.want) << c.name;
    }
}

TEST_F(MenuInfoTest, ReasonCodes) {
    struct Case {
        const char* name;
        uint32_t power;
        int psi;
        int share;
        int hitPoints;
        int itemMask;
        float distanceSquared;
        int flags;
    };
    // Power 53 costs 10. Split in half it takes 5 points and 5 hit points, and hit points must
    // stay above that share: 6 will do, 5 will not. Range is compared squared, so a minimum of 2
    // refuses 4.0 and allows 4.01. When several conditions fail, a forbidden item outranks the
    // cost, and the cost outranks a missing item.
    const Case kCases[] = {
        {"cost equal to the points", 53, 10, -1, 10, 0, 1.0f, 1},
        {"cost over the points", 53, 9, -1, 10, 0, 1.0f, 1 << 1},
        {"half from hit points: 5 points suffice", 53, 5, 0, 6, 0, 1.0f, 1},
        {"5 hit points are not enough", 53, 5, 0, 5, 0, 1.0f, 7 << 1},
        {"4 points are not enough", 53, 4, 0, 6, 0, 1.0f, 1 << 1},
        {"distance equal to the minimum range", 50, 10, -1, 10, 0, 4.0f, 4 << 1},
        {"distance past the minimum range", 50, 10, -1, 10, 0, 4.01f, 1},
        {"forbidden item beats the cost", 51, 0, -1, 10, 4, 1.0f, 2 << 1},
        {"missing item under the cost stays 1", 52, 0, -1, 10, 0, 1.0f, 1 << 1},
        {"missing item", 52, 10, -1, 10, 0, 1.0f, 3 << 1},
        {"required item worn", 52, 10, -1, 10, 8, 1.0f, 1},
    };
    for (const Case& c : kCases) {
        CQVCCreatureStats stats;
        stats.AddKnownSpell(0, c.power);
        MenuArgs args;
        args.psi = c.psi;
        args.share = c.share;
        args.hitPoints = c.hitPoints;
        args.itemMask = c.itemMask;
        args.distanceSquared = c.distanceSquared;
        const auto got = Menu(stats, args);
        // A power that cannot be used is still listed, with its reason. The check is an ASSERT
        // because the next line reads the first entry.
        ASSERT_EQ(got.size(), 1u) << c.name;
        EXPECT_EQ(got[0].second, c.flags) << c.name;
    }
}

TEST_F(MenuInfoTest, EntryFieldsRestrictModeAndRanges) {
    CQVCCreatureStats stats;
    stats.AddKnownSpell(0, 10);
    CQelArrayList<CQVGuiInterfaceAction> list;
    CQVGuiInterfaceAction before;
    before.m_nFlags = 0xE1;
    // An entry already in the list shows that GetMenuInfo appends: the count becomes 2 and the new
    // power sits at index 1.
    list.Add(before);
    stats.GetMenuInfo(list, 3, 10, 0, 0, 1.0f, 0, -1, 10, 0, 0, 0, 0);
    ASSERT_EQ(list.m_nCount, 2);
    // The action number is the power number with the power bit set; Menu strips that bit, so this
    // is where it gets checked.
    EXPECT_EQ(list[1].m_nActionId, 10u | 0x20000000u);
    EXPECT_STREQ(list[1].m_sText.CStr(), "s110");
    EXPECT_STREQ(list[1].m_cIcon.GetResRefStr(), "ic");

    // With the restrict mode on, the same call that added an entry before must add none, so the
    // count stays at 2.
    g_nMenuRestrictMode = 1;
    stats.GetMenuInfo(list, 3, 10, 0, 0, 1.0f, 0, -1, 10, 0, 0, 0, 0);
    EXPECT_EQ(list.m_nCount, 2);

    EXPECT_FLOAT_EQ(CQVCCreatureStats::GetMinSpellRange(CQelString("M")), 2.0f);
    // An unknown range letter gives 0, which means no minimum distance.
    EXPECT_FLOAT_EQ(CQVCCreatureStats::GetMinSpellRange(CQelString("Q")), 0.0f);
}

}  // namespace
