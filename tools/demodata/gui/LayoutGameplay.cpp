// The gameplay options: the difficulty with its arrows, six check boxes,
// the (unused) sensitivity slider, the key-mapping and mouse openers, the
// description box, Back and Default.
#include "DemoGuiScreens.h"
#include "LayoutOptionsParts.h"
#include "LayoutParts.h"

namespace demodata {

std::string WriteGameplayLayout() {
    return qeltest::GuiLayoutBytes({0, 0, 800, 600}, [](CResGFF& gff, CResStruct&, CResList& controls) {
        // Ids: 0 difficulty, 1 and 2 its arrows, 3 to 8 the check boxes,
        // 9 key mapping, 10 mouse, then the rest.
        OptionsButton(gff, controls, "BTN_DIFFICULTY", 0, {100, 80, 220, 32}, "Difficulty", -1, 3);
        OptionsButton(gff, controls, "BTN_DIFFLEFT", 1, {60, 80, 32, 32}, "<", -1, -1);
        OptionsButton(gff, controls, "BTN_DIFFRIGHT", 2, {328, 80, 32, 32}, ">", -1, -1);
        const char* const tags[] = {"CB_LEVELUP", "CB_INVERTCAM",      "CB_AUTOSAVE",
                                    "CB_REVERSE", "CB_REVERSE_INGAME", "CB_DISABLEMOVE"};
        const char* const texts[] = {"Auto level-up",          "Mouse look",    "Autosave",
                                     "Reverse mini-game axis", "Reverse axis",  "Combat movement"};
        for (int i = 0; i < 6; ++i) {
            OptionsCheckbox(gff, controls, tags[i], 3 + i, {60, 130 + i * 45, 300, 40}, texts[i],
                            i == 0 ? 0 : 2 + i, 4 + i);
        }
        OptionsButton(gff, controls, "BTN_KEYMAP", 9, {60, 410, 300, 32}, "Key mapping", 8, 10);
        OptionsButton(gff, controls, "BTN_MOUSE", 10, {60, 450, 300, 32}, "Mouse", 9, -1);
        int id = 11;
        OptionsTitle(gff, controls, "LBL_TITLE", id++, "Gameplay");
        OptionsDescription(gff, controls, "LB_DESC", id++, {420, 120, 340, 300});
        {
            CResStruct c;
            qeltest::AddGuiControl(gff, controls, &c, "SLI_MOUSESEN", id++, {420, 440, 300, 20});
            gff.WriteFieldINT(&c, 100, "MAXVALUE");
        }
        DemoLabel(gff, controls, "LBL_MOUSESEN", id++, {420, 470, 300, 20}, "");
        OptionsButton(gff, controls, "BTN_BACK", id++, {60, 520, 160, 36}, "Back", -1, -1);
        OptionsButton(gff, controls, "BTN_DEFAULT", id++, {600, 520, 120, 36}, "Default", -1, -1);
        DemoFrameBars(gff, controls, id, 4);
    });
}

}  // namespace demodata
