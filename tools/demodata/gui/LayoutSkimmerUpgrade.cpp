// The racing vehicle's upgrade screen ("skimmerup_p"): six slot labels and
// buttons (three used), the part list, the description, the slot name and
// property, the controller hints, Assemble and Back, and the views and
// labels of the other layout that the screen keeps hidden.
#include <cstdio>
#include <string>

#include "DemoGuiScreens.h"
#include "LayoutParts.h"

namespace demodata {

std::string WriteSkimmerUpgradeLayout() {
    return qeltest::GuiLayoutBytes({0, 0, 800, 600}, [](CResGFF& gff, CResStruct&, CResList& controls) {
        int id = 0;
        DemoLabel(gff, controls, "LBL_TITLE", id++, {40, 20, 720, 28}, "Racing vehicle");
        DemoScrollList(gff, controls, "LB_ITEMS", id++, {40, 90, 420, 400}, 6, 36);
        // The description's backgrounds come before it, which draws over them.
        DemoLabel(gff, controls, "LBL_DESCBG", id++, {476, 296, 288, 208}, nullptr, "uibit_fill_2bt");
        DemoLabel(gff, controls, "LBL_DESCBG_GLZ", id++, {476, 296, 288, 208}, nullptr, "uibit_fill_2bt");
        DemoScrollList(gff, controls, "LB_DESC", id++, {480, 300, 280, 200}, 4, 20);
        for (const char* view : {"3D_MODEL", "3D_MODEL_GLZ"}) {
            CResStruct c;
            qeltest::AddGuiControl(gff, controls, &c, view, id++, {480, 90, 280, 200});
        }
        DemoLabel(gff, controls, "LBL_RANALOG_GLZ", id++, {740, 504, 20, 20}, nullptr, "uibit_brdr_16bet");
        DemoLabel(gff, controls, "LBL_SLOTNAME", id++, {40, 420, 420, 24}, "");
        DemoLabel(gff, controls, "LBL_PROPERTY", id++, {40, 450, 420, 40}, "");
        DemoLabel(gff, controls, "LBL_UPGRADES", id++, {40, 60, 200, 24}, "");
        DemoLabel(gff, controls, "LBL_UPGRADE_COUNT", id++, {240, 60, 60, 24}, "");
        DemoLabel(gff, controls, "LBL_A", id++, {40, 500, 24, 24}, "A");
        DemoLabel(gff, controls, "LBL_B", id++, {240, 500, 24, 24}, "B");
        DemoLabel(gff, controls, "LBL_BACK", id++, {270, 500, 100, 24}, "Back");
        DemoLabel(gff, controls, "LBL_A_ACTION", id++, {70, 500, 160, 24}, "");
        DemoLabel(gff, controls, "LBL_RANALOG", id++, {740, 504, 20, 20}, nullptr, "uibit_brdr_16bet");
        DemoButton(gff, controls, "BTN_ASSEMBLE", id++, {460, 540, 150, 32}, "Assemble");
        DemoButton(gff, controls, "BTN_BACK", id++, {620, 540, 140, 32}, "Back");
        char tag[24];
        for (int d = 1; d <= 6; ++d) {
            std::snprintf(tag, sizeof tag, "LBL_UPGRADE3%d", d);
            DemoLabel(gff, controls, tag, id++, {60 + ((d - 1) % 3) * 130, 120 + ((d - 1) / 3) * 120, 96, 96},
                      nullptr, "uibit_fill_2bt");
            std::snprintf(tag, sizeof tag, "BTN_UPGRADE3%d", d);
            DemoButton(gff, controls, tag, id++,
                       {56 + ((d - 1) % 3) * 130, 116 + ((d - 1) / 3) * 120, 104, 104}, "");
        }
    });
}

}  // namespace demodata
