// The equipment screen ("equip_p"): eleven slot buttons with their
// pictures, the list of what fits, the description, the weapon figures and
// armour class, the accept, back, swap and member buttons and the bars;
// the pictures of its empty slots.
#include <cstdint>
#include <string>
#include <vector>

#include "DemoGui.h"
#include "DemoGuiScreens.h"
#include "ImageWriter.h"
#include "LayoutParts.h"
#include "LayoutWriter.h"

namespace demodata {

std::string WriteEquipLayout() {
    return qeltest::GuiLayoutBytes({0, 0, 800, 600}, [](CResGFF& gff, CResStruct&, CResList& controls) {
        int id = 0;
        const char* const slots[11] = {"INV_WEAP_L", "INV_WEAP_R",  "INV_HEAD",   "INV_ARM_L",
                                       "INV_ARM_R",  "INV_BODY",    "INV_HANDS",  "INV_IMPLANT",
                                       "INV_BELT",   "INV_WEAP_L2", "INV_WEAP_R2"};
        // Each slot's picture comes before its button, so that the button
        // (a frame without a fill) is drawn over the picture and takes the
        // pointer.
        for (int i = 0; i < 11; ++i) {
            const qeltest::GuiRect at{30 + (i % 2) * 80, 100 + (i / 2) * 72, 64, 64};
            DemoLabel(gff, controls, (std::string("LBL_") + slots[i]).c_str(), id++, at, nullptr, "inone");
            CResStruct button;
            qeltest::AddGuiControl(gff, controls, &button, (std::string("BTN_") + slots[i]).c_str(), id++,
                                   at);
            qeltest::WriteGuiBorder(gff, button, "BORDER", "uibit_brdr_16bct", "uibit_brdr_16bet", "", 0, 4);
            qeltest::WriteGuiBorder(gff, button, "HILIGHT", "uibit_brdr_16bct", "uibit_brdr_16bet", "", 0, 4);
            qeltest::WriteGuiText(gff, button, "fnt_d16x16", "");
            qeltest::WriteGuiMoveTo(gff, button, -1, -1, -1, -1);
        }
        // Below the top menu: the slots under its portrait, the title right
        // of its name, the slot's name over the list of what fits.
        DemoLabel(gff, controls, "LBL_TITLE", id++, {520, 50, 250, 24}, "Equipment");
        DemoLabel(gff, controls, "LBL_SLOTNAME", id++, {200, 74, 300, 24}, "");
        DemoScrollList(gff, controls, "LB_ITEMS", id++, {200, 100, 300, 380}, 6, 36);
        DemoScrollList(gff, controls, "LB_DESC", id++, {520, 100, 250, 250}, 4, 20);
        // The figures' backgrounds first, so that the figures are drawn over
        // them.
        DemoLabel(gff, controls, "LBL_DEF_BACK", id++, {515, 500, 260, 44}, nullptr, "uibit_fill_2bt");
        DemoLabel(gff, controls, "LBL_BACK1", id++, {515, 378, 260, 122}, nullptr, "uibit_fill_2bt");
        // The headings are the labels the choice of an item hides with the
        // figures under them ("LBL_ATTACKMOD" and "LBL_DAMTEXT", which the
        // game fills with nothing); "LBL_ATTACK_INFO" and "LBL_DEF_INFO"
        // stay in both views, so they hold no text.
        DemoLabel(gff, controls, "LBL_ATTACK_INFO", id++, {520, 380, 120, 20}, "");
        DemoLabel(gff, controls, "LBL_TOHIT", id++, {650, 400, 120, 20}, "To hit");
        DemoLabel(gff, controls, "LBL_DAMAGE", id++, {520, 400, 120, 20}, "Damage");
        const char* const figures[8] = {"LBL_ATKL",  "LBL_TOHITL",  "LBL_ATKR",  "LBL_TOHITR",
                                        "LBL_ATKL2", "LBL_TOHITL2", "LBL_ATKR2", "LBL_TOHITR2"};
        for (int i = 0; i < 8; ++i)
            DemoLabel(gff, controls, figures[i], id++, {520 + (i % 2) * 130, 420 + (i / 2) * 20, 120, 20},
                      "");
        DemoLabel(gff, controls, "LBL_DEF_INFO", id++, {520, 502, 120, 20}, "");
        DemoLabel(gff, controls, "LBL_DEF_TEXT", id++, {520, 522, 120, 20}, "Armour class");
        DemoLabel(gff, controls, "LBL_DEF", id++, {650, 522, 60, 20}, "");
        DemoLabel(gff, controls, "LBL_ATTACKMOD", id++, {520, 380, 120, 20}, "Attack");
        DemoLabel(gff, controls, "LBL_DAMTEXT", id++, {520, 502, 120, 20}, "Defence");
        DemoLabel(gff, controls, "LBL_CANTEQUIP", id++, {200, 500, 300, 24}, "");
        DemoButton(gff, controls, "BTN_EQUIP", id++, {200, 540, 120, 32}, "Equip");
        DemoButton(gff, controls, "BTN_BACK", id++, {640, 550, 120, 32}, "Back");
        DemoButton(gff, controls, "BTN_SWAPWEAPONS", id++, {340, 540, 140, 32}, "Swap");
        DemoButton(gff, controls, "BTN_PREVNPC", id++, {30, 540, 70, 32}, "<");
        DemoButton(gff, controls, "BTN_NEXTNPC", id++, {110, 540, 70, 32}, ">");
        DemoFrameBars(gff, controls, id, 5);
    });
}

std::vector<DemoModuleFile> EquipSlotTextures() {
    // The picture of an empty slot: letters naming the slot on one colour
    // per kind of slot (blue, green, red): weapons, worn, carried; the
    // screen names the slot only while the pointer is on it.
    static const struct {
        const char* name;
        const char* letters;
        uint8_t rgb[3];
    } kSlots[] = {
        {"iweap_l", "LW", {60, 90, 150}},    {"iweap_r", "RW", {60, 90, 150}},  {"ihead", "He", {80, 120, 70}},
        {"iforearm_l", "LA", {80, 120, 70}}, {"iforearm_r", "RA", {80, 120, 70}}, {"iarmor", "Bo", {80, 120, 70}},
        {"ihands", "Ha", {80, 120, 70}},     {"iimplant", "Im", {140, 90, 60}}, {"ibelt", "Be", {140, 90, 60}},
    };
    std::vector<DemoModuleFile> files;
    for (const auto& t : kSlots)
        files.push_back({std::string("override/") + t.name + ".tga", DemoIconTga(t.letters, t.rgb)});
    return files;
}

}  // namespace demodata
