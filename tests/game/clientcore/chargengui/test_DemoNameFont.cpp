// The demo's interface font as the name screen uses it: every letter a
// name may hold (the Latin letters of the game's code page) is drawn with
// solid strokes, not faint half-covered ones.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "DemoGui.h"

namespace {

constexpr int kCell = 16;  // the atlas: 16 x 16 cells of 16 x 16 texels
constexpr int kAtlas = 16 * kCell;

// The coverage (alpha) of a texel of the atlas TGA, row 0 at the top.
int Coverage(const std::string& tga, int x, int y) {
    const size_t row = static_cast<size_t>(kAtlas - 1 - y);
    return static_cast<unsigned char>(tga[18 + (row * kAtlas + static_cast<size_t>(x)) * 4 + 3]);
}

struct Strokes {
    int covered = 0;
    int solid = 0;
};

Strokes CellStrokes(const std::string& tga, int code) {
    Strokes s;
    const int x0 = code % 16 * kCell, y0 = code / 16 * kCell;
    for (int y = y0; y < y0 + kCell; ++y)
        for (int x = x0; x < x0 + kCell; ++x) {
            const int a = Coverage(tga, x, y);
            s.covered += a > 0 ? 1 : 0;
            s.solid += a > 200 ? 1 : 0;
        }
    return s;
}

bool IsLetter(int code) {
    return (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z') ||
           (code >= 0xC0 && code != 0xD7 && code != 0xF7);
}

}  // namespace

TEST(DemoNameFont, EveryLetterANameMayHoldHasSolidStrokes) {
    std::string tga;
    for (const demodata::DemoModuleFile& file : demodata::DemoGuiFontFiles())
        if (file.path == "override/fnt_d16x16b.tga")
            tga = file.bytes;
    ASSERT_EQ(tga.size(), 18u + kAtlas * kAtlas * 4u);
    ASSERT_EQ(static_cast<unsigned char>(tga[16]), 32);
    std::string faint;
    for (int code = 0; code < 256; ++code) {
        if (!IsLetter(code))
            continue;
        const Strokes s = CellStrokes(tga, code);
        // A glyph at all, and a fifth of it at full strength at least.
        if (s.covered < 10 || s.solid * 5 < s.covered) {
            char line[48];
            std::snprintf(line, sizeof line, " %02X (%d of %d solid)", code, s.solid, s.covered);
            faint += line;
        }
    }
    EXPECT_EQ(faint, "") << "faint letters:" << faint;
}
