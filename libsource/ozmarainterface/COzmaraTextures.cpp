/*
 * Turns image and text resources into the pointers, sizes and attributes the renderer asks for.
 * Each Load demands its resource, tests whether there is data to hand out and passes the result to
 * Finish, which records the holder or gives the demand back. The getters then answer from the
 * demanded resource. The header readers take only the leading raw bytes, so they need no Load
 * before them.
 */
#include "COzmaraTextures.h"

#include <cstring>

namespace {

// Builds a little-endian value byte by byte, so alignment and host byte order do not matter.
// Widening to uint32_t first keeps a high top byte from being shifted into the sign of an int.
// Bytes 0, 1, 0, 0 give 256.
int Get32(const unsigned char* p) {
    return static_cast<int>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                            static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

// Copying avoids an unaligned read through a float pointer. Unlike Get32, it takes the bytes in
// host order.
float GetFloat(const unsigned char* p) {
    float f = 0.0f;
    std::memcpy(&f, p, sizeof f);
    return f;
}

// Bytes per pixel from the TPC encoding bits; unchanged when none is set.
void TpcBytesPerPixel(unsigned char encoding, char* bytesPerPixel) {
    // The lowest of the three bits wins: an encoding of 6 gives 3, not 4.
    if (encoding & 1)
        *bytesPerPixel = 1;
    else if (encoding & 2)
        *bytesPerPixel = 3;
    else if (encoding & 4)
        *bytesPerPixel = 4;
}

// The compressed chain: the first level, each further level's blocks, six
// times for a cube map (height six times the width).
uint64_t CompressedChain(uint32_t dataSize, int width, int height, int bytesPerPixel, int mipCount) {
    // The width test keeps the division from dividing by zero. A 64 by 384 image counts as a cube
    // map, and each face is then 64 by 64.
    const bool cube = width != 0 && height / width == 6;
    uint64_t s = dataSize;
    int w = width, h = cube ? height / 6 : height;
    for (int level = 1; level < mipCount; ++level) {
        w /= 2;
        h /= 2;
        // Sides are rounded up to whole 4 by 4 blocks of 8 or 16 bytes. An 8 by 8 image with
        // bytesPerPixel 3, dataSize 32 and 4 levels adds 8 for each of the 4, 2 and 1 pixel
        // levels, 56 in all.
        s += static_cast<uint64_t>((w + 3) / 4) * (bytesPerPixel == 3 ? 8 : 16) * ((h + 3) / 4);
    }
    // dataSize covers the first level of one face, so the multiplication by six comes after the
    // levels are summed.
    return cube ? s * 6 : s;
}

}  // namespace

// ---- TGA

int COzmaraTexture::Load() {
    if (!DemandData())
        return 0;
    int w = 0, h = 0, bits = 0;
    // The order of the tests matters: bits has its value only once GetTGAAttrib has succeeded.
    const bool usable = m_pRes->GetTGAAttrib(w, h, bits) != 0 && (bits == 8 || bits == 24 || bits == 32) &&
                        m_pRes->GetTGADataPtr() != nullptr;
    // When usable is false, Finish ignores the pointer and releases the demand that DemandData
    // took.
    return Finish(usable, m_pRes->GetTGADataPtr());
}

// The outputs are written only on success; a return of 0 leaves the caller's values as they were.
int COzmaraTexture::GetTextureAttrib(unsigned* width, unsigned* height, unsigned char* bitsPerPixel) {
    int w = 0, h = 0, bits = 0;
    if (!Demanded() || m_pRes->GetTGAAttrib(w, h, bits) == 0)
        return 0;
    *width = static_cast<unsigned>(w);
    *height = static_cast<unsigned>(h);
    *bitsPerPixel = static_cast<unsigned char>(bits);
    return 1;
}

void* COzmaraTexture::GetTextureDataPtr() {
    // Demanded reads the count of the shared resource object, so this also answers while only
    // another holder has demanded it.
    return Demanded() ? m_pRes->GetTGADataPtr() : nullptr;
}

unsigned COzmaraTexture::GetTextureDataSize() {
    return Demanded() ? m_pRes->GetTGASize() : 0;
}

// Width and height are little-endian 16-bit values at offsets 12 and 14. A depth byte of 24 gives
// 3 bytes per pixel. Depths that Load would refuse are still reported here.
int COzmaraTexture::ReadTextureHeader(int* width, int* height, int* bytesPerPixel) {
    unsigned char header[18] = {};
    if (!ReadHeader(sizeof header, header))
        return 0;
    *width = header[12] | header[13] << 8;
    *height = header[14] | header[15] << 8;
    *bytesPerPixel = header[16] / 8;
    return 1;
}

// ---- TPC

int COzmaraProcessedTexture::Load() {
    if (!DemandData())
        return 0;
    int w = 0, h = 0, encoding = 0, mips = 0;
    uint32_t dataSize = 0, computed = 0, txi = 0;
    float alpha = 0.0f;
    // After the call, encoding holds bytes per pixel. It starts at 0, so a value the resource
    // leaves unset is refused.
    const bool usable = m_pRes->GetTPCAttrib(w, h, encoding, dataSize, computed, txi, alpha, mips) != 0 &&
                        (encoding == 1 || encoding == 3 || encoding == 4) && m_pRes->GetTPCDataPtr() != nullptr;
    return Finish(usable, m_pRes->GetTPCDataPtr());
}

int COzmaraProcessedTexture::GetProcessedTextureAttrib(int* width, int* height, char* bytesPerPixel,
                                                       int* compressedSize, int* uncompressedSize, int* txiSize,
                                                       float* alphaMean, char* mipCount) {
    // The caller's bytesPerPixel is read here as the starting value, so it must be initialised.
    // Width, height and alphaMean are passed straight to the resource and may change even when the
    // call fails; the other outputs do not.
    int encoding = *bytesPerPixel, mips = 0;
    uint32_t dataSize = 0, computed = 0, txi = 0;
    if (!Demanded() || m_pRes->GetTPCAttrib(*width, *height, encoding, dataSize, computed, txi, *alphaMean, mips) == 0)
        return 0;
    *bytesPerPixel = static_cast<char>(encoding);
    *compressedSize = static_cast<int>(dataSize);
    *uncompressedSize = static_cast<int>(computed);
    *txiSize = static_cast<int>(txi);
    *mipCount = static_cast<char>(mips);
    return 1;
}

const unsigned char* COzmaraProcessedTexture::GetProcessedTextureDataPtr() {
    return Demanded() ? m_pRes->GetTPCDataPtr() : nullptr;
}

unsigned COzmaraProcessedTexture::GetProcessedTextureDataSize() {
    return Demanded() ? m_pRes->GetTPCSize() : 0;
}

const unsigned char* COzmaraProcessedTexture::GetProcessedTextureTXIPtr() {
    return Demanded() ? m_pRes->GetTPCTXIPtr() : nullptr;
}

unsigned COzmaraProcessedTexture::GetProcessedTextureTXISize() {
    return Demanded() ? m_pRes->GetTPCTXISize() : 0;
}

unsigned COzmaraProcessedTexture::GetTextureSize() {
    int w = 0, h = 0, encoding = 4, mips = 0;
    uint32_t dataSize = 0, computed = 0, txi = 0;
    float alpha = 0.0f;
    if (!Demanded() || m_pRes->GetTPCAttrib(w, h, encoding, dataSize, computed, txi, alpha, mips) == 0)
        return 0;
    // A dataSize of 0 marks an uncompressed image, whose size the resource has already worked out.
    if (dataSize == 0)
        return computed;
    const uint64_t chain = CompressedChain(dataSize, w, h, encoding, mips);
    // The 64-bit sum lets a chain too large for the return type be reported as 0 instead of
    // wrapping to a small size.
    return chain > 0xFFFFFFFFull ? 0 : static_cast<unsigned>(chain);
}

int COzmaraProcessedTexture::ReadProcessedTextureHeader(int* width, int* height, char* bytesPerPixel,
                                                        int* compressedSize, int* uncompressedSize, float* alphaMean,
                                                        char* mipCount) {
    unsigned char header[128] = {};
    if (!ReadHeader(sizeof header, header))
        return 0;
    *width = header[8] | header[9] << 8;
    *height = header[10] | header[11] << 8;
    *alphaMean = GetFloat(header + 4);
    *mipCount = static_cast<char>(header[13]);
    // With no encoding bit set, the caller's own bytesPerPixel stays and feeds the size loop
    // below, so it must be initialised.
    TpcBytesPerPixel(header[12], bytesPerPixel);
    *compressedSize = Get32(header);
    *uncompressedSize = 0;
    // Only an uncompressed image gets a computed size; a compressed one reports 0 for it.
    if (*compressedSize == 0) {
        // Summed in 64 bits so that a total beyond the range of int becomes 0.
        uint64_t total = 0;
        int w = *width, h = *height;
        for (int level = 0; level < header[13]; ++level) {
            // A 4 by 4 image with 4 bytes per pixel and 3 levels adds 64, 16 and 4, which makes
            // 84. The cast stops a negative char from turning into a huge factor.
            total += static_cast<uint64_t>(w) * static_cast<uint64_t>(h) * static_cast<unsigned char>(*bytesPerPixel);
            w /= 2;
            h /= 2;
        }
        *uncompressedSize = total > 0x7FFFFFFF ? 0 : static_cast<int>(total);
    }
    return 1;
}

// ---- compressed container

int COzmaraCompressedTexture::Load() {
    if (!DemandData())
        return 0;
    return Finish(m_pRes->GetDDSDataPtr() != nullptr, m_pRes->GetDDSDataPtr());
}

int COzmaraCompressedTexture::GetCompressedTextureAttrib(unsigned* width, unsigned* height,
                                                         unsigned char* bytesPerPixel, unsigned* firstLevelSize,
                                                         float* alphaMean) {
    return Demanded() ? m_pRes->GetDDSAttrib(width, height, bytesPerPixel, firstLevelSize, alphaMean) : 0;
}

const unsigned char* COzmaraCompressedTexture::GetCompressedTextureDataPtr() {
    return Demanded() ? m_pRes->GetDDSDataPtr() : nullptr;
}

int COzmaraCompressedTexture::ReadTextureHeader(int* width, int* height, int* bytesPerPixel, int* firstLevelSize,
                                                float* alphaMean) {
    // The fields are width, height, one byte of bytes per pixel, three bytes passed over, first
    // level size and mean alpha.
    unsigned char header[20] = {};
    if (!ReadHeader(sizeof header, header))
        return 0;
    *width = Get32(header);
    *height = Get32(header + 4);
    *bytesPerPixel = header[8];
    *firstLevelSize = Get32(header + 12);
    *alphaMean = GetFloat(header + 16);
    return 1;
}

// ---- 16-bit image

int COzmara16BitTexture::Load() {
    if (!DemandData())
        return 0;
    return Finish(m_pRes->Get4PCDataPtr() != nullptr, m_pRes->Get4PCDataPtr());
}

int COzmara16BitTexture::GetTextureAttrib(unsigned* width, unsigned* height, float* alphaMean, int* format) {
    return Demanded() ? m_pRes->Get4PCAttrib(width, height, alphaMean, format) : 0;
}

const unsigned char* COzmara16BitTexture::GetTextureDataPtr() {
    return Demanded() ? m_pRes->Get4PCDataPtr() : nullptr;
}

int COzmara16BitTexture::ReadTextureHeader(int* width, int* height, float* alphaMean, int* format) {
    // Four fields of 4 bytes fill the header; no output is written when the read fails.
    unsigned char header[16] = {};
    if (!ReadHeader(sizeof header, header))
        return 0;
    *width = Get32(header);
    *height = Get32(header + 4);
    *alphaMean = GetFloat(header + 8);
    *format = Get32(header + 12);
    return 1;
}

// ---- layered image

int COzmaraLayeredTexture::Load() {
    if (!DemandData())
        return 0;
    return Finish(m_pRes->GetPLTDataPtr() != nullptr, m_pRes->GetPLTDataPtr());
}

int COzmaraLayeredTexture::GetTextureAttrib(unsigned* width, unsigned* height, unsigned* third) {
    return Demanded() ? m_pRes->GetPLTAttrib(width, height, third) : 0;
}

const unsigned char* COzmaraLayeredTexture::GetTextureDataPtr() {
    return Demanded() ? m_pRes->GetPLTDataPtr() : nullptr;
}

// ---- text

int COzmaraTXI::Load() {
    if (!DemandData())
        return 0;
    // Text has no format test, but a null pointer still fails because Finish checks the key as
    // well.
    return Finish(true, m_pRes->GetData());
}

const char* COzmaraTXI::GetTXIDataPtr() {
    return Demanded() ? m_pRes->GetTXIDataPtr() : nullptr;
}

unsigned COzmaraTXI::GetTXIDataSize() {
    return Demanded() ? m_pRes->GetTXISize() : 0;
}

int COzmaraVisibility::Load() {
    if (!DemandData())
        return 0;
    // As with COzmaraTXI, only a null data pointer makes Finish release the demand and return 0.
    return Finish(true, m_pRes->GetData());
}

const char* COzmaraVisibility::GetVisibilityDataPtr() {
    return Demanded() ? m_pRes->GetVISDataPtr() : nullptr;
}

unsigned COzmaraVisibility::GetVisibilityDataSize() {
    return Demanded() ? m_pRes->GetVISSize() : 0;
}
