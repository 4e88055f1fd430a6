#pragma once
// Up to four SDL game controllers kept open in fixed slots 0 to 3, each with
// its haptic device and one prepared rumble effect, in step with controllers
// being attached and detached. Nothing here reads pads; Rumble drives a
// slot's motors.
//
// Threads: slots change only on the UI thread (Init at start-up, the event
// pump), under one mutex; Quit runs its body on the UI thread.
#include <SDL2/SDL.h>

namespace PVX {
namespace XInput {

void Init();
// Drives the motors of the controller in the slot (low and high frequency,
// 0 to 0xFFFF) for the milliseconds; 0 on success, -1 for an empty slot or
// a controller without rumble.
int Rumble(int slot, Uint16 low, Uint16 high, Uint32 ms);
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
