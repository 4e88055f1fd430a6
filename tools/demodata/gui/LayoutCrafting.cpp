// The workbench's item creation and breakdown screen ("component_p") and
// the lab station's ("chemical_p"): the recipe and carried-item lists in
// one place (one shows at a time), the component or chemical count, the
// cost, stock and related-skill labels, the descriptions, the three
// buttons, the creation filters (and the workbench's breakdown filters).
#include <string>

#include "DemoGuiScreens.h"
#include "LayoutParts.h"

namespace demodata {

namespace {

// Builds both screens from a list of creation filter tags and a count of breakdown filters. Each
// creation tag must start with the eleven characters "BTN_CREATE_", since the caption is the rest
// of the tag. The ids after the filters depend on both counts: LBL_TITLE is 20 on the workbench
// and 14 on the lab station.
std::string CraftingLayout(const char* const* createFilters, int createCount, int breakdownFilters) {
    return qeltest::GuiLayoutBytes({0, 0, 800, 600}, [=](CResGFF& gff, CResStruct&, CResList& controls) {
        int id = 0;
        DemoScrollList(gff, controls, "LB_SHOPITEMS", id++, {40, 124, 420, 360}, 6, 36);
        DemoScrollList(gff, controls, "LB_INVITEMS", id++, {40, 124, 420, 360}, 6, 36);
        DemoLabel(gff, controls, "LBL_CREDITS", id++, {40, 540, 120, 24}, "Count:");
        DemoLabel(gff, controls, "LBL_CREDITS_VALUE", id++, {160, 540, 120, 24}, "");
        DemoButton(gff, controls, "BTN_Accept", id++, {460, 540, 150, 32}, "");
        DemoButton(gff, controls, "BTN_Cancel", id++, {620, 540, 140, 32}, "Back");
        DemoButton(gff, controls, "BTN_Examine", id++, {300, 540, 150, 32}, "");
        // Skips the prefix to get the caption, so "BTN_CREATE_ARMOR" shows "ARMOR". Five buttons
        // at steps of 84 end at x 456, within the list's right edge at 460.
        for (int i = 0; i < createCount; ++i)
            DemoButton(gff, controls, createFilters[i], id++, {40 + i * 84, 84, 80, 28},
                       createFilters[i] + 11);
        const char* const breakdown[5] = {"BTN_BREAK_ALL", "BTN_BREAK_WEAPONS", "BTN_BREAK_ARMOR",
                                          "BTN_BREAK_USEABLE", "BTN_BREAK_MISC"};
        // The count may not exceed the five tags above; 0 leaves the row out. These buttons take
        // the same places as the creation filters, and their prefix is ten characters, so
        // "BTN_BREAK_ALL" shows "ALL".
        for (int i = 0; i < breakdownFilters; ++i)
            DemoButton(gff, controls, breakdown[i], id++, {40 + i * 84, 84, 80, 28}, breakdown[i] + 10);
        const char* const bars[3] = {"LBL_BAR1", "LBL_BAR2", "LBL_BAR3"};
        for (int i = 0; i < 3; ++i)
            DemoLabel(gff, controls, bars[i], id++, {40, 116 + i * 4, 720, 2}, nullptr, "uibit_brdr_16bet");
        DemoLabel(gff, controls, "LBL_TITLE", id++, {40, 20, 720, 28}, "");
        DemoLabel(gff, controls, "LBL_TITLE2", id++, {40, 50, 720, 24}, "");
        DemoLabel(gff, controls, "LBL_RELATEDSKILL", id++, {480, 124, 280, 24}, "");
        // Both description lists share one rectangle, as the two item lists do.
        DemoScrollList(gff, controls, "LB_DESCRIPTION", id++, {480, 250, 280, 240}, 4, 20);
        DemoScrollList(gff, controls, "LB_DESCRIPTIONINV", id++, {480, 250, 280, 240}, 4, 20);
        DemoLabel(gff, controls, "LBL_COST", id++, {480, 160, 140, 24}, "");
        DemoLabel(gff, controls, "LBL_COST_VALUE", id++, {630, 160, 130, 24}, "");
        DemoLabel(gff, controls, "LBL_STOCK", id++, {480, 190, 140, 24}, "Stock:");
        DemoLabel(gff, controls, "LBL_STOCK_VALUE", id++, {630, 190, 130, 24}, "");
        DemoLabel(gff, controls, "LBL_RANALOG", id++, {740, 494, 20, 20}, nullptr, "uibit_brdr_16bet");
    });
}

}  // namespace

// Passes five creation filters and all five breakdown filters, which take the ids 7 to 11 and 12
// to 16.
std::string WriteComponentLayout() {
    static const char* const filters[5] = {"BTN_CREATE_ARMOR", "BTN_CREATE_RANGED", "BTN_CREATE_MELEE",
                                           "BTN_CREATE_GLOWBLADE", "BTN_CREATE_MISC"};
    return CraftingLayout(filters, 5, 5);
}

// Passes 0 breakdown filters, so the bars follow straight after the four creation filters, from id
// 11.
std::string WriteChemicalLayout() {
    static const char* const filters[4] = {"BTN_CREATE_HEALTH", "BTN_CREATE_STIMS", "BTN_CREATE_MINES",
                                           "BTN_CREATE_GRENADES"};
    return CraftingLayout(filters, 4, 0);
}

}  // namespace demodata
