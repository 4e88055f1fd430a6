// The load screen: the progress bar, the hint, the logo and the caption;
// the loading pictures it shows behind them are flat colours.
#include "DemoGuiScreens.h"
#include "ImageWriter.h"
#include "LayoutWriter.h"

namespace demodata {

namespace {

// Takes red, green, blue, but TGA stores blue first: (200, 160, 40) becomes the bytes 40, 160, 200
// for each of the 256 pixels.
std::string LoadScreenFlatTga(uint8_t r, uint8_t g, uint8_t b) {
    qeltest::TgaImage image;
    image.width = 16;
    image.height = 16;
    // The braced list makes a string of exactly three bytes, so a channel of 0 is kept rather than
    // ending the text.
    for (int i = 0; i < 16 * 16; ++i)
        image.pixels += std::string{static_cast<char>(b), static_cast<char>(g), static_cast<char>(r)};
    return qeltest::WriteTga(image);
}

}  // namespace

std::string WriteLoadScreenLayout() {
    return qeltest::GuiLayoutBytes({0, 0, 800, 600}, [](CResGFF& gff, CResStruct&, CResList& controls) {
        // One struct serves all four controls in turn, so a control's fields must be written
        // before the next AddGuiControl call reuses it.
        CResStruct c;
        qeltest::AddGuiControl(gff, controls, &c, "PB_PROGRESS", 0, {150, 540, 500, 16});
        // The bar starts empty, at 0 of 100.
        gff.WriteFieldINT(&c, 100, "MAXVALUE");
        gff.WriteFieldINT(&c, 0, "CURVALUE");
        qeltest::WriteGuiBorder(gff, c, "BORDER", "", "", "uibit_fill_2bt", 2);
        qeltest::WriteGuiBorder(gff, c, "PROGRESS", "", "", "lbl_loadbar", 2);
        qeltest::AddGuiControl(gff, controls, &c, "LBL_HINT", 1, {100, 470, 600, 60});
        qeltest::WriteGuiText(gff, c, "dialogfont16x16", "");
        qeltest::AddGuiControl(gff, controls, &c, "LBL_LOGO", 2, {20, 20, 160, 80});
        qeltest::WriteGuiBorder(gff, c, "BORDER", "", "", "lbl_loadlogo", 2);
        qeltest::AddGuiControl(gff, controls, &c, "LBL_LOADING", 3, {300, 560, 200, 20});
        qeltest::WriteGuiText(gff, c, "fnt_d16x16", "", 42493, 18);
    });
}

std::vector<DemoModuleFile> LoadScreenTextures() {
    std::vector<DemoModuleFile> files;
    // One picture per screen size, named like "override/800x600load.tga", all in the same dark
    // blue. The std::string comes first because two character pointers cannot be added.
    for (const char* size : {"800x600", "1024x768", "1280x960", "1280x1024", "1600x1200"})
        files.push_back({std::string("override/") + size + "load.tga", LoadScreenFlatTga(24, 32, 64)});
    // The demo module's own loading picture ("loadscreens.2da").
    files.push_back({"override/load_demo.tga", LoadScreenFlatTga(40, 90, 60)});
    // This name and the next must match the fills that WriteLoadScreenLayout gives the progress
    // bar and the logo.
    files.push_back({"override/lbl_loadbar.tga", LoadScreenFlatTga(200, 160, 40)});
    files.push_back({"override/lbl_loadlogo.tga", LoadScreenFlatTga(220, 220, 220)});
    files.push_back({"override/cus_button_y.tga", LoadScreenFlatTga(230, 200, 0)});
    files.push_back({"override/cus_button_yps.tga", LoadScreenFlatTga(40, 200, 120)});
    return files;
}

}  // namespace demodata
