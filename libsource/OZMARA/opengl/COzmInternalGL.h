#pragma once
// The OpenGL renderer device. Starts the render window's GL context the
// Windows way (device context, pixel format, WGL-style context) and keeps
// the display-mode and gamma state. The GL render system itself comes with
// the renderer's back end; this device only makes the context the frame
// loop clears and swaps.
#include "COzmara.h"
#include "WinWindows.h"

class COzmInternalGL : public COzmara {
public:
    COzmInternalGL();
    ~COzmInternalGL() override;
    COzmInternalGL(const COzmInternalGL&) = delete;
    COzmInternalGL& operator=(const COzmInternalGL&) = delete;

    int FullScreen() override { return m_bFullScreen; }
    int Initialize(HWND mainWindow, HWND renderWindow, unsigned width, unsigned height,
                   unsigned char bitsPerPixel, unsigned refresh, int fullScreen, int colorBits,
                   int depthBits) override;
    bool GetValidMode(unsigned* width, unsigned* height, unsigned char* bitsPerPixel, unsigned* refresh,
                      bool adjust) override;
    void RestoreDesktopDisplayMode() override;
    void RestoreOzmaraDisplayMode() override;
    void ShutDown(int full, int restoreDesktop) override;
    int ResetGammaRamp(float gamma, int temporary) override;

    HGLRC GetGLContext() const { return m_hContext; }

    static COzmInternalGL* OzmaraInstance;
    static int OzmaraCount;
    static unsigned short m_nColorDepth;
    static unsigned short m_nDepthBits;

private:
    void SwitchDisplayMode(unsigned width, unsigned height, unsigned char bits, unsigned refresh,
                           int fullScreen);
    void StyleWindow(HWND window, unsigned width, unsigned height);
    int ChoosePlainPixelFormat(HDC dc);

    DEVMODEA m_sSavedMode;
    int m_bDisplayModeChanged = 0;
    int m_bFullScreen = 0;
    float m_fGamma = 1.0f;
    HGLRC m_hContext = nullptr;
    HDC m_hDC = nullptr;
};
