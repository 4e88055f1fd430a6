// The store screen ("store_p"): the goods and the customer's lists in one
// place (one shows at a time), the description, price, stock, on-hand and
// credit labels, the three buttons, four filter buttons and the bars.
#include <string>

#include "DemoGuiScreens.h"
#include "LayoutParts.h"

namespace demodata {

// Numbers the controls in the order they are written, with the frame bars in the middle of the
// sequence. The right-hand side is a small table: captions at x 480, values at x 620, and rows at
// y 120, 150 and 180, above the description at 220.
std::string WriteStoreLayout() {
    return qeltest::GuiLayoutBytes({0, 0, 800, 600}, [](CResGFF& gff, CResStruct&, CResList& controls) {
        int id = 0;
        DemoLabel(gff, controls, "LBL_BUYSELL", id++, {300, 40, 200, 24}, "");
        DemoScrollList(gff, controls, "LB_SHOPITEMS", id++, {60, 120, 400, 360}, 6, 36);
        // This rectangle repeats the one of LB_SHOPITEMS, so moving or resizing one list means
        // changing the other as well.
        DemoScrollList(gff, controls, "LB_INVITEMS", id++, {60, 120, 400, 360}, 6, 36);
        DemoLabel(gff, controls, "LBL_CREDITS", id++, {60, 540, 100, 24}, "Credits:");
        DemoLabel(gff, controls, "LBL_CREDITS_VALUE", id++, {160, 540, 120, 24}, "");
        DemoScrollList(gff, controls, "LB_DESCRIPTION", id++, {480, 220, 260, 260}, 4, 20);
        DemoLabel(gff, controls, "LBL_COST", id++, {480, 120, 120, 24}, "");
        DemoLabel(gff, controls, "LBL_COST_VALUE", id++, {620, 120, 120, 24}, "");
        DemoLabel(gff, controls, "LBL_STOCK", id++, {480, 150, 120, 24}, "Stock:");
        DemoLabel(gff, controls, "LBL_STOCK_VALUE", id++, {620, 150, 120, 24}, "");
        DemoButton(gff, controls, "BTN_Cancel", id++, {620, 540, 120, 32}, "Back");
        DemoButton(gff, controls, "BTN_Examine", id++, {340, 540, 120, 32}, "");
        DemoButton(gff, controls, "BTN_Accept", id++, {480, 540, 120, 32}, "");
        // Thirteen controls come before the bars, so id is 13 on entry; the labels below carry on
        // from the value it has after the call.
        DemoFrameBars(gff, controls, id, 5);
        DemoLabel(gff, controls, "LBL_FILTER", id++, {60, 84, 70, 20}, "Filter:");
        DemoLabel(gff, controls, "LBL_ONHAND", id++, {480, 180, 120, 24}, "On hand:");
        DemoLabel(gff, controls, "LBL_ONHAND_VALUE", id++, {620, 180, 120, 24}, "");
        const char* const filters[4][2] = {
            {"BTN_ALL", "All"}, {"BTN_WEAPONS", "Arms"}, {"BTN_ARMOR", "Armour"}, {"BTN_MISC", "Misc"}};
        // The array order sets both the ID and the place. Buttons are 82 wide on a pitch of 86, so
        // they start at x 135, 221, 307 and 393 with 4 pixels between them, right of the filter
        // caption that ends at 130.
        for (int i = 0; i < 4; ++i)
            DemoButton(gff, controls, filters[i][0], id++, {135 + i * 86, 80, 82, 28}, filters[i][1]);
    });
}

}  // namespace demodata
