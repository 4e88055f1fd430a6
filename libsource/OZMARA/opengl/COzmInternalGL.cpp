#include "COzmInternalGL.h"

#include <cstring>

#include "OzmGlobals.h"
#include "OzmWGL.h"
#include "WinDeviceContext.h"
#include "WinMsgPump.h"
#include "WinMsgWndProc.h"

COzmara* g_pOzmara = nullptr;

COzmInternalGL* COzmInternalGL::OzmaraInstance = nullptr;
int COzmInternalGL::OzmaraCount = 0;
unsigned short COzmInternalGL::m_nColorDepth = 0;
unsigned short COzmInternalGL::m_nDepthBits = 0;

namespace {

const DWORD kStyleFullScreen = 0x82000000u;  // popup, clip children
const DWORD kStyleWindowed = 0x02CF0000u;    // overlapped window, clip children
const UINT kFrameChangedNoCopyBits = 0x120u;

bool SameMode(const DEVMODEA& mode, unsigned width, unsigned height, unsigned char bits, unsigned refresh) {
    return mode.dmPelsWidth == width && mode.dmPelsHeight == height && mode.dmBitsPerPel == bits &&
           mode.dmDisplayFrequency == refresh;
}

}  // namespace

COzmara* NewCOzmara() {
    if (COzmInternalGL::OzmaraInstance == nullptr)
        COzmInternalGL::OzmaraInstance = new COzmInternalGL();
    ++COzmInternalGL::OzmaraCount;
    return COzmInternalGL::OzmaraInstance;
}

void DestroyCOzmara() {
    if (COzmInternalGL::OzmaraInstance == nullptr)
        return;
    if (--COzmInternalGL::OzmaraCount > 0)
        return;
    delete COzmInternalGL::OzmaraInstance;
    COzmInternalGL::OzmaraInstance = nullptr;
    COzmInternalGL::OzmaraCount = 0;
}

COzmInternalGL::COzmInternalGL() {
    std::memset(&m_sSavedMode, 0, sizeof(m_sSavedMode));
    m_nColorDepth = 0;
}

COzmInternalGL::~COzmInternalGL() {
    ShutDown(1, 1);
}

void COzmInternalGL::SwitchDisplayMode(unsigned width, unsigned height, unsigned char bits, unsigned refresh,
                                       int fullScreen) {
    bool full = false;
    if (fullScreen) {
        DEVMODEA mode;
        for (DWORD i = 0; std::memset(&mode, 0, sizeof(mode)), EnumDisplaySettingsA(nullptr, i, &mode); ++i) {
            if (SameMode(mode, width, height, bits, refresh)) {
                m_sSavedMode = mode;
                ChangeDisplaySettingsA(&m_sSavedMode, CDS_FULLSCREEN);
                m_bDisplayModeChanged = 1;
                full = true;
                break;
            }
        }
        // An earlier full-screen start that was not shut down keeps its mode.
        if (!full && m_bDisplayModeChanged)
            full = true;
    }
    m_bFullScreen = full ? 1 : 0;
}

