// The top menu: eight screen buttons (their IDs are the screen indices)
// over their tabs, the shown character's portrait, bars, name and classes,
// and the other two members with their change buttons.
#include "DemoGuiScreens.h"
#include <cstdio>

#include "LayoutWriter.h"

namespace demodata {

namespace {

// One entry of the strip, written as two controls: a button and the thin tab under it. The
// position in the array decides where both stand, while screen decides the button's ID.
struct TopMenuTab {
    const char* tab;
    const char* button;
    // Doubles as the button's control ID and as the target its neighbours' left and right moves
    // name, so it has to be unique and stay below the first ID given out after the buttons.
    int screen;
    const char* text;
};

// In the order the strip shows them.
const TopMenuTab kTopMenuTabs[] = {
    {"LBLH_EQU", "BTN_EQU", 0, "EQP"}, {"LBLH_INV", "BTN_INV", 1, "INV"}, {"LBLH_CHA", "BTN_CHAR", 2, "CHA"},
    {"LBLH_ABI", "BTN_ABI", 3, "ABI"}, {"LBLH_MSG", "BTN_MSG", 4, "PTY"}, {"LBLH_JOU", "BTN_JOU", 5, "JOU"},
    {"LBLH_MAP", "BTN_MAP", 6, "MAP"}, {"LBLH_OPT", "BTN_OPT", 7, "OPT"},
};

// Adds a control and then only the parts asked for: a null fill writes no border and a null text
// writes no text entry. An empty string is not null, so "" still writes a text entry with its
// font, as the name and class labels do.
void TopMenuLabel(CResGFF& gff, const CResList& controls, const char* tag, int id, qeltest::GuiRect rect,
                  const char* fill = nullptr, const char* text = nullptr) {
    CResStruct c;
    qeltest::AddGuiControl(gff, controls, &c, tag, id, rect);
    if (fill != nullptr)
        qeltest::WriteGuiBorder(gff, c, "BORDER", "", "", fill, 2);
    if (text != nullptr)
        qeltest::WriteGuiText(gff, c, "fnt_d16x16", text);
}

// The tabs start right of the name, which needs its room.
constexpr int kTabsLeft = 236;

// The shown character's name: two lines of 16 pixels, 144 wide, hold the
// longest name the name step takes (18 characters at 9 pixels), however it
// breaks.
void TopMenuNameLabel(CResGFF& gff, const CResList& controls, int id) {
    // The width is 236 - 92 = 144. Starting at x 90, the label ends at 234, 2 pixels short of the
    // first tab, and it follows kTabsLeft if that moves.
    TopMenuLabel(gff, controls, "LBL_CHARNAME", id, {90, 10, kTabsLeft - 92, 36}, nullptr, "");
}

}  // namespace

// Writes the eight buttons, their tabs, the class and name labels, the widget of slot 1 and then
// the two smaller member widgets. Only the buttons take their IDs from the table; the rest count
// up from 8.
std::string WriteTopMenuLayout() {
    return qeltest::GuiLayoutBytes({0, 0, 800, 110}, [](CResGFF& gff, CResStruct&, CResList& controls) {
        // Has to equal the number of entries in kTopMenuTabs, since both loops index the table
        // with it.
        const int count = 8;
        for (int i = 0; i < count; ++i) {
            const TopMenuTab& t = kTopMenuTabs[i];
            CResStruct c;
            // Buttons are 64 wide on a pitch of 70: the first starts at x 236, the last at 236 + 7
            // * 70 = 726 and ends at 790, inside the 800-wide panel.
            qeltest::AddGuiControl(gff, controls, &c, t.button, t.screen, {kTabsLeft + i * 70, 8, 64, 32});
            qeltest::WriteGuiBorder(gff, c, "BORDER", "", "", "uibit_fill_2bt", 2);
            qeltest::WriteGuiBorder(gff, c, "HILIGHT", "", "", "uibit_hilite", 2);
            qeltest::WriteGuiText(gff, c, "fnt_d16x16", t.text);
            // The moves name the neighbours' control IDs, with -1 at the ends, where the test also
            // keeps the index inside the table. For i = 0 the pair is -1 and 1, for i = 7 it is 6
            // and -1.
            const int left = i == 0 ? -1 : kTopMenuTabs[i - 1].screen;
            const int right = i == count - 1 ? -1 : kTopMenuTabs[i + 1].screen;
            qeltest::WriteGuiMoveTo(gff, c, -1, left, -1, right);
        }
        // IDs 0 to 7 belong to the buttons through their screen values, so the tabs take 8 to 15
        // and the labels start at 16.
        int id = count;
        for (int i = 0; i < count; ++i) {
            CResStruct c;
            qeltest::AddGuiControl(gff, controls, &c, kTopMenuTabs[i].tab, id++, {kTabsLeft + i * 70, 40, 64, 6});
            qeltest::WriteGuiBorder(gff, c, "BORDER", "", "", "uibit_fill_2bt", 2);
            qeltest::WriteGuiBorder(gff, c, "HILIGHT", "", "", "uibit_hilite", 2);
        }
        TopMenuLabel(gff, controls, "LBL_TOP_CLASS1", id++, {90, 50, 90, 16}, nullptr, "");
        TopMenuLabel(gff, controls, "LBL_TOP_CLASS2", id++, {90, 68, 90, 16}, nullptr, "");
        TopMenuLabel(gff, controls, "LBL_TOP_CLASS1LEVEL", id++, {180, 50, 24, 16}, nullptr, "");
        TopMenuLabel(gff, controls, "LBL_TOP_CLASS2LEVEL", id++, {180, 68, 24, 16}, nullptr, "");
        TopMenuNameLabel(gff, controls, id++);
        // The character widget of slot 1; the panel draws its controls in ID
        // order, so the back plate comes before the portrait it frames.
        TopMenuLabel(gff, controls, "LBL_BACK1", id++, {8, 8, 68, 84}, "uibit_fill_2bt");
        // The portrait sits 2 pixels inside the plate on each side: 8 + 2 = 10, 68 - 4 = 64 and 84
        // - 4 = 80.
        TopMenuLabel(gff, controls, "LBL_CHAR1", id++, {10, 10, 64, 80}, "po_demo");
        // The character at index 3 tells the bars apart: 'V' in PB_VIT1, 'P' in PB_PSI1. It picks
        // x 76 or 82 and the fill, so a renamed tag has to keep that position meaningful.
        for (const char* bar : {"PB_VIT1", "PB_PSI1"}) {
            CResStruct c;
            qeltest::AddGuiControl(gff, controls, &c, bar, id++, {bar[3] == 'V' ? 76 : 82, 10, 4, 80});
            // Maximum and current value are both 1, so the layout describes a full bar.
            gff.WriteFieldINT(&c, 1, "MAXVALUE");
            gff.WriteFieldINT(&c, 1, "CURVALUE");
            qeltest::WriteGuiBorder(gff, c, "PROGRESS", "", "",
                                    bar[3] == 'V' ? "friend_bar" : "uibit_fill_2bt", 2);
        }
        // The three 16-pixel icons line up along the portrait's bottom edge, 74 + 16 = 90, and
        // have higher IDs than the portrait, so they are drawn over it.
        TopMenuLabel(gff, controls, "LBL_LEVELUP1", id++, {10, 74, 16, 16}, "uibit_brdr_16bct");
        TopMenuLabel(gff, controls, "LBL_DEBILATATED1", id++, {26, 74, 16, 16}, "uibit_brdr_16bct");
        TopMenuLabel(gff, controls, "LBL_DISABLED1", id++, {42, 74, 16, 16}, "uibit_brdr_16bct");
        TopMenuLabel(gff, controls, "LBL_CMBTEFCTINC1", id++, {10, 10, 8, 8}, "uibit_brdr_16bet");
        TopMenuLabel(gff, controls, "LBL_CMBTEFCTRED1", id++, {18, 10, 8, 8}, "uibit_brdr_16bct");
        {
            CResStruct c;
            // Covers exactly the portrait's rectangle and gets no border or text here.
            qeltest::AddGuiControl(gff, controls, &c, "BTN_CHAR1", id++, {10, 10, 64, 80});
            qeltest::WriteGuiMoveTo(gff, c, -1, -1, -1, -1);
        }
        for (int member : {2, 3}) {
            // Each small plate is 34 wide from left - 1, so member 2 covers x 729 to 763 and
            // member 3 covers 764 to 798, side by side without overlap.
            const int left = member == 2 ? 730 : 765;
            char tag[16];
            std::snprintf(tag, sizeof tag, "LBL_BACK%d", member);
            TopMenuLabel(gff, controls, tag, id++, {left - 1, 59, 34, 42}, "uibit_fill_2bt");
            std::snprintf(tag, sizeof tag, "LBL_CHAR%d", member);
            TopMenuLabel(gff, controls, tag, id++, {left, 60, 32, 40}, "po_demo");
            std::snprintf(tag, sizeof tag, "LBL_LEVELUP%d", member);
            TopMenuLabel(gff, controls, tag, id++, {left, 90, 10, 10}, "uibit_brdr_16bct");
            std::snprintf(tag, sizeof tag, "BTN_CHANGE%d", member);
            CResStruct c;
            qeltest::AddGuiControl(gff, controls, &c, tag, id++, {left, 60, 32, 40});
            qeltest::WriteGuiMoveTo(gff, c, -1, -1, -1, -1);
        }
        TopMenuLabel(gff, controls, "LBL_SECTITLE", id++, {300, 60, 200, 20}, nullptr, "");
    });
}

}  // namespace demodata
