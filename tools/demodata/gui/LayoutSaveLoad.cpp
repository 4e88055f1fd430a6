// The save and load screen: the save list on the left, the screenshot,
// planet, area, party portraits and time played on the right, the four
// buttons and the cloud-save check box along the bottom; and the save name
// panel with its edit box.
#include <cstdio>

#include "DemoGuiScreens.h"
#include "LayoutOptionsParts.h"
#include "LayoutParts.h"
#include "LayoutWriter.h"

namespace demodata {

namespace {

void SaveLoadLabel(CResGFF& gff, const CResList& controls, const char* tag, int id, qeltest::GuiRect rect,
                   const char* text, const char* fill = nullptr) {
    CResStruct c;
    qeltest::AddGuiControl(gff, controls, &c, tag, id, rect);
    qeltest::WriteGuiText(gff, c, "fnt_d16x16", text != nullptr ? text : "");
    if (fill != nullptr)
        qeltest::WriteGuiBorder(gff, c, "BORDER", "", "", fill, 2);
}

void SaveList(CResGFF& gff, const CResList& controls, int id, qeltest::GuiRect rect) {
    CResStruct c;
    qeltest::AddGuiControl(gff, controls, &c, "LB_GAMES", id, rect);
    qeltest::WriteGuiBorder(gff, c, "BORDER", "uibit_brdr_16bct", "uibit_brdr_16bet", "uibit_fill_2bt", 0, 4);
    qeltest::WriteGuiMoveTo(gff, c, -1, -1, -1, -1);
    CResStruct bar;
    gff.AddStructToStruct(&bar, &c, "SCROLLBAR", 0);
    qeltest::WriteGuiExtent(gff, bar, {0, 0, 16, rect.height});
    CResStruct part;
    gff.AddStructToStruct(&part, &bar, "DIR", 0);
    gff.WriteFieldCResRef(&part, CResRef("uibit_brdr_16bet"), "IMAGE");
    gff.AddStructToStruct(&part, &bar, "THUMB", 0);
    gff.WriteFieldCResRef(&part, CResRef("uibit_brdr_16bct"), "IMAGE");
    CResStruct proto;
    gff.AddStructToStruct(&proto, &c, "PROTOITEM", 0);
    gff.WriteFieldINT(&proto, 6, "CONTROLTYPE");
    qeltest::WriteGuiExtent(gff, proto, {0, 0, rect.width - 24, 36});
    qeltest::WriteGuiText(gff, proto, "dialogfont16x16", "", 0xFFFFFFFF, 17);
    qeltest::WriteGuiBorder(gff, proto, "BORDER", "", "", "", 2);
    qeltest::WriteGuiBorder(gff, proto, "HILIGHT", "", "", "uibit_fill_2bt", 2);
}

}  // namespace

std::string WriteSaveLoadLayout() {
    return qeltest::GuiLayoutBytes({0, 0, 800, 600}, [](CResGFF& gff, CResStruct&, CResList& controls) {
        int id = 0;
        SaveLoadLabel(gff, controls, "LBL_PANELNAME", id++, {40, 20, 720, 28}, "");
        SaveList(gff, controls, id++, {40, 70, 400, 420});
        SaveLoadLabel(gff, controls, "LBL_SCREENSHOT", id++, {470, 70, 290, 218}, "", "uibit_fill_2bt");
        SaveLoadLabel(gff, controls, "LBL_PLANETNAME", id++, {470, 296, 290, 22}, "");
        SaveLoadLabel(gff, controls, "LBL_AREANAME", id++, {470, 320, 290, 22}, "");
        for (int i = 0; i < 3; ++i) {
            char tag[8];
            std::snprintf(tag, sizeof tag, "LBL_PM%d", i + 1);
            SaveLoadLabel(gff, controls, tag, id++, {470 + i * 98, 350, 90, 90}, "", "uibit_fill_2bt");
        }
        SaveLoadLabel(gff, controls, "LBL_PCNAME", id++, {40, 496, 400, 22}, "");
        SaveLoadLabel(gff, controls, "LBL_TIMEPLAYED", id++, {470, 450, 290, 22}, "");
        DemoButton(gff, controls, "BTN_SAVELOAD", id++, {40, 540, 160, 32}, "");
        DemoButton(gff, controls, "BTN_BACK", id++, {600, 540, 160, 32}, "Back");
        DemoButton(gff, controls, "BTN_DELETE", id++, {220, 540, 160, 32}, "Delete");
        DemoButton(gff, controls, "BTN_FILTER", id++, {400, 540, 180, 32}, "Next player");
        for (int i = 1; i <= 4; ++i) {
            char tag[12];
            std::snprintf(tag, sizeof tag, "LBL_BAR%d", i);
            SaveLoadLabel(gff, controls, tag, id++, DemoFrameBarRect(i), nullptr, "uibit_brdr_16bet");
        }
        // A check box: its text names the choice, its mark shows whether it is on.
        OptionsCheckbox(gff, controls, "CB_CLOUDSAVE", id++, {470, 496, 290, 28}, "", -1, -1);
    });
}

std::string WriteSaveNameLayout() {
    return qeltest::GuiLayoutBytes({0, 0, 400, 160}, [](CResGFF& gff, CResStruct& top, CResList& controls) {
        // An opaque plate with a frame: the save list under it does not
        // show through.
        qeltest::WriteGuiBorder(gff, top, "BORDER", "uibit_brdr_16bct", "uibit_brdr_16bet", "uibit_fill_2bt", 2, 4);
        int id = 0;
        // What the name may hold, as the character's name says it: the
        // edit box takes 16 characters of the game's code page, no more.
        SaveLoadLabel(gff, controls, "LBL_TITLE", id++, {20, 10, 360, 24}, "Save name: up to 16, Western script");
        {
            CResStruct c;
            qeltest::AddGuiControl(gff, controls, &c, "EDITBOX", id++, {20, 48, 360, 32});
            qeltest::WriteGuiBorder(gff, c, "BORDER", "", "", "uibit_fill_2bt", 2);
            qeltest::WriteGuiText(gff, c, "fnt_d16x16", "");
            qeltest::WriteGuiMoveTo(gff, c, -1, -1, -1, -1);
        }
        DemoButton(gff, controls, "BTN_OK", id++, {20, 110, 160, 32}, "OK");
        DemoButton(gff, controls, "BTN_CANCEL", id++, {220, 110, 160, 32}, "Cancel");
    });
}

}  // namespace demodata
