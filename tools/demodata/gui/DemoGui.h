#pragma once
// The interface side of the demo data: the screens' layouts, one table per
// screen in the files beside this one, the interface fonts and the
// flat-colour interface textures.
#include <cstdint>
#include <string>
#include <vector>

#include "DemoModule.h"

namespace demodata {

// One screen layout: its resource name (lower case, as the resource
// manager folds it) and the writer of its "GUI " bytes.
struct DemoGuiLayout {
    const char* name;
    std::string (*write)();
};

// Every screen layout of the demo data, in a fixed order.
const std::vector<DemoGuiLayout>& DemoGuiLayouts();

// The bytes of the named layout; empty when the demo data has none.
std::string DemoGuiLayoutBytes(const std::string& name);

// The layouts, fonts and interface textures as files below the game-data
// folder ("override/<name>.gui" and so on).
std::vector<DemoModuleFile> DemoGuiFiles();

// The interface fonts (DemoGuiFonts.cpp): each a TGA atlas and its
// texture-parameter text, "override/<name>.tga" and ".txi".
std::vector<DemoModuleFile> DemoGuiFontFiles();
// A TGA of the size, a dark blue ground with the lines written on it in
// white, each centred, in the interface font's glyphs drawn twice their
// size.
std::string DemoNoticeTga(const std::vector<std::string>& lines, int width, int height);
// A 32 x 32 icon TGA: a ground of the colour (r, g, b) in a lighter frame,
// with the letters on it in white, one letter at twice the glyphs' size.
std::string DemoIconTga(const std::string& letters, const uint8_t rgb[3]);
// The icons of the demo's items, skills, feats and powers (DemoIcons.cpp).
std::vector<DemoModuleFile> DemoIconFiles();

}  // namespace demodata
