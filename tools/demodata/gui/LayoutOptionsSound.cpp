// The sound options (four volume sliders with their labels, the
// description box, Back, Default and the advanced button) and the advanced
// sound options (software mixing, the environmental-audio level with its
// arrows, Back, Default and Cancel).
#include "DemoGuiScreens.h"
#include "LayoutOptionsParts.h"
#include "LayoutParts.h"

namespace demodata {

// Builds the two 800 by 600 sound screens, each returned as the bytes GuiLayoutBytes makes once
// its lambda has added the controls. Controls refer to each other by id, so the linked ones come
// first with ids fixed by hand, and a running counter numbers the rest. Changing an id in the
// linked group means changing the moves that name it.
std::string WriteOptionsSoundLayout() {
    return qeltest::GuiLayoutBytes({0, 0, 800, 600}, [](CResGFF& gff, CResStruct&, CResList& controls) {
        const char* const sliders[] = {"SLI_MUSIC", "SLI_VO", "SLI_FX", "SLI_MOVIE"};
        const char* const labels[] = {"LBL_MUSIC", "LBL_VO", "LBL_FX", "LBL_MOVIE"};
        const char* const texts[] = {"Music", "Voice", "Effects", "Movies"};
        for (int i = 0; i < 4; ++i) {
            // The slider's id is its index, so the neighbours' ids are i - 1 and i + 1, with -1 at
            // both ends: slider 1 moves up to 0 and down to 2, slider 3 has no way down.
            OptionsSlider(gff, controls, sliders[i], i, {60, 150 + i * 70, 300, 24}, 100, i > 0 ? i - 1 : -1,
                          i < 3 ? i + 1 : -1);
        }
        // The counter starts after slider ids 0 to 3; the labels take 4 to 7 and the title 8.
        int id = 4;
        for (int i = 0; i < 4; ++i) {
            DemoLabel(gff, controls, labels[i], id++, {60, 120 + i * 70, 300, 26}, texts[i]);
        }
        OptionsTitle(gff, controls, "LBL_TITLE", id++, "Sound");
        OptionsDescription(gff, controls, "LB_DESC", id++, {420, 120, 340, 300});
        OptionsButton(gff, controls, "BTN_BACK", id++, {60, 520, 160, 36}, "Back", -1, -1);
        OptionsButton(gff, controls, "BTN_DEFAULT", id++, {600, 520, 120, 36}, "Default", -1, -1);
        OptionsButton(gff, controls, "BTN_ADVANCED", id++, {320, 520, 160, 36}, "Advanced", -1, -1);
        DemoFrameBars(gff, controls, id, 4);
    });
}

std::string WriteOptionsSoundAdvancedLayout() {
    return qeltest::GuiLayoutBytes({0, 0, 800, 600}, [](CResGFF& gff, CResStruct&, CResList& controls) {
        OptionsCheckbox(gff, controls, "CB_FORCESOFTWARE", 0, {60, 120, 300, 40}, "Software mixing", -1, 1);
        // The last four numbers are up, down, left and right: up to check box 0, left to arrow 3,
        // right to arrow 2. Each arrow leads back here through id 1.
        OptionsButton(gff, controls, "BTN_EAX", 1, {100, 180, 220, 32}, "Level", 0, -1, 3, 2);
        OptionsButton(gff, controls, "BTN_EAXRIGHT", 2, {328, 180, 32, 32}, ">", 0, -1, 1, -1);
        OptionsButton(gff, controls, "BTN_EAXLEFT", 3, {60, 180, 32, 32}, "<", 0, -1, -1, 1);
        int id = 4;
        OptionsTitle(gff, controls, "LBL_TITLE", id++, "Advanced sound");
        OptionsDescription(gff, controls, "LB_DESC", id++, {420, 120, 340, 300});
        OptionsButton(gff, controls, "BTN_BACK", id++, {60, 520, 160, 36}, "Back", -1, -1);
        OptionsButton(gff, controls, "BTN_DEFAULT", id++, {600, 520, 120, 36}, "Default", -1, -1);
        OptionsButton(gff, controls, "BTN_CANCEL", id++, {320, 520, 160, 36}, "Cancel", -1, -1);
        DemoFrameBars(gff, controls, id, 4);
    });
}

}  // namespace demodata
