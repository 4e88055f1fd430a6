/*
 * Presents an SDL game controller as a joystick with six axes and fifteen buttons. The factory
 * lists pads under GUIDs that carry an SDL device index, and Initialize turns such a GUID back
 * into an open controller, owned by this object until it is destroyed or initialized again. To
 * read state, a caller needs Initialize, SetDataFormat and a successful Acquire; GetDeviceState
 * then queries SDL afresh on each call. Two tables tie SDL's axes and buttons to their places in
 * the state record.
 */
#include "DInput_MacJoystick.h"

#include <cstdio>
#include <cstring>

#include "DInput_MacFactory.h"

namespace {

// DirectInput button byte of each SDL controller button, in SDL's order.
struct ButtonMap {
    SDL_GameControllerButton sdl;
    int byte;
};
// The D-pad takes four ordinary buttons, clockwise from up: 12 up, 13 right, 14 down, 15 left. No
// row uses byte 11. GetDeviceState walks this table, so a control without a row here would never
// show in the state.
const ButtonMap kButtons[] = {
    {SDL_CONTROLLER_BUTTON_A, 0},
    {SDL_CONTROLLER_BUTTON_B, 1},
    {SDL_CONTROLLER_BUTTON_X, 2},
    {SDL_CONTROLLER_BUTTON_Y, 3},
    {SDL_CONTROLLER_BUTTON_BACK, 6},
    {SDL_CONTROLLER_BUTTON_GUIDE, 10},
    {SDL_CONTROLLER_BUTTON_START, 7},
    {SDL_CONTROLLER_BUTTON_LEFTSTICK, 8},
    {SDL_CONTROLLER_BUTTON_RIGHTSTICK, 9},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 4},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 5},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, 12},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, 14},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, 15},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 13},
};

// The six axes in DirectInput order: X, Y, Z, Rx, Ry, Rz.
struct AxisMap {
    SDL_GameControllerAxis sdl;
    const GUID* type;
};
// Row order is part of the contract: row i is reported by EnumObjects at offset i * 4 and stored
// by GetDeviceState through axes[i]. Reordering one without the others would swap axes.
const AxisMap kAxes[6] = {
    {SDL_CONTROLLER_AXIS_LEFTX, &GUID_XAxis},       {SDL_CONTROLLER_AXIS_LEFTY, &GUID_YAxis},
    {SDL_CONTROLLER_AXIS_TRIGGERLEFT, &GUID_ZAxis}, {SDL_CONTROLLER_AXIS_RIGHTX, &GUID_RxAxis},
    {SDL_CONTROLLER_AXIS_RIGHTY, &GUID_RyAxis},     {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, &GUID_RzAxis},
};

// The number of rows in kButtons, not the highest byte plus one. EnumObjects also casts 0 to 14 to
// SDL button values, which run from A to D-pad right.
const int kPadButtons = 15;

}  // namespace

GUID IDirectInputDeviceA_MacJoystick::ProductGUID(const SDL_JoystickGUID& sdl) {
    const Uint8* bytes = sdl.data;
    GUID guid{};
    // Each byte is widened to unsigned before shifting, since a byte of 0x80 or more shifted by 24
    // would overflow an int. Bytes 0x12, 0x34, 0, 0 give Data1 = 0x3412.
    guid.Data1 = static_cast<DWORD>(bytes[0]) | static_cast<DWORD>(bytes[1]) << 8 |
                 static_cast<DWORD>(bytes[2]) << 16 | static_cast<DWORD>(bytes[3]) << 24;
    guid.Data2 = static_cast<WORD>(bytes[4] | bytes[5] << 8);
    guid.Data3 = static_cast<WORD>(bytes[6] | bytes[7] << 8);
    std::memcpy(guid.Data4, bytes + 8, 8);
    return guid;
}

IDirectInputDeviceA_MacJoystick::~IDirectInputDeviceA_MacJoystick() {
    if (mController != nullptr)
        SDL_GameControllerClose(mController);
}

GUID IDirectInputDeviceA_MacJoystick::PadGUID(int deviceIndex) {
    GUID guid = GUID_Joystick;
    // One byte holds the index, so only 0 to 255 survive the round trip to Initialize. The index
    // is a position in SDL's current device list and may name another pad after one is plugged in
    // or removed.
    guid.Data4[0] = static_cast<BYTE>(deviceIndex);
    return guid;
}

