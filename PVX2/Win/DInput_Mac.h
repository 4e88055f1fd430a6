/*
 * Declares the contract between the game's input code and the SDL-backed devices. A caller gets a
 * factory from DirectInput8Create, asks it for devices by GUID, then gives each device a data
 * format and cooperative level, acquires it, and reads either a state snapshot or buffered
 * records. The interfaces are templates over the record and callback types, so the 8-bit and wide
 * forms share one slot order. Most records carry their own size, which the caller fills in before
 * the call.
 */
#pragma once
// DirectInput 8 style keyboard, mouse and game-pad devices over SDL2: the
// types, identities, result codes and interfaces the game's raw input layer
// is written against, with the layouts of the published interface.
//
// Threads: the keyboard and mouse are fed on the UI thread
// (DInputMac_ProcessEvent) and read on the game thread; each guards its own
// state. Pads are read from SDL on the game thread.
#include <SDL2/SDL.h>

#include <cstdint>

#include "PVXWinTypes.h"

#ifndef E_NOTIMPL
// Defined only if no earlier header has done so. The literal is unsigned because its top bit, the
// failure mark of an HRESULT, does not fit a signed 32-bit literal.
#define E_NOTIMPL static_cast<HRESULT>(0x80004001u)
#endif
#ifndef REGDB_E_CLASSNOTREG
#define REGDB_E_CLASSNOTREG static_cast<HRESULT>(0x80040154u)
#endif
#define DI_OK static_cast<HRESULT>(0)
// Not a failure code: a caller that tests only for failure treats it as success, so lost records
// have to be checked for by comparing with this value.
#define DI_BUFFEROVERFLOW static_cast<HRESULT>(1)
// In the 0x8007 codes the low 16 bits are a Win32 error number; 0x57 in DIERR_INVALIDPARAM is 87,
// ERROR_INVALID_PARAMETER.
#define DIERR_NOTACQUIRED static_cast<HRESULT>(0x8007000Cu)
#define DIERR_NOTINITIALIZED static_cast<HRESULT>(0x80070015u)
#define DIERR_INPUTLOST static_cast<HRESULT>(0x8007001Eu)
#define DIERR_INVALIDPARAM static_cast<HRESULT>(0x80070057u)

#define DIRECTINPUT_VERSION 0x0800

// A level combines one of the first pair with one of the second: exclusive foreground is 1 | 4 =
// 5. DInputDevice_Mac::SuspendedInForeground tests the foreground bit alone.
#define DISCL_EXCLUSIVE 0x00000001u
#define DISCL_NONEXCLUSIVE 0x00000002u
#define DISCL_FOREGROUND 0x00000004u
#define DISCL_BACKGROUND 0x00000008u

// The class values select what EnumDevices looks for, while the DI8DEVTYPE values below describe a
// device in dwDevType. The two sets are numbered separately and must not be compared with each
// other.
#define DI8DEVCLASS_ALL 0
#define DI8DEVCLASS_POINTER 2
#define DI8DEVCLASS_KEYBOARD 3
#define DI8DEVCLASS_GAMECTRL 4
#define DIEDFL_ATTACHEDONLY 0x00000001u

#define DI8DEVTYPE_MOUSE 0x12
#define DI8DEVTYPE_KEYBOARD 0x13
#define DI8DEVTYPE_JOYSTICK 0x14

#define DIDC_ATTACHED 0x00000001u

// These are masks, to be tested with & and not ==. An absolute axis carries 2, which shares a bit
// with DIDFT_AXIS (3) but does not equal it.
#define DIDFT_ABSAXIS 0x00000002u
#define DIDFT_AXIS 0x00000003u
#define DIDFT_BUTTON 0x0000000Cu

// Goes into dwHow and decides how dwObj is read: DIPH_DEVICE addresses the whole device,
// DIPH_BYOFFSET takes dwObj as an offset into the data format.
#define DIPH_DEVICE 0
#define DIPH_BYOFFSET 1
// Returned by the enumeration callbacks: DIENUM_STOP ends the enumeration early, DIENUM_CONTINUE
// asks for the next item.
#define DIENUM_STOP 0
#define DIENUM_CONTINUE 1

