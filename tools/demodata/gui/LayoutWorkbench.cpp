// The workbench screens: the entry list of upgradable items ("upgradesel_p")
// with its five filters, the hand-over step's never-drawn panel
// ("upgradeitems_p") and the upgrade screen ("upgrade_p") with the three
// weapon or armour slots, the six energy-blade slots, the candidate list,
// the description and the two 3D views.
#include <cstdio>
#include <string>

#include "DemoGuiScreens.h"
#include "LayoutParts.h"

namespace demodata {

// The title lines take IDs 0 and 1, the filters 2 to 6, the two lists 7 and 8, and the bottom
// buttons 9 to 11.
std::string WriteUpgradeSelectionLayout() {
    return qeltest::GuiLayoutBytes({0, 0, 800, 600}, [](CResGFF& gff, CResStruct&, CResList& controls) {
        int id = 0;
        DemoLabel(gff, controls, "LBL_TITLE", id++, {40, 20, 720, 28}, "Workbench");
        DemoLabel(gff, controls, "LBL_TITLE2", id++, {40, 50, 720, 24}, "Choose an item to upgrade");
        const char* const filters[5][2] = {{"BTN_ALL", "All"},
                                           {"BTN_GLOWBLADE", "Blades"},
                                           {"BTN_RANGED", "Ranged"},
                                           {"BTN_MELEE", "Melee"},
                                           {"BTN_ARMOR", "Armour"}};
        // Filters are 96 wide on a pitch of 100, from x 40 to 440 for the last one. They end at y
        // 112, above the lists at 124.
        for (int i = 0; i < 5; ++i)
            DemoButton(gff, controls, filters[i][0], id++, {40 + i * 100, 84, 96, 28}, filters[i][1]);
        DemoScrollList(gff, controls, "LB_UPGRADELIST", id++, {40, 124, 420, 380}, 6, 36);
        DemoScrollList(gff, controls, "LB_DESCRIPTION", id++, {480, 124, 280, 380}, 4, 20);
        DemoButton(gff, controls, "BTN_BACK", id++, {620, 540, 140, 32}, "Back");
        DemoButton(gff, controls, "BTN_UPGRADEITEMS", id++, {460, 540, 150, 32}, "Upgrade");
        DemoButton(gff, controls, "BTN_CREATEITEMS", id++, {40, 540, 150, 32}, "Create items");
    });
}

// Five controls with IDs 0 to 4: a title, two lists side by side and two buttons, which sit where
// the selection screen has its Upgrade and Back buttons.
std::string WriteUpgradeItemsLayout() {
    return qeltest::GuiLayoutBytes({0, 0, 800, 600}, [](CResGFF& gff, CResStruct&, CResList& controls) {
        int id = 0;
        DemoLabel(gff, controls, "LBL_TITLE", id++, {40, 20, 720, 28}, "");
        DemoScrollList(gff, controls, "LB_ITEMS", id++, {40, 60, 420, 440}, 6, 36);
        DemoScrollList(gff, controls, "LB_DESCRIPTION", id++, {480, 60, 280, 440}, 4, 20);
        DemoButton(gff, controls, "BTN_UPGRADEITEM", id++, {460, 540, 150, 32}, "Upgrade");
        DemoButton(gff, controls, "BTN_BACK", id++, {620, 540, 140, 32}, "Back");
    });
}

// Puts both sets of slots into one layout: three under plain tags and six under tags ending in
// _GLZ. Their rectangles overlap, as do those of the paired views and description backgrounds. The
// shared controls take IDs 0 to 12, the three plain slots 13 to 18 and the six others 19 to 30.
std::string WriteUpgradeLayout() {
    return qeltest::GuiLayoutBytes({0, 0, 800, 600}, [](CResGFF& gff, CResStruct&, CResList& controls) {
        int id = 0;
        DemoLabel(gff, controls, "LBL_TITLE", id++, {40, 20, 720, 28}, "");
        DemoLabel(gff, controls, "LBL_TITLE2", id++, {40, 50, 720, 24}, "Upgrade");
        DemoScrollList(gff, controls, "LB_ITEMS", id++, {40, 90, 420, 400}, 6, 36);
        // The description's backgrounds come before it, which draws over them.
        DemoLabel(gff, controls, "LBL_DESCBG", id++, {476, 296, 288, 208}, nullptr, "uibit_fill_2bt");
        DemoLabel(gff, controls, "LBL_DESCBG_GLZ", id++, {476, 296, 288, 208}, nullptr, "uibit_fill_2bt");
        // The list lies 4 pixels inside its backgrounds on each side: 476 + 4 = 480 and 288 - 8 =
        // 280.
        DemoScrollList(gff, controls, "LB_DESC", id++, {480, 300, 280, 200}, 4, 20);
        for (const char* view : {"3D_MODEL", "3D_MODEL_GLZ"}) {
            CResStruct c;
            qeltest::AddGuiControl(gff, controls, &c, view, id++, {480, 90, 280, 200});
        }
        // This label and the next lie over the lower part of LB_ITEMS, which reaches from y 90 to
        // 490. They come after it and have a fill of their own.
        DemoLabel(gff, controls, "LBL_SLOTNAME", id++, {40, 420, 420, 24}, "", "uibit_fill_2bt");
        DemoLabel(gff, controls, "LBL_PROPERTY", id++, {40, 450, 420, 60}, "", "uibit_fill_2bt");
        DemoButton(gff, controls, "BTN_ASSEMBLE", id++, {460, 540, 150, 32}, "Assemble");
        DemoButton(gff, controls, "BTN_OK", id++, {300, 540, 150, 32}, "Install");
        DemoButton(gff, controls, "BTN_BACK", id++, {620, 540, 140, 32}, "Back");
        // The longest tag, such as LBL_UPGRADE36_GLZ, needs 17 characters and the terminator, so
        // it fits.
        char tag[24];
        // The 3 before %d is a fixed part of the tag, so d = 1 gives LBL_UPGRADE31. Slots start at
        // x 60, 190 and 320, and each button reaches 4 pixels past its label on every side.
        for (int d = 1; d <= 3; ++d) {
            std::snprintf(tag, sizeof tag, "LBL_UPGRADE3%d", d);
            DemoLabel(gff, controls, tag, id++, {60 + (d - 1) * 130, 120, 96, 96}, nullptr, "uibit_fill_2bt");
            std::snprintf(tag, sizeof tag, "BTN_UPGRADE3%d", d);
            DemoButton(gff, controls, tag, id++, {56 + (d - 1) * 130, 116, 104, 104}, "");
        }
        for (int d = 1; d <= 6; ++d) {
            // Slots fill a column from top to bottom before the next one starts, unlike the racing
            // vehicle's screen, which fills rows first. For d = 5 the column is 4 / 3 = 1 and the
            // row 4 % 3 = 1, so the label stands at 280, 200 and its button at 276, 196.
            const int column = (d - 1) / 3;
            const int row = (d - 1) % 3;
            std::snprintf(tag, sizeof tag, "LBL_UPGRADE3%d_GLZ", d);
            DemoLabel(gff, controls, tag, id++, {80 + column * 200, 100 + row * 100, 80, 80}, nullptr,
                      "uibit_fill_2bt");
            std::snprintf(tag, sizeof tag, "BTN_UPGRADE3%d_GLZ", d);
            DemoButton(gff, controls, tag, id++, {76 + column * 200, 96 + row * 100, 88, 88}, "");
        }
    });
}

}  // namespace demodata
