#pragma once
// The joystick back end's pad side: every game pad the USB driver holds
// (capabilities type 1, subtype 1) appears in SDL as a virtual game
// controller named "Microsoft XBox Controller", beside the joysticks SDL
// finds itself. Each pad axis remembers its observed report range, saved
// per USB location in the calibration cache when the pad goes away.
//
// The USB path is opt-in: PVX_PAD_DRIVER=usb. Otherwise the kernel's pad
// driver and SDL's own joystick support serve the pads and nothing here
// runs.
//
// Threads: UI thread only. A detection pass adds and removes the virtual
// joysticks; it runs from the tick event an SDL timer posts every
// kPadTickMs while the back end is up (PadJoystick_ProcessEvent).
#include <SDL2/SDL.h>

#include <cstdint>

#include "XInputRecords.h"

constexpr int kPadElements = 21;
constexpr int kPadFirstAxisCookie = 15;
constexpr Uint32 kPadTickMs = 50;

struct PadElement {
    int32_t min;  // observed report range
    int32_t max;
};

// One of the four static pad records, indexed by driver slot.
struct PadJoystick {
    int slot;         // -1 when the record holds no connected pad
    bool live;        // initialised for a pad (calibration to save)
    bool pendingAdd;  // to be attached by the next detection pass
    bool listed;      // attached to SDL as a virtual joystick
    bool removed;     // its pad left; the next detection pass frees it
    bool reinit;      // a new pad took the slot before the old record was freed
    SDL_JoystickID instance;
    uint32_t location;
    XINPUT_STATE state;  // cached by each update
    PadElement elements[kPadElements];
};

bool PadJoystick_UsbDriverRequested();

// The number of joysticks now listed; -1 with SDL's error set ("Joystick: Device list already
// inited." when called twice, "Joystick: Couldn't initialize HID Manager"
// when SDL's joystick subsystem cannot start).
int SDL_SYS_JoystickInit();
// Detection pass: frees the records of pads that left (posting their
// removal) and attaches the new ones (posting their arrival).
void SDL_SYS_JoystickDetect();
void SDL_SYS_JoystickUpdate(PadJoystick& pad);
void SDL_SYS_JoystickQuit();

void CallbackXBox360(int slot, int connected);
void InitXBox360Device(int slot);
// The value of element cookie read from the pad's cached state.
int32_t GetHIDElementState(const PadJoystick& pad, int cookie);
void FreeDevice(PadJoystick& pad);

// Pumps the driver and runs a detection pass.
void PadJoystick_Tick();
// True when event was the back end's tick (which it then handles).
bool PadJoystick_ProcessEvent(const SDL_Event& event);

// The record of slot 0 to 3 (tests look inside).
const PadJoystick& PadJoystick_Record(int slot);
