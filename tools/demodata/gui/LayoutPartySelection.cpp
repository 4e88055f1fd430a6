// The party selection screen: twelve portrait buttons in a 4 by 3 grid
// (slots 7 and 10, and 4 and 11, share a place: whichever is shown takes
// it), their "not available" and portrait labels, the preview, the name
// and level, the count, the three buttons and the frame bars.
#include <cstdio>
#include <utility>

#include "DemoGuiScreens.h"
#include "LayoutParts.h"
#include "LayoutWriter.h"

namespace demodata {

namespace {

// The grid place of each slot (column, row); the twins share one.
constexpr int kPartyPlace[12][2] = {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {1, 1}, {0, 1},
                                    {2, 1}, {0, 2}, {1, 2}, {2, 2}, {0, 2}, {1, 1}};

qeltest::GuiRect PartyCell(int slot) {
    return {40 + kPartyPlace[slot][0] * 100, 100 + kPartyPlace[slot][1] * 110, 90, 100};
}

void PartyButton(CResGFF& gff, const CResList& controls, const char* tag, int id, qeltest::GuiRect rect,
                 const char* text, int up, int left, int down, int right) {
    CResStruct c;
    qeltest::AddGuiControl(gff, controls, &c, tag, id, rect);
    qeltest::WriteGuiBorder(gff, c, "BORDER", "uibit_brdr_16bct", "uibit_brdr_16bet", "", 0, 4);
    qeltest::WriteGuiBorder(gff, c, "HILIGHT", "uibit_brdr_16bct", "uibit_brdr_16bet", "", 0, 4);
    qeltest::WriteGuiText(gff, c, "fnt_d16x16", text);
    qeltest::WriteGuiMoveTo(gff, c, up, left, down, right);
}

}  // namespace

std::string WritePartySelectionLayout() {
    return qeltest::GuiLayoutBytes({0, 0, 800, 600}, [](CResGFF& gff, CResStruct&, CResList& controls) {
        // IDs: per slot i, the NA label 3i, the portrait 3i + 1, the button 3i + 2.
        auto buttonId = [](int slot) { return 3 * slot + 2; };
        // The buttons' own links (the screen rewires the twins' places).
        const int links[12][4] = {{-1, -1, 5, 1},  {-1, 0, 4, 2},  {-1, 1, 6, 3},  {2, 6, -1, 5},
                                  {1, 5, 8, 6},    {0, 3, 7, 4},   {2, 4, 9, 3},   {5, 9, -1, 8},
                                  {4, 7, -1, 9},   {6, 8, -1, 7},  {5, 9, -1, 8},  {1, 5, 8, 6}};
        for (int i = 0; i < 12; ++i) {
            char tag[16];
            const qeltest::GuiRect cell = PartyCell(i);
            std::snprintf(tag, sizeof tag, "LBL_NA%d", i);
            // The words in the middle of the cell, clear of its button's frame.
            CResStruct na;
            qeltest::AddGuiControl(gff, controls, &na, tag, 3 * i, cell);
            qeltest::WriteGuiText(gff, na, "fnt_d16x16", "N/A", 0xFFFFFFFF, 18);
            qeltest::WriteGuiBorder(gff, na, "BORDER", "", "", "uibit_fill_2bt", 2);
            std::snprintf(tag, sizeof tag, "LBL_CHAR%d", i);
            DemoLabel(gff, controls, tag, 3 * i + 1, {cell.left + 5, cell.top + 5, 80, 90}, nullptr, "inone");
            std::snprintf(tag, sizeof tag, "BTN_NPC%d", i);
            int moves[4];
            for (int d = 0; d < 4; ++d)
                moves[d] = links[i][d] < 0 ? -1 : buttonId(links[i][d]);
            PartyButton(gff, controls, tag, buttonId(i), cell, "", moves[0], moves[1], moves[2], moves[3]);
        }
        int id = 36;
        // The name's background before the name and level it holds; the
        // bevels frames round the grid and the preview; the title and the
        // grid's caption clear of the top menu.
        DemoLabel(gff, controls, "LBL_NAMEBACK", id++, {455, 385, 310, 64}, nullptr, "uibit_fill_2bt");
        DemoLabel(gff, controls, "LBL_COUNT", id++, {40, 440, 380, 24}, "");
        DemoLabel(gff, controls, "LBL_NPC_NAME", id++, {460, 390, 300, 24}, "");
        DemoLabel(gff, controls, "LBL_NPC_LEVEL", id++, {460, 420, 300, 24}, "");
        DemoLabel(gff, controls, "LBL_3D", id++, {460, 100, 300, 280}, nullptr);
        DemoLabel(gff, controls, "LBL_TITLE", id++, {450, 50, 270, 24}, "Party Selection");
        DemoLabel(gff, controls, "LBL_AVAILABLE", id++, {220, 64, 200, 24}, "Available");
        for (const auto& [tag, rect] : {std::pair{"LBL_BEVEL_L", qeltest::GuiRect{30, 90, 410, 340}},
                                        std::pair{"LBL_BEVEL_M", qeltest::GuiRect{450, 90, 320, 300}}}) {
            CResStruct c;
            qeltest::AddGuiControl(gff, controls, &c, tag, id++, rect);
            qeltest::WriteGuiBorder(gff, c, "BORDER", "uibit_brdr_16bct", "uibit_brdr_16bet", "", 0, 4);
        }
        PartyButton(gff, controls, "BTN_DONE", id++, {460, 540, 140, 32}, "Done", -1, -1, -1, -1);
        PartyButton(gff, controls, "BTN_BACK", id++, {620, 540, 140, 32}, "Back", -1, -1, -1, -1);
        PartyButton(gff, controls, "BTN_ACCEPT", id++, {460, 480, 300, 32}, "Add", -1, -1, -1, -1);
        for (int i = 1; i <= 5; ++i) {
            char tag[12];
            std::snprintf(tag, sizeof tag, "LBL_BAR%d", i);
            DemoLabel(gff, controls, tag, id++, DemoFrameBarRect(i), nullptr, "uibit_brdr_16bet");
        }
    });
}

}  // namespace demodata
