// The area map screen: the map's viewport "LBL_Map" (588 x 294), the area's
// name, the selected note, the exit and note-step buttons, the title and the
// frame bars.
#include <cstdio>

#include "DemoGuiScreens.h"
#include "LayoutParts.h"
#include "LayoutWriter.h"

namespace demodata {

std::string WriteMapLayout() {
    return qeltest::GuiLayoutBytes({0, 0, 800, 600}, [](CResGFF& gff, CResStruct&, CResList& controls) {
        int id = 0;
        auto label = [&](const char* tag, qeltest::GuiRect rect, const char* text) {
            CResStruct c;
            qeltest::AddGuiControl(gff, controls, &c, tag, id++, rect);
            if (text != nullptr)
                qeltest::WriteGuiText(gff, c, "fnt_d16x16", text);
            else
                qeltest::WriteGuiBorder(gff, c, "BORDER", "", "", "uibit_brdr_16bet", 2);
        };
        auto button = [&](const char* tag, qeltest::GuiRect rect, const char* text) {
            CResStruct c;
            qeltest::AddGuiControl(gff, controls, &c, tag, id++, rect);
            qeltest::WriteGuiBorder(gff, c, "BORDER", "", "", "uibit_fill_2bt", 2);
            qeltest::WriteGuiBorder(gff, c, "HILIGHT", "", "", "uibit_hilite", 2);
            qeltest::WriteGuiText(gff, c, "fnt_d16x16", text);
            qeltest::WriteGuiMoveTo(gff, c, -1, -1, -1, -1);
        };
        label("LBL_Map", {106, 110, 588, 294}, "");
        label("LBL_MapNote", {106, 420, 520, 60}, "");
        label("LBL_Area", {210, 80, 484, 24}, "");
        button("BTN_EXIT", {620, 540, 120, 32}, "Back");
        button("BTN_UP", {640, 420, 40, 28}, "^");
        button("BTN_DOWN", {640, 452, 40, 28}, "v");
        for (int i = 1; i <= 5; ++i) {
            char tag[12];
            std::snprintf(tag, sizeof tag, "LBL_BAR%d", i);
            label(tag, DemoFrameBarRect(i), nullptr);
        }
        // Under the top menu's tabs, right of its name.
        label("LBL_TITLE", {520, 50, 200, 24}, "Map");
    });
}

}  // namespace demodata
