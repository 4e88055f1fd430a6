// The parts the item screens' layouts share, and the textures of their
// item rows (the three icon frames and the picture of a missing item).
#include "LayoutParts.h"

#include <cstdio>
#include <string>
#include <vector>

#include "DemoGuiScreens.h"
#include "ImageWriter.h"

namespace demodata {

std::vector<DemoModuleFile> ItemRowTextures() {
    // One flat colour per role (blue, green, red), 8 x 8 pixels.
    static const struct {
        const char* name;
        uint8_t b, g, r;
    } kTextures[] = {
        {"uibit_eqp_itm1", 90, 120, 60}, {"uibit_eqp_itm2", 60, 140, 160}, {"uibit_eqp_itm3", 40, 90, 200},
        {"inone", 128, 128, 128},
    };
    std::vector<DemoModuleFile> files;
    for (const auto& t : kTextures) {
        qeltest::TgaImage image;
        image.width = 8;
        image.height = 8;
        for (int i = 0; i < 64; ++i) {
            image.pixels.push_back(static_cast<char>(t.b));
            image.pixels.push_back(static_cast<char>(t.g));
            image.pixels.push_back(static_cast<char>(t.r));
        }
        files.push_back({std::string("override/") + t.name + ".tga", qeltest::WriteTga(image)});
    }
    return files;
}

}  // namespace demodata
