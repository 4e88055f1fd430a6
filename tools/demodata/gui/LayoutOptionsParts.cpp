// The parts the options screens' layouts share.
#include "LayoutOptionsParts.h"

#include "LayoutParts.h"

namespace demodata {

void OptionsButton(CResGFF& gff, const CResList& controls, const char* tag, int id, qeltest::GuiRect rect,
                   const char* text, int up, int down, int left, int right) {
    CResStruct c;
    qeltest::AddGuiControl(gff, controls, &c, tag, id, rect);
    qeltest::WriteGuiBorder(gff, c, "BORDER", "", "", "uibit_fill_2bt", 2);
    qeltest::WriteGuiBorder(gff, c, "HILIGHT", "", "", "uibit_hilite", 2);
    qeltest::WriteGuiText(gff, c, "fnt_d16x16", text);
    qeltest::WriteGuiMoveTo(gff, c, up, left, down, right);
}

void OptionsCheckboxBorders(CResGFF& gff, const CResStruct& c) {
    // Every state draws the box's frame (a border draws its edges only with
    // a corner image); the mark is the filled inside. Under the pointer the
    // text takes the highlight's light colour, which reads on the dark
    // inside only: a ticked box there keeps the dark inside and shows its
    // mark's green as a wide frame instead.
    qeltest::WriteGuiBorder(gff, c, "BORDER", "uibit_brdr_16bet", "uibit_brdr_16bet", "uibit_check_off", 2, 2);
    qeltest::WriteGuiBorder(gff, c, "HILIGHT", "uibit_brdr_16bet", "uibit_brdr_16bet", "uibit_check_off", 2, 2);
    qeltest::WriteGuiBorder(gff, c, "SELECTED", "uibit_brdr_16bet", "uibit_brdr_16bet", "uibit_check_on", 2, 2);
    qeltest::WriteGuiBorder(gff, c, "HILIGHTSELECTED", "uibit_check_on", "uibit_check_on", "uibit_check_off", 2, 4);
}

void OptionsCheckbox(CResGFF& gff, const CResList& controls, const char* tag, int id, qeltest::GuiRect rect,
                     const char* text, int up, int down) {
    CResStruct c;
    qeltest::AddGuiControl(gff, controls, &c, tag, id, rect);
    OptionsCheckboxBorders(gff, c);
    // Centred, clear of the box's frame.
    qeltest::WriteGuiText(gff, c, "fnt_d16x16", text, 0xFFFFFFFF, 18);
    qeltest::WriteGuiMoveTo(gff, c, up, -1, down, -1);
}

void OptionsSlider(CResGFF& gff, const CResList& controls, const char* tag, int id, qeltest::GuiRect rect,
                   int maxValue, int up, int down) {
    CResStruct c;
    qeltest::AddGuiControl(gff, controls, &c, tag, id, rect);
    qeltest::WriteGuiBorder(gff, c, "BORDER", "", "uibit_brdr_16bet", "uibit_fill_2bt", 2, 2);
    qeltest::WriteGuiBorder(gff, c, "HILIGHT", "", "uibit_brdr_16bet", "uibit_fill_2bt", 2, 2);
    CResStruct thumb;
    gff.AddStructToStruct(&thumb, &c, "THUMB", 0);
    gff.WriteFieldCResRef(&thumb, CResRef("uibit_brdr_16bct"), "IMAGE");
    gff.WriteFieldINT(&c, maxValue, "MAXVALUE");
    gff.WriteFieldINT(&c, 0, "CURVALUE");
    qeltest::WriteGuiMoveTo(gff, c, up, -1, down, -1);
}

void OptionsDescription(CResGFF& gff, const CResList& controls, const char* tag, int id,
                        qeltest::GuiRect rect) {
    DemoScrollList(gff, controls, tag, id, rect, 4, 20);
}

void OptionsTitle(CResGFF& gff, const CResList& controls, const char* tag, int id, const char* text) {
    DemoLabel(gff, controls, tag, id, {40, 20, 720, 40}, text);
}

}  // namespace demodata
