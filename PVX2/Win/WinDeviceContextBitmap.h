#pragma once
// GDI objects behind device contexts. The only bitmap made is the default
// bitmap of each device context: it describes the desktop and holds no
// pixels; nothing draws through it.
#include <vector>

#include "PVXWinTypes.h"

class HDC_Mac;

typedef struct tagBITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;  // negative: top-down rows
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
} BITMAPINFOHEADER;
static_assert(sizeof(BITMAPINFOHEADER) == 40, "the Windows record is 40 bytes");

typedef struct tagRGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
} RGBQUAD;

// What GetObject reports of a bitmap.
typedef struct tagBITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
} BITMAP;

#define BI_RGB 0u
#define DIB_RGB_COLORS 0u

typedef void* HGDIOBJ;

class HGDIOBJ_Mac {
public:
    // 1 when the object is now selected into dc, else 0.
    virtual int SelectObject(HDC_Mac* dc) = 0;
    // 1 when the object was selected into dc and no longer is, else 0.
    virtual int UnselectObject(HDC_Mac* dc) = 0;
    // Fills out (at most size bytes); the bytes written, or the bytes needed
    // when out is null; 0 when size is too small.
    virtual int GetObjectA(int size, void* out) = 0;
    virtual int GetObjectW(int size, void* out) = 0;
    virtual ~HGDIOBJ_Mac() = default;
};

class HBITMAP_Mac : public HGDIOBJ_Mac {
public:
    // Copies the header and colourCount colours; with pixels, owns a zeroed
    // block of stride x |height| bytes.
    HBITMAP_Mac(const BITMAPINFOHEADER& header, const RGBQUAD* colours, int colourCount, bool pixels,
                bool dib);
    ~HBITMAP_Mac() override;

    // Selectable only while selected nowhere else, and only by a context
    // under construction; replaces the context's previous bitmap.
    int SelectObject(HDC_Mac* dc) override;
    int UnselectObject(HDC_Mac* dc) override;
    int GetObjectA(int size, void* out) override;
    int GetObjectW(int size, void* out) override;

    // Reference counting: 1 at construction; deleted at 0.
    int AddRef() { return ++mRefCount; }
    int Release();

    const BITMAPINFOHEADER& GetHeader() const { return mHeader; }
    int GetStride() const { return mStride; }
    int GetSelectionCount() const { return mSelectionCount; }
    bool HasPixels() const { return !mPixels.empty(); }
    DWORD GetUsage() const { return mUsage; }
    bool IsDIB() const { return mDIB; }

    // (width x bits per pixel + 7) / 8, rounded up to a multiple of 4.
    static int RowStride(LONG width, WORD bitCount);

private:
    int mRefCount = 1;
    int mSelectionCount = 0;
    DWORD mUsage = DIB_RGB_COLORS;
    BITMAPINFOHEADER mHeader;
    std::vector<RGBQUAD> mColours;
    int mStride;
    std::vector<BYTE> mPixels;
    bool mDIB;
};
