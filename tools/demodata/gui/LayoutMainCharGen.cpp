// The character generation screen: the candidate's 3D view and portrait on
// the left, its name, class, six scores, saves, vitality and defence on the
// right.
#include "DemoGuiScreens.h"
#include "LayoutWriter.h"

namespace demodata {

namespace {

struct CharGenControl {
    const char* tag;
    qeltest::GuiRect rect;
    const char* text;
    // 0: no border; 1: the panel fill; 2: a frame.
    int border;
};

// The statistics panel ends at 372, so that the path panels below it
// (quickpnl_p, qorcpnl_p, custpnl_p, from 376 down) never cover it.
const CharGenControl kCharGenControls[] = {
    {"MAIN_TITLE_LBL", {20, 10, 760, 24}, "Character Generation", 0},
    {"LBL_STATSBACK", {420, 60, 360, 312}, "", 1},
    {"LBL_STATSBORDER", {420, 60, 360, 312}, "", 2},
    {"LBL_PORTBORDER", {20, 60, 100, 120}, "", 2},
    {"PORTRAIT_LBL", {24, 64, 92, 112}, "", 0},
    {"MODEL_LBL", {130, 60, 280, 420}, "", 0},
    {"LBL_NAME", {440, 68, 320, 20}, "", 0},
    {"LBL_CLASS", {440, 90, 320, 20}, "", 0},
    {"LBL_BAR1", {440, 114, 320, 4}, "", 1},
    {"STR_LBL", {440, 124, 120, 20}, "Strength", 0},
    {"DEX_LBL", {440, 146, 120, 20}, "Dexterity", 0},
    {"CON_LBL", {440, 168, 120, 20}, "Constitution", 0},
    {"INT_LBL", {440, 190, 120, 20}, "Intelligence", 0},
    {"WIS_LBL", {440, 212, 120, 20}, "Wisdom", 0},
    {"CHA_LBL", {440, 234, 120, 20}, "Charisma", 0},
    {"STR_AB_LBL", {580, 124, 48, 20}, "", 0},
    {"DEX_AB_LBL", {580, 146, 48, 20}, "", 0},
    {"CON_AB_LBL", {580, 168, 48, 20}, "", 0},
    {"INT_AB_LBL", {580, 190, 48, 20}, "", 0},
    {"WIS_AB_LBL", {580, 212, 48, 20}, "", 0},
    {"CHA_AB_LBL", {580, 234, 48, 20}, "", 0},
    {"LBL_BEVEL_L", {440, 262, 100, 56}, "", 2},
    {"LBL_BEVEL_M", {550, 262, 100, 56}, "", 2},
    {"LBL_BEVEL_R", {660, 262, 100, 56}, "", 2},
    {"LBL_FORTITUDE", {444, 266, 92, 20}, "Fortitude", 0},
    {"LBL_REFLEX", {554, 266, 92, 20}, "Reflex", 0},
    {"LBL_WILL", {664, 266, 92, 20}, "Will", 0},
    {"NEW_FORT_LBL", {444, 292, 92, 20}, "", 0},
    {"NEW_REFL_LBL", {554, 292, 92, 20}, "", 0},
    {"NEW_WILL_LBL", {664, 292, 92, 20}, "", 0},
    {"LBL_VIT_NAME", {440, 324, 120, 20}, "Vitality", 0},
    {"LBL_VIT", {580, 324, 48, 20}, "", 0},
    {"LBL_DEF_NAME", {440, 346, 120, 20}, "Defence", 0},
    {"LBL_DEF", {580, 346, 48, 20}, "", 0},
    {"LBL_LEVEL_VAL", {640, 90, 120, 20}, "", 0},
};

}  // namespace

std::string WriteMainCharGenLayout() {
    return qeltest::GuiLayoutBytes({0, 0, 800, 600}, [](CResGFF& gff, CResStruct&, CResList& controls) {
        int id = 0;
        for (const CharGenControl& control : kCharGenControls) {
            CResStruct c;
            qeltest::AddGuiControl(gff, controls, &c, control.tag, id++, control.rect);
            if (control.border == 1)
                qeltest::WriteGuiBorder(gff, c, "BORDER", "", "", "uibit_fill_2bt", 2);
            else if (control.border == 2)
                qeltest::WriteGuiBorder(gff, c, "BORDER", "", "uibit_brdr_16bet", "", 0, 2);
            qeltest::WriteGuiText(gff, c, "fnt_d16x16", control.text);
        }
    });
}

}  // namespace demodata
