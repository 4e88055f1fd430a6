/*
 * Defines the identities and data formats that callers compare against, creates or shares the
 * DirectInput factory, and passes SDL events to the live mouse and keyboard devices.
 * DirectInput8Create picks the character width from the requested interface id and reuses the
 * existing factory if there is one. Event delivery holds the devices' singleton lock from lookup
 * to the end of processing.
 */
#include "DInput_Mac.h"

#include <cstdio>
#include <cstring>
#include <mutex>

#include "DInput_MacFactory.h"
#include "DInput_MacKeyboard.h"
#include "DInput_MacMouse.h"

// The ids defined this way share their last eight bytes, so just the first three fields are given.
// The constants are visible to other source files because the header declares them extern first; a
// const without that would stay local to this one.
#define DEFINE_DI_GUID(name, d1, d2, d3) \
    const GUID name = {d1, d2, d3, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}}

DEFINE_DI_GUID(IID_IDirectInputA, 0x89521360, 0xAA8A, 0x11CF);
DEFINE_DI_GUID(IID_IDirectInputW, 0x89521361, 0xAA8A, 0x11CF);
const GUID IID_IDirectInput8A = {
    0xBF798030, 0x483A, 0x4DA2, {0xAA, 0x99, 0x5D, 0x64, 0xED, 0x36, 0x97, 0x00}};
const GUID IID_IDirectInput8W = {
    0xBF798031, 0x483A, 0x4DA2, {0xAA, 0x99, 0x5D, 0x64, 0xED, 0x36, 0x97, 0x00}};
const GUID IID_IDirectInputDevice8A = {
    0x54D41080, 0xDC15, 0x4833, {0xA4, 0x1B, 0x74, 0x8F, 0x73, 0xA3, 0x81, 0x79}};
const GUID IID_IDirectInputDevice8W = {
    0x54D41081, 0xDC15, 0x4833, {0xA4, 0x1B, 0x74, 0x8F, 0x73, 0xA3, 0x81, 0x79}};
DEFINE_DI_GUID(GUID_SysMouse, 0x6F1D2B60, 0xD5A0, 0x11CF);
DEFINE_DI_GUID(GUID_SysKeyboard, 0x6F1D2B61, 0xD5A0, 0x11CF);
DEFINE_DI_GUID(GUID_Joystick, 0x6F1D2B70, 0xD5A0, 0x11CF);
DEFINE_DI_GUID(GUID_XAxis, 0xA36D02E0, 0xC9F3, 0x11CF);
DEFINE_DI_GUID(GUID_YAxis, 0xA36D02E1, 0xC9F3, 0x11CF);
DEFINE_DI_GUID(GUID_ZAxis, 0xA36D02E2, 0xC9F3, 0x11CF);
DEFINE_DI_GUID(GUID_RxAxis, 0xA36D02F4, 0xC9F3, 0x11CF);
DEFINE_DI_GUID(GUID_RyAxis, 0xA36D02F5, 0xC9F3, 0x11CF);
DEFINE_DI_GUID(GUID_RzAxis, 0xA36D02E3, 0xC9F3, 0x11CF);
DEFINE_DI_GUID(GUID_Button, 0xA36D02F0, 0xC9F3, 0x11CF);

// Told apart by address only; the sizes are those of the state each reads.
const DIDATAFORMAT c_dfDIMouse = {
    sizeof(DIDATAFORMAT), sizeof(DIOBJECTDATAFORMAT), 2, sizeof(DIMOUSESTATE), 0, nullptr};
const DIDATAFORMAT c_dfDIMouse2 = {
    sizeof(DIDATAFORMAT), sizeof(DIOBJECTDATAFORMAT), 2, sizeof(DIMOUSESTATE2), 0, nullptr};
const DIDATAFORMAT c_dfDIKeyboard = {sizeof(DIDATAFORMAT), sizeof(DIOBJECTDATAFORMAT), 2, 256, 0, nullptr};
const DIDATAFORMAT c_dfDIJoystick = {
    sizeof(DIDATAFORMAT), sizeof(DIOBJECTDATAFORMAT), 1, sizeof(DIJOYSTATE), 0, nullptr};
