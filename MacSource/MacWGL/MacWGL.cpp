#include "MacWGL.h"

#include <SDL2/SDL.h>

#include <map>
#include <vector>

#include "HWND_Mac.h"
#include "PVXSDL.h"
#include "PVXSDLBackBuffer.h"
#include "WinDeviceContext.h"

namespace {

// A rendering context: its SDL context and, for a p-buffer context, the SDL
// context it shares objects with.
struct MacGLContext {
    SDL_GLContext context;
    SDL_GLContext sharePartner;
};

// A p-buffer: a size and attributes with a device context of its own on the
// window it was made from. The texture and owner fields stay empty.
struct MacPBuffer {
    HDC dc;
    int width;
    int height;
    int levels;
    std::map<int, int> attributes;
};

typedef std::map<int, int> WglFormat;
typedef std::vector<WglFormat> WglFormatList;

std::map<HDC, WglFormatList>& HDCPixelFormats();

void ForgetDeviceContext(HDC dc) {
    HDCPixelFormats().erase(dc);
}

// Lives for the run: device contexts may be released during static
// destruction. A deleted device context's list goes with it, so a new one
// at the same address starts empty.
std::map<HDC, WglFormatList>& HDCPixelFormats() {
    static std::map<HDC, WglFormatList>* formats = [] {
        HDC_Mac::SetDeleteHook(ForgetDeviceContext);
        return new std::map<HDC, WglFormatList>;
    }();
    return *formats;
}

thread_local HDC pWGLCurrentHDC = nullptr;
thread_local MacGLContext* pWGLCurrentHGLRC = nullptr;

const int kFullScreenFlags = SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP;

MacGLContext* Record(HGLRC context) {
    return reinterpret_cast<MacGLContext*>(context);
}

HWND_Mac* WindowOf(HDC dc) {
    if (dc == nullptr)
        return nullptr;
    HWND_Mac* window = HDC_Mac::FromHDC(dc)->GetWindow();
    return HWND_Mac::IsValid(window) ? window : nullptr;
}

SDL_Window* SDLWindowOf(HDC dc) {
    HWND_Mac* window = WindowOf(dc);
    return window != nullptr ? window->GetSDLWindow() : nullptr;
}

// Attribute pairs up to a 0 attribute; a repeated attribute keeps its last
// value. A null list reads as empty.
WglFormat ReadAttributes(const int* attributes) {
    WglFormat read;
    if (attributes == nullptr)
        return read;
    for (const int* pair = attributes; pair[0] != 0; pair += 2)
        read[pair[0]] = pair[1];
    return read;
}

int Value(const WglFormat& format, int attribute) {
    auto found = format.find(attribute);
    return found != format.end() ? found->second : 0;
}

void AddPBufferFormats(WglFormatList& list) {
    if (!list.empty())
        return;
    list.push_back({{WGL_DRAW_TO_PBUFFER_ARB, 1},
                    {WGL_BIND_TO_TEXTURE_RGBA_ARB, 1},
                    {WGL_COLOR_BITS_ARB, 32},
                    {WGL_RED_BITS_ARB, 8},
                    {WGL_GREEN_BITS_ARB, 8},
                    {WGL_BLUE_BITS_ARB, 8},
                    {WGL_ALPHA_BITS_ARB, 8}});
    list.push_back({{WGL_DRAW_TO_PBUFFER_ARB, 1},
                    {WGL_BIND_TO_TEXTURE_DEPTH_NV, 1},
                    {WGL_DEPTH_BITS_ARB, 24},
                    {WGL_STENCIL_BITS_ARB, 8}});
}

// SDL makes every new context current; this puts the thread's WGL binding
// back.
void ReapplyBinding() {
    if (pWGLCurrentHGLRC != nullptr)
        SDL_GL_MakeCurrent(SDLWindowOf(pWGLCurrentHDC), pWGLCurrentHGLRC->context);
    else
        SDL_GL_MakeCurrent(nullptr, nullptr);
}

// SDL unloads the GL driver with the last OpenGL window; the driver's
// per-thread data would then be released through unloaded code when the
// game thread ends. One extra load keeps it for the run.
void HoldGlDriver() {
    static bool sHeld = false;
    if (!sHeld && SDL_GL_LoadLibrary(nullptr) == 0)
        sHeld = true;
}

// What the device context's pixel format asks of a new context; false when
// it names no format that can be made.
bool ContextRequest(HDC dc, int& depth, int& stencil, int& samples, bool& share) {
    const int format = GetPixelFormat(dc);
    depth = stencil = samples = 0;
    share = false;
    if (format == -1 || format == -2) {
        share = true;
        return pWGLCurrentHGLRC != nullptr;
    }
    if (format < -2) {
        const WglFormatList& list = HDCPixelFormats()[dc];
        const size_t entry = static_cast<size_t>(-static_cast<long>(format));
        if (entry > list.size())
            return false;
        depth = Value(list[entry - 1], WGL_DEPTH_BITS_ARB);
        stencil = Value(list[entry - 1], WGL_STENCIL_BITS_ARB);
        samples = Value(list[entry - 1], WGL_SAMPLES_ARB);
        return true;
    }
    PIXELFORMATDESCRIPTOR descriptor{};
    if (format == 0 || DescribePixelFormat(dc, format, sizeof(descriptor), &descriptor) == 0)
        return false;
    depth = descriptor.cDepthBits;
    stencil = descriptor.cStencilBits;
    return true;
}

}  // namespace

