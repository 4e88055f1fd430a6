/*
 * Turns USB arrivals, removals and input reports into four pad slots that the XInput-style calls
 * read. The first slot lookup or enable call starts the host; supported arrivals go through
 * sDeviceChanged to xbc_device_changed, which opens the pad and puts it in the first empty slot.
 * Each completed read is decoded, stored in the slot and followed by the next read. All of this
 * happens inside xbc_pump, so any call that pumps can change sSlots and run callbacks, and slot
 * contents must be looked at afresh afterwards.
 */
#include "SDL_xboxcontroller.h"

#include <cstring>
#include <vector>

#include "PadReport.h"

namespace {

struct XboxDeviceEntry {
    uint16_t vendor;
    uint16_t product;
    uint8_t kind;
    uint8_t flags;
};

// Vendor and product must both match; devices not listed are dropped on arrival.
const XboxDeviceEntry kDevices[] = {
    {0x045E, 0x028E, kXboxGamePad, 0}, {0x045E, 0x02D1, kXboxGamePad, 0}, {0x0E6F, 0x011F, kXboxGamePad, 0},
    {0x0E6F, 0x0213, kXboxGamePad, 0}, {0x1430, 0x4748, kXboxGuitar, 0},  {0x1BAD, 0x0003, kXboxDrumKit, 0},
};

constexpr int kSDLXboxcontrollerSlots = 4;
constexpr uint8_t kFirstPlayerLights = 6;  // patterns 6 to 9 light players 1 to 4
constexpr int kStatePumpRounds = 15;
constexpr unsigned kDisconnectWaitMs = 100;
constexpr int kDisconnectPumpRounds = 49;

// A null controller marks an empty slot, so zeroing the record empties it. left and right hold the
// last requested motor speeds, even while output is disabled; packet counts the gamepad reports.
struct PadSlot {
    XboxController* controller;
    XINPUT_GAMEPAD gamepad;
    uint8_t kind;
    uint8_t lights;
    uint8_t left;
    uint8_t right;
    uint32_t location;
    uint32_t packet;
};

// The pads now plugged in, kept so that a removal, which is looked up by location alone, can be
// reported with its vendor and product.
struct Arrival {
    uint32_t location;
    uint16_t vendor;
    uint16_t product;
};

bool sInitialized = false;
bool sEnabled = true;
PadSlot sSlots[kSDLXboxcontrollerSlots];
std::vector<Arrival> sArrivals;
XboxDeviceChangedCallback sDeviceChanged = nullptr;
XInputConnectionCallback sConnectionCallback = nullptr;
usb::UsbHost* sHost = nullptr;
// True only for the libusb host created here; a host passed in by the caller is never deleted.
bool sOwnsHost = false;

const XboxDeviceEntry* FindDevice(uint16_t vendor, uint16_t product) {
    for (const XboxDeviceEntry& entry : kDevices)
        if (entry.vendor == vendor && entry.product == product)
            return &entry;
    return nullptr;
}

// Slots are zeroed before registration, since starting the host can lead to arrivals. The flag is
// set even when no host could start, so another try needs xbc_xinput_shutdown first.
void EnsureInitialized() {
    if (sInitialized)
        return;
    std::memset(sSlots, 0, sizeof sSlots);
    xbc_register_for_device_changes(xbc_device_changed);
    sInitialized = true;
}

PadSlot* SlotAt(DWORD index) {
    EnsureInitialized();
    if (index >= kSDLXboxcontrollerSlots || sSlots[index].controller == nullptr)
        return nullptr;
    return &sSlots[index];
}

// Empty slots hold a null controller, so without the null test a null argument would match one of
// them.
PadSlot* SlotOf(const XboxController* controller) {
    for (PadSlot& slot : sSlots)
        if (slot.controller == controller && controller != nullptr)
            return &slot;
    return nullptr;
}

void Send(XboxController* controller, const uint8_t* bytes, size_t length) {
    if (controller->pipes != nullptr)
        controller->pipes->Write(bytes, length);  // a failed write skips that message
}

void SendLights(XboxController* controller, uint8_t pattern) {
    uint8_t message[PadReport::kMaxMessage];
    Send(controller, message, PadReport::BuildLights(pattern, message));
}

void OnUsbDeviceChange(void*, uint32_t location, uint16_t vendor, uint16_t product, bool added) {
    if (added)
        xbc_usb_device_connected(location, vendor, product);
    else
        xbc_usb_device_removed(location);
}

// Masks a copy, leaving the slot with the report as decoded. The fields zeroed here for guitars
// and drum kits are those SDL_XInputGetCapabilities gives as 0 for them.
void CopyMasked(const PadSlot& slot, XINPUT_GAMEPAD* out) {
    *out = slot.gamepad;
    switch (slot.kind) {
        case kXboxGuitar:
        case kXboxGuitarAlt:
            // Drops the two stick clicks (0x00C0) as well as 0x0C00, the part removed for every
            // kind: 0x1040 becomes 0x1000.
            out->wButtons &= 0xF33F;
            out->sThumbLY = 0;
            break;
        case kXboxDrumKit:
            out->wButtons &= 0xF33F;
            out->bLeftTrigger = 0;
            out->bRightTrigger = 0;
            out->sThumbLX = 0;
            break;
        default:
            out->wButtons &= 0xF3FF;
            break;
    }
}

}  // namespace

