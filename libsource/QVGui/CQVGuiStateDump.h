#pragma once
// A text dump of the GUI manager's state: one line per listed panel
// ("panel <layout> <left> <top> <width> <height> flags <hex>", marked
// "modal" when on the modal stack), then one line per control in its slots
// ("  <id> <tag> <left> <top> <width> <height> v<visible> e<enabled>
// a<active> '<text>'", the text a label's, a button's or what an edit box
// holds, with " bar <current>/<maximum>" for bars and
// " list <selected>/<count>" for lists, followed by one line per row the
// list shows: "    row <index> <left> <top> <width> <height> '<text>'", placed
// on the panel as the controls are, each followed by one line per visible
// control the row holds besides its text, such as a key-map row's key box:
// "    cell <left> <top> <width> <height> '<text>'").
//
// With the looks, each panel line is followed by what the panel draws
// under its controls: "    back <r> <g> <b> <alpha>" (0-255) for the colour
// its viewport is filled with, "    back shade <alpha>" for translucent
// black, "    back none" without a fill, then its border's image lines and
// its pictures' (as below). A text's line breaks are written as "\n" (a
// backslash and an n), and each visible label, button, edit box and list
// row and cell is followed by what it draws:
//   "    text <left> <top> <width> <height> room <width> <height> widest
//    <pixels> lines <count> rgb <r> <g> <b> line <height>[ unavailable]":
//    the box its text's lines take on the panel (aligned as drawn, cut to
//    the room), the room the control gives the text, its widest line, the
//    text's colour (0-255) and the height of one line, marked when the
//    control shows its unavailable look (disabled, or drawn so by its
//    screen); no line without a text;
//   "    image <name> <width> <height> <role>[ <border width>][ missing]":
//    each named image of the border it draws (the highlight while active),
//    the size of the texture it found (0 0 without one) and its part of the
//    border: "corner" or "edge", along the border's sides, followed by the
//    border's width in pixels, or "fill", over the whole area; then each
//    picture the control draws besides (an item's or an ability's icon), as
//    "icon". "missing" marks an image whose texture was looked for and not
//    found: it draws a blank box.
#include <string>

class CQVGuiManager;

class CQVGuiStateDump {
public:
    enum { kLayout = 0, kLooks = 1 };
    static std::string Write(const CQVGuiManager& manager, int detail);
};
