#pragma once
// The game's input system: keyboard, mouse and up to four game pads turned
// into numbered input events that the client defines, binds into six input
// classes (key-map pages) and takes once a frame. Also owns the mouse cursor
// state. Game thread only.
#include <cstdint>

#include "CQelArrayList.h"
#include "CQelInputEvent.h"
#include "CQelInputEventDesc.h"
#include "CQelString.h"

class CQelFile;
class CQelInputInternal;

class CQelInput {
public:
    static constexpr int32_t INPUTDEVICE_NONE = -1;
    static constexpr int32_t INPUTDEVICE_KEYBOARD = 0;
    static constexpr int32_t INPUTDEVICE_MOUSE = 1;
    static constexpr int32_t INPUTDEVICE_JOYSTICKSTART = 2;  // pads are devices 2 to 5

    static constexpr int32_t MOUSE_BUTTON0 = 0, MOUSE_BUTTON1 = 1, MOUSE_BUTTON2 = 2, MOUSE_XAXIS = 3,
                             MOUSE_YAXIS = 4, MOUSE_ZAXIS = 5;
    static constexpr int32_t KEYBOARD_START = 6;
    static constexpr int32_t KEYBOARD_RETURN = 6, KEYBOARD_LEFT_ARROW = 7, KEYBOARD_RIGHT_ARROW = 8,
                             KEYBOARD_UP_ARROW = 9, KEYBOARD_DOWN_ARROW = 10;
    static constexpr int32_t KEYBOARD_NUMPAD1 = 11, KEYBOARD_NUMPAD2 = 12, KEYBOARD_NUMPAD3 = 13,
                             KEYBOARD_NUMPAD4 = 14, KEYBOARD_NUMPAD5 = 15, KEYBOARD_NUMPAD6 = 16,
                             KEYBOARD_NUMPAD7 = 17, KEYBOARD_NUMPAD8 = 18, KEYBOARD_NUMPAD9 = 19,
                             KEYBOARD_NUMPAD0 = 20, KEYBOARD_NUMPADDECIMAL = 21, KEYBOARD_NUMPADMINUS = 22,
                             KEYBOARD_NUMPADPLUS = 23;
    static constexpr int32_t KEYBOARD_LEFTSHIFT = 24, KEYBOARD_RIGHTSHIFT = 25, KEYBOARD_LEFTALT = 26,
                             KEYBOARD_RIGHTALT = 27, KEYBOARD_LEFTCTRL = 28, KEYBOARD_RIGHTCTRL = 29,
                             KEYBOARD_TAB = 30, KEYBOARD_ESC = 31, KEYBOARD_HOME = 32, KEYBOARD_END = 33,
                             KEYBOARD_PAGEUP = 34, KEYBOARD_PAGEDOWN = 35, KEYBOARD_INSERT = 36,
                             KEYBOARD_DELETE = 37, KEYBOARD_PRINTSCREEN = 38;
    static constexpr int32_t KEYBOARD_F1 = 39, KEYBOARD_F2 = 40, KEYBOARD_F3 = 41, KEYBOARD_F4 = 42,
                             KEYBOARD_F5 = 43, KEYBOARD_F6 = 44, KEYBOARD_F7 = 45, KEYBOARD_F8 = 46,
                             KEYBOARD_F9 = 47, KEYBOARD_F10 = 48, KEYBOARD_F11 = 49, KEYBOARD_F12 = 50;
    static constexpr int32_t KEYBOARD_A = 51, KEYBOARD_B = 52, KEYBOARD_C = 53, KEYBOARD_D = 54,
                             KEYBOARD_E = 55, KEYBOARD_F = 56, KEYBOARD_G = 57, KEYBOARD_H = 58,
                             KEYBOARD_I = 59, KEYBOARD_J = 60, KEYBOARD_K = 61, KEYBOARD_L = 62,
                             KEYBOARD_M = 63, KEYBOARD_N = 64, KEYBOARD_O = 65, KEYBOARD_P = 66,
                             KEYBOARD_Q = 67, KEYBOARD_R = 68, KEYBOARD_S = 69, KEYBOARD_T = 70,
                             KEYBOARD_U = 71, KEYBOARD_V = 72, KEYBOARD_W = 73, KEYBOARD_X = 74,
                             KEYBOARD_Y = 75, KEYBOARD_Z = 76;
    static constexpr int32_t KEYBOARD_1 = 77, KEYBOARD_2 = 78, KEYBOARD_3 = 79, KEYBOARD_4 = 80,
                             KEYBOARD_5 = 81, KEYBOARD_6 = 82, KEYBOARD_7 = 83, KEYBOARD_8 = 84,
                             KEYBOARD_9 = 85, KEYBOARD_0 = 86;
    static constexpr int32_t KEYBOARD_SPACE = 87, KEYBOARD_NUMPADENTER = 88, KEYBOARD_CAPSLOCK = 89,
                             KEYBOARD_PAUSE = 90, KEYBOARD_F13 = 91, KEYBOARD_F14 = 92, KEYBOARD_F15 = 93,
                             KEYBOARD_MINUS = 94, KEYBOARD_EQUALS = 95, KEYBOARD_BACK = 96,
                             KEYBOARD_LBRACKET = 97, KEYBOARD_RBRACKET = 98, KEYBOARD_SEMICOLON = 99,
                             KEYBOARD_APOSTROPHE = 100, KEYBOARD_GRAVE = 101, KEYBOARD_BACKSLASH = 102,
                             KEYBOARD_COMMA = 103, KEYBOARD_PERIOD = 104, KEYBOARD_SLASH = 105,
                             KEYBOARD_MULTIPLY = 106, KEYBOARD_NUMPADCOMMA = 107, KEYBOARD_DIVIDE = 108,
                             KEYBOARD_OEM_102 = 109;
    static constexpr int32_t JOYSTICK_START = 110;
    static constexpr int32_t JOYSTICK_XAXIS = 110, JOYSTICK_YAXIS = 111, JOYSTICK_HAT = 112,
                             JOYSTICK_SLIDER0 = 113, JOYSTICK_SLIDER1 = 114, JOYSTICK_SLIDER2 = 115,
                             JOYSTICK_RXAXIS = 116, JOYSTICK_RYAXIS = 117;
    // Buttons 0 and 1 share their codes with the right stick's axes; the
    // control table maps both codes to the axes.
    static constexpr int32_t JOYSTICK_BUTTON0 = 116, JOYSTICK_BUTTON1 = 117, JOYSTICK_BUTTON2 = 118,
                             JOYSTICK_BUTTON3 = 119, JOYSTICK_BUTTON4 = 120, JOYSTICK_BUTTON5 = 121,
                             JOYSTICK_BUTTON6 = 122, JOYSTICK_BUTTON7 = 123, JOYSTICK_BUTTON8 = 124,
                             JOYSTICK_BUTTON9 = 125, JOYSTICK_BUTTON10 = 126, JOYSTICK_BUTTON11 = 127,
                             JOYSTICK_BUTTON12 = 128, JOYSTICK_BUTTON13 = 129, JOYSTICK_BUTTON14 = 130;
    static constexpr int32_t CONTROL_COUNT = 131;
    static constexpr int32_t CONTROL_NONE = 134;