// Deletes the previous host if it was created here. Pipes opened from that host must be gone by
// then, as xbc_xinput_shutdown arranges.
void xbc_set_usb_host(usb::UsbHost* host) {
    if (sOwnsHost)
        delete sHost;
    sHost = host;
    sOwnsHost = false;
}

// Stops the host before forgetting the arrivals, so none is reported halfway. With null the host
// is stopped but kept, because pads being disconnected still have to be pumped.
void xbc_register_for_device_changes(XboxDeviceChangedCallback callback) {
    if (sHost != nullptr)
        sHost->Stop();
    sArrivals.clear();
    sDeviceChanged = nullptr;
    if (callback == nullptr)
        return;
    if (sHost == nullptr) {
        sHost = usb::CreateLibusbHost();
        sOwnsHost = sHost != nullptr;
        if (sHost == nullptr)
            return;
    }
    // Set before Start so that arrivals reported during it get through, and taken back if Start
    // fails.
    sDeviceChanged = callback;
    if (!sHost->Start(OnUsbDeviceChange, nullptr))
        sDeviceChanged = nullptr;
}

void xbc_usb_device_connected(uint32_t location, uint16_t vendor, uint16_t product) {
    if (FindDevice(vendor, product) == nullptr)
        return;
    // Recorded before the callback, which can pump the host and so deliver this pad's removal.
    sArrivals.push_back(Arrival{location, vendor, product});
    if (sDeviceChanged != nullptr)
        sDeviceChanged(location, vendor, product, 1);
}

void xbc_usb_device_removed(uint32_t location) {
    for (size_t i = 0; i < sArrivals.size(); ++i) {
        if (sArrivals[i].location != location)
            continue;
        // Copied and erased first: the callback disconnects the pad, which pumps the host and may
        // append to sArrivals, making references and indexes into it stale.
        const Arrival arrival = sArrivals[i];
        sArrivals.erase(sArrivals.begin() + static_cast<std::ptrdiff_t>(i));
        if (sDeviceChanged != nullptr)
            sDeviceChanged(arrival.location, arrival.vendor, arrival.product, 0);
        return;
    }
}

void xbc_device_changed(uint32_t location, uint16_t vendor, uint16_t product, int added) {
    if (added) {
        for (int index = 0; index < kSDLXboxcontrollerSlots; ++index) {
            PadSlot& slot = sSlots[index];
            if (slot.controller != nullptr)
                continue;
            XboxController* controller = xbc_connect_to_controller(location, vendor, product);
            if (controller == nullptr)
                return;  // the search ends at the first empty slot either way
            // The slot is filled before the callbacks are hooked up, because xbc_gamepad_changed
            // and xbc_lights_changed find it by its controller.
            std::memset(&slot, 0, sizeof slot);
            slot.controller = controller;
            slot.location = location;
            slot.kind = controller->kind;
            // Brings the motors in line with the zeroed left and right.
            xbc_set_vibration(controller, 0, 0);
            // Slot 0 shows pattern 6, slot 3 pattern 9.
            slot.lights = static_cast<uint8_t>(kFirstPlayerLights + index);
            controller->lightsChanged = xbc_lights_changed;
            SendLights(controller, slot.lights);
            controller->gamepadChanged = xbc_gamepad_changed;
            // Reported last, so the callback can already query the slot, as CallbackXBox360 does
            // for its capabilities.
            if (sConnectionCallback != nullptr)
                sConnectionCallback(index, 1);
            return;
        }
        return;  // no empty slot: the pad is ignored
    }
    for (int index = 0; index < kSDLXboxcontrollerSlots; ++index) {
        PadSlot& slot = sSlots[index];
        if (slot.controller == nullptr || slot.location != location)
            continue;
        // Cleared and reported before the disconnection pumps the host, which
        // may deliver an arrival that takes this slot.
        XboxController* controller = slot.controller;
        std::memset(&slot, 0, sizeof slot);
        if (sConnectionCallback != nullptr)
            sConnectionCallback(index, 0);
        xbc_disconnect_from_controller(controller);
    }
}

