/*
 * Creates input devices by GUID and lists the attached ones, with one implementation serving both
 * an 8-bit and a wide interface. Both CreateDevice methods go through CreateDeviceOfWidth, which
 * shares a live mouse or keyboard, builds a new object for each pad request, and runs Initialize
 * on what it built before handing it out. Wide enumeration runs the 8-bit one with an adapter
 * callback that converts each record on its way to the caller.
 */
#include "DInput_MacFactory.h"

#include <cstdio>
#include <cstring>
#include <mutex>

#include "DInput_MacWide.h"
#include "MacUtils.h"

IDirectInput_Mac* IDirectInput_Mac::sInstance = nullptr;

namespace {

// Makes a new device of the width asked for; returns its 8-bit part and
// puts the interface pointer of that width in *out.
template <class Device, class WideDevice>
Device* MakeDevice(bool wide, void** out) {
    if (wide) {
        // A wide device has two interface bases, which need not share an address. The cast must
        // happen while the full type is known, because a void* cannot be adjusted afterwards.
        WideDevice* device = new WideDevice;
        *out = static_cast<IDirectInputDevice8W*>(device);
        return device;
    }
    Device* device = new Device;
    *out = static_cast<IDirectInputDevice8A*>(device);
    return device;
}

// The interface pointer of a width for an existing singleton; null when the
// singleton was made for the other width.
void* InterfaceOf(DInputDevice_Mac* device, bool wide) {
    // Wide devices derive from the 8-bit ones, so the 8-bit request works for both kinds. The
    // other direction needs a run-time cast, which gives null for a device built as plain 8-bit.
    if (!wide)
        return static_cast<IDirectInputDevice8A*>(device);
    return dynamic_cast<IDirectInputDevice8W*>(device);
}

// Carries the caller's callback and ref through the single ref argument of the 8-bit enumeration.
struct WideEnum {
    LPDIENUMDEVICESCALLBACKW callback;
    LPVOID ref;
};

BOOL IDirectInputW_Mac_EnumDevicesWCB(LPCDIDEVICEINSTANCEA narrow, LPVOID ref) {
    const WideEnum* wideEnum = static_cast<const WideEnum*>(ref);
    DIDEVICEINSTANCEW wide{};
    wide.dwSize = sizeof(wide);
    wide.guidInstance = narrow->guidInstance;
    wide.guidProduct = narrow->guidProduct;
    wide.dwDevType = narrow->dwDevType;
    const PVX::StrConv conv = PVX::MakeStrConv(PVX::kStrEncUTF8, PVX::kStrEncUTF32LE);
    PVX::StrCopy(wide.tszInstanceName, MAX_PATH, narrow->tszInstanceName, conv);
    PVX::StrCopy(wide.tszProductName, MAX_PATH, narrow->tszProductName, conv);
    wide.guidFFDriver = narrow->guidFFDriver;
    wide.wUsagePage = narrow->wUsagePage;
    wide.wUsage = narrow->wUsage;
    // The caller's answer goes back unchanged, so a wide callback can stop the 8-bit loop. The
    // widened record is a local: the pointer is good only during the call.
    return wideEnum->callback(&wide, wideEnum->ref);
}

DIDEVICEINSTANCEA NewInstanceRecord(const GUID& instance, const GUID& product, DWORD type, const char* name,
                                    const char* productName) {
    // Zeroed first, so the fields not filled below, such as guidFFDriver and the usage pair, read
    // as zero.
    DIDEVICEINSTANCEA record{};
    record.dwSize = sizeof(record);
    record.guidInstance = instance;
    record.guidProduct = product;
    record.dwDevType = type;
    DInputMac_CopyName(record.tszInstanceName, MAX_PATH, name);
    DInputMac_CopyName(record.tszProductName, MAX_PATH, productName);
    return record;
}

}  // namespace

IDirectInput_Mac::IDirectInput_Mac() {
    sInstance = this;
}

IDirectInput_Mac::~IDirectInput_Mac() {
    // A later factory may have replaced this one. If A is made, then B, destroying A must leave
    // sInstance pointing at B.
    if (sInstance == this)
        sInstance = nullptr;
}

HRESULT IDirectInput_Mac::QueryInterface(REFIID, LPVOID* out) {
    if (out == nullptr)
        return DIERR_INVALIDPARAM;
    // The IID is ignored: the caller gets the interface of the object's own width, chosen by the
    // virtual Self(), and owns one more reference.
    AddRef();
    *out = Self();
    return DI_OK;
}

ULONG IDirectInput_Mac::AddRef() {
    return ++mRefCount;
}

ULONG IDirectInput_Mac::Release() {
    // The new count is kept in a local because the member is gone once the object deletes itself.
    // Counting starts at 1 for the creator, so one Release without any AddRef destroys the
    // factory.
    const ULONG count = --mRefCount;
    if (count == 0)
        delete this;
    return count;
}

HRESULT IDirectInput_Mac::CreateDevice(REFGUID guid, LPDIRECTINPUTDEVICE8A* out, LPVOID) {
    if (out == nullptr)
        return DIERR_INVALIDPARAM;
    // Stays null on the paths that fail without writing it, so the caller's pointer is null
    // whenever creation fails.
    void* face = nullptr;
    const HRESULT result = CreateDeviceOfWidth(guid, false, &face);
    *out = static_cast<IDirectInputDevice8A*>(face);
    return result;
}