    // Uses the render window g_hRenderWnd.
    CQelInput();
    virtual ~CQelInput();
    CQelInput(const CQelInput&) = delete;
    CQelInput& operator=(const CQelInput&) = delete;
    virtual void Configure();

    int CreateNewEvent(int32_t id, int32_t kind, int32_t device, int32_t control, int32_t control2);
    int AddEvent(int32_t id, int32_t inputClass);
    int ScaleEvent(int32_t id, float scale, float exponent);
    int SetEventRepeatable(int32_t id, uint32_t delay, uint32_t interval);
    void ClearEventRepeat(int32_t id);
    void CoolDownEvent(int32_t id, uint32_t ms);
    CQelInputEventDesc* GetEvent(int32_t id, int32_t inputClass);
    bool EventExists(int32_t id);
    void ClearAllInputEventDescriptions();

    CQelArrayList<CQelInputEvent> GetEvents(int& count, int32_t inputClass);
    float PollInput(int32_t id, int32_t inputClass);
    void ClearEvents();
    // msg: a window message record laid out as MSG.
    int BufferEvent(void* msg);
    void WriteEventToFile(int n, int index, CQelFile* file);

    void SetActive(int active);
    int GetActive();
    void KeyboardModeOn();
    void KeyboardModeOff();
    int GetKeyboardMode();

    int SetMouseMode(uint8_t mode);
    uint8_t GetMouseMode();
    int SetMouseCursor(int id, int unused, int down);
    int RefreshMouseCursor(int down);
    int GetLastSetMouseDownState();
    void SetMousePos(int x, int y, bool keepNextMove);
    void HideMouse();
    void ShowMouse();
    void UpdateMouseDelta(float unused);
    void GetMouseDelta(float* x, float* y);

    void GetJoystickNStick(int stick, float* x, float* y);
    void GetJoystickRStick(float* x, float* y);
    uint8_t GetNumberJoysticks();
    bool IsPsShowButtonsController();

    void SetCaptureKeyboardKeys(int capture);
    int GetLastCapturedKeyboardKey();
    CQelString GetDisplayCharacterForKey(int32_t code);
    // The DirectInput key code of a keyboard control code; 0 for a code
    // that is not a key.
    static int32_t GetKeyboardKeyCode(int32_t code);

    // Drives game pad pad's low- and high-frequency motors with magnitudes
    // 0 to 1 (outside values are clamped) for the milliseconds; 0 when the
    // pad took it, -1 without such a pad or rumble.
    int SetRumble(int pad, float low, float high, unsigned ms);
    // A magnitude as a motor level 0 to 0xFFFF.
    static uint16_t RumbleLevel(float magnitude);
    void PauseRumble();
    void UnpauseRumble();
    void UpdateJoysticks() {}
    void EndAttemptedBind() {}
    int GetMainDeviceLost() { return 0; }

    // Asked once a frame by UpdateCusorVisible: a pad is connected and pads
    // are enabled. The client installs its IsJoystickConnected; without one
    // no pad counts as connected.
    typedef bool (*JoystickConnectedQuery)();
    static void SetJoystickConnectedQuery(JoystickConnectedQuery query);
    static bool IsJoystickConnected();

    CQelInputInternal* m_pInternal;  // owned, never null
};

extern CQelInput* g_pQelInput;

extern int g_cursorShouldBeVisible;
extern int g_cursorCurrentlyVisible;
extern float fMaxMickies;  // mouse movement that counts as a full deflection

int IsCursorCurrentlyVisible();
bool IsCursorInsideWindow();
// Once a frame: hides the pointer after 400 ms without movement while a pad
// is connected, and shows it again per g_cursorShouldBeVisible.
void UpdateCusorVisible(float ms);
