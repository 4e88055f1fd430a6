#pragma once
// The platform runtime's process-wide state and its information accessors.
#include <atomic>
#include <cstdint>

union SDL_Event;

namespace PVX {

// True between PVX::Init and PVX::Exit; thread creation consults it.
bool Initialized();

// The application's name (window and alert titles) and the name of its
// folders under the user's standard folders (no ':' in it).
const char* GetAppName();
const char* GetAppNameForFiles();

// The game language id (0 English ... 10 Polish).
int GetLanguage();

// System version: 0x10 in bits 16-23, minor in 8-15, patch in 0-7. Left 0.
uint32_t GetOsVersion();

namespace Internal {

void SetInitialized(bool initialized);

// Set before the game thread starts; cleared by the game thread when its
// entry function returns.
extern std::atomic<bool> mWinMainRunning;

// Installed by the process entry so the event pump can offer each SDL event
// to the program's hooks; null keeps every event.
extern bool (*mPreProcessEventHook)(SDL_Event& event);

}  // namespace Internal
}  // namespace PVX

// Set to 1 when a game controller is added or removed; the input system
// takes and clears it.
extern std::atomic<int> gResetController_Mac;

// The "DontMoveCursor" user default, read at start-up; GUI panels read it.
extern bool gDontMoveCursor_Mac;
