#pragma once
// The OpenGL renderer device: starts the render window's GL context the
// Windows way (device context, pixel format, WGL context), starts the GL
// back end on it and builds the standard vertex programs.
#include "COzmInternal.h"

class COzmInternalGL : public COzmInternal {
public:
    COzmInternalGL() = default;
    ~COzmInternalGL() override;
    COzmInternalGL(const COzmInternalGL&) = delete;
    COzmInternalGL& operator=(const COzmInternalGL&) = delete;

    int Initialize(HWND mainWindow, HWND renderWindow, unsigned width, unsigned height,
                   unsigned char bitsPerPixel, unsigned refresh, int fullScreen, int colorBits,
                   int depthBits) override;
    int InitEditor(HWND mainWindow, HWND renderWindow, unsigned width, unsigned height,
                   unsigned char bitsPerPixel, unsigned refresh, int fullScreen) override;
    void Reshape(int width, int height) override;
    void ShutDown(int full, int restoreDesktop) override;
    HGLRC GetGLContext() override { return m_hGLContext; }
    void MakeCurrentGLContext(HDC, HGLRC) override {}

    // 1 when the running context was made for a multisampled format.
    int IsMultisampled() const { return m_bMultisampled; }

private:
    void SwitchDisplayMode(unsigned width, unsigned height, unsigned char bits, unsigned refresh,
                           int fullScreen);
    void StyleWindow(HWND window, unsigned width, unsigned height);
    int ChooseMultisampledFormat(HDC dc, int colorBits, int depthBits);
    int ChoosePlainPixelFormat(HDC dc);
    HGLRC CreateContext(HDC dc, int colorBits, int depthBits);
    int FailStart(HWND window, HDC dc);
    void StartBackEnd();
    void BuildVertexPrograms();

    HGLRC m_hGLContext = nullptr;
    // The render window's device context, held while the context lives.
    HDC m_hDC = nullptr;
    int m_bMultisampled = 0;
};
