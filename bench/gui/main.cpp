// The GUI layer's hot paths: 1,000 icons of one texture drawn through the
// batch (against the baseline of one immediate quad each), counting the
// draw calls; and wrapping a 2,000-character text (against the baseline
// of only summing its glyph advances).
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "COzmGUIImage.h"
#include "COzmGUIString.h"
#include "COzmGUIStringWrap.h"
#include "COzmTexture.h"
#include "OzmGL.h"
#include "OzmGLData.h"
#include "OzmImageRead.h"

namespace {

// Lives at namespace scope because the counting hooks are lambdas without captures. Icons zeroes
// it at the start of each frame.
int gDraws = 0;

// Stands in for the raster reader: whatever the name, it gives a 16 x 16 opaque white image of 4
// bytes a pixel. Each call returns a new array and keeps no pointer to it.
unsigned char* Icon(char*, int* w, int* h, int* bpp) {
    *w = *h = 16;
    *bpp = 4;
    auto* bytes = new unsigned char[16 * 16 * 4];
    std::memset(bytes, 255, 16 * 16 * 4);
    return bytes;
}

// Counts the draw calls the layer makes (immediate sequences and arrays).
void CountDraws() {
    g_OzmGl.Begin = [](unsigned) { ++gDraws; };
    g_OzmGlData.DrawArrays = [](unsigned, int, int) { ++gDraws; };
}

void StopCounting() {
    g_OzmGl.Begin = nullptr;
    g_OzmGlData.DrawArrays = nullptr;
}

const Vector kNone(-1.0f, -1.0f, -1.0f);

// The flag chooses only the draw call; setup, positions and the flush are shared, so the two
// benchmarks differ in nothing else.
template <bool buffered>
void Icons(benchmark::State& state) {
    // Set before the image is created, so that its texture can be read through Icon, and reset at
    // the end.
    OzmGetRaster = Icon;
    COzmGUIImage* image = NewCOzmGUIImage(const_cast<char*>("benchicon"));
    OzmTextureMakeCurrent();
    // Counting starts after the texture setup, which therefore stays out of the figures.
    CountDraws();
    OzmGUIStartLayer();
    long frames = 0, draws = 0;
    for (auto _ : state) {
        gDraws = 0;
        for (int i = 0; i < 1000; ++i) {
            // Forty icons a row: icon 85 lands at x = 80, y = 32, and the 1,000 fill 25 rows.
            const int x = (i % 40) * 16, y = (i / 40) * 16;
            if (buffered)
                image->DrawBuffered(x, y, 16, 16, 0, 0.0f, kNone, 1.0f);
            else
                image->Draw(x, y, 16, 16, 0, 0.0f, kNone, 1.0f);
        }
        // Flushing inside the frame makes the buffered quads part of both its time and its draw
        // count.
        COzmGUIImage::FlushBuffer(1.0f);
        draws += gDraws;
        ++frames;
    }
    OzmGUIStopLayer();
    state.counters["draw_calls_per_1000"] = frames != 0 ? static_cast<double>(draws) / frames : 0.0;
    StopCounting();
    delete image;
    OzmResetRasterCallbacks();
}

void BM_BufferedIcons(benchmark::State& state) {
    Icons<true>(state);
}
BENCHMARK(BM_BufferedIcons);

// Baseline: the same icons as one immediate quad each.
void BM_ImmediateIcons(benchmark::State& state) {
    Icons<false>(state);
}
BENCHMARK(BM_ImmediateIcons);

// Fills the font on the first call only; the object is static, so metrics made from its address
// stay valid.
COzmFontInfo& Font() {
    static COzmFontInfo info;
    if (info.upperleftcoords.count == 0) {
        info.texturewidth = 2.56f;
        info.fontheight = 0.16f;
        info.spacingR = 0.01f;
        for (int c = 0; c < 256; ++c) {
            // The glyphs lie on a 16 x 16 grid with v falling from 1 at the top. Character 65 is
            // in column 1, row 4, so u = 0.0625 and v = 0.75.
            const float u = static_cast<float>(c % 16) / 16.0f, v = 1.0f - static_cast<float>(c / 16) / 16.0f;
            info.upperleftcoords.Add(Vector(u, v, 0.0f));
            // Widths cycle through 0.04, 0.06 and 0.08, so neighbouring characters advance by
            // different amounts.
            info.lowerrightcoords.Add(Vector(u + 0.04f + 0.02f * static_cast<float>(c % 3), v - 0.0625f, 0.0f));
        }
    }
    return info;
}

// Repeats the 72-character line until it is long enough, then cuts: 2,000 characters take 28
// copies, 2,016 characters, less the last 16.
std::string Prose(size_t length) {
    const std::string words = "The quick brown fox jumps over the well-known lazy dog near 1-2 rivers.\n";
    std::string text;
    while (text.size() < length)
        text += words;
    text.resize(length);
    return text;
}

void BM_Wrap2000Characters(benchmark::State& state) {
    const std::string text = Prose(2000);
    const COzmGUIStringMetrics metrics(&Font(), 1.0f);
    // Kept outside the loop, so the same two lists serve every iteration.
    List<int> widths, lengths;
    for (auto _ : state) {
        OzmGUIWrapText(metrics, text.data(), static_cast<int>(text.size()), 1000, widths, lengths);
        benchmark::DoNotOptimize(lengths.count);
    }
    state.counters["lines"] = lengths.count;
}
BENCHMARK(BM_Wrap2000Characters);

// Baseline: only the advances of the same characters, summed.
void BM_SumAdvances2000Characters(benchmark::State& state) {
    const std::string text = Prose(2000);
    const COzmGUIStringMetrics metrics(&Font(), 1.0f);
    for (auto _ : state) {
        long long sum = 0;
        for (char c : text)
            sum += static_cast<int>(metrics.Advance(static_cast<unsigned char>(c)) + 0.25f);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_SumAdvances2000Characters);

}  // namespace

BENCHMARK_MAIN();
