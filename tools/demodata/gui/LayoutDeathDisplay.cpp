// The death display: the message and the three ways on (last save, load,
// quit).
#include "DemoGuiScreens.h"
#include "LayoutWriter.h"

namespace demodata {

// Builds the panel in one pass: the frame goes on the top struct, then the message label, then the
// buttons from a table. The child rectangles count from the panel's own corner, so the last
// button, at 130 with height 28, ends at 158 within the 170 of the panel.
std::string WriteDeathDisplayLayout() {
    return qeltest::GuiLayoutBytes({250, 200, 300, 170}, [](CResGFF& gff, CResStruct& top, CResList& controls) {
        qeltest::WriteGuiBorder(gff, top, "BORDER", "", "uibit_brdr_16bct", "status_gameover", 0, 2);
        CResStruct c;
        qeltest::AddGuiControl(gff, controls, &c, "LBL_MESSAGE", 0, {10, 10, 280, 40});
        qeltest::WriteGuiText(gff, c, "fnt_d16x16", "Your party has fallen.", 0xFFFFFFFF, 18);
        const struct {
            const char* tag;
            const char* text;
            int top;
        } kButtons[] = {{"BTN_LASTSAVE", "Load last save", 60}, {"BTN_LOADGAME", "Load game", 95}, {"BTN_QUIT", "Quit", 130}};
        // The message label holds id 0, so the buttons run from 1 to 3 in table order.
        int id = 1;
        for (const auto& b : kButtons) {
            qeltest::AddGuiControl(gff, controls, &c, b.tag, id, {50, b.top, 200, 28});
            gff.WriteFieldINT(&c, 6, "CONTROLTYPE");
            // Links each button to its neighbours by id, with -1 for no neighbour: id 2 gets 1
            // above and 3 below. The 3 is the last button's id, so it must follow the length of
            // the table.
            qeltest::WriteGuiMoveTo(gff, c, id == 1 ? -1 : id - 1, -1, id == 3 ? -1 : id + 1, -1);
            qeltest::WriteGuiBorder(gff, c, "BORDER", "", "uibit_brdr_16bct", "uibit_fill_2bt", 0, 4);
            qeltest::WriteGuiBorder(gff, c, "HILIGHT", "", "uibit_brdr_16bet", "uibit_fill_2bt", 0, 4);
            qeltest::WriteGuiText(gff, c, "dialogfont16x16", b.text, 0xFFFFFFFF, 18);
            ++id;
        }
    });
}

}  // namespace demodata
