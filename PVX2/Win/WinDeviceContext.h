#pragma once
// Device contexts, so the renderer's OpenGL set-up can run the Windows way:
// get a window's context, choose and set a pixel format on it, describe the
// format back, and hand the context to the OpenGL context functions, which
// read the window and the pixel format from it. Nothing draws through a
// device context. Formats are stored as asked for; whether OpenGL can honour
// them shows only when the renderer makes its context.
//
// Threads: the game thread only. A device-context handle is the HDC_Mac's
// address.
#include <vector>

#include "PVXWinTypes.h"
#include "WinDeviceContextBitmap.h"

typedef struct tagPIXELFORMATDESCRIPTOR {
    WORD nSize;
    WORD nVersion;
    DWORD dwFlags;
    BYTE iPixelType;
    BYTE cColorBits;
    BYTE cRedBits;
    BYTE cRedShift;
    BYTE cGreenBits;
    BYTE cGreenShift;
    BYTE cBlueBits;
    BYTE cBlueShift;
    BYTE cAlphaBits;
    BYTE cAlphaShift;
    BYTE cAccumBits;
    BYTE cAccumRedBits;
    BYTE cAccumGreenBits;
    BYTE cAccumBlueBits;
    BYTE cAccumAlphaBits;
    BYTE cDepthBits;
    BYTE cStencilBits;
    BYTE cAuxBuffers;
    BYTE iLayerType;
    BYTE bReserved;
    DWORD dwLayerMask;
    DWORD dwVisibleMask;
    DWORD dwDamageMask;
} PIXELFORMATDESCRIPTOR, *LPPIXELFORMATDESCRIPTOR;
static_assert(sizeof(PIXELFORMATDESCRIPTOR) == 40, "the Windows record is 40 bytes");

#define PFD_DOUBLEBUFFER 0x00000001u
#define PFD_DRAW_TO_WINDOW 0x00000004u
#define PFD_SUPPORT_OPENGL 0x00000020u
#define PFD_TYPE_RGBA 0
#define PFD_MAIN_PLANE 0

class HDC_Mac {
public:
    // Reference count 1, no pixel format; makes and selects the default
    // bitmap. window is null for the screen context.
    explicit HDC_Mac(HWND_Mac* window);
    virtual ~HDC_Mac();
    HDC_Mac(const HDC_Mac&) = delete;
    HDC_Mac& operator=(const HDC_Mac&) = delete;

    static HDC_Mac* FromHDC(HDC dc) { return reinterpret_cast<HDC_Mac*>(dc); }
    HDC ToHDC() { return reinterpret_cast<HDC>(this); }

    int AddRef() { return ++mRefCount; }
    // One reference less; deletes the context at 0. The count left.
    int Release();

    // Null for the screen context, and once the window is gone.
    HWND_Mac* GetWindow() const { return mWindow; }
    // The window is being destroyed: forgets it and drops its reference.
    void WindowDestroyed();

    int AddPixelFormat(const PIXELFORMATDESCRIPTOR& format);
    int GetPixelFormatCount() const { return static_cast<int>(mFormats.size()); }
    // Format n (1-based), or null.
    const PIXELFORMATDESCRIPTOR* GetFormat(int n) const;
    int GetSelectedFormat() const { return mPixelFormat; }
    void SelectFormat(int n) { mPixelFormat = n; }

    // Called as any device context is deleted, so that a layer keeping data
    // per device context (the OpenGL binding's format lists) forgets it.
    typedef void (*DeleteHook)(HDC dc);
    static void SetDeleteHook(DeleteHook hook) { sDeleteHook = hook; }

    HBITMAP_Mac* GetSelectedBitmap() const { return mSelectedBitmap; }
    void SetSelectedBitmap(HBITMAP_Mac* bitmap) { mSelectedBitmap = bitmap; }
    bool IsConstructing() const { return mConstructing; }

private:
    static DeleteHook sDeleteHook;
    std::vector<PIXELFORMATDESCRIPTOR> mFormats;  // format n is entry n - 1
    int mPixelFormat = 0;
    int mRefCount = 1;
    HBITMAP_Mac* mSelectedBitmap = nullptr;
    HWND_Mac* mWindow;
    bool mConstructing = true;
};

// A registered window's context (made on first use and held by the window),
// else the screen context; either with one more reference.
HDC GetDC(HWND window);
// 0 for a null context; else one reference less, 1.
int ReleaseDC(HWND window, HDC dc);
// Called as a window is destroyed: its context forgets it and the window's
// reference is dropped.
void ReleaseWindowDC(HWND window);
// No stock objects: always null.
HGDIOBJ GetStockObject(int object);

// Appends the descriptor as it is: the new number of formats, which is the
// number of the one appended; 0 for a null context or descriptor.
int ChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* format);
// 0 for a null context, format 0 or a format past the number of formats.
// Negative formats are the OpenGL binding's (-n: its list's entry n) and
// are taken as they are.
BOOL SetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR* descriptor);
// The selected format; 0 for a null context or none.
int GetPixelFormat(HDC dc);
// Copies min(size, 40) bytes of format n into out and sets out's size field
// to size (when it fits). The number of formats; 0 for a null context or a
// format outside 1 to the number of formats. A null out copies nothing.
int DescribePixelFormat(HDC dc, int format, UINT size, LPPIXELFORMATDESCRIPTOR out);

// Presents the frame of the context's window (the window's OpenGL buffers,
// scaled from the logical size where it differs). 0 without a live window
// with an SDL window.
BOOL SwapBuffers(HDC dc);
