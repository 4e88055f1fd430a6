/*
 * Implements the bitmap a device context holds: a header, optional colours and optional zeroed
 * pixels. Two counts are kept apart: the reference count decides deletion, while the selection
 * count limits the bitmap to one context at a time. Selecting adds no reference, so whoever
 * selects must keep one.
 */
#include "WinDeviceContextBitmap.h"

#include <cstdlib>
#include <cstring>

#include "WinDeviceContext.h"

HBITMAP_Mac::HBITMAP_Mac(const BITMAPINFOHEADER& header, const RGBQUAD* colours, int colourCount, bool pixels,
                         bool dib)
    : mHeader(header), mStride(RowStride(header.biWidth, header.biBitCount)), mDIB(dib) {
    if (colours != nullptr && colourCount > 0)
        mColours.assign(colours, colours + colourCount);
    if (pixels)
        mPixels.assign(static_cast<size_t>(mStride) * static_cast<size_t>(std::labs(header.biHeight)), 0);
}

HBITMAP_Mac::~HBITMAP_Mac() = default;

int HBITMAP_Mac::RowStride(LONG width, WORD bitCount) {
    // Computed in long long so that width times bit count cannot overflow. A width of 3 at 24 bits
    // is 72 bits, 9 bytes, and a stride of 12.
    const long long bits = static_cast<long long>(width < 0 ? 0 : width) * bitCount;
    return static_cast<int>(((bits + 7) / 8 + 3) / 4 * 4);
}

int HBITMAP_Mac::Release() {
    const int left = --mRefCount;
    if (left == 0)
        delete this;
    return left;
}

int HBITMAP_Mac::SelectObject(HDC_Mac* dc) {
    if (dc == nullptr || mSelectionCount != 0 || !dc->IsConstructing())
        return 0;
    if (HBITMAP_Mac* previous = dc->GetSelectedBitmap())
        previous->UnselectObject(dc);
    dc->SetSelectedBitmap(this);
    ++mSelectionCount;
    return 1;
}

int HBITMAP_Mac::UnselectObject(HDC_Mac* dc) {
    if (dc == nullptr || dc->GetSelectedBitmap() != this)
        return 0;
    dc->SetSelectedBitmap(nullptr);
    --mSelectionCount;
    return 1;
}

int HBITMAP_Mac::GetObjectA(int size, void* out) {
    if (out == nullptr)
        return sizeof(BITMAP);
    if (size < static_cast<int>(sizeof(BITMAP)))
        return 0;
    BITMAP bitmap{};
    bitmap.bmWidth = mHeader.biWidth;
    bitmap.bmHeight = std::labs(mHeader.biHeight);
    bitmap.bmWidthBytes = mStride;
    bitmap.bmPlanes = mHeader.biPlanes;
    bitmap.bmBitsPixel = mHeader.biBitCount;
    // The pointer leads into this object's own storage, so it is valid only while the bitmap
    // lives.
    bitmap.bmBits = mPixels.empty() ? nullptr : mPixels.data();
    std::memcpy(out, &bitmap, sizeof(bitmap));
    return sizeof(BITMAP);
}

int HBITMAP_Mac::GetObjectW(int size, void* out) {
    return GetObjectA(size, out);
}
