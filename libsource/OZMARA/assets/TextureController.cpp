/*
 * Common ground of the procedural textures: it reads the shared keywords, records the texture's
 * size and turns one height byte per texel into an image in the texture's own format. RecordSize
 * has to come before PrepareOutput, which sizes the buffers from the recorded numbers, and
 * SizeKept tells an update whether those numbers still hold. Output takes the finished heights,
 * tries Distort first and falls back on Height2Channel. The three buffers belong to the
 * controller, while the texture is only pointed at.
 */
#include "TextureController.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "COzmTexture.h"
#include "COzmTextureBasic.h"
#include "MdlKeywords.h"
#include "OzmImage.h"
#include "OzmKeywordValue.h"
#include "Scalar.h"

namespace {

constexpr int kChannels = 4;
// 2 pi / 256: a height byte as an angle.
constexpr float kHeightAngle = 0.024543693f;
// Offsets and channel sums are kept to this size before they become ints.
constexpr float kIntLimit = 1073741824.0f;

// A float outside the range of int may not be cast, so values are pinned to the limit first. The
// negated test also catches a value that is no number, which becomes 0. The cast drops the
// fraction towards zero: -0.5 gives 0.
int ToInt(float value) {
    if (!(value > -kIntLimit))
        return value != value ? 0 : -static_cast<int>(kIntLimit);
    return value < kIntLimit ? static_cast<int>(value) : static_cast<int>(kIntLimit);
}

// n - 1 flips the lowest set bit and those below it: 64 & 63 is 0, but 96 & 95 leaves 64.
bool PowerOfTwo(int n) {
    return n > 0 && (n & (n - 1)) == 0;
}

// A "channelscale0" to "channelscale3" style line: sets entry c of list to
// a value of 0 or more; an empty list first gets four entries of fill.
bool ParseChannelEntry(char* line, const char* keyword, List<float>& list, float fill) {
    for (int c = 0; c < kChannels; ++c) {
        char word[24];
        std::snprintf(word, sizeof(word), "%s%d", keyword, c);
        char* arg = OzmKeywordArgument(line, word);
        if (arg == nullptr)
            continue;
        float value = -1.0f;
        OzmReadFloatValue(arg, value);
        // The line was recognised but its value is negative or no number: the list stays as it is,
        // and true keeps the caller from trying other keywords.
        if (!(value >= 0.0f))
            return true;
        // "channelscale2" with 0.5 on an empty list gives 1, 1, 0.5, 1.
        if (list.count == 0)
            for (int i = 0; i < kChannels; ++i)
                list.Add(fill);
        while (list.count <= c)
            list.Add(fill);
        list[c] = value;
        return true;
    }
    return false;
}

}  // namespace

TextureController::TextureController(COzmTextureBasic* texture) : m_pTexture(texture) {}

TextureController::~TextureController() {
    delete[] m_pSourceImage;
    delete[] m_pDistorted;
    delete[] m_pChannels;
}

// Without a texture all three become 0, so ImageBytes gives 0 and PrepareOutput allocates nothing.
void TextureController::RecordSize() {
    m_nWidth = m_pTexture != nullptr ? m_pTexture->m_nWidth : 0;
    m_nHeight = m_pTexture != nullptr ? m_pTexture->m_nHeight : 0;
    m_nBytesPerPixel = m_pTexture != nullptr ? m_pTexture->m_nBPP : 0;
}

bool TextureController::SizeKept() const {
    return m_pTexture != nullptr && m_pTexture->m_nWidth == m_nWidth && m_pTexture->m_nHeight == m_nHeight &&
           m_pTexture->m_nBPP == m_nBytesPerPixel;
}

int TextureController::ImageBytes() const {
    const int bpp = BytesPerPixel();
    if (bpp < 1 || bpp > 4)
        return 0;
    return static_cast<int>(ImageByteSize(Width(), Height(), bpp));
}

