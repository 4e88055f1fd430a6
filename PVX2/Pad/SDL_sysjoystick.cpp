/*
 * Bridges the USB driver's four pad slots to SDL virtual game controllers. Driver callbacks and
 * start-up only fill or mark the static records in sPads; SDL_SYS_JoystickDetect later attaches
 * and detaches the joysticks, so SDL's device list changes at known points. SDL then polls an
 * attached pad through PadUpdate, which reads the driver, widens the axis ranges seen so far and
 * scales each axis to them. An SDL timer queues tick events that pump the driver and run the
 * detection pass, which keeps all record handling on the thread that handles events.
 */
#include "SDL_sysjoystick.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "PadCalibration.h"
#include "PadHaptic.h"
#include "SDL_xboxcontroller.h"

namespace {

constexpr int kSlots = 4;
constexpr int kDriverPumpRounds = 15;
const char kPadName[] = "Microsoft XBox Controller";
constexpr Uint16 kPadVendor = 0x045E;
constexpr Uint16 kPadProduct = 0x028E;
// Sticks start with a range narrower than a full 16-bit axis, so a stick that never reaches the
// ends can still give full output; updates widen it.
constexpr int32_t kStickStartRange = 20000;

// Element cookie order; each maps to the virtual joystick's button or axis,
// which is SDL's game-controller button or axis of the same meaning.
struct ElementInfo {
    bool axis;
    int index;  // SDL_GameControllerButton or SDL_GameControllerAxis
    // Zero for the guide button, which therefore reads as released, and unused for axes.
    WORD mask;  // button bit in the XInput state
};

// The array index is the cookie. Buttons must fill 0 to 14 and axes 15 to 20, in the order that
// the cases of GetHIDElementState spell out as numbers; moving a row means changing both.
const ElementInfo kElements[kPadElements] = {
    {false, SDL_CONTROLLER_BUTTON_A, XINPUT_GAMEPAD_A},
    {false, SDL_CONTROLLER_BUTTON_B, XINPUT_GAMEPAD_B},
    {false, SDL_CONTROLLER_BUTTON_X, XINPUT_GAMEPAD_X},
    {false, SDL_CONTROLLER_BUTTON_Y, XINPUT_GAMEPAD_Y},
    {false, SDL_CONTROLLER_BUTTON_LEFTSHOULDER, XINPUT_GAMEPAD_LEFT_SHOULDER},
    {false, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, XINPUT_GAMEPAD_RIGHT_SHOULDER},
    {false, SDL_CONTROLLER_BUTTON_LEFTSTICK, XINPUT_GAMEPAD_LEFT_THUMB},
    {false, SDL_CONTROLLER_BUTTON_RIGHTSTICK, XINPUT_GAMEPAD_RIGHT_THUMB},
    {false, SDL_CONTROLLER_BUTTON_START, XINPUT_GAMEPAD_START},
    {false, SDL_CONTROLLER_BUTTON_BACK, XINPUT_GAMEPAD_BACK},
    {false, SDL_CONTROLLER_BUTTON_GUIDE, 0},
    {false, SDL_CONTROLLER_BUTTON_DPAD_UP, XINPUT_GAMEPAD_DPAD_UP},
    {false, SDL_CONTROLLER_BUTTON_DPAD_DOWN, XINPUT_GAMEPAD_DPAD_DOWN},
    {false, SDL_CONTROLLER_BUTTON_DPAD_LEFT, XINPUT_GAMEPAD_DPAD_LEFT},
    {false, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, XINPUT_GAMEPAD_DPAD_RIGHT},
    {true, SDL_CONTROLLER_AXIS_LEFTX, 0},
    {true, SDL_CONTROLLER_AXIS_LEFTY, 0},
    {true, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0},
    {true, SDL_CONTROLLER_AXIS_RIGHTX, 0},
    {true, SDL_CONTROLLER_AXIS_RIGHTY, 0},
    {true, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0},
};
constexpr int kButtons = kPadFirstAxisCookie;
constexpr int kAxes = kPadElements - kPadFirstAxisCookie;

PadJoystick sPads[kSlots];
unsigned sConnectedMask = 0;
bool sInited = false;
bool sDeviceAdded = false;
bool sDeviceRemoved = false;
Uint32 sTickEvent = 0;
SDL_TimerID sTimer = 0;
// Atomic because SDL runs timer callbacks on a thread of its own. While it is true a tick is
// waiting in the event queue, so a stalled event loop finds one tick there and not a backlog.
std::atomic<bool> sTickQueued{false};

// Slot 0 is a real slot, so a cleared record needs -1 to count as empty.
void ClearRecord(PadJoystick& pad) {
    std::memset(&pad, 0, sizeof pad);
    pad.slot = -1;
}

bool IsTrueGamePad(int slot) {
    XINPUT_CAPABILITIES caps{};
    return SDL_XInputGetCapabilities(static_cast<DWORD>(slot), 0xFFFF, &caps) == 0 &&
           caps.Type == XINPUT_DEVTYPE_GAMEPAD && caps.SubType == XINPUT_DEVSUBTYPE_GAMEPAD;
}

// The bit follows the slot's current pad, so that a guitar or drum kit
// taking a game pad's old slot does not become a joystick.
void UpdateMask(int slot) {
    if (IsTrueGamePad(slot))
        sConnectedMask |= 1u << slot;
    else
        sConnectedMask &= ~(1u << slot);
}

void SDLCALL PadUpdate(void* userdata) {
    SDL_SYS_JoystickUpdate(*static_cast<PadJoystick*>(userdata));
}

// Reads the slot at call time, so once the pad has left the request goes out with slot -1 and not
// with a slot another pad may hold.
int SDLCALL PadRumble(void* userdata, Uint16 low, Uint16 high) {
    return MacHaptic_RumbleXInputDevice(static_cast<PadJoystick*>(userdata)->slot, low, high);
}

// Clears pendingAdd first, so a failed attach is reported once and not retried by each later pass.
// The record then stays live but unlisted.
void Attach(PadJoystick& pad) {
    pad.pendingAdd = false;
    SDL_VirtualJoystickDesc desc;
    std::memset(&desc, 0, sizeof desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = kAxes;
    desc.nbuttons = kButtons;
    desc.vendor_id = kPadVendor;
    desc.product_id = kPadProduct;
    desc.button_mask = (1u << kButtons) - 1;  // SDL's buttons A to dpad right, in its order
    desc.axis_mask = (1u << kAxes) - 1;
    desc.name = kPadName;
    desc.userdata = &pad;
    desc.Update = PadUpdate;
    // Depends on InitXBox360Device having called MacHaptic_AddXInputDevice before this pass.
    desc.Rumble = MacHaptic_HasXInputDevice(pad.slot) ? PadRumble : nullptr;
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index < 0) {
        std::fprintf(stderr, "pad in slot %d not attached: %s\n", pad.slot, SDL_GetError());
        return;
    }
    // A device index shifts as joysticks come and go; the instance id stays with this one, so
    // later lookups use it.
    pad.instance = SDL_JoystickGetDeviceInstanceID(index);
    pad.listed = true;
    std::fprintf(stderr, "pad in slot %d: %s\n", pad.slot, kPadName);
}

void Detach(const PadJoystick& pad) {
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (SDL_JoystickGetDeviceInstanceID(i) == pad.instance) {
            SDL_JoystickDetachVirtual(i);
            return;
        }
    }
}

