// The graphics options (brightness, the display mode's label and its
// button with its arrows, three check boxes, the advanced button), the advanced graphics
// options (three value steppers and three check boxes) and the display-mode
// list.
#include "DemoGuiScreens.h"
#include "LayoutOptionsParts.h"
#include "LayoutParts.h"

namespace demodata {

// Lays out three screens: the graphics options, the advanced options and the display-mode list.
// They are put together from the shared Options and Demo helpers, whose last two numbers for a
// button or check box are the ids reached by moving up and down. Because those links are plain
// numbers, controls in a chain need known ids, while the others can take theirs from a running
// counter. The first two screens mix both ways; the third uses fixed ids throughout.
std::string WriteOptionsGraphicsLayout() {
    return qeltest::GuiLayoutBytes({0, 0, 800, 600}, [](CResGFF& gff, CResStruct&, CResList& controls) {
        // The slider heads the chain 0, 4, 7, 8, 9, 10; the arrow buttons 5 and 6 are left out of
        // it.
        OptionsSlider(gff, controls, "SLI_GAMMA", 0, {60, 150, 300, 24}, 100, -1, 4);
        int id = 1;
        OptionsTitle(gff, controls, "LBL_TITLE", id++, "Graphics");
        OptionsDescription(gff, controls, "LB_DESC", id++, {420, 120, 340, 300});
        DemoLabel(gff, controls, "LBL_GAMMA", id++, {60, 120, 300, 26}, "Brightness");
        // The display-mode button shows the current mode under its label.
        OptionsButton(gff, controls, "BTN_RESOLUTION", 4, {100, 208, 220, 32}, "", 0, 7);
        // The arrows and the value button span 60 to 360 with gaps of 8, the same width as the
        // slider and the check boxes.
        OptionsButton(gff, controls, "BTN_RESOLUTIONLEFT", 5, {60, 208, 32, 32}, "<", -1, -1);
        OptionsButton(gff, controls, "BTN_RESOLUTIONRIGHT", 6, {328, 208, 32, 32}, ">", -1, -1);
        OptionsCheckbox(gff, controls, "CB_SHADOWS", 7, {60, 250, 300, 40}, "Shadows", 4, 8);
        OptionsCheckbox(gff, controls, "CB_GRASS", 8, {60, 300, 300, 40}, "Grass", 7, 9);
        OptionsCheckbox(gff, controls, "CB_PSISPEED", 9, {60, 350, 300, 40}, "", 8, 10);
        OptionsButton(gff, controls, "BTN_ADVANCED", 10, {60, 410, 300, 32}, "Advanced", 9, -1);
        // Counting resumes after the fixed ids 4 to 10; a lower start would repeat one of them.
        id = 11;
        OptionsButton(gff, controls, "BTN_BACK", id++, {60, 520, 160, 36}, "Back", -1, -1);
        OptionsButton(gff, controls, "BTN_DEFAULT", id++, {600, 520, 120, 36}, "Default", -1, -1);
        DemoFrameBars(gff, controls, id, 4);
        // Takes the id as DemoFrameBars leaves it, so it must stay after the bars.
        DemoLabel(gff, controls, "LBL_RESOLUTION", id, {60, 180, 300, 24}, "Display mode");
    });
}

std::string WriteOptionsGraphicsAdvancedLayout() {
    return qeltest::GuiLayoutBytes({0, 0, 800, 600}, [](CResGFF& gff, CResStruct&, CResList& controls) {
        int id = 0;
        OptionsTitle(gff, controls, "LBL_TITLE", id++, "Advanced graphics");
        OptionsDescription(gff, controls, "LB_DESC", id++, {420, 120, 340, 300});
        const char* const steppers[3][3] = {{"BTN_ANTIALIAS", "BTN_ANTIALIASLEFT", "BTN_ANTIALIASRIGHT"},
                                            {"BTN_TEXQUAL", "BTN_TEXQUALLEFT", "BTN_TEXQUALRIGHT"},
                                            {"BTN_ANISOTROPY", "BTN_ANISOTROPYLEFT", "BTN_ANISOTROPYRIGHT"}};
        // Values at ids 2, 5, 8; the check boxes at 11 to 13.
        for (int row = 0; row < 3; ++row) {
            // Tops are 120, 170 and 220, so the last stepper ends at 252, above the first check
            // box at 280.
            const int top = 120 + row * 50;
            // Kept apart because the call below raises id among its own arguments, whose order of
            // evaluation is not fixed. Each row uses three ids, so the neighbouring values lie 3
            // away: row 1 is 5 and links to 2 and 8, while row 2 is 8 and links down to 11.
            const int value = id;
            OptionsButton(gff, controls, steppers[row][0], id++, {100, top, 220, 32}, "",
                          row > 0 ? value - 3 : -1, row < 2 ? value + 3 : 11);
            OptionsButton(gff, controls, steppers[row][1], id++, {60, top, 32, 32}, "<", -1, -1);
            OptionsButton(gff, controls, steppers[row][2], id++, {328, top, 32, 32}, ">", -1, -1);
        }
        // These links are written out for ids 11 to 13, so a change in the number of steppers
        // would mean renumbering them.
        OptionsCheckbox(gff, controls, "CB_FRAMEBUFF", id++, {60, 280, 300, 40}, "Frame-buffer effects", 8,
                        12);
        OptionsCheckbox(gff, controls, "CB_SOFTSHADOWS", id++, {60, 330, 300, 40}, "Soft shadows", 11, 13);
        OptionsCheckbox(gff, controls, "CB_VSYNC", id++, {60, 380, 300, 40}, "Vertical sync", 12, -1);
        DemoFrameBars(gff, controls, id, 4);
        OptionsButton(gff, controls, "BTN_BACK", id++, {60, 520, 160, 36}, "Back", -1, -1);
        OptionsButton(gff, controls, "BTN_DEFAULT", id++, {600, 520, 120, 36}, "Default", -1, -1);
        OptionsButton(gff, controls, "BTN_CANCEL", id++, {320, 520, 160, 36}, "Cancel", -1, -1);
    });
}

std::string WriteOptionsResolutionLayout() {
    // The panel is centred on an 800 x 600 screen, with 200 left at the sides and 150 above and
    // below.
    return qeltest::GuiLayoutBytes({200, 150, 400, 300}, [](CResGFF& gff, CResStruct&, CResList& controls) {
        DemoLabel(gff, controls, "LBL_RESOLUTION", 0, {20, 10, 360, 30}, "Display mode");
        DemoScrollList(gff, controls, "LB_RESOLUTIONS", 1, {20, 50, 360, 180}, 6, 24);
        OptionsButton(gff, controls, "BTN_OK", 2, {20, 250, 160, 36}, "OK", -1, -1);
        OptionsButton(gff, controls, "BTN_CANCEL", 3, {220, 250, 160, 36}, "Cancel", -1, -1);
    });
}

}  // namespace demodata
