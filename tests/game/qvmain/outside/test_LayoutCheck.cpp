// The readability check on small state files and screens made for it: each
// fault it names shows on a fixture, and the sound screen of the same kind
// passes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GuiState.h"
#include "LayoutCheck.h"

namespace {

using outside::CheckLayout;
using outside::GuiState;
using outside::Screen;

// A screen of one colour, with a box of another.
Screen Plain(const int rgb[3], outside::Box box = {}, const int boxRgb[3] = nullptr) {
    // The size is fixed at the 200 by 100 that most fixtures give in their gui line, so a box in
    // panel coordinates can be painted at the same numbers when its panel starts at 0 0. The box
    // is left, top, width and height; without a box colour the whole screen takes the first
    // colour.
    Screen screen;
    screen.width = 200;
    screen.height = 100;
    // Pixels run row by row with three bytes each, so the byte for channel c at x, y is (y * 200 +
    // x) * 3 + c. The last one, at 199, 99 and channel 2, is 59999, which just fits the 60000
    // bytes made here. The tests that paint by hand below use the same formula and must change
    // with it.
    screen.rgb.resize(200 * 100 * 3);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
            for (int c = 0; c < 3; ++c)
                screen.rgb[(y * 200 + x) * 3 + c] =
                    static_cast<uint8_t>(boxRgb != nullptr && box.Holds(x, y) ? boxRgb[c] : rgb[c]);
    return screen;
}

// The usual ground behind the fixtures' texts. White on it has the greatest contrast there is,
// 21:1, so a fixture about overlaps or missing textures does not also report a contrast fault and
// break the rule of one fault per case.
const int kBlack[3] = {0, 0, 0};

// One small state file with the result expected of it. The three strings are used together by a
// single loop, which compares the fault as a whole string, so a change in the wording of a message
// in the check needs the same change in this table.
struct Case {
    // Shown when a case fails, but it also picks the screen: a name that contains "on a light
    // screen" gets the lit box, and any other gets plain black. Renaming a contrast case can
    // therefore change what it tests.
    const char* name;
    // Controls, texts, rows and cells are placed relative to the panel, and a text is not moved
    // again by its control. The skillinfo_p panel at 20 30 with a text at 0 12 draws that text at
    // 20, 42 on the screen. A doubled backslash before n puts two characters inside the quoted
    // text, as the state file writes a line break, while a single one ends a line of the file.
    const char* state;
    // The form is the panel, then the control's tag, then the kind of fault and its details. A
    // dash stands in place of the tag when the fault is the panel's own, as for map_p, and "row 0"
    // when it lies in a list's row. Faults found by reading a list's rows as entries, such as
    // glued or repeated ones, name the list instead.
    const char* fault;  // "" for none
};

// Many faults have a near twin that must pass, so a rule made too strict fails as surely as one
// made too loose; keep both when changing one. File order is drawing order: a later control lies
// over an earlier one, and a later panel over an earlier panel. In the second case the texts cover
// 0 to 30 by 0 to 16 and 10 to 40 by 8 to 24, so they share 20 by 8 pixels, and the fault names
// the earlier text first.
const Case kCases[] = {
    {"two texts apart",
     "gui 200 100 gamma 1.0 mouse 0 0\n"
     "panel menu_p 0 0 200 100 flags 045\n"
     "    back none\n"
     "  0 LBL_A 0 0 100 20 v1 e1 a0 'One'\n"
     "    text 0 0 30 16 room 100 20 widest 30 lines 1 rgb 255 255 255\n"
     "  1 LBL_B 0 30 100 20 v1 e1 a0 'Two'\n"
     "    text 0 30 30 16 room 100 20 widest 30 lines 1 rgb 255 255 255\n",
     ""},
    {"two texts over each other",
     "gui 200 100 gamma 1.0 mouse 0 0\n"
     "panel menu_p 0 0 200 100 flags 045\n"
     "    back none\n"
     "  0 LBL_A 0 0 100 20 v1 e1 a0 'One'\n"
     "    text 0 0 30 16 room 100 20 widest 30 lines 1 rgb 255 255 255\n"
     "  1 LBL_B 10 8 100 20 v1 e1 a0 'Two'\n"
     "    text 10 8 30 16 room 100 20 widest 30 lines 1 rgb 255 255 255\n",
     "menu_p LBL_A: overlap: 'One' meets menu_p LBL_B 'Two'"},
    {"a text over another panel's text",
     "gui 200 100 gamma 1.0 mouse 0 0\n"
     "panel under_p 0 0 200 100 flags 045\n"
     "    back none\n"
     "  0 LBL_A 0 0 100 20 v1 e1 a0 'Below'\n"
     "    text 0 0 40 16 room 100 20 widest 40 lines 1 rgb 255 255 255\n"
     "panel over_p 0 0 200 100 flags 045 modal\n"
     "    back none\n"
     "  0 LBL_B 0 0 100 20 v1 e1 a0 'Above'\n"
     "    text 0 0 40 16 room 100 20 widest 40 lines 1 rgb 255 255 255\n",
     "under_p LBL_A: overlap: 'Below' meets over_p LBL_B 'Above'"},
    {"a text hidden by the filled panel over it",
     "gui 200 100 gamma 1.0 mouse 0 0\n"
     "panel under_p 0 0 200 100 flags 045\n"
     "    back none\n"
     "  0 LBL_A 0 0 100 20 v1 e1 a0 'Below'\n"
     "    text 0 0 40 16 room 100 20 widest 40 lines 1 rgb 255 255 255\n"
     "panel over_p 0 0 200 100 flags 045 modal\n"
     "    back 0 0 0 255\n"
     "  0 LBL_B 0 0 100 20 v1 e1 a0 'Above'\n"
     "    text 0 0 40 16 room 100 20 widest 40 lines 1 rgb 255 255 255\n",
     ""},
    {"a text wider than its control",
     "gui 200 100 gamma 1.0 mouse 0 0\n"
     "panel menu_p 0 0 200 100 flags 045\n"
     "    back none\n"
     "  0 LBL_A 0 0 50 20 v1 e1 a0 'Unbreakable'\n"
     "    text 0 0 90 16 room 50 20 widest 90 lines 1 rgb 255 255 255\n",
     "menu_p LBL_A: too wide: 'Unbreakable' 90 px in 50"},
    {"a door's prompt naming no place",
     "gui 200 100 gamma 1.0 mouse 0 0\n"
     "panel areatrans_p 0 0 200 40 flags 045\n"
     "    back none\n"
     "  0 LBL_TEXTBG 0 0 200 16 v1 e1 a0 ''\n"
     "    image uibit_fill_2bt 16 16 fill\n"
     "  1 LBL_DESCRIPTION 10 0 180 16 v1 e1 a0 ''\n",
     "areatrans_p LBL_TEXTBG: empty bar: what it backs shows nothing"},
    {"a summary box with its OK alone",
     "gui 200 100 gamma 1.0 mouse 0 0\n"
     "panel statussummary_p 0 0 200 100 flags 045 modal\n"
     "    back none\n"
     "  0 LB_GAINS 0 0 200 60 v1 e1 a0 '' list -1/0\n"
     "  1 BTN_OK 0 70 60 20 v1 e1 a0 'OK'\n"
     "    text 0 70 20 16 room 60 20 widest 20 lines 1 rgb 255 255 255\n",
     "statussummary_p -: empty box: shown with no text"},
    {"a summary box with a gain",
     "gui 200 100 gamma 1.0 mouse 0 0\n"
     "panel statussummary_p 0 0 200 100 flags 045 modal\n"
     "    back none\n"
     "  0 LB_GAINS 0 0 200 60 v1 e1 a0 '' list -1/1\n"
     "    row 0 0 0 200 20 'Journal updated'\n"
     "    text 0 0 100 16 room 200 20 widest 100 lines 1 rgb 255 255 255\n"
     "  1 BTN_OK 0 70 60 20 v1 e1 a0 'OK'\n"
     "    text 0 70 20 16 room 60 20 widest 20 lines 1 rgb 255 255 255\n",
     ""},
    {"light text on a light screen",
     "gui 200 100 gamma 1.0 mouse 0 0\n"
     "panel menu_p 0 0 200 100 flags 045\n"
     "    back none\n"
     "  0 BTN_A 0 0 100 20 v1 e1 a1 'Lit'\n"
     "    text 0 0 30 16 room 100 20 widest 30 lines 1 rgb 179 179 153\n",
     "menu_p BTN_A: contrast: 'Lit' 1.04:1 (179,179,153 on 90,200,160)"},
    {"an unavailable button's light text on a light screen",
     "gui 200 100 gamma 1.0 mouse 0 0\n"
     "panel menu_p 0 0 200 100 flags 045\n"
     "    back none\n"
     "  0 BTN_A 0 0 100 20 v1 e1 a0 'Use'\n"
     "    text 0 0 30 16 room 100 20 widest 30 lines 1 rgb 179 179 153 line 16 unavailable\n",
     ""},
    {"a text half under a control drawn after it",
     "gui 200 100 gamma 1.0 mouse 0 0\n"
     "panel menu_p 0 0 200 100 flags 045\n"
     "    back none\n"
     "  0 LBL_TITLE 0 0 100 20 v1 e1 a0 'Inventory'\n"
     "    text 0 0 60 16 room 100 20 widest 60 lines 1 rgb 255 255 255 line 16\n"
     "  1 BTN_PORTRAIT 40 0 40 40 v1 e1 a0 ''\n"
     "    image po_face 64 64\n",
     "menu_p LBL_TITLE: hidden: 'Inventory' under menu_p BTN_PORTRAIT"},
    {"a text inside a frame drawn after it",
     "gui 200 100 gamma 1.0 mouse 0 0\n"
     "panel menu_p 0 0 200 100 flags 045\n"
     "    back none\n"
     "  0 LBL_NA 0 0 90 100 v1 e1 a0 'N/A'\n"
     "    text 30 40 27 16 room 90 100 widest 27 lines 1 rgb 255 255 255 line 16\n"
     "  1 BTN_NPC 0 0 90 100 v1 e1 a0 ''\n"
     "    image uibit_brdr_16bct 16 16 corner 4\n"
     "    image uibit_brdr_16bet 16 16 edge 4\n",
     ""},
    {"a text in the band of a frame drawn after it",
     "gui 200 100 gamma 1.0 mouse 0 0\n"
     "panel menu_p 0 0 200 100 flags 045\n"
     "    back none\n"
     "  0 LBL_NA 0 0 90 100 v1 e1 a0 'N/A'\n"
     "    text 0 0 27 16 room 90 100 widest 27 lines 1 rgb 255 255 255 line 16\n"
     "  1 BTN_NPC 0 0 90 100 v1 e1 a0 ''\n"
     "    image uibit_brdr_16bct 16 16 corner 4\n"
     "    image uibit_brdr_16bet 16 16 edge 4\n",
     "menu_p LBL_NA: hidden: 'N/A' under menu_p BTN_NPC"},
    {"a text across a frame drawn after it",
     "gui 200 100 gamma 1.0 mouse 0 0\n"
     "panel menu_p 0 0 200 100 flags 045\n"
     "    back none\n"
     "  0 LBL_NAME 0 0 100 20 v1 e1 a0 'Available'\n"
     "    text 0 0 81 16 room 100 20 widest 81 lines 1 rgb 255 255 255 line 16\n"
     "  1 LBL_BEVEL 40 10 150 80 v1 e1 a0 ''\n"
     "    image uibit_brdr_16bct 16 16 corner 4\n"
     "    image uibit_brdr_16bet 16 16 edge 4\n",
     "menu_p LBL_NAME: hidden: 'Available' under menu_p LBL_BEVEL"},
    {"a text under a fill drawn after it",
     "gui 200 100 gamma 1.0 mouse 0 0\n"
     "panel menu_p 0 0 200 100 flags 045\n"
     "    back none\n"
     "  0 LBL_NAME 10 10 100 20 v1 e1 a0 'Mira'\n"
     "    text 10 10 36 16 room 100 20 widest 36 lines 1 rgb 255 255 255 line 16\n"
     "  1 LBL_NAMEBACK 0 0 200 60 v1 e1 a0 ''\n"
     "    image uibit_fill_2bt 16 16 fill\n",
     "menu_p LBL_NAME: hidden: 'Mira' under menu_p LBL_NAMEBACK"},
    {"a text over the control drawn before it",
     "gui 200 100 gamma 1.0 mouse 0 0\n"
     "panel menu_p 0 0 200 100 flags 045\n"
     "    back none\n"
     "  0 BTN_PORTRAIT 0 0 100 40 v1 e1 a0 ''\n"
     "    image po_face 64 64\n"
     "  1 LBL_TITLE 0 0 100 20 v1 e1 a0 'Inventory'\n"
     "    text 0 0 60 16 room 100 20 widest 60 lines 1 rgb 255 255 255 line 16\n",
     ""},
    {"a text half under a later panel's tab",
     "gui 200 100 gamma 1.0 mouse 0 0\n"
     "panel inventory_p 0 0 200 100 flags 045\n"
     "    back none\n"
     "  0 LBL_TITLE 0 0 100 20 v1 e1 a0 'Inventory'\n"
     "    text 0 0 60 16 room 100 20 widest 60 lines 1 rgb 255 255 255 line 16\n"
     "panel top_p 0 0 200 100 flags 045\n"
     "    back none\n"
     "  0 BTN_TAB 30 0 30 20 v1 e1 a0 ''\n"
     "    image tab_inv 32 32\n",
     "inventory_p LBL_TITLE: hidden: 'Inventory' under top_p BTN_TAB"},
    {"a text wrapping past its control",
     "gui 200 100 gamma 1.0 mouse 0 0\n"
     "panel menu_p 0 0 200 100 flags 045\n"
     "    back none\n"
     "  0 CB_SHOW 0 0 100 20 v1 e1 a0 'Show completed quests'\n"
     "    text 0 0 90 20 room 100 20 widest 90 lines 2 rgb 255 255 255 line 16\n",
     "menu_p CB_SHOW: overrun: 'Show completed quests' 2 lines of 16 px in 20"},
    {"a text wrapping past the room inside its button's border",
     "gui 200 100 gamma 1.0 mouse 0 0\n"
     "panel menu_p 0 0 200 100 flags 045\n"
     "    back none\n"
     "  0 BTN_SWAP 0 0 100 32 v1 e1 a0 'Show completed quests'\n"
     "    text 2 2 90 28 room 96 28 widest 90 lines 2 rgb 255 255 255 line 16\n",
     "menu_p BTN_SWAP: overrun: 'Show completed quests' 2 lines of 16 px in 28"},
    {"a line taller than its label",
     "gui 200 100 gamma 1.0 mouse 0 0\n"
     "panel menu_p 0 0 200 100 flags 045\n"
     "    back none\n"
     "  0 LBL_A 0 0 100 12 v1 e1 a0 'Name'\n"
     "    text 0 0 30 12 room 100 12 widest 30 lines 1 rgb 255 255 255 line 16\n",
     "menu_p LBL_A: overrun: 'Name' 1 lines of 16 px in 12"},
    {"two lines in a control tall enough",
     "gui 200 100 gamma 1.0 mouse 0 0\n"
     "panel menu_p 0 0 200 100 flags 045\n"
     "    back none\n"
     "  0 LBL_A 0 0 100 40 v1 e1 a0 'Show\\nquests'\n"
     "    text 0 0 50 32 room 100 40 widest 50 lines 2 rgb 255 255 255 line 16\n",
     ""},
    {"a log entry whose pieces are glued",
     "gui 200 100 gamma 1.0 mouse 0 0\n"
     "panel messages_p 0 0 200 100 flags 045\n"
     "    back none\n"
     "  0 LB_COMBAT 0 0 200 60 v1 e1 a0 '' list -1/2\n"
     "    row 0 0 0 200 20 'Attack: 3 = 2 (roll) + 0 (base)1 bonus'\n"
     "    row 1 0 20 200 20 'Raider hits you (9 damage) Critical hit!'\n",
     "messages_p LB_COMBAT: glued: 'Attack: 3 = 2 (roll) + 0 (base)1 bonus' at ')1'"},
    {"a log entry glued after its damage",
     "gui 200 100 gamma 1.0 mouse 0 0\n"
     "panel messages_p 0 0 200 100 flags 045\n"
     "    back none\n"
     "  0 LB_COMBAT 0 0 200 60 v1 e1 a0 '' list -1/1\n"
     "    row 0 0 0 200 20 'Raider misses you (0 damage)Automatic miss.'\n",
     "messages_p LB_COMBAT: glued: 'Raider misses you (0 damage)Automatic miss.' at ')A'"},
    {"a line of bare punctuation",
     "gui 200 100 gamma 1.0 mouse 0 0\n"
     "panel menu_p 0 0 200 100 flags 045\n"
     "    back none\n"
     "  0 LBL_DESC 0 0 100 40 v1 e1 a0 'Medical pack\\n :'\n"
     "    text 0 0 90 32 room 100 40 widest 90 lines 2 rgb 255 255 255 line 16\n",
     "menu_p LBL_DESC: punctuation: 'Medical pack\\n :' has a line ' :'"},
    {"a portrait under its back plate drawn after it",
     "gui 200 100 gamma 1.0 mouse 0 0\n"
     "panel top_p 0 0 200 100 flags 045\n"
     "    back none\n"
     "  0 LBL_CHAR1 10 10 64 80 v1 e1 a0 ''\n"
     "    image po_demo_m1 64 64 fill\n"
     "  1 LBL_BACK1 8 8 68 84 v1 e1 a0 ''\n"
     "    image uibit_fill_2bt 16 16 fill\n",
     "top_p LBL_CHAR1: buried: under top_p LBL_BACK1"},
    {"a portrait over its back plate",
     "gui 200 100 gamma 1.0 mouse 0 0\n"
     "panel top_p 0 0 200 100 flags 045\n"
     "    back none\n"
     "  0 LBL_BACK1 8 8 68 84 v1 e1 a0 ''\n"
     "    image uibit_fill_2bt 16 16 fill\n"
     "  1 LBL_CHAR1 10 10 64 80 v1 e1 a0 ''\n"
     "    image po_demo_m1 64 64 fill\n"
     "  2 LBL_FRAME 8 8 68 84 v1 e1 a0 ''\n"
     "    image uibit_brdr_16bct 16 16 corner 4\n",
     ""},
    {"the hover reticle over the target's indicator",
     "gui 200 100 gamma 1.0 mouse 0 0\n"
     "panel mipc28x6_p 0 0 200 100 flags 045\n"
     "    back none\n"
     "  -1  20 20 64 64 v1 e1 a0 ''\n"
     "    image friendlyreticle2 8 8 fill\n"
     "  -1  20 20 64 64 v1 e1 a0 ''\n"
     "    image friendlyreticle 8 8 fill\n",
     ""},
    {"a control character in a button's text",
     "gui 200 100 gamma 1.0 mouse 0 0\n"
     "panel container_p 0 0 200 100 flags 045\n"
     "    back none\n"
     "  0 BTN_OK 0 0 100 20 v1 e1 a0 '\x10 Take'\n"
     "    text 0 0 40 16 room 100 20 widest 40 lines 1 rgb 255 255 255 line 16\n",
     "container_p BTN_OK: control character: \\x10 in the text"},
    {"a controller glyph as the dump names it",
     "gui 200 100 gamma 1.0 mouse 0 0\n"
     "panel container_p 0 0 200 100 flags 045\n"
     "    back none\n"
     "  0 BTN_OK 0 0 100 20 v1 e1 a0 '[A] Take'\n"
     "    text 0 0 60 16 room 100 20 widest 60 lines 1 rgb 255 255 255 line 16\n",
     ""},
    {"a button's caption alone on a line under the buttons",
     "gui 200 100 gamma 1.0 mouse 0 0\n"
     "panel container_p 0 0 200 100 flags 045\n"
     "    back none\n"
     "  0 BTN_OK 0 0 60 20 v1 e1 a0 'Take'\n"
     "    text 10 2 32 16 room 60 20 widest 32 lines 1 rgb 255 255 255 line 16\n"
     "  1 LBL_OK 0 40 60 20 v1 e1 a0 'Take'\n"
     "    text 0 42 32 16 room 60 20 widest 32 lines 1 rgb 255 255 255 line 16\n",
     "container_p LBL_OK: stray: 'Take' repeats BTN_OK alone on its line"},
    {"a view's title over the button of the same name",
     "gui 200 100 gamma 1.0 mouse 0 0\n"
     "panel store_p 0 0 200 100 flags 045\n"
     "    back none\n"
     "  0 LBL_BUYSELL 0 0 60 20 v1 e1 a0 'Buy'\n"
     "    text 0 2 24 16 room 60 20 widest 24 lines 1 rgb 255 255 255 line 16\n"
     "  1 BTN_Accept 0 60 60 20 v1 e1 a0 'Buy'\n"
     "    text 10 62 24 16 room 60 20 widest 24 lines 1 rgb 255 255 255 line 16\n",
     ""},
    {"the caption beside its key",
     "gui 200 100 gamma 1.0 mouse 0 0\n"
     "panel container_p 0 0 200 100 flags 045\n"
     "    back none\n"
     "  0 BTN_OK 0 0 60 20 v1 e1 a0 'Take'\n"
     "    text 10 2 32 16 room 60 20 widest 32 lines 1 rgb 255 255 255 line 16\n"
     "  1 LBL_B 0 40 60 20 v1 e1 a0 'Return'\n"
     "    text 0 42 48 16 room 60 20 widest 48 lines 1 rgb 255 255 255 line 16\n"
     "  2 LBL_OK 70 40 60 20 v1 e1 a0 'Take'\n"
     "    text 70 42 32 16 room 60 20 widest 32 lines 1 rgb 255 255 255 line 16\n",
     ""},
    {"a message's bar with no message",
     "gui 200 100 gamma 1.0 mouse 0 0\n"
     "panel mipc28x6_p 0 0 200 100 flags 045\n"
     "    back none\n"
     "  0 LBL_CMBTMSGBG 0 40 200 28 v1 e1 a0 ''\n"
     "    image hud_namebg 8 8 fill\n"
     "  1 LBL_CMBTMODEMSG 6 44 188 20 v1 e1 a0 ''\n",
     "mipc28x6_p LBL_CMBTMSGBG: empty bar: what it backs shows nothing"},
    {"a message on its bar",
     "gui 200 100 gamma 1.0 mouse 0 0\n"
     "panel mipc28x6_p 0 0 200 100 flags 045\n"
     "    back none\n"
     "  0 LBL_CMBTMSGBG 0 40 200 28 v1 e1 a0 ''\n"
     "    image hud_namebg 8 8 fill\n"
     "  1 LBL_CMBTMODEMSG 6 44 188 20 v1 e1 a0 'Defending'\n"
     "    text 6 44 72 16 room 188 20 widest 72 lines 1 rgb 255 255 255 line 16\n",
     ""},
    {"a lone colon as a label",
     "gui 200 100 gamma 1.0 mouse 0 0\n"
     "panel menu_p 0 0 200 100 flags 045\n"
     "    back none\n"
     "  0 LBL_NAME 0 0 100 20 v1 e1 a0 ':'\n"
     "    text 0 0 8 16 room 100 20 widest 8 lines 1 rgb 255 255 255 line 16\n",
     "menu_p LBL_NAME: punctuation: ':' has a line ':'"},
    {"arrow buttons",
     "gui 200 100 gamma 1.0 mouse 0 0\n"
     "panel menu_p 0 0 200 100 flags 045\n"
     "    back none\n"
     "  0 BTN_ARRL 0 0 20 20 v1 e1 a0 '<'\n"
     "    text 6 2 8 16 room 20 20 widest 8 lines 1 rgb 255 255 255 line 16\n"
     "  1 BTN_ARRR 40 0 20 20 v1 e1 a0 '>'\n"
     "    text 46 2 8 16 room 20 20 widest 8 lines 1 rgb 255 255 255 line 16\n",
     ""},
    {"an image without its texture",
     "gui 200 100 gamma 1.0 mouse 0 0\n"
     "panel store_p 0 0 200 100 flags 045\n"
     "    back none\n"
     "  0 BTN_ICON 0 0 32 32 v1 e1 a0 ''\n"
     "    image it_medpack 0 0\n",
     "store_p BTN_ICON: no texture: image it_medpack"},
    {"an item row's icon without its texture",
     "gui 200 100 gamma 1.0 mouse 0 0\n"
     "panel inventory_p 0 0 200 100 flags 045\n"
     "    back none\n"
     "  0 LB_ITEMS 0 0 200 60 v1 e1 a0 '' list -1/1\n"
     "    row 0 0 0 200 36 'Datapad'\n"
     "    image uibit_eqp_itm1 8 8 fill\n"
     "    image idemo_datapad_0 0 0 icon\n",
     "inventory_p row 0: no texture: image idemo_datapad_0"},
    {"an icon whose texture the game did not find",
     "gui 200 100 gamma 1.0 mouse 0 0\n"
     "panel abilities_p 0 0 200 100 flags 045\n"
     "    back none\n"
     "  0 LB_ABILITIES 0 0 200 60 v1 e1 a0 '' list -1/1\n"
     "    row 0 0 0 200 42 'Stealth'\n"
     "    image inone 2 2 icon missing\n",
     "abilities_p row 0: no texture: image inone"},
    {"a border's corner whose texture the game did not find",
     "gui 200 100 gamma 1.0 mouse 0 0\n"
     "panel menu_p 0 0 200 100 flags 045\n"
     "    back none\n"
     "  0 LBL_BEVEL 0 0 100 40 v1 e1 a0 ''\n"
     "    image uibit_brdr_16bct 2 2 corner 4 missing\n",
     "menu_p LBL_BEVEL: no texture: image uibit_brdr_16bct"},
    {"a panel's picture without its texture",
     "gui 200 100 gamma 1.0 mouse 0 0\n"
     "panel map_p 0 0 200 100 flags 045\n"
     "    back none\n"
     "    image lbl_mapm28aa 0 0 icon\n",
     "map_p -: no texture: image lbl_mapm28aa"},
    {"an icon beside a text, within the text's box",
     "gui 200 100 gamma 1.0 mouse 0 0\n"
     "panel menu_p 0 0 200 100 flags 045\n"
     "    back none\n"
     "  0 LBL_NAME 0 0 100 20 v1 e1 a0 'Bolt'\n"
     "    text 0 0 36 16 room 100 20 widest 36 lines 1 rgb 255 255 255 line 16\n"
     "  1 LBL_POWER 0 0 100 40 v1 e1 a0 ''\n"
     "    image ip_bolt 32 32 icon\n",
     ""},
    {"a list showing an item twice",
     "gui 200 100 gamma 1.0 mouse 0 0\n"
     "panel store_p 0 0 200 100 flags 045\n"
     "    back none\n"
     "  0 LB_ITEMS 0 0 200 60 v1 e1 a0 '' list -1/2\n"
     "    row 0 0 0 200 20 'Medical pack'\n"
     "    row 1 0 20 200 20 'Medical pack'\n",
     "store_p LB_ITEMS: repeated row: 'Medical pack'"},
    {"a value button with no text",
     "gui 200 100 gamma 1.0 mouse 0 0\n"
     "panel optgraphicadv_p 0 0 200 100 flags 045\n"
     "    back none\n"
     "  0 BTN_ANTIALIAS 40 0 100 20 v1 e1 a0 ''\n"
     "    image uibit_fill_2bt 16 16 fill\n"
     "  1 BTN_ANTIALIASLEFT 0 0 20 20 v1 e1 a0 '<'\n"
     "    text 6 2 8 16 room 20 20 widest 8 lines 1 rgb 255 255 255 line 16\n"
     "    image uibit_fill_2bt 16 16 fill\n",
     "optgraphicadv_p BTN_ANTIALIAS: blank: shows neither a text nor a picture"},
    {"a portrait button",
     "gui 200 100 gamma 1.0 mouse 0 0\n"
     "panel portcust_p 0 0 200 100 flags 045\n"
     "    back none\n"
     "  0 BTN_PORTRAIT 0 0 64 64 v1 e1 a0 ''\n"
     "    image po_demo_m1 64 64 fill\n",
     ""},
    {"an action's icon in its column",
     "gui 200 100 gamma 1.0 mouse 0 0\n"
     "panel mipc28x6_p 0 0 200 100 flags 045\n"
     "    back none\n"
     "  0 BTN_ACTION0 0 0 44 60 v1 e1 a0 ''\n"
     "    image uibit_fill_2bt 16 16 fill\n"
     "  1 LBL_ACTION0 6 14 32 32 v1 e1 a0 ''\n"
     "    image ip_flare 32 32 fill\n"
     "  2 BTN_BACK 0 70 60 20 v1 e1 a0 'Back'\n"
     "    text 0 70 36 16 room 60 20 widest 36 lines 1 rgb 255 255 255 line 16\n"
     "    image uibit_fill_2bt 16 16 fill\n",
     ""},
    {"a list row with no text",
     "gui 200 100 gamma 1.0 mouse 0 0\n"
     "panel titlemusic_p 0 0 200 100 flags 045\n"
     "    back none\n"
     "  0 LB_MUSIC 0 0 200 60 v1 e1 a0 '' list -1/1\n"
     "    row 0 0 0 200 20 ''\n"
     "    image uibit_fill_2bt 16 16 fill\n"
     "  1 BTN_BACK 0 70 60 20 v1 e1 a0 'Back'\n"
     "    text 0 70 36 16 room 60 20 widest 36 lines 1 rgb 255 255 255 line 16\n"
     "    image uibit_fill_2bt 16 16 fill\n",
     "titlemusic_p row 0: blank: shows neither a text nor a picture"},
    {"a key column with a key in one row only",
     "gui 200 100 gamma 1.0 mouse 0 0\n"
     "panel optkeymapping_p 0 0 200 100 flags 045\n"
     "    back none\n"
     "  0 LST_EventList 0 0 200 60 v1 e1 a0 '' list -1/2\n"
     "    row 0 0 0 200 20 'Pause'\n"
     "    text 0 0 40 16 room 140 20 widest 40 lines 1 rgb 255 255 255\n"
     "    cell 150 0 50 20 'Space'\n"
     "    text 150 0 40 16 room 50 20 widest 40 lines 1 rgb 255 255 255\n"
     "    row 1 0 20 200 20 'Forward'\n"
     "    text 0 20 56 16 room 140 20 widest 56 lines 1 rgb 255 255 255\n"
     "    cell 150 20 50 20 ''\n",
     "optkeymapping_p row 1: empty column: no value in cell 1 where 1 of 2 rows of LST_EventList have one"},
    {"a key column with a key in every row",
     "gui 200 100 gamma 1.0 mouse 0 0\n"
     "panel optkeymapping_p 0 0 200 100 flags 045\n"
     "    back none\n"
     "  0 LST_EventList 0 0 200 60 v1 e1 a0 '' list -1/2\n"
     "    row 0 0 0 200 20 'Pause'\n"
     "    text 0 0 40 16 room 140 20 widest 40 lines 1 rgb 255 255 255\n"
     "    cell 150 0 50 20 'Space'\n"
     "    text 150 0 40 16 room 50 20 widest 40 lines 1 rgb 255 255 255\n"
     "    row 1 0 20 200 20 'Forward'\n"
     "    text 0 20 56 16 room 140 20 widest 56 lines 1 rgb 255 255 255\n"
     "    cell 150 20 50 20 'W'\n"
     "    text 150 20 8 16 room 50 20 widest 8 lines 1 rgb 255 255 255\n",
     ""},
    {"a heading with nothing under it",
     "gui 200 100 gamma 1.0 mouse 0 0\n"
     "panel equip_p 0 0 200 100 flags 045\n"
     "    back none\n"
     "  0 LBL_ATTACK 120 0 60 16 v1 e1 a0 'Attack'\n"
     "    text 120 0 48 16 room 60 16 widest 48 lines 1 rgb 255 255 255\n"
     "  1 LB_ITEMS 0 20 200 60 v1 e1 a0 '' list -1/1\n"
     "    row 0 0 20 200 20 'Sidearm'\n"
     "    text 0 20 56 16 room 100 20 widest 56 lines 1 rgb 255 255 255\n",
     "equip_p row 0: empty column: nothing under the heading 'Attack' (LBL_ATTACK)"},
    {"a heading with a value under it",
     "gui 200 100 gamma 1.0 mouse 0 0\n"
     "panel equip_p 0 0 200 100 flags 045\n"
     "    back none\n"
     "  0 LBL_NAME 0 0 60 16 v1 e1 a0 'Name'\n"
     "    text 0 0 32 16 room 60 16 widest 32 lines 1 rgb 255 255 255\n"
     "  1 LB_ITEMS 0 20 200 60 v1 e1 a0 '' list -1/1\n"
     "    row 0 0 20 200 20 'Sidearm'\n"
     "    text 0 20 56 16 room 100 20 widest 56 lines 1 rgb 255 255 255\n",
     ""},
    {"a pop-up with no backdrop over a screen's button",
     "gui 200 100 gamma 1.0 mouse 0 0\n"
     "panel custpnl_p 0 0 200 100 flags 045\n"
     "    back none\n"
     "  0 BTN_STEP 0 40 200 20 v1 e1 a0 ''\n"
     "    image po_step 64 64 fill\n"
     "panel skillinfo_p 20 30 160 60 flags 045 modal\n"
     "    back none\n"
     "  0 LBL_MESSAGE 0 10 160 20 v1 e1 a0 'Feats granted'\n"
     "    text 0 12 104 16 room 160 20 widest 104 lines 1 rgb 255 255 255\n",
     "skillinfo_p LBL_MESSAGE: no backdrop: drawn over custpnl_p BTN_STEP"},
    {"a pop-up with a translucent shade over a screen's button",
     "gui 200 100 gamma 1.0 mouse 0 0\n"
     "panel custpnl_p 0 0 200 100 flags 045\n"
     "    back none\n"
     "  0 BTN_STEP 0 40 200 20 v1 e1 a0 ''\n"
     "    image po_step 64 64 fill\n"
     "panel skillinfo_p 20 30 160 60 flags 045 modal\n"
     "    back shade 100\n"
     "  0 LBL_MESSAGE 0 10 160 20 v1 e1 a0 'Feats granted'\n"
     "    text 0 12 104 16 room 160 20 widest 104 lines 1 rgb 255 255 255\n",
     "skillinfo_p LBL_MESSAGE: no backdrop: drawn over custpnl_p BTN_STEP"},
    {"a pop-up with an opaque backdrop over a screen's button",
     "gui 200 100 gamma 1.0 mouse 0 0\n"
     "panel custpnl_p 0 0 200 100 flags 045\n"
     "    back none\n"
     "  0 BTN_STEP 0 40 200 20 v1 e1 a0 ''\n"
     "    image po_step 64 64 fill\n"
     "panel skillinfo_p 20 30 160 60 flags 045 modal\n"
     "    back 20 40 40 255\n"
     "  0 LBL_MESSAGE 0 10 160 20 v1 e1 a0 'Feats granted'\n"
     "    text 0 12 104 16 room 160 20 widest 104 lines 1 rgb 255 255 255\n",
     ""},
    {"a pop-up whose own back plate lies under its text",
     "gui 200 100 gamma 1.0 mouse 0 0\n"
     "panel custpnl_p 0 0 200 100 flags 045\n"
     "    back none\n"
     "  0 BTN_STEP 0 40 200 20 v1 e1 a0 ''\n"
     "    image po_step 64 64 fill\n"
     "panel savename_p 20 30 160 60 flags 045 modal\n"
     "    back none\n"
     "  0 LBL_BACK 0 0 160 60 v1 e1 a0 ''\n"
     "    image uibit_fill_2bt 16 16 fill\n"
     "  1 LBL_MESSAGE 0 10 160 20 v1 e1 a0 'Name this save'\n"
     "    text 0 12 112 16 room 160 20 widest 112 lines 1 rgb 255 255 255\n",
     ""},
    {"a pop-up whose frame alone lies over a screen's text",
     "gui 200 100 gamma 1.0 mouse 0 0\n"
     "panel custpnl_p 0 0 200 100 flags 045\n"
     "    back none\n"
     "  0 LBL_STEP 0 40 200 20 v1 e1 a0 'Abilities'\n"
     "    text 20 42 72 16 room 200 20 widest 72 lines 1 rgb 255 255 255\n"
     "panel skillinfo_p 20 30 160 60 flags 045 modal\n"
     "    back none\n"
     "    image uibit_brdr_16bct 16 16 corner 4\n"
     "    image uibit_brdr_16bet 16 16 edge 4\n"
     "  0 LBL_MESSAGE 0 10 160 20 v1 e1 a0 'Feats granted'\n"
     "    text 0 12 104 16 room 160 20 widest 104 lines 1 rgb 255 255 255\n",
     "custpnl_p LBL_STEP: overlap: 'Abilities' meets skillinfo_p LBL_MESSAGE 'Feats granted'"},
    {"a pop-up's translucent shade over a screen's text",
     "gui 200 100 gamma 1.0 mouse 0 0\n"
     "panel custpnl_p 0 0 200 100 flags 045\n"
     "    back none\n"
     "  0 LBL_STEP 0 40 200 20 v1 e1 a0 'Abilities'\n"
     "    text 20 42 72 16 room 200 20 widest 72 lines 1 rgb 255 255 255\n"
     "panel skillinfo_p 20 30 160 60 flags 045 modal\n"
     "    back shade 100\n"
     "  0 LBL_MESSAGE 0 10 160 20 v1 e1 a0 'Feats granted'\n"
     "    text 0 12 104 16 room 160 20 widest 104 lines 1 rgb 255 255 255\n",
     "custpnl_p LBL_STEP: overlap: 'Abilities' meets skillinfo_p LBL_MESSAGE 'Feats granted'"},
    {"a pop-up's opaque plate over a screen's text",
     "gui 200 100 gamma 1.0 mouse 0 0\n"
     "panel custpnl_p 0 0 200 100 flags 045\n"
     "    back none\n"
     "  0 LBL_STEP 0 40 200 20 v1 e1 a0 'Abilities'\n"
     "    text 20 42 72 16 room 200 20 widest 72 lines 1 rgb 255 255 255\n"
     "panel skillinfo_p 20 30 160 60 flags 045 modal\n"
     "    back none\n"
     "    image uibit_brdr_16bct 16 16 corner 4\n"
     "    image uibit_brdr_16bet 16 16 edge 4\n"
     "    image uibit_fill_2bt 16 16 fill\n"
     "  0 LBL_MESSAGE 0 10 160 20 v1 e1 a0 'Feats granted'\n"
     "    text 0 12 104 16 room 160 20 widest 104 lines 1 rgb 255 255 255\n",
     ""},
    {"a row's cell text over another control's text",
     "gui 200 100 gamma 1.0 mouse 0 0\n"
     "panel optkeymapping_p 0 0 200 100 flags 045\n"
     "    back none\n"
     "  0 LST_EventList 0 0 200 60 v1 e1 a0 '' list -1/1\n"
     "    row 0 0 0 200 20 'Pause'\n"
     "    text 0 0 40 16 room 140 20 widest 40 lines 1 rgb 255 255 255\n"
     "    cell 150 0 50 20 'Space'\n"
     "    text 150 0 40 16 room 50 20 widest 40 lines 1 rgb 255 255 255\n"
     "  1 LBL_KEY 140 4 60 20 v1 e1 a0 'Key'\n"
     "    text 170 4 24 16 room 60 20 widest 24 lines 1 rgb 255 255 255\n",
     "optkeymapping_p row 0: overlap: 'Space' meets optkeymapping_p LBL_KEY 'Key'"},
    {"a chart row of one icon and no name",
     "gui 400 100 gamma 1.0 mouse 0 0\n"
     "panel ftchrgen_p 0 0 400 100 flags 045\n"
     "    back none\n"
     "  0 LB_FEATS 0 0 300 100 v1 e1 a0 '' list 0/1\n"
     "    row 0 20 4 262 44 ''\n"
     "    image ift_toughness 32 32 icon\n",
     "ftchrgen_p row 0: unnamed: 1 icon(s) and no name, with 218 px of room"},
    {"a chart row whose three icons fill it",
     "gui 400 100 gamma 1.0 mouse 0 0\n"
     "panel ftchrgen_p 0 0 400 100 flags 045\n"
     "    back none\n"
     "  0 LB_FEATS 0 0 300 100 v1 e1 a0 '' list 0/1\n"
     "    row 0 20 4 262 44 ''\n"
     "    image ift_toughness 32 32 icon\n"
     "    image ift_toughness2 32 32 icon\n"
     "    image ift_toughness3 32 32 icon\n",
     ""},
    {"a row with its icon and its name",
     "gui 400 100 gamma 1.0 mouse 0 0\n"
     "panel skillinfo_p 0 0 400 100 flags 045\n"
     "    back none\n"
     "  0 LB_SKILLS 0 0 340 100 v1 e1 a0 '' list 0/1\n"
     "    row 0 20 4 300 42 'Resolve'\n"
     "    text 62 17 62 16 room 258 42 widest 62 lines 1 rgb 255 255 255\n"
     "    image ift_resolve 32 32 icon\n",
     ""},
    {"an available button in a colour near the unavailable one's",
     "gui 200 100 gamma 0.7256 mouse 0 0\n"
     "panel saveload_p 0 0 200 100 flags 045\n"
     "    back none\n"
     "  0 BTN_SAVELOAD 0 60 90 30 v1 e1 a0 'Save'\n"
     "    text 0 60 35 16 room 90 30 widest 35 lines 1 rgb 26 179 140\n"
     "  1 BTN_DELETE 100 60 90 30 v1 e0 a0 'Delete'\n"
     "    text 100 60 53 16 room 90 30 widest 53 lines 1 rgb 13 89 69 unavailable\n",
     "saveload_p BTN_SAVELOAD: states: 'Save' available against BTN_DELETE 'Delete' unavailable 2.50:1 "
     "(49,197,165 and 29,119,99)"},
    {"an available button apart from the unavailable one",
     "gui 200 100 gamma 0.7256 mouse 0 0\n"
     "panel saveload_p 0 0 200 100 flags 045\n"
     "    back none\n"
     "  0 BTN_SAVELOAD 0 60 90 30 v1 e1 a0 'Save'\n"
     "    text 0 60 35 16 room 90 30 widest 35 lines 1 rgb 255 255 255\n"
     "  1 BTN_DELETE 100 60 90 30 v1 e0 a0 'Delete'\n"
     "    text 100 60 53 16 room 90 30 widest 53 lines 1 rgb 13 89 69 unavailable\n",
     ""},
    {"a hidden panel's faults",
     "gui 200 100 gamma 1.0 mouse 0 0\n"
     "panel store_p 0 0 200 100 flags 041\n"
     "    back none\n"
     "  0 BTN_ICON 0 0 32 32 v1 e1 a0 ''\n"
     "    image it_medpack 0 0\n",
     ""},
};

// Pop-ups show how much a backdrop must do. The message at 20, 42 is 104 by 16 pixels and lies on
// the button that spans 40 to 60 down the screen. With no back, or with a shade of 100, that is a
// fault; a back of 255, a fill among the panel's own images or a filled plate drawn before the
// message cures it. Over a picture the fault is "no backdrop", and over another text it is
// "overlap", reported on the text beneath.
TEST(LayoutCheck, FindsEachFaultOnItsFixture) {
    // Text is measured against its room and not its control. Two lines of 16 pixels need 32: they
    // overrun a room of 20, fit one of 40, and overrun the 28 left inside a button's border
    // although the button itself is 32 high. For width, the widest line counts, so 90 in a room of
    // 50 is too wide.
    for (const Case& c : kCases) {
        // A fresh state for each case keeps the panels of one fixture out of the next.
        GuiState state;
        // A fixture that does not parse could yield no faults and so look like a pass where none
        // are expected, which is why this is checked first. Being an ASSERT it ends the whole
        // test, so the cases after a broken fixture are not run until it is mended.
        ASSERT_TRUE(state.Parse(c.state)) << c.name;
        // Black everywhere but the light highlight the contrast case reads.
        const int lit[3] = {90, 200, 160};
        // The lit box is the same 100 by 20 as the button in the contrast cases, so the text's 30
        // by 16 lies wholly on one colour. The text's 179,179,153 is nearly as bright as
        // 90,200,160, which gives the expected 1.04:1. The same colours marked unavailable must
        // pass, since a greyed-out button is not held to that contrast.
        const Screen screen = std::string(c.name).find("on a light screen") != std::string::npos
                                  ? Plain(kBlack, outside::Box{0, 0, 100, 20}, lit)
                                  : Plain(kBlack);
        // What hides a text is what is really drawn over it, not the box of the later control. A
        // fill covers the whole box, while corner and edge images cover a band along the border, 4
        // pixels wide in these fixtures. So a label at 30, 40 inside a 90 by 100 frame passes, the
        // same label at 0, 0 lies in the band and is hidden, and a name running from 0 to 81 is
        // cut by the frame that starts at 40.
        const std::vector<std::string> faults = CheckLayout(state, screen);
        // The faults are joined so that a failing case prints what was found and not just that the
        // count was wrong.
        std::string all;
        for (const std::string& fault : faults)
            all += fault + "\n";
        // The cases that expect nothing hold the exceptions to the rules: arrows such as '<' are
        // not bare punctuation, one reticle may lie over another, a title above the button of the
        // same name is no stray caption, and a button with a picture needs no text. The last one
        // has the same missing texture as a faulty case, but its panel's flags are 041 instead of
        // 045, so it is not shown and not checked.
        if (c.fault[0] == '\0') {
            EXPECT_TRUE(faults.empty()) << c.name << ":\n" << all;
        } else {
            // The size is tested first, so faults[0] is not read from an empty list. Asking for
            // exactly one fault also checks the parts of a fixture that should stay silent: in the
            // first glued case the second row has a space after its bracket and must add nothing.
            // It is equally why a new rule in the check can break fixtures written for other
            // rules.
            EXPECT_TRUE(faults.size() == 1 && faults[0] == c.fault) << c.name << ":\n" << all;
        }
    }
}

// Two check boxes, one ticked and one not, their marks painted in the
// colours given: the on and off of the options' boxes before their mark
// was lightened (#004D2B against #052A1D, 1.55:1) are found; a light mark
// against the dark fill passes.
TEST(LayoutCheck, FindsToggleStatesTooAlike) {
    // The toggle line gives the state and the place of the mark, but no colour, so the check has
    // to read the colours from the screen. The two marks are placed relative to the panel like
    // texts: the second box starts at 50 and its mark at 59, not at 50 plus 59. Both captions
    // share one colour and are far apart, so the marks are the sole difference that can raise a
    // fault.
    const char* const state =
        "gui 200 100 gamma 1.0 mouse 0 0\n"
        "panel autopause_p 0 0 200 100 flags 045\n"
        "    back none\n"
        "  0 CB_ENDROUND 0 0 150 40 v1 e1 a0 'End of round'\n"
        "    text 30 12 107 16 room 120 40 widest 107 lines 1 rgb 26 179 140\n"
        "    image uibit_fill_2bt 16 16 fill\n"
        "    toggle off 0 9 25 25\n"
        "  1 CB_ENEMYSIGHTED 0 50 150 40 v1 e1 a0 'Enemy sighted'\n"
        "    text 30 62 116 16 room 120 40 widest 116 lines 1 rgb 26 179 140\n"
        "    image uibit_check_on 16 16 fill\n"
        "    toggle on 0 59 25 25\n";
    GuiState gui;
    ASSERT_TRUE(gui.Parse(state));
    // Found before the check is run, to prove that the toggle line reached its control; if it did
    // not, the light case below would pass for the wrong reason. The pointer is used while gui is
    // neither parsed again nor gone.
    const outside::Control* on = gui.FindControl("autopause_p", "CB_ENEMYSIGHTED");
    ASSERT_NE(on, nullptr);
    EXPECT_EQ(on->toggle, 1);
    EXPECT_EQ(on->mark.top, 59);
    // Against the unticked fill, dim gives 1.55:1 and light about 7:1, so the two cases lie well
    // to either side of whatever limit the check applies between them.
    const int off[3] = {5, 42, 29}, dim[3] = {0, 77, 43}, light[3] = {44, 196, 161};
    // The ticked box is named first in the fault although it comes second in the file. The colours
    // in the message are those painted on the screen, in the same order.
    struct {
        const int* mark;
        const char* fault;
    } const kMarks[] = {
        {dim, "autopause_p CB_ENEMYSIGHTED: states: on against CB_ENDROUND off 1.55:1 (0,77,43 and 5,42,29)"},
        {light, ""},
    };
    for (const auto& c : kMarks) {
        // Plain paints one box, here the unticked mark at 0, 9. The ticked one is painted over the
        // black by the loop that follows, on rows 59 to 83 and columns 0 to 24, and must match the
        // toggle line's 0 59 25 25. If the two drifted apart the check would read black in place
        // of the mark.
        Screen screen = Plain(kBlack, outside::Box{0, 9, 25, 25}, off);
        for (int y = 59; y < 84; ++y)
            for (int x = 0; x < 25; ++x)
                for (int k = 0; k < 3; ++k)
                    screen.rgb[(y * 200 + x) * 3 + k] = static_cast<uint8_t>(c.mark[k]);
        const std::vector<std::string> faults = CheckLayout(gui, screen);
        std::string all;
        for (const std::string& fault : faults)
            all += fault + "\n";
        // As in the table above, an empty string asks for no fault at all, so a light mark must
        // not raise some other complaint either.
        if (c.fault[0] == '\0')
            EXPECT_TRUE(faults.empty()) << all;
        else
            EXPECT_TRUE(faults.size() == 1 && faults[0] == c.fault) << all;
    }
}

// A white text on a box that is mostly black with a band of a light
// colour under part of it (a highlight bar): the commonest colour passes,
// the lightest large one does not; the text's own pixels do not count.
TEST(LayoutCheck, ContrastIsTakenAgainstTheWorstLargeColour) {
    const int white[3] = {255, 255, 255}, light[3] = {200, 230, 210};
    // The band is 100 by 6, so 600 of the box's 2000 pixels, or 30 percent, are light and the
    // other 1400 black. White has 21:1 against the black and 1.34:1 against the band. Going by the
    // commonest colour would hide the part of the text that cannot be read.
    const Screen screen = Plain(kBlack, outside::Box{0, 10, 100, 6}, light);
    int background[3];
    // The array starts uninitialised, so the result is asserted before its values are read. The
    // text's colour is passed in because it decides both which pixels are left out as the text's
    // own and which of the remaining colours is the worst.
    ASSERT_TRUE(outside::WorstBackgroundOf(screen, outside::Box{0, 0, 100, 20}, white, background));
    EXPECT_EQ(background[0], 200);
    EXPECT_EQ(background[1], 230);
    GuiState state;
    // The text's box is the same 100 by 20 that was measured directly above, so the check has to
    // reach the same background by way of the state file. A smaller text box would change the
    // band's share of it.
    ASSERT_TRUE(state.Parse("gui 200 100 gamma 1.0 mouse 0 0\n"
                            "panel menu_p 0 0 200 100 flags 045\n"
                            "    back none\n"
                            "  0 BTN_A 0 0 100 20 v1 e1 a1 'Lit'\n"
                            "    text 0 0 100 20 room 100 20 widest 30 lines 1 rgb 255 255 255\n"));
    const std::vector<std::string> faults = CheckLayout(state, screen);
    // Asserted and not merely expected, as the next line would read past the end of an empty list.
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0], "menu_p BTN_A: contrast: 'Lit' 1.34:1 (255,255,255 on 200,230,210)");
    // A band of the text's own colour is its pixels, not a background.
    const Screen own = Plain(kBlack, outside::Box{0, 10, 100, 6}, white);
    EXPECT_TRUE(CheckLayout(state, own).empty());
}

