// The container screen ("container_p"): the title with the view's caption,
// the item list and the accept, switch and cancel buttons, on the message
// boxes' dark panel (it opens over the area, whose floor would otherwise
// show through behind the title).
#include <string>

#include "DemoGuiScreens.h"
#include "LayoutParts.h"

namespace demodata {

std::string WriteContainerLayout() {
    return qeltest::GuiLayoutBytes({200, 120, 400, 360}, [](CResGFF& gff, CResStruct& top, CResList& controls) {
        DemoTintedBorder(gff, top, "BORDER", "", "uibit_brdr_16bct", "pnl_message", 0, 2, kDemoBoxColour);
        int id = 0;
        // The title, and at its right the accept caption the screen gives
        // the view it is in ("Take", "Give"): it reads as the view's name
        // (the controller hints beside it stay empty).
        DemoLabel(gff, controls, "LBL_MESSAGE", id++, {20, 10, 270, 24}, "");
        DemoLabel(gff, controls, "LBL_BUTTON", id++, {20, 50, 10, 10}, "");
        DemoLabel(gff, controls, "LBL_OK", id++, {300, 10, 80, 24}, "");
        DemoLabel(gff, controls, "LBL_B", id++, {110, 334, 20, 20}, "");
        DemoLabel(gff, controls, "LBL_CANCEL", id++, {140, 334, 80, 20}, "");
        DemoLabel(gff, controls, "LBL_X", id++, {230, 334, 20, 20}, "");
        // The list keeps clear of the title line, which is no heading of
        // its rows.
        DemoScrollList(gff, controls, "LB_ITEMS", id++, {20, 80, 360, 200}, 6, 36);
        // The middle button is wide enough for "Switch to Give" and
        // "Switch to Take".
        DemoButton(gff, controls, "BTN_OK", id++, {20, 296, 94, 30}, "OK");
        DemoButton(gff, controls, "BTN_CANCEL", id++, {286, 296, 94, 30}, "Cancel");
        DemoButton(gff, controls, "BTN_GIVEITEMS", id++, {120, 296, 160, 30}, "Give");
    });
}

}  // namespace demodata
