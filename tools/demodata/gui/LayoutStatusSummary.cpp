// The status summary: an icon and a text label per category (the rows are
// laid out when the box opens) and the OK button; and the flat textures of
// the status panels (summary icons, bark bubble, transition prompt, death
// display).
#include "DemoGuiScreens.h"
#include "ImageWriter.h"
#include "LayoutParts.h"
#include "LayoutWriter.h"

namespace demodata {

namespace {

// One category of the summary, which becomes two controls: an icon and the text beside it.
struct SummaryRow {
    // Control tag of the icon, not a texture name; the texture is in image.
    const char* icon;
    const char* text;
    // Fill texture of the icon. A non-empty name here matches the name of an entry in
    // StatusPanelTextures, which supplies the file; it may be empty, as for LBL_NETSHIFT.
    const char* image;
    // Text written into the layout itself; empty for the rows that start without one.
    const char* literal;
};

// The order fixes the control IDs: row n gets 2n for its icon and 2n + 1 for its text, so LBL_LOST
// at index 8 has 16 and 17.
const SummaryRow kSummaryRows[] = {
    {"LBL_JOURNAL", "LBL_JOURNAL_DESC", "status_journal", "Journal updated"},
    {"LBL_CREDITS", "LBL_CREDITS_DESC", "status_credits", ""},
    {"LBL_XP", "LBL_XP_DESC", "status_xp", ""},
    {"LBL_STEALTH", "LBL_STEALTH_DESC", "status_xp", ""},
    {"LBL_DARKPATH", "LBL_DARKPATH_DESC", "status_dark", "Dark path points gained"},
    {"LBL_LIGHTPATH", "LBL_LIGHTPATH_DESC", "status_light", "Light path points gained"},
    {"LBL_NETSHIFT", "LBL_NETSHIFT_DESC", "", ""},
    {"LBL_RECEIVED", "LBL_RECEIVED_DESC", "status_item", ""},
    {"LBL_LOST", "LBL_LOST_DESC", "status_item", "Items lost"},
    {"LBL_INFLUENCE_RECV", "LBL_INFLUENCE_RECV_DESC", "status_influence", ""},
    {"LBL_INFLUENCE_LOST", "LBL_INFLUENCE_LOST_DESC", "status_influence", ""},
    {"LBL_MAX_FP_GAINED", "LBL_MAX_FP_GAINED_DESC", "status_psi", "Maximum Psi points gained"},
    {"LBL_MAX_FP_LOST", "LBL_MAX_FP_LOST_DESC", "status_psi", "Maximum Psi points lost"},
};

}  // namespace

// Writes the box's border into the top struct, then walks kSummaryRows to add an icon and a text
// label for each row, and closes with the OK button, which is put together field by field here.
std::string WriteStatusSummaryLayout() {
    return qeltest::GuiLayoutBytes({150, 100, 500, 400}, [](CResGFF& gff, CResStruct& top, CResList& controls) {
        // The message boxes' look, under light text.
        DemoTintedBorder(gff, top, "BORDER", "", "uibit_brdr_16bct", "pnl_message", 0, 2, kDemoBoxColour);
        // One struct serves every control in turn. Each border or text call applies to the control
        // added last, so it has to stay directly after its own AddGuiControl.
        CResStruct c;
        int id = 0;
        for (const SummaryRow& row : kSummaryRows) {
            qeltest::AddGuiControl(gff, controls, &c, row.icon, id++, {10, 18, 32, 32});
            qeltest::WriteGuiBorder(gff, c, "BORDER", "", "", row.image, 2);
            qeltest::AddGuiControl(gff, controls, &c, row.text, id++, {50, 18, 225, 31});
            qeltest::WriteGuiText(gff, c, "dialogfont16x16", row.literal, 0xFFFFFFFF, 9);
        }
        // The thirteen rows have used IDs 0 to 25, so the button gets 26. It is the last control,
        // hence no increment.
        qeltest::AddGuiControl(gff, controls, &c, "BTN_OK", id, {200, 360, 100, 24});
        gff.WriteFieldINT(&c, 6, "CONTROLTYPE");
        qeltest::WriteGuiMoveTo(gff, c, -1, -1, -1, -1);
        qeltest::WriteGuiBorder(gff, c, "BORDER", "", "uibit_brdr_16bct", "uibit_fill_2bt", 0, 4);
        // The highlight differs from the normal border only in its second texture name; the fill
        // is the same.
        qeltest::WriteGuiBorder(gff, c, "HILIGHT", "", "uibit_brdr_16bet", "uibit_fill_2bt", 0, 4);
        qeltest::WriteGuiText(gff, c, "dialogfont16x16", "", 1580, 18);
    });
}

// Builds one flat 8 by 8 image for each table entry and returns them as files under override/. The
// names are what ties them to their users: the icons in kSummaryRows and the pnl_message fill of
// the box above.
std::vector<DemoModuleFile> StatusPanelTextures() {
    const struct {
        const char* name;
        // The colour columns run blue, green, red, so status_gameover with 20, 20, 90 is a dark
        // red.
        uint8_t b, g, r;
    } kTextures[] = {
        {"status_journal", 200, 160, 60}, {"status_credits", 40, 200, 230}, {"status_xp", 60, 200, 60},
        {"status_dark", 120, 20, 120},    {"status_light", 240, 220, 160},  {"status_item", 60, 120, 200},
        {"status_influence", 160, 60, 200}, {"status_psi", 220, 120, 40},   {"status_bark", 40, 30, 20},
        {"status_transbg", 60, 40, 20},   {"status_transicon", 40, 220, 250}, {"status_gameover", 20, 20, 90},
        // The message and summary boxes' fill: white, so that the boxes
        // show their own tint.
        {"pnl_message", 255, 255, 255},
    };
    std::vector<DemoModuleFile> files;
    for (const auto& t : kTextures) {
        qeltest::TgaImage image;
        image.width = 8;
        image.height = 8;
        // The count is width times height, 8 * 8, and has to follow any change to the image size.
        // Three bytes a pixel make 192 bytes in all.
        for (int i = 0; i < 64; ++i) {
            // Blue goes first because uncompressed 24-bit TGA pixels are stored in blue, green,
            // red order. The casts keep the bit pattern, so 200 is stored as the byte 0xC8.
            image.pixels.push_back(static_cast<char>(t.b));
            image.pixels.push_back(static_cast<char>(t.g));
            image.pixels.push_back(static_cast<char>(t.r));
        }
        files.push_back({std::string("override/") + t.name + ".tga", qeltest::WriteTga(image)});
    }
    return files;
}

}  // namespace demodata