bool IDirectInputDeviceA_MacJoystick::IsPadGUID(REFGUID guid) {
    // Data4 is left out of the comparison because its first byte varies with the pad.
    return guid.Data1 == GUID_Joystick.Data1 && guid.Data2 == GUID_Joystick.Data2 &&
           guid.Data3 == GUID_Joystick.Data3;
}

HRESULT IDirectInputDeviceA_MacJoystick::GetCapabilities(LPDIDEVCAPS caps) {
    return DescribeCapabilities(caps, 6, kPadButtons) ? DI_OK : DIERR_INVALIDPARAM;
}

HRESULT IDirectInputDeviceA_MacJoystick::EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKA callback, LPVOID ref,
                                                     DWORD flags) {
    if (callback == nullptr)
        return DIERR_INVALIDPARAM;
    DIDEVICEOBJECTINSTANCEA object;
    // Zero flags ask for both groups; otherwise each group needs one of its own type bits. A
    // callback that returns 0 ends the whole enumeration, so stopping among the axes means no
    // button is reported.
    if (flags == 0 || (flags & DIDFT_AXIS) != 0) {
        for (int i = 0; i < 6; ++i) {
            std::memset(&object, 0, sizeof(object));
            object.dwSize = sizeof(object);
            object.guidType = *kAxes[i].type;
            // The axes are consecutive four-byte values at the start of DIJOYSTATE: X is at 0, Z
            // at 8, Rz at 20.
            object.dwOfs = static_cast<DWORD>(i * 4);
            object.dwType = DIDFT_ABSAXIS;
            DInputMac_CopyName(object.tszName, MAX_PATH, SDL_GameControllerGetStringForAxis(kAxes[i].sdl));
            if (!callback(&object, ref))
                return DI_OK;
        }
    }
    if (flags != 0 && (flags & DIDFT_BUTTON) == 0)
        return DI_OK;
    for (int n = 0; n < kPadButtons; ++n) {
        std::memset(&object, 0, sizeof(object));
        object.dwSize = sizeof(object);
        object.guidType = GUID_Button;
        object.dwOfs = static_cast<DWORD>(offsetof(DIJOYSTATE, rgbButtons) + n);
        object.dwType = DIDFT_BUTTON;
        DInputMac_CopyName(object.tszName, MAX_PATH,
                           SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(n)));
        if (!callback(&object, ref))
            return DI_OK;
    }
    return DI_OK;
}

HRESULT IDirectInputDeviceA_MacJoystick::GetProperty(const GUID*, LPDIPROPHEADER) {
    return DI_OK;
}

HRESULT IDirectInputDeviceA_MacJoystick::SetProperty(const GUID*, LPCDIPROPHEADER) {
    return DIERR_INVALIDPARAM;
}

HRESULT IDirectInputDeviceA_MacJoystick::Acquire() {
    // The flag is worked out anew on each call, so a failed Acquire also ends an earlier
    // acquisition.
    mAcquired = mController != nullptr && SDL_GameControllerGetAttached(mController);
    return mAcquired ? DI_OK : DIERR_NOTINITIALIZED;
}

HRESULT IDirectInputDeviceA_MacJoystick::Unacquire() {
    mAcquired = false;
    return DI_OK;
}