// A property id is a small number posing as a GUID pointer.
#define MAKEDIPROP(prop) (reinterpret_cast<const GUID*>(static_cast<uintptr_t>(prop)))
// Compare these by pointer value only. Passing one to the GUID comparison would read memory at
// address 1, 3 or 20.
#define DIPROP_BUFFERSIZE MAKEDIPROP(1)
#define DIPROP_GRANULARITY MAKEDIPROP(3)
#define DIPROP_KEYNAME MAKEDIPROP(20)

// Offsets into the mouse state records, used to name the control in a buffered record. Three
// 4-byte axes put the first button at 12, and button n is at 12 + n, so the fourth is 15.
#define DIMOFS_X 0
#define DIMOFS_Y 4
#define DIMOFS_Z 8
#define DIMOFS_BUTTON0 12

// The extern is what gives these constants external linkage; the definitions must see these lines.
extern const GUID IID_IDirectInputA;
extern const GUID IID_IDirectInputW;
extern const GUID IID_IDirectInput8A;
extern const GUID IID_IDirectInput8W;
extern const GUID IID_IDirectInputDevice8A;
extern const GUID IID_IDirectInputDevice8W;
extern const GUID GUID_SysMouse;
extern const GUID GUID_SysKeyboard;
extern const GUID GUID_Joystick;
extern const GUID GUID_XAxis;
extern const GUID GUID_YAxis;
extern const GUID GUID_ZAxis;
extern const GUID GUID_RxAxis;
extern const GUID GUID_RyAxis;
extern const GUID GUID_RzAxis;
extern const GUID GUID_Button;

bool operator==(const GUID& a, const GUID& b);

// Parses "%x-%x-%x-%2x%2x-%2x%2x%2x%2x%2x%2x"; a text that does not match
// leaves the fields it did not reach at zero.
void AssignGUID(GUID* guid, const char* text);

// One object of a data format. The predefined formats below have no such entries: their count is 0
// and their table pointer null.
typedef struct DIOBJECTDATAFORMAT {
    const GUID* pguid;
    DWORD dwOfs;
    DWORD dwType;
    DWORD dwFlags;
} DIOBJECTDATAFORMAT;

// dwDataSize is the size of the state record that goes with the format, which is how the two mouse
// formats and the two joystick formats differ in content.
typedef struct DIDATAFORMAT {
    DWORD dwSize;
    DWORD dwObjSize;
    DWORD dwFlags;
    DWORD dwDataSize;
    DWORD dwNumObjs;
    const DIOBJECTDATAFORMAT* rgodf;
} DIDATAFORMAT, *LPDIDATAFORMAT;
typedef const DIDATAFORMAT* LPCDIDATAFORMAT;

// Recognised by identity; their contents are not read.
extern const DIDATAFORMAT c_dfDIMouse;
extern const DIDATAFORMAT c_dfDIMouse2;
extern const DIDATAFORMAT c_dfDIKeyboard;
extern const DIDATAFORMAT c_dfDIJoystick;
extern const DIDATAFORMAT c_dfDIJoystick2;

// One buffered change: dwOfs says which control, dwData its new value. With a pointer-sized last
// field this takes 24 bytes on a 64-bit build; a caller using 16-byte records gets everything but
// uAppData, as DInputMac_PutRecord copies the leading part.
typedef struct DIDEVICEOBJECTDATA {
    DWORD dwOfs;
    DWORD dwData;
    DWORD dwTimeStamp;
    DWORD dwSequence;
    UINT_PTR uAppData;
} DIDEVICEOBJECTDATA, *LPDIDEVICEOBJECTDATA;

typedef struct DIMOUSESTATE {
    LONG lX;
    LONG lY;
    LONG lZ;
    BYTE rgbButtons[4];
} DIMOUSESTATE;

// Identical to DIMOUSESTATE up to the fourth button, then four more: 20 bytes against 16. The data
// format, not the record, tells a device which one the caller expects.
typedef struct DIMOUSESTATE2 {
    LONG lX;
    LONG lY;
    LONG lZ;
    BYTE rgbButtons[8];
} DIMOUSESTATE2;