// Claims the frame as a side effect, so it is tested last: an update that stops for another reason
// must not use the frame up.
bool TextureController::TakeFrame() {
    if (m_nFrameStamp == texcurrentframe)
        return false;
    m_nFrameStamp = texcurrentframe;
    return true;
}

void TextureController::ParseField(char* line) {
    if (line == nullptr)
        return;
    // The numbered forms do their work inside the condition, which is why their branch is empty.
    if (char* arg = OzmKeywordArgument(line, "channelscale")) {
        ParseFloatList(arg, m_pChannelScales);
    } else if (char* arg = OzmKeywordArgument(line, "channeltranslate")) {
        ParseFloatList(arg, m_pChannelTranslations);
    } else if (ParseChannelEntry(line, "channelscale", m_pChannelScales, 1.0f) ||
               ParseChannelEntry(line, "channeltranslate", m_pChannelTranslations, 0.0f)) {
    } else if (char* arg = OzmKeywordArgument(line, "distort")) {
        OzmReadIntValue(arg, m_bDistort);
    } else if (char* arg = OzmKeywordArgument(line, "distortangle")) {
        OzmReadIntValue(arg, m_bDistortAngle);
    } else if (char* arg = OzmKeywordArgument(line, "distortionamplitude")) {
        OzmReadFloatValue(arg, m_fDistortionAmplitude);
    } else if (char* arg = OzmKeywordArgument(line, "speed")) {
        OzmReadFloatValue(arg, m_fSpeed);
    }
}

// Distort reads from this copy, so repeated updates displace the picture as it was taken and
// shifts do not pile up.
void TextureController::SetImage() {
    const int bytes = ImageBytes();
    unsigned char* image = m_pTexture != nullptr ? m_pTexture->m_pImage : nullptr;
    if (image == nullptr || bytes == 0 || m_pTexture->m_nCompressedSize != 0)
        return;
    if (m_nSourceBytes != bytes) {
        delete[] m_pSourceImage;
        m_pSourceImage = new unsigned char[static_cast<size_t>(bytes)];
        m_nSourceBytes = bytes;
    }
    std::memcpy(m_pSourceImage, image, static_cast<size_t>(bytes));
}

// Drops the old buffers before looking at the size, so a texture without a usable size ends up
// with none.
void TextureController::PrepareOutput() {
    delete[] m_pDistorted;
    m_pDistorted = nullptr;
    delete[] m_pChannels;
    m_pChannels = nullptr;
    const int bytes = ImageBytes();
    if (bytes == 0)
        return;
    // Distortion wraps with masks: only power-of-two sizes distort.
    if (m_bDistort != 0 && PowerOfTwo(Width()) && PowerOfTwo(Height())) {
        SetImage();
        if (m_pSourceImage != nullptr)
            m_pDistorted = new unsigned char[static_cast<size_t>(bytes)];
    }
    // Made even when distorting, because Output falls back on it when Distort gives null.
    m_pChannels = new unsigned char[static_cast<size_t>(bytes)];
}

unsigned char* TextureController::Distort(unsigned char* heights) {
    const int w = Width(), h = Height(), bpp = BytesPerPixel();
    if (heights == nullptr || m_pSourceImage == nullptr || m_pDistorted == nullptr ||
        m_nSourceBytes != ImageBytes() || !PowerOfTwo(w) || !PowerOfTwo(h))
        return nullptr;
    const float amplitude = m_fDistortionAmplitude;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int v = heights[y * w + x];
            int column, row;
            // The height is a direction and the amplitude the distance. Height 64 is a quarter
            // turn: with amplitude 5 the column moves by 4 (4.5 cut) and the row by 0.
            if (m_bDistortAngle != 0) {
                const float a = static_cast<float>(v) * kHeightAngle;
                column = (w + x + ToInt(sineLUT(a) * amplitude - 0.5f)) & (w - 1);
                row = (h + y + ToInt(cosineLUT(a) * amplitude - 0.5f)) & (h - 1);
            } else {
                // The height is a signed distance, the same on both axes. With amplitude 5, height
                // 127 gives 0, 255 gives 4 and 0 gives -5.
                const int d = ToInt(static_cast<float>(v - 127) * (1.0f / 128.0f) * amplitude - 0.5f);
                // The mask wraps negative positions too: -3 & 63 is 61.
                column = (x + d) & (w - 1);
                row = (y + d) & (h - 1);
            }
            std::memcpy(m_pDistorted + (static_cast<size_t>(y) * w + x) * bpp,
                        m_pSourceImage + (static_cast<size_t>(row) * w + column) * bpp,
                        static_cast<size_t>(bpp));
        }
    }
    return m_pDistorted;
}

