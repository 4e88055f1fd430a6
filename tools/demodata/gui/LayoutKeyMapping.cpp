// The key-mapping screen: the three page filters, the list of actions (its
// prototype a button row wide enough for the key box), Default, Accept and
// Cancel.
#include "DemoGuiScreens.h"
#include "LayoutOptionsParts.h"
#include "LayoutParts.h"

namespace demodata {

std::string WriteKeyMappingLayout() {
    return qeltest::GuiLayoutBytes({0, 0, 800, 600}, [](CResGFF& gff, CResStruct&, CResList& controls) {
        int id = 0;
        OptionsTitle(gff, controls, "LBL_Title", id++, "Key mapping");
        OptionsButton(gff, controls, "BTN_Filter_Move", id++, {60, 70, 200, 32}, "Movement", -1, -1);
        OptionsButton(gff, controls, "BTN_Filter_Game", id++, {300, 70, 200, 32}, "Game", -1, -1);
        OptionsButton(gff, controls, "BTN_Filter_Mini", id++, {540, 70, 200, 32}, "Mini-game", -1, -1);
        DemoScrollList(gff, controls, "LST_EventList", id++, {60, 120, 680, 380}, 6, 30);
        OptionsButton(gff, controls, "BTN_Default", id++, {60, 520, 160, 36}, "Default", -1, -1);
        OptionsButton(gff, controls, "BTN_Accept", id++, {320, 520, 160, 36}, "Accept", -1, -1);
        OptionsButton(gff, controls, "BTN_Cancel", id++, {580, 520, 160, 36}, "Cancel", -1, -1);
        DemoFrameBars(gff, controls, id, 3);
    });
}

}  // namespace demodata
