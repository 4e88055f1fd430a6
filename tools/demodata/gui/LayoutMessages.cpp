// The messages screen: three history lists in one place (one shows at a
// time), the two effects lists side by side, the four view buttons, the
// exit button and the frame bars.
#include <cstdio>

#include "DemoGuiScreens.h"
#include "LayoutParts.h"
#include "LayoutWriter.h"

namespace demodata {

namespace {

// Lays out the messages screen, with MessagesList building the five lists and the rest written in
// place. A running id numbers the controls in the order they are added: lists 0 to 4, headings 5
// to 7, exit 8, frame bars 9 to 14, view buttons 15 to 18 and the filter label 19. The buttons and
// lists are given -1 for all four move links, so inserting a control shifts later ids without
// breaking a link here.
void MessagesList(CResGFF& gff, const CResList& controls, const char* tag, int id, qeltest::GuiRect rect) {
    CResStruct c;
    qeltest::AddGuiControl(gff, controls, &c, tag, id, rect);
    qeltest::WriteGuiBorder(gff, c, "BORDER", "uibit_brdr_16bct", "uibit_brdr_16bet", "uibit_fill_2bt", 0, 4);
    qeltest::WriteGuiMoveTo(gff, c, -1, -1, -1, -1);
    CResStruct bar;
    gff.AddStructToStruct(&bar, &c, "SCROLLBAR", 0);
    // Unlike the message boxes' bar, this one starts at 0, 0 and takes only its height from the
    // list.
    qeltest::WriteGuiExtent(gff, bar, {0, 0, 16, rect.height});
    CResStruct part;
    gff.AddStructToStruct(&part, &bar, "DIR", 0);
    gff.WriteFieldCResRef(&part, CResRef("uibit_brdr_16bet"), "IMAGE");
    // The handle is reused for THUMB, so DIR has to be finished first.
    gff.AddStructToStruct(&part, &bar, "THUMB", 0);
    gff.WriteFieldCResRef(&part, CResRef("uibit_brdr_16bct"), "IMAGE");
    CResStruct proto;
    gff.AddStructToStruct(&proto, &c, "PROTOITEM", 0);
    gff.WriteFieldINT(&proto, 5, "CONTROLTYPE");
    // The row follows the list's width less 24: 656 in the history lists, 306 in the effects
    // lists.
    qeltest::WriteGuiExtent(gff, proto, {0, 0, rect.width - 24, 20});
    qeltest::WriteGuiText(gff, proto, "dialogfont16x16", "", 0xFFFFFFFF, 17);
    qeltest::WriteGuiBorder(gff, proto, "HILIGHT", "", "", "uibit_fill_2bt", 2);
}

}  // namespace

std::string WriteMessagesLayout() {
    return qeltest::GuiLayoutBytes({0, 0, 800, 600}, [](CResGFF& gff, CResStruct&, CResList& controls) {
        int id = 0;
        MessagesList(gff, controls, "LB_MESSAGES", id++, {60, 120, 680, 400});
        MessagesList(gff, controls, "LB_DIALOG", id++, {60, 120, 680, 400});
        MessagesList(gff, controls, "LB_COMBAT", id++, {60, 120, 680, 400});
        // The two effects lists share the history lists' area: 60 to 390 and 410 to 740 across,
        // with the same bottom at 520. They start 30 lower to make room for their headings, which
        // end at 144.
        MessagesList(gff, controls, "LB_EFFECTS_GOOD", id++, {60, 150, 330, 370});
        MessagesList(gff, controls, "LB_EFFECTS_BAD", id++, {410, 150, 330, 370});
        // Under the top menu's tabs, right of its name; the filter row clear
        // of its portrait.
        DemoLabel(gff, controls, "LBL_MESSAGES", id++, {520, 50, 200, 24}, "Messages");
        DemoLabel(gff, controls, "LBL_EFFECTS_GOOD", id++, {60, 124, 330, 20}, "Good");
        DemoLabel(gff, controls, "LBL_EFFECTS_BAD", id++, {410, 124, 330, 20}, "Bad");
        {
            CResStruct c;
            qeltest::AddGuiControl(gff, controls, &c, "BTN_EXIT", id++, {620, 540, 120, 32});
            qeltest::WriteGuiBorder(gff, c, "BORDER", "", "", "uibit_fill_2bt", 2);
            qeltest::WriteGuiBorder(gff, c, "HILIGHT", "", "", "uibit_hilite", 2);
            qeltest::WriteGuiText(gff, c, "fnt_d16x16", "Back");
            qeltest::WriteGuiMoveTo(gff, c, -1, -1, -1, -1);
        }
        // DemoFrameBarRect is asked for bars 1 to 6, not from 0. The longest tag, "LBL_BAR6",
        // needs 9 of the 12 bytes with its terminator.
        for (int i = 1; i <= 6; ++i) {
            char tag[12];
            std::snprintf(tag, sizeof tag, "LBL_BAR%d", i);
            // A bar has no text, so null is passed for it and a border texture is named instead.
            DemoLabel(gff, controls, tag, id++, DemoFrameBarRect(i), nullptr, "uibit_brdr_16bet");
        }
        const char* const views[4][2] = {{"BTN_DIALOG", "Dialog"},
                                         {"BTN_FEEDBACK", "Feedback"},
                                         {"BTN_COMBAT", "Combat"},
                                         {"BTN_EFFECTS", "Effects"}};
        for (int i = 0; i < 4; ++i) {
            CResStruct c;
            // Lefts are 160, 290, 420 and 550, so 10 lies between buttons; the filter label ends
            // at 156, just before the first.
            qeltest::AddGuiControl(gff, controls, &c, views[i][0], id++, {160 + i * 130, 80, 120, 28});
            qeltest::WriteGuiBorder(gff, c, "BORDER", "", "", "uibit_fill_2bt", 2);
            qeltest::WriteGuiBorder(gff, c, "HILIGHT", "", "", "uibit_hilite", 2);
            qeltest::WriteGuiText(gff, c, "fnt_d16x16", views[i][1]);
            qeltest::WriteGuiMoveTo(gff, c, -1, -1, -1, -1);
        }
        DemoLabel(gff, controls, "LBL_FILTER", id++, {82, 84, 74, 20}, "Filter:");
    });
}

}  // namespace demodata
