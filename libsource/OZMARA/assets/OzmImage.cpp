/*
 * Works on raw pixel buffers: resampling, flipping, turning, cropping, gamma and alpha work,
 * palette lookup, blurs, noise and TGA output. Functions that walk a buffer first pass their
 * dimensions through ImageByteSize, where 0 means refuse, so the index arithmetic after it stays
 * small. New buffers are allocated only once the checks have passed, so a refusal has nothing to
 * free. The in-place blurs write to a second buffer and copy it back, because each pixel needs its
 * neighbours' old values. Noise octaves are sampled through ImageInterpolate, and TGA output
 * reuses ImageFlipY.
 */
#include "OzmImage.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "CQelAliasList.h"
#include "PVXFiles.h"
#include "WinRuntimeExtras.h"

namespace {

// The cap also keeps accepted byte counts below the largest 32-bit int.
constexpr uint64_t kMaxImageBytes = 1ull << 30;

// Covered units of the overlap of [a0, a1) and [b0, b1).
int64_t Overlap(int64_t a0, int64_t a1, int64_t b0, int64_t b1) {
    // Ranges that only touch give 0: for [0, 3) and [3, 6) both lo and hi are 3.
    const int64_t lo = a0 > b0 ? a0 : b0;
    const int64_t hi = a1 < b1 ? a1 : b1;
    return hi > lo ? hi - lo : 0;
}

int Wrap(int v, int n) {
    // The remainder takes the sign of v, so -1 % 4 is -1 and needs 4 added to give 3. n must be
    // above zero.
    v %= n;
    return v < 0 ? v + n : v;
}

}  // namespace

size_t ImageByteSize(int width, int height, int bytesPerPixel) {
    if (width <= 0 || height <= 0 || bytesPerPixel <= 0)
        return 0;
    // The product is formed in 64 bits before it is compared. With up to 4 bytes a pixel even the
    // largest int sides stay below 2^64, so it cannot wrap to a small number.
    const uint64_t bytes = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * bytesPerPixel;
    return bytes > kMaxImageBytes ? 0 : static_cast<size_t>(bytes);
}

unsigned char* ImageScale(unsigned char* image, int width, int height, int bytesPerPixel, int newWidth,
                          int newHeight) {
    const size_t outBytes = ImageByteSize(newWidth, newHeight, bytesPerPixel);
    if (image == nullptr || outBytes == 0 || ImageByteSize(width, height, bytesPerPixel) == 0)
        return nullptr;
    unsigned char* out = new unsigned char[outBytes];
    // Both grids are measured in units that keep edges whole: a source pixel is newWidth units
    // wide and a target pixel is width units wide. Going from 3 to 2 columns, target 0 covers [0,
    // 3), taking 2 units of source 0 ([0, 2)) and 1 unit of source 1 ([2, 4)). The weights of one
    // target pixel therefore add up to width x height, which is area.
    const uint64_t area = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    const size_t rowBytes = static_cast<size_t>(width) * bytesPerPixel;
    // One sum per channel, in 64 bits because 255 x area can pass 32 bits.
    std::vector<uint64_t> sums(static_cast<size_t>(bytesPerPixel));
    for (int oy = 0; oy < newHeight; ++oy) {
        const int64_t y0 = static_cast<int64_t>(oy) * height, y1 = y0 + height;
        // Source rows before this one end at or before y0 and would add nothing, so the search
        // starts here.
        const int firstRow = static_cast<int>(y0 / newHeight);
        for (int ox = 0; ox < newWidth; ++ox) {
            const int64_t x0 = static_cast<int64_t>(ox) * width, x1 = x0 + width;
            const int firstColumn = static_cast<int>(x0 / newWidth);
            std::fill(sums.begin(), sums.end(), 0);
            // Stops at the first source row that starts at or beyond the lower edge of the target
            // pixel.
            for (int sy = firstRow; sy < height && static_cast<int64_t>(sy) * newHeight < y1; ++sy) {
                const uint64_t down = static_cast<uint64_t>(
                    Overlap(y0, y1, static_cast<int64_t>(sy) * newHeight, static_cast<int64_t>(sy + 1) * newHeight));
                const unsigned char* row = image + static_cast<size_t>(sy) * rowBytes;
                for (int sx = firstColumn; sx < width && static_cast<int64_t>(sx) * newWidth < x1; ++sx) {
                    const uint64_t weight = down * static_cast<uint64_t>(Overlap(
                                                       x0, x1, static_cast<int64_t>(sx) * newWidth,
                                                       static_cast<int64_t>(sx + 1) * newWidth));
                    const unsigned char* pixel = row + static_cast<size_t>(sx) * bytesPerPixel;
                    for (int c = 0; c < bytesPerPixel; ++c)
                        sums[static_cast<size_t>(c)] += pixel[c] * weight;
                }
            }
            unsigned char* target = out + (static_cast<size_t>(oy) * newWidth + ox) * bytesPerPixel;
            // Adding half the area rounds to nearest: a sum of 14 over an area of 9 gives (14 + 4)
            // / 9 = 2. The weights total area, so the result cannot pass 255.
            for (int c = 0; c < bytesPerPixel; ++c)
                target[c] = static_cast<unsigned char>((sums[static_cast<size_t>(c)] + area / 2) / area);
        }
    }
    return out;
}

