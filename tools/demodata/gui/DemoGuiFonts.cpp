// The interface fonts of the demo data: a 256-glyph atlas of 16 x 16 pixel
// cells as a TGA (white, the glyph's coverage in alpha) with the
// texture-parameter text that names each glyph's cell. The cells are the
// characters of the game's 8-bit code page (Windows-1252: ASCII, then the
// Western European letters and signs), so that a name typed with accents
// shows them. The glyphs are rendered from DejaVu Sans Mono through
// FreeType when the font is installed, else drawn as boxes; 0x10 to 0x14
// are the boxed controller letters A, B, X, Y and D.
#include <cstdio>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "DemoGui.h"
#include "ImageWriter.h"

namespace demodata {

namespace {

constexpr int kCell = 16;
constexpr int kCells = 16;
constexpr int kSize = kCell * kCells;
// Pixels a character advances: the glyph's share of its cell.
constexpr int kAdvance = 9;
constexpr const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

// Coverage, row 0 at the top.
using Atlas = std::vector<uint8_t>;

void Box(Atlas& atlas, int cellX, int cellY) {
    const int x0 = cellX * kCell, y0 = cellY * kCell;
    for (int i = 1; i < kAdvance; ++i) {
        atlas[(y0 + 2) * kSize + x0 + i] = 255;
        atlas[(y0 + 14) * kSize + x0 + i] = 255;
    }
    for (int j = 2; j <= 14; ++j) {
        atlas[(y0 + j) * kSize + x0 + 1] = 255;
        atlas[(y0 + j) * kSize + x0 + kAdvance - 1] = 255;
    }
}

// The Unicode character of each code 0x80 to 0x9F of Windows-1252 (0 for
// the five it leaves unused); from 0xA0 on the code is the character.
constexpr FT_ULong kWindows1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Draws the character into its cell; false when FreeType could not. The
// auto-hinter in its normal mode fits stems to whole pixels across as well
// as down: the font's own hints leave the x positions alone, and at this
// size the stems of u, n, h and their accented forms fell across two
// half-covered columns, drawn faint.
bool Render(FT_Face face, Atlas& atlas, int code, FT_ULong shown) {
    constexpr FT_Int32 kLoad = FT_LOAD_RENDER | FT_LOAD_FORCE_AUTOHINT | FT_LOAD_TARGET_NORMAL;
    if (face == nullptr || FT_Load_Char(face, shown, kLoad) != 0)
        return false;
    const FT_GlyphSlot g = face->glyph;
    const int x0 = (code % kCells) * kCell + g->bitmap_left;
    const int y0 = (code / kCells) * kCell + 12 - g->bitmap_top;
    for (unsigned row = 0; row < g->bitmap.rows; ++row) {
        for (unsigned col = 0; col < g->bitmap.width; ++col) {
            const int x = x0 + static_cast<int>(col), y = y0 + static_cast<int>(row);
            if (x < (code % kCells) * kCell || x >= (code % kCells + 1) * kCell || y < (code / kCells) * kCell ||
                y >= (code / kCells + 1) * kCell)
                continue;
            atlas[y * kSize + x] = g->bitmap.buffer[row * static_cast<unsigned>(g->bitmap.pitch) + col];
        }
    }
    return true;
}

Atlas MakeAtlas(int pixelHeight) {
    Atlas atlas(kSize * kSize, 0);
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) == 0 && FT_New_Face(library, kFontFile, 0, &face) == 0)
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelHeight));
    else
        face = nullptr;
    for (int code = 33; code < 256; ++code) {
        if (code >= 127 && code <= 0xA0)
            continue;  // the delete code, the no-break space and the high block below
        if (!Render(face, atlas, code, static_cast<FT_ULong>(code)))
            Box(atlas, code % kCells, code / kCells);
    }
    for (int code = 0x80; code < 0xA0; ++code) {
        const FT_ULong shown = kWindows1252High[code - 0x80];
        if (shown != 0 && !Render(face, atlas, code, shown))
            Box(atlas, code % kCells, code / kCells);
    }
    static const char kButtons[] = {'A', 'B', 'X', 'Y', 'D'};
    for (int i = 0; i < 5; ++i) {
        const int code = 0x10 + i;
        Box(atlas, code % kCells, code / kCells);
        Render(face, atlas, code, static_cast<FT_ULong>(kButtons[i]));
    }
    if (face != nullptr)
        FT_Done_Face(face);
    if (library != nullptr)
        FT_Done_FreeType(library);
    return atlas;
}

std::string AtlasTga(const Atlas& atlas) {
    qeltest::TgaImage image;
    image.width = kSize;
    image.height = kSize;
    image.depth = 32;
    image.pixels.reserve(static_cast<size_t>(kSize) * kSize * 4);
    // Bottom row first, blue, green, red, alpha.
    for (int y = kSize - 1; y >= 0; --y) {
        for (int x = 0; x < kSize; ++x) {
            image.pixels += std::string(3, static_cast<char>(0xFF));
            image.pixels += static_cast<char>(atlas[y * kSize + x]);
        }
    }
    return qeltest::WriteTga(image);
}

