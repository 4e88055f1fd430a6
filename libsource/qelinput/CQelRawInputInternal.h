#pragma once
// The device layer under the input system: creates and acquires the
// DirectInput-style keyboard, mouse and pads, and turns what they report
// into buffered device records (the keyboard's own buffer; for each pad the
// changes between two polled states, with dead zones). Game thread only;
// the devices' data is filled and guarded on the UI thread.
#include <cstdint>

#include "CQelDeviceBuffer.h"
#include "CQelMouseState.h"
#include "CQelString.h"
#include "DInput_Mac.h"

// A pad's state: the DIJOYSTATE2 image with the values after dead zones and
// centring, the time of the last read (ms) and the axis range.
struct CQelJoystickState {
    DIJOYSTATE2 m_State;
    uint32_t m_nTime;
    int32_t m_nMin;
    int32_t m_nMax;
};

// One byte per pad: the pad's last read succeeded.
const int kQelMaxPadFlags = 32;
extern uint8_t s_isDeviceValid[kQelMaxPadFlags];
// The slot the pad enumeration fills next.
extern int nCurrentJoystick;

class CQelRawInputInternal {
public:
    CQelRawInputInternal(HINSTANCE instance, HWND window);
    ~CQelRawInputInternal();
    CQelRawInputInternal(const CQelRawInputInternal&) = delete;
    CQelRawInputInternal& operator=(const CQelRawInputInternal&) = delete;

    void ShutDownDirectInput();
    void InitJoysticks(const DIDEVICEINSTANCEA* instance);
    void ReinitJoysticks();
    void CheckControllerType(int pad);
    int InitializeDirectInputMouse();

    int GetKeyboardBuffer(CQelDeviceBuffer& buffer);
    void ClearKeyboardBuffer();
    void ClearMouseBuffer() {}
    int GetJoystickBuffer(int pad, CQelDeviceBuffer& buffer);
    int GetMouseState(CQelMouseState& state);
    CQelJoystickState* GetJoystickState() { return m_pJoystickStates; }

    // Devices: 0 keyboard, 1 mouse, 2 to 5 pads.
    bool IsDigital(int device, uint32_t offset);
    int GetLastState(int device, uint32_t offset);
    int GetControlThreshold(uint32_t offset);
    float GetMaxUseable(int device, uint32_t offset);
    float GetMinUseable(int device, uint32_t offset);

    void SetActive(int active);
    void KeyboardModeOn();
    void KeyboardModeOff();
    int GetMainDeviceLost() { return 0; }
    CQelString GetDisplayCharacterDirectInputValue(uint32_t key);

    // Where the custom names of Caps Lock, Space and Escape come from (the
    // in-game screens' localised custom strings 9, 7, 8); null or a null
    // answer falls back to the device's key name.
    typedef const char* (*CustomStringSource)(int index);
    static void SetCustomStringSource(CustomStringSource source);

    int32_t m_bInitialised = 0;
    int32_t m_bActive = 0;
    int32_t m_bKeyboardMode = 0;
    int32_t m_bRumblePaused = 0;  // set and cleared by the input system only
    // Pads kept at the last enumeration; every pad read also rewrites it.
    int32_t m_nJoystickCount = 0;
    uint8_t m_nControllerFlags[2] = {};  // [1]: a PlayStation-style pad
    LPDIRECTINPUT8A m_pDirectInput = nullptr;
    LPDIRECTINPUTDEVICE8A m_pKeyboard = nullptr;
    LPDIRECTINPUTDEVICE8A m_pMouse = nullptr;
    LPDIRECTINPUTDEVICE8A* m_pJoysticks = nullptr;   // m_nJoystickSlots entries
    CQelJoystickState* m_pJoystickStates = nullptr;  // current, m_nJoystickSlots
    CQelJoystickState* m_pPrevJoystickStates = nullptr;
    // Length of the three pad arrays; unlike the pad count it is never
    // rewritten by reads, so every device is released at shutdown.
    int32_t m_nJoystickSlots = 0;
    HWND m_hWindow = nullptr;

private:
    void EnumerateJoysticks(bool setCooperativeLevel);
    void ReleaseJoysticks();
    void ResetJoystickState(int pad);
};
