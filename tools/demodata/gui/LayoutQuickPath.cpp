// The quick path: three step rows (portrait, name, play), each a
// highlight label behind a number and a step button, and the cancel and
// back buttons.
#include <cstdio>

#include "DemoGuiScreens.h"
#include "LayoutWriter.h"

namespace demodata {

namespace {

const char* const kQuickStepNames[3] = {"Portrait", "Name", "Play"};

void QuickPathButton(CResGFF& gff, const CResList& controls, const char* tag, int id, qeltest::GuiRect rect,
                     const char* text, int up, int down) {
    CResStruct c;
    qeltest::AddGuiControl(gff, controls, &c, tag, id, rect);
    qeltest::WriteGuiBorder(gff, c, "BORDER", "", "uibit_brdr_16bet", "", 0, 2);
    qeltest::WriteGuiBorder(gff, c, "HILIGHT", "", "", "uibit_fill_2bt", 2);
    qeltest::WriteGuiText(gff, c, "fnt_d16x16", text);
    qeltest::WriteGuiMoveTo(gff, c, up, -1, down, -1);
}

}  // namespace

std::string WriteQuickPathLayout() {
    // Below the statistics panel (which ends at 372), its rows within it.
    return qeltest::GuiLayoutBytes({420, 380, 360, 190}, [](CResGFF& gff, CResStruct&, CResList& controls) {
        // Row r: highlight 3r, button 3r + 1, number 3r + 2; cancel 9, back 10.
        for (int r = 0; r < 3; ++r) {
            const int top = 10 + r * 40;
            char tag[20];
            std::snprintf(tag, sizeof tag, "LBL_%d", r + 1);
            CResStruct h;
            qeltest::AddGuiControl(gff, controls, &h, tag, 3 * r, {6, top - 4, 348, 40});
            qeltest::WriteGuiBorder(gff, h, "BORDER", "", "uibit_brdr_16bet", "", 0, 2);
            qeltest::WriteGuiBorder(gff, h, "HILIGHT", "", "", "uibit_fill_2bt", 2);
            std::snprintf(tag, sizeof tag, "BTN_STEPNAME%d", r + 1);
            QuickPathButton(gff, controls, tag, 3 * r + 1, {50, top, 290, 32}, kQuickStepNames[r],
                            r > 0 ? 3 * r - 2 : -1, r < 2 ? 3 * r + 4 : 9);
            std::snprintf(tag, sizeof tag, "LBL_NUM%d", r + 1);
            CResStruct n;
            char number[4];
            std::snprintf(number, sizeof number, "%d", r + 1);
            qeltest::AddGuiControl(gff, controls, &n, tag, 3 * r + 2, {14, top, 30, 32});
            qeltest::WriteGuiText(gff, n, "fnt_d16x16", number);
        }
        QuickPathButton(gff, controls, "BTN_CANCEL", 9, {10, 140, 160, 32}, "Cancel", 7, -1);
        QuickPathButton(gff, controls, "BTN_BACK", 10, {190, 140, 160, 32}, "Back", 7, -1);
    });
}

}  // namespace demodata