const DIDATAFORMAT c_dfDIJoystick2 = {
    sizeof(DIDATAFORMAT), sizeof(DIOBJECTDATAFORMAT), 1, sizeof(DIJOYSTATE2), 0, nullptr};

// Compares field by field because a plain struct has no equality of its own. DirectInput8Create
// relies on it to recognise interface ids.
bool operator==(const GUID& a, const GUID& b) {
    return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 &&
           std::memcmp(a.Data4, b.Data4, sizeof(a.Data4)) == 0;
}

void AssignGUID(GUID* guid, const char* text) {
    if (guid == nullptr)
        return;
    *guid = GUID{};
    if (text == nullptr)
        return;
    unsigned d1 = 0, d2 = 0, d3 = 0, b[8] = {};
    // The %x conversions need unsigned int targets, hence the temporaries that are narrowed
    // afterwards. The two-digit limit splits the unseparated bytes: BFC7 gives 0xBF and 0xC7. So
    // 6F1D2B60-D5A0-11CF-BFC7-444553540000 yields GUID_SysMouse, while a text opening with a brace
    // matches nothing and yields all zeros.
    std::sscanf(text, "%x-%x-%x-%2x%2x-%2x%2x%2x%2x%2x%2x", &d1, &d2, &d3, &b[0], &b[1], &b[2], &b[3], &b[4],
                &b[5], &b[6], &b[7]);
    guid->Data1 = d1;
    guid->Data2 = static_cast<WORD>(d2);
    guid->Data3 = static_cast<WORD>(d3);
    for (int i = 0; i < 8; ++i)
        guid->Data4[i] = static_cast<BYTE>(b[i]);
}

// On failure the out pointer is not written, so the caller must test the result before using it.
HRESULT DirectInput8Create(HINSTANCE, DWORD, REFIID iid, LPVOID* out, LPVOID) {
    const bool narrow = iid == IID_IDirectInputA || iid == IID_IDirectInput8A;
    const bool wide = iid == IID_IDirectInputW || iid == IID_IDirectInput8W;
    if ((!narrow && !wide) || out == nullptr)
        return E_NOTIMPL;
    IDirectInput_Mac* factory = IDirectInput_Mac::Instance();
    if (factory != nullptr) {
        if (!narrow) {
            // One width per factory: a wide request needs a wide factory.
            IDirectInputW_Mac* wideFactory = dynamic_cast<IDirectInputW_Mac*>(factory);
            if (wideFactory == nullptr)
                return E_NOTIMPL;
            // The reference is added before the pointer is handed out, as each successful caller
            // owes one Release. The cast to the exact interface comes before the store into a void
            // pointer, which cannot be adjusted later.
            wideFactory->AddRef();
            *out = static_cast<IDirectInput8W*>(wideFactory);
            return DI_OK;
        }
        // A narrow request takes whatever factory exists, without the width test made for wide
        // ones.
        factory->AddRef();
        *out = static_cast<IDirectInput8A*>(factory);
        return DI_OK;
    }
    if (narrow) {
        *out = static_cast<IDirectInput8A*>(new IDirectInput_Mac);
    } else {
        *out = static_cast<IDirectInput8W*>(new IDirectInputW_Mac);
    }
    return DI_OK;
}

void DInputMac_ProcessEvent(SDL_Event& event) {
    // Held across both calls, so neither device can be unregistered between Instance() and
    // ProcessEvent. The mutex is not recursive: a device must not take it again while handling the
    // event.
    std::lock_guard<std::mutex> lock(DInputDevice_Mac::SingletonMutex());
    if (IDirectInputDeviceA_MacMouse* mouse = IDirectInputDeviceA_MacMouse::Instance())
        mouse->ProcessEvent(event);
    if (IDirectInputDeviceA_MacKeyboard* keyboard = IDirectInputDeviceA_MacKeyboard::Instance())
        keyboard->ProcessEvent(event);
}