void ImageFlipY(unsigned char* image, int width, int height, int bytesPerPixel) {
    const size_t bytes = ImageByteSize(width, height, bytesPerPixel);
    if (image == nullptr || bytes == 0)
        return;
    const size_t rowBytes = static_cast<size_t>(width) * bytesPerPixel;
    std::vector<unsigned char> copy(bytes);
    // Row r lands on row height - 1 - r, so a second flip restores the picture.
    for (int r = 0; r < height; ++r)
        std::memcpy(copy.data() + static_cast<size_t>(height - 1 - r) * rowBytes,
                    image + static_cast<size_t>(r) * rowBytes, rowBytes);
    std::memcpy(image, copy.data(), bytes);
}

unsigned char* ImageQuarterRotated(unsigned char* image, int width, int height, int bytesPerPixel,
                                   int quarterTurns) {
    const size_t bytes = ImageByteSize(width, height, bytesPerPixel);
    if (image == nullptr || bytes == 0)
        return nullptr;
    // Negative turns count backwards: -1 becomes 3, and 5 becomes 1.
    const int turns = Wrap(quarterTurns, 4);
    unsigned char* out = new unsigned char[bytes];
    // Turning a picture that is not square leaves some target pixels unwritten; they stay zero.
    std::memset(out, 0, bytes);
    for (int i = 0; i < height; ++i) {
        for (int j = 0; j < width; ++j) {
            int row = i, column = j;
            // With row 0 at the top, one turn is clockwise: in a 2 x 2 picture the top left pixel
            // (0, 0) moves to row 0, column 1. Three turns go the other way and move it to row 1,
            // column 0.
            if (turns == 1) {
                row = j;
                column = height - 1 - i;
            } else if (turns == 2) {
                row = height - 1 - i;
                column = width - 1 - j;
            } else if (turns == 3) {
                row = width - 1 - j;
                column = i;
            }
            const size_t target = (static_cast<size_t>(row) * width + column) * bytesPerPixel;
            // Drops pixels that fall outside the unchanged width x height frame. In a picture 4
            // wide and 2 high, one turn sends row 0, column 3 to row 3, which does not exist.
            if (row < 0 || column < 0 || column >= width || target + bytesPerPixel > bytes)
                continue;
            std::memcpy(out + target, image + (static_cast<size_t>(i) * width + j) * bytesPerPixel,
                        static_cast<size_t>(bytesPerPixel));
        }
    }
    return out;
}

unsigned char* ImageGetSubImage(unsigned char* image, int imageWidth, int imageHeight, int bytesPerPixel, int x,
                                int y, int width, int height) {
    const size_t bytes = ImageByteSize(width, height, bytesPerPixel);
    // The rectangle is compared by subtraction because x + width could overflow an int. x and y
    // are tested for being negative first, so the subtraction cannot overflow either.
    if (image == nullptr || bytes == 0 || ImageByteSize(imageWidth, imageHeight, bytesPerPixel) == 0 || x < 0 ||
        y < 0 || width > imageWidth - x || height > imageHeight - y)
        return nullptr;
    unsigned char* out = new unsigned char[bytes];
    const size_t rowBytes = static_cast<size_t>(width) * bytesPerPixel;
    for (int r = 0; r < height; ++r)
        std::memcpy(out + static_cast<size_t>(r) * rowBytes,
                    image + ((static_cast<size_t>(y) + r) * imageWidth + x) * bytesPerPixel, rowBytes);
    return out;
}

