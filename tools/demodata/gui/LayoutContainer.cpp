// The container screen ("container_p"): title, captions, the item list and
// the accept, switch and cancel buttons, on the message boxes' dark panel
// (it opens over the area, whose floor would otherwise show through behind
// the title and the captions).
#include <string>

#include "DemoGuiScreens.h"
#include "LayoutParts.h"

namespace demodata {

std::string WriteContainerLayout() {
    return qeltest::GuiLayoutBytes({200, 120, 400, 360}, [](CResGFF& gff, CResStruct& top, CResList& controls) {
        DemoTintedBorder(gff, top, "BORDER", "", "uibit_brdr_16bct", "pnl_message", 0, 2, kDemoBoxColour);
        int id = 0;
        DemoLabel(gff, controls, "LBL_MESSAGE", id++, {20, 10, 360, 24}, "");
        DemoLabel(gff, controls, "LBL_BUTTON", id++, {20, 40, 10, 10}, "");
        DemoLabel(gff, controls, "LBL_OK", id++, {20, 300, 80, 20}, "");
        DemoLabel(gff, controls, "LBL_B", id++, {110, 300, 20, 20}, "");
        DemoLabel(gff, controls, "LBL_CANCEL", id++, {140, 300, 80, 20}, "");
        DemoLabel(gff, controls, "LBL_X", id++, {230, 300, 20, 20}, "");
        DemoScrollList(gff, controls, "LB_ITEMS", id++, {20, 40, 360, 200}, 6, 36);
        // The middle button is wide enough for "Switch to Give" and
        // "Switch to Take".
        DemoButton(gff, controls, "BTN_OK", id++, {20, 250, 94, 30}, "OK");
        DemoButton(gff, controls, "BTN_CANCEL", id++, {286, 250, 94, 30}, "Cancel");
        DemoButton(gff, controls, "BTN_GIVEITEMS", id++, {120, 250, 160, 30}, "Give");
    });
}

}  // namespace demodata
