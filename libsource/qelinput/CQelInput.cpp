/*
 * Passes most input calls straight to the CQelInputInternal object that each CQelInput owns, and
 * handles cursor visibility, rumble scaling and the joystick query itself. Cursor visibility works
 * in two stages: HideMouse and ShowMouse record a wish, and UpdateCusorVisible combines it with
 * the pointer's idle time and changes the real cursor. It therefore has to be called regularly
 * with the elapsed milliseconds. The wish, the applied state and the joystick query are global, so
 * they are shared between CQelInput objects and outlive them.
 */
#include "CQelInput.h"

#include <atomic>

#include "CQelInputInternal.h"
#include "OzmGlobals.h"
#include "WinCursors.h"
#include "WinEventTranslation.h"
#include "WinWindows.h"
#include "XInput_Mac.h"

CQelInput* g_pQelInput = nullptr;
// The wish, not the state: a 1 here can still leave the cursor hidden while the pointer is idle
// and a joystick is connected.
int g_cursorShouldBeVisible = 1;
// What UpdateCusorVisible last applied; it is compared with the new result to skip needless cursor
// calls.
int g_cursorCurrentlyVisible = 1;
float fMaxMickies = 100.0f;

namespace {

// Null until a query is set, which counts as no joystick connected.
std::atomic<CQelInput::JoystickConnectedQuery> sJoystickConnected{nullptr};

}  // namespace

// The platform starts WinMain with a null application instance, so the
// input system's devices and cursors are made with that same null instance.
// A new input layer starts with the cursor wanted, as the program starts;
// a client that hid it before (a load screen, a movie) does not leave it
// hidden for the next one.
CQelInput::CQelInput() : m_pInternal(new CQelInputInternal(nullptr, g_hRenderWnd)) {
    g_cursorShouldBeVisible = 1;
}

CQelInput::~CQelInput() {
    delete m_pInternal;
}

void CQelInput::Configure() {
    m_pInternal->Configure();
}

int CQelInput::CreateNewEvent(int32_t id, int32_t kind, int32_t device, int32_t control, int32_t control2) {
    return m_pInternal->CreateNewEvent(id, kind, device, control, control2);
}

int CQelInput::AddEvent(int32_t id, int32_t inputClass) {
    return m_pInternal->AddEvent(id, inputClass);
}

int CQelInput::ScaleEvent(int32_t id, float scale, float exponent) {
    return m_pInternal->ScaleEvent(id, scale, exponent);
}

int CQelInput::SetEventRepeatable(int32_t id, uint32_t delay, uint32_t interval) {
    return m_pInternal->SetEventRepeatable(id, delay, interval);
}

void CQelInput::ClearEventRepeat(int32_t id) {
    m_pInternal->ClearEventRepeat(id);
}

void CQelInput::CoolDownEvent(int32_t id, uint32_t ms) {
    m_pInternal->CoolDownEvent(id, ms);
}

CQelInputEventDesc* CQelInput::GetEvent(int32_t id, int32_t inputClass) {
    return m_pInternal->GetEvent(id, inputClass);
}

bool CQelInput::EventExists(int32_t id) {
    return m_pInternal->EventExists(id);
}

void CQelInput::ClearAllInputEventDescriptions() {
    m_pInternal->ClearAllInputEventDescriptions();
}

CQelArrayList<CQelInputEvent> CQelInput::GetEvents(int& count, int32_t inputClass) {
    return m_pInternal->GetEvents(count, inputClass);
}

float CQelInput::PollInput(int32_t id, int32_t inputClass) {
    return m_pInternal->PollInput(id, inputClass);
}

void CQelInput::ClearEvents() {
    m_pInternal->ClearEvents();
}

int CQelInput::BufferEvent(void* msg) {
    return m_pInternal->BufferEvent(msg);
}

void CQelInput::WriteEventToFile(int n, int index, CQelFile* file) {
    m_pInternal->WriteEventToFile(n, index, file);
}

void CQelInput::SetActive(int active) {
    m_pInternal->SetActive(active);
}

int CQelInput::GetActive() {
    return m_pInternal->GetActive();
}

void CQelInput::KeyboardModeOn() {
    m_pInternal->KeyboardModeOn();
}

void CQelInput::KeyboardModeOff() {
    m_pInternal->KeyboardModeOff();
}

int CQelInput::GetKeyboardMode() {
    return m_pInternal->GetKeyboardMode();
}

int CQelInput::SetMouseMode(uint8_t mode) {
    return m_pInternal->SetMouseMode(mode);
}

uint8_t CQelInput::GetMouseMode() {
    return m_pInternal->GetMouseMode();
}

int CQelInput::SetMouseCursor(int id, int unused, int down) {
    return m_pInternal->SetMouseCursor(id, unused, down);
}

int CQelInput::RefreshMouseCursor(int down) {
    return m_pInternal->RefreshMouseCursor(down);
}

int CQelInput::GetLastSetMouseDownState() {
    return m_pInternal->GetLastSetMouseDownState();
}

void CQelInput::SetMousePos(int x, int y, bool keepNextMove) {
    m_pInternal->SetMousePos(x, y, keepNextMove);
}

// Takes effect at the next UpdateCusorVisible call, not at once.
void CQelInput::HideMouse() {
    g_cursorShouldBeVisible = 0;
}