// A one-letter box on a blue button (the HUD's screen keys): the letter's
// smoothed edges, a blend of white over the blue, fill over a tenth of so
// small a box and are no background; a band of the same blend as large as
// a highlight bar is one.
TEST(LayoutCheck, ALettersSmoothedEdgesAreNoBackground) {
    // The edge colour lies roughly a quarter of the way from the blue to the white in each
    // channel, as smoothing mixes the two. It is lighter than the blue and so would be the worse
    // background for white text if it were taken for one.
    const int blue[3] = {40, 100, 139}, white[3] = {255, 255, 255}, edge[3] = {98, 137, 165};
    // Builds the same letter with a number of full rows of edge colour under it. The rows start at
    // 14 in a box 16 high, so 2 is the most that stays inside the box being measured.
    const auto letter = [&](int bandRows) {
        Screen screen = Plain(blue);
        // Captures the screen by reference, so it paints the copy that the outer lambda is about
        // to return; it must not be kept beyond that call.
        auto paint = [&screen](int x, int y, const int rgb[3]) {
            for (int c = 0; c < 3; ++c)
                screen.rgb[(y * 200 + x) * 3 + c] = static_cast<uint8_t>(rgb[c]);
        };
        // Twelve rows with two white columns and two edge columns give 24 pixels of each. In a box
        // of 128 that is 18.75 percent of edge colour, enough to pass for a large colour if
        // nothing but a share of a tenth were asked.
        for (int y = 2; y < 14; ++y) {  // two stems and their edges in an 8 x 16 box
            paint(1, y, white);
            paint(6, y, white);
            paint(2, y, edge);
            paint(5, y, edge);
        }
        for (int y = 0; y < bandRows; ++y)
            for (int x = 0; x < 8; ++x)
                paint(x, 14 + y, edge);
        return screen;
    };
    int background[3];
    ASSERT_TRUE(outside::WorstBackgroundOf(letter(0), outside::Box{0, 0, 8, 16}, white, background));
    EXPECT_EQ(background[0], 40) << "the edges taken for the background";
    // The two extra rows add 16 pixels, so 40 of 128 are now edge colour, about 31 percent. That
    // is close to the share of the light band in the test before, which does count, so a share
    // alone cannot separate the two cases: that band was 600 pixels, and this is 40 pixels of a
    // blend between text and ground.
    ASSERT_TRUE(outside::WorstBackgroundOf(letter(2), outside::Box{0, 0, 8, 16}, white, background));
    EXPECT_EQ(background[0], 40) << "a few rows of edge colour are still the letter's";
    // Eight of the sixteen rows, or 64 of 128 pixels, are the blend, with no letter drawn. At half
    // the box it must count, or a real highlight whose colour happens to lie between the text and
    // the button would be missed.
    Screen band = Plain(blue, outside::Box{0, 8, 8, 8}, edge);
    ASSERT_TRUE(outside::WorstBackgroundOf(band, outside::Box{0, 0, 8, 16}, white, background));
    EXPECT_EQ(background[0], 98) << "a band of the blend is a background";
}