unsigned char* TextureController::Height2Channel(unsigned char* heights, unsigned char* out) {
    const int bytes = ImageBytes();
    if (heights == nullptr || bytes == 0)
        return out;
    if (out == nullptr)
        out = new unsigned char[static_cast<size_t>(bytes)];
    const int bpp = BytesPerPixel();
    const int texels = bytes / bpp;
    // Channels beyond the end of a list get scale 1 and translation 0, so without any keywords
    // each channel is the height itself.
    auto scale = [&](int c) { return c < m_pChannelScales.count ? m_pChannelScales[c] : 1.0f; };
    auto shift = [&](int c) { return c < m_pChannelTranslations.count ? m_pChannelTranslations[c] : 0.0f; };
    // Per channel: scaled value plus translation, when each is positive.
    auto channel = [&](int c, int v, float full) {
        // Scale 0.5 and translation 0.25 turn height 200 into 100 + 63 = 163 when full is 255. The
        // sum is not clamped: the callers mask it, so 300 becomes 44 in a byte.
        int sum = 0;
        if (scale(c) > 0.0f)
            sum += ToInt(scale(c) * static_cast<float>(v));
        if (shift(c) > 0.0f)
            sum += ToInt(shift(c) * full);
        return sum;
    };
    if (bpp == 4) {
        // Each channel's byte for every height, then one look-up per byte.
        unsigned char table[4][256];
        for (int c = 0; c < 4; ++c)
            for (int v = 0; v < 256; ++v)
                table[c][v] = static_cast<unsigned char>(channel(c, v, 255.0f) & 0xFF);
        for (int i = 0; i < texels; ++i) {
            const int v = heights[i];
            unsigned char* texel = out + static_cast<size_t>(i) * 4;
            texel[0] = table[0][v];
            texel[1] = table[1][v];
            texel[2] = table[2][v];
            texel[3] = table[3][v];
        }
        return out;
    }
    // Byte k: channel 2k in the low four bits, 2k + 1 in the high four.
    unsigned char table[3][16];
    // Four bits per channel leave 16 possible heights, so only the top half of the height byte
    // counts: 200 becomes 12, and with default scales both halves of the byte are 12.
    for (int k = 0; k < bpp; ++k)
        for (int v = 0; v < 16; ++v)
            table[k][v] = static_cast<unsigned char>((channel(2 * k, v, 15.0f) & 0x0F) |
                                                     ((channel(2 * k + 1, v, 15.0f) & 0x0F) << 4));
    for (int i = 0; i < texels; ++i) {
        const int v = heights[i] >> 4;
        unsigned char* texel = out + static_cast<size_t>(i) * bpp;
        for (int k = 0; k < bpp; ++k)
            texel[k] = table[k][v];
    }
    return out;
}

// Heights hold one byte per texel, whatever the texture's format.
void TextureController::Output(unsigned char* heights) {
    if (m_bDistort != 0) {
        if (unsigned char* distorted = Distort(heights)) {
            Upload(distorted);
            return;
        }
    }
    if (m_pChannels != nullptr)
        Upload(Height2Channel(heights, m_pChannels));
}

void TextureController::Upload(unsigned char* image, bool sub) {
    if (m_pTexture != nullptr && image != nullptr)
        m_pTexture->glImage(sub, image);
}