void ImageGammaCorrect(int width, int height, int bytesPerPixel, unsigned char* image, float gamma) {
    const size_t bytes = ImageByteSize(width, height, bytesPerPixel);
    // The negated comparison also catches NaN, which a plain gamma <= 0 would let through.
    if (gamma == 1.0f || !(gamma > 0.0f) || image == nullptr || bytes == 0)
        return;
    // The power is worked out once for each of the 256 byte values, not once per pixel. Results
    // are cut off, not rounded: with gamma 2, 64 gives about 127.7 and is stored as 127.
    unsigned char table[256];
    for (int v = 0; v < 256; ++v)
        table[v] = static_cast<unsigned char>(
            static_cast<int>(std::pow(static_cast<double>(v) / 255.0, 1.0 / gamma) * 255.0));
    // Runs over every byte, so a fourth channel is corrected like the colours.
    for (size_t i = 0; i < bytes; ++i)
        image[i] = table[image[i]];
}

unsigned char* ImageDecode(unsigned char* layers, int width, int height, unsigned char* palette, int paletteRows,
                           int* scheme, int schemeCount) {
    constexpr int kRows = 15;
    const size_t pixels = ImageByteSize(width, height, 1);
    // The check at 4 bytes a pixel covers the output and, being larger, the two-byte input as
    // well.
    if (layers == nullptr || palette == nullptr || pixels == 0 || ImageByteSize(width, height, 4) == 0 ||
        schemeCount <= 0 || schemeCount > kRows || (schemeCount > 0 && scheme == nullptr))
        return nullptr;
    for (int k = 0; k < schemeCount; ++k)
        if (scheme[k] < 0 || scheme[k] >= paletteRows)
            return nullptr;
    // Byte 2p is the colour index of pixel p and byte 2p + 1 its layer. The whole picture is
    // checked before anything is allocated, so the lookup below needs no test and no half-filled
    // result can come out.
    for (size_t p = 0; p < pixels; ++p)
        if (layers[p * 2 + 1] >= schemeCount)
            return nullptr;
    unsigned char* out = new unsigned char[pixels * 4];
    for (size_t p = 0; p < pixels; ++p) {
        // A palette row is 256 colours of 4 bytes, 1024 in all. Layer 2 with scheme[2] = 5 and
        // colour index 10 reads from byte 5 x 1024 + 40 = 5160.
        const unsigned char* row = palette + static_cast<size_t>(scheme[layers[p * 2 + 1]]) * 1024;
        std::memcpy(out + p * 4, row + static_cast<size_t>(layers[p * 2]) * 4, 4);
    }
    return out;
}

float ImageGetAlphaMean(unsigned char* image, int width, int height, int bytesPerPixel) {
    const size_t pixels = ImageByteSize(width, height, 1);
    if (bytesPerPixel < 4 || image == nullptr || pixels == 0 || ImageByteSize(width, height, bytesPerPixel) == 0)
        return 1.0f;
    float sum = 0.0f;
    // Alpha is taken from the fourth byte of each pixel; bytes after it are skipped by the stride.
    for (size_t p = 0; p < pixels; ++p)
        sum += static_cast<float>(image[p * static_cast<size_t>(bytesPerPixel) + 3]) / 255.0f;
    return sum / static_cast<float>(pixels);
}