// Stores the ranges of the six axes under the pad's USB location, so the record must still hold
// both. Without a cache path nothing is saved.
void SaveCalibration(const PadJoystick& pad) {
    std::string path;
    if (!CopyXnputCalibrationCacheURL(path))
        return;
    std::vector<PadAxisCalibration> axes;
    for (int cookie = kPadFirstAxisCookie; cookie < kPadElements; ++cookie)
        axes.push_back(PadAxisCalibration{cookie, pad.elements[cookie].min, pad.elements[cookie].max});
    PadCalibration::Store(path, pad.location, axes);
}

Uint32 SDLCALL TickTimer(Uint32 interval, void*) {
    if (!sTickQueued.exchange(true)) {
        SDL_Event event;
        std::memset(&event, 0, sizeof event);
        event.type = sTickEvent;
        // SDL_PushEvent gives 1 only when the event was queued. If it was filtered out or failed,
        // the flag is dropped again, or no later tick would ever be sent.
        if (SDL_PushEvent(&event) != 1)
            sTickQueued = false;
    }
    // Returning the interval keeps the timer repeating; 0 would end it.
    return interval;
}

// The event type is registered once and kept across quit and init, since SDL does not take such
// numbers back. A failed registration leaves 0, starts no timer and is tried again at the next
// init.
void StartTicks() {
    if (sTickEvent == 0) {
        const Uint32 type = SDL_RegisterEvents(1);
        sTickEvent = type == static_cast<Uint32>(-1) ? 0 : type;
    }
    if (sTickEvent != 0 && sTimer == 0)
        sTimer = SDL_AddTimer(kPadTickMs, TickTimer, nullptr);
}

