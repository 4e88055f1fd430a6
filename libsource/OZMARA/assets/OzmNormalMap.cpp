#include "OzmNormalMap.h"

#include <cmath>

#include "OzmImage.h"

OzmNormalMapUploader g_pOzmNormalMapUploader = nullptr;

namespace {

bool PowerOfTwo(int n) {
    return n > 0 && (n & (n - 1)) == 0;
}

// A side as the normal map takes it: a power of two, or one more than one
// reduced to it; 0 when refused.
int AcceptedSide(int n) {
    if (PowerOfTwo(n))
        return n;
    return n > 2 && PowerOfTwo(n - 1) ? n - 1 : 0;
}

// c x 127 + 128 as a byte; a scale from the texture's parameters can make
// c anything, so the value is held to 0..255 (NaN gives 0).
unsigned char Byte(float c) {
    const float v = c * 127.0f + 128.0f;
    if (!(v >= 0.0f))
        return 0;
    return static_cast<unsigned char>(v > 255.0f ? 255 : static_cast<int>(v));
}

}  // namespace

int BuildTextureNormalMap(unsigned char* heights, float scale, int& width, int& height, int, int sub,
                          bool isNormalMap) {
    const int oldWidth = width, oldHeight = height;
    const int w = AcceptedSide(width);
    const int h = AcceptedSide(height);
    if (h != 0)
        height = h;
    if (w == 0 || h == 0)
        return 0;
    width = w;
    if (g_pOzmNormalMapUploader != nullptr)
        g_pOzmNormalMapUploader(heights, w, h, oldWidth, oldHeight, scale, sub, isNormalMap);
    return 1;
}

unsigned char* convertHeightFieldToNormalMap(unsigned char* heights, int width, int height, int stride, int rows,
                                             float scale) {
    if (heights == nullptr || width < 1 || height < 1 || stride < width || rows < height ||
        ImageByteSize(stride, rows, 1) == 0 || ImageByteSize(width, height, 4) == 0)
        return nullptr;
    unsigned char* out = new unsigned char[static_cast<size_t>(width) * height * 4];
    for (int i = 0; i < height; ++i) {
        for (int j = 0; j < width; ++j) {
            const float d = heights[static_cast<size_t>(i) * stride + j] / 255.0f;
            const float below = heights[static_cast<size_t>((i + 1) % rows) * stride + j] / 255.0f;
            const float right = heights[static_cast<size_t>(i) * stride + (j + 1) % stride] / 255.0f;
            const float dy = (d - below) * scale;
            const float dx = (d - right) * scale;
            const float f = 1.0f / std::sqrt(dy * dy + dx * dx + 1.0f);
            unsigned char* texel = out + (static_cast<size_t>(i) * width + j) * 4;
            texel[0] = Byte(f);
            texel[1] = Byte(-dx * f);
            texel[2] = Byte(dy * f);
            texel[3] = 255;
        }
    }
    return out;
}

Normal* downSampleNormalMap(Normal* map, int width, int height, int newWidth, int newHeight) {
    if (map == nullptr || width < 1 || height < 1 || newWidth < 1 || newHeight < 1 || newWidth > width ||
        newHeight > height || ImageByteSize(newWidth, newHeight, 4) == 0) {
        delete[] map;
        return nullptr;
    }
    Normal* normals = new Normal[static_cast<size_t>(newWidth) * newHeight];
    unsigned char* out = normals[0].c;
    const bool flat = newWidth == 1 || newHeight == 1 || (newWidth == 2 && newHeight == 2);
    const bool small = newWidth == 4 && newHeight == 4;
    for (int oi = 0; oi < newHeight; ++oi) {
        for (int oj = 0; oj < newWidth; ++oj) {
            // The four sources wrap inside the map (it is square in use).
            const int i = (2 * oi) % height, j = (2 * oj) % width;
            const int i1 = (i | 1) % height, j1 = (j + 1) % width;
            const int rows[4] = {i, i1, i, i1};
            const int cols[4] = {j, j, j1, j1};
            float z = 0, y = 0, x = 0;
            for (int k = 0; k < 4; ++k) {
                const unsigned char* c = map[static_cast<size_t>(rows[k]) * width + cols[k]].c;
                const float weight = c[3] / 255.0f;
                z += (c[0] / 127.0f - 1.0f) * weight;
                y += (c[1] / 127.0f - 1.0f) * weight;
                x += (c[2] / 127.0f - 1.0f) * weight;
            }
            if (flat) {
                z = 1.0f;
                y = x = 0.0f;
            } else if (small) {
                y *= 0.5f;
                x *= 0.5f;
            }
            const float length = std::sqrt(z * z + y * y + x * x);
            unsigned char* texel = out + (static_cast<size_t>(oi) * newWidth + oj) * 4;
            if (length != 0.0f) {
                texel[0] = Byte(z / length);
                texel[1] = Byte(y / length);
                texel[2] = Byte(x / length);
            } else {
                texel[0] = 255;
                texel[1] = texel[2] = 128;
            }
            texel[3] = length * 0.25f > 1.0f ? 255 : static_cast<unsigned char>(static_cast<int>(length * 0.25f * 255.0f));
        }
    }
    delete[] map;
    return normals;
}
