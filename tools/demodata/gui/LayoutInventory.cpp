// The inventory screen ("inventory_p"): the item list, the description,
// credits, the use and exit buttons, the seven filter buttons and the bars.
#include <string>

#include "DemoGuiScreens.h"
#include "LayoutItemRows.h"

namespace demodata {

std::string WriteInventoryLayout() {
    return qeltest::GuiLayoutBytes({0, 0, 800, 600}, [](CResGFF& gff, CResStruct&, CResList& controls) {
        int id = 0;
        ItemScreenLabel(gff, controls, "LBL_INV", id++, {300, 40, 200, 24}, "Inventory");
        ItemScreenLabel(gff, controls, "LBL_CREDITS", id++, {60, 540, 100, 24}, "Credits:");
        ItemScreenLabel(gff, controls, "LBL_CREDITS_VALUE", id++, {160, 540, 120, 24}, "");
        ItemScreenList(gff, controls, "LB_ITEMS", id++, {60, 120, 400, 400}, 6, 36);
        ItemScreenList(gff, controls, "LB_DESCRIPTION", id++, {480, 120, 260, 400}, 4, 20);
        ItemScreenButton(gff, controls, "BTN_EXIT", id++, {620, 540, 120, 32}, "Back");
        ItemScreenButton(gff, controls, "BTN_USEITEM", id++, {480, 540, 120, 32}, "Use");
        ItemScreenBars(gff, controls, id, 6);
        ItemScreenLabel(gff, controls, "LBL_FILTER", id++, {60, 84, 70, 20}, "Filter:");
        const char* const filters[7][2] = {{"BTN_ALL", "All"},       {"BTN_DATAPADS", "Pads"}, {"BTN_WEAPONS", "Arms"},
                                           {"BTN_ARMOR", "Armour"},  {"BTN_USEABLE", "Use"},   {"BTN_MISC", "Misc"},
                                           {"BTN_QUESTS", "Quest"}};
        for (int i = 0; i < 7; ++i)
            ItemScreenButton(gff, controls, filters[i][0], id++, {135 + i * 86, 80, 82, 28}, filters[i][1]);
    });
}

}  // namespace demodata
