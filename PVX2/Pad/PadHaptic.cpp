/*
 * Keeps one bit for each of four pad slots to tell which can rumble. The bit is set from the pad's
 * reported capabilities, and a rumble request is passed on only while it is set.
 */
#include "PadHaptic.h"

#include "SDL_xboxcontroller.h"

namespace {

unsigned sRumbleSlots = 0;  // bit per slot

// Must hold before slot is used as a shift count; a negative shift is undefined.
bool ValidSlot(int slot) {
    return slot >= 0 && slot < 4;
}

}  // namespace

void MacHaptic_AddXInputDevice(int slot) {
    if (!ValidSlot(slot))
        return;
    XINPUT_CAPABILITIES caps{};
    if (SDL_XInputGetCapabilities(static_cast<DWORD>(slot), 0, &caps) == 0 &&
        caps.Vibration.wLeftMotorSpeed != 0)
        sRumbleSlots |= 1u << slot;
}

void MacHaptic_RemoveXInputDevice(int slot) {
    if (ValidSlot(slot))
        sRumbleSlots &= ~(1u << slot);
}

bool MacHaptic_HasXInputDevice(int slot) {
    return ValidSlot(slot) && (sRumbleSlots & (1u << slot)) != 0;
}

int MacHaptic_RumbleXInputDevice(int slot, unsigned low, unsigned high) {
    if (!MacHaptic_HasXInputDevice(slot))
        return -1;
    // The casts keep the low 16 bits: 65536 would become 0.
    const XINPUT_VIBRATION vibration{static_cast<WORD>(low), static_cast<WORD>(high)};
    return SDL_XInputSetState(static_cast<DWORD>(slot), &vibration) == 0 ? 0 : -1;
}
