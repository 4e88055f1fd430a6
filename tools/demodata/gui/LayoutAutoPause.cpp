// The auto-pause options: six check boxes, the description box, Default
// and Back.
#include "DemoGuiScreens.h"
#include "LayoutOptionsParts.h"
#include "LayoutParts.h"

namespace demodata {

// Writes the check boxes first so that their ids equal their loop index, 0 to 5, which the
// neighbour ids passed with each box rely on.
std::string WriteAutoPauseLayout() {
    return qeltest::GuiLayoutBytes({0, 0, 800, 600}, [](CResGFF& gff, CResStruct&, CResList& controls) {
        const char* const tags[] = {"CB_ENDROUND",    "CB_ENEMYSIGHTED", "CB_MINESIGHTED",
                                    "CB_PARTYKILLED", "CB_ACTIONMENU",   "CB_TRIGGERS"};
        const char* const texts[] = {"End of round",        "Enemy sighted", "Mine sighted",
                                     "Party member killed", "Action menu",   "New target"};
        for (int i = 0; i < 6; ++i) {
            // The last two arguments are the ids of the boxes before and after, with -1 where
            // there is none: the first box gets -1 and 1, the last 4 and -1.
            OptionsCheckbox(gff, controls, tags[i], i, {60, 120 + i * 50, 300, 40}, texts[i],
                            i > 0 ? i - 1 : -1, i < 5 ? i + 1 : -1);
        }
        // Goes on after the six box ids; a seventh box would need this start raised too.
        int id = 6;
        OptionsTitle(gff, controls, "LBL_TITLE", id++, "Auto-pause");
        OptionsDescription(gff, controls, "LB_DETAILS", id++, {420, 120, 340, 300});
        OptionsButton(gff, controls, "BTN_DEFAULT", id++, {600, 520, 120, 36}, "Default", -1, -1);
        OptionsButton(gff, controls, "BTN_BACK", id++, {60, 520, 160, 36}, "Back", -1, -1);
        DemoFrameBars(gff, controls, id, 4);
    });
}

}  // namespace demodata
