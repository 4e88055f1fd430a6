// The journal screen: the quest list on the left, the description list on
// the right, the swap and exit buttons, the three sort buttons, the
// messages button and the frame bars.
#include <cstdio>

#include "DemoGuiScreens.h"
#include "LayoutWriter.h"

namespace demodata {

namespace {

void JournalList(CResGFF& gff, const CResList& controls, const char* tag, int id, qeltest::GuiRect rect,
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

void JournalButton(CResGFF& gff, const CResList& controls, const char* tag, int id, qeltest::GuiRect rect,
                   const char* text) {
    CResStruct c;
    qeltest::AddGuiControl(gff, controls, &c, tag, id, rect);
    qeltest::WriteGuiBorder(gff, c, "BORDER", "", "", "uibit_fill_2bt", 2);
    qeltest::WriteGuiBorder(gff, c, "HILIGHT", "", "", "uibit_brdr_16bet", 2);
    qeltest::WriteGuiText(gff, c, "fnt_d16x16", text);
    qeltest::WriteGuiMoveTo(gff, c, -1, -1, -1, -1);
}

}  // namespace

std::string WriteJournalLayout() {
    return qeltest::GuiLayoutBytes({0, 0, 800, 600}, [](CResGFF& gff, CResStruct&, CResList& controls) {
        int id = 0;
        {
            CResStruct c;
            qeltest::AddGuiControl(gff, controls, &c, "LBL_TITLE", id++, {300, 40, 200, 24});
            qeltest::WriteGuiText(gff, c, "fnt_d16x16", "Journal");
        }
        JournalList(gff, controls, "LB_ITEMS", id++, {40, 120, 330, 400}, 6, 24);
        JournalList(gff, controls, "LBL_ITEM_DESCRIPTION", id++, {400, 120, 360, 400}, 4, 40);
        JournalButton(gff, controls, "BTN_SWAPTEXT", id++, {40, 540, 200, 32}, "Completed");
        JournalButton(gff, controls, "BTN_EXIT", id++, {620, 540, 120, 32}, "Back");
        JournalButton(gff, controls, "BTN_FILTER_TIME", id++, {40, 80, 110, 28}, "Date");
        JournalButton(gff, controls, "BTN_FILTER_NAME", id++, {160, 80, 110, 28}, "Name");
        JournalButton(gff, controls, "BTN_FILTER_PLANET", id++, {280, 80, 110, 28}, "Planet");
        JournalButton(gff, controls, "BTN_MESSAGES", id++, {400, 540, 200, 32}, "Messages");
        for (int i = 1; i <= 5; ++i) {
            char tag[12];
            std::snprintf(tag, sizeof tag, "LBL_BAR%d", i);
            CResStruct c;
            qeltest::AddGuiControl(gff, controls, &c, tag, id++, {40, 20 + i * 100, 720, 2});
            qeltest::WriteGuiBorder(gff, c, "BORDER", "", "", "uibit_brdr_16bet", 2);
        }
    });
}

}  // namespace demodata
