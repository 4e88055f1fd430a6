// The pause indicator: a reason line, a press line below it and the
// invisible unpause button over both, on a dark fill of their own: the
// game sets the notice at the right edge below the screen buttons, over
// the minimap's frame and whatever the view shows.
#include "DemoGuiScreens.h"
#include "LayoutWriter.h"

namespace demodata {

std::string WritePauseLayout() {
    return qeltest::GuiLayoutBytes({560, 60, 220, 60}, [](CResGFF& gff, CResStruct& top, CResList& controls) {
        qeltest::WriteGuiBorder(gff, top, "BORDER", "", "", "uibit_fill_2bt", 2);
        CResStruct c;
        qeltest::AddGuiControl(gff, controls, &c, "LBL_PAUSEREASON", 0, {10, 6, 200, 16});
        qeltest::WriteGuiText(gff, c, "fnt_d16x16", "", 1508, 18);
        qeltest::AddGuiControl(gff, controls, &c, "LBL_PRESS", 1, {10, 26, 200, 16});
        qeltest::WriteGuiText(gff, c, "fnt_d16x16", "Press <CUSTOM0> to resume", 0xFFFFFFFF, 18);
        qeltest::AddGuiControl(gff, controls, &c, "BTN_UNPAUSE", 2, {10, 6, 200, 48});
        qeltest::WriteGuiMoveTo(gff, c, -1, -1, -1, -1);
    });
}

}  // namespace demodata
