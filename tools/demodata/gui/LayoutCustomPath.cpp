// The custom path: six step rows (portrait, abilities, skills, feats,
// name, play), each a highlight label behind a number and a step button,
// and the back and cancel buttons, below the statistics of character
// generation (which stay in view, as does the figure on the left).
#include <cstdio>

#include "DemoGuiScreens.h"
#include "LayoutWriter.h"

namespace demodata {

namespace {

const char* const kCustomStepNames[6] = {"Portrait", "Abilities", "Skills", "Feats", "Name", "Play"};

void CustomPathButton(CResGFF& gff, const CResList& controls, const char* tag, int id, qeltest::GuiRect rect,
                      const char* text, int up, int down) {
    CResStruct c;
    qeltest::AddGuiControl(gff, controls, &c, tag, id, rect);
    qeltest::WriteGuiBorder(gff, c, "BORDER", "", "uibit_brdr_16bet", "", 0, 2);
    qeltest::WriteGuiBorder(gff, c, "HILIGHT", "", "", "uibit_fill_2bt", 2);
    qeltest::WriteGuiText(gff, c, "fnt_d16x16", text);
    qeltest::WriteGuiMoveTo(gff, c, up, -1, down, -1);
}

}  // namespace

std::string WriteCustomPathLayout() {
    // Below the statistics panel (which ends at 372), clear of the
    // figure's view on the left, where the name step's panel comes.
    return qeltest::GuiLayoutBytes({420, 376, 360, 222}, [](CResGFF& gff, CResStruct&, CResList& controls) {
        // Row r: highlight 3r, button 3r + 1, number 3r + 2; back 18, cancel 19.
        for (int r = 0; r < 6; ++r) {
            const int top = 2 + r * 30;
            char tag[20];
            std::snprintf(tag, sizeof tag, "LBL_%d", r + 1);
            CResStruct h;
            qeltest::AddGuiControl(gff, controls, &h, tag, 3 * r, {6, top - 2, 348, 30});
            qeltest::WriteGuiBorder(gff, h, "BORDER", "", "uibit_brdr_16bet", "", 0, 2);
            qeltest::WriteGuiBorder(gff, h, "HILIGHT", "", "", "uibit_fill_2bt", 2);
            std::snprintf(tag, sizeof tag, "BTN_STEPNAME%d", r + 1);
            CustomPathButton(gff, controls, tag, 3 * r + 1, {50, top, 290, 26}, kCustomStepNames[r],
                             r > 0 ? 3 * r - 2 : -1, r < 5 ? 3 * r + 4 : 18);
            std::snprintf(tag, sizeof tag, "LBL_NUM%d", r + 1);
            CResStruct n;
            char number[4];
            std::snprintf(number, sizeof number, "%d", r + 1);
            qeltest::AddGuiControl(gff, controls, &n, tag, 3 * r + 2, {14, top, 30, 26});
            qeltest::WriteGuiText(gff, n, "fnt_d16x16", number);
        }
        CustomPathButton(gff, controls, "BTN_BACK", 18, {190, 188, 160, 30}, "Back", 16, -1);
        CustomPathButton(gff, controls, "BTN_CANCEL", 19, {10, 188, 160, 30}, "Cancel", 16, -1);
    });
}

}  // namespace demodata
