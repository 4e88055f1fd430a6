#pragma once
// A text dump of the GUI manager's state for tests: one line per listed
// panel ("panel <layout> <left> <top> <width> <height> flags <hex>", marked
// "modal" when on the modal stack), then one line per control in its slots
// ("  <id> <tag> <left> <top> <width> <height> v<visible> e<enabled>
// a<active> '<text>'", the text a label's, a button's or what an edit box
// holds, with " bar <current>/<maximum>" for bars and
// " list <selected>/<count>" for lists, followed by one line per row the
// list shows: "    row <index> <left> <top> <width> <height> '<text>'", placed
// on the panel as the controls are).
#include <string>

class CQVGuiManager;

namespace qeltest {

std::string GuiStateDump(const CQVGuiManager& manager);

}  // namespace qeltest