void ImageFillAlpha(unsigned char* image, int width, int height, int bytesPerPixel, const Vector& colour) {
    // This holds a byte count, despite its name, hence the division by 4 in the loop.
    const size_t pixels = ImageByteSize(width, height, 4);
    if (bytesPerPixel != 4 || image == nullptr || pixels == 0)
        return;
    for (size_t p = 0; p < pixels / 4; ++p) {
        unsigned char* px = image + p * 4;
        const float a = static_cast<float>(px[3]) / 255.0f;
        // colour is on a 0..1 scale and is expected to stay there, since the result goes into a
        // byte without clamping. A fully transparent pixel over 0.5 becomes 127.5, stored as 127.
        for (int c = 0; c < 3; ++c)
            px[c] = static_cast<unsigned char>(
                static_cast<int>(((1.0f - a) * colour[c] + a * static_cast<float>(px[c]) / 255.0f) * 255.0f));
        // Set last, because the blend above needs the old alpha.
        px[3] = 255;
    }
}

// Adds up the levels from full size down to 1 x 1 and returns 0 for negative sizes, for 0 x 0 and
// for a chain too large for an int. An 8 x 8 picture at 3 bytes a pixel needs 32 + 8 + 8 + 8 = 56
// bytes.
int ImageGetS3TCSize(int width, int height, int bytesPerPixel) {
    if (width == 0 && height == 0)
        return 0;
    if (width < 0 || height < 0)
        return 0;
    const int64_t block = bytesPerPixel == 4 ? 16 : 8;
    int64_t total = 0;
    unsigned w = static_cast<unsigned>(width), h = static_cast<unsigned>(height);
    for (;;) {
        // Sides are rounded up to whole 4 x 4 blocks. A side that has been halved to 0 while the
        // other is still shrinking counts as one block.
        total += ((w != 0 ? w + 3 : 4) / 4) * block * ((h != 0 ? h + 3 : 4) / 4);
        // Tested after each level so that the running total never grows far past the limit.
        if (total > 0x7FFFFFFF)
            return 0;
        if (w < 2 && h < 2)
            break;
        w >>= 1;
        h >>= 1;
    }
    return static_cast<int>(total);
}

void ImageLowpassBlur(unsigned char* image, int width, int height, int bytesPerPixel) {
    const size_t bytes = ImageByteSize(width, height, bytesPerPixel);
    if (image == nullptr || bytes == 0)
        return;
    // The nine weights add up to 1.
    static const float kKernel[3][3] = {{0.025f, 0.1f, 0.025f}, {0.1f, 0.5f, 0.1f}, {0.025f, 0.1f, 0.025f}};
    std::vector<unsigned char> out(bytes, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < bytesPerPixel; ++c) {
                int sum = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const size_t at = (static_cast<size_t>(Wrap(y + dy, height)) * width + Wrap(x + dx, width)) *
                                              bytesPerPixel + c;
                        // Each product is cut to an int on its own, so flat areas darken a little:
                        // all 255 gives 127 + 4 x 25 + 4 x 6 = 251. It also keeps the sum within a
                        // byte.
                        sum += static_cast<int>(kKernel[dy + 1][dx + 1] * image[at]);
                    }
                out[(static_cast<size_t>(y) * width + x) * bytesPerPixel + c] = static_cast<unsigned char>(sum);
            }
    std::memcpy(image, out.data(), bytes);
}

void ImageLowpassLowQualityBlur(unsigned char* out, unsigned char* in, int width, int height, int part) {
    if (out == nullptr || in == nullptr || ImageByteSize(width, height, 1) == 0 || part < 0 || part > 2)
        return;
    // The three parts meet without gaps or overlap: for 10 rows they are 0 to 2, 3 to 5 and 6 to
    // 9.
    const int first = height * part / 3, last = height * (part + 1) / 3;
    for (int y = first; y < last; ++y)
        for (int x = 0; x < width; ++x) {
            auto at = [&](int px, int py) {
                return in[static_cast<size_t>(Wrap(py, height)) * width + Wrap(px, width)];
            };
            // The cross weights add up to 0.9, and each term is cut off separately.
            int sum = static_cast<int>(0.5f * at(x, y));
            sum += static_cast<int>(0.1f * at(x - 1, y)) + static_cast<int>(0.1f * at(x + 1, y));
            sum += static_cast<int>(0.1f * at(x, y - 1)) + static_cast<int>(0.1f * at(x, y + 1));
            unsigned char& target = out[static_cast<size_t>(y) * width + x];
            // Adds to what out already holds, modulo 256, so the caller decides what it starts
            // from. out and in must be different buffers, or later pixels would read sums instead
            // of source values.
            target = static_cast<unsigned char>(target + sum);
        }
}

