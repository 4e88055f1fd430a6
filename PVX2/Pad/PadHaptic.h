#pragma once
// Rumble for the pads the joystick back end presents: a pad whose
// capabilities report a left motor gets a rumble device, and its rumble
// goes to SDL_XInputSetState. UI thread only.
void MacHaptic_AddXInputDevice(int slot);
void MacHaptic_RemoveXInputDevice(int slot);
bool MacHaptic_HasXInputDevice(int slot);
// low and high frequency strength, 0 to 65535. 0 on success, -1 when the
// slot has no rumble device or no pad.
int MacHaptic_RumbleXInputDevice(int slot, unsigned low, unsigned high);
