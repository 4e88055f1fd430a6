// The options menu of play: eight buttons in a column (load, save, the
// five option screens, quit), the title over the description box (the top
// menu's strip, portrait and name lie above and left of both) and the exit
// button.
#include "DemoGuiScreens.h"
#include "LayoutOptionsParts.h"
#include "LayoutParts.h"

namespace demodata {

std::string WriteInGameOptionsLayout() {
    return qeltest::GuiLayoutBytes({0, 0, 800, 600}, [](CResGFF& gff, CResStruct&, CResList& controls) {
        const char* const tags[] = {"BTN_LOADGAME",  "BTN_SAVEGAME", "BTN_GAMEPLAY", "BTN_FEEDBACK",
                                    "BTN_AUTOPAUSE", "BTN_GRAPHICS", "BTN_SOUND",    "BTN_QUIT"};
        const char* const texts[] = {"Load",       "Save",     "Gameplay", "Feedback",
                                     "Auto-pause", "Graphics", "Sound",    "Quit"};
        for (int i = 0; i < 8; ++i) {
            OptionsButton(gff, controls, tags[i], i, {60, 100 + i * 48, 300, 36}, texts[i], i > 0 ? i - 1 : -1,
                          i < 7 ? i + 1 : -1);
        }
        int id = 8;
        DemoLabel(gff, controls, "LBL_TITLE", id++, {420, 86, 340, 24}, "Options");
        OptionsDescription(gff, controls, "LB_DESC", id++, {420, 120, 340, 300});
        OptionsButton(gff, controls, "BTN_EXIT", id++, {600, 520, 120, 36}, "Back", -1, -1);
        DemoFrameBars(gff, controls, id, 5);
    });
}

}  // namespace demodata
