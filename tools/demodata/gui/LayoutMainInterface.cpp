// The HUD's layout "mipc28x6_p" and its flat-colour textures: portraits and
// bars at the bottom left, the action bar in the middle, the screen-button
// row at the top right, the pause, solo, stealth and weapon-swap buttons at
// the right edge with the minimap beside them and the status notices on the
// left. The target menu keeps to the band between the screen buttons' bar
// and the pause button (across the whole width): the minimap and the
// notices lie below that band, so that the menu never covers them.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "DemoGuiScreens.h"
#include "ImageWriter.h"
#include "LayoutWriter.h"

namespace demodata {

namespace {

struct HudLayoutWriter {
    CResGFF& gff;
    CResList& controls;
    int next = 0;

    CResStruct Add(const std::string& tag, const qeltest::GuiRect& rect, const char* fill, bool navigable = false) {
        CResStruct c;
        qeltest::AddGuiControl(gff, controls, &c, tag.c_str(), next++, rect);
        if (fill != nullptr)
            qeltest::WriteGuiBorder(gff, c, "BORDER", "", "", fill, 2);
        if (navigable)
            qeltest::WriteGuiMoveTo(gff, c, -1, -1, -1, -1);
        return c;
    }
    void Button(const std::string& tag, const qeltest::GuiRect& rect, const char* fill, const char* text = nullptr) {
        CResStruct c = Add(tag, rect, fill, true);
        qeltest::WriteGuiBorder(gff, c, "HILIGHT", "", "", "hud_hilight", 2);
        if (text != nullptr)
            qeltest::WriteGuiText(gff, c, "fnt_d16x16", text, 0xFFFFFFFF, 18);
    }
    void Toggle(const std::string& tag, const qeltest::GuiRect& rect) {
        CResStruct c = Add(tag, rect, "hud_toggle", true);
        qeltest::WriteGuiBorder(gff, c, "HILIGHT", "", "", "hud_hilight", 2);
        qeltest::WriteGuiBorder(gff, c, "SELECTED", "", "", "hud_toggleon", 2);
        qeltest::WriteGuiBorder(gff, c, "HILIGHTSELECTED", "", "", "hud_toggleon", 2);
    }
    void Label(const std::string& tag, const qeltest::GuiRect& rect, const char* fill, const char* text = nullptr) {
        CResStruct c = Add(tag, rect, fill);
        if (text != nullptr)
            qeltest::WriteGuiText(gff, c, "fnt_d16x16", text, 0xFFFFFFFF, 18);
    }
    void Bar(const std::string& tag, const qeltest::GuiRect& rect, const char* fill) {
        CResStruct c = Add(tag, rect, "hud_barback");
        qeltest::WriteGuiBorder(gff, c, "PROGRESS", "", "", fill, 2);
    }
};

std::string HudTag(const char* format, int n) {
    char tag[32];
    std::snprintf(tag, sizeof(tag), format, n);
    return tag;
}

std::string HudTag2(const char* format, const char* kind, int n) {
    char tag[32];
    std::snprintf(tag, sizeof(tag), format, kind, n);
    return tag;
}

void WriteHudColumns(HudLayoutWriter& w, const char* kind, int count, int left, int top) {
    for (int i = 0; i < count; ++i) {
        const int x = left + i * 50;
        w.Button(HudTag2("BTN_%s%d", kind, i), {x, top, 44, 60}, "hud_column");
        w.Button(HudTag2("LBL_%s%d", kind, i), {x + 6, top + 14, 32, 32}, "hud_icon");
        w.Button(HudTag2("BTN_%sUP%d", kind, i), {x + 12, top - 14, 20, 12}, "hud_arrow");
        w.Button(HudTag2("BTN_%sDOWN%d", kind, i), {x + 12, top + 62, 20, 12}, "hud_arrow");
    }
}

// The fog's dot, which the maps lay on each unexplored point of the
// explored grid, four cells across: black, opaque within three quarters
// of a cell of its point (between unexplored points nothing shows) and
// clear from a cell away, so that the cells round an explored point show.
std::string FogDotTexture() {
    constexpr int kSide = 32;
    qeltest::TgaImage image;
    image.width = kSide;
    image.height = kSide;
    image.depth = 32;
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            // The distance from the centre, 1 at the dot's edge (two cells).
            const double dx = (x + 0.5) / kSide * 2.0 - 1.0, dy = (y + 0.5) / kSide * 2.0 - 1.0;
            const double r = std::sqrt(dx * dx + dy * dy);
            const double opaque = std::clamp((0.5 - r) / 0.125, 0.0, 1.0);
            image.pixels += std::string(3, '\0');
            image.pixels.push_back(static_cast<char>(static_cast<int>(std::lround(opaque * 255.0))));
        }
    }
    return qeltest::WriteTga(image);
}

}  // namespace

