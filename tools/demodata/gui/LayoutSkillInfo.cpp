// The skill information pop-up: a message over a list of skill, feat or
// power rows and an OK button.
#include "DemoGuiScreens.h"
#include "LayoutParts.h"
#include "LayoutWriter.h"

namespace demodata {

std::string WriteSkillInfoLayout() {
    return qeltest::GuiLayoutBytes({200, 100, 400, 400}, [](CResGFF& gff, CResStruct& top, CResList& controls) {
        // An opaque plate with a frame: the screen under the pop-up does
        // not show through.
        qeltest::WriteGuiBorder(gff, top, "BORDER", "uibit_brdr_16bct", "uibit_brdr_16bet", "uibit_fill_2bt", 2, 4);
        int id = 0;
        DemoLabel(gff, controls, "LBL_MESSAGE", id++, {20, 16, 360, 48}, "");
        DemoScrollList(gff, controls, "LB_SKILLS", id++, {20, 72, 360, 260}, 5, 42);
        DemoButton(gff, controls, "BTN_OK", id++, {140, 350, 120, 32}, "OK");
    });
}

}  // namespace demodata
