// The global fade's layout "fade_p": a full-screen panel with the centred
// message label "LBL_MSG".
#include "DemoGuiScreens.h"
#include "LayoutWriter.h"

namespace demodata {

std::string WriteFadeLayout() {
    return qeltest::GuiLayoutBytes({0, 0, 800, 600}, [](CResGFF& gff, CResStruct&, CResList& controls) {
        CResStruct c;
        qeltest::AddGuiControl(gff, controls, &c, "LBL_MSG", 0, {100, 280, 600, 40});
        gff.WriteFieldINT(&c, 4, "CONTROLTYPE");
        qeltest::WriteGuiText(gff, c, "dialogfont16x16", "", 0xFFFFFFFF, 18);
    });
}

// The tool-tip panel "tooltip8x6_p": a full-screen layout whose label the
// manager sizes to the tip.
std::string WriteToolTipLayout() {
    return qeltest::GuiLayoutBytes({0, 0, 800, 600}, [](CResGFF& gff, CResStruct&, CResList& controls) {
        CResStruct c;
        qeltest::AddGuiControl(gff, controls, &c, "tooltip", 0, {0, 0, 200, 24});
        gff.WriteFieldINT(&c, 4, "CONTROLTYPE");
        qeltest::WriteGuiBorder(gff, c, "BORDER", "", "uibit_brdr_16bet", "uibit_fill_2bt", 0, 2);
        qeltest::WriteGuiText(gff, c, "dialogfont16x16", "", 0xFFFFFFFF, 10);
    });
}

}  // namespace demodata
