// The feedback options: the list of check boxes (its prototype a toggle
// row), the description box, Back and Default.
#include "DemoGuiScreens.h"
#include "LayoutOptionsParts.h"
#include "LayoutParts.h"

namespace demodata {

std::string WriteOptionsFeedbackLayout() {
    return qeltest::GuiLayoutBytes({0, 0, 800, 600}, [](CResGFF& gff, CResStruct&, CResList& controls) {
        int id = 0;
        DemoScrollList(gff, controls, "LB_OPTIONS", id++, {60, 120, 340, 360}, 7, 40, OptionsCheckboxBorders);
        OptionsTitle(gff, controls, "LBL_TITLE", id++, "Feedback");
        OptionsDescription(gff, controls, "LB_DESC", id++, {420, 120, 340, 300});
        OptionsButton(gff, controls, "BTN_BACK", id++, {60, 520, 160, 36}, "Back", -1, -1);
        OptionsButton(gff, controls, "BTN_DEFAULT", id++, {600, 520, 120, 36}, "Default", -1, -1);
        DemoFrameBars(gff, controls, id, 3);
    });
}

}  // namespace demodata