std::string WriteMainInterfaceLayout() {
    return qeltest::GuiLayoutBytes({0, 0, 800, 600}, [](CResGFF& gff, CResStruct&, CResList& controls) {
        HudLayoutWriter w{gff, controls};
        // The panel draws its controls in ID order: the backgrounds first.
        w.Label("LBL_MENUBG", {482, 0, 318, 42}, "hud_menubg");
        w.Label("LBL_MOULDING1", {0, 584, 240, 16}, "hud_moulding");
        w.Label("LBL_MOULDING3", {560, 584, 240, 16}, "hud_moulding");
        w.Label("LBL_COMBATBG2", {290, 440, 170, 44}, "hud_combatbg");
        w.Label("LBL_COMBATBG3", {460, 440, 90, 44}, "hud_combatbg");
        w.Label("LBL_ACTIONDESCBG", {246, 484, 308, 22}, "hud_namebg");
        w.Label("LBL_CMBTMSGBG", {244, 400, 312, 28}, "hud_namebg");
        // The minimap sits below the target menu's band (which ends at the
        // pause button's top), left of the toggles at the right edge.
        {
            // A frame 6 pixels wide round the map's view: the HUD draws the
            // map first and its controls over it, so the frame has no fill.
            CResStruct frame = w.Add("LBL_MAPBORDER", {620, 284, 132, 132}, nullptr);
            qeltest::WriteGuiBorder(gff, frame, "BORDER", "hud_mapborder", "hud_mapborder", "", 0, 6);
        }
        WriteHudColumns(w, "ACTION", 6, 250, 520);
        for (int slot = 1; slot <= 4; ++slot) {
            // The fourth slot is bound but never driven: it draws nothing,
            // and it sits in the corner under the moulding, where its shown
            // but empty controls take no click meant for the view.
            const bool drawn = slot < 4;
            const int x = drawn ? 14 + (slot - 1) * 78 : 728;
            const int y = drawn ? 496 : 510;
            w.Label(HudTag("LBL_BACK%d", slot), {x - 12, y - 4, 84, 88}, drawn ? "hud_backplate" : nullptr);
            w.Label(HudTag("LBL_CHAR%d", slot), {x, y, 60, 80}, drawn ? "hud_portrait" : nullptr);
            if (drawn) {
                w.Bar(HudTag("PB_VIT%d", slot), {x - 9, y, 6, 80}, "hud_vitality");
                w.Bar(HudTag("PB_PSI%d", slot), {x + 63, y, 6, 80}, "hud_psi");
            } else {
                w.Label(HudTag("PB_VIT%d", slot), {x - 9, y, 6, 80}, nullptr);
                w.Label(HudTag("PB_PSI%d", slot), {x + 63, y, 6, 80}, nullptr);
            }
            w.Label(HudTag("LBL_LEVELUP%d", slot), {x + 44, y - 18, 16, 16}, drawn ? "hud_levelup" : nullptr);
            w.Label(HudTag("LBL_DEBILATATED%d", slot), {x + 10, y + 20, 40, 40}, drawn ? "hud_debilitated" : nullptr);
            w.Label(HudTag("LBL_DISABLED%d", slot), {x + 10, y + 20, 40, 40}, drawn ? "hud_disabled" : nullptr);
            w.Label(HudTag("LBL_CMBTEFCTINC%d", slot), {x + 2, y + 36, 12, 8}, drawn ? "hud_goodeffect" : nullptr);
            w.Label(HudTag("LBL_CMBTEFCTRED%d", slot), {x + 46, y + 36, 12, 8}, drawn ? "hud_badeffect" : nullptr);
            w.Button(HudTag("BTN_CHAR%d", slot), {x, y, 60, 80}, nullptr);
        }
        for (int i = 0; i < 4; ++i)
            w.Label(HudTag("LBL_QUEUE%d", i), {300 + i * 40, 446, 32, 32}, "hud_queue");
        const char* const notices[8][2] = {{"LBL_JOURNAL", "Journal updated"}, {"LBL_CASH", "Credits"},
                                           {"LBL_PLOTXP", "Experience"},      {"LBL_STEALTHXP", "Stealth bonus"},
                                           {"LBL_DARKSHIFT", "Shift"},        {"LBL_LIGHTSHIFT", "Shift"},
                                           {"LBL_ITEMRCVD", "Item received"}, {"LBL_ITEMLOST", "Item lost"}};
        for (int i = 0; i < 8; ++i)
            w.Label(notices[i][0], {8, 284 + i * 22, 140, 20}, "hud_notice", notices[i][1]);
        // The target menu is authored in its own coordinates: the name line,
        // the health bar, then three low columns, 150 pixels wide in all.
        w.Label("LBL_NAME", {0, 0, 150, 18}, nullptr, "");
        w.Label("LBL_NAMEBG", {0, 0, 150, 18}, "hud_namebg");
        w.Label("LBL_HEALTHBG", {0, 20, 150, 6}, "hud_barback");
        w.Bar("PB_HEALTH", {0, 20, 150, 6}, "FRIEND_BAR");
        for (int i = 0; i < 3; ++i) {
            const int x = i * 53;
            w.Button(HudTag2("BTN_%s%d", "TARGET", i), {x, 40, 44, 44}, "lbl_miscroll_f");
            w.Button(HudTag2("LBL_%s%d", "TARGET", i), {x + 6, 42, 32, 28}, "hud_icon");
            w.Button(HudTag2("BTN_%sUP%d", "TARGET", i), {x + 12, 28, 20, 10}, "hud_arrow");
            w.Button(HudTag2("BTN_%sDOWN%d", "TARGET", i), {x + 12, 72, 20, 10}, "hud_arrow");
        }
        w.Button("BTN_CLEARONE", {464, 446, 24, 24}, "hud_clear");
        w.Button("BTN_CLEARONE2", {492, 446, 24, 24}, "hud_clear");
        w.Button("BTN_CLEARALL", {520, 446, 24, 24}, "hud_clear");
        w.Label("LBL_ACTIONDESC", {250, 486, 300, 18}, nullptr, "");
        w.Label("LBL_ARROW", {0, 0, 16, 16}, "hud_maparrow");
        w.Label("LBL_MAP", {626, 290, 120, 120}, "hud_map");
        w.Label("LBL_MAPVIEW", {626, 290, 120, 120}, nullptr);
        w.Button("BTN_MINIMAP", {626, 290, 120, 120}, nullptr);
        w.Label("LBL_CMBTMODEMSG", {250, 404, 300, 20}, nullptr, "");
        // Each screen's button shows the key that opens it (the key map's
        // actions 209 to 216): gear, inventory, character, skills and
        // abilities, party (the screen BTN_MSG opens), journal, map, options.
        const char* const screens[8][2] = {{"BTN_EQU", "G"}, {"BTN_INV", "I"}, {"BTN_CHAR", "C"}, {"BTN_ABI", "K"},
                                           {"BTN_MSG", "P"}, {"BTN_JOU", "J"}, {"BTN_MAP", "M"}, {"BTN_OPT", "O"}};
        for (int i = 0; i < 8; ++i)
            w.Button(screens[i][0], {488 + i * 38, 6, 34, 30}, "hud_screenbutton", screens[i][1]);
        w.Label("LBL_ARROW_MARGIN", {24, 0, 8, 8}, nullptr);
        w.Toggle("TB_PAUSE", {760, 280, 32, 32});
        w.Toggle("TB_SOLO", {760, 320, 32, 32});
        w.Toggle("TB_STEALTH", {760, 360, 32, 32});
        w.Button("BTN_SWAPWEAPONS", {760, 400, 32, 32}, "hud_swap");
    });
}

