#pragma once
// Up to four SDL game controllers kept open in fixed slots 0 to 3, each with
// its haptic device and one prepared rumble effect, in step with controllers
// being attached and detached. Nothing here reads pads or drives motors.
//
// Threads: slots change only on the UI thread (Init at start-up, the event
// pump), under one mutex; Quit runs its body on the UI thread.
#include <SDL2/SDL.h>

namespace PVX {
namespace XInput {

void Init();
// Controller arrival or removal refills the slots; other events are ignored.
void ProcessEvent(const SDL_Event& event);
void Quit();

namespace Internal {

constexpr int kSlots = 4;

void UpdateAttached();
// Slot contents (null or -1 when empty), for callers that inspect them.
SDL_GameController* GetSlotController(int slot);
SDL_Haptic* GetSlotHaptic(int slot);
int GetSlotEffect(int slot);

}  // namespace Internal
}  // namespace XInput
}  // namespace PVX