// 80 bytes with 4-byte axes: 24 for axes, 8 for sliders, 16 for hats and 32 for buttons.
// DIJOYSTATE2 starts with the same layout, so code that fills these fields can serve both.
typedef struct DIJOYSTATE {
    LONG lX, lY, lZ, lRx, lRy, lRz;
    LONG rglSlider[2];
    DWORD rgdwPOV[4];
    BYTE rgbButtons[32];
} DIJOYSTATE;

// Buttons 32 to 127 and the velocity, acceleration and force groups follow the part shared with
// DIJOYSTATE. The total is 272 bytes: 176 through the buttons, plus three groups of 32.
typedef struct DIJOYSTATE2 {
    LONG lX, lY, lZ, lRx, lRy, lRz;
    LONG rglSlider[2];
    DWORD rgdwPOV[4];
    BYTE rgbButtons[128];
    LONG lVX, lVY, lVZ, lVRx, lVRy, lVRz;
    LONG rglVSlider[2];
    LONG lAX, lAY, lAZ, lARx, lARy, lARz;
    LONG rglASlider[2];
    LONG lFX, lFY, lFZ, lFRx, lFRy, lFRz;
    LONG rglFSlider[2];
} DIJOYSTATE2;

// The caller sets dwSize first. DInputDevice_Mac::DescribeCapabilities accepts a larger record but
// refuses a smaller one, and keeps the caller's size.
typedef struct DIDEVCAPS {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwDevType;
    DWORD dwAxes;
    DWORD dwButtons;
    DWORD dwPOVs;
    DWORD dwFFSamplePeriod;
    DWORD dwFFMinTimeResolution;
    DWORD dwFirmwareRevision;
    DWORD dwHardwareRevision;
    DWORD dwFFDriverVersion;
} DIDEVCAPS, *LPDIDEVCAPS;

// dwSize must be exactly this record's size for DInputDevice_Mac::DescribeSystemDevice, which is
// stricter than the capabilities record. Both names are fixed arrays, so longer ones are cut.
typedef struct DIDEVICEINSTANCEA {
    DWORD dwSize;
    GUID guidInstance;
    GUID guidProduct;
    DWORD dwDevType;
    CHAR tszInstanceName[MAX_PATH];
    CHAR tszProductName[MAX_PATH];
    GUID guidFFDriver;
    WORD wUsagePage;
    WORD wUsage;
} DIDEVICEINSTANCEA, *LPDIDEVICEINSTANCEA;
typedef const DIDEVICEINSTANCEA* LPCDIDEVICEINSTANCEA;

// Differs from the 8-bit record only in the type of its names, which also changes the size; dwSize
// therefore tells a mismatched width.
typedef struct DIDEVICEINSTANCEW {
    DWORD dwSize;
    GUID guidInstance;
    GUID guidProduct;
    DWORD dwDevType;
    WCHAR tszInstanceName[MAX_PATH];
    WCHAR tszProductName[MAX_PATH];
    GUID guidFFDriver;
    WORD wUsagePage;
    WORD wUsage;
} DIDEVICEINSTANCEW, *LPDIDEVICEINSTANCEW;
typedef const DIDEVICEINSTANCEW* LPCDIDEVICEINSTANCEW;

// dwOfs places the object in the device's data and dwType holds DIDFT bits.
typedef struct DIDEVICEOBJECTINSTANCEA {
    DWORD dwSize;
    GUID guidType;
    DWORD dwOfs;
    DWORD dwType;
    DWORD dwFlags;
    CHAR tszName[MAX_PATH];
    DWORD dwFFMaxForce;
    DWORD dwFFForceResolution;
    WORD wCollectionNumber;
    WORD wDesignatorIndex;
    WORD wUsagePage;
    WORD wUsage;
    DWORD dwDimension;
    WORD wExponent;
    WORD wReportId;
} DIDEVICEOBJECTINSTANCEA, *LPDIDEVICEOBJECTINSTANCEA;
typedef const DIDEVICEOBJECTINSTANCEA* LPCDIDEVICEOBJECTINSTANCEA;