HRESULT IDirectInput_Mac::CreateDeviceOfWidth(REFGUID guid, bool wide, void** out) {
    DInputDevice_Mac* device = nullptr;
    const bool mouse = guid == GUID_SysMouse;
    if (mouse || guid == GUID_SysKeyboard) {
        {
            // The lock covers only the search for a live singleton. The mouse and keyboard
            // constructors take this same non-recursive mutex, so building a device inside this
            // block would deadlock.
            std::lock_guard<std::mutex> lock(DInputDevice_Mac::SingletonMutex());
            DInputDevice_Mac* existing =
                mouse ? static_cast<DInputDevice_Mac*>(IDirectInputDeviceA_MacMouse::Instance())
                      : IDirectInputDeviceA_MacKeyboard::Instance();
            if (existing != nullptr) {
                // Asking for the wide interface of a singleton built as 8-bit ends in E_NOTIMPL,
                // before any reference is added. A shared device is not initialized again.
                void* face = InterfaceOf(existing, wide);
                if (face == nullptr)
                    return E_NOTIMPL;
                existing->AddRef();
                *out = face;
                return DI_OK;
            }
        }
        device =
            mouse ? static_cast<DInputDevice_Mac*>(
                        MakeDevice<IDirectInputDeviceA_MacMouse, IDirectInputDeviceW_MacMouse>(wide, out))
                  : MakeDevice<IDirectInputDeviceA_MacKeyboard, IDirectInputDeviceW_MacKeyboard>(wide, out);
    } else if (IDirectInputDeviceA_MacJoystick::IsPadGUID(guid)) {
        device = MakeDevice<IDirectInputDeviceA_MacJoystick, IDirectInputDeviceW_MacJoystick>(wide, out);
    } else {
        return REGDB_E_CLASSNOTREG;
    }
    // A pad opens its SDL controller in this call, so an index that no longer names a controller
    // fails here. The new device is then released and the caller's pointer cleared.
    const HRESULT result = device->Initialize(nullptr, DIRECTINPUT_VERSION, guid);
    if (result != DI_OK) {
        device->Release();
        *out = nullptr;
    }
    return result;
}

HRESULT IDirectInput_Mac::EnumDevices(DWORD type, LPDIENUMDEVICESCALLBACKA callback, LPVOID ref, DWORD) {
    if (callback == nullptr)
        return DIERR_INVALIDPARAM;
    bool more = true;
    if (type == DI8DEVCLASS_ALL || type == DI8DEVCLASS_GAMECTRL) {
        const int count = SDL_NumJoysticks();
        for (int i = 0; i < count && more; ++i) {
            // Skipped joysticks still use up their index. If device 0 is no game controller and
            // device 1 is, the first record is named "Joystick 2" and its GUID carries index 1,
            // which is what Initialize later passes to SDL.
            if (!SDL_IsGameController(i))
                continue;
            char name[MAX_PATH];
            std::snprintf(name, sizeof(name), "Joystick %d", i + 1);
            const GUID product = IDirectInputDeviceA_MacJoystick::ProductGUID(SDL_JoystickGetDeviceGUID(i));
            const DIDEVICEINSTANCEA record =
                NewInstanceRecord(IDirectInputDeviceA_MacJoystick::PadGUID(i), product, DI8DEVTYPE_JOYSTICK,
                                  name, SDL_GameControllerNameForIndex(i));
            more = callback(&record, ref) == DIENUM_CONTINUE;
        }
    }
    if (more && (type == DI8DEVCLASS_ALL || type == DI8DEVCLASS_POINTER)) {
        const DIDEVICEINSTANCEA record =
            NewInstanceRecord(GUID_SysMouse, GUID{}, DI8DEVTYPE_MOUSE, "Mouse 1", "Mouse");
        more = callback(&record, ref) == DIENUM_CONTINUE;
    }
    if (more && (type == DI8DEVCLASS_ALL || type == DI8DEVCLASS_KEYBOARD)) {
        const DIDEVICEINSTANCEA record =
            NewInstanceRecord(GUID_SysKeyboard, GUID{}, DI8DEVTYPE_KEYBOARD, "Keyboard 1", "Keyboard");
        // The last record, so the callback's answer no longer matters.
        callback(&record, ref);
    }
    return DI_OK;
}

HRESULT IDirectInput_Mac::GetDeviceStatus(REFGUID) {
    return E_NOTIMPL;
}

HRESULT IDirectInput_Mac::RunControlPanel(HWND, DWORD) {
    return E_NOTIMPL;
}

HRESULT IDirectInput_Mac::Initialize(HINSTANCE, DWORD) {
    return DI_OK;
}

HRESULT IDirectInputW_Mac::CreateDevice(REFGUID guid, LPDIRECTINPUTDEVICE8W* out, LPVOID) {
    if (out == nullptr)
        return DIERR_INVALIDPARAM;
    void* face = nullptr;
    const HRESULT result = CreateDeviceOfWidth(guid, true, &face);
    *out = static_cast<IDirectInputDevice8W*>(face);
    return result;
}

HRESULT IDirectInputW_Mac::EnumDevices(DWORD type, LPDIENUMDEVICESCALLBACKW callback, LPVOID ref,
                                       DWORD flags) {
    if (callback == nullptr)
        return DIERR_INVALIDPARAM;
    // May live on the stack because the base enumeration makes its callbacks before it returns.
    WideEnum wideEnum{callback, ref};
    return IDirectInput_Mac::EnumDevices(type, IDirectInputW_Mac_EnumDevicesWCB, &wideEnum, flags);
}
