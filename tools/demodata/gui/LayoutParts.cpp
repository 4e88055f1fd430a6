// The parts the demo screens' layouts share: scrolled lists whose
// prototype row the screens copy, labels, buttons and frame bars.
#include "LayoutParts.h"

#include <cstdio>

namespace demodata {

// Writes the control structs that several screens' layouts are built from. Each control helper
// lets AddGuiControl enter the control in the list, then fills the struct it got back with
// borders, text and moves; the tinted border and coloured text helpers add a child to a struct the
// caller already holds. Ids come from the caller, and only the frame bars advance a counter of
// their caller's.
void DemoScrollList(CResGFF& gff, const CResList& controls, const char* tag, int id, qeltest::GuiRect rect,
                    int protoType, int protoHeight, void (*protoBorders)(CResGFF&, const CResStruct&)) {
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
    // The same handle now stands for THUMB, so what belongs to DIR has to be written before this
    // call.
    gff.AddStructToStruct(&part, &bar, "THUMB", 0);
    gff.WriteFieldCResRef(&part, CResRef("uibit_brdr_16bct"), "IMAGE");
    CResStruct proto;
    gff.AddStructToStruct(&proto, &c, "PROTOITEM", 0);
    gff.WriteFieldINT(&proto, protoType, "CONTROLTYPE");
    // The row is 24 narrower than the list, 16 of it for the scroll bar's width: a 340 wide list
    // gets rows of 316.
    qeltest::WriteGuiExtent(gff, proto, {0, 0, rect.width - 24, protoHeight});
    qeltest::WriteGuiText(gff, proto, "dialogfont16x16", "", 0xFFFFFFFF, 17);
    // A callback replaces both default borders below rather than adding to them, so it must write
    // every border the row needs.
    if (protoBorders != nullptr) {
        protoBorders(gff, proto);
        return;
    }
    qeltest::WriteGuiBorder(gff, proto, "BORDER", "", "", "uibit_fill_2bt", 2);
    qeltest::WriteGuiBorder(gff, proto, "HILIGHT", "", "", "uibit_hilite", 2);
}

void DemoLabel(CResGFF& gff, const CResList& controls, const char* tag, int id, qeltest::GuiRect rect,
                     const char* text, const char* fill) {
    CResStruct c;
    qeltest::AddGuiControl(gff, controls, &c, tag, id, rect);
    // Null leaves the TEXT struct out, while an empty string still writes one with its font; the
    // frame bars pass null.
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
    qeltest::WriteGuiBorder(gff, c, "HILIGHT", "", "", "uibit_hilite", 2);
    qeltest::WriteGuiText(gff, c, "fnt_d16x16", text);
    // The links are fixed at -1; a button that the moves should leave needs another helper, such
    // as OptionsButton.
    qeltest::WriteGuiMoveTo(gff, c, -1, -1, -1, -1);
}

// The extern declarations in the header give these two external linkage; const alone would keep
// them local to this file.
const Vector kDemoBoxColour(0.05f, 0.35f, 0.27f);
const Vector kDemoBoxTextColour(0.7f, 0.7f, 0.6f);

void DemoTintedBorder(CResGFF& gff, const CResStruct& parent, const char* label, const char* corner,
                      const char* edge, const char* fill, int fillStyle, int dimension, const Vector& colour) {
    CResStruct border;
    gff.AddStructToStruct(&border, &parent, label, 0);
    gff.WriteFieldCResRef(&border, CResRef(corner), "CORNER");
    gff.WriteFieldCResRef(&border, CResRef(edge), "EDGE");
    gff.WriteFieldCResRef(&border, CResRef(fill), "FILL");
    gff.WriteFieldINT(&border, fillStyle, "FILLSTYLE");
    gff.WriteFieldINT(&border, dimension, "DIMENSION");
    gff.WriteFieldVector(&border, colour, "COLOR");
}

void DemoColouredText(CResGFF& gff, const CResStruct& parent, const char* font, const char* text, uint32_t strRef,
                      int alignment, const Vector& colour) {
    CResStruct s;
    // This TEXT is the child struct; the TEXT written into it below is the string field, one level
    // down.
    gff.AddStructToStruct(&s, &parent, "TEXT", 0);
    gff.WriteFieldCResRef(&s, CResRef(font), "FONT");
    gff.WriteFieldCQelString(&s, CQelString(text), "TEXT");
    // Text and reference are both written as given. The layouts pair literal words with
    // 0xFFFFFFFF, and a real reference, like the pause reason's 1508, with an empty text.
    gff.WriteFieldDWORD(&s, strRef, "STRREF");
    gff.WriteFieldINT(&s, alignment, "ALIGNMENT");
    gff.WriteFieldVector(&s, colour, "COLOR");
}

qeltest::GuiRect DemoFrameBarRect(int bar) {
    // Along the screen's edges, clear of every control: top, bottom, left,
    // right, then short marks in two corners.
    static const qeltest::GuiRect kFrame[] = {
        {20, 6, 760, 2}, {20, 592, 760, 2}, {6, 20, 2, 560}, {792, 20, 2, 560}, {6, 6, 10, 2}, {784, 592, 10, 2},
    };
    const int count = static_cast<int>(sizeof kFrame / sizeof kFrame[0]);
    // Bars count from 1 and wrap round the table. The second remainder is for bars below 1, as %
    // keeps the sign: bar 7 gives index 0, and bar 0 gives -1, then 5.
    return kFrame[((bar - 1) % count + count) % count];
}

// The caller's id moves on with each bar: from 13 with a count of 4 the bars take 13 to 16 and id
// ends at 17. A count of zero adds nothing.
void DemoFrameBars(CResGFF& gff, const CResList& controls, int& id, int count) {
    for (int i = 1; i <= count; ++i) {
        char tag[20];
        std::snprintf(tag, sizeof tag, "LBL_BAR%d", i);
        DemoLabel(gff, controls, tag, id++, DemoFrameBarRect(i), nullptr, "uibit_brdr_16bet");
    }
}

}  // namespace demodata