// Returns a controller the caller must end with xbc_disconnect_from_controller, or null when there
// is no host, no matching interface or no running read. Its callbacks are still null, so reports
// are dropped until the caller sets them.
XboxController* xbc_connect_to_controller(uint32_t location, uint16_t vendor, uint16_t product) {
    if (sHost == nullptr)
        return nullptr;
    const XboxDeviceEntry* entry = FindDevice(vendor, product);
    XboxController* controller = new XboxController{};
    controller->live = 1;
    controller->kind = entry != nullptr ? entry->kind : 0;
    controller->flags = entry != nullptr ? entry->flags : 0;
    controller->vendor = vendor;
    controller->product = product;
    const bool newer = product == kXboxNewerProtocolProduct;
    // The newer protocol's pad is matched on all three interface values, the others on the last
    // one alone.
    const usb::InterfaceMatch match = newer ? usb::InterfaceMatch{0xFF, 0x47, 0xD0}
                                            : usb::InterfaceMatch{usb::kAnyValue, usb::kAnyValue, 1};
    controller->pipes = sHost->OpenPipes(location, match);
    if (controller->pipes == nullptr || !controller->pipes->StartRead(xbc_read_completion, controller)) {
        delete controller->pipes;
        delete controller;
        return nullptr;
    }
    // Sent before the caller's first rumble and light messages.
    if (newer) {
        uint8_t message[PadReport::kMaxMessage];
        Send(controller, message, PadReport::BuildStart(message));
    }
    return controller;
}

// Accepts null, which lets xbc_xinput_shutdown pass empty slots. Motors and lights are switched
// off while the pipes still exist.
void xbc_disconnect_from_controller(XboxController* controller) {
    if (controller == nullptr)
        return;
    xbc_set_vibration(controller, 0, 0);
    SendLights(controller, 0);
    // Reports arriving during the pump below must not reach callbacks any more.
    controller->gamepadChanged = nullptr;
    controller->lightsChanged = nullptr;
    xbc_pump(kDisconnectWaitMs, kDisconnectPumpRounds);  // lets the two writes complete
    // Pipes go first, since their read completion carries the controller as its context.
    delete controller->pipes;
    delete controller;
}

// Leaves the slot's left and right alone, so SDL_XInputEnable can silence the pad and later
// restore its speeds.
void xbc_set_vibration(XboxController* controller, uint8_t left, uint8_t right) {
    uint8_t message[PadReport::kMaxMessage];
    const bool newer = controller->product == kXboxNewerProtocolProduct;
    Send(controller, message, PadReport::BuildRumble(newer, left, right, message));
}

void xbc_read_completion(void* context, int status, const uint8_t* bytes, size_t length) {
    XboxController* controller = static_cast<XboxController*>(context);
    if (status == 0) {
        XINPUT_GAMEPAD gamepad{};
        uint8_t lights = 0;
        switch (PadReport::Decode(bytes, length, &gamepad, &lights)) {
            case PadReport::kGamepad:
                if (controller->gamepadChanged != nullptr)
                    controller->gamepadChanged(controller, gamepad);
                break;
            case PadReport::kLights:
                // Passes on the raw report; the pattern decoded into lights is not used, and
                // xbc_lights_changed takes it from byte 2 itself.
                if (controller->lightsChanged != nullptr)
                    controller->lightsChanged(controller, bytes, length);
                break;
            default:
                break;
        }
    }
    // One read gives one completion, so reports would stop without this. It also runs after a
    // failed read and after an ignored report, once bytes is no longer needed.
    controller->pipes->StartRead(xbc_read_completion, controller);
}

void xbc_gamepad_changed(XboxController* controller, const XINPUT_GAMEPAD& gamepad) {
    if (PadSlot* slot = SlotOf(controller)) {
        slot->gamepad = gamepad;
        // Counts every gamepad report, even one equal to the last, so a new number does not prove
        // a change.
        ++slot->packet;
    }
}

void xbc_lights_changed(XboxController* controller, const uint8_t* report, size_t length) {
    PadSlot* slot = SlotOf(controller);
    if (slot != nullptr && length > 2)
        slot->lights = report[2];
}

// Stops at the first round that handled nothing, so maxRounds only limits a steady stream of
// reports. Without a host it returns at once.
void xbc_pump(unsigned timeoutMs, int maxRounds) {
    for (int round = 0; round < maxRounds && sHost != nullptr; ++round)
        if (!sHost->Pump(timeoutMs))
            break;
}

// Until the pad reports a pattern, this is the one sent when it connected.
uint8_t xbc_get_lights(DWORD index) {
    const PadSlot* slot = SlotAt(index);
    return slot != nullptr ? slot->lights : 0;
}

