// The bark bubble: one text label at the top left of the screen, clear of
// the HUD's menu bar at the right (from x 482) and of the target's band
// below, and the area-transition prompt below it: a text background, the
// destination and an icon.
#include "DemoGuiScreens.h"
#include "LayoutWriter.h"

namespace demodata {

std::string WriteBarkBubbleLayout() {
    return qeltest::GuiLayoutBytes({10, 2, 460, 36}, [](CResGFF& gff, CResStruct& top, CResList& controls) {
        qeltest::WriteGuiBorder(gff, top, "BORDER", "", "uibit_brdr_16bct", "status_bark", 0, 2);
        CResStruct c;
        qeltest::AddGuiControl(gff, controls, &c, "LBL_BARKTEXT", 0, {5, 3, 450, 30});
        qeltest::WriteGuiText(gff, c, "dialogfont16x16", "", 0xFFFFFFFF, 18);
    });
}

std::string WriteAreaTransitionLayout() {
    return qeltest::GuiLayoutBytes({200, 60, 400, 82}, [](CResGFF& gff, CResStruct&, CResList& controls) {
        CResStruct c;
        qeltest::AddGuiControl(gff, controls, &c, "LBL_TEXTBG", 0, {0, 0, 400, 32});
        qeltest::WriteGuiBorder(gff, c, "BORDER", "", "uibit_brdr_16bct", "status_transbg", 0, 2);
        qeltest::AddGuiControl(gff, controls, &c, "LBL_ICON", 1, {175, 27, 50, 50});
        qeltest::WriteGuiBorder(gff, c, "BORDER", "", "", "status_transicon", 2);
        qeltest::AddGuiControl(gff, controls, &c, "LBL_DESCRIPTION", 2, {26, 6, 348, 20});
        qeltest::WriteGuiText(gff, c, "fnt_d16x16", "", 0xFFFFFFFF, 18);
    });
}

}  // namespace demodata
