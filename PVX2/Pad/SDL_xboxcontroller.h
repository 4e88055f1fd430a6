#pragma once
// User-space driver for the supported USB game pads (a fixed table of
// vendor and product ids) with four pad slots behind an XInput-style API.
// The USB transport is a usb::UsbHost: libusb by default, a stand-in in
// tests (xbc_set_usb_host before the first call).
//
// Threads: one thread only, the UI thread; arrivals, removals and reports
// are delivered while the host is pumped (by SDL_XInputGetState, by
// xbc_pump and while a pad disconnects). Nothing is locked.
#include <cstddef>
#include <cstdint>

#include "UsbHost.h"
#include "XInputRecords.h"

// Pad kinds of the device table.
enum XboxPadKind : uint8_t { kXboxGamePad = 0, kXboxGuitar = 1, kXboxGuitarAlt = 2, kXboxDrumKit = 3 };

constexpr uint16_t kXboxNewerProtocolProduct = 0x02D1;

struct XboxController;
typedef void (*XboxGamepadCallback)(XboxController* controller, const XINPUT_GAMEPAD& gamepad);
typedef void (*XboxLightsCallback)(XboxController* controller, const uint8_t* report, size_t length);

// One connected pad.
struct XboxController {
    uint8_t live;
    uint8_t flags;
    uint8_t kind;
    XboxGamepadCallback gamepadChanged;
    XboxLightsCallback lightsChanged;
    uint16_t vendor;
    uint16_t product;
    usb::UsbPipes* pipes;
};

// XInput-style API; index 0 to 3 (any other index is answered like an
// empty slot). Results 0 or ERROR_DEVICE_NOT_CONNECTED.
DWORD SDL_XInputGetState(DWORD index, XINPUT_STATE* state);
DWORD SDL_XInputSetState(DWORD index, const XINPUT_VIBRATION* vibration);
DWORD SDL_XInputGetCapabilities(DWORD index, DWORD flags, XINPUT_CAPABILITIES* capabilities);
void SDL_XInputEnable(bool enable);
typedef void (*XInputConnectionCallback)(int index, int connected);
void SDL_XInputSetCallback(XInputConnectionCallback callback);
DWORD SDL_XInputGetLocationID(DWORD index);

// Driver internals.
typedef void (*XboxDeviceChangedCallback)(uint32_t location, uint16_t vendor, uint16_t product, int added);
void xbc_set_usb_host(usb::UsbHost* host);  // not owned; null goes back to libusb
void xbc_register_for_device_changes(XboxDeviceChangedCallback callback);  // null unregisters
void xbc_usb_device_connected(uint32_t location, uint16_t vendor, uint16_t product);
void xbc_usb_device_removed(uint32_t location);
void xbc_device_changed(uint32_t location, uint16_t vendor, uint16_t product, int added);
XboxController* xbc_connect_to_controller(uint32_t location, uint16_t vendor, uint16_t product);
void xbc_disconnect_from_controller(XboxController* controller);
void xbc_set_vibration(XboxController* controller, uint8_t left, uint8_t right);
void xbc_read_completion(void* context, int status, const uint8_t* bytes, size_t length);
void xbc_gamepad_changed(XboxController* controller, const XINPUT_GAMEPAD& gamepad);
void xbc_lights_changed(XboxController* controller, const uint8_t* report, size_t length);
void xbc_xinput_shutdown();
// Pumps the host with the given timeout while something was handled, at
// most maxRounds times.
void xbc_pump(unsigned timeoutMs, int maxRounds);
// The LED pattern the pad in index last reported (0 when empty).
uint8_t xbc_get_lights(DWORD index);