BOOL wglChoosePixelFormatARB(HDC dc, const int* intAttributes, const FLOAT*, UINT maxFormats, int* formats,
                             UINT* numFormats) {
    if (dc == nullptr)
        return 0;
    WglFormatList& list = HDCPixelFormats()[dc];
    AddPBufferFormats(list);
    if (intAttributes == nullptr)
        return 0;
    WglFormat request = ReadAttributes(intAttributes);
    int number = 0;
    if (Value(request, WGL_DRAW_TO_PBUFFER_ARB) != 0) {
        if (Value(request, WGL_BIND_TO_TEXTURE_RGBA_ARB) != 0)
            number = 1;
        else if (Value(request, WGL_BIND_TO_TEXTURE_DEPTH_NV) != 0)
            number = 2;
    } else {
        list.push_back(std::move(request));
        number = static_cast<int>(list.size());
    }
    if (formats != nullptr && maxFormats != 0)
        formats[0] = -number;
    if (numFormats != nullptr)
        *numFormats = 1;
    return 1;
}

HGLRC wglCreateContext(HDC dc) {
    HWND_Mac* window = WindowOf(dc);
    if (window == nullptr || window->GetSDLWindow() == nullptr)
        return nullptr;
    HoldGlDriver();
    MacGLContext* record = nullptr;
    int depth = 0, stencil = 0, samples = 0;
    bool share = false;
    if (ContextRequest(dc, depth, stencil, samples, share)) {
        SDL_GLContext context = PVX::SDL::CreateGlContext(window->GetSDLWindow(), depth, stencil, samples, share);
        if (context != nullptr)
            record = new MacGLContext{context, share ? pWGLCurrentHGLRC->context : nullptr};
    }
    if ((SDL_GetWindowFlags(window->GetSDLWindow()) & kFullScreenFlags) != 0)
        window->UpdateGlBackBufferSize();
    ReapplyBinding();
    return reinterpret_cast<HGLRC>(record);
}

BOOL wglMakeCurrent(HDC dc, HGLRC context) {
    if (pWGLCurrentHGLRC != nullptr && Record(context) != pWGLCurrentHGLRC) {
        typedef void (*FlushFunction)();
        if (FlushFunction flush = reinterpret_cast<FlushFunction>(SDL_GL_GetProcAddress("glFlush")))
            flush();
    }
    if (context == nullptr) {
        SDL_GL_MakeCurrent(nullptr, nullptr);
        pWGLCurrentHDC = nullptr;
        pWGLCurrentHGLRC = nullptr;
        return 1;
    }
    if (dc == nullptr)
        return 0;
    HWND_Mac* window = WindowOf(dc);
    SDL_Window* sdlWindow = window != nullptr ? window->GetSDLWindow() : nullptr;
    if (SDL_GL_MakeCurrent(sdlWindow, Record(context)->context) != 0)
        return 0;
    pWGLCurrentHDC = dc;
    pWGLCurrentHGLRC = Record(context);
    // Drawing at a logical size other than the window's goes to an
    // off-screen buffer of that size, made for each context.
    if (window != nullptr)
        window->UpdateGlBackBufferSize();
    return 1;
}

