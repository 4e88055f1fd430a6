// The quick-or-custom choice: the two path buttons, the description list
// box beside them and the back button.
#include "DemoGuiScreens.h"
#include "LayoutWriter.h"

namespace demodata {

namespace {

// Lays out a small panel with three linked buttons, a description list and a label. QorcButton
// writes a button whose look changes from an edge to a fill when highlighted, and links it up and
// down only. The ids are written out by hand, and the links name them, so renumbering a control
// means changing its neighbours too.
void QorcButton(CResGFF& gff, const CResList& controls, const char* tag, int id, qeltest::GuiRect rect,
                const char* text, int up, int down) {
    CResStruct c;
    qeltest::AddGuiControl(gff, controls, &c, tag, id, rect);
    qeltest::WriteGuiBorder(gff, c, "BORDER", "", "uibit_brdr_16bet", "", 0, 2);
    qeltest::WriteGuiBorder(gff, c, "HILIGHT", "", "", "uibit_fill_2bt", 2);
    qeltest::WriteGuiText(gff, c, "fnt_d16x16", text);
    qeltest::WriteGuiMoveTo(gff, c, up, -1, down, -1);
}

}  // namespace

// Positions count from the panel's corner, and the lowest control ends at 162 of its 170.
std::string WriteQuickOrCustomLayout() {
    // Below the statistics panel, which ends at 372.
    return qeltest::GuiLayoutBytes({420, 380, 360, 170}, [](CResGFF& gff, CResStruct&, CResList& controls) {
        QorcButton(gff, controls, "QUICK_CHAR_BTN", 0, {10, 10, 150, 32}, "Quick", -1, 1);
        // Down skips to 4, the back button, since 2 and 3 are the list and the label; Back leads
        // up to 1 in return.
        QorcButton(gff, controls, "CUST_CHAR_BTN", 1, {10, 50, 150, 32}, "Custom", 0, 4);
        {
            CResStruct c;
            qeltest::AddGuiControl(gff, controls, &c, "LB_DESC", 2, {170, 10, 180, 110});
            qeltest::WriteGuiBorder(gff, c, "BORDER", "", "uibit_brdr_16bet", "", 0, 2);
            CResStruct bar;
            gff.AddStructToStruct(&bar, &c, "SCROLLBAR", 0);
            // The bar is as tall as the list, 110; its 12 and the row's 160 leave 8 of the list's
            // 180.
            qeltest::WriteGuiExtent(gff, bar, {0, 0, 12, 110});
            CResStruct proto;
            gff.AddStructToStruct(&proto, &c, "PROTOITEM", 0);
            // The same row type OptionsDescription gives its list.
            gff.WriteFieldINT(&proto, 4, "CONTROLTYPE");
            qeltest::WriteGuiExtent(gff, proto, {0, 0, 160, 20});
            qeltest::WriteGuiText(gff, proto, "dialogfont16x16", "", 0xFFFFFFFF, 17);
        }
        {
            CResStruct c;
            qeltest::AddGuiControl(gff, controls, &c, "LBL_RANALOG", 3, {170, 124, 180, 16});
            qeltest::WriteGuiText(gff, c, "fnt_d16x16", "");
        }
        QorcButton(gff, controls, "BTN_BACK", 4, {10, 130, 150, 32}, "Back", 1, -1);
    });
}

}  // namespace demodata
