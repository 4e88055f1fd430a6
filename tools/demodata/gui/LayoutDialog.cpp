// The conversation panels: the cinematic panel ("dialog_p": the line and
// the reply list, placed by the panel in the bottom letterbox's area) and
// the computer panel ("computer_p": the terminal's text list above the
// replies, full screen).
#include "DemoGuiScreens.h"
#include "LayoutWriter.h"

namespace demodata {

namespace {

// A list whose items are labels, with a scroll bar.
void DialogList(CResGFF& gff, const CResList& controls, const char* tag, int id, qeltest::GuiRect rect,
                const char* fill) {
    CResStruct c;
    qeltest::AddGuiControl(gff, controls, &c, tag, id, rect);
    if (fill != nullptr)
        qeltest::WriteGuiBorder(gff, c, "BORDER", "", "", fill, 2);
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
    gff.WriteFieldINT(&proto, 4, "CONTROLTYPE");
    qeltest::WriteGuiExtent(gff, proto, {0, 0, rect.width - 24, 20});
    qeltest::WriteGuiText(gff, proto, "dialogfont16x16", "", 0xFFFFFFFF, 17);
}

}  // namespace

std::string WriteDialogLayout() {
    return qeltest::GuiLayoutBytes({0, 0, 704, 100}, [](CResGFF& gff, CResStruct&, CResList& controls) {
        int id = 0;
        DialogList(gff, controls, "LB_REPLIES", id++, {0, 0, 704, 100}, nullptr);
        CResStruct c;
        qeltest::AddGuiControl(gff, controls, &c, "LBL_MESSAGE", id++, {0, 0, 704, 100});
        qeltest::WriteGuiText(gff, c, "dialogfont16x16", "", 0xFFFFFFFF, 18);
    });
}

std::string WriteComputerLayout() {
    return qeltest::GuiLayoutBytes({0, 0, 800, 600}, [](CResGFF& gff, CResStruct&, CResList& controls) {
        int id = 0;
        DialogList(gff, controls, "LB_MESSAGE", id++, {60, 60, 680, 280}, "uibit_fill_2bt");
        DialogList(gff, controls, "LB_REPLIES", id++, {60, 360, 680, 200}, "uibit_fill_2bt");
    });
}

}  // namespace demodata