// A tick already queued can still arrive afterwards; PadJoystick_Tick then returns because sInited
// is false.
void StopTicks() {
    if (sTimer != 0)
        SDL_RemoveTimer(sTimer);
    sTimer = 0;
}

}  // namespace

bool PadJoystick_UsbDriverRequested() {
    const char* value = std::getenv("PVX_PAD_DRIVER");
    return value != nullptr && std::strcmp(value, "usb") == 0;
}

// A slot out of range gets the record of slot 0.
const PadJoystick& PadJoystick_Record(int slot) {
    return sPads[slot < 0 || slot >= kSlots ? 0 : slot];
}

int SDL_SYS_JoystickInit() {
    if (sInited)
        return SDL_SetError("Joystick: Device list already inited.");
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0)
        return SDL_SetError("Joystick: Couldn't initialize HID Manager");
    sInited = true;
    SDL_XInputEnable(true);  // starts the driver, which finds the pads plugged in
    sConnectedMask = 0;
    for (int slot = 0; slot < kSlots; ++slot) {
        UpdateMask(slot);
        InitXBox360Device(slot);
    }
    // Set after the loop has taken the pads found so far, so these are not set up twice; later
    // arrivals come through the callback.
    SDL_XInputSetCallback(CallbackXBox360);
    SDL_SYS_JoystickDetect();
    StartTicks();
    return SDL_NumJoysticks();
}

void CallbackXBox360(int slot, int connected) {
    if (slot < 0 || slot >= kSlots)
        return;
    PadJoystick& pad = sPads[slot];
    if (connected) {
        UpdateMask(slot);
        if (pad.listed) {
            // The old pad's joystick is still attached; the detection pass
            // frees it before the record is set up again.
            pad.reinit = true;
            sDeviceAdded = true;
            return;
        }
        InitXBox360Device(slot);
        return;
    }
    // The mask bit may stay set: UpdateMask rewrites it at the next arrival, before
    // InitXBox360Device reads it.
    MacHaptic_RemoveXInputDevice(slot);
    pad.removed = true;
    // Cancels the set-up of a pad that came and went between two passes. Location and ranges are
    // left in place for FreeDevice to save.
    pad.reinit = false;
    pad.slot = -1;
    sDeviceRemoved = true;
}

// Leaves the record empty when the slot holds no true game pad. It overwrites the record, so a
// listed pad must go through FreeDevice first or its joystick would stay attached.
void InitXBox360Device(int slot) {
    PadJoystick& pad = sPads[slot];
    ClearRecord(pad);
    if ((sConnectedMask & (1u << slot)) == 0)
        return;
    pad.slot = slot;
    pad.live = true;
    pad.location = SDL_XInputGetLocationID(static_cast<DWORD>(slot));
    for (int cookie = kPadFirstAxisCookie; cookie < kPadElements; ++cookie) {
        const ElementInfo& info = kElements[cookie];
        const bool trigger =
            info.index == SDL_CONTROLLER_AXIS_TRIGGERLEFT || info.index == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
        // Triggers start with an empty range that the first reports open. At rest -32768 becomes
        // the minimum while the maximum is still 0, so a half press (128, value 0) gives full
        // output until the trigger has been pressed further.
        pad.elements[cookie].min = trigger ? 0 : -kStickStartRange;
        pad.elements[cookie].max = trigger ? 0 : kStickStartRange;
    }
    std::string path;
    PadCalibrationTable table;
    // Without a cache path, a readable table or an entry for this location, the starting ranges
    // stand.
    if (CopyXnputCalibrationCacheURL(path) && PadCalibration::Load(path, table)) {
        auto entry = table.find(pad.location);
        if (entry != table.end())
            for (int cookie = kPadFirstAxisCookie; cookie < kPadElements; ++cookie)
                GetMinMax(entry->second, cookie, &pad.elements[cookie].min, &pad.elements[cookie].max);
    }
    MacHaptic_AddXInputDevice(slot);
    pad.pendingAdd = true;
    sDeviceAdded = true;
}

// Removals go first. When a pad was swapped between passes, the first half detaches the old
// joystick and saves its ranges, carrying reinit over the clearing; the second half then sets up
// and attaches the new pad.
void SDL_SYS_JoystickDetect() {
    if (sDeviceRemoved) {
        sDeviceRemoved = false;
        for (PadJoystick& pad : sPads) {
            if (!pad.removed)
                continue;
            const bool reinit = pad.reinit;
            FreeDevice(pad);
            pad.reinit = reinit;
        }
    }
    if (sDeviceAdded) {
        // Lowered before the loop, because InitXBox360Device raises it again; the following pass
        // then just finds nothing pending.
        sDeviceAdded = false;
        for (int slot = 0; slot < kSlots; ++slot) {
            PadJoystick& pad = sPads[slot];
            if (pad.reinit) {
                FreeDevice(pad);
                InitXBox360Device(slot);
            }
            if (pad.pendingAdd)
                Attach(pad);
        }
    }
}

