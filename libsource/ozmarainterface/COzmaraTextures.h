#pragma once
// The holders of the image and text resources the renderer reads: each
// demands its resource on Load, checks what the format allows and records
// itself for the data it hands out (COzmaraResHolder). Getters answer while
// the resource is demanded, else 0 or null.
#include "COzmaraResHolder.h"
#include "CRes4PC.h"
#include "CResDDS.h"
#include "CResPLT.h"
#include "CResTGA.h"
#include "CResTPC.h"
#include "CResTXI.h"

// A TGA image (8, 24 or 32 bits a pixel) handed out as its decoded pixels.
class COzmaraTexture : public COzmaraResHolder<CResTGA, 3> {
public:
    using COzmaraResHolder::COzmaraResHolder;
    int Load();
    int GetTextureAttrib(unsigned* width, unsigned* height, unsigned char* bitsPerPixel);
    void* GetTextureDataPtr();
    unsigned GetTextureDataSize();
    // The 18 header bytes only; bytes per pixel = bits / 8.
    int ReadTextureHeader(int* width, int* height, int* bytesPerPixel);
};

// A TPC image handed out from its first mip level (data + 128).
class COzmaraProcessedTexture : public COzmaraResHolder<CResTPC, 3007> {
public:
    using COzmaraResHolder::COzmaraResHolder;
    int Load();
    int GetProcessedTextureAttrib(int* width, int* height, char* bytesPerPixel, int* compressedSize,
                                  int* uncompressedSize, int* txiSize, float* alphaMean, char* mipCount);
    const unsigned char* GetProcessedTextureDataPtr();
    // The first level's size when compressed, else the uncompressed chain.
    unsigned GetProcessedTextureDataSize();
    const unsigned char* GetProcessedTextureTXIPtr();
    unsigned GetProcessedTextureTXISize();
    // The whole image chain (six faces for a cube map).
    unsigned GetTextureSize();
    // The 128 header bytes only.
    int ReadProcessedTextureHeader(int* width, int* height, char* bytesPerPixel, int* compressedSize,
                                   int* uncompressedSize, float* alphaMean, char* mipCount);
};

class COzmaraCompressedTexture : public COzmaraResHolder<CResDDS, 2033> {
public:
    using COzmaraResHolder::COzmaraResHolder;
    int Load();
    int GetCompressedTextureAttrib(unsigned* width, unsigned* height, unsigned char* bytesPerPixel,
                                   unsigned* firstLevelSize, float* alphaMean);
    const unsigned char* GetCompressedTextureDataPtr();
    int ReadTextureHeader(int* width, int* height, int* bytesPerPixel, int* firstLevelSize, float* alphaMean);
};

class COzmara16BitTexture : public COzmaraResHolder<CRes4PC, 2059> {
public:
    using COzmaraResHolder::COzmaraResHolder;
    int Load();
    int GetTextureAttrib(unsigned* width, unsigned* height, float* alphaMean, int* format);
    const unsigned char* GetTextureDataPtr();
    int ReadTextureHeader(int* width, int* height, float* alphaMean, int* format);
};

class COzmaraLayeredTexture : public COzmaraResHolder<CResPLT, 6> {
public:
    using COzmaraResHolder::COzmaraResHolder;
    int Load();
    int GetTextureAttrib(unsigned* width, unsigned* height, unsigned* third);
    const unsigned char* GetTextureDataPtr();
};

class COzmaraTXI : public COzmaraResHolder<CResTXI, 2022> {
public:
    using COzmaraResHolder::COzmaraResHolder;
    int Load();
    const char* GetTXIDataPtr();
    unsigned GetTXIDataSize();
};

class COzmaraVisibility : public COzmaraResHolder<CResVIS, 3001> {
public:
    using COzmaraResHolder::COzmaraResHolder;
    int Load();
    const char* GetVisibilityDataPtr();
    unsigned GetVisibilityDataSize();
};
