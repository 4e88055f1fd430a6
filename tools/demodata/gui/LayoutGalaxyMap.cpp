// The galaxy map: four planet buttons (tags "BTN_PLANET0" to "BTN_PLANET3",
// the planetary table's "GUITag"), the planet's name and text, the galaxy
// and planet views, accept and back, and two frame bars.
#include <cstdio>

#include "DemoGuiScreens.h"
#include "LayoutWriter.h"

namespace demodata {

// Controls are numbered by one counter that both helpers and the 3D views advance, so ids follow
// the order of the calls: texts 0 and 1, views 2 and 3, bars 4 and 5, accept 6, back 7, planets 8
// to 11. Moving a call renumbers what comes after it.
std::string WriteGalaxyMapLayout() {
    return qeltest::GuiLayoutBytes({0, 0, 800, 600}, [](CResGFF& gff, CResStruct&, CResList& controls) {
        int id = 0;
        // A null text makes a filled bar without any text, while an empty string still writes the
        // text entry with its font.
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
        label("LBL_DESC", {480, 300, 280, 200}, "");
        label("LBL_PLANETNAME", {480, 260, 280, 28}, "");
        {
            // The views get only a tag, an id and a rectangle, so one struct serves for both in
            // turn.
            CResStruct c;
            qeltest::AddGuiControl(gff, controls, &c, "3D_PlanetModel", id++, {480, 60, 280, 190});
            qeltest::AddGuiControl(gff, controls, &c, "3D_PlanetDisplay", id++, {40, 60, 420, 440});
        }
        label("LBL_BAR1", {40, 40, 720, 2}, nullptr);
        label("LBL_BAR2", {40, 520, 720, 2}, nullptr);
        button("BTN_ACCEPT", {480, 540, 130, 32}, "Travel");
        button("BTN_BACK", {630, 540, 130, 32}, "Back");
        // The planets zigzag over the galaxy view: x is 80, 170, 260, 350 and y alternates between
        // 200 and 290, so the last button ends at 398, 338, inside the view's rectangle.
        for (int i = 0; i < 4; ++i) {
            char tag[16];
            std::snprintf(tag, sizeof tag, "BTN_PLANET%d", i);
            button(tag, {80 + i * 90, 200 + (i % 2) * 90, 48, 48}, "");
        }
    });
}

}  // namespace demodata
