/*
 * Settles the size of height maps, turns heights into normals and halves normal maps.
 * BuildTextureNormalMap converts nothing itself: it passes the accepted size to the function
 * behind g_pOzmNormalMapUploader. The other two functions write texels in the same byte order: up
 * component, column slope, row slope, weight.
 */
#include "OzmNormalMap.h"

#include <cmath>

#include "OzmImage.h"

OzmNormalMapUploader g_pOzmNormalMapUploader = nullptr;

namespace {

bool IsPowerOfTwo(int n) {
    return n > 0 && (n & (n - 1)) == 0;
}

// A power of two stays; one more than a power of two becomes that power;
// anything else is refused (0).
int AcceptedSize(int n) {
    if (IsPowerOfTwo(n))
        return n;
    // 257 becomes 256, while 300 gives 0 because 299 is no power of two either.
    return IsPowerOfTwo(n - 1) ? n - 1 : 0;
}

unsigned char ToByte(float v) {
    // Maps -1, 0 and 1 to 1, 128 and 255; the clamp catches results outside a byte.
    const int i = static_cast<int>(v * 127.0f + 128.0f);
    return static_cast<unsigned char>(i < 0 ? 0 : (i > 255 ? 255 : i));
}

}  // namespace

int BuildTextureNormalMap(unsigned char* heights, float scale, int& width, int& height, int, int sub,
                          bool isNormalMap) {
    const int oldWidth = width, oldHeight = height;
    const int newWidth = AcceptedSize(width);
    const int newHeight = AcceptedSize(height);
    // Each side is written back on its own, before the refusal: 257 x 300 returns 0 but leaves
    // width at 256.
    if (newWidth != 0)
        width = newWidth;
    if (newHeight != 0)
        height = newHeight;
    if (newWidth == 0 || newHeight == 0)
        return 0;
    if (g_pOzmNormalMapUploader != nullptr)
        g_pOzmNormalMapUploader(heights, width, height, oldWidth, oldHeight, scale, sub, isNormalMap);
    return 1;
}

unsigned char* convertHeightFieldToNormalMap(unsigned char* heights, int width, int height, int stride, int rows,
                                             float scale) {
    if (heights == nullptr || width <= 0 || height <= 0 || stride < width || rows < height ||
        ImageByteSize(width, height, 4) == 0 || ImageByteSize(stride, rows, 1) == 0)
        return nullptr;
    unsigned char* out = new unsigned char[ImageByteSize(width, height, 4)];
    auto at = [&](int i, int j) { return heights[static_cast<size_t>(i) * stride + j] / 255.0f; };
    for (int i = 0; i < height; ++i) {
        for (int j = 0; j < width; ++j) {
            const float d = at(i, j);
            // Neighbours wrap by rows and stride, not by height and width. For a 257-wide source
            // taken as 256, column 255 thus gets its slope from the extra column 256 instead of
            // from column 0.
            const float dy = (d - at((i + 1) % rows, j)) * scale;
            const float dx = (d - at(i, (j + 1) % stride)) * scale;
            // Scales the vector (1, -dx, dy) to unit length. Level ground gives f = 1 and the
            // texel 255, 128, 128, 255.
            const float f = 1.0f / std::sqrt(dy * dy + dx * dx + 1.0f);
            unsigned char* texel = out + (static_cast<size_t>(i) * width + j) * 4;
            texel[0] = ToByte(f);
            texel[1] = ToByte(-dx * f);
            texel[2] = ToByte(dy * f);
            texel[3] = 255;
        }
    }
    return out;
}

Normal* downSampleNormalMap(Normal* map, int width, int height, int newWidth, int newHeight) {
    if (map == nullptr || width <= 0 || height <= 0 || newWidth <= 0 || newHeight <= 0 ||
        newWidth * 2 < width || newHeight * 2 < height || ImageByteSize(newWidth, newHeight, 4) == 0) {
        delete[] map;
        return nullptr;
    }
    // Zeroed because the loops may not reach every texel: going from width 4 to newWidth 3 fills
    // columns 0 and 1 only.
    Normal* out = new Normal[static_cast<size_t>(newWidth) * newHeight]();
    // The smallest levels are forced to point straight up, and the 4 x 4 level has its slopes
    // halved, so the relief fades out down the mip chain.
    const bool flat = newWidth == 1 || newHeight == 1 || (newWidth == 2 && newHeight == 2);
    const bool halveXY = newWidth == 4 && newHeight == 4;
    for (int i = 0; i + 1 <= height && i / 2 < newHeight; i += 2) {
        for (int j = 0; j + 1 <= width && j / 2 < newWidth; j += 2) {
            // Rows wrap by the height and columns by the width (the same
            // for square maps; the mip chain also halves oblong ones).
            const int i1 = (i | 1) % height;
            // With a width of 1 this wraps to column 0, so the same column is counted twice and
            // nothing is read past the row.
            const int j1 = (j + 1) % width;
            const int rowsAt[4] = {i, i1, i, i1};
            const int colsAt[4] = {j, j, j1, j1};
            float z = 0.0f, y = 0.0f, x = 0.0f;
            for (int k = 0; k < 4; ++k) {
                const Normal& n = map[static_cast<size_t>(rowsAt[k]) * width + colsAt[k]];
                const float w = n.c[3] / 255.0f;
                // Bytes go back to about -1 to 1 and count by their weight, so a texel of weight 0
                // adds nothing.
                z += (n.c[0] / 127.0f - 1.0f) * w;
                y += (n.c[1] / 127.0f - 1.0f) * w;
                x += (n.c[2] / 127.0f - 1.0f) * w;
            }
            if (flat) {
                z = 1.0f;
                y = x = 0.0f;
            } else if (halveXY) {
                y *= 0.5f;
                x *= 0.5f;
            }
            // The sum is not averaged, so four agreeing full-weight normals give a length of about
            // 4 and a weight of 255. Normals that disagree partly cancel, which lowers the stored
            // weight. A texel forced flat has length 1 and gets 63.
            const float length = std::sqrt(z * z + y * y + x * x);
            Normal& o = out[static_cast<size_t>(i / 2) * newWidth + j / 2];
            if (length != 0.0f) {
                o.c[0] = ToByte(z / length);
                o.c[1] = ToByte(y / length);
                o.c[2] = ToByte(x / length);
            } else {
                o.c[0] = 255;
                o.c[1] = 128;
                o.c[2] = 128;
            }
            o.c[3] = length * 0.25f > 1.0f ? 255 : static_cast<unsigned char>(length * 0.25f * 255.0f);
        }
    }
    delete[] map;
    return out;
}
