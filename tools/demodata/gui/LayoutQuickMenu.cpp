// The pad's quick menu has no layout: its backdrop, icons (normal and
// highlighted) and portrait frames, the controller help pictures and the
// demo screen's picture are flat-colour textures, one colour per role.
#include "DemoGuiScreens.h"
#include "ImageWriter.h"

namespace demodata {

// Makes one flat-colour TGA file for each table row and returns them in table order, named
// override/<name>.tga. A new texture needs only a new row, since the loop takes size, colour and
// name from it.
std::vector<DemoModuleFile> QuickMenuTextures() {
    const struct {
        const char* name;
        int width, height;
        // The colour is listed blue, green, red, the order the bytes are pushed in: cus_gpad_bg
        // has blue 40, green 30 and red 20.
        uint8_t b, g, r;
    } kTextures[] = {
        {"cus_gpad_bg", 8, 8, 40, 30, 20},        {"cus_gpad_gen", 8, 8, 90, 90, 90},
        {"cus_gpad_gen2", 8, 8, 220, 220, 220},   {"cus_gpad_map", 8, 8, 160, 120, 40},
        {"cus_gpad_map2", 8, 8, 250, 200, 90},    {"cus_gpad_solo", 8, 8, 40, 120, 40},
        {"cus_gpad_solo2", 8, 8, 90, 220, 90},    {"cus_gpad_solox", 8, 8, 40, 40, 120},
        {"cus_gpad_solox2", 8, 8, 90, 90, 220},   {"cus_gpad_ste", 8, 8, 120, 40, 120},
        {"cus_gpad_ste2", 8, 8, 220, 90, 220},    {"cus_gpad_ste3", 8, 8, 60, 60, 60},
        {"cus_gpad_save", 8, 8, 40, 120, 160},    {"cus_gpad_save2", 8, 8, 90, 220, 250},
        {"cus_gpad_fper", 8, 8, 120, 120, 40},    {"cus_gpad_fper2", 8, 8, 220, 220, 90},
        {"cus_gpad_hand", 8, 8, 40, 80, 160},     {"cus_gpad_hand2", 8, 8, 90, 160, 250},
        {"cus_gpad_help", 8, 8, 160, 40, 40},     {"cus_gpad_help2", 8, 8, 250, 90, 90},
        {"cntrl_xb360_eng", 64, 32, 30, 90, 30},  {"cntrl_ps3_eng", 64, 32, 90, 30, 30},
        {"demo_image", 16, 12, 110, 60, 20},
    };
    std::vector<DemoModuleFile> files;
    for (const auto& t : kTextures) {
        // A fresh image for each row, because the pixels are appended; a shared one would carry
        // the previous texture's bytes along.
        qeltest::TgaImage image;
        image.width = t.width;
        image.height = t.height;
        // Three bytes a pixel, so an 8 by 8 icon gets 192 bytes; pixels must always match width
        // and height.
        for (int i = 0; i < t.width * t.height; ++i) {
            image.pixels.push_back(static_cast<char>(t.b));
            image.pixels.push_back(static_cast<char>(t.g));
            image.pixels.push_back(static_cast<char>(t.r));
        }
        files.push_back({std::string("override/") + t.name + ".tga", qeltest::WriteTga(image)});
    }
    return files;
}

}  // namespace demodata
