/*
 * Starts, resizes and shuts down the GL device on a render window. Initialize picks the display
 * mode, styles the window, makes a context current, loads the GL entry points and then builds the
 * back end and the vertex programs, in that order because each step relies on the one before.
 * InitEditor prepares a window and programs but creates no context of its own. The vertex programs
 * live in globals that ShutDown deletes before it drops the context. The mode-changed and
 * full-screen flags carry the display state between start, failure and shutdown.
 */
#include "COzmInternalGL.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "COzmTexture.h"
#include "GLRender.h"
#include "MacWGL.h"
#include "OzmAntiAliasing.h"
#include "OzmBackEnd.h"
#include "OzmFrameTarget.h"
#include "OzmGL.h"
#include "OzmGLExt.h"
#include "OzmGlobals.h"
#include "OzmGlCheck.h"
#include "OzmGlWrap.h"
#include "OzmStillFrame.h"
#include "VertexProgram.h"
#include "WinDeviceContext.h"
#include "WinMsgPump.h"
#include "WinMsgWndProc.h"

namespace {

const DWORD kStyleFullScreen = 0x82000000u;  // popup, clip children
const DWORD kStyleWindowed = 0x02CF0000u;    // overlapped window, clip children
const DWORD kStyleEditorFullScreen = 0x80000000u;  // popup
const DWORD kStyleEditorWindowed = 0x40000000u;    // child
const UINT kFrameChangedNoCopyBits = 0x120u;
// Asks whether a mode would be accepted without switching to it.
const LONG kCdsTest = 2;

// Window positioning takes small integers in place of a handle: -1 keeps the window above all
// normal ones, -2 puts it among them.
HWND InsertAfter(int value) {
    return reinterpret_cast<HWND>(static_cast<intptr_t>(value));
}

void* GetProc(const char* name) {
    return wglGetProcAddress(name);
}

struct StandardProgram {
    VertexProgram** program;
    // Points at the text variable rather than the text, so the value is read when the program is
    // built and not when this table is initialised.
    const char* const* text;
    bool lit;
};

// The programs every start builds, in order.
const StandardProgram kStandardPrograms[] = {
    {&g_pBumpyShinySkinPass1, &szBumpyShinySkinVPARB, false},
    {&g_pBumpyShinySkinPass2, &szSkinVPARB, true},
    {&g_pBumpyShinyPass1, &szStandardVPARB, true},
    {&g_pBumpyShinyPass2, &szStandardFogVPARB, false},
    {&g_pBumpyShinyPass3, &szStandardVPARB, true},
    {&g_pBumpyShinyPass4, &szBumpyShinyVPARB, false},
    {&g_pBumpyShinyPass5, &szBumpyShinyVPARB, false},
    {&g_pSkinBumpedOutVP, &szSkinBumpedOutVPARB, false},
    {&g_pSkinBumpedOutWithTangentVP, &szSkinBumpedOutVPARB, false},
    {&g_pBumpedOutVP, &szBumpedOutVPARB, false},
};

// Holds every program global that either start path can fill, including the three-bone one that
// only InitEditor builds. A program added to a start must be added here too, or ShutDown will not
// delete it.
VertexProgram** const kProgramGlobals[] = {
    &g_pBumpyShinySkinPass1, &g_pBumpyShinySkinPass2, &g_pBumpyShinySkinPass2_3bone, &g_pBumpyShinyPass1,
    &g_pBumpyShinyPass2,     &g_pBumpyShinyPass3,     &g_pBumpyShinyPass4,          &g_pBumpyShinyPass5,
    &g_pSkinBumpedOutVP,     &g_pSkinBumpedOutWithTangentVP, &g_pBumpedOutVP,
};

}  // namespace

COzmara* g_pOzmara = nullptr;

COzmInternalGL::~COzmInternalGL() {
    // Strings and fonts go first, while a live context still exists; ShutDown then deletes that
    // context.
    untrace(nullptr);
    OzmStringsFree();
    OzmFreeFont();
    OzmDeleteAllFonts();
    ShutDown(1, 1);
}

void COzmInternalGL::SwitchDisplayMode(unsigned width, unsigned height, unsigned char bits, unsigned refresh,
                                       int fullScreen) {
    bool full = false;
    if (fullScreen) {
        // When no listed mode equals the request, refresh rate included, and no earlier switch is
        // in force, the start goes on in a window instead of failing.
        if (FindMode(width, height, bits, refresh)) {
            SwitchToSavedMode();
            m_bDisplayModeChanged = 1;
            full = true;
        } else if (m_bDisplayModeChanged) {
            // An earlier full-screen start that was not shut down keeps its
            // mode.
            full = true;
        }
    }
    m_bFullScreen = full ? 1 : 0;
}

