// The portrait screen: the portrait between the two arrows, the head's 3D
// view beside it with its bevels, the bars that frame the screen, and the
// back and accept buttons.
#include <cstdio>

#include "DemoGuiScreens.h"
#include "LayoutParts.h"
#include "LayoutWriter.h"

namespace demodata {

namespace {

void PortraitScreenLabel(CResGFF& gff, const CResList& controls, const char* tag, int id, qeltest::GuiRect rect,
                         const char* text, const char* fill) {
    CResStruct c;
    qeltest::AddGuiControl(gff, controls, &c, tag, id, rect);
    if (fill != nullptr)
        qeltest::WriteGuiBorder(gff, c, "BORDER", "", "", fill, 2);
    qeltest::WriteGuiText(gff, c, "fnt_d16x16", text);
}

}  // namespace

std::string WritePortraitLayout() {
    return qeltest::GuiLayoutBytes({0, 0, 800, 600}, [](CResGFF& gff, CResStruct&, CResList& controls) {
        int id = 0;
        PortraitScreenLabel(gff, controls, "MAIN_TITLE_LBL", id++, {20, 20, 760, 28}, "Portrait", nullptr);
        PortraitScreenLabel(gff, controls, "SUB_TITLE_LBL", id++, {20, 52, 760, 24}, "Choose a portrait", nullptr);
        const char* const bevels[5] = {"LBL_BEVEL_L", "LBL_BEVEL_M", "LBL_BEVEL_R", "LBL_BEVEL_T", "LBL_BEVEL_B"};
        const qeltest::GuiRect bevelRects[5] = {
            {90, 100, 8, 300}, {400, 100, 8, 300}, {702, 100, 8, 300}, {90, 92, 620, 8}, {90, 400, 620, 8}};
        for (int i = 0; i < 5; ++i)
            PortraitScreenLabel(gff, controls, bevels[i], id++, bevelRects[i], "", "uibit_brdr_16bet");
        PortraitScreenLabel(gff, controls, "LBL_PORTRAIT", id++, {180, 150, 150, 200}, "", "uibit_fill_2bt");
        {
            CResStruct c;
            qeltest::AddGuiControl(gff, controls, &c, "LBL_HEAD", id++, {420, 110, 270, 280});
        }
        DemoButton(gff, controls, "BTN_ARRL", id++, {110, 230, 50, 40}, "<");
        DemoButton(gff, controls, "BTN_ARRR", id++, {350, 230, 50, 40}, ">");
        DemoButton(gff, controls, "BTN_BACK", id++, {40, 540, 160, 32}, "Back");
        DemoButton(gff, controls, "BTN_ACCEPT", id++, {600, 540, 160, 32}, "Accept");
        // The eight bars frame the screen as the other screens' do: its
        // four edges and a mark in each corner.
        const qeltest::GuiRect otherCorners[2] = {{784, 6, 10, 2}, {6, 592, 10, 2}};
        for (int i = 0; i < 8; ++i) {
            char tag[12];
            std::snprintf(tag, sizeof tag, "LBL_BAR%d", i + 1);
            PortraitScreenLabel(gff, controls, tag, id++, i < 6 ? DemoFrameBarRect(i + 1) : otherCorners[i - 6], "",
                                "uibit_brdr_16bet");
        }
    });
}

}  // namespace demodata