std::vector<DemoModuleFile> MainInterfaceTextures() {
    // One flat colour per role (blue, green, red), 8 x 8 pixels.
    static const struct {
        const char* name;
        uint8_t b, g, r;
    } kTextures[] = {
        {"hud_hilight", 240, 240, 240},   {"hud_toggle", 96, 96, 64},        {"hud_toggleon", 40, 200, 240},
        {"hud_column", 120, 100, 80},     {"hud_icon", 180, 140, 60},        {"hud_arrow", 60, 160, 160},
        {"hud_portrait", 150, 110, 90},   {"hud_barback", 20, 20, 20},       {"hud_vitality", 20, 28, 190},
        {"hud_psi", 200, 90, 30},         {"hud_levelup", 40, 220, 250},     {"hud_backplate", 70, 50, 40},
        {"hud_debilitated", 200, 60, 200}, {"hud_disabled", 90, 90, 90},     {"hud_goodeffect", 60, 220, 60},
        {"hud_badeffect", 60, 60, 230},   {"hud_queue", 140, 80, 140},       {"hud_notice", 10, 60, 100},
        {"hud_namebg", 50, 40, 30},       {"hud_moulding", 110, 120, 130},   {"hud_combatbg", 70, 40, 70},
        {"hud_clear", 40, 40, 160},       {"hud_mapborder", 100, 140, 100},  {"hud_maparrow", 255, 255, 255},
        {"hud_map", 60, 90, 60},          {"hud_screenbutton", 110, 70, 20}, {"hud_menubg", 80, 60, 30},
        {"hud_swap", 30, 110, 200},
        // The target menu's bars and column frames, the reticles, the edge
        // arrows and the fog dot (the minimap's picture, the demo module's,
        // is DemoModule.cpp's).
        {"FRIEND_BAR", 40, 200, 40},      {"ENEMY_BAR", 40, 40, 220},        {"POISON_BAR", 40, 160, 160},
        {"lbl_miscroll_f", 60, 120, 60},  {"lbl_miscroll_h", 60, 60, 140},   {"friendlyreticle", 80, 240, 80},
        {"friendlyreticle2", 80, 240, 80}, {"hostilereticle", 80, 80, 240},  {"hostilereticle2", 80, 80, 240},
        {"combatreticle", 40, 40, 255},   {"friendlyarrow", 80, 240, 80},    {"hostilearrow", 80, 80, 240},
        {"i_attack", 50, 50, 200},
        {"i_attackm", 50, 50, 200},
    };
    std::vector<DemoModuleFile> files;
    files.push_back({"override/blackdot.tga", FogDotTexture()});
    for (const auto& t : kTextures) {
        qeltest::TgaImage image;
        // A reticle is a frame round the target, open inside, so that the
        // target shows through it: 16 pixels, the outer two of each side
        // drawn. An edge arrow, drawn over a target near the band's edge,
        // is as open: a chevron pointing left (the way it points unturned),
        // its arms 3 pixels wide.
        const std::string name = t.name;
        const bool frame = name.find("reticle") != std::string::npos;
        const bool chevron = name == "friendlyarrow" || name == "hostilearrow";
        const int side = frame || chevron ? 16 : 8;
        image.width = static_cast<uint16_t>(side);
        image.height = static_cast<uint16_t>(side);
        if (frame || chevron)
            image.depth = 32;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                image.pixels.push_back(static_cast<char>(t.b));
                image.pixels.push_back(static_cast<char>(t.g));
                image.pixels.push_back(static_cast<char>(t.r));
                if (frame) {
                    const bool edge = x < 2 || y < 2 || x >= side - 2 || y >= side - 2;
                    image.pixels.push_back(static_cast<char>(edge ? 255 : 0));
                } else if (chevron) {
                    const float arm = 3.0f + std::fabs(static_cast<float>(y) - 7.5f);
                    image.pixels.push_back(static_cast<char>(std::fabs(static_cast<float>(x) - arm) < 1.5f ? 255 : 0));
                }
            }
        files.push_back({std::string("override/") + t.name + ".tga", qeltest::WriteTga(image)});
    }
    return files;
}

}  // namespace demodata