BOOL wglDeleteContext(HGLRC context) {
    MacGLContext* record = Record(context);
    if (record == nullptr)
        return 0;
    if (record->context != nullptr)
        PVX::SDL::DeleteGlContext(record->context);
    // A deleted context is current no longer (SDL has released it).
    if (record == pWGLCurrentHGLRC) {
        pWGLCurrentHGLRC = nullptr;
        pWGLCurrentHDC = nullptr;
    }
    delete record;
    return 1;
}

HDC wglGetCurrentDC() {
    return pWGLCurrentHDC;
}

HGLRC wglGetCurrentContext() {
    return reinterpret_cast<HGLRC>(pWGLCurrentHGLRC);
}

BOOL wglShareLists(HGLRC first, HGLRC second) {
    if (first == nullptr || second == nullptr)
        return 0;
    return Record(second)->sharePartner != nullptr && Record(second)->sharePartner == Record(first)->context;
}

BOOL wglSwapIntervalEXT(int interval) {
    return SDL_GL_SetSwapInterval(interval != 0 ? 1 : 0) == 0 ? 1 : 0;
}

int wglGetSwapIntervalEXT() {
    return SDL_GL_GetCurrentContext() != nullptr ? SDL_GL_GetSwapInterval() : 0;
}

void* wglGetProcAddress(const char* name) {
    return name != nullptr ? SDL_GL_GetProcAddress(name) : nullptr;
}

HPBUFFERARB wglCreatePBufferARB(HDC dc, int format, int width, int height, const int* attributes) {
    if (dc == nullptr)
        return nullptr;
    HWND_Mac* window = WindowOf(dc);
    MacPBuffer* pbuffer = new MacPBuffer{nullptr, width, height, 0, ReadAttributes(attributes)};
    HDC_Mac* own = new HDC_Mac(window);
    pbuffer->dc = own->ToHDC();
    HDCPixelFormats()[pbuffer->dc] = HDCPixelFormats()[dc];
    SetPixelFormat(pbuffer->dc, format, nullptr);
    return reinterpret_cast<HPBUFFERARB>(pbuffer);
}

HDC wglGetPBufferDCARB(HPBUFFERARB pbuffer) {
    return pbuffer != nullptr ? reinterpret_cast<MacPBuffer*>(pbuffer)->dc : nullptr;
}

int wglReleasePBufferDCARB(HPBUFFERARB handle, HDC) {
    MacPBuffer* pbuffer = reinterpret_cast<MacPBuffer*>(handle);
    if (pbuffer == nullptr || pbuffer->dc == nullptr)
        return 0;
    HDCPixelFormats().erase(pbuffer->dc);
    HDC_Mac::FromHDC(pbuffer->dc)->Release();
    pbuffer->dc = nullptr;
    return 1;
}

BOOL wglDestroyPBufferARB(HPBUFFERARB pbuffer) {
    if (pbuffer == nullptr)
        return 0;
    delete reinterpret_cast<MacPBuffer*>(pbuffer);
    return 1;
}

BOOL wglBindTexImageARB(HPBUFFERARB pbuffer, int) {
    if (pbuffer != nullptr) {
        HDC dc = pWGLCurrentHDC;
        HGLRC context = wglGetCurrentContext();
        wglMakeCurrent(nullptr, nullptr);
        wglMakeCurrent(dc, context);
    }
    return 1;
}

BOOL wglMakeContextCurrentARB(HDC drawDC, HDC, HGLRC context) {
    wglMakeCurrent(drawDC, context);
    return 1;
}

int MacWGLFormatAttribute(HDC dc, int format, int attribute) {
    auto found = HDCPixelFormats().find(dc);
    if (found == HDCPixelFormats().end() || format >= 0)
        return 0;
    const size_t entry = static_cast<size_t>(-static_cast<long>(format));
    return entry <= found->second.size() ? Value(found->second[entry - 1], attribute) : 0;
}

int MacWGLFormatCount(HDC dc) {
    auto found = HDCPixelFormats().find(dc);
    return found != HDCPixelFormats().end() ? static_cast<int>(found->second.size()) : 0;
}
