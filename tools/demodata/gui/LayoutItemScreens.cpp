// The three item screens: the inventory ("inventory_p"), the container
// ("container_p") and the store ("store_p"), and the textures of their item
// rows (the three icon frames and the picture of a missing item). The item
// lists' prototypes are buttons, which the rows copy.
#include <cstdio>
#include <string>
#include <vector>

#include "DemoGuiScreens.h"
#include "ImageWriter.h"
#include "LayoutWriter.h"

namespace demodata {

namespace {

// Writes a list as nested structs: the control itself, its scroll bar with two images, and the
// prototype row. The callers pass type 6 and height 36 for rows that are buttons, and type 4 and
// height 20 for the description's text rows.
void ItemScreenList(CResGFF& gff, const CResList& controls, const char* tag, int id, qeltest::GuiRect rect,
                    int protoType, int protoHeight) {
    CResStruct c;
    qeltest::AddGuiControl(gff, controls, &c, tag, id, rect);
    qeltest::WriteGuiBorder(gff, c, "BORDER", "uibit_brdr_16bct", "uibit_brdr_16bet", "uibit_fill_2bt", 0, 4);
    qeltest::WriteGuiMoveTo(gff, c, -1, -1, -1, -1);
    CResStruct bar;
    gff.AddStructToStruct(&bar, &c, "SCROLLBAR", 0);
    qeltest::WriteGuiExtent(gff, bar, {0, 0, 16, rect.height});
    // One handle serves both parts of the scroll bar. The second AddStructToStruct points it at
    // THUMB, so the image of DIR has to be written before that call.
    CResStruct part;
    gff.AddStructToStruct(&part, &bar, "DIR", 0);
    gff.WriteFieldCResRef(&part, CResRef("uibit_brdr_16bet"), "IMAGE");
    gff.AddStructToStruct(&part, &bar, "THUMB", 0);
    gff.WriteFieldCResRef(&part, CResRef("uibit_brdr_16bct"), "IMAGE");
    CResStruct proto;
    gff.AddStructToStruct(&proto, &c, "PROTOITEM", 0);
    gff.WriteFieldINT(&proto, protoType, "CONTROLTYPE");
    // The row is 24 narrower than the list, which leaves room for the scroll bar's 16 and 8 to
    // spare: a list 400 wide gets rows of 376.
    qeltest::WriteGuiExtent(gff, proto, {0, 0, rect.width - 24, protoHeight});
    qeltest::WriteGuiText(gff, proto, "dialogfont16x16", "", 0xFFFFFFFF, 17);
    qeltest::WriteGuiBorder(gff, proto, "BORDER", "", "", "uibit_fill_2bt", 2);
    qeltest::WriteGuiBorder(gff, proto, "HILIGHT", "", "", "uibit_brdr_16bet", 2);
}

// Text and fill are each left out when null. An empty string is not null: it still writes the text
// entry with font and no words, as the value labels do, while the bars pass null and get only a
// fill.
void ItemScreenLabel(CResGFF& gff, const CResList& controls, const char* tag, int id, qeltest::GuiRect rect,
                     const char* text, const char* fill = nullptr) {
    CResStruct c;
    qeltest::AddGuiControl(gff, controls, &c, tag, id, rect);
    if (text != nullptr)
        qeltest::WriteGuiText(gff, c, "fnt_d16x16", text);
    if (fill != nullptr)
        qeltest::WriteGuiBorder(gff, c, "BORDER", "", "", fill, 2);
}

// The four -1 values give the button no neighbours to move to, so these screens' buttons are not
// chained together by id.
void ItemScreenButton(CResGFF& gff, const CResList& controls, const char* tag, int id, qeltest::GuiRect rect,
                      const char* text) {
    CResStruct c;
    qeltest::AddGuiControl(gff, controls, &c, tag, id, rect);
    qeltest::WriteGuiBorder(gff, c, "BORDER", "", "", "uibit_fill_2bt", 2);
    qeltest::WriteGuiBorder(gff, c, "HILIGHT", "", "", "uibit_brdr_16bet", 2);
    qeltest::WriteGuiText(gff, c, "fnt_d16x16", text);
    qeltest::WriteGuiMoveTo(gff, c, -1, -1, -1, -1);
}

// Takes the id by reference and leaves it one past the last bar, so the caller can go on numbering
// from there. Bar i lies at 20 + 90 * i: a count of 6 puts bars from 110 down to 560.
void ItemScreenBars(CResGFF& gff, const CResList& controls, int& id, int count) {
    for (int i = 1; i <= count; ++i) {
        // Holds the seven letters of the prefix, up to four digits and the closing zero; snprintf
        // would cut a longer number short, and tags could then repeat.
        char tag[12];
        std::snprintf(tag, sizeof tag, "LBL_BAR%d", i);
        ItemScreenLabel(gff, controls, tag, id++, {40, 20 + i * 90, 720, 2}, nullptr, "uibit_brdr_16bet");
    }
}

}  // namespace

// Ids come from the order of the calls: 0 to 6 for the controls before the bars, 7 to 12 for the
// bars, 13 for the filter label and 14 to 20 for the filter buttons. A control put in between
// shifts all the later ids.
std::string WriteInventoryLayout() {
    return qeltest::GuiLayoutBytes({0, 0, 800, 600}, [](CResGFF& gff, CResStruct&, CResList& controls) {
        int id = 0;
        ItemScreenLabel(gff, controls, "LBL_INV", id++, {300, 40, 200, 24}, "Inventory");
        ItemScreenLabel(gff, controls, "LBL_CREDITS", id++, {60, 540, 100, 24}, "Credits:");
        ItemScreenLabel(gff, controls, "LBL_CREDITS_VALUE", id++, {160, 540, 120, 24}, "");
        ItemScreenList(gff, controls, "LB_ITEMS", id++, {60, 120, 400, 400}, 6, 36);
        ItemScreenList(gff, controls, "LB_DESCRIPTION", id++, {480, 120, 260, 400}, 4, 20);
        ItemScreenButton(gff, controls, "BTN_EXIT", id++, {620, 540, 120, 32}, "Back");
        ItemScreenButton(gff, controls, "BTN_USEITEM", id++, {480, 540, 120, 32}, "Use");
        ItemScreenBars(gff, controls, id, 6);
        ItemScreenLabel(gff, controls, "LBL_FILTER", id++, {60, 84, 70, 20}, "Filter:");
        const char* const filters[7][2] = {{"BTN_ALL", "All"},       {"BTN_DATAPADS", "Pads"}, {"BTN_WEAPONS", "Arms"},
                                           {"BTN_ARMOR", "Armour"},  {"BTN_USEABLE", "Use"},   {"BTN_MISC", "Misc"},
                                           {"BTN_QUESTS", "Quest"}};
        // Each button is 82 wide in steps of 86, so 4 stay free between them; the seventh starts
        // at 651 and ends at 733, within the 800 of the screen.
        for (int i = 0; i < 7; ++i)
            ItemScreenButton(gff, controls, filters[i][0], id++, {135 + i * 86, 80, 82, 28}, filters[i][1]);
    });
}

// The panel is a 400 by 360 window, and the controls' rectangles count from its corner, not the
// screen's. BTN_GIVEITEMS has the last id, 9, although it stands between OK (7) and Cancel (8) on
// the panel.
std::string WriteContainerLayout() {
    return qeltest::GuiLayoutBytes({200, 120, 400, 360}, [](CResGFF& gff, CResStruct&, CResList& controls) {
        int id = 0;
        ItemScreenLabel(gff, controls, "LBL_MESSAGE", id++, {20, 10, 360, 24}, "");
        ItemScreenLabel(gff, controls, "LBL_BUTTON", id++, {20, 40, 10, 10}, "");
        ItemScreenLabel(gff, controls, "LBL_OK", id++, {20, 300, 80, 20}, "");
        ItemScreenLabel(gff, controls, "LBL_B", id++, {110, 300, 20, 20}, "");
        ItemScreenLabel(gff, controls, "LBL_CANCEL", id++, {140, 300, 80, 20}, "");
        ItemScreenLabel(gff, controls, "LBL_X", id++, {230, 300, 20, 20}, "");
        ItemScreenList(gff, controls, "LB_ITEMS", id++, {20, 40, 360, 200}, 6, 36);
        ItemScreenButton(gff, controls, "BTN_OK", id++, {20, 250, 110, 30}, "OK");
        ItemScreenButton(gff, controls, "BTN_CANCEL", id++, {270, 250, 110, 30}, "Cancel");
        ItemScreenButton(gff, controls, "BTN_GIVEITEMS", id++, {140, 250, 120, 30}, "Give");
    });
}

// The shop's list and the inventory's list have the same rectangle, so they cover each other
// whenever both are visible. The bars take ids 13 to 17 here, and the filter label, the on-hand
// pair and the filter buttons go on from 18 to 24.
std::string WriteStoreLayout() {
    return qeltest::GuiLayoutBytes({0, 0, 800, 600}, [](CResGFF& gff, CResStruct&, CResList& controls) {
        int id = 0;
        ItemScreenLabel(gff, controls, "LBL_BUYSELL", id++, {300, 40, 200, 24}, "");
        ItemScreenList(gff, controls, "LB_SHOPITEMS", id++, {60, 120, 400, 360}, 6, 36);
        ItemScreenList(gff, controls, "LB_INVITEMS", id++, {60, 120, 400, 360}, 6, 36);
        ItemScreenLabel(gff, controls, "LBL_CREDITS", id++, {60, 540, 100, 24}, "Credits:");
        ItemScreenLabel(gff, controls, "LBL_CREDITS_VALUE", id++, {160, 540, 120, 24}, "");
        ItemScreenList(gff, controls, "LB_DESCRIPTION", id++, {480, 220, 260, 260}, 4, 20);
        ItemScreenLabel(gff, controls, "LBL_COST", id++, {480, 120, 120, 24}, "");
        ItemScreenLabel(gff, controls, "LBL_COST_VALUE", id++, {620, 120, 120, 24}, "");
        ItemScreenLabel(gff, controls, "LBL_STOCK", id++, {480, 150, 120, 24}, "Stock:");
        ItemScreenLabel(gff, controls, "LBL_STOCK_VALUE", id++, {620, 150, 120, 24}, "");
        ItemScreenButton(gff, controls, "BTN_Cancel", id++, {620, 540, 120, 32}, "Back");
        // This button and the accept button are written with empty captions, yet with their font,
        // unlike the back button, whose caption is fixed here.
        ItemScreenButton(gff, controls, "BTN_Examine", id++, {340, 540, 120, 32}, "");
        ItemScreenButton(gff, controls, "BTN_Accept", id++, {480, 540, 120, 32}, "");
        ItemScreenBars(gff, controls, id, 5);
        ItemScreenLabel(gff, controls, "LBL_FILTER", id++, {60, 84, 70, 20}, "Filter:");
        ItemScreenLabel(gff, controls, "LBL_ONHAND", id++, {480, 180, 120, 24}, "On hand:");
        ItemScreenLabel(gff, controls, "LBL_ONHAND_VALUE", id++, {620, 180, 120, 24}, "");
        const char* const filters[4][2] = {
            {"BTN_ALL", "All"}, {"BTN_WEAPONS", "Arms"}, {"BTN_ARMOR", "Armour"}, {"BTN_MISC", "Misc"}};
        // Same spacing as the inventory's filter row, but with four buttons, the last ending at
        // 475.
        for (int i = 0; i < 4; ++i)
            ItemScreenButton(gff, controls, filters[i][0], id++, {135 + i * 86, 80, 82, 28}, filters[i][1]);
    });
}

// Makes one small image per table row and returns it as a file under "override/", named after the
// texture: the last row becomes "override/inone.tga". The list's order is the table's order.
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
        // 64 is the 8 by 8 pixel count, so it must change with width and height. Each turn adds
        // three bytes, 192 in all, and as all pixels are alike, the order of the rows does not
        // matter.
        for (int i = 0; i < 64; ++i) {
            // The cast keeps the byte's bits where char is signed: a red of 200 is held as -56 but
            // is still the byte 200 in the image.
            image.pixels.push_back(static_cast<char>(t.b));
            image.pixels.push_back(static_cast<char>(t.g));
            image.pixels.push_back(static_cast<char>(t.r));
        }
        files.push_back({std::string("override/") + t.name + ".tga", qeltest::WriteTga(image)});
    }
    return files;
}

}  // namespace demodata
