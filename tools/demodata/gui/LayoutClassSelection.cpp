// The class selection: six candidate buttons in a row, each with its 3D
// view, the title and instruction above, the class and description of the
// candidate under the pointer below, and the back button. Also the
// player-portrait table the candidates draw from and a flat-colour texture
// per portrait.
#include <cstdio>

#include "DemoGuiScreens.h"
#include "LayoutWriter.h"
#include "ImageWriter.h"
#include "TwoDAWriter.h"

namespace demodata {

namespace {

void ClassSelLabel(CResGFF& gff, const CResList& controls, const char* tag, int id, qeltest::GuiRect rect,
                   const char* text) {
    CResStruct c;
    qeltest::AddGuiControl(gff, controls, &c, tag, id, rect);
    qeltest::WriteGuiText(gff, c, "fnt_d16x16", text);
}

// Four portraits of each gender for players and one that is not for
// players; the colours tell them apart on screen.
struct DemoPortrait {
    const char* name;
    int sex;
    int forPC;
    uint8_t b, g, r;
};
const DemoPortrait kDemoPortraits[] = {
    {"po_demo_m1", 0, 1, 200, 80, 40},  {"po_demo_m2", 0, 1, 40, 160, 60},  {"po_demo_m3", 0, 1, 60, 60, 200},
    {"po_demo_m4", 0, 1, 160, 160, 40}, {"po_demo_f1", 1, 1, 200, 60, 200}, {"po_demo_f2", 1, 1, 40, 200, 200},
    {"po_demo_f3", 1, 1, 120, 40, 120}, {"po_demo_f4", 1, 1, 220, 220, 220}, {"po_demo_npc", 0, 0, 150, 120, 60},
};

}  // namespace

std::string WriteClassSelectionLayout() {
    return qeltest::GuiLayoutBytes({0, 0, 800, 600}, [](CResGFF& gff, CResStruct&, CResList& controls) {
        // Buttons 0 to 5, their views 6 to 11: the views draw over the
        // buttons.
        for (int k = 0; k < 6; ++k) {
            char tag[16];
            std::snprintf(tag, sizeof tag, "BTN_SEL%d", k + 1);
            CResStruct c;
            qeltest::AddGuiControl(gff, controls, &c, tag, k, {22 + k * 128, 167, 116, 220});
            qeltest::WriteGuiBorder(gff, c, "BORDER", "", "uibit_brdr_16bet", "", 0, 2);
            qeltest::WriteGuiBorder(gff, c, "HILIGHT", "", "", "uibit_fill_2bt", 2);
            qeltest::WriteGuiText(gff, c, "fnt_d16x16", "");
            qeltest::WriteGuiMoveTo(gff, c, -1, k > 0 ? k - 1 : -1, 16, k < 5 ? k + 1 : -1);
        }
        for (int k = 0; k < 6; ++k) {
            char tag[16];
            std::snprintf(tag, sizeof tag, "3D_MODEL%d", k + 1);
            CResStruct c;
            qeltest::AddGuiControl(gff, controls, &c, tag, 6 + k, {26 + k * 128, 171, 108, 212});
        }
        ClassSelLabel(gff, controls, "LBL_INSTRUCTION", 12, {20, 60, 760, 24}, "Choose a character");
        ClassSelLabel(gff, controls, "LBL_CHAR_GEN", 13, {20, 20, 760, 28}, "Character Generation");
        ClassSelLabel(gff, controls, "LBL_DESC", 14, {40, 440, 720, 80}, "");
        ClassSelLabel(gff, controls, "LBL_CLASS", 15, {40, 410, 720, 24}, "");
        CResStruct back;
        qeltest::AddGuiControl(gff, controls, &back, "BTN_BACK", 16, {600, 540, 160, 32});
        qeltest::WriteGuiBorder(gff, back, "BORDER", "", "", "uibit_fill_2bt", 2);
        qeltest::WriteGuiBorder(gff, back, "HILIGHT", "", "", "uibit_hilite", 2);
        qeltest::WriteGuiText(gff, back, "fnt_d16x16", "Back");
        qeltest::WriteGuiMoveTo(gff, back, 0, -1, -1, -1);
    });
}

// The portrait's picture: 8 x 8 pixels of its colour.
std::string PortraitTga(const DemoPortrait& p) {
    qeltest::TgaImage image;
    image.width = 8;
    image.height = 8;
    for (int i = 0; i < 64; ++i) {
        image.pixels.push_back(static_cast<char>(p.b));
        image.pixels.push_back(static_cast<char>(p.g));
        image.pixels.push_back(static_cast<char>(p.r));
    }
    return qeltest::WriteTga(image);
}

std::vector<DemoModuleFile> PortraitFiles() {
    std::vector<std::vector<std::string>> rows;
    std::vector<DemoModuleFile> files;
    for (const DemoPortrait& p : kDemoPortraits) {
        // The appearance columns all name the demo's player body (row 0).
        rows.push_back({p.name, std::to_string(p.sex), std::to_string(p.forPC), "0", "0", "0"});
        const std::string tga = PortraitTga(p);
        files.push_back({std::string("override/") + p.name + ".tga", tga});
        // The same picture at each size the screens ask for by suffix.
        for (const char* size : {"t", "s", "m", "l", "h"})
            files.push_back({std::string("override/") + p.name + size + ".tga", tga});
    }
    files.push_back({"override/portraits.2da",
                     qeltest::WriteTwoDAText(qeltest::NumberedTable(
                         {"BaseResRef", "Sex", "ForPC", "AppearanceNumber", "Appearance_S", "Appearance_L"}, rows))});
    return files;
}

}  // namespace demodata
