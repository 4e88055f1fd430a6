// The equipment screen ("equip_p"): eleven slot buttons with their
// pictures, the list of what fits, the description, the weapon figures and
// armour class, the accept, back, swap and member buttons and the bars;
// the pictures of its empty slots.
#include <cstdint>
#include <string>
#include <vector>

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
        DemoLabel(gff, controls, "LBL_ATTACK_INFO", id++, {520, 380, 250, 20}, "Attack");
        DemoLabel(gff, controls, "LBL_TOHIT", id++, {650, 400, 120, 20}, "To hit");
        DemoLabel(gff, controls, "LBL_DAMAGE", id++, {520, 400, 120, 20}, "Damage");
        const char* const figures[8] = {"LBL_ATKL",  "LBL_TOHITL",  "LBL_ATKR",  "LBL_TOHITR",
                                        "LBL_ATKL2", "LBL_TOHITL2", "LBL_ATKR2", "LBL_TOHITR2"};
        for (int i = 0; i < 8; ++i)
            DemoLabel(gff, controls, figures[i], id++, {520 + (i % 2) * 130, 420 + (i / 2) * 20, 120, 20},
                      "");
        DemoLabel(gff, controls, "LBL_DEF_INFO", id++, {520, 502, 120, 20}, "Defence");
        DemoLabel(gff, controls, "LBL_DEF_TEXT", id++, {520, 522, 120, 20}, "Armour class");
        DemoLabel(gff, controls, "LBL_DEF", id++, {650, 522, 60, 20}, "");
        DemoLabel(gff, controls, "LBL_ATTACKMOD", id++, {650, 380, 120, 20}, "");
        DemoLabel(gff, controls, "LBL_DAMTEXT", id++, {520, 360, 120, 20}, "");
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
    // 16 x 16: a light frame round a flat fill, one colour per kind of slot
    // (blue, green, red): weapons, worn, carried.
    static const struct {
        const char* name;
        uint8_t b, g, r;
    } kSlots[] = {
        {"iweap_l", 150, 90, 60},    {"iweap_r", 150, 90, 60},    {"ihead", 70, 120, 80},
        {"iforearm_l", 70, 120, 80}, {"iforearm_r", 70, 120, 80}, {"iarmor", 70, 120, 80},
        {"ihands", 70, 120, 80},     {"iimplant", 60, 90, 140},   {"ibelt", 60, 90, 140},
    };
    constexpr int kSide = 16;
    std::vector<DemoModuleFile> files;
    for (const auto& t : kSlots) {
        qeltest::TgaImage image;
        image.width = kSide;
        image.height = kSide;
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                const bool edge = x == 0 || y == 0 || x == kSide - 1 || y == kSide - 1;
                image.pixels.push_back(static_cast<char>(edge ? 200 : t.b));
                image.pixels.push_back(static_cast<char>(edge ? 200 : t.g));
                image.pixels.push_back(static_cast<char>(edge ? 200 : t.r));
            }
        }
        files.push_back({std::string("override/") + t.name + ".tga", qeltest::WriteTga(image)});
    }
    return files;
}

}  // namespace demodata
