// The abilities screen: the ability list (ten skill rows fit), the two
// description lists in one place, the value captions and values, the
// three view buttons, the exit button and the frame bars.
#include <cstdio>

#include "DemoGuiScreens.h"
#include "LayoutWriter.h"

namespace demodata {

namespace {

void AbilitiesList(CResGFF& gff, const CResList& controls, const char* tag, int id, qeltest::GuiRect rect,
                   int protoType, int rowHeight) {
    CResStruct c;
    qeltest::AddGuiControl(gff, controls, &c, tag, id, rect);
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
    gff.WriteFieldINT(&proto, protoType, "CONTROLTYPE");
    qeltest::WriteGuiExtent(gff, proto, {0, 0, rect.width - 24, rowHeight});
    qeltest::WriteGuiText(gff, proto, "dialogfont16x16", "", 0xFFFFFFFF, 17);
    qeltest::WriteGuiBorder(gff, proto, "BORDER", "", "", "uibit_fill_2bt", 2);
    qeltest::WriteGuiBorder(gff, proto, "HILIGHT", "", "", "uibit_brdr_16bet", 2);
}

void AbilitiesLabel(CResGFF& gff, const CResList& controls, const char* tag, int id, qeltest::GuiRect rect,
                    const char* text, const char* fill = nullptr) {
    CResStruct c;
    qeltest::AddGuiControl(gff, controls, &c, tag, id, rect);
    if (text != nullptr)
        qeltest::WriteGuiText(gff, c, "fnt_d16x16", text);
    if (fill != nullptr)
        qeltest::WriteGuiBorder(gff, c, "BORDER", "", "", fill, 2);
}

void AbilitiesButton(CResGFF& gff, const CResList& controls, const char* tag, int id, qeltest::GuiRect rect,
                     const char* text) {
    CResStruct c;
    qeltest::AddGuiControl(gff, controls, &c, tag, id, rect);
    qeltest::WriteGuiBorder(gff, c, "BORDER", "", "", "uibit_fill_2bt", 2);
    qeltest::WriteGuiBorder(gff, c, "HILIGHT", "", "", "uibit_brdr_16bet", 2);
    qeltest::WriteGuiText(gff, c, "fnt_d16x16", text);
    qeltest::WriteGuiMoveTo(gff, c, -1, -1, -1, -1);
}

}  // namespace

std::string WriteAbilitiesLayout() {
    return qeltest::GuiLayoutBytes({0, 0, 800, 600}, [](CResGFF& gff, CResStruct&, CResList& controls) {
        int id = 0;
        AbilitiesList(gff, controls, "LB_DESC", id++, {430, 300, 320, 220}, 4, 20);
        AbilitiesList(gff, controls, "LB_ABILITY", id++, {50, 110, 360, 440}, 5, 42);
        AbilitiesLabel(gff, controls, "LBL_BONUS", id++, {440, 190, 150, 20}, "Bonus");
        AbilitiesLabel(gff, controls, "LBL_BONUSVAL", id++, {600, 190, 100, 20}, "");
        AbilitiesLabel(gff, controls, "LBL_SKILLRANK", id++, {440, 160, 150, 20}, "Rank");
        AbilitiesLabel(gff, controls, "LBL_RANKVAL", id++, {600, 160, 100, 20}, "");
        AbilitiesLabel(gff, controls, "LBL_TOTAL", id++, {440, 220, 150, 20}, "Total");
        AbilitiesLabel(gff, controls, "LBL_TOTALVAL", id++, {600, 220, 100, 20}, "");
        AbilitiesLabel(gff, controls, "LBL_NAME", id++, {440, 120, 300, 24}, "");
        AbilitiesLabel(gff, controls, "LBL_INFOBG", id++, {430, 110, 320, 140}, nullptr, "uibit_fill_2bt");
        AbilitiesButton(gff, controls, "BTN_FEATS", id++, {430, 60, 100, 28}, "Feats");
        AbilitiesButton(gff, controls, "BTN_POWERS", id++, {540, 60, 100, 28}, "Powers");
        AbilitiesButton(gff, controls, "BTN_SKILLS", id++, {650, 60, 100, 28}, "Skills");
        AbilitiesButton(gff, controls, "BTN_EXIT", id++, {630, 550, 120, 32}, "Back");
        for (int i = 1; i <= 6; ++i) {
            char tag[12];
            std::snprintf(tag, sizeof tag, "LBL_BAR%d", i);
            AbilitiesLabel(gff, controls, tag, id++, {40, 20 + i * 80, 720, 2}, nullptr, "uibit_brdr_16bet");
        }
        AbilitiesLabel(gff, controls, "LBL_FILTER", id++, {50, 64, 300, 20}, "Change view");
        AbilitiesLabel(gff, controls, "LBL_ABILITIES", id++, {300, 20, 200, 24}, "Abilities");
        AbilitiesList(gff, controls, "LB_DESC_FEATS", id++, {430, 110, 320, 410}, 4, 20);
    });
}

}  // namespace demodata