void ImageLowpassLowQualityBlur2(unsigned char* image, int width, int height) {
    // Kept between calls to save an allocation while the size stays the same. Calls share it, so
    // they must not run at the same time.
    static std::vector<unsigned char> work;
    static int workWidth = 0, workHeight = 0;
    const size_t bytes = ImageByteSize(width, height, 1);
    if (image == nullptr || bytes == 0)
        return;
    // Old contents need no clearing, since the loop below writes every byte before the copy back.
    if (width != workWidth || height != workHeight) {
        work.assign(bytes, 0);
        workWidth = width;
        workHeight = height;
    }
    // Rows and columns wrap; only the first and last column need the wrap
    // worked out.
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = image + static_cast<size_t>(y) * width;
        const unsigned char* up = image + static_cast<size_t>(Wrap(y - 1, height)) * width;
        const unsigned char* down = image + static_cast<size_t>(Wrap(y + 1, height)) * width;
        unsigned char* out = work.data() + static_cast<size_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            const int left = x == 0 ? width - 1 : x - 1;
            const int right = x + 1 == width ? 0 : x + 1;
            // The shifts stand for weights of 1/2 and four times 1/8. Each term is cut off first,
            // so the largest sum is 127 + 4 x 31 = 251 and fits a byte.
            const int sum = (row[x] >> 1) + (row[left] >> 3) + (row[right] >> 3) + (up[x] >> 3) + (down[x] >> 3);
            out[x] = static_cast<unsigned char>(sum);
        }
    }
    std::memcpy(image, work.data(), bytes);
}

unsigned char ImageInterpolate(unsigned char* image, float x, float y, int width, int height) {
    // Written as negated comparisons so that NaN is refused too. A coordinate equal to width or
    // height is already outside.
    if (image == nullptr || ImageByteSize(width, height, 1) == 0 || !(x >= 0.0f) || !(y >= 0.0f) ||
        !(x < static_cast<float>(width)) || !(y < static_cast<float>(height)))
        return 0;
    const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    const float fx = x - static_cast<float>(ix), fy = y - static_cast<float>(iy);
    // The right and lower neighbours of the last column and row are column 0 and row 0, which lets
    // the picture tile.
    const int ix1 = (ix + 1) % width, iy1 = (iy + 1) % height;
    auto at = [&](int px, int py) { return static_cast<float>(image[static_cast<size_t>(py) * width + px]); };
    // Blends along x first, then along y. With fx = 0.25 between 100 on the left and 200 on the
    // right, top is 50 + 75 = 125.
    const float top = at(ix1, iy) * fx + at(ix, iy) * (1.0f - fx);
    const float bottom = at(ix1, iy1) * fx + at(ix, iy1) * (1.0f - fx);
    return static_cast<unsigned char>(static_cast<int>(bottom * fy + top * (1.0f - fy)) & 0xFF);
}

unsigned char* ImageBuildPerlin(int size, float amplitude) {
    const size_t bytes = ImageByteSize(size, size, 1);
    if (bytes == 0)
        return nullptr;
    unsigned char* out = new unsigned char[bytes];
    // Takes one random number per pixel in row order, so the picture depends on the generator's
    // state and moves it on. Values centre on 127: amplitude 1 and a draw of 0 to 127 give 63 to
    // 190.
    for (size_t i = 0; i < bytes; ++i)
        out[i] = static_cast<unsigned char>(
            static_cast<int>(static_cast<float>((rand_wincompatible() % 128) - 64) * amplitude + 127.0f));
    return out;
}

unsigned char* ImageBuildParameterPerlin(int size, float amplitude, int range, int offset) {
    const size_t bytes = ImageByteSize(size, size, 1);
    if (bytes == 0)
        return nullptr;
    unsigned char* out = new unsigned char[bytes];
    // A range of 0 would divide by zero, so it fills with 0 and draws no random numbers. Otherwise
    // a draw of 99 with amplitude 0.5 and offset 10 gives 59.5, stored as 59.
    for (size_t i = 0; i < bytes; ++i)
        out[i] = range == 0 ? 0
                            : static_cast<unsigned char>(static_cast<int>(
                                  static_cast<float>(rand_wincompatible() % range) * amplitude +
                                  static_cast<float>(offset)));
    return out;
}

