/*
 * Implements the WGL context calls on SDL. A context handle is a pointer to a heap record of the
 * SDL context and its window, and sCurrent follows the record last made current. The renderer's
 * entry points are loaded when a context becomes current and unloaded when the current one is
 * released or deleted.
 */
#include "OzmWGL.h"

#include <SDL2/SDL.h>

#include "HWND_Mac.h"
#include "OzmGL.h"
#include "PVXSDL.h"
#include "PVXSDLBackBuffer.h"
#include "WinDeviceContext.h"

namespace {

// What a context handle points to.
struct OzmGlContext {
    SDL_GLContext context;
    HWND window;
};

OzmGlContext* sCurrent = nullptr;

// Null for a missing device context, an invalid window or one without an SDL window, so callers
// need just one test.
HWND WindowOf(HDC dc) {
    if (dc == nullptr)
        return nullptr;
    HWND window = HDC_Mac::FromHDC(dc)->GetWindow();
    if (!HWND_Mac::IsValid(window) || window->GetSDLWindow() == nullptr)
        return nullptr;
    return window;
}

void* GetProc(const char* name) {
    return SDL_GL_GetProcAddress(name);
}

// SDL unloads the GL driver with the last OpenGL window; the driver's
// per-thread data would then be released through unloaded code when the
// game thread ends. One extra load keeps it for the run.
void HoldGlDriver() {
    static bool sHeld = false;
    // Set only on success, so a failed load is tried again at the next context creation.
    if (!sHeld && SDL_GL_LoadLibrary(nullptr) == 0)
        sHeld = true;
}

}  // namespace

HGLRC wglCreateContext(HDC dc) {
    HWND window = WindowOf(dc);
    if (window == nullptr)
        return nullptr;
    HoldGlDriver();
    SDL_GLContext context = PVX::SDL::CreateGlContext(window->GetSDLWindow(), 24, 8, 0, false);
    if (context == nullptr)
        return nullptr;
    OzmGlContext* record = new OzmGlContext{context, window};
    sCurrent = record;
    OzmGlLoad(GetProc);
    window->UpdateGlBackBufferSize();
    return reinterpret_cast<HGLRC>(record);
}

BOOL wglMakeCurrent(HDC dc, HGLRC context) {
    OzmGlContext* record = reinterpret_cast<OzmGlContext*>(context);
    if (record == nullptr) {
        SDL_GL_MakeCurrent(nullptr, nullptr);
        sCurrent = nullptr;
        OzmGlUnload();
        return 1;
    }
    HWND window = WindowOf(dc);
    // SDL returns 0 for success. On failure sCurrent and the loaded entry points stay as they
    // were.
    if (window == nullptr || SDL_GL_MakeCurrent(window->GetSDLWindow(), record->context) != 0)
        return 0;
    record->window = window;
    sCurrent = record;
    OzmGlLoad(GetProc);
    window->UpdateGlBackBufferSize();
    return 1;
}

BOOL wglDeleteContext(HGLRC context) {
    OzmGlContext* record = reinterpret_cast<OzmGlContext*>(context);
    if (record == nullptr)
        return 0;
    // Forget the record before it is freed, or wglGetCurrentContext would hand out a dangling
    // handle.
    if (record == sCurrent) {
        sCurrent = nullptr;
        OzmGlUnload();
    }
    PVX::SDL::DeleteGlContext(record->context);
    delete record;
    return 1;
}

HGLRC wglGetCurrentContext() {
    return reinterpret_cast<HGLRC>(sCurrent);
}