// The glyph cells in texture space (v 1 at the top), with the metrics in
// the renderer's units (a hundredth of a pixel per unit of scale).
std::string FontTxi() {
    std::string txi = "mipmap 0\nfilter 0\nnumchars 256\nfontheight 0.16\nbaselineheight 0.12\n";
    txi += "texturewidth 2.56\nspacingR 0\nspacingB 0\nupperleftcoords 256\n";
    char line[64];
    for (int c = 0; c < 256; ++c) {
        std::snprintf(line, sizeof line, "%.6f %.6f 0\n", (c % kCells) * kCell / double(kSize),
                      1.0 - (c / kCells) * kCell / double(kSize));
        txi += line;
    }
    txi += "lowerrightcoords 256\n";
    for (int c = 0; c < 256; ++c) {
        std::snprintf(line, sizeof line, "%.6f %.6f 0\n", ((c % kCells) * kCell + kAdvance) / double(kSize),
                      1.0 - (c / kCells + 1) * kCell / double(kSize));
        txi += line;
    }
    return txi;
}

}  // namespace

std::string DemoNoticeTga(const std::vector<std::string>& lines, int width, int height) {
    constexpr int kScale = 2;
    const Atlas atlas = MakeAtlas(13);
    const uint8_t ground[3] = {20, 60, 110};
    // Coverage of the white text, row 0 at the top.
    std::vector<uint8_t> ink(static_cast<size_t>(width) * height, 0);
    const int lineHeight = kCell * kScale;
    int top = (height - static_cast<int>(lines.size()) * lineHeight) / 2;
    for (const std::string& line : lines) {
        int left = (width - static_cast<int>(line.size()) * kAdvance * kScale) / 2;
        for (unsigned char c : line) {
            const int cellX = (c % kCells) * kCell, cellY = (c / kCells) * kCell;
            for (int y = 0; y < kCell * kScale; ++y) {
                for (int x = 0; x < kAdvance * kScale; ++x) {
                    const int px = left + x, py = top + y;
                    if (px < 0 || py < 0 || px >= width || py >= height)
                        continue;
                    ink[static_cast<size_t>(py) * width + px] = atlas[(cellY + y / kScale) * kSize + cellX + x / kScale];
                }
            }
            left += kAdvance * kScale;
        }
        top += lineHeight;
    }
    qeltest::TgaImage image;
    image.width = static_cast<uint16_t>(width);
    image.height = static_cast<uint16_t>(height);
    image.pixels.reserve(static_cast<size_t>(width) * height * 3);
    // Bottom row first, blue, green, red.
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            const int a = ink[static_cast<size_t>(y) * width + x];
            for (int c = 2; c >= 0; --c)
                image.pixels += static_cast<char>((ground[c] * (255 - a) + 255 * a) / 255);
        }
    }
    return qeltest::WriteTga(image);
}

std::string DemoIconTga(const std::string& letters, const uint8_t rgb[3]) {
    constexpr int kSide = 32, kFrame = 2, kScale = 2;
    static const Atlas atlas = MakeAtlas(13);
    // Coverage of the white letters, row 0 at the top, centred.
    std::vector<uint8_t> ink(kSide * kSide, 0);
    const int count = static_cast<int>(letters.size());
    const int scale = count > 1 ? 1 : kScale;
    int left = (kSide - count * kAdvance * scale) / 2;
    const int top = (kSide - kCell * scale) / 2 + scale;
    for (unsigned char c : letters) {
        const int cellX = (c % kCells) * kCell, cellY = (c / kCells) * kCell;
        for (int y = 0; y < kCell * scale; ++y)
            for (int x = 0; x < kAdvance * scale; ++x) {
                const int px = left + x, py = top + y;
                if (px >= 0 && py >= 0 && px < kSide && py < kSide)
                    ink[py * kSide + px] = atlas[(cellY + y / scale) * kSize + cellX + x / scale];
            }
        left += kAdvance * scale;
    }
    qeltest::TgaImage image;
    image.width = kSide;
    image.height = kSide;
    // Bottom row first, blue, green, red: the ground, a lighter frame and
    // the letters over them.
    for (int y = kSide - 1; y >= 0; --y) {
        for (int x = 0; x < kSide; ++x) {
            const bool frame = x < kFrame || y < kFrame || x >= kSide - kFrame || y >= kSide - kFrame;
            const int a = ink[y * kSide + x];
            for (int c = 2; c >= 0; --c) {
                const int ground = frame ? (rgb[c] + 255) / 2 : rgb[c];
                image.pixels += static_cast<char>((ground * (255 - a) + 255 * a) / 255);
            }
        }
    }
    return qeltest::WriteTga(image);
}

std::vector<DemoModuleFile> DemoGuiFontFiles() {
    std::vector<DemoModuleFile> files;
    const std::string tga = AtlasTga(MakeAtlas(13));
    const std::string txi = FontTxi();
    for (const char* name : {"dialogfont16x16a", "dialogfont16x16b", "fnt_d16x16a", "fnt_d16x16b", "fnt_creditsa",
                             "fnt_creditsb", "fnt_console"}) {
        files.push_back({std::string("override/") + name + ".tga", tga});
        files.push_back({std::string("override/") + name + ".txi", txi});
    }
    return files;
}

}  // namespace demodata
