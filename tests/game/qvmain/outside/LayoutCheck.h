#pragma once
// The readability check of a screen: the GUI state the game wrote and the
// window's pixels read back at the same time. A fault is one line,
// "<layout> <tag>: <kind>: <detail>", the kinds being
//   "overlap"      a visible text (a control's, a row's or a row's
//                  cell's) whose box meets another visible text's box, on
//                  the same panel or on a panel drawn later that does not
//                  cover it with something opaque (a frame or a shade
//                  does not);
//   "hidden"       a visible text, on a panel the screen shows, under an
//                  image drawn after it: a later control's on its panel, or
//                  a later panel's or its control's; a fill (or a panel's
//                  colour) wherever it meets the text, a frame (corners and
//                  edges) where the text crosses its sides;
//   "too wide"     a text whose widest line is wider than its control's room;
//   "overrun"      a text whose lines, at its line height, are taller than
//                  its control;
//   "punctuation"  a line of a text that holds punctuation alone;
//   "control character" a text holding a byte under 32 (or 127), which
//                  the fonts draw as no letter;
//   "empty box"    a message or summary box shown with no text besides its
//                  buttons';
//   "contrast"     a text colour against the background under it on the
//                  screen (the darkest and the lightest large colour in
//                  the text's box, WorstBackgroundOf) under 4.5:1 (WCAG
//                  AA), read where the screen shows the panel
//                  (the panel on top, or one clear of it); inactive
//                  controls (disabled, or shown in their unavailable look)
//                  are outside the rule, as WCAG has it;
//   "no texture"   an image or icon drawn without a texture (a white box);
//   "buried"       a control's picture (a fill, or an image of no border
//                  part) wholly under a later control's picture on its
//                  panel;
//   "repeated row" a list showing the same text in two rows;
//   "glued"        a messages log entry whose pieces meet without their
//                  space: a closing bracket before a letter or digit, a
//                  digit before a capital;
//   "empty bar"    a backdrop (a "..BG" label drawing a fill) shown behind
//                  controls that all show nothing;
//   "stray"        a label below a button whose caption it repeats, with
//                  no other text on its line (a key's caption without its
//                  key);
//   "blank"        a button, check box or list row that shows neither a
//                  text nor a picture (an icon, or a fill image of 32 px
//                  or more: not a border's tile);
//   "empty column" a list's column with a value in some rows and none in
//                  another: the rows' texts, each cell (a key-map row's key
//                  box), or a heading just above the list with a row that
//                  shows no text under it;
//   "no backdrop"  a text or picture of a panel drawn over another panel's
//                  text or picture with nothing opaque under it (the
//                  panel's opaque colour or fill, or a fill of its own or
//                  of an earlier control): the two show through each other
//                  (a text over a text is an overlap);
//   "unnamed"      a list's row that shows icons and no text where half
//                  its width or more is left beside them (each icon as
//                  wide as the row is tall): room for the name it lacks;
//   "states"       two states of the controls of a panel a player tells
//                  apart by colour less than 3:1 apart: a toggle's mark on
//                  against one off (the middle of each mark on the
//                  screen), an available button's text against one shown
//                  unavailable (the pointer's highlight left out).
#include <cstdint>
#include <string>
#include <vector>

#include "GuiState.h"

namespace outside {

struct Screen {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;  // from the top row down
};

// The WCAG contrast ratio of two sRGB colours (1 to 21).
double ContrastRatio(const int a[3], const int b[3]);
// The commonest colour of the box's pixels (channels binned by 8, the
// bin's mean); false when the box lies off the screen.
bool BackgroundOf(const Screen& screen, const Box& box, int rgb[3]);
// The background a text reads worst against: of the large colours of its
// box (each shown by a tenth of its pixels or more, the commonest always,
// the text's own colour not), the one of the lowest contrast with the
// text's colour, which is the darkest or the lightest of them; false when
// the box lies off the screen.
bool WorstBackgroundOf(const Screen& screen, const Box& box, const int text[3], int rgb[3]);
// Every fault of the visible panels.
std::vector<std::string> CheckLayout(const GuiState& state, const Screen& screen);

}  // namespace outside