void COzmInternalGL::StyleWindow(HWND window, unsigned width, unsigned height) {
    const DWORD style = m_bFullScreen ? kStyleFullScreen : kStyleWindowed;
    SetWindowLongPtrA(window, GWL_STYLE, static_cast<LONG_PTR>(style));
    RECT outer{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
    // Width and height are meant for the client area, so the rectangle is grown by the borders and
    // caption of the style. Its left and top can turn negative, which is why the outer size is
    // taken as a difference.
    AdjustWindowRect(&outer, style, 0);
    const int outerWidth = outer.right - outer.left;
    const int outerHeight = outer.bottom - outer.top;
    if (!m_bFullScreen)
        SetWindowPos(window, InsertAfter(-2), 0, 0, outerWidth, outerHeight, kFrameChangedNoCopyBits);
    SendMessageA(window, WM_SIZE, 0, MAKELPARAM(outerWidth, outerHeight));
    ShowWindow_Win32(window, 1);
}

int COzmInternalGL::ChooseMultisampledFormat(HDC dc, int colorBits, int depthBits) {
    OzmSetAntiAliasingMode(g_nAliasingMode);
    const int attributes[] = {WGL_DRAW_TO_WINDOW_ARB,
                              1,
                              WGL_ACCELERATION_ARB,
                              WGL_FULL_ACCELERATION_ARB,
                              WGL_COLOR_BITS_ARB,
                              colorBits,
                              WGL_ALPHA_BITS_ARB,
                              8,
                              WGL_DEPTH_BITS_ARB,
                              std::min(depthBits, 24),
                              WGL_DOUBLE_BUFFER_ARB,
                              1,
                              WGL_SAMPLE_BUFFERS_ARB,
                              1,
                              WGL_SAMPLES_ARB,
                              g_nAliasingMode,
                              WGL_STENCIL_BITS_ARB,
                              8,
                              0,
                              0};
    int format = 0;
    UINT count = 0;
    // The call can succeed and still report no matching format, so the count is checked as well. A
    // return of 0 sends CreateContext on to the plain format.
    if (!wglChoosePixelFormatARB(dc, attributes, nullptr, 1, &format, &count) || count < 1 ||
        !SetPixelFormat(dc, format, nullptr))
        return 0;
    m_nColorDepth = static_cast<unsigned short>(colorBits);
    m_nDepthBits = 24;
    return 1;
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
    // Replaces the 32 and 24 that Initialize set beforehand with what the chosen format really
    // has. If the description fails, those defaults stay.
    if (DescribePixelFormat(dc, format, sizeof(chosen), &chosen) != 0) {
        m_nColorDepth = chosen.cColorBits;
        m_nDepthBits = chosen.cDepthBits;
    }
    return 1;
}

// The multisampled format when anti-aliasing is asked for, else the plain
// one. The emulated format choice accepts any sample count, so a count the
// driver cannot make shows only here: the context is then made once more
// on the plain format, without multisampling.
HGLRC COzmInternalGL::CreateContext(HDC dc, int colorBits, int depthBits) {
    // Ends as 0 only when anti-aliasing was asked for but the multisampled format or its context
    // could not be had. Initialize tests it together with the mode before it enables
    // multisampling.
    m_bMultisampled = 0;
    if (g_nAliasingMode != 0 && ChooseMultisampledFormat(dc, colorBits, depthBits)) {
        m_bMultisampled = 1;
        if (HGLRC context = wglCreateContext(dc))
            return context;
        m_bMultisampled = 0;
    }
    if (!ChoosePlainPixelFormat(dc))
        return nullptr;
    // Without anti-aliasing the multisampling state follows the mode alone.
    if (g_nAliasingMode == 0)
        m_bMultisampled = 1;
    return wglCreateContext(dc);
}

// A failed start releases the device context and gives the desktop its
// mode back: the device does not run on a switched display.
int COzmInternalGL::FailStart(HWND window, HDC dc) {
    if (dc != nullptr)
        ReleaseDC(window, dc);
    // Clearing the flags along with the restore keeps a later ShutDown from restoring the desktop
    // a second time. The return is 0 so that Initialize can pass it straight on as its own result.
    if (m_bDisplayModeChanged) {
        RestoreDesktop();
        m_bDisplayModeChanged = 0;
        m_bFullScreen = 0;
    }
    return 0;
}

void COzmInternalGL::StartBackEnd() {
    // Extensions are set up before the availability test, whose answer also decides whether
    // BuildVertexPrograms does anything.
    OzmInitExtensions();
    if (OzmVertexProgramsAvailable())
        TrackMatrices();
    GLRender::InitRenderSystem();
    OzmTextureRefreshAll();
    GLRender::InitializeImageSpaceSoftShadows();
    GLRender::InitializeFrameBufferModifications();
}

void COzmInternalGL::BuildVertexPrograms() {
    if (!OzmVertexProgramsAvailable())
        return;
    OzmGlEnable(enableTranslationTable[OZM_VERTEX_PROGRAM]);
    for (const StandardProgram& standard : kStandardPrograms) {
        // Without ARB programs all ten entries are built from the same standard text. A text that
        // is null, as the two freed by ShutDown are, becomes an empty string.
        const char* text = usearbvertexprograms ? *standard.text : cStandardVP;
        *standard.program = new VertexProgram(text != nullptr ? text : "");
        (*standard.program)->Enable(nullptr, standard.lit);
    }
    OzmGlDisable(enableTranslationTable[OZM_VERTEX_PROGRAM]);
}

int COzmInternalGL::Initialize(HWND, HWND renderWindow, unsigned width, unsigned height,
                               unsigned char bitsPerPixel, unsigned refresh, int fullScreen, int colorBits,
                               int depthBits) {
    m_nHeadLightEnabled = -1;
    // The mode is settled before the window is styled, because StyleWindow chooses style and
    // placement from m_bFullScreen.
    SwitchDisplayMode(width, height, bitsPerPixel, refresh, fullScreen);
    StyleWindow(renderWindow, width, height);
    HDC dc = GetDC(renderWindow);
    if (dc == nullptr)
        return FailStart(renderWindow, nullptr);
    m_nColorDepth = 32;
    m_nDepthBits = 24;
    HGLRC context = CreateContext(dc, colorBits, depthBits);
    if (context == nullptr)
        return FailStart(renderWindow, dc);
    if (!wglMakeCurrent(dc, context)) {
        // The context is not yet in m_hGLContext, so ShutDown would never see it; it has to be
        // deleted here.
        wglDeleteContext(context);
        return FailStart(renderWindow, dc);
    }
    m_hGLContext = context;
    m_hDC = dc;
    // The checking mode watches the context's calls from its first.
    OzmGlCheck::Start();
    // Entry points are looked up through wglGetProcAddress, which needs a current context, so this
    // cannot move above wglMakeCurrent.
    OzmGlLoad(GetProc);
    OzmStillFrame::Install();
    OzmGlWrap::Loaded();
    StartBackEnd();
    BuildVertexPrograms();
    if (g_nAliasingMode > 0 && m_bMultisampled)
        OzmGlEnable(enableTranslationTable[OZM_MULTISAMPLE]);
    else if (g_nOldAliasingMode > 0)
        OzmGlDisable(enableTranslationTable[OZM_MULTISAMPLE]);
    // Fails where the display offers no swap control (as under Xvfb); the
    // swaps then simply do not wait.
    wglSwapIntervalEXT(GLRender::cm_bVSync ? 1 : 0);
    // The context shares nothing with an earlier one, so shader objects made before do not exist
    // in it; the flags ask for them to be set up again.
    gMac_ShadersNeedInit = 1;
    gMac_GammaShaderNeedsInit = 1;
    OzmFrameTarget::Forget();
    return 1;
}

int COzmInternalGL::InitEditor(HWND, HWND renderWindow, unsigned width, unsigned height,
                               unsigned char bitsPerPixel, unsigned refresh, int fullScreen) {
    ShowWindow_Win32(renderWindow, 0);
    bool full = false;
    if (fullScreen) {
        if (FindMode(width, height, bitsPerPixel, refresh)) {
            // The mode is tried out first, and a refusal fails the call before the display has
            // been touched.
            if (DisplayModes().Change(&m_sSavedMode, kCdsTest) != 0)
                return 0;
            SwitchToSavedMode();
            m_bDisplayModeChanged = 1;
            full = true;
        } else if (m_bDisplayModeChanged) {
            full = true;
        } else {
            // Unlike Initialize, a full-screen request without a matching mode fails here instead
            // of falling back to a window. The window hidden at the top is shown again first.
            ShowWindow_Win32(renderWindow, 1);
            return 0;
        }
    }
    m_bFullScreen = full ? 1 : 0;
    HDC dc = GetDC(renderWindow);
    // Only checks that the window can supply a device context; it is given back at once and none
    // is kept.
    if (dc == nullptr)
        return 0;
    ReleaseDC(renderWindow, dc);
    const DWORD style = full ? kStyleEditorFullScreen : kStyleEditorWindowed;
    SetWindowLongPtrA(renderWindow, GWL_STYLE, static_cast<LONG_PTR>(style));
    RECT outer{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
    AdjustWindowRect(&outer, style, 0);
    SetWindowPos(renderWindow, InsertAfter(full ? -1 : -2), 0, 0, outer.right - outer.left,
                 outer.bottom - outer.top, kFrameChangedNoCopyBits);
    // This second call decides the final size, exactly width by height without any allowance for
    // borders. The first one sets the stacking order and makes the new style take effect.
    SetWindowPos(renderWindow, nullptr, 0, 0, static_cast<int>(width), static_cast<int>(height),
                 kFrameChangedNoCopyBits);
    SendMessageA(renderWindow, WM_SIZE, 0, MAKELPARAM(width, height));
    ShowWindow_Win32(renderWindow, 1);
    // Shared by all instances: later calls restyle and resize the window but skip the extensions
    // and programs below.
    static bool sEditorStarted = false;
    if (sEditorStarted)
        return 1;
    sEditorStarted = true;
    OzmInitExtensions();
    if (OzmVertexProgramsAvailable()) {
        // Only the two texts that ShutDown frees and nulls are guarded against null here.
        g_pBumpyShinySkinPass1 = new VertexProgram(szBumpyShinySkinVPARB != nullptr ? szBumpyShinySkinVPARB : "");
        g_pBumpyShinySkinPass1->Enable(nullptr, false);
        g_pBumpyShinySkinPass2 = new VertexProgram(szSkinVPARB);
        g_pBumpyShinySkinPass2->Enable(nullptr, true);
        g_pBumpyShinySkinPass2_3bone = new VertexProgram(cSkin3BoneVP);
        g_pBumpyShinySkinPass2_3bone->Enable(nullptr, true);
        g_pBumpyShinyPass1 = new VertexProgram(szStandardVPARB);
        g_pBumpyShinyPass1->Enable(nullptr, true);
        g_pBumpyShinyPass2 = new VertexProgram(szStandardVPARB);
        g_pBumpyShinyPass2->Enable(nullptr, false);
        g_pBumpyShinyPass3 = new VertexProgram(szStandardVPARB);
        g_pBumpyShinyPass3->Enable(nullptr, true);
        g_pBumpyShinyPass4 = new VertexProgram(szBumpyShinyVPARB != nullptr ? szBumpyShinyVPARB : "");
        g_pBumpyShinyPass4->Enable(nullptr, false);
        g_pBumpyShinyPass5 = new VertexProgram(szBumpyShinyVPARB != nullptr ? szBumpyShinyVPARB : "");
        g_pBumpyShinyPass5->Enable(nullptr, false);
    }
    return 1;
}

void COzmInternalGL::Reshape(int width, int height) {
    // Without a context the call changes nothing, not even the stored size. With one, a zero is
    // stored as given but the viewport gets at least 1: Reshape(0, 600) keeps width 0 and sets a 1
    // by 600 viewport.
    if (m_hGLContext == nullptr)
        return;
    m_nWidth = width;
    m_nHeight = height;
    g_nScreenWidth = static_cast<unsigned>(width);
    g_nScreenHeight = static_cast<unsigned>(height);
    OzmGlViewport(0, 0, width != 0 ? width : 1, height != 0 ? height : 1);
}

void COzmInternalGL::ShutDown(int full, int restoreDesktop) {
    // Programs, textures and render system are torn down while the context is still current, since
    // their GL objects belong to it. Pointers are nulled as they are released, so the destructor
    // can call this again after an explicit shutdown.
    VertexProgramManager::ResetVertexPrograms();
    for (VertexProgram** program : kProgramGlobals) {
        delete *program;
        *program = nullptr;
    }
    if (full)
        OzmTextureClearAll();
    GLRender::Shutdown(full);
    // Both texts must come from malloc, as they are released with free; a null one is harmless.
    std::free(szBumpyShinyVPARB);
    szBumpyShinyVPARB = nullptr;
    std::free(szBumpyShinySkinVPARB);
    szBumpyShinySkinVPARB = nullptr;
    if (m_hGLContext != nullptr) {
        // The context is detached before it is deleted, and the entry points are dropped last.
        // With m_hGLContext null, Reshape does nothing from here on.
        wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(m_hGLContext);
        m_hGLContext = nullptr;
        OzmGlUnload();
    }
    if (m_bDisplayModeChanged) {
        // Without restoreDesktop the display stays in the switched mode, yet the flags are
        // cleared, so the restore methods no longer change the mode.
        if (restoreDesktop)
            RestoreDesktop();
        m_bDisplayModeChanged = 0;
        m_bFullScreen = 0;
    }
    if (full)
        ResetGammaRamp(1.0f, 0);
    // The device context taken in Initialize goes before its window.
    if (m_hDC != nullptr) {
        // Initialize took this from its renderWindow argument, so that must be the same window as
        // g_hRenderWnd.
        ReleaseDC(g_hRenderWnd, m_hDC);
        m_hDC = nullptr;
    }
    if (g_hRenderWnd != nullptr) {
        // The device destroys the render window itself, even when full is 0, so another start
        // needs a new window.
        DestroyWindow(g_hRenderWnd);
        g_hRenderWnd = nullptr;
    }
}