unsigned char ImageGetPerlinPixel(unsigned char** octaves, int x, int y, int size, int count, int scale) {
    // 127 is the level that stands for no change, matching the centre used below.
    if (octaves == nullptr || scale == 0)
        return 127;
    signed char sum = 0;
    for (int i = 0; i < count && i < 24; ++i) {
        // Octave i must be a square picture of side size << i. x / scale spans each octave once:
        // with size 32 and scale 64, x = 8 samples octave 0 at 4 and octave 1 at 8.
        const int s = size << i;
        const float fx = static_cast<float>(x) / static_cast<float>(scale) * static_cast<float>(s);
        const float fy = static_cast<float>(y) / static_cast<float>(scale) * static_cast<float>(s);
        // A null octave or a position outside it samples as 0 and so adds -127. The sum wraps at
        // each step, as 73 + 73 = 146 becomes -110, but the final byte is the same as if it were
        // wrapped once at the end.
        sum = static_cast<signed char>(sum + (ImageInterpolate(octaves[i], fx, fy, s, s) - 127));
    }
    return static_cast<unsigned char>((sum + 127) & 0xFF);
}

std::string ImageTGAPath(const char* path) {
    if (path == nullptr)
        return std::string();
    if (g_useSteamCloud == 0 && path[0] != '{')
        return std::string("{kApplicationSupportFolderType}\\") + path;
    return path;
}

bool ImageWriteTGAFile(const char* path, int width, int height, int bytesPerPixel, const unsigned char* image,
                       bool flip) {
    const size_t bytes = ImageByteSize(width, height, bytesPerPixel);
    // The TGA header stores each side in 16 bits, so larger pictures cannot be described. These
    // checks come before the file is opened, so a refused call leaves an existing file alone.
    if (path == nullptr || image == nullptr || bytes == 0 || width > 0xFFFF || height > 0xFFFF ||
        bytesPerPixel > 4 || std::strlen(path) > 1023)
        return false;
    FILE* file = PVX_fopen(path, "wb");
    if (file == nullptr)
        return false;
    unsigned char header[18] = {};
    // Type 2 is uncompressed true colour. The sides follow with the low byte first: 300 is stored
    // as 44, 1.
    header[2] = 2;
    header[12] = static_cast<unsigned char>(width & 0xFF);
    header[13] = static_cast<unsigned char>(width >> 8);
    header[14] = static_cast<unsigned char>(height & 0xFF);
    header[15] = static_cast<unsigned char>(height >> 8);
    header[16] = static_cast<unsigned char>(8 * bytesPerPixel);
    // The flip and the channel swap work on a copy, because the caller's picture is const.
    std::vector<unsigned char> pixels(image, image + bytes);
    if (flip)
        ImageFlipY(pixels.data(), width, height, bytesPerPixel);
    // TGA stores blue first, so bytes 0 and 2 change places; pictures of 1 or 2 bytes a pixel are
    // written as they are.
    if (bytesPerPixel > 2)
        for (size_t p = 0; p + 2 < bytes; p += static_cast<size_t>(bytesPerPixel))
            std::swap(pixels[p], pixels[p + 2]);
    const bool written = std::fwrite(header, 1, sizeof header, file) == sizeof header &&
                         std::fwrite(pixels.data(), 1, bytes, file) == bytes;
    // fclose stands first so that it runs even after a failed write. Its result counts because
    // buffered data may only reach the disk there.
    return std::fclose(file) == 0 && written;
}

void ImageWriteTGA(char* path, int width, int height, int bytesPerPixel, unsigned char* image, bool flip) {
    if (path == nullptr)
        return;
    const std::string full = ImageTGAPath(path);
    // The result is dropped, so a caller that must know whether the file was written needs
    // ImageWriteTGAFile.
    ImageWriteTGAFile(full.c_str(), width, height, bytesPerPixel, image, flip);
}
