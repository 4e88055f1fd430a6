// The skill screen of character creation and level-up: eight rows (name,
// minus, points button, plus), the pool, price and class-skill captions,
// the description list and three buttons.
#include "DemoGuiScreens.h"
#include "LayoutParts.h"
#include "LayoutWriter.h"

namespace demodata {

// The lambda receives the file writer, the unnamed top struct and the control list, and appends
// controls to the list while one running id numbers them. The fixed controls take IDs 0 to 11, and
// the eight skill rows follow with four IDs each, 12 to 43. Inserting a control renumbers
// everything after it.
std::string WriteSkillScreenLayout() {
    return qeltest::GuiLayoutBytes({0, 0, 800, 600}, [](CResGFF& gff, CResStruct&, CResList& controls) {
        int id = 0;
        DemoLabel(gff, controls, "MAIN_TITLE_LBL", id++, {250, 20, 300, 28}, "Skills");
        DemoLabel(gff, controls, "SUB_TITLE_LBL", id++, {250, 50, 300, 20}, "Spend your skill points");
        // This plate spans x 440 to 750 and y 90 to 180 and is written ahead of the five captions
        // that lie on it, so it has a lower ID than they do.
        DemoLabel(gff, controls, "REMAINING_BOX_LBL", id++, {440, 90, 310, 90}, nullptr, "uibit_fill_2bt");
        DemoLabel(gff, controls, "SELECTIONS_REMAINING_LBL", id++, {450, 96, 200, 20}, "Points left");
        DemoLabel(gff, controls, "REMAINING_SELECTIONS_LBL", id++, {660, 96, 80, 20}, "");
        DemoLabel(gff, controls, "COST_LBL", id++, {450, 122, 200, 20}, "Cost");
        DemoLabel(gff, controls, "COST_POINTS_LBL", id++, {660, 122, 80, 20}, "");
        DemoLabel(gff, controls, "CLASSSKL_LBL", id++, {450, 148, 290, 20}, "");
        DemoScrollList(gff, controls, "LB_DESC", id++, {440, 200, 310, 300}, 4, 20);
        DemoButton(gff, controls, "BTN_ACCEPT", id++, {600, 540, 150, 32}, "Accept");
        DemoButton(gff, controls, "BTN_BACK", id++, {50, 540, 150, 32}, "Back");
        DemoButton(gff, controls, "BTN_RECOMMENDED", id++, {420, 540, 170, 32}, "Recommended");
        // The three arrays are parallel: index r picks the caption, the long tag stem and the
        // short tag stem of one skill, so a reordering or an added skill has to touch all three
        // and the loop's bound.
        const char* const names[8] = {"Computer Use", "Demolitions", "Stealth",  "Awareness",
                                      "Persuade",     "Repair",      "Security", "Treat Injury"};
        const char* const rows[8] = {"COMPUTER_USE", "DEMOLITIONS", "STEALTH",  "AWARENESS",
                                     "PERSUADE",     "REPAIR",      "SECURITY", "TREAT_INJURY"};
        const char* const shorts[8] = {"COM", "DEM", "STE", "AWA", "PER", "REP", "SEC", "TRE"};
        for (int r = 0; r < 8; ++r) {
            // Rows are 32 high on a pitch of 52, which leaves 20 pixels between them. Row 0 starts
            // at y 90 and row 7 at 90 + 7 * 52 = 454, ending at 486, above the bottom buttons at
            // 540.
            const int top = 90 + r * 52;
            const std::string s = shorts[r];
            DemoLabel(gff, controls, (std::string(rows[r]) + "_LBL").c_str(), id++, {50, top, 170, 32},
                      names[r]);
            // The minus and plus tags use the short stem, the name and points tags the long one:
            // for r = 7 they are TRE_MINUS_BTN and TRE_PLUS_BTN beside TREAT_INJURY_LBL and
            // TREAT_INJURY_POINTS_BTN.
            DemoButton(gff, controls, (s + "_MINUS_BTN").c_str(), id++, {230, top, 40, 32}, "-");
            DemoButton(gff, controls, (std::string(rows[r]) + "_POINTS_BTN").c_str(), id++,
                       {280, top, 60, 32}, "0");
            DemoButton(gff, controls, (s + "_PLUS_BTN").c_str(), id++, {350, top, 40, 32}, "+");
        }
        DemoFrameBars(gff, controls, id, 2);
    });
}

}  // namespace demodata
