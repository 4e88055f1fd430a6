// The title screen's options menu: five screen buttons in a column, the
// description box beside them, Back below.
#include "DemoGuiScreens.h"
#include "LayoutOptionsParts.h"
#include "LayoutParts.h"

namespace demodata {

// Lays out the options menu from two parallel arrays of tags and captions, giving the buttons ids
// 2 to 7 after the title and the description.
std::string WriteOptionsMainLayout() {
    return qeltest::GuiLayoutBytes({0, 0, 800, 600}, [](CResGFF& gff, CResStruct&, CResList& controls) {
        int id = 0;
        OptionsTitle(gff, controls, "LBL_TITLE", id++, "Options");
        OptionsDescription(gff, controls, "LB_DESC", id++, {420, 120, 340, 300});
        const char* const tags[] = {"BTN_GAMEPLAY", "BTN_FEEDBACK", "BTN_AUTOPAUSE",
                                    "BTN_GRAPHICS", "BTN_SOUND",    "BTN_BACK"};
        const char* const texts[] = {"Gameplay", "Feedback", "Auto-pause", "Graphics", "Sound", "Back"};
        for (int i = 0; i < 6; ++i) {
            // The five screen buttons step from 120 to 320; Back, the last entry, drops to 520.
            const int top = i < 5 ? 120 + i * 50 : 520;
            // Back still belongs to the chain: Sound, id 6, leads down to 7, and Back leads up to
            // 6. The ends get -1, so the chain does not wrap.
            OptionsButton(gff, controls, tags[i], id, {60, top, 300, 36}, texts[i], i > 0 ? id - 1 : -1,
                          i < 5 ? id + 1 : -1);
            ++id;
        }
        DemoFrameBars(gff, controls, id, 3);
    });
}

}  // namespace demodata