typedef struct DIDEVICEOBJECTINSTANCEW {
    DWORD dwSize;
    GUID guidType;
    DWORD dwOfs;
    DWORD dwType;
    DWORD dwFlags;
    WCHAR tszName[MAX_PATH];
    DWORD dwFFMaxForce;
    DWORD dwFFForceResolution;
    WORD wCollectionNumber;
    WORD wDesignatorIndex;
    WORD wUsagePage;
    WORD wUsage;
    DWORD dwDimension;
    WORD wExponent;
    WORD wReportId;
} DIDEVICEOBJECTINSTANCEW, *LPDIDEVICEOBJECTINSTANCEW;
typedef const DIDEVICEOBJECTINSTANCEW* LPCDIDEVICEOBJECTINSTANCEW;

// Leads every property record, so a pointer to it stands for the whole record. dwSize counts the
// whole record and dwHeaderSize this part: 20 and 16 for a DIPROPDWORD.
typedef struct DIPROPHEADER {
    DWORD dwSize;
    DWORD dwHeaderSize;
    DWORD dwObj;
    DWORD dwHow;
} DIPROPHEADER, *LPDIPROPHEADER;
typedef const DIPROPHEADER* LPCDIPROPHEADER;

typedef struct DIPROPDWORD {
    DIPROPHEADER diph;
    DWORD dwData;
} DIPROPDWORD;

// The text is wide here even for the 8-bit interface, so an 8-bit device has to convert.
typedef struct DIPROPSTRING {
    DIPROPHEADER diph;
    WCHAR wsz[MAX_PATH];
} DIPROPSTRING;

typedef BOOL (*LPDIENUMDEVICESCALLBACKA)(LPCDIDEVICEINSTANCEA, LPVOID);
typedef BOOL (*LPDIENUMDEVICESCALLBACKW)(LPCDIDEVICEINSTANCEW, LPVOID);
typedef BOOL (*LPDIENUMDEVICEOBJECTSCALLBACKA)(LPCDIDEVICEOBJECTINSTANCEA, LPVOID);
typedef BOOL (*LPDIENUMDEVICEOBJECTSCALLBACKW)(LPCDIDEVICEOBJECTINSTANCEW, LPVOID);
// The force-feedback and file operations are not served; their arguments
// are kept opaque.
typedef void* LPDIRECTINPUTEFFECT;
typedef BOOL (*LPDIENUMEFFECTSCALLBACK)(const void*, LPVOID);
typedef BOOL (*LPDIENUMCREATEDEFFECTOBJECTSCALLBACK)(LPDIRECTINPUTEFFECT, LPVOID);
typedef BOOL (*LPDIENUMEFFECTSINFILECALLBACK)(const void*, LPVOID);

// The device interface in the published slot order, for either character
// width.
template <class TInstance, class TObjectInstance, class TEnumObjects>
class IDirectInputDevice8T {
public:
    // Callers depend on the slot order through the virtual table. Inserting, removing or
    // reordering a method here shifts all later ones.
    virtual HRESULT QueryInterface(REFIID iid, LPVOID* out) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    virtual HRESULT GetCapabilities(LPDIDEVCAPS caps) = 0;
    virtual HRESULT EnumObjects(TEnumObjects callback, LPVOID ref, DWORD flags) = 0;
    virtual HRESULT GetProperty(const GUID* property, LPDIPROPHEADER header) = 0;
    virtual HRESULT SetProperty(const GUID* property, LPCDIPROPHEADER header) = 0;
    virtual HRESULT Acquire() = 0;
    virtual HRESULT Unacquire() = 0;
    virtual HRESULT GetDeviceState(DWORD size, LPVOID data) = 0;
    // recordSize is the distance between the caller's records and may be below the full layout.
    // count is a pointer because it carries the capacity in and the number of records out.
    virtual HRESULT GetDeviceData(DWORD recordSize, LPDIDEVICEOBJECTDATA records, LPDWORD count,
                                  DWORD flags) = 0;
    virtual HRESULT SetDataFormat(LPCDIDATAFORMAT format) = 0;
    virtual HRESULT SetEventNotification(HANDLE event) = 0;
    virtual HRESULT SetCooperativeLevel(HWND window, DWORD flags) = 0;
    virtual HRESULT GetObjectInfo(TObjectInstance* info, DWORD object, DWORD how) = 0;
    virtual HRESULT GetDeviceInfo(TInstance* info) = 0;
    virtual HRESULT RunControlPanel(HWND owner, DWORD flags) = 0;
    virtual HRESULT Initialize(HINSTANCE instance, DWORD version, REFGUID guid) = 0;
    virtual HRESULT CreateEffect(REFGUID guid, const void* effect, LPDIRECTINPUTEFFECT* out,
                                 LPVOID outer) = 0;
    virtual HRESULT EnumEffects(LPDIENUMEFFECTSCALLBACK callback, LPVOID ref, DWORD type) = 0;
    virtual HRESULT GetEffectInfo(void* info, REFGUID guid) = 0;
    virtual HRESULT GetForceFeedbackState(LPDWORD state) = 0;
    virtual HRESULT SendForceFeedbackCommand(DWORD flags) = 0;
    virtual HRESULT EnumCreatedEffectObjects(LPDIENUMCREATEDEFFECTOBJECTSCALLBACK callback, LPVOID ref,
                                             DWORD flags) = 0;
    virtual HRESULT Escape(void* escape) = 0;
    virtual HRESULT Poll() = 0;
    virtual HRESULT SendDeviceData(DWORD recordSize, const DIDEVICEOBJECTDATA* records, LPDWORD count,
                                   DWORD flags) = 0;
    virtual HRESULT EnumEffectsInFile(const char* file, LPDIENUMEFFECTSINFILECALLBACK callback, LPVOID ref,
                                      DWORD flags) = 0;
    virtual HRESULT WriteEffectToFile(const char* file, DWORD count, void* effects, DWORD flags) = 0;
    // Declared last so that it does not move the published slots. It has to be virtual:
    // DInputDevice_Mac::Release deletes through the base class, and the derived mouse, keyboard or
    // pad part must be destroyed too.
    virtual ~IDirectInputDevice8T() = default;
};

