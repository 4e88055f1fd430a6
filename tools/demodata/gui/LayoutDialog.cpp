// The conversation panels: the cinematic panel ("dialog_p": the line and
// the reply list, placed by the panel in the bottom letterbox's area) and
// the computer panel ("computer_p": the terminal's text list above the
// replies, the skill ranks and item counts and the bar decorations, full
// screen) and the computer-camera panel ("computercam_p": the live-feed
// message).
#include <string>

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

// A label of one text line.
void DialogLabel(CResGFF& gff, const CResList& controls, const char* tag, int id, qeltest::GuiRect rect,
                 const char* text) {
    CResStruct c;
    qeltest::AddGuiControl(gff, controls, &c, tag, id, rect);
    gff.WriteFieldINT(&c, 4, "CONTROLTYPE");
    qeltest::WriteGuiText(gff, c, "dialogfont16x16", text, 0xFFFFFFFF, 17);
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
        DialogLabel(gff, controls, "LBL_COMP_SKILL", id++, {60, 20, 200, 20}, "");
        DialogLabel(gff, controls, "LBL_COMP_SKILL_VAL", id++, {260, 20, 40, 20}, "");
        DialogLabel(gff, controls, "LBL_REP_SKILL", id++, {320, 20, 200, 20}, "");
        DialogLabel(gff, controls, "LBL_REP_SKILL_VAL", id++, {520, 20, 40, 20}, "");
        DialogLabel(gff, controls, "LBL_COMP_SPIKES", id++, {60, 570, 200, 20}, "Spikes");
        DialogLabel(gff, controls, "LBL_COMP_SPIKES_VAL", id++, {260, 570, 40, 20}, "");
        DialogLabel(gff, controls, "LBL_REP_UNITS", id++, {320, 570, 200, 20}, "Parts");
        DialogLabel(gff, controls, "LBL_REP_UNITS_VAL", id++, {520, 570, 40, 20}, "");
        for (int bar = 1; bar <= 10; ++bar) {
            const std::string tag = "LBL_BAR" + std::to_string(bar);
            DialogLabel(gff, controls, tag.c_str(), id++, {750, 40 + 50 * bar, 30, 4}, "");
        }
    });
}

std::string WriteComputerCameraLayout() {
    return qeltest::GuiLayoutBytes({0, 0, 800, 600}, [](CResGFF& gff, CResStruct&, CResList& controls) {
        int id = 0;
        DialogLabel(gff, controls, "LBL_RETURN", id++, {250, 520, 300, 20}, "Live feed");
    });
}

}  // namespace demodata
