#pragma once
// The platform layer's thin layer over SDL2: start-up with the system's
// hints and OpenGL attributes, the event filter and the event pump on the UI
// thread, OpenGL contexts, and wrappers that run window, cursor, mouse and
// message-box calls on the UI thread whoever calls them.
//
// Threads: the pump, the filter and every wrapped SDL call run on the UI
// thread; a wrapper called elsewhere posts the call as a UI task and blocks
// until it has run. The event-processing counter is the only state the game
// thread changes here.
#include <SDL2/SDL.h>

#include "PVXGLWindow.h"

namespace PVX {
namespace SDL {

// Start-up: hints, SDL_Init (fatal on failure), the event filter, OpenGL
// attributes and the key maps. Once, before any window exists.
void Init();
void Quit();

// One pump on the UI thread: nothing while event processing is suspended;
// otherwise every queued event goes to the program's PreProcessEvent hook
// and, when kept, to the event handlers below in stage order.
void ProcessEvents();

// The consumers of pumped events, installed by the layers above (message
// translation, DirectInput-style devices, game controllers); null skips.
// The devices see an event before its window message is queued, so that a
// key whose message switches the keyboard device back on (Return closing a
// text field) is already in the device's state, and not reported as a press.
enum EventStage { kStageDirectInput = 0, kStageMessages = 1, kStageGameControllers = 2, kEventStages = 3 };
typedef void (*EventHandler)(SDL_Event& event);
void SetEventHandler(EventStage stage, EventHandler handler);

// true adds 1, false subtracts 1; callers pair the two around window
// creation, destruction and reconfiguration. Any thread.
void EnableEventProcessing(bool enable);
int GetEventProcessingCount();

// The first call reads the user default "PVXUseCoreProfile".
bool GetUseCoreProfile();
void SetUseCoreProfile(bool useCoreProfile);

// Sets depth, stencil, multisampling and sharing, then creates the context
// for window (which also makes it current on the calling thread).
SDL_GLContext CreateGlContext(SDL_Window* window, int depth, int stencil, int samples, bool share);
// An OpenGL window with the samples of SetWindowSamples (PVXGLWindow.h);
// when SDL refuses that count,
// the largest count it accepts (halving down to 0).
SDL_Window* CreateGlWindow(const char* title, int x, int y, int w, int h, Uint32 flags);
// A hidden 1 by 1 OpenGL window with an empty title, centred on display.
SDL_Window* CreateTempHiddenWindow(int display);
// UI thread only.
Uint32 GetMouseState(int* x, int* y);

// The filter SDL calls as each event is queued; 0 drops it.
int EventFilter(void* userData, SDL_Event* event);

// UI-thread wrappers: each returns what its SDL function returns.
SDL_Window* _CreateWindow(const char* title, int x, int y, int w, int h, Uint32 flags);
void DestroyWindow(SDL_Window* window);
int GetWindowDisplayIndex(SDL_Window* window);
void SetWindowSize(SDL_Window* window, int w, int h);
void SetWindowPosition(SDL_Window* window, int x, int y);
int SetWindowFullscreen(SDL_Window* window, Uint32 flags);
void RaiseWindow(SDL_Window* window);
void SetWindowTitle(SDL_Window* window, const char* title);
int GetDisplayBounds(int display, SDL_Rect* rect);
void WarpMouseInWindow(SDL_Window* window, int x, int y);
SDL_Cursor* CreateSystemCursor(SDL_SystemCursor id);
SDL_Cursor* CreateColorCursor(SDL_Surface* surface, int hotX, int hotY);
void FreeCursor(SDL_Cursor* cursor);
void SetCursor(SDL_Cursor* cursor);
int ShowCursor(int toggle);
// Turning relative mode on also drops the next two mouse-motion events
// (the jump SDL reports as the mode starts).
int SetRelativeMouseMode(bool on);
int ShowMessageBox(const SDL_MessageBoxData* data, int* button);

}  // namespace SDL
}  // namespace PVX
