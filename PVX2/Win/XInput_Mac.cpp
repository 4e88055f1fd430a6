/*
 * Tracks attached controllers by rebuilding the slot table whenever the set of devices changes.
 * Init and ProcessEvent both lead to UpdateAttached, which first frees the slots of departed
 * controllers and then opens newcomers into the gaps. A controller is never moved between slots,
 * so its number holds for as long as it stays attached. Rumble and the slot getters read the same
 * table under the same mutex, and Quit empties it.
 */
#include "XInput_Mac.h"

#include <mutex>

#include "PVXUITasks.h"

namespace PVX {
namespace XInput {

namespace {

// A null controller marks the slot as free. A slot in use may still have a null haptic, or an
// effect of -1, when the device offers no such support.
struct Slot {
    SDL_GameController* controller;
    SDL_Haptic* haptic;
    int effect;
};

std::mutex sSlotsMutex;
Slot sSlots[Internal::kSlots] = {
    {nullptr, nullptr, -1}, {nullptr, nullptr, -1}, {nullptr, nullptr, -1}, {nullptr, nullptr, -1}};
bool sEnabled = true;  // new effects start at once

// The haptic device was opened from the controller's joystick, so it is closed first. Clearing the
// slot afterwards makes a second close harmless.
void CloseSlot(Slot& slot) {
    if (slot.haptic != nullptr)
        SDL_HapticClose(slot.haptic);
    if (slot.controller != nullptr)
        SDL_GameControllerClose(slot.controller);
    slot = Slot{nullptr, nullptr, -1};
}

SDL_JoystickID InstanceOf(SDL_GameController* controller) {
    return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
}

// Reads the slots without locking, like the other helpers here, so the caller must hold
// sSlotsMutex; it is not recursive and must not be taken again.
bool HeldInSlot(SDL_JoystickID id) {
    for (const Slot& slot : sSlots)
        if (slot.controller != nullptr && InstanceOf(slot.controller) == id)
            return true;
    return false;
}

void OpenRumble(Slot& slot) {
    slot.haptic = SDL_HapticOpenFromJoystick(SDL_GameControllerGetJoystick(slot.controller));
    if (slot.haptic == nullptr)
        return;
    SDL_HapticEffect effect;
    SDL_memset(&effect, 0, sizeof effect);
    effect.type = SDL_HAPTIC_LEFTRIGHT;
    // The effect runs without end at zero strength, so starting it below is silent until its
    // magnitudes are updated.
    effect.leftright.length = SDL_HAPTIC_INFINITY;
    effect.leftright.large_magnitude = 0;
    effect.leftright.small_magnitude = 0;
    slot.effect = SDL_HapticNewEffect(slot.haptic, &effect);
    // Without a left-right effect the device is prepared for SDL's simple rumble instead, and
    // slot.effect stays negative to show it.
    if (slot.effect < 0)
        SDL_HapticRumbleInit(slot.haptic);
    else if (sEnabled)
        SDL_HapticRunEffect(slot.haptic, slot.effect, 1);
}

Slot* FirstFreeSlot() {
    for (Slot& slot : sSlots)
        if (slot.controller == nullptr)
            return &slot;
    return nullptr;
}

}  // namespace

namespace Internal {

void UpdateAttached() {
    std::lock_guard<std::mutex> lock(sSlotsMutex);
    for (Slot& slot : sSlots)
        if (slot.controller != nullptr && !SDL_GameControllerGetAttached(slot.controller))
            CloseSlot(slot);
    const int count = SDL_NumJoysticks();
    for (int i = 0; i < count; ++i) {
        // Looked for before opening, so a full table ends the scan without a controller reference
        // left to close.
        Slot* free = FirstFreeSlot();
        if (free == nullptr)
            return;
        SDL_GameController* controller = SDL_GameControllerOpen(i);
        // Joysticks that SDL has no controller mapping for fail to open and are passed over.
        if (controller == nullptr)
            continue;
        if (HeldInSlot(InstanceOf(controller))) {
            SDL_GameControllerClose(controller);  // drops the extra reference this open took
            continue;
        }
        free->controller = controller;
        OpenRumble(*free);
    }
}

SDL_GameController* GetSlotController(int slot) {
    std::lock_guard<std::mutex> lock(sSlotsMutex);
    return slot >= 0 && slot < kSlots ? sSlots[slot].controller : nullptr;
}

SDL_Haptic* GetSlotHaptic(int slot) {
    std::lock_guard<std::mutex> lock(sSlotsMutex);
    return slot >= 0 && slot < kSlots ? sSlots[slot].haptic : nullptr;
}

int GetSlotEffect(int slot) {
    std::lock_guard<std::mutex> lock(sSlotsMutex);
    return slot >= 0 && slot < kSlots ? sSlots[slot].effect : -1;
}

}  // namespace Internal

void Init() {
    Internal::UpdateAttached();
}

int Rumble(int slot, Uint16 low, Uint16 high, Uint32 ms) {
    std::lock_guard<std::mutex> lock(sSlotsMutex);
    if (slot < 0 || slot >= Internal::kSlots || sSlots[slot].controller == nullptr)
        return -1;
    return SDL_GameControllerRumble(sSlots[slot].controller, low, high, ms) == 0 ? 0 : -1;
}

void ProcessEvent(const SDL_Event& event) {
    if (event.type == SDL_CONTROLLERDEVICEADDED || event.type == SDL_CONTROLLERDEVICEREMOVED)
        Internal::UpdateAttached();
}

void Quit() {
    PVX::Internal::CallOnUIThread([] {
        // Taken inside the task, not before the call: waiting for the UI thread with the mutex
        // held could deadlock against UpdateAttached running there.
        std::lock_guard<std::mutex> lock(sSlotsMutex);
        for (Slot& slot : sSlots)
            CloseSlot(slot);
    });
}

}  // namespace XInput
}  // namespace PVX
