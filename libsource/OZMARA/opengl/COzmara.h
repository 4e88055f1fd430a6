#pragma once
// The renderer device: the one object through which the client and the
// application shell start, reconfigure and stop the OpenGL renderer. Reached
// only through this interface, from NewCOzmara. Game thread only.
#include "PVXWinTypes.h"

class COzmara {
public:
    virtual ~COzmara() {}
    // 1 while the device runs full screen.
    virtual int FullScreen() = 0;
    // Sets the display mode and the render window's style and size, chooses
    // a pixel format, creates and makes current the GL context and starts
    // the back end. The first window is not used. 1 on success, 0 on
    // failure (the display mode is then as it was before).
    virtual int Initialize(HWND mainWindow, HWND renderWindow, unsigned width, unsigned height,
                           unsigned char bitsPerPixel, unsigned refresh, int fullScreen, int colorBits,
                           int depthBits) = 0;
    // Rounds a full-screen mode down to a listed one (written back with
    // adjust); without adjust, true only when the request itself is listed.
    virtual bool GetValidMode(unsigned* width, unsigned* height, unsigned char* bitsPerPixel,
                              unsigned* refresh, bool adjust) = 0;
    // For a host that owns the context: styles, sizes and shows the window
    // and, once per run, detects extensions. Makes no context.
    virtual int InitEditor(HWND mainWindow, HWND renderWindow, unsigned width, unsigned height,
                           unsigned char bitsPerPixel, unsigned refresh, int fullScreen) = 0;
    // Records the drawable size (g_nScreenWidth, g_nScreenHeight) and sets
    // the viewport, a zero side taken as 1. Nothing without a context.
    virtual void Reshape(int width, int height) = 0;
    virtual void RestoreDesktopDisplayMode() = 0;
    virtual void RestoreOzmaraDisplayMode() = 0;
    // Releases the context, restores the desktop mode when asked and
    // destroys the render window (g_hRenderWnd). full also clears the
    // textures and the remembered gamma.
    virtual void ShutDown(int full, int restoreDesktop) = 0;
    // The gamma of the correction pass drawn before each swap; remembered
    // unless temporary. 0 when the render window has no device context.
    virtual int ResetGammaRamp(float gamma, int temporary) = 0;
    virtual HGLRC GetGLContext() = 0;
    // Does nothing.
    virtual void MakeCurrentGLContext(HDC dc, HGLRC context) = 0;
};

// The one device, made on the first call; each call adds one use.
COzmara* NewCOzmara();
// One use less; the device goes with the last. Nothing without a device.
void DestroyCOzmara();

// The device the client published (null before its service start).
extern COzmara* g_pOzmara;