int32_t GetHIDElementState(const PadJoystick& pad, int cookie) {
    const XINPUT_GAMEPAD& gamepad = pad.state.Gamepad;
    switch (cookie) {
        case 15:
            return gamepad.sThumbLX;
        case 16:
            // The complement flips the axis without overflow: 32767 becomes -32768 and -32768
            // becomes 32767, whereas negating -32768 would not fit 16 bits.
            return static_cast<SHORT>(~gamepad.sThumbLY);  // down is positive
        case 17:
            // Spreads the byte over the signed range: 0 gives -32768, 128 gives 0 and 255 gives
            // 32512.
            return gamepad.bLeftTrigger * 256 - 32768;
        case 18:
            return gamepad.sThumbRX;
        case 19:
            return static_cast<SHORT>(~gamepad.sThumbRY);
        case 20:
            return gamepad.bRightTrigger * 256 - 32768;
        default:
            if (cookie < 0 || cookie >= kPadFirstAxisCookie)
                return 0;
            return (gamepad.wButtons & kElements[cookie].mask) != 0 ? 1 : 0;
    }
}

void SDL_SYS_JoystickUpdate(PadJoystick& pad) {
    if (pad.slot < 0)
        return;
    // This pumps the driver, so CallbackXBox360 may run inside it and set pad.slot to -1. The
    // joystick looked up next is still attached, since detaching waits for the detection pass.
    SDL_XInputGetState(static_cast<DWORD>(pad.slot), &pad.state);
    SDL_Joystick* joystick = SDL_JoystickFromInstanceID(pad.instance);
    if (joystick == nullptr)
        return;
    for (int cookie = 0; cookie < kPadElements; ++cookie) {
        const int32_t value = GetHIDElementState(pad, cookie);
        PadElement& element = pad.elements[cookie];
        if (value < element.min)
            element.min = value;
        if (value > element.max)
            element.max = value;
        const ElementInfo& info = kElements[cookie];
        if (!info.axis) {
            SDL_JoystickSetVirtualButton(joystick, info.index, value >= 1 ? SDL_PRESSED : SDL_RELEASED);
            continue;
        }
        const int64_t range = int64_t(element.max) - element.min;
        // An axis whose range is still empty keeps its last output; this also avoids dividing by
        // zero.
        if (range == 0)
            continue;
        // Maps min to -32768 and max to 32767. With the starting range of 20000 either way, 10000
        // gives 30000 * 65535 / 40000 - 32768 = 16383. The product can pass 32 bits, hence
        // int64_t.
        const int64_t scaled = (int64_t(value) - element.min) * 65535 / range - 32768;
        SDL_JoystickSetVirtualAxis(joystick, info.index, static_cast<Sint16>(scaled));
    }
}

// Detaching and saving both read the record, so clearing comes last. On an already cleared record
// this does nothing more.
void FreeDevice(PadJoystick& pad) {
    if (pad.listed)
        Detach(pad);
    if (pad.live)
        SaveCalibration(pad);
    ClearRecord(pad);
}

// Records are freed before SDL's joystick subsystem is left, because detaching needs it. The
// driver stays disabled until the next SDL_SYS_JoystickInit enables it.
void SDL_SYS_JoystickQuit() {
    if (!sInited)
        return;
    StopTicks();
    for (PadJoystick& pad : sPads)
        FreeDevice(pad);
    SDL_XInputEnable(false);
    xbc_xinput_shutdown();
    SDL_XInputSetCallback(nullptr);
    sConnectedMask = 0;
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    sDeviceAdded = false;
    sDeviceRemoved = false;
    sInited = false;
}

void PadJoystick_Tick() {
    if (!sInited)
        return;
    // With no joystick open nothing else may poll the driver, so this is how arrivals and removals
    // get noticed. The zero timeout keeps the UI thread from waiting.
    xbc_pump(0, kDriverPumpRounds);
    SDL_SYS_JoystickDetect();
}

bool PadJoystick_ProcessEvent(const SDL_Event& event) {
    // Without the zero test, an unregistered tick would match events of type 0.
    if (sTickEvent == 0 || event.type != sTickEvent)
        return false;
    // Lowered before the work, so the timer can queue the next tick meanwhile.
    sTickQueued = false;
    PadJoystick_Tick();
    return true;
}