HRESULT IDirectInputDeviceA_MacJoystick::GetDeviceState(DWORD size, LPVOID data) {
    if (!mAcquired)
        return DIERR_NOTACQUIRED;
    if (data == nullptr)
        return DIERR_INVALIDPARAM;
    if (IDirectInput_Mac::Instance() == nullptr)
        return DIERR_NOTINITIALIZED;
    // Formats are recognised by address, so a caller's own copy of c_dfDIJoystick would not match.
    // Size and format must agree exactly: a DIJOYSTATE2 buffer is refused while the smaller format
    // is set, and so is any read before SetDataFormat.
    const bool sizeOk = (mFormat == &c_dfDIJoystick && size == sizeof(DIJOYSTATE)) ||
                        (mFormat == &c_dfDIJoystick2 && size == sizeof(DIJOYSTATE2));
    if (!sizeOk)
        return DIERR_INVALIDPARAM;
    // DIJOYSTATE is the leading part of DIJOYSTATE2.
    DIJOYSTATE2 state{};
    LONG* axes[6] = {&state.lX, &state.lY, &state.lZ, &state.lRx, &state.lRy, &state.lRz};
    // SDL's values go through unscaled: sticks span -32768 to 32767, while triggers rest at 0 and
    // reach 32767.
    for (int i = 0; i < 6; ++i)
        *axes[i] = SDL_GameControllerGetAxis(mController, kAxes[i].sdl);
    for (const ButtonMap& button : kButtons)
        state.rgbButtons[button.byte] = SDL_GameControllerGetButton(mController, button.sdl) ? 0x80 : 0;
    // The size was checked above to be one of the two record sizes, so the copy stays inside
    // state.
    std::memcpy(data, &state, size);
    return DI_OK;
}

HRESULT IDirectInputDeviceA_MacJoystick::GetDeviceData(DWORD, LPDIDEVICEOBJECTDATA, LPDWORD count, DWORD) {
    // Pads keep no event queue. Callers get a count of zero and an error whether or not the pad is
    // acquired, and must use GetDeviceState.
    if (count != nullptr)
        *count = 0;
    return DIERR_NOTACQUIRED;
}

HRESULT IDirectInputDeviceA_MacJoystick::SetDataFormat(LPCDIDATAFORMAT format) {
    if (format != &c_dfDIJoystick && format != &c_dfDIJoystick2)
        return DIERR_INVALIDPARAM;
    // A refused format leaves the previous one in force.
    mFormat = format;
    return DI_OK;
}

HRESULT IDirectInputDeviceA_MacJoystick::SetCooperativeLevel(HWND, DWORD) {
    return DI_OK;
}

HRESULT IDirectInputDeviceA_MacJoystick::GetDeviceInfo(LPDIDEVICEINSTANCEA info) {
    // The caller must set dwSize beforehand; a record of another size is refused before anything
    // is written.
    if (info == nullptr || info->dwSize != sizeof(DIDEVICEINSTANCEA))
        return DIERR_INVALIDPARAM;
    const int index = mInstance.Data4[0];
    info->guidInstance = mInstance;
    SDL_Joystick* joystick = mController != nullptr ? SDL_GameControllerGetJoystick(mController) : nullptr;
    info->guidProduct = joystick != nullptr ? ProductGUID(SDL_JoystickGetGUID(joystick)) : GUID{};
    info->dwDevType = DI8DEVTYPE_JOYSTICK;
    std::snprintf(info->tszInstanceName, MAX_PATH, "Joystick %d", index);
    DInputMac_CopyName(info->tszProductName, MAX_PATH,
                       mController != nullptr ? SDL_GameControllerName(mController) : nullptr);
    info->guidFFDriver = GUID{};
    info->wUsagePage = 1;
    info->wUsage = 4;
    return DI_OK;
}

HRESULT IDirectInputDeviceA_MacJoystick::Initialize(HINSTANCE, DWORD, REFGUID guid) {
    // The plain class GUID stands for no particular pad, so it is turned away before its Data4
    // byte could be taken as an index.
    if (guid == GUID_Joystick)
        return REGDB_E_CLASSNOTREG;
    SDL_GameController* controller = SDL_GameControllerOpen(guid.Data4[0]);
    if (controller == nullptr)
        return REGDB_E_CLASSNOTREG;
    // The new controller is opened before the old one is closed. A failed open thus leaves the
    // device as it was, and reopening the same pad works because SDL counts opens and the close
    // drops only the older one.
    if (mController != nullptr)
        SDL_GameControllerClose(mController);
    mController = controller;
    mInstance = guid;
    return DI_OK;
}

HRESULT IDirectInputDeviceA_MacJoystick::EnumCreatedEffectObjects(LPDIENUMCREATEDEFFECTOBJECTSCALLBACK,
                                                                  LPVOID, DWORD) {
    return DI_OK;
}

HRESULT IDirectInputDeviceA_MacJoystick::Poll() {
    // Does not refresh anything: it only tells whether the last Acquire still holds.
    return mAcquired ? DI_OK : DIERR_NOTACQUIRED;
}
