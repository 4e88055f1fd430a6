// The title menu: logo and background, the five menu buttons down the
// left, exit at the bottom, the hidden warp button and module list, and
// the 3D view behind.
#include "DemoGuiScreens.h"
#include "ImageWriter.h"
#include "LayoutWriter.h"

namespace demodata {

namespace {

// Builds the title menu's layout bytes and, separately, the flat-coloured textures the interface
// draws with. WriteMainMenuLayout hands GuiLayoutBytes a callback that appends controls to one
// list and numbers them from a running id, so the order of the blocks fixes the ids: background 0,
// view 1, logo 2, the button column 3 to 8, then warp, the new-content label and the module list
// at 9 to 11. The move links name those ids as plain numbers, with -1 where a direction leads
// nowhere, so moving a block means checking the links too.
void MenuButton(CResGFF& gff, const CResList& controls, const char* tag, int id, qeltest::GuiRect rect,
                const char* text) {
    CResStruct c;
    qeltest::AddGuiControl(gff, controls, &c, tag, id, rect);
    qeltest::WriteGuiBorder(gff, c, "BORDER", "", "", "uibit_fill_2bt", 2);
    qeltest::WriteGuiBorder(gff, c, "HILIGHT", "", "", "uibit_hilite", 2);
    qeltest::WriteGuiText(gff, c, "fnt_d16x16", text);
}

}  // namespace

std::vector<DemoModuleFile> MainMenuTextures() {
    // The title background (a dark blue, so that a screenshot tells it from
    // the load screen's), and the interface's shared fill and border bits
    // that the screens' buttons, lists and frames draw with.
    std::vector<DemoModuleFile> files;
    // Driven by the table: an entry's name becomes the file's stem under override/, the same name
    // the border calls pass as a texture.
    for (const DemoTexture& texture : kDemoGuiTextures) {
        qeltest::TgaImage image;
        image.width = 16;
        image.height = 16;
        // TGA keeps 24-bit pixels as blue, green, red, so the table's rgb is read backwards. The
        // 256 pixels come to 768 bytes, and as they share one colour the row order does not
        // matter.
        for (int i = 0; i < 16 * 16; ++i)
            image.pixels += std::string{static_cast<char>(texture.rgb[2]), static_cast<char>(texture.rgb[1]),
                                        static_cast<char>(texture.rgb[0])};
        files.push_back({std::string("override/") + texture.name + ".tga", qeltest::WriteTga(image)});
    }
    return files;
}

std::string WriteMainMenuLayout() {
    return qeltest::GuiLayoutBytes({0, 0, 800, 600}, [](CResGFF& gff, CResStruct&, CResList& controls) {
        int id = 0;
        {
            CResStruct c;
            qeltest::AddGuiControl(gff, controls, &c, "LBL_MENUBG", id++, {0, 0, 800, 600});
            qeltest::WriteGuiBorder(gff, c, "BORDER", "", "", "800x600back", 2);
        }
        {
            CResStruct c;
            qeltest::AddGuiControl(gff, controls, &c, "LBL_3DVIEW", id++, {300, 100, 460, 400});
        }
        {
            CResStruct c;
            qeltest::AddGuiControl(gff, controls, &c, "LBL_GAMELOGO", id++, {40, 30, 400, 60});
            qeltest::WriteGuiText(gff, c, "fnt_d16x16", "QV Engine Demo");
        }
        const char* const buttons[5][2] = {{"BTN_NEWGAME", "New Game"},
                                           {"BTN_LOADGAME", "Load Game"},
                                           {"BTN_MOVIES", "Movies"},
                                           {"BTN_MUSIC", "Music"},
                                           {"BTN_OPTIONS", "Options"}};
        // Navigable: up and down through the buttons, exit last.
        const int first = id;
        // Tops run 150, 210, 270, 330, 390, which leaves 20 between buttons 40 high.
        for (int i = 0; i < 5; ++i) {
            CResStruct c;
            qeltest::AddGuiControl(gff, controls, &c, buttons[i][0], id, {60, 150 + i * 60, 200, 40});
            qeltest::WriteGuiBorder(gff, c, "BORDER", "", "", "uibit_fill_2bt", 2);
            qeltest::WriteGuiBorder(gff, c, "HILIGHT", "", "", "uibit_hilite", 2);
            qeltest::WriteGuiText(gff, c, "fnt_d16x16", buttons[i][1]);
            // The id still names this button here, so it is raised only after the links are
            // written. New Game is 3 and has no link up; Options is 7 and points down to 8, the id
            // the exit button must take next.
            qeltest::WriteGuiMoveTo(gff, c, i == 0 ? -1 : id - 1, -1, id + 1, -1);
            ++id;
        }
        {
            CResStruct c;
            qeltest::AddGuiControl(gff, controls, &c, "BTN_EXIT", id, {60, 520, 200, 40});
            qeltest::WriteGuiBorder(gff, c, "BORDER", "", "", "uibit_fill_2bt", 2);
            qeltest::WriteGuiBorder(gff, c, "HILIGHT", "", "", "uibit_hilite", 2);
            qeltest::WriteGuiText(gff, c, "fnt_d16x16", "Exit");
            // With first at 3 this leads up to 7, Options. The 4 is the last index of the loop
            // above and has to change with its bound.
            qeltest::WriteGuiMoveTo(gff, c, first + 4, -1, -1, -1);
            ++id;
        }
        // MenuButton writes no move links, so warp stays out of the up and down chain.
        MenuButton(gff, controls, "BTN_WARP", id++, {600, 540, 160, 32}, "Warp");
        {
            CResStruct c;
            qeltest::AddGuiControl(gff, controls, &c, "LBL_NEWCONTENT", id++, {500, 30, 260, 24});
            qeltest::WriteGuiText(gff, c, "fnt_d16x16", "");
        }
        {
            CResStruct c;
            qeltest::AddGuiControl(gff, controls, &c, "LB_MODULES", id++, {200, 100, 400, 400});
            qeltest::WriteGuiBorder(gff, c, "BORDER", "uibit_brdr_16bct", "uibit_brdr_16bet", "uibit_fill_2bt", 0, 4);
            qeltest::WriteGuiMoveTo(gff, c, -1, -1, -1, -1);
            CResStruct bar;
            gff.AddStructToStruct(&bar, &c, "SCROLLBAR", 0);
            qeltest::WriteGuiExtent(gff, bar, {0, 0, 16, 400});
            CResStruct part;
            gff.AddStructToStruct(&part, &bar, "DIR", 0);
            gff.WriteFieldCResRef(&part, CResRef("uibit_brdr_16bet"), "IMAGE");
            // The same handle now moves on to THUMB, so DIR's image must be written before this
            // call.
            gff.AddStructToStruct(&part, &bar, "THUMB", 0);
            gff.WriteFieldCResRef(&part, CResRef("uibit_brdr_16bct"), "IMAGE");
            CResStruct proto;
            gff.AddStructToStruct(&proto, &c, "PROTOITEM", 0);
            gff.WriteFieldINT(&proto, 6, "CONTROLTYPE");
            // The width is the list's 400 less 24: the 16 of the scroll bar and 8 to spare.
            qeltest::WriteGuiExtent(gff, proto, {0, 0, 376, 24});
            qeltest::WriteGuiText(gff, proto, "fnt_d16x16", "", 0xFFFFFFFF, 17);
            qeltest::WriteGuiBorder(gff, proto, "HILIGHT", "", "", "uibit_fill_2bt", 2);
        }
    });
}

}  // namespace demodata
