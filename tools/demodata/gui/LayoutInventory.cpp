// The inventory screen ("inventory_p"): the item list, the description,
// credits, the use and exit buttons, the seven filter buttons and the bars.
#include <string>

#include "DemoGuiScreens.h"
#include "LayoutParts.h"

namespace demodata {

std::string WriteInventoryLayout() {
    return qeltest::GuiLayoutBytes({0, 0, 800, 600}, [](CResGFF& gff, CResStruct&, CResList& controls) {
        int id = 0;
        // The title under the top menu's tabs, right of its name; the filter
        // row clear of its portrait.
        DemoLabel(gff, controls, "LBL_INV", id++, {420, 52, 300, 24}, "Inventory");
        DemoLabel(gff, controls, "LBL_CREDITS", id++, {60, 540, 100, 24}, "Credits:");
        DemoLabel(gff, controls, "LBL_CREDITS_VALUE", id++, {160, 540, 120, 24}, "");
        DemoScrollList(gff, controls, "LB_ITEMS", id++, {60, 120, 400, 400}, 6, 36);
        DemoScrollList(gff, controls, "LB_DESCRIPTION", id++, {480, 120, 260, 400}, 4, 20);
        DemoButton(gff, controls, "BTN_EXIT", id++, {620, 540, 120, 32}, "Back");
        DemoButton(gff, controls, "BTN_USEITEM", id++, {480, 540, 120, 32}, "Use");
        DemoFrameBars(gff, controls, id, 6);
        DemoLabel(gff, controls, "LBL_FILTER", id++, {80, 84, 66, 20}, "Filter:");
        const char* const filters[7][2] = {{"BTN_ALL", "All"},       {"BTN_DATAPADS", "Pads"}, {"BTN_WEAPONS", "Arms"},
                                           {"BTN_ARMOR", "Armour"},  {"BTN_USEABLE", "Use"},   {"BTN_MISC", "Misc"},
                                           {"BTN_QUESTS", "Quest"}};
        for (int i = 0; i < 7; ++i)
            DemoButton(gff, controls, filters[i][0], id++, {148 + i * 85, 80, 81, 28}, filters[i][1]);
    });
}

}  // namespace demodata
