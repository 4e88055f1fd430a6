// The level-up step panel: five step rows (abilities, skills, feats,
// powers, accept), each a highlight label behind a number and a step
// button, and the back and cancel buttons, under the statistics of the
// level-up screen (its figure on the left stays in view); and the
// character sheet.
#include <cstdio>

#include "DemoGuiScreens.h"
#include "LayoutWriter.h"

namespace demodata {

namespace {

// Indexed by the row number in WriteLevelUpPanelLayout, so the order here is the order of the
// steps on screen, and the length must match that loop's five rows.
const char* const kLevelUpStepNames[5] = {"Abilities", "Skills", "Feats", "Powers", "Accept"};

// Adds a button that has only an edge frame at rest and gains a fill when highlighted. The up and
// down values are control IDs in the same layout, with -1 for no neighbour; the other two
// directions stay at -1. A neighbour may be added later, since only its number is written here.
void LevelUpButton(CResGFF& gff, const CResList& controls, const char* tag, int id, qeltest::GuiRect rect,
                   const char* text, int up, int down) {
    CResStruct c;
    qeltest::AddGuiControl(gff, controls, &c, tag, id, rect);
    qeltest::WriteGuiBorder(gff, c, "BORDER", "", "uibit_brdr_16bet", "", 0, 2);
    qeltest::WriteGuiBorder(gff, c, "HILIGHT", "", "", "uibit_fill_2bt", 2);
    qeltest::WriteGuiText(gff, c, "fnt_d16x16", text);
    qeltest::WriteGuiMoveTo(gff, c, up, -1, down, -1);
}

// A table row for WriteCharacterSheetLayout. The rectangle is left, top, width and height in the
// 800 x 600 layout.
struct SheetControl {
    const char* tag;
    qeltest::GuiRect rect;
    const char* text;
    int border;  // 0 none, 1 fill, 2 frame
};

// A row's position becomes its control ID, so inserting or moving one renumbers those after it.
// Backgrounds must precede what lies on them, as the panel draws in ID order: LBL_XP_BACK comes
// before the experience labels and LBL_MORE_BACK before LBL_MORE.
const SheetControl kSheetControls[] = {
    // Right of the top menu's name, inside the bevel.
    {"LBL_TITLE", {210, 50, 180, 24}, "Character", 0},
    {"LBL_BEVEL", {20, 40, 380, 440}, "", 2},
    {"LBL_BEVEL2", {420, 40, 360, 440}, "", 2},
    {"LBL_ADORN", {20, 486, 760, 4}, "", 1},
    {"LBL_STATSBORDER", {424, 44, 352, 432}, "", 2},
    {"LBL_3DCHAR", {24, 44, 372, 360}, "", 0},
    {"LBL_PSIMASTERY", {24, 410, 372, 20}, "", 0},
    {"LBL_LIGHT", {24, 436, 60, 20}, "Light", 0},
    {"LBL_DARK", {336, 436, 60, 20}, "Dark", 0},
    {"LBL_STRENGTH", {440, 60, 150, 20}, "Strength", 0},
    {"LBL_DEXTERITY", {440, 84, 150, 20}, "Dexterity", 0},
    {"LBL_CONSTITUTION", {440, 108, 150, 20}, "Constitution", 0},
    {"LBL_INTELLIGENCE", {440, 132, 150, 20}, "Intelligence", 0},
    {"LBL_WISDOM", {440, 156, 150, 20}, "Wisdom", 0},
    {"LBL_CHARISMA", {440, 180, 150, 20}, "Charisma", 0},
    {"LBL_STR", {600, 60, 60, 20}, "", 0},
    {"LBL_DEX", {600, 84, 60, 20}, "", 0},
    {"LBL_CON", {600, 108, 60, 20}, "", 0},
    {"LBL_INT", {600, 132, 60, 20}, "", 0},
    {"LBL_WIS", {600, 156, 60, 20}, "", 0},
    {"LBL_CHA", {600, 180, 60, 20}, "", 0},
    {"LBL_STR_MOD", {680, 60, 60, 20}, "", 0},
    {"LBL_DEX_MOD", {680, 84, 60, 20}, "", 0},
    {"LBL_CON_MOD", {680, 108, 60, 20}, "", 0},
    {"LBL_INT_MOD", {680, 132, 60, 20}, "", 0},
    {"LBL_WIS_MOD", {680, 156, 60, 20}, "", 0},
    {"LBL_CHA_MOD", {680, 180, 60, 20}, "", 0},
    {"LBL_BAR1", {440, 204, 320, 2}, "", 1},
    {"LBL_BAR2", {440, 290, 320, 2}, "", 1},
    {"LBL_BAR3", {440, 360, 320, 2}, "", 1},
    {"LBL_BAR4", {440, 430, 320, 2}, "", 1},
    {"LBL_BAR5", {20, 40, 2, 440}, "", 1},
    {"LBL_BAR6", {778, 40, 2, 440}, "", 1},
    {"LBL_VITALITY", {440, 212, 150, 20}, "Vitality", 0},
    {"LBL_VITALITY_STAT", {600, 212, 140, 20}, "", 0},
    {"LBL_DEFENSE", {440, 236, 150, 20}, "Defence", 0},
    {"LBL_DEFENSE_STAT", {600, 236, 140, 20}, "", 0},
    {"LBL_PSI", {440, 260, 150, 20}, "Psi", 0},
    {"LBL_PSI_STAT", {600, 260, 140, 20}, "", 0},
    {"LBL_FORTITUDE", {440, 298, 150, 20}, "Fortitude", 0},
    {"LBL_FORTITUDE_STAT", {600, 298, 60, 20}, "", 0},
    {"LBL_REFLEX", {440, 318, 150, 20}, "Reflex", 0},
    {"LBL_REFLEX_STAT", {600, 318, 60, 20}, "", 0},
    {"LBL_WILL", {440, 338, 150, 20}, "Will", 0},
    {"LBL_WILL_STAT", {600, 338, 60, 20}, "", 0},
    {"LBL_XP_BACK", {436, 366, 328, 60}, "", 1},
    {"LBL_EXPERIENCE", {440, 370, 150, 20}, "Experience", 0},
    {"LBL_EXPERIENCE_STAT", {600, 370, 140, 20}, "", 0},
    {"LBL_NEXT_LEVEL", {440, 396, 150, 20}, "Next level", 0},
    {"LBL_NEEDED_XP", {600, 396, 140, 20}, "", 0},
    {"LBL_MORE_BACK", {436, 436, 328, 40}, "", 1},
    {"LBL_MORE", {440, 440, 320, 20}, "", 0},
};

}  // namespace

// The IDs are computed from the row rather than counted up, because a step button names the one
// below it before that one exists. The panel starts at 374 and is 226 high, so it ends exactly at
// the bottom of a 600-pixel screen.
std::string WriteLevelUpPanelLayout() {
    // Under the statistics on the right, where character generation has its
    // path panels: clear of the figure's view, which stays in sight whole.
    return qeltest::GuiLayoutBytes({420, 374, 360, 226}, [](CResGFF& gff, CResStruct&, CResList& controls) {
        // Row r: highlight 3r, button 3r + 1, number 3r + 2; back 15, cancel 16.
        for (int r = 0; r < 5; ++r) {
            // The tops run 8, 44, 80, 116, 152; the last button, 32 high, ends at 184, just above
            // Back and Cancel at 188.
            const int top = 8 + r * 36;
            char tag[20];
            std::snprintf(tag, sizeof tag, "LBL_%d", r + 1);
            CResStruct h;
            // The lowest ID of the row keeps this behind the button and the number. Its 36 pixels
            // meet the next row's highlight without overlap: row 0 covers 6 to 42 and row 1 starts
            // at 42.
            qeltest::AddGuiControl(gff, controls, &h, tag, 3 * r, {6, top - 2, 348, 36});
            qeltest::WriteGuiBorder(gff, h, "BORDER", "", "uibit_brdr_16bet", "", 0, 2);
            qeltest::WriteGuiBorder(gff, h, "HILIGHT", "", "", "uibit_fill_2bt", 2);
            std::snprintf(tag, sizeof tag, "BTN_STEPNAME%d", r + 1);
            // Moves go from step button to step button, past the labels: row 2 leads up to 4 (row
            // 1's button) and down to 10 (row 3's). The first row has nothing above it, and the
            // last leads down to Back.
            LevelUpButton(gff, controls, tag, 3 * r + 1, {50, top, 290, 32}, kLevelUpStepNames[r],
                          r > 0 ? 3 * r - 2 : -1, r < 4 ? 3 * r + 4 : 15);
            std::snprintf(tag, sizeof tag, "LBL_NUM%d", r + 1);
            CResStruct n;
            qeltest::AddGuiControl(gff, controls, &n, tag, 3 * r + 2, {14, top, 30, 32});
            qeltest::WriteGuiText(gff, n, "fnt_d16x16", "");
        }
        // 13 is the Accept button, 3 * 4 + 1. Changing the number of rows means changing it
        // together with 15 and 16.
        LevelUpButton(gff, controls, "BTN_BACK", 15, {190, 188, 160, 32}, "Back", 13, -1);
        LevelUpButton(gff, controls, "BTN_CANCEL", 16, {10, 188, 160, 32}, "Cancel", 13, -1);
    });
}

// The 52 table rows take IDs 0 to 51; the controls added by hand follow, from 52 for BTN_3DCHAR to
// 56 for BTN_EXIT.
std::string WriteCharacterSheetLayout() {
    return qeltest::GuiLayoutBytes({0, 0, 800, 600}, [](CResGFF& gff, CResStruct&, CResList& controls) {
        int id = 0;
        for (const SheetControl& control : kSheetControls) {
            CResStruct c;
            qeltest::AddGuiControl(gff, controls, &c, control.tag, id++, control.rect);
            if (control.border == 1)
                qeltest::WriteGuiBorder(gff, c, "BORDER", "", "", "uibit_fill_2bt", 2);
            else if (control.border == 2)
                qeltest::WriteGuiBorder(gff, c, "BORDER", "", "uibit_brdr_16bet", "", 0, 2);
            qeltest::WriteGuiText(gff, c, "fnt_d16x16", control.text);
        }
        CResStruct turn;
        // Shares LBL_3DCHAR's rectangle but has no border or text, so it covers the figure's area
        // without hiding it.
        qeltest::AddGuiControl(gff, controls, &turn, "BTN_3DCHAR", id++, {24, 44, 372, 360});
        CResStruct slider;
        // Spans 90 to 330, six pixels clear of the Light and Dark labels on either side.
        qeltest::AddGuiControl(gff, controls, &slider, "SLD_ALIGN", id++, {90, 440, 240, 12});
        qeltest::WriteGuiBorder(gff, slider, "BORDER", "", "uibit_brdr_16bet", "", 0, 2);
        // Initialised left to right, so the IDs follow the buttons' order.
        const int auto_ = id++, levelUp = id++, exit = id++;
        LevelUpButton(gff, controls, "BTN_AUTO", auto_, {20, 500, 240, 32}, "Auto level", -1, -1);
        LevelUpButton(gff, controls, "BTN_LEVELUP", levelUp, {280, 500, 240, 32}, "Level up", -1, -1);
        LevelUpButton(gff, controls, "BTN_EXIT", exit, {540, 500, 240, 32}, "Exit", -1, -1);
    });
}

}  // namespace demodata
