// The parts the demo screens' layouts share: scrolled lists whose
// prototype row the screens copy, labels, buttons and frame bars.
#include "LayoutParts.h"

#include <cstdio>

namespace demodata {

void DemoScrollList(CResGFF& gff, const CResList& controls, const char* tag, int id, qeltest::GuiRect rect,
                    int protoType, int protoHeight) {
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
    qeltest::WriteGuiExtent(gff, proto, {0, 0, rect.width - 24, protoHeight});
    qeltest::WriteGuiText(gff, proto, "dialogfont16x16", "", 0xFFFFFFFF, 17);
    qeltest::WriteGuiBorder(gff, proto, "BORDER", "", "", "uibit_fill_2bt", 2);
    qeltest::WriteGuiBorder(gff, proto, "HILIGHT", "", "", "uibit_brdr_16bet", 2);
}

void DemoLabel(CResGFF& gff, const CResList& controls, const char* tag, int id, qeltest::GuiRect rect,
                     const char* text, const char* fill) {
    CResStruct c;
    qeltest::AddGuiControl(gff, controls, &c, tag, id, rect);
    if (text != nullptr)
        qeltest::WriteGuiText(gff, c, "fnt_d16x16", text);
    if (fill != nullptr)
        qeltest::WriteGuiBorder(gff, c, "BORDER", "", "", fill, 2);
}

void DemoButton(CResGFF& gff, const CResList& controls, const char* tag, int id, qeltest::GuiRect rect,
                      const char* text) {
    CResStruct c;
    qeltest::AddGuiControl(gff, controls, &c, tag, id, rect);
    qeltest::WriteGuiBorder(gff, c, "BORDER", "", "", "uibit_fill_2bt", 2);
    qeltest::WriteGuiBorder(gff, c, "HILIGHT", "", "", "uibit_brdr_16bet", 2);
    qeltest::WriteGuiText(gff, c, "fnt_d16x16", text);
    qeltest::WriteGuiMoveTo(gff, c, -1, -1, -1, -1);
}

void DemoFrameBars(CResGFF& gff, const CResList& controls, int& id, int count) {
    for (int i = 1; i <= count; ++i) {
        char tag[20];
        std::snprintf(tag, sizeof tag, "LBL_BAR%d", i);
        DemoLabel(gff, controls, tag, id++, {40, 20 + i * 90, 720, 2}, nullptr, "uibit_brdr_16bet");
    }
}

}  // namespace demodata
