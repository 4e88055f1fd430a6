// The parts the item screens' layouts share, and the textures of their
// item rows (the three icon frames and the picture of a missing item).
#include "LayoutItemRows.h"

#include <cstdio>
#include <string>
#include <vector>

#include "DemoGuiScreens.h"
#include "ImageWriter.h"

namespace demodata {

void ItemScreenList(CResGFF& gff, const CResList& controls, const char* tag, int id, qeltest::GuiRect rect,
                    int protoType, int protoHeight) {
    CResStruct c;
    qeltest::AddGuiControl(gff, controls, &c, tag, id, rect);
    qeltest::WriteGuiBorder(gff, c, "BORDER", "uibit_brdr_16bct", "uibit_brdr_16bet", "uibit_fill_2bt", 0, 4);
    qeltest::WriteGuiMoveTo(gff, c, -1, -1, -1, -1);
    CResStruct bar;
    gff.AddStructToStruct(&bar, &c, "SCROLLBAR", 0);
    qeltest::WriteGuiExtent(gff, bar, {0, 0, 16, rect.height});
    CResStruct part;
    gff.AddStructToStruct(&part, &bar, "DIR", 0);
    gff.WriteFieldCResRef(&part, CResRef("uibit_brdr_16bet"), "IMAGE");
    gff.AddStructToStruct(&part, &bar, "THUMB", 0);
    gff.WriteFieldCResRef(&part, CResRef("uibit_brdr_16bct"), "IMAGE");
    CResStruct proto;
    gff.AddStructToStruct(&proto, &c, "PROTOITEM", 0);
    gff.WriteFieldINT(&proto, protoType, "CONTROLTYPE");
    qeltest::WriteGuiExtent(gff, proto, {0, 0, rect.width - 24, protoHeight});
    qeltest::WriteGuiText(gff, proto, "dialogfont16x16", "", 0xFFFFFFFF, 17);
    qeltest::WriteGuiBorder(gff, proto, "BORDER", "", "", "uibit_fill_2bt", 2);
    qeltest::WriteGuiBorder(gff, proto, "HILIGHT", "", "", "uibit_brdr_16bet", 2);
}

void ItemScreenLabel(CResGFF& gff, const CResList& controls, const char* tag, int id, qeltest::GuiRect rect,
                     const char* text, const char* fill) {
    CResStruct c;
    qeltest::AddGuiControl(gff, controls, &c, tag, id, rect);
    if (text != nullptr)
        qeltest::WriteGuiText(gff, c, "fnt_d16x16", text);
    if (fill != nullptr)
        qeltest::WriteGuiBorder(gff, c, "BORDER", "", "", fill, 2);
}

void ItemScreenButton(CResGFF& gff, const CResList& controls, const char* tag, int id, qeltest::GuiRect rect,
                      const char* text) {
    CResStruct c;
    qeltest::AddGuiControl(gff, controls, &c, tag, id, rect);
    qeltest::WriteGuiBorder(gff, c, "BORDER", "", "", "uibit_fill_2bt", 2);
    qeltest::WriteGuiBorder(gff, c, "HILIGHT", "", "", "uibit_brdr_16bet", 2);
    qeltest::WriteGuiText(gff, c, "fnt_d16x16", text);
    qeltest::WriteGuiMoveTo(gff, c, -1, -1, -1, -1);
}

void ItemScreenBars(CResGFF& gff, const CResList& controls, int& id, int count) {
    for (int i = 1; i <= count; ++i) {
        char tag[12];
        std::snprintf(tag, sizeof tag, "LBL_BAR%d", i);
        ItemScreenLabel(gff, controls, tag, id++, {40, 20 + i * 90, 720, 2}, nullptr, "uibit_brdr_16bet");
    }
}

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
