#pragma once
// Process entry of the platform runtime. The main thread initialises the
// runtime, starts the game's entry function on the game thread (id 2, 8 MiB
// stack) and becomes the UI thread, serving posted UI tasks and pumping
// events until the entry function returns.
#include "PVXAppHooks.h"
#include "PVXWinTypes.h"

namespace PVX {

typedef int (*WinMainFunction)(HINSTANCE instance, HINSTANCE previous, char* commandLine, int show);

[[noreturn]] void Main(int argc, char** argv, AppHooks& hooks, WinMainFunction winMain);
void Init();
// Shuts the runtime down, lets the hooks change the code, ends the process
// (without exit handlers when immediate). Called on another thread while the
// UI thread serves Main's loop, it is carried out on the UI thread, and the
// calling thread waits there for the process to end.
[[noreturn]] void Exit(int code, bool immediate);

namespace Internal {
extern AppHooks* mpAppHooks;
const DWORD kGameThreadStackSize = 8 * 1024 * 1024;
const unsigned kUILoopWaitMs = 8;
}  // namespace Internal

}  // namespace PVX
