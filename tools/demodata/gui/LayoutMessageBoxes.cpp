// The message boxes' layouts: the shared box "confirm_p" and the datapad
// box "datapad_p" (a message list with a label prototype, OK and Cancel).
#include "DemoGuiScreens.h"
#include "LayoutParts.h"
#include "LayoutWriter.h"

namespace demodata {

namespace {

// Builds both message boxes from one recipe, so they differ only in the panel, the list's
// rectangle and the height at which the buttons start. WriteBox frames the panel, then adds the
// list as id 0, OK as 1 and Cancel as 2. Those ids are fixed numbers, and the buttons' links to
// each other depend on them.
void WriteMessageList(CResGFF& gff, const CResList& controls, const qeltest::GuiRect& rect) {
    CResStruct c;
    qeltest::AddGuiControl(gff, controls, &c, "LB_MESSAGE", 0, rect);
    gff.WriteFieldINT(&c, 11, "CONTROLTYPE");
    gff.WriteFieldINT(&c, 2, "PADDING");
    qeltest::WriteGuiMoveTo(gff, c, -1, -1, -1, -1);
    qeltest::WriteGuiBorder(gff, c, "BORDER", "", "uibit_brdr_16bet", "", 0, 2);
    CResStruct bar;
    gff.AddStructToStruct(&bar, &c, "SCROLLBAR", 0);
    // The bar is placed from the list's own left and top, flush with its right edge: in the
    // confirm box 20 + 360 - 16 gives 364.
    qeltest::WriteGuiExtent(gff, bar, {rect.left + rect.width - 16, rect.top, 16, rect.height});
    CResStruct dir;
    gff.AddStructToStruct(&dir, &bar, "DIR", 0);
    gff.WriteFieldCResRef(&dir, CResRef("lbl_scrollarrow"), "IMAGE");
    CResStruct thumb;
    gff.AddStructToStruct(&thumb, &bar, "THUMB", 0);
    gff.WriteFieldCResRef(&thumb, CResRef("lbl_scrollthumb"), "IMAGE");
    CResStruct proto;
    gff.AddStructToStruct(&proto, &c, "PROTOITEM", 0);
    gff.WriteFieldINT(&proto, 4, "CONTROLTYPE");
    qeltest::WriteGuiExtent(gff, proto, {0, 0, rect.width - 4, 16});
    DemoColouredText(gff, proto, "dialogfont16x16", "", 0xFFFFFFFF, 10, kDemoBoxTextColour);
}

void WriteButton(CResGFF& gff, const CResList& controls, const char* tag, int id, const qeltest::GuiRect& rect,
                 uint32_t strRef, int up, int down) {
    CResStruct c;
    qeltest::AddGuiControl(gff, controls, &c, tag, id, rect);
    gff.WriteFieldINT(&c, 6, "CONTROLTYPE");
    qeltest::WriteGuiMoveTo(gff, c, up, -1, down, -1);
    DemoTintedBorder(gff, c, "BORDER", "", "uibit_brdr_16bct", "uibit_fill_2bt", 0, 4, kDemoBoxColour);
    qeltest::WriteGuiBorder(gff, c, "HILIGHT", "", "uibit_brdr_16bet", "uibit_fill_2bt", 0, 4);
    // The literal text stays empty; the caption is given by strRef alone.
    DemoColouredText(gff, c, "dialogfont16x16", "", strRef, 18, kDemoBoxTextColour);
}

std::string WriteBox(const qeltest::GuiRect& panel, const qeltest::GuiRect& list, int buttonTop) {
    return qeltest::GuiLayoutBytes(panel, [&](CResGFF& gff, CResStruct& top, CResList& controls) {
        DemoTintedBorder(gff, top, "BORDER", "", "uibit_brdr_16bct", "pnl_message", 0, 2, kDemoBoxColour);
        WriteMessageList(gff, controls, list);
        // Half the panel's width less 50 centres a button 100 wide: 150 to 250 in a panel of 400.
        // OK links down to 2 and Cancel back up to 1.
        WriteButton(gff, controls, "BTN_OK", 1, {panel.width / 2 - 50, buttonTop, 100, 24}, 1580, -1, 2);
        WriteButton(gff, controls, "BTN_CANCEL", 2, {panel.width / 2 - 50, buttonTop + 26, 100, 24}, 1581, 1, -1);
    });
}

}  // namespace

std::string WriteConfirmLayout() {
    return WriteBox({200, 210, 400, 180}, {20, 20, 360, 80}, 104);
}

std::string WriteDatapadLayout() {
    // The list ends at 235, OK spans 245 to 269 and Cancel 271 to 295, just inside the panel's
    // 300.
    return WriteBox({200, 150, 400, 300}, {33, 27, 334, 208}, 245);
}

}  // namespace demodata