void COzmInternalGL::StyleWindow(HWND window, unsigned width, unsigned height) {
    const DWORD style = m_bFullScreen ? kStyleFullScreen : kStyleWindowed;
    SetWindowLongPtrA(window, GWL_STYLE, static_cast<LONG_PTR>(style));
    RECT outer{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
    AdjustWindowRect(&outer, style, 0);
    const int outerWidth = outer.right - outer.left;
    const int outerHeight = outer.bottom - outer.top;
    if (!m_bFullScreen)
        SetWindowPos(window, reinterpret_cast<HWND>(static_cast<intptr_t>(-2)), 0, 0, outerWidth, outerHeight,
                     kFrameChangedNoCopyBits);
    SendMessageA(window, WM_SIZE, 0, MAKELPARAM(outerWidth, outerHeight));
    ShowWindow_Win32(window, 1);
}

int COzmInternalGL::ChoosePlainPixelFormat(HDC dc) {
    PIXELFORMATDESCRIPTOR request;
    std::memset(&request, 0, sizeof(request));
    request.nSize = sizeof(request);
    request.nVersion = 1;
    request.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    request.iPixelType = PFD_TYPE_RGBA;
    request.cColorBits = 32;
    request.cAlphaBits = 8;
    request.cDepthBits = 24;
    request.cStencilBits = 8;
    const int format = ChoosePixelFormat(dc, &request);
    if (format == 0 || !SetPixelFormat(dc, format, &request))
        return 0;
    PIXELFORMATDESCRIPTOR chosen;
    if (DescribePixelFormat(dc, format, sizeof(chosen), &chosen) != 0) {
        m_nColorDepth = chosen.cColorBits;
        m_nDepthBits = chosen.cDepthBits;
    }
    return 1;
}

int COzmInternalGL::Initialize(HWND, HWND renderWindow, unsigned width, unsigned height,
                               unsigned char bitsPerPixel, unsigned refresh, int fullScreen, int, int) {
    SwitchDisplayMode(width, height, bitsPerPixel, refresh, fullScreen);
    StyleWindow(renderWindow, width, height);
    HDC dc = GetDC(renderWindow);
    if (dc == nullptr)
        return 0;
    m_nColorDepth = 32;
    m_nDepthBits = 24;
    if (!ChoosePlainPixelFormat(dc)) {
        ReleaseDC(renderWindow, dc);
        return 0;
    }
    HGLRC context = wglCreateContext(dc);
    if (context == nullptr) {
        ReleaseDC(renderWindow, dc);
        return 0;
    }
    if (!wglMakeCurrent(dc, context)) {
        wglDeleteContext(context);
        ReleaseDC(renderWindow, dc);
        return 0;
    }
    m_hContext = context;
    m_hDC = dc;
    gMac_ShadersNeedInit = 1;
    return 1;
}

bool COzmInternalGL::GetValidMode(unsigned* width, unsigned* height, unsigned char* bitsPerPixel,
                                  unsigned* refresh, bool adjust) {
    DEVMODEA best;
    std::memset(&best, 0, sizeof(best));
    bool found = false;
    DEVMODEA mode;
    for (DWORD i = 0; std::memset(&mode, 0, sizeof(mode)), EnumDisplaySettingsA(nullptr, i, &mode); ++i) {
        const bool fits = mode.dmPelsWidth <= *width && mode.dmPelsHeight <= *height &&
                          mode.dmBitsPerPel <= *bitsPerPixel &&
                          (*refresh == 0 || mode.dmDisplayFrequency <= *refresh);
        const bool notSmaller = mode.dmPelsWidth >= best.dmPelsWidth &&
                                mode.dmPelsHeight >= best.dmPelsHeight &&
                                mode.dmBitsPerPel >= best.dmBitsPerPel;
        if (!fits || !notSmaller)
            continue;
        const bool sameSize = mode.dmPelsWidth == best.dmPelsWidth &&
                              mode.dmPelsHeight == best.dmPelsHeight &&
                              mode.dmBitsPerPel == best.dmBitsPerPel;
        if (found && sameSize && mode.dmDisplayFrequency < best.dmDisplayFrequency)
            continue;
        best = mode;
        found = true;
    }
    if (!found)
        return false;
    if (adjust) {
        *width = best.dmPelsWidth;
        *height = best.dmPelsHeight;
        *bitsPerPixel = static_cast<unsigned char>(best.dmBitsPerPel);
        *refresh = best.dmDisplayFrequency;
        return true;
    }
    return SameMode(best, *width, *height, *bitsPerPixel, *refresh);
}

void COzmInternalGL::RestoreDesktopDisplayMode() {
    ResetGammaRamp(1.0f, 1);
    if (m_bDisplayModeChanged)
        ChangeDisplaySettingsA(nullptr, 0);
}

void COzmInternalGL::RestoreOzmaraDisplayMode() {
    ResetGammaRamp(m_fGamma, 1);
    if (m_bDisplayModeChanged)
        ChangeDisplaySettingsA(&m_sSavedMode, CDS_FULLSCREEN);
}

void COzmInternalGL::ShutDown(int full, int restoreDesktop) {
    if (m_hContext != nullptr) {
        wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(m_hContext);
        m_hContext = nullptr;
    }
    if (m_bDisplayModeChanged) {
        if (restoreDesktop)
            ChangeDisplaySettingsA(nullptr, 0);
        m_bDisplayModeChanged = 0;
        m_bFullScreen = 0;
    }
    if (full)
        ResetGammaRamp(1.0f, 0);
    // The context taken in Initialize goes with the window it belongs to.
    if (m_hDC != nullptr) {
        ReleaseDC(g_hRenderWnd, m_hDC);
        m_hDC = nullptr;
    }
    if (g_hRenderWnd != nullptr) {
        DestroyWindow(g_hRenderWnd);
        g_hRenderWnd = nullptr;
    }
}

int COzmInternalGL::ResetGammaRamp(float gamma, int temporary) {
    if (!temporary)
        m_fGamma = gamma;
    HDC dc = GetDC(g_hRenderWnd);
    if (dc == nullptr)
        return 0;
    g_fGammaExponent = gamma;
    ReleaseDC(g_hRenderWnd, dc);
    return 1;
}
