/*
 * Gives a context a drawing surface of the game's logical size and scales it to the window at each
 * swap. SetBackBufferSize makes, keeps or drops the offscreen framebuffer; PresentBackBuffer
 * copies it out and leaves framebuffer 0 bound; SwapWindow then binds it again for the next frame.
 * The records sit in a map keyed by context and guarded by sLock, and the GL calls go through
 * entry points fetched once.
 */
#include "PVXSDLBackBuffer.h"

#include <SDL2/SDL_opengl.h>

#include <map>
#include <mutex>

namespace PVX {
namespace SDL {

namespace {

// Entry points fetched through SDL, so the platform layer links no GL
// library of its own; fetched once (they do not depend on the context).
struct GlFunctions {
    PFNGLGENFRAMEBUFFERSPROC GenFramebuffers = nullptr;
    PFNGLDELETEFRAMEBUFFERSPROC DeleteFramebuffers = nullptr;
    PFNGLBINDFRAMEBUFFERPROC BindFramebuffer = nullptr;
    PFNGLGENRENDERBUFFERSPROC GenRenderbuffers = nullptr;
    PFNGLDELETERENDERBUFFERSPROC DeleteRenderbuffers = nullptr;
    PFNGLBINDRENDERBUFFERPROC BindRenderbuffer = nullptr;
    PFNGLRENDERBUFFERSTORAGEPROC RenderbufferStorage = nullptr;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC FramebufferRenderbuffer = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC CheckFramebufferStatus = nullptr;
    PFNGLBLITFRAMEBUFFERPROC BlitFramebuffer = nullptr;
    void(APIENTRY* Viewport)(GLint, GLint, GLsizei, GLsizei) = nullptr;
    GLboolean(APIENTRY* IsEnabled)(GLenum) = nullptr;
    void(APIENTRY* Enable)(GLenum) = nullptr;
    void(APIENTRY* Disable)(GLenum) = nullptr;
    // Set only when every entry point was found. Gl() hands out the table only then, so its
    // callers need no check of single pointers.
    bool complete = false;
};

template <class T>
void Fetch(T& entry, const char* name) {
    entry = reinterpret_cast<T>(SDL_GL_GetProcAddress(name));
}

// The GL objects of one context. An id of 0 means not made, which is what Release tests.
struct Offscreen {
    GLuint framebuffer = 0;
    GLuint color = 0;
    GLuint depthStencil = 0;
    int w = 0;
    int h = 0;
};

// Not recursive: GetBackBufferFramebuffer takes it, so that must not be called while it is held.
std::mutex sLock;
GlFunctions sGl;
std::map<SDL_GLContext, Offscreen> sOffscreen;

std::once_flag sGlOnce;

void LoadGl() {
    {
        Fetch(sGl.GenFramebuffers, "glGenFramebuffers");
        Fetch(sGl.DeleteFramebuffers, "glDeleteFramebuffers");
        Fetch(sGl.BindFramebuffer, "glBindFramebuffer");
        Fetch(sGl.GenRenderbuffers, "glGenRenderbuffers");
        Fetch(sGl.DeleteRenderbuffers, "glDeleteRenderbuffers");
        Fetch(sGl.BindRenderbuffer, "glBindRenderbuffer");
        Fetch(sGl.RenderbufferStorage, "glRenderbufferStorage");
        Fetch(sGl.FramebufferRenderbuffer, "glFramebufferRenderbuffer");
        Fetch(sGl.CheckFramebufferStatus, "glCheckFramebufferStatus");
        Fetch(sGl.BlitFramebuffer, "glBlitFramebuffer");
        Fetch(sGl.Viewport, "glViewport");
        Fetch(sGl.IsEnabled, "glIsEnabled");
        Fetch(sGl.Enable, "glEnable");
        Fetch(sGl.Disable, "glDisable");
        sGl.complete = sGl.GenFramebuffers && sGl.DeleteFramebuffers && sGl.BindFramebuffer &&
                       sGl.GenRenderbuffers && sGl.DeleteRenderbuffers && sGl.BindRenderbuffer &&
                       sGl.RenderbufferStorage && sGl.FramebufferRenderbuffer && sGl.CheckFramebufferStatus &&
                       sGl.BlitFramebuffer && sGl.Viewport && sGl.IsEnabled && sGl.Enable && sGl.Disable;
    }
}

const GlFunctions* Gl() {
    // LoadGl runs a single time even if it finds entry points missing; a failed load is not
    // retried and Gl() keeps returning null.
    std::call_once(sGlOnce, LoadGl);
    return sGl.complete ? &sGl : nullptr;
}

// Must run with the owning context current, since GL ids mean something only there. Resetting the
// record makes a second call harmless.
void Release(const GlFunctions& gl, Offscreen& buffer) {
    if (buffer.framebuffer != 0)
        gl.DeleteFramebuffers(1, &buffer.framebuffer);
    if (buffer.color != 0)
        gl.DeleteRenderbuffers(1, &buffer.color);
    if (buffer.depthStencil != 0)
        gl.DeleteRenderbuffers(1, &buffer.depthStencil);
    buffer = Offscreen{};
}

GLuint MakeRenderbuffer(const GlFunctions& gl, GLenum format, GLenum attachment, int w, int h) {
    GLuint id = 0;
    gl.GenRenderbuffers(1, &id);
    gl.BindRenderbuffer(GL_RENDERBUFFER, id);
    gl.RenderbufferStorage(GL_RENDERBUFFER, format, w, h);
    // Attaches to whichever framebuffer is bound, so Make binds its own before calling this.
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, id);
    return id;
}

bool Make(const GlFunctions& gl, Offscreen& buffer, int w, int h) {
    gl.GenFramebuffers(1, &buffer.framebuffer);
    gl.BindFramebuffer(GL_FRAMEBUFFER, buffer.framebuffer);
    buffer.color = MakeRenderbuffer(gl, GL_RGBA8, GL_COLOR_ATTACHMENT0, w, h);
    // One packed buffer serves both depth and stencil, with the same 24 and 8 bits CreateGlWindow
    // asks for.
    buffer.depthStencil = MakeRenderbuffer(gl, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL_ATTACHMENT, w, h);
    buffer.w = w;
    buffer.h = h;
    // Success leaves the new framebuffer bound, ready for drawing; failure goes back to the
    // window's before the objects are deleted.
    if (gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE)
        return true;
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    Release(gl, buffer);
    return false;
}

}  // namespace

bool SetBackBufferSize(SDL_Window* window, int w, int h) {
    SDL_GLContext context = SDL_GL_GetCurrentContext();
    if (context == nullptr || w <= 0 || h <= 0)
        return false;
    const GlFunctions* gl = Gl();  // fetched only once a context exists
    if (gl == nullptr)
        return false;
    int drawableW = 0, drawableH = 0;
    SDL_GL_GetDrawableSize(window, &drawableW, &drawableH);
    std::lock_guard<std::mutex> lock(sLock);
    // Adds an empty record for a context not seen before, so the paths that end without a
    // framebuffer erase it again.
    Offscreen& buffer = sOffscreen[context];
    if (drawableW == w && drawableH == h) {
        // Released before the erase, because buffer refers into the map and the ids would be lost
        // with the entry.
        Release(*gl, buffer);
        sOffscreen.erase(context);
        gl->BindFramebuffer(GL_FRAMEBUFFER, 0);
        return true;
    }
    if (buffer.framebuffer != 0 && buffer.w == w && buffer.h == h) {
        // The size is unchanged, so the buffers are kept, but another framebuffer may be bound by
        // now.
        gl->BindFramebuffer(GL_FRAMEBUFFER, buffer.framebuffer);
        return true;
    }
    // Make overwrites the ids, so the old objects have to be deleted first.
    Release(*gl, buffer);
    if (Make(*gl, buffer, w, h))
        return true;
    sOffscreen.erase(context);
    return false;
}

unsigned GetBackBufferFramebuffer() {
    std::lock_guard<std::mutex> lock(sLock);
    // A find rather than an index, so that asking does not add a record.
    auto found = sOffscreen.find(SDL_GL_GetCurrentContext());
    return found != sOffscreen.end() ? found->second.framebuffer : 0;
}

void PresentBackBuffer(SDL_Window* window) {
    const unsigned framebuffer = GetBackBufferFramebuffer();
    const GlFunctions* gl = framebuffer != 0 ? Gl() : nullptr;
    if (gl == nullptr)
        return;
    // Copied under the lock, so the GL calls below run without holding it.
    Offscreen buffer;
    {
        std::lock_guard<std::mutex> lock(sLock);
        buffer = sOffscreen[SDL_GL_GetCurrentContext()];
    }
    int drawableW = 0, drawableH = 0;
    SDL_GL_GetDrawableSize(window, &drawableW, &drawableH);
    const bool scissor = gl->IsEnabled(GL_SCISSOR_TEST) != 0;
    if (scissor)
        gl->Disable(GL_SCISSOR_TEST);  // the blit would be clipped by it
    gl->BindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    gl->BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Stretches the whole source over the whole drawable without keeping proportions: 800 by 600
    // onto 1920 by 1080 grows 2.4 times across and 1.8 times down.
    gl->BlitFramebuffer(0, 0, buffer.w, buffer.h, 0, 0, drawableW, drawableH, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    gl->BindFramebuffer(GL_FRAMEBUFFER, 0);
    if (scissor)
        gl->Enable(GL_SCISSOR_TEST);
}

void SwapWindow(SDL_Window* window) {
    PresentBackBuffer(window);
    SDL_GL_SwapWindow(window);
    const unsigned framebuffer = GetBackBufferFramebuffer();
    // Gl() cannot be null here: a framebuffer is recorded only after the entry points were found.
    if (framebuffer != 0)
        Gl()->BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
}

void DeleteGlContext(SDL_GLContext context) {
    {
        std::lock_guard<std::mutex> lock(sLock);
        // A later context may get the same handle value; a record left behind would hand it a
        // framebuffer it does not own.
        auto found = sOffscreen.find(context);
        if (found != sOffscreen.end()) {
            // The framebuffer goes with the context; only our record of it stays to clear.
            sOffscreen.erase(found);
        }
    }
    SDL_GL_DeleteContext(context);
}

void SetViewport(int x, int y, int w, int h) {
    // Checked before Gl(), so the single fetch of entry points is not spent without a context.
    if (SDL_GL_GetCurrentContext() == nullptr)
        return;
    if (const GlFunctions* gl = Gl())
        gl->Viewport(x, y, w, h);
}

}  // namespace SDL
}  // namespace PVX
