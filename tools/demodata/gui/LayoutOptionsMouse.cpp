// The mouse options: the sensitivity slider with its label, the reverse
// buttons check box, the description box, Back and Default.
#include "DemoGuiScreens.h"
#include "LayoutOptionsParts.h"
#include "LayoutParts.h"

namespace demodata {

std::string WriteOptionsMouseLayout() {
    return qeltest::GuiLayoutBytes({0, 0, 800, 600}, [](CResGFF& gff, CResStruct&, CResList& controls) {
        int id = 0;
        OptionsSlider(gff, controls, "SLI_MOUSESEN", id, {60, 160, 300, 24}, 100, -1, id + 2);
        ++id;
        DemoLabel(gff, controls, "LBL_MOUSESEN", id++, {60, 120, 300, 30}, "Mouse sensitivity");
        OptionsCheckbox(gff, controls, "CB_REVBUTTONS", id, {60, 220, 300, 40}, "Reverse mouse buttons", 0,
                        -1);
        ++id;
        OptionsTitle(gff, controls, "LBL_TITLE", id++, "Mouse");
        OptionsDescription(gff, controls, "LB_DESC", id++, {420, 120, 340, 300});
        OptionsButton(gff, controls, "BTN_BACK", id++, {60, 520, 160, 36}, "Back", -1, -1);
        OptionsButton(gff, controls, "BTN_DEFAULT", id++, {600, 520, 120, 36}, "Default", -1, -1);
        DemoFrameBars(gff, controls, id, 4);
    });
}

}  // namespace demodata