TEST(LayoutCheck, ContrastRatioFollowsWcag) {
    // The ratio is the lighter luminance plus 0.05 over the darker plus 0.05. White is 1 and black
    // 0, so 1.05 / 0.05 gives 21. The grey's luminance is about 0.181, and 1.05 / 0.231 gives
    // 4.54, just above the 4.5 that AA asks of normal text.
    const int white[3] = {255, 255, 255}, black[3] = {0, 0, 0}, grey[3] = {118, 118, 118};
    EXPECT_NEAR(outside::ContrastRatio(white, black), 21.0, 0.01);
    // Asked in the other order to show that the function sorts the two itself; callers may pass
    // the text or the background first.
    EXPECT_NEAR(outside::ContrastRatio(black, white), 21.0, 0.01);
    // The grey that just passes AA on white.
    EXPECT_NEAR(outside::ContrastRatio(grey, white), 4.54, 0.01);
}

TEST(LayoutCheck, ReadsTheStateFilesLines) {
    GuiState state;
    // Two panels that differ in most of what a line can say. The first has an empty name, seen as
    // two spaces after the word, a solid back and images of its own. The second is moved to 10 20,
    // so a box that was read without its panel's offset gives a wrong number. It holds a control
    // without a tag and a list whose row has its own text and image.
    ASSERT_TRUE(state.Parse("gui 800 600 gamma 0.7256 mouse 12 34\n"
                            "panel  0 0 800 600 flags 04d\n"
                            "    back 0 0 0 255\n"
                            "    image legal 0 0\n"
                            "    image uibit_brdr_16bet 16 8 edge 4\n"
                            "panel mipc28x6_p 10 20 800 600 flags 045\n"
                            "    back none\n"
                            "  -1  250 404 300 20 v0 e1 a0 'Click to act\\non the target'\n"
                            "  7 LB_X 5 5 100 100 v1 e1 a0 '' list 0/1\n"
                            "    row 0 0 0 100 20 'A row'\n"
                            "    text 1 2 30 16 room 100 20 widest 30 lines 1 rgb 1 2 3 line 17 unavailable\n"
                            "    image isk_stealth 32 32 icon\n"));
    EXPECT_EQ(state.width, 800);
    EXPECT_FLOAT_EQ(state.gamma, 0.7256f);
    EXPECT_EQ(state.mouseX, 12);
    EXPECT_EQ(state.mouseY, 34);
    ASSERT_EQ(state.panels.size(), 2u);
    // An empty name must stay empty and not swallow the first number of the box, which would shift
    // the fields after it.
    EXPECT_EQ(state.panels[0].layout, "");
    EXPECT_TRUE(state.panels[0].filled);
    ASSERT_EQ(state.panels[0].images.size(), 2u);
    EXPECT_EQ(state.panels[0].images[0].name, "legal");
    // An image line with no role counts as a fill, while edge and icon do not. This decides what
    // hides a text, so a role lost in reading would make a border cover everything inside it.
    EXPECT_TRUE(state.panels[0].images[0].Fills());
    // The image is 16 by 8, unequal on purpose for this line: a reader that swapped width and
    // height would give 16.
    EXPECT_EQ(state.panels[0].images[1].height, 8);
    EXPECT_EQ(state.panels[0].images[1].band, 4);
    EXPECT_FALSE(state.panels[0].images[1].Fills());
    const outside::Panel& hud = state.panels[1];
    // The first control is marked v0 and is still kept, so leaving out what is not shown is the
    // business of the code that uses the state and not of the reader.
    ASSERT_EQ(hud.controls.size(), 2u);
    EXPECT_EQ(hud.controls[0].tag, "");
    // 250 in the file plus the panel's left of 10.
    EXPECT_EQ(hud.controls[0].box.left, 260);
    // The break is kept as the two characters in the file, a backslash and an n; code that wants
    // separate lines has to split on those.
    EXPECT_EQ(hud.controls[0].text, "Click to act\\non the target");
    // A row is stored as a control inside its list. The text and image lines after it go to the
    // row, the latest thing opened, and not to LB_X.
    ASSERT_EQ(hud.controls[1].rows.size(), 1u);
    const outside::Control& row = hud.controls[1].rows[0];
    EXPECT_EQ(row.text, "A row");
    // The text's 1 2 plus the panel's 10 20 gives 11 and 22. Adding the list's own 5 5 as well
    // would give 16 and 27, so this pins texts to the panel alone.
    EXPECT_EQ(row.looks.box.left, 11);
    EXPECT_EQ(row.looks.box.top, 22);
    EXPECT_EQ(row.looks.lineHeight, 17);
    EXPECT_TRUE(row.looks.unavailable);
    ASSERT_EQ(row.images.size(), 1u);
    EXPECT_EQ(row.images[0].role, "icon");
    EXPECT_EQ(row.images[0].width, 32);
    EXPECT_FALSE(row.images[0].Fills());
    EXPECT_FALSE(row.images[0].Blank());
    // Defaults matter as much as values: an image line without the word missing, and a control
    // with no text line, must leave their flags false.
    EXPECT_FALSE(state.panels[0].images[1].missing);
    EXPECT_FALSE(hud.controls[0].looks.unavailable);
    // The file lists panels from the bottom up, so the top one is the last that is shown.
    EXPECT_EQ(state.TopLayout(), "mipc28x6_p");
}

// A panel the game has marked to go at its next update (the pause notice in
// the frame the game goes on) is not on top: a driver that acted on it would
// act on a pause already lifted.
TEST(LayoutCheck, APanelMarkedToGoIsNotOnTop) {
    GuiState state;
    // The pause panel comes last and would be on top by order alone. Its flags differ from the
    // panel below it by the leading 1, which is what takes it out.
    ASSERT_TRUE(state.Parse("gui 800 600 gamma 1 mouse 0 0\n"
                            "panel mipc28x6_p 0 0 800 600 flags 045\n"
                            "panel pause_p 574 46 220 77 flags 145\n"));
    EXPECT_EQ(state.TopLayout(), "mipc28x6_p");
    // Shown has to agree with TopLayout, so that code asking either way does not take the pause
    // for still open.
    EXPECT_FALSE(state.Shown("pause_p"));
}

}  // namespace
