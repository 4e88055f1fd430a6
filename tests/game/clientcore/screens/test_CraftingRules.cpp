// The workbench's and the lab station's rules of worth, limits and recipe
// listing, and the two screens built on the demo data's layouts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "C2DA.h"
#include "CQVGuiCreateItem.h"
#include "CQVGuiCreateMedicalItem.h"
#include "CQVGuiManager.h"
#include "CQVGuiSkimmerUpgrade.h"
#include "DemoGui.h"
#include "GuiRecordingLayer.h"
#include "LayoutWriter.h"
#include "OrvekFloatingButtonIcon.h"
#include "OzmGlobals.h"
#include "TwoDAWriter.h"

namespace {

// Worth by cost (components at the workbench, chemicals at the lab), the
// breakdown gain by skill factor and the limits above which a question is
// asked.
TEST(CraftingRules, WorthGainAndLimits) {
    struct Worth {
        uint32_t cost, divisor, value;
    };
    // The quotient is truncated and then raised to at least 1: 399 / 20 gives 19, while 19 / 20
    // and 0 / 20 would give 0 and become 1.
    for (const Worth& c : {Worth{19, 20, 1}, Worth{20, 20, 1}, Worth{399, 20, 19}, Worth{0, 20, 1},
                           Worth{1, 2, 1}, Worth{3, 2, 1}, Worth{40, 2, 20}})
        EXPECT_EQ(CQVGuiCreateItem::ItemValue(c.cost, c.divisor), c.value) << c.cost << "/" << c.divisor;
    struct Gain {
        uint32_t value;
        float factor;
        uint32_t gain;
    };
    // The product is truncated as well, with the same floor of 1: 10 x 0.25 is 2.5 and gives 2, 2
    // x 0.25 is 0.5 and gives 1, and a factor of 0 still gives 1.
    for (const Gain& c : {Gain{10, 0.25f, 2}, Gain{2, 0.25f, 1}, Gain{7, 0.0f, 1}, Gain{300, 1.0f, 300}})
        EXPECT_EQ(CQVGuiCreateItem::BreakdownGain(c.value, c.factor), c.gain) << c.value << " x " << c.factor;
    struct Limit {
        int level;
        int64_t make, breakdown;
    };
    // The make limit follows 50 x level in the rows from 3 up, so 9 gives 450, while the breakdown
    // limit stops at 250. Level -1 splits the two: making gets the lowest limit, 50, and breaking
    // down gets the full 250.
    for (const Limit& c : {Limit{-1, 50, 250}, Limit{3, 150, 150}, Limit{4, 200, 200}, Limit{5, 250, 250},
                           Limit{9, 450, 250}}) {
        EXPECT_EQ(CQVGuiCreateItem::MakeLimit(c.level), c.make) << c.level;
        EXPECT_EQ(CQVGuiCreateItem::BreakdownLimit(c.level), c.breakdown) << c.level;
    }
    EXPECT_LT(CQVGuiCreateItem::MakeLimit(3), 200) << "level 3 asks before making an item worth 200";
    struct Band {
        int goodEvil, band;
    };
    // The values sit on both sides of each edge: 40 is the last of band 3, 41 to 59 is band 1, and
    // 60 starts band 2.
    for (const Band& c : {Band{0, 3}, Band{40, 3}, Band{41, 1}, Band{59, 1}, Band{60, 2}, Band{100, 2}})
        EXPECT_EQ(CQVGuiCreateItem::AlignmentBand(c.goodEvil), c.band) << c.goodEvil;
}

// Recipes 8 ranks above the player's are listed, 9 are not; the category,
// level and alignment band filter; a row with an empty number ends the scan.
TEST(CraftingRules, RecipeListing) {
    const std::string text = qeltest::WriteTwoDAText(
        qeltest::NumberedTable({"group", "skill", "level", "align", "base_skill", "label"},
                               {{"4", "10", "0", "0", "1", "eight_above"},
                                {"4", "11", "0", "0", "1", "nine_above"},
                                {"3", "0", "0", "0", "1", "other_group"},
                                {"4", "0", "6", "0", "1", "level_six"},
                                {"4", "0", "5", "2", "1", "light_path"},
                                {"4", "0", "0", "3", "1", "dark_path"},
                                {"4", "0", "0", "", "1", "empty_align"},
                                {"4", "0", "0", "0", "1", "after_the_end"}}));
    C2DA table;
    ASSERT_TRUE(table.Load2DArrayFromMemory(text.data(), static_cast<uint32_t>(text.size())));
    CQVGuiCreateItem::RecipeContext context;
    // The filter is matched against "group". Level 5 admits the row that needs 5 but not the one
    // that needs 6, and band 2 admits alignments 0 and 2 but not 3.
    context.filter = 4;
    context.level = 5;
    context.band = 2;
    // Skill 1, which every workbench row names, has rank 2, so a requirement of 10 is exactly 8
    // above and passes while 11 is 9 above and fails. The lab rows name skill 0, whose rank is 0.
    context.rank = [](int skill) { return skill == 1 ? 2 : 0; };
    std::vector<int> rows;
    // The return value is not the number of rows: this call returns 0 although two rows are
    // listed.
    EXPECT_EQ(CQVGuiCreateItem::ListRecipes(table, CQVGuiCreateItem::kWorkbench, context, &rows), 0);
    // Row 0 passes at the edge of the rank rule, row 4 at the edge of the level rule. Row 7 would
    // pass every filter, but the empty "align" in row 6 has already ended the scan.
    EXPECT_EQ(rows, (std::vector<int>{0, 4}));

    // The lab's table has no level or alignment and lists by "skillLevel".
    const std::string lab = qeltest::WriteTwoDAText(
        qeltest::NumberedTable({"group", "skillLevel", "base_skill", "label"},
                               {{"0", "8", "0", "kit"}, {"0", "9", "0", "pack"}, {"1", "0", "0", "stim"}}));
    C2DA chemicals;
    ASSERT_TRUE(chemicals.Load2DArrayFromMemory(lab.data(), static_cast<uint32_t>(lab.size())));
    // The level and band from the workbench stay set, yet exclude nothing here because the table
    // lacks those columns. With rank 0, "kit" at 8 is listed, "pack" at 9 is not, and "stim"
    // belongs to group 1.
    context.filter = 0;
    // Without this, the check below would depend on whether ListRecipes empties the vector itself,
    // since rows 0 and 4 are still in it.
    rows.clear();
    EXPECT_EQ(CQVGuiCreateItem::ListRecipes(chemicals, CQVGuiCreateItem::kLabStation, context, &rows), 1);
    EXPECT_EQ(rows, (std::vector<int>{0}));
}

// Both screens find every control in the demo layouts and open in creation
// mode; without a server their lists are empty.
TEST(CraftingLayouts, EveryControlIsBound) {
    g_nScreenWidth = 800;
    g_nScreenHeight = 600;
    qeltest::GuiRecordingLayer layer;
    qeltest::GuiLayoutSource source;
    // The layouts have to be in the source before the screens are constructed: the tags are
    // checked below before AddPanel is called, so binding must already have happened by then.
    for (const char* name : {"component_p", "chemical_p"})
        ASSERT_TRUE(source.Put(name, demodata::DemoGuiLayoutBytes(name)));
    CQVGuiManager manager;
    manager.SetSize(800, 600);
    CQVGuiCreateItem bench(&manager, CQVGuiCreateItem::kNoObject, nullptr);
    CQVGuiCreateMedicalItem lab(&manager);
    // The cast gives both elements one pointer type, which the braced list needs for its own type
    // to be deduced.
    for (CQVGuiCreateItem* screen : {&bench, static_cast<CQVGuiCreateItem*>(&lab)}) {
        // The workbench has one filter more than the lab, so filters - 1 below picks index 4 for
        // the bench and 3 for the lab.
        const int filters = screen == &bench ? 5 : 4;
        std::vector<const CQVGuiControl*> controls = {&screen->m_cShopList,
                                                      &screen->m_cInventoryList,
                                                      &screen->m_cCredits,
                                                      &screen->m_cCreditsValue,
                                                      &screen->m_cAccept,
                                                      &screen->m_cCancel,
                                                      &screen->m_cExamine,
                                                      &screen->m_aBars[2],
                                                      &screen->m_cTitle,
                                                      &screen->m_cTitle2,
                                                      &screen->m_cRelatedSkill,
                                                      &screen->m_cDescriptionList,
                                                      &screen->m_cCost,
                                                      &screen->m_cCostValue,
                                                      &screen->m_cDescriptionInvList,
                                                      &screen->m_cStock,
                                                      &screen->m_cStockValue,
                                                      &screen->m_cRanalog,
                                                      &screen->m_aCreateFilters[filters - 1]};
        if (screen == &bench)
            controls.push_back(&bench.m_aBreakFilters[4]);
        // A control that was not found in the layout has an empty tag, so its first character is
        // enough to tell.
        for (const CQVGuiControl* c : controls)
            EXPECT_NE(c->GetTag().CStr()[0], '\0')
                << "a control went unfound in " << (filters == 5 ? "component_p" : "chemical_p");
        manager.AddPanel(screen, CQVGuiManager::kAddModal, 0);
        EXPECT_TRUE(screen->IsCreationMode());
        EXPECT_FALSE(screen->m_cInventoryList.IsVisible());
        // This event takes the screen out of creation mode, and the inventory list that was hidden
        // until now appears. It holds no rows because no server is there to supply items.
        screen->HandleInputEvent(41, 1);
        EXPECT_FALSE(screen->IsCreationMode());
        EXPECT_TRUE(screen->m_cInventoryList.IsVisible());
        EXPECT_EQ(screen->m_cInventoryList.GetNumControls(), 0);
        // The screens are declared after the manager and so are destroyed before it. Removing each
        // one keeps the manager from holding a pointer to a dead panel, and lets the lab open
        // without the bench beneath it.
        manager.RemovePanel(screen);
    }
}

// The lab station's Cancel button carries its pad glyph from construction
// and keeps its layout caption: opening the screen adds no second glyph.
TEST(CraftingLayouts, LabCancelKeepsOneGlyph) {
    g_nScreenWidth = 800;
    g_nScreenHeight = 600;
    qeltest::GuiRecordingLayer layer;
    qeltest::GuiLayoutSource source;
    ASSERT_TRUE(source.Put("chemical_p", demodata::DemoGuiLayoutBytes("chemical_p")));
    CQVGuiManager manager;
    manager.SetSize(800, 600);
    CQVGuiCreateMedicalItem lab(&manager);
    // Copied between construction and AddPanel, so the comparison after opening shows whether
    // opening changed the caption.
    const std::string built = lab.m_cCancel.GetText().CStr();
    ASSERT_GE(built.size(), 2u);
    EXPECT_EQ(built[0], OrvekButtonGlyph('b'));
    // The size check above makes this read valid: for a text of exactly two characters, index 2 is
    // the terminating null, which std::string allows to be read.
    EXPECT_NE(built[2], OrvekButtonGlyph('b'));
    manager.AddPanel(&lab, CQVGuiManager::kAddModal, 0);
    // The right side is a std::string, so this compares the characters and not two pointers.
    EXPECT_EQ(lab.m_cCancel.GetText().CStr(), built);
    manager.RemovePanel(&lab);
}

// The racing vehicle's screen binds its layout; three slots are used, the
// other three stay hidden; its slot table names the groups.
TEST(CraftingLayouts, RacingVehicleScreenBindsItsLayout) {
    g_nScreenWidth = 800;
    g_nScreenHeight = 600;
    qeltest::GuiRecordingLayer layer;
    qeltest::GuiLayoutSource source;
    ASSERT_TRUE(source.Put("skimmerup_p", demodata::DemoGuiLayoutBytes("skimmerup_p")));
    CQVGuiManager manager;
    manager.SetSize(800, 600);
    CQVGuiSkimmerUpgrade screen(&manager);
    for (const CQVGuiControl* c : {static_cast<const CQVGuiControl*>(&screen.m_cTitle),
                                   static_cast<const CQVGuiControl*>(&screen.m_cItems),
                                   static_cast<const CQVGuiControl*>(&screen.m_cDesc),
                                   static_cast<const CQVGuiControl*>(&screen.m_cDescHidden),
                                   static_cast<const CQVGuiControl*>(&screen.m_c3DModel),
                                   static_cast<const CQVGuiControl*>(&screen.m_cAAction),
                                   static_cast<const CQVGuiControl*>(&screen.m_cRanalogGlz),
                                   static_cast<const CQVGuiControl*>(&screen.m_cAssemble),
                                   static_cast<const CQVGuiControl*>(&screen.m_cBack),
                                   static_cast<const CQVGuiControl*>(&screen.m_aSlotLabels[5]),
                                   static_cast<const CQVGuiControl*>(&screen.m_aSlotButtons[5])})
        EXPECT_NE(c->GetTag().CStr()[0], '\0') << "a control went unfound in skimmerup_p";
    manager.AddPanel(&screen, CQVGuiManager::kAddModal, 0);
    // Slots 0 to 2 are visible and name their own index as group; slots 3 to 5 are hidden and
    // carry -1. The buttons and the table must agree on this split.
    for (int i = 0; i < CQVGuiSkimmerUpgrade::kSlots; ++i) {
        EXPECT_EQ(screen.m_aSlotButtons[i].IsVisible(), i < 3) << i;
        EXPECT_EQ(CQVGuiSkimmerUpgrade::SKIMMER_SLOT_INFO[i].group, i < 3 ? i : -1) << i;
    }
    // Checked after AddPanel, so these are the states of the opened screen and not merely of the
    // constructed one.
    EXPECT_FALSE(screen.m_cItems.IsVisible());
    EXPECT_FALSE(screen.m_c3DModelGlz.IsVisible());
    manager.RemovePanel(&screen);
}

}  // namespace