// Unregisters first, so the pumping done by each disconnection cannot fill a slot again. An owned
// host is deleted only after all pipes are gone; a caller's host stays set for the next start. The
// connection callback is not told of these removals.
void xbc_xinput_shutdown() {
    if (!sInitialized)
        return;
    xbc_register_for_device_changes(nullptr);
    for (PadSlot& slot : sSlots) {
        XboxController* controller = slot.controller;
        std::memset(&slot, 0, sizeof slot);
        xbc_disconnect_from_controller(controller);
    }
    if (sOwnsHost)
        xbc_set_usb_host(nullptr);
    sInitialized = false;
}

DWORD SDL_XInputGetState(DWORD index, XINPUT_STATE* state) {
    if (SlotAt(index) == nullptr)
        return ERROR_DEVICE_NOT_CONNECTED;
    if (sEnabled)
        xbc_pump(0, kStatePumpRounds);
    // Looked up again by index because the pump may have emptied the slot or given it to another
    // pad. An emptied slot yields a zeroed state and still returns 0.
    const PadSlot& slot = sSlots[index];  // cleared when the pump saw the pad leave
    if (sEnabled)
        CopyMasked(slot, &state->Gamepad);
    else
        state->Gamepad = XINPUT_GAMEPAD{};
    state->dwPacketNumber = slot.packet;
    return 0;
}

DWORD SDL_XInputSetState(DWORD index, const XINPUT_VIBRATION* vibration) {
    PadSlot* slot = SlotAt(index);
    if (slot == nullptr)
        return ERROR_DEVICE_NOT_CONNECTED;
    // Scales 16 bits to 8 and cuts off the fraction: 65535 gives 255, 32768 gives 127. The speeds
    // are stored even while disabled, and sent by the next SDL_XInputEnable(true).
    slot->left = static_cast<uint8_t>(vibration->wLeftMotorSpeed / 65535.0 * 255);
    slot->right = static_cast<uint8_t>(vibration->wRightMotorSpeed / 65535.0 * 255);
    if (sEnabled)
        xbc_set_vibration(slot->controller, slot->left, slot->right);
    return 0;
}

DWORD SDL_XInputGetCapabilities(DWORD index, DWORD flags, XINPUT_CAPABILITIES* capabilities) {
    const PadSlot* slot = SlotAt(index);
    if (slot == nullptr)
        return ERROR_DEVICE_NOT_CONNECTED;
    const uint8_t deviceFlags = slot->controller->flags;
    const SHORT full = static_cast<SHORT>(0xFFC0);
    XINPUT_CAPABILITIES caps{};
    caps.Type = XINPUT_DEVTYPE_GAMEPAD;
    // Device flags are reported only when the caller passes 0xFFFF; any other value gets 0.
    caps.Flags = flags == 0xFFFF ? deviceFlags : 0;
    switch (slot->kind) {
        case kXboxGuitar:
        case kXboxGuitarAlt:
            caps.SubType = slot->kind == kXboxGuitar ? 7 : 6;
            caps.Gamepad =
                XINPUT_GAMEPAD{0xF33F, 255, 255, (deviceFlags & 1) ? full : SHORT(0), 0, full, full};
            break;
        case kXboxDrumKit: {
            caps.SubType = 8;
            const SHORT y = (deviceFlags & 2) ? full : SHORT(0);
            caps.Gamepad = XINPUT_GAMEPAD{0xF33F, 0, 0, 0, y, y, y};
            break;
        }
        default:
            caps.SubType = XINPUT_DEVSUBTYPE_GAMEPAD;
            caps.Gamepad = XINPUT_GAMEPAD{0xF3FF, 255, 255, full, full, full, full};
            caps.Vibration = XINPUT_VIBRATION{255, 255};
            break;
    }
    *capabilities = caps;
    return 0;
}

// Disabling silences the motors but keeps the stored speeds, so enabling brings them back. While
// disabled, SDL_XInputGetState neither pumps nor shows input.
void SDL_XInputEnable(bool enable) {
    EnsureInitialized();
    for (PadSlot& slot : sSlots) {
        if (slot.controller == nullptr)
            continue;
        if (enable)
            xbc_set_vibration(slot.controller, slot.left, slot.right);
        else
            xbc_set_vibration(slot.controller, 0, 0);
    }
    sEnabled = enable;
}

// Holds a single callback, and pads already connected are not announced to a new one.
void SDL_XInputSetCallback(XInputConnectionCallback callback) {
    sConnectionCallback = callback;
}

DWORD SDL_XInputGetLocationID(DWORD index) {
    const PadSlot* slot = SlotAt(index);
    if (slot == nullptr)
        return ERROR_DEVICE_NOT_CONNECTED;
    // The location keys the saved calibration, so InitXBox360Device relies on the driver being
    // enabled when it asks.
    return sEnabled ? slot->location : 0;
}
