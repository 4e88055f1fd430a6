// The developer menus' panel: a list of option buttons and the build line.
#include "DemoGuiScreens.h"
#include "LayoutParts.h"
#include "LayoutWriter.h"

namespace demodata {

std::string WriteDebugMenuLayout() {
    return qeltest::GuiLayoutBytes({200, 100, 400, 400}, [](CResGFF& gff, CResStruct&, CResList& controls) {
        DemoScrollList(gff, controls, "LB_OPTIONS", 0, {10, 10, 380, 340}, 6, 24);
        DemoLabel(gff, controls, "LBL_BUILD", 1, {10, 360, 380, 24}, "");
    });
}

}  // namespace demodata
