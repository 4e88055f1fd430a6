#pragma once
// A text dump of the GUI manager's state: one line per listed panel
// ("panel <layout> <left> <top> <width> <height> flags <hex>", marked
// "modal" when on the modal stack), then one line per control in its slots
// ("  <id> <tag> <left> <top> <width> <height> v<visible> e<enabled>
// a<active> '<text>'", the text a label's, a button's or what an edit box
// holds, with " bar <current>/<maximum>" for bars and
// " list <selected>/<count>" for lists, followed by one line per row the
// list shows: "    row <index> <left> <top> <width> <height> '<text>'", placed
// on the panel as the controls are).
//
// With the looks, each panel line is followed by what the panel draws
// under its controls: "    back <r> <g> <b> <alpha>" (0-255) for the colour
// its viewport is filled with, "    back shade <alpha>" for translucent
// black, "    back none" without a fill, then its border's image lines (as
// below). A text's line breaks are written as "\n" (a backslash
// and an n), and each visible label, button, edit box and list row is
// followed by what it draws:
//   "    text <left> <top> <width> <height> room <width> <height> widest
//    <pixels> lines <count> rgb <r> <g> <b>": the box its text's lines
//    take on the panel (aligned as drawn), the room the control gives the
//    text, its widest line and the text's colour (0-255); no line without
//    a text;
//   "    image <name> <width> <height>": each named image of the border it
//    draws (the highlight while active) and the size of the texture it
//    found, 0 0 without one.
#include <string>

class CQVGuiManager;

class CQVGuiStateDump {
public:
    enum { kLayout = 0, kLooks = 1 };
    static std::string Write(const CQVGuiManager& manager, int detail);
};