// The 8-bit and wide forms are unrelated types to the compiler. A pointer passed through void*
// must be converted to the right one first, as DInputDevice_Mac::Self does.
typedef IDirectInputDevice8T<DIDEVICEINSTANCEA, DIDEVICEOBJECTINSTANCEA, LPDIENUMDEVICEOBJECTSCALLBACKA>
    IDirectInputDevice8A;
typedef IDirectInputDevice8T<DIDEVICEINSTANCEW, DIDEVICEOBJECTINSTANCEW, LPDIENUMDEVICEOBJECTSCALLBACKW>
    IDirectInputDevice8W;
typedef IDirectInputDevice8A* LPDIRECTINPUTDEVICE8A;
typedef IDirectInputDevice8W* LPDIRECTINPUTDEVICE8W;

// The factory interface, in the published slot order.
template <class TDevice, class TEnumDevices>
class IDirectInput8T {
public:
    virtual HRESULT QueryInterface(REFIID iid, LPVOID* out) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    // The device type is a template argument, so a factory of one width hands out devices of that
    // same width.
    virtual HRESULT CreateDevice(REFGUID guid, TDevice** out, LPVOID outer) = 0;
    virtual HRESULT EnumDevices(DWORD type, TEnumDevices callback, LPVOID ref, DWORD flags) = 0;
    virtual HRESULT GetDeviceStatus(REFGUID guid) = 0;
    virtual HRESULT RunControlPanel(HWND owner, DWORD flags) = 0;
    virtual HRESULT Initialize(HINSTANCE instance, DWORD version) = 0;
    virtual ~IDirectInput8T() = default;
};

typedef IDirectInput8T<IDirectInputDevice8A, LPDIENUMDEVICESCALLBACKA> IDirectInput8A;
typedef IDirectInput8T<IDirectInputDevice8W, LPDIENUMDEVICESCALLBACKW> IDirectInput8W;
typedef IDirectInput8A* LPDIRECTINPUT8A;
typedef IDirectInput8W* LPDIRECTINPUT8W;

// IID_IDirectInput(8)A gives the 8-bit factory, IID_IDirectInput(8)W the
// wide one; an existing factory gains a reference and is returned. Version
// and outer are ignored.
HRESULT DirectInput8Create(HINSTANCE instance, DWORD version, REFIID iid, LPVOID* out, LPVOID outer);

// UI thread: hands one SDL event to the mouse, then the keyboard, when they
// exist. The event pump calls it at its DirectInput stage.
void DInputMac_ProcessEvent(SDL_Event& event);
