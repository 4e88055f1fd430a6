#pragma once
// A game pad as a DirectInput-style joystick: an SDL game controller read
// straight from SDL when the game asks for its state. Game thread; SDL
// updates the controller during the UI thread's event pump.
#include "DInput_MacDevice.h"

class IDirectInputDeviceA_MacJoystick : public DInputDevice_Mac {
public:
    IDirectInputDeviceA_MacJoystick() = default;
    // Closes the controller.
    ~IDirectInputDeviceA_MacJoystick() override;

    // The instance GUID of the pad at an SDL device index.
    static GUID PadGUID(int deviceIndex);
    // True for any GUID whose first three fields are those of GUID_Joystick.
    static bool IsPadGUID(REFGUID guid);
    // An SDL joystick GUID's 16 bytes as a GUID (little-endian fields).
    static GUID ProductGUID(const SDL_JoystickGUID& sdl);

    HRESULT GetCapabilities(LPDIDEVCAPS caps) override;
    HRESULT EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKA callback, LPVOID ref, DWORD flags) override;
    HRESULT GetProperty(const GUID* property, LPDIPROPHEADER header) override;
    HRESULT SetProperty(const GUID* property, LPCDIPROPHEADER header) override;
    HRESULT Acquire() override;
    HRESULT Unacquire() override;
    HRESULT GetDeviceState(DWORD size, LPVOID data) override;
    HRESULT GetDeviceData(DWORD recordSize, LPDIDEVICEOBJECTDATA records, LPDWORD count,
                          DWORD flags) override;
    HRESULT SetDataFormat(LPCDIDATAFORMAT format) override;
    HRESULT SetCooperativeLevel(HWND window, DWORD flags) override;
    HRESULT GetDeviceInfo(LPDIDEVICEINSTANCEA info) override;
    // Opens the SDL controller at the GUID's first Data4 byte.
    HRESULT Initialize(HINSTANCE instance, DWORD version, REFGUID guid) override;
    HRESULT EnumCreatedEffectObjects(LPDIENUMCREATEDEFFECTOBJECTSCALLBACK callback, LPVOID ref,
                                     DWORD flags) override;
    HRESULT Poll() override;

private:
    SDL_GameController* mController = nullptr;
    bool mAcquired = false;
    LPCDIDATAFORMAT mFormat = nullptr;
    GUID mInstance{};
};
