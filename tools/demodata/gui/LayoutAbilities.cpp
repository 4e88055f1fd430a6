// The abilities screen: the ability list (ten skill rows fit), the two
// description lists in one place, the value captions and values, the
// three view buttons, the exit button and the frame bars.
#include <cstdio>

#include "DemoGuiScreens.h"
#include "LayoutParts.h"
#include "LayoutWriter.h"

namespace demodata {

std::string WriteAbilitiesLayout() {
    return qeltest::GuiLayoutBytes({0, 0, 800, 600}, [](CResGFF& gff, CResStruct&, CResList& controls) {
        int id = 0;
        // Below the top menu: the title right of its name, the view buttons
        // under the title, the lists under both; the values' background
        // before the captions and values it holds.
        DemoScrollList(gff, controls, "LB_DESC", id++, {430, 300, 320, 220}, 4, 20);
        DemoScrollList(gff, controls, "LB_ABILITY", id++, {50, 116, 360, 440}, 5, 42);
        DemoLabel(gff, controls, "LBL_INFOBG", id++, {430, 120, 320, 140}, nullptr, "uibit_fill_2bt");
        DemoLabel(gff, controls, "LBL_BONUS", id++, {440, 200, 150, 20}, "Bonus");
        DemoLabel(gff, controls, "LBL_BONUSVAL", id++, {600, 200, 100, 20}, "");
        DemoLabel(gff, controls, "LBL_SKILLRANK", id++, {440, 170, 150, 20}, "Rank");
        DemoLabel(gff, controls, "LBL_RANKVAL", id++, {600, 170, 100, 20}, "");
        DemoLabel(gff, controls, "LBL_TOTAL", id++, {440, 230, 150, 20}, "Total");
        DemoLabel(gff, controls, "LBL_TOTALVAL", id++, {600, 230, 100, 20}, "");
        DemoLabel(gff, controls, "LBL_NAME", id++, {440, 130, 300, 24}, "");
        DemoButton(gff, controls, "BTN_FEATS", id++, {430, 80, 100, 28}, "Feats");
        DemoButton(gff, controls, "BTN_POWERS", id++, {540, 80, 100, 28}, "Powers");
        DemoButton(gff, controls, "BTN_SKILLS", id++, {650, 80, 100, 28}, "Skills");
        DemoButton(gff, controls, "BTN_EXIT", id++, {630, 550, 120, 32}, "Back");
        for (int i = 1; i <= 6; ++i) {
            char tag[12];
            std::snprintf(tag, sizeof tag, "LBL_BAR%d", i);
            DemoLabel(gff, controls, tag, id++, DemoFrameBarRect(i), nullptr, "uibit_brdr_16bet");
        }
        DemoLabel(gff, controls, "LBL_FILTER", id++, {300, 84, 126, 20}, "Change view");
        DemoLabel(gff, controls, "LBL_ABILITIES", id++, {430, 50, 320, 24}, "Abilities");
        DemoScrollList(gff, controls, "LB_DESC_FEATS", id++, {430, 120, 320, 400}, 4, 20);
    });
}

}  // namespace demodata
