/*
 * Checks that OpenGL works on the machine by making short-lived contexts in hidden windows.
 * TestContext owns one such window and context and puts the thread's earlier context back when it
 * goes. GetRendererName and ProbeDisplays each build it inside a call on the UI thread and bring
 * the result out through captured locals. PVX_TriggerGPUSwitch runs the probe at most once,
 * guarded by an atomic flag.
 */
#include "PVXGPUProbe.h"

#include <SDL2/SDL.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "PVXAlert.h"
#include "PVXSDL.h"
#include "PVXSDLBackBuffer.h"
#include "PVXUITasks.h"

namespace PVX {
namespace GPU {

namespace {

constexpr unsigned kGlRenderer = 0x1F01;  // GL_RENDERER
typedef const unsigned char* (*GlGetStringFn)(unsigned name);

// A hidden window with an OpenGL context, both gone with the object. The
// thread's previous current context is made current again.
class TestContext {
public:
    // The current window and context are noted before the new ones are made, since making a
    // context also makes it current.
    explicit TestContext(int display)
        : mPreviousWindow(SDL_GL_GetCurrentWindow()), mPreviousContext(SDL_GL_GetCurrentContext()) {
        mWindow = SDL::CreateTempHiddenWindow(display);
        if (mWindow != nullptr)
            mContext = SDL::CreateGlContext(mWindow, 0, 0, 0, false);
    }
    // The context goes before the window it was made for, and the earlier context is made current
    // last, once the temporary one is gone.
    ~TestContext() {
        if (mContext != nullptr)
            SDL::DeleteGlContext(mContext);
        if (mWindow != nullptr)
            SDL::DestroyWindow(mWindow);
        if (mPreviousContext != nullptr)
            SDL_GL_MakeCurrent(mPreviousWindow, mPreviousContext);
    }
    TestContext(const TestContext&) = delete;
    TestContext& operator=(const TestContext&) = delete;

    bool IsValid() const { return mContext != nullptr; }

    // The current context's renderer name, or null.
    const char* Renderer() const {
        // Looked up through SDL, so the code needs no link to a GL library. It needs the test
        // context to be current.
        auto getString = reinterpret_cast<GlGetStringFn>(SDL_GL_GetProcAddress("glGetString"));
        if (getString == nullptr)
            return nullptr;
        const char* name = reinterpret_cast<const char*>(getString(kGlRenderer));
        return name != nullptr && *name != '\0' ? name : nullptr;
    }

private:
    SDL_Window* mPreviousWindow;
    SDL_GLContext mPreviousContext;
    SDL_Window* mWindow = nullptr;
    SDL_GLContext mContext = nullptr;
};

std::atomic<bool> sSwitchDone{false};

}  // namespace

bool IsHeadless() {
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr)
        return true;
    // Before SDL video is up there is no running driver to ask, so the environment variable stands
    // in for it.
    const char* driver =
        SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : std::getenv("SDL_VIDEODRIVER");
    return driver != nullptr && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0);
}

bool GetRendererName(std::string& name) {
    name.clear();
    bool found = false;
    Internal::CallOnUIThread([&] {
        TestContext test(0);
        const char* renderer = test.IsValid() ? test.Renderer() : nullptr;
        if (renderer != nullptr) {
            // Copied here because the text belongs to the context, which is destroyed when the
            // lambda ends.
            name = renderer;
            found = true;
        }
    });
    return found;
}

const char* ProbeDisplays() {
    const char* failure = nullptr;
    Internal::CallOnUIThread([&] {
        const int displays = SDL_GetNumVideoDisplays();
        // The first failure ends the loop. The texts are literals, so the pointer stays valid
        // after the return.
        for (int display = 0; display < displays && failure == nullptr; ++display) {
            TestContext test(display);
            if (!test.IsValid())
                failure = "CreateTestWindowAndGLContext failed";
            else if (test.Renderer() == nullptr)
                failure = "Renderer index not found";
        }
    });
    return failure;
}

}  // namespace GPU
}  // namespace PVX

void PVX_TriggerGPUSwitch() {
    // The exchange comes first, so a call made without a display also uses up the single run.
    if (PVX::GPU::sSwitchDone.exchange(true) || PVX::GPU::IsHeadless())
        return;
    PVX::SDL::ShowCursor(SDL_DISABLE);
    const char* failure = PVX::GPU::ProbeDisplays();
    // The cursor comes back before the failure is examined, because ErrorDie ends the program.
    PVX::SDL::ShowCursor(SDL_ENABLE);
    if (failure != nullptr)
        PVX::ErrorDie("kErrFatalErrorNotCaught", failure);
}