void CQelInput::ShowMouse() {
    g_cursorShouldBeVisible = 1;
}

void CQelInput::UpdateMouseDelta(float unused) {
    m_pInternal->UpdateMouseDelta(unused);
}

void CQelInput::GetMouseDelta(float* x, float* y) {
    m_pInternal->GetMouseDelta(x, y);
}

void CQelInput::GetJoystickNStick(int stick, float* x, float* y) {
    m_pInternal->GetJoystickNStick(stick, x, y);
}

// The right stick is index 1 of GetJoystickNStick.
void CQelInput::GetJoystickRStick(float* x, float* y) {
    m_pInternal->GetJoystickNStick(1, x, y);
}

uint8_t CQelInput::GetNumberJoysticks() {
    return m_pInternal->GetNumberJoysticks();
}

bool CQelInput::IsPsShowButtonsController() {
    return m_pInternal->IsPsShowButtonsController();
}

void CQelInput::SetCaptureKeyboardKeys(int capture) {
    m_pInternal->SetCaptureKeyboardKeys(capture);
}

int CQelInput::GetLastCapturedKeyboardKey() {
    return m_pInternal->GetLastCapturedKeyboardKey();
}

CQelString CQelInput::GetDisplayCharacterForKey(int32_t code) {
    return m_pInternal->GetDisplayCharacterForKey(code);
}

uint16_t CQelInput::RumbleLevel(float magnitude) {
    // Written as a negated test so that NaN also gives 0; a plain "<= 0" would let it through to
    // the integer conversion.
    if (!(magnitude > 0.0f))
        return 0;
    if (magnitude >= 1.0f)
        return 0xFFFF;
    // Adding 0.5 rounds to the nearest level: 0.5 gives 32767.5 + 0.5 = 32768.
    return static_cast<uint16_t>(magnitude * 65535.0f + 0.5f);
}

// Goes directly to the XInput layer with both motor strengths as 16-bit levels; ms is passed on
// unchanged.
int CQelInput::SetRumble(int pad, float low, float high, unsigned ms) {
    return PVX::XInput::Rumble(pad, RumbleLevel(low), RumbleLevel(high), ms);
}

void CQelInput::PauseRumble() {
    m_pInternal->SetRumblePaused(1);
}

void CQelInput::UnpauseRumble() {
    m_pInternal->SetRumblePaused(0);
}

void CQelInput::SetJoystickConnectedQuery(JoystickConnectedQuery query) {
    sJoystickConnected = query;
}

bool CQelInput::IsJoystickConnected() {
    // Loaded once, so the pointer tested for null is the same one that is called even if the query
    // is replaced meanwhile.
    const JoystickConnectedQuery query = sJoystickConnected.load();
    return query != nullptr && query();
}

int IsCursorCurrentlyVisible() {
    return g_cursorCurrentlyVisible;
}

// The order of the tests matters: WindowFromPoint needs screen coordinates, and ScreenToClient
// then overwrites point with client ones. A failing call counts as outside.
bool IsCursorInsideWindow() {
    POINT point{};
    RECT client{};
    // Outside the window the last point inside stays (at the edge it left
    // by): only a pointer over the window counts.
    if (!GetCursorPos(&point) || WindowFromPoint(point) != g_hRenderWnd || !ScreenToClient(g_hRenderWnd, &point) ||
        !GetClientRect(g_hRenderWnd, &client))
        return false;
    // Right and bottom are exclusive: a client area 800 wide accepts x from 0 to 799.
    return point.x >= client.left && point.x < client.right && point.y >= client.top &&
           point.y < client.bottom;
}

// Shows or hides the real cursor from the wish and the idle time; ms is the time since the
// previous call. The static locals carry the last position and idle time from call to call, so a
// second caller would add its time to the same total.
void UpdateCusorVisible(float ms) {
    static bool sStarted = false;
    static POINT sLast{};
    static float sIdleMs = 0.0f;
    POINT now{};
    GetCursorPos(&now);
    // The first call takes the current position as the last one, so a pointer away from 0,0 is not
    // mistaken for movement.
    if (!sStarted) {
        sStarted = true;
        sLast = now;
    }
    // Idle time builds up only with a joystick connected; otherwise it stays 0 and a resting mouse
    // keeps its cursor. A movement or a disconnect resets it, which brings a wanted cursor back in
    // the same call.
    if (now.x == sLast.x && now.y == sLast.y && CQelInput::IsJoystickConnected())
        sIdleMs += ms;
    else
        sIdleMs = 0.0f;
    sLast = now;
    // With calls 16 ms apart the 25th idle one reaches 400 and hides the cursor.
    const int show = sIdleMs < 400.0f && g_cursorShouldBeVisible ? 1 : 0;
    if (show == g_cursorCurrentlyVisible)
        return;
    g_cursorCurrentlyVisible = show;
    if (show) {
        // ShowCursor keeps a display count and returns the new value, and the cursor shows from 0
        // up. One call may not be enough: from -3 it takes three to reach 0.
        while (ShowCursor_Win32(TRUE) < 0) {
        }
    } else {
        // The reverse: lowers the count until it is below 0, however many shows were stacked up.
        while (ShowCursor_Win32(FALSE) >= 0) {
        }
    }
}
