// The ability score screen of character creation and level-up: six rows
// (points button, name, minus, plus, modifier), the pool and price
// captions, the description list, the portrait and three buttons.
#include "DemoGuiScreens.h"
#include "LayoutParts.h"
#include "LayoutWriter.h"

namespace demodata {

// Numbers its controls with one running id in the order they are written: the eleven fixed
// controls take 0 to 10 and the six rows of five take 11 to 40. A control inserted early shifts
// the id of each one after it.
std::string WriteAbilityScoresLayout() {
    return qeltest::GuiLayoutBytes({0, 0, 800, 600}, [](CResGFF& gff, CResStruct&, CResList& controls) {
        int id = 0;
        DemoLabel(gff, controls, "MAIN_TITLE_LBL", id++, {250, 20, 300, 28}, "Abilities");
        DemoLabel(gff, controls, "SUB_TITLE_LBL", id++, {250, 50, 300, 20}, "Spend your points");
        // Written before the two captions and two values it holds, so that they draw over it; its
        // rectangle runs from y 90 to 150 and theirs end at 142.
        DemoLabel(gff, controls, "REMAINING_BOX_LBL", id++, {440, 90, 310, 60}, nullptr, "uibit_fill_2bt");
        DemoLabel(gff, controls, "SELECTIONS_REMAINING_LBL", id++, {450, 96, 200, 20}, "Points left");
        DemoLabel(gff, controls, "REMAINING_SELECTIONS_LBL", id++, {660, 96, 80, 20}, "");
        DemoLabel(gff, controls, "COST_LBL", id++, {450, 122, 200, 20}, "Cost");
        DemoLabel(gff, controls, "COST_POINTS_LBL", id++, {660, 122, 80, 20}, "");
        DemoScrollList(gff, controls, "LB_DESC", id++, {440, 170, 310, 300}, 4, 20);
        DemoButton(gff, controls, "BTN_ACCEPT", id++, {600, 540, 150, 32}, "Accept");
        DemoButton(gff, controls, "BTN_RECOMMENDED", id++, {420, 540, 170, 32}, "Recommended");
        DemoButton(gff, controls, "BTN_BACK", id++, {50, 540, 150, 32}, "Back");
        // Read by the same index as the prefixes below, so both arrays must keep one order, with
        // Wisdom ahead of Intelligence.
        const char* const names[6] = {"Strength", "Dexterity",    "Constitution",
                                      "Wisdom",   "Intelligence", "Charisma"};
        const char* const prefixes[6] = {"STR", "DEX", "CON", "WIS", "INT", "CHA"};
        for (int r = 0; r < 6; ++r) {
            // Row tops run from 100 to 400 in steps of 60. The last row ends at 432, clear of the
            // buttons at 540.
            const int top = 100 + r * 60;
            const std::string p = prefixes[r];
            DemoLabel(gff, controls, (p + "_LBL").c_str(), id++, {50, top, 160, 32}, names[r]);
            DemoButton(gff, controls, (p + "_MINUS_BTN").c_str(), id++, {220, top, 40, 32}, "-");
            DemoButton(gff, controls, (p + "_POINTS_BTN").c_str(), id++, {270, top, 60, 32}, "8");
            DemoButton(gff, controls, (p + "_PLUS_BTN").c_str(), id++, {340, top, 40, 32}, "+");
            // Here the prefix ends the tag, as in "LBL_BONUS_STR", where the row's other tags
            // begin with it. The label ends at x 430, 10 short of the description list.
            DemoLabel(gff, controls, ("LBL_BONUS_" + p).c_str(), id++, {390, top, 40, 32}, "");
        }
        DemoFrameBars(gff, controls, id, 4);
        DemoLabel(gff, controls, "LBL_PORTRAIT", id++, {50, 20, 64, 64}, nullptr, "uibit_fill_2bt");
    });
}

}  // namespace demodata
