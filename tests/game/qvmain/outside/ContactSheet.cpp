/*
 * Writes a screen's packed RGB bytes to a PNG, and shrinks a set of screens into one grid image.
 * The two functions share no state: the sheet is itself a Screen, so it can be passed to SavePng
 * like a single shot. Both expect rgb to hold width * height * 3 bytes, row by row without
 * padding. Bad sizes give false or an empty sheet.
 */
#include "ContactSheet.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>

namespace outside {

namespace {

constexpr int kColumns = 4;
constexpr int kGap = 4;

}  // namespace

bool SavePng(const Screen& screen, const std::string& path) {
    if (screen.width <= 0 || screen.height <= 0)
        return false;
    // SDL takes a non-const pointer and the surface borrows these bytes, so this copy must outlive
    // it.
    std::vector<uint8_t> pixels = screen.rgb;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), screen.width, screen.height, 24,
                                                              screen.width * 3, SDL_PIXELFORMAT_RGB24);
    if (surface == nullptr)
        return false;
    const bool saved = IMG_SavePNG(surface, path.c_str()) == 0;
    SDL_FreeSurface(surface);
    return saved;
}

Screen MakeContactSheet(const std::vector<Screen>& screens, int cellWidth, int cellHeight) {
    Screen sheet;
    if (screens.empty() || cellWidth < 1 || cellHeight < 1)
        return sheet;
    const int columns = std::min<int>(kColumns, static_cast<int>(screens.size()));
    // Rounds up: five screens give 4 columns and (5 + 3) / 4 = 2 rows, and 100-pixel cells a width
    // of 4 * 100 + 5 * 4 = 420.
    const int rows = (static_cast<int>(screens.size()) + kColumns - 1) / kColumns;
    sheet.width = columns * cellWidth + (columns + 1) * kGap;
    sheet.height = rows * cellHeight + (rows + 1) * kGap;
    sheet.rgb.assign(static_cast<size_t>(sheet.width) * sheet.height * 3, 48);
    for (size_t i = 0; i < screens.size(); ++i) {
        const Screen& s = screens[i];
        // A smaller screen leaves its cell in the grey ground. Skipping it also keeps every source
        // span at least one pixel, so count below is never zero.
        if (s.width < cellWidth || s.height < cellHeight)
            continue;
        const int left = kGap + static_cast<int>(i % kColumns) * (cellWidth + kGap);
        const int top = kGap + static_cast<int>(i / kColumns) * (cellHeight + kGap);
        // Each cell pixel is the mean of the screen's pixels it stands for.
        for (int y = 0; y < cellHeight; ++y) {
            // Spans share their bounds, so no pixel is lost or counted twice: 10 pixels into 4
            // cells split at 0, 2, 5, 7, 10.
            const int y0 = y * s.height / cellHeight, y1 = (y + 1) * s.height / cellHeight;
            for (int x = 0; x < cellWidth; ++x) {
                const int x0 = x * s.width / cellWidth, x1 = (x + 1) * s.width / cellWidth;
                long sum[3] = {0, 0, 0};
                for (int sy = y0; sy < y1; ++sy)
                    for (int sx = x0; sx < x1; ++sx)
                        for (int c = 0; c < 3; ++c)
                            sum[c] += s.rgb[(static_cast<size_t>(sy) * s.width + sx) * 3 + c];
                const long count = static_cast<long>(y1 - y0) * (x1 - x0);
                uint8_t* out = &sheet.rgb[(static_cast<size_t>(top + y) * sheet.width + left + x) * 3];
                for (int c = 0; c < 3; ++c)
                    out[c] = static_cast<uint8_t>(sum[c] / count);
            }
        }
    }
    return sheet;
}

}  // namespace outside
