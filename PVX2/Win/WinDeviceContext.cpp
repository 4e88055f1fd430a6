/*
 * Implements reference-counted device contexts and the pixel-format calls that work on them. GetDC
 * finds or makes a context and adds a reference, which ReleaseDC drops again; the window, or the
 * process for the screen context, holds one more of its own. ChoosePixelFormat appends to the
 * context's list, SetPixelFormat selects by number and DescribePixelFormat copies an entry back.
 * SwapBuffers goes from the context to its window and on to the SDL window. The counts and lists
 * have no lock.
 */
#include "WinDeviceContext.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>

#include "HWND_Mac.h"
#include "PVXSDLBackBuffer.h"
#include "WinWindows.h"

namespace {

// Made on first use and kept for the run.
HDC_Mac* sTheScreenDC = nullptr;

// A desktop of 1920 by 1080 gives a width of 1920 and a height of -1080, the minus sign meaning
// top-down rows. No pixel block is allocated.
HBITMAP_Mac* MakeDefaultBitmap() {
    SDL_Rect desktop{0, 0, 0, 0};
    PVXGetDesktopBounds(&desktop);
    BITMAPINFOHEADER header{};
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = desktop.w;
    header.biHeight = -desktop.h;
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    return new HBITMAP_Mac(header, nullptr, 0, false, true);
}

}  // namespace

HDC_Mac::HDC_Mac(HWND_Mac* window) : mWindow(window) {
    HBITMAP_Mac* bitmap = MakeDefaultBitmap();
    if (!bitmap->SelectObject(this))
        bitmap->Release();
    // SelectObject accepts a bitmap only while this flag is true, so it is cleared after the
    // default bitmap is in.
    mConstructing = false;
}

HDC_Mac::DeleteHook HDC_Mac::sDeleteHook = nullptr;

HDC_Mac::~HDC_Mac() {
    if (sDeleteHook != nullptr)
        sDeleteHook(ToHDC());
    if (HBITMAP_Mac* bitmap = mSelectedBitmap) {
        // Unselecting comes first because Release may delete the bitmap. The reference dropped is
        // the one from its construction, which the context took over.
        bitmap->UnselectObject(this);
        bitmap->Release();
    }
}

int HDC_Mac::Release() {
    const int left = --mRefCount;
    if (left == 0)
        delete this;
    return left;
}

void HDC_Mac::WindowDestroyed() {
    // Cleared before Release, which may delete this. If callers still hold references, the context
    // lives on without a window.
    mWindow = nullptr;
    Release();
}

int HDC_Mac::AddPixelFormat(const PIXELFORMATDESCRIPTOR& format) {
    mFormats.push_back(format);
    return static_cast<int>(mFormats.size());
}

const PIXELFORMATDESCRIPTOR* HDC_Mac::GetFormat(int n) const {
    // With two formats stored, 1 and 2 give entries 0 and 1; 0, 3 and negative numbers give null.
    return n >= 1 && n <= GetPixelFormatCount() ? &mFormats[static_cast<size_t>(n) - 1] : nullptr;
}

HDC GetDC(HWND window) {
    if (HWND_Mac::IsValid(window)) {
        HDC_Mac* dc = HDC_Mac::FromHDC(window->GetDC());
        if (dc == nullptr) {
            dc = new HDC_Mac(window);  // the window's reference
            window->SetDC(dc->ToHDC());
        }
        // After a window's first GetDC the count is 2: the window's reference and the caller's.
        dc->AddRef();
        return dc->ToHDC();
    }
    if (sTheScreenDC == nullptr)
        sTheScreenDC = new HDC_Mac(nullptr);  // the process's reference
    sTheScreenDC->AddRef();
    return sTheScreenDC->ToHDC();
}

int ReleaseDC(HWND, HDC dc) {
    if (dc == nullptr)
        return 0;
    HDC_Mac::FromHDC(dc)->Release();
    return 1;
}

void ReleaseWindowDC(HWND window) {
    if (window == nullptr || window->GetDC() == nullptr)
        return;
    HDC_Mac* dc = HDC_Mac::FromHDC(window->GetDC());
    // The window lets go of the handle before the context can be deleted, so it never keeps a
    // dangling one.
    window->SetDC(nullptr);
    dc->WindowDestroyed();
}

HGDIOBJ GetStockObject(int) {
    return nullptr;
}

int ChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* format) {
    if (dc == nullptr || format == nullptr)
        return 0;
    return HDC_Mac::FromHDC(dc)->AddPixelFormat(*format);
}

BOOL SetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR*) {
    if (dc == nullptr)
        return 0;
    HDC_Mac* context = HDC_Mac::FromHDC(dc);
    // Negative numbers name the OpenGL binding's own formats (kept by that
    // layer), so only 0 and numbers past the stored descriptors are refused.
    if (format >= 0 && context->GetFormat(format) == nullptr)
        return 0;
    context->SelectFormat(format);
    return 1;
}

int GetPixelFormat(HDC dc) {
    return dc != nullptr ? HDC_Mac::FromHDC(dc)->GetSelectedFormat() : 0;
}

int DescribePixelFormat(HDC dc, int format, UINT size, LPPIXELFORMATDESCRIPTOR out) {
    if (dc == nullptr)
        return 0;
    const HDC_Mac* context = HDC_Mac::FromHDC(dc);
    const PIXELFORMATDESCRIPTOR* stored = context->GetFormat(format);
    if (stored == nullptr)
        return 0;
    if (out != nullptr) {
        std::memcpy(out, stored, std::min<size_t>(size, sizeof(PIXELFORMATDESCRIPTOR)));
        // Only when the caller's buffer holds the size field.
        if (size >= sizeof(out->nSize))
            out->nSize = static_cast<WORD>(size);
    }
    return context->GetPixelFormatCount();
}

BOOL SwapBuffers(HDC dc) {
    if (dc == nullptr)
        return 0;
    HWND window = HDC_Mac::FromHDC(dc)->GetWindow();
    if (!HWND_Mac::IsValid(window) || window->GetSDLWindow() == nullptr)
        return 0;
    PVX::SDL::SwapWindow(window->GetSDLWindow());
    return 1;
}
