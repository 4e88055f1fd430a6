// The demo screen: the whole screen is its image; one text label.
#include "DemoGuiScreens.h"
#include "LayoutParts.h"
#include "LayoutWriter.h"

namespace demodata {

std::string WriteDemoScreenLayout() {
    return qeltest::GuiLayoutBytes({0, 0, 800, 600}, [](CResGFF& gff, CResStruct&, CResList& controls) {
        DemoLabel(gff, controls, "LBL_DEMOTEXT", 0, {100, 500, 600, 40}, "");
    });
}

}  // namespace demodata
