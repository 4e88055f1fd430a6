// The store screen ("store_p"): the goods and the customer's lists in one
// place (one shows at a time), the description, price, stock, on-hand and
// credit labels, the three buttons, four filter buttons and the bars.
#include <string>

#include "DemoGuiScreens.h"
#include "LayoutItemRows.h"

namespace demodata {

std::string WriteStoreLayout() {
    return qeltest::GuiLayoutBytes({0, 0, 800, 600}, [](CResGFF& gff, CResStruct&, CResList& controls) {
        int id = 0;
        ItemScreenLabel(gff, controls, "LBL_BUYSELL", id++, {300, 40, 200, 24}, "");
        ItemScreenList(gff, controls, "LB_SHOPITEMS", id++, {60, 120, 400, 360}, 6, 36);
        ItemScreenList(gff, controls, "LB_INVITEMS", id++, {60, 120, 400, 360}, 6, 36);
        ItemScreenLabel(gff, controls, "LBL_CREDITS", id++, {60, 540, 100, 24}, "Credits:");
        ItemScreenLabel(gff, controls, "LBL_CREDITS_VALUE", id++, {160, 540, 120, 24}, "");
        ItemScreenList(gff, controls, "LB_DESCRIPTION", id++, {480, 220, 260, 260}, 4, 20);
        ItemScreenLabel(gff, controls, "LBL_COST", id++, {480, 120, 120, 24}, "");
        ItemScreenLabel(gff, controls, "LBL_COST_VALUE", id++, {620, 120, 120, 24}, "");
        ItemScreenLabel(gff, controls, "LBL_STOCK", id++, {480, 150, 120, 24}, "Stock:");
        ItemScreenLabel(gff, controls, "LBL_STOCK_VALUE", id++, {620, 150, 120, 24}, "");
        ItemScreenButton(gff, controls, "BTN_Cancel", id++, {620, 540, 120, 32}, "Back");
        ItemScreenButton(gff, controls, "BTN_Examine", id++, {340, 540, 120, 32}, "");
        ItemScreenButton(gff, controls, "BTN_Accept", id++, {480, 540, 120, 32}, "");
        ItemScreenBars(gff, controls, id, 5);
        ItemScreenLabel(gff, controls, "LBL_FILTER", id++, {60, 84, 70, 20}, "Filter:");
        ItemScreenLabel(gff, controls, "LBL_ONHAND", id++, {480, 180, 120, 24}, "On hand:");
        ItemScreenLabel(gff, controls, "LBL_ONHAND_VALUE", id++, {620, 180, 120, 24}, "");
        const char* const filters[4][2] = {
            {"BTN_ALL", "All"}, {"BTN_WEAPONS", "Arms"}, {"BTN_ARMOR", "Armour"}, {"BTN_MISC", "Misc"}};
        for (int i = 0; i < 4; ++i)
            ItemScreenButton(gff, controls, filters[i][0], id++, {135 + i * 86, 80, 82, 28}, filters[i][1]);
    });
}

}  // namespace demodata
