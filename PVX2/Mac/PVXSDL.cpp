/*
 * Starts SDL, filters and pumps its events, and creates OpenGL windows and contexts. An event
 * passes EventFilter as it is queued; ProcessEvents later takes it out, offers it to the hook and
 * hands it to the handlers in stage order. The GL attributes are SDL globals that persist between
 * calls, so each creation function sets the sizes it depends on just before creating anything.
 */
#include "PVXSDL.h"

#include <atomic>

#include "KeyMap.h"
#include "PVXAlert.h"
#include "PVXDisplayKeys.h"
#include "PVXDisplayWatch.h"
#include "PVXPrefs.h"
#include "PVXRuntime.h"
#include "PVXSDLUIThread.h"

namespace PVX {
namespace SDL {

namespace {

// A count, so that suspensions nest: two disables give -2, and one enable leaves -1, which is
// still suspended. Zero and above let events through.
std::atomic<int> sProcessEvents{0};
int sIgnoreMouseMotion = 0;  // UI thread
bool sUseCoreProfile = false;
std::atomic<bool> sCoreProfileRead{false};
EventHandler sHandlers[kEventStages] = {};

void ReadCoreProfileDefault() {
    if (!sCoreProfileRead.exchange(true))
        sUseCoreProfile = GetPrefAsBool("PVXUseCoreProfile", sUseCoreProfile);
}

void SetGlAttributes() {
    if (GetUseCoreProfile()) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    } else {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    }
    SDL_GL_SetAttribute(SDL_GL_ACCELERATED_VISUAL, 1);
    // SDL takes these sizes as minimums, so 5 bits also accepts a format with 8 bits per channel.
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 5);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 5);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 5);
    // The destination alpha the renderer's pixel format asks for (soft
    // shadows blend by it); windows made after this have it.
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
}

}  // namespace

void Init() {
    // The game handles SIGINT and SIGTERM itself; SDL's handlers would turn
    // them into a close request that asks the player first.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The hints come before SDL_Init because SDL reads some of them only while its subsystems
    // start.
    SDL_SetHint("SDL_VIDEO_MINIMIZE_ON_FOCUS_LOSS", "0");
    SDL_SetHint("SDL_ALLOW_TOPMOST", "0");
    SDL_SetHint("SDL_VIDEO_MAC_FULLSCREEN_SPACES", "0");
    const Uint32 subsystems =
        SDL_INIT_TIMER | SDL_INIT_VIDEO | SDL_INIT_HAPTIC | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS;
    if (SDL_Init(subsystems) != 0)
        ErrorDie("kErrFatalErrorNotCaught");
    SDL_SetEventFilter(EventFilter, nullptr);
    SetGlAttributes();
    KeyMap::BuildScanMaps();
    KeyMap::UpdateKeyMap();
}

void Quit() {
    SDL_Quit();
}

int EventFilter(void*, SDL_Event* event) {
    switch (event->type) {
        case SDL_MOUSEMOTION:
            if (sIgnoreMouseMotion > 0) {
                // Each dropped motion uses up one count: from 2, two motions vanish and the third
                // passes.
                --sIgnoreMouseMotion;
                return 0;
            }
            return 1;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // SDL numbers buttons from 1, so an event for button 0 is dropped.
            return event->button.button != 0 ? 1 : 0;
        case SDL_KEYMAPCHANGED:
            // The key map is updated while the event is being queued, and the event is then
            // dropped, so no handler receives it.
            KeyMap::UpdateKeyMap();
            return 0;
        default:
            return 1;
    }
}

void ProcessEvents() {
    if (sProcessEvents.load() < 0)
        return;  // the events wait in SDL's queue until processing resumes
    SDL_PumpEvents();
    SDL_Event event;
    // Takes one event at a time until the queue is empty, so an event pushed by a handler is
    // delivered in this same call. The suspension count was read before the loop and is not looked
    // at again here.
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
        if (Internal::mPreProcessEventHook != nullptr && !Internal::mPreProcessEventHook(event))
            continue;
        for (EventHandler handler : sHandlers)
            if (handler != nullptr)
                handler(event);
    }
}

void SetEventHandler(EventStage stage, EventHandler handler) {
    if (stage >= 0 && stage < kEventStages)
        sHandlers[stage] = handler;
}

void EnableEventProcessing(bool enable) {
    sProcessEvents.fetch_add(enable ? 1 : -1);
}

int GetEventProcessingCount() {
    return sProcessEvents.load();
}

bool GetUseCoreProfile() {
    ReadCoreProfileDefault();
    return sUseCoreProfile;
}

void SetUseCoreProfile(bool useCoreProfile) {
    // Uses up the one-time read first; otherwise a later GetUseCoreProfile would replace the value
    // set here with the stored preference.
    ReadCoreProfileDefault();
    sUseCoreProfile = useCoreProfile;
}

SDL_GLContext CreateGlContext(SDL_Window* window, int depth, int stencil, int samples, bool share) {
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depth);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, stencil);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples != 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
    // Sharing refers to the context current on the calling thread, so the one to share with must
    // be current before this call.
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, share ? 1 : 0);
    return SDL_GL_CreateContext(window);
}

namespace {
int sWindowSamples = 0;
}  // namespace

void SetWindowSamples(int samples) {
    // Negative counts become 0, the value at which CreateGlWindow stops trying.
    sWindowSamples = samples > 0 ? samples : 0;
}

int GetWindowSamples() {
    return sWindowSamples;
}

SDL_Window* CreateGlWindow(const char* title, int x, int y, int w, int h, Uint32 flags) {
    // A window's visual is fixed when the window is made: it carries the
    // depth and stencil buffers the renderer's pixel format asks for (stencil
    // shadows need the stencil), whatever a context made before asked for.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    // A start of 8 tries 8, 4, 2, 1 and 0 samples. A refusal at 0 returns null, as nothing lower
    // is left to try.
    for (int samples = sWindowSamples;; samples /= 2) {
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples != 0 ? 1 : 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
        SDL_Window* window = _CreateWindow(title, x, y, w, h, flags | SDL_WINDOW_OPENGL);
        if (window != nullptr) {
            WatchDisplay(window);
            // Where SDL reads the key events.
            RunOnUIThread([window] { UseLatin1KeyText(window); });
        }
        if (window != nullptr || samples == 0)
            return window;
    }
}

SDL_Window* CreateTempHiddenWindow(int display) {
    // The value packs the centring flag together with the display index, so the same number serves
    // for x and y.
    const int centred = static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(display));
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
    return _CreateWindow("", centred, centred, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
}

Uint32 GetMouseState(int* x, int* y) {
    return SDL_GetMouseState(x, y);
}

int SetRelativeMouseMode(bool on) {
    return RunOnUIThread([on] {
        const int result = SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE);
        // Set on the UI thread, where the filter reads it. Turning the mode off clears what is
        // left of the count, so ordinary motion is not swallowed.
        sIgnoreMouseMotion = on ? 2 : 0;
        return result;
    });
}

}  // namespace SDL
}  // namespace PVX
