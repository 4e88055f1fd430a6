// CQelInputInternal: polling, mouse messages and cursor, pads and keys.
#include <cmath>
#include <cstdlib>

#include "CQelFile.h"
#include "CQelInput.h"
#include "CQelInputEventDescDetailed.h"
#include "CQelInputInternal.h"
#include "CQelInputeventDesc2ButtonAxis.h"
#include "CQelRawInputInternal.h"
#include "OzmGlobals.h"
#include "WinCursors.h"
#include "WinEventTranslation.h"
#include "WinWindows.h"

namespace {

// NaN passes through unchanged, as both comparisons are false for it.
float Clamp1(float v) {
    return v < -1.0f ? -1.0f : (v > 1.0f ? 1.0f : v);
}

// Win32 window message numbers. The middle button's double click, 521, is not among them, so
// BufferEvent answers 0 for it.
const UINT kMouseMove = 512, kLeftDown = 513, kLeftUp = 514, kLeftDouble = 515, kRightDown = 516,
           kRightUp = 517, kRightDouble = 518, kMiddleDown = 519, kMiddleUp = 520, kWheel = 522;

// Beyond this a pad stick coordinate counts (a fifth of the range).
const int32_t kStickThreshold = 6553;

}  // namespace

// What is returned depends on the kind: 3 gives the change since the last poll, 4 the first
// control minus the second, and 0, 2 and 5 the current value. Kind 1 gives 0, as does an event not
// bound in the class through a device list.
float CQelInputInternal::PollInput(int32_t id, int32_t inputClass) {
    if (inputClass < 0 || inputClass >= kClassCount || !IsEventInClass(id, inputClass))
        return 0.0f;
    CQelInputEventDesc* desc = GetDesc(id);
    if (desc == nullptr)
        return 0.0f;
    float r = 0.0f;
    if (desc->m_nKind == 3 && desc->IsDetailed()) {
        CQelInputEventDescDetailed* detailed = static_cast<CQelInputEventDescDetailed*>(desc);
        // With 150 accumulated and 100 at the last poll the change is 50, or 0.5 for a scaled
        // mouse axis. The next line moves the base, so a second poll without new input gives 0.
        r = ScaledValue(desc, desc->m_nControl, detailed->m_nAccumulated - desc->m_nValue);
        desc->m_nValue = detailed->m_nAccumulated;
    } else if (desc->m_nKind == 4 && desc->Is2Button()) {
        CQelInputeventDesc2ButtonAxis* axis = static_cast<CQelInputeventDesc2ButtonAxis*>(desc);
        // Two keys held together cancel out: scaled, each gives 1.0 and the result is 0. The
        // second alone gives -1.0.
        r = ScaledValue(desc, axis->m_nControl, axis->m_nAccumulated) -
            ScaledValue(desc, axis->m_nControl2, axis->m_nAccumulated2);
    } else if (desc->m_nKind == 0 || desc->m_nKind == 2 || desc->m_nKind == 5) {
        r = ScaledValue(desc, desc->m_nControl, desc->m_nValue);
    } else {
        return 0.0f;
    }
    // A detailed descriptor goes through the curve even before ScaleEvent; its default scale and
    // exponent of 1 leave r as it is.
    if (!desc->IsDetailed())
        return r;
    // The response curve keeps the sign of r; taking the power of |r| also
    // keeps a fractional exponent from turning a negative r into NaN.
    const CQelInputEventDescDetailed* detailed = static_cast<CQelInputEventDescDetailed*>(desc);
    // For r = -0.5, exponent 2 and scale 4 the power is 0.25 and the result -1.0. An exponent of 0
    // gives the full scale even for r = 0, because pow(0, 0) is 1.
    const double curved =
        std::pow(std::fabs(static_cast<double>(r)), static_cast<double>(detailed->m_fExponent));
    return static_cast<float>((r < 0.0f ? -curved : curved) * detailed->m_fScale);
}

// Brings a raw value to about -1 to 1 so that the curve works alike for every device. Until
// ScaleEvent has been called the raw value is returned unchanged.
float CQelInputInternal::ScaledValue(CQelInputEventDesc* desc, int32_t control, int32_t value) {
    if (!desc->IsDetailed() || !static_cast<CQelInputEventDescDetailed*>(desc)->m_bScaled)
        return static_cast<float>(value);
    if (control >= CQelInput::KEYBOARD_START && control <= CQelInput::KEYBOARD_SPACE)
        return value * 0.0078125f;  // a pressed key (0x80) gives 1.0
    if (control == CQelInput::MOUSE_XAXIS || control == CQelInput::MOUSE_YAXIS)
        return Clamp1(value / 100.0f);
    // Rest must be caught here: further down a value of 0 would come out as full deflection when
    // no range is known, and slightly off zero when one is.
    if (value == 0)
        return 0.0f;
    float max = 0.0f, min = 0.0f;
    if (m_pRawInput != nullptr && control >= 0 && control < CQelInput::CONTROL_COUNT) {
        const uint32_t offset = static_cast<uint32_t>(m_aControlTable[control]);
        max = m_pRawInput->GetMaxUseable(desc->m_nDevice, offset);
        min = m_pRawInput->GetMinUseable(desc->m_nDevice, offset);
    }
    double magnitude = 1.0;
    // Equal limits, which includes the 0 and 0 left when there is no raw input, would divide by
    // zero; the magnitude then stays 1.0 and only the sign of the value counts.
    if (max != min) {
        // The limits apply to the size of the value, whatever its sign. With limits 200 and 1000 a
        // value of 601 gives (601 - 200 - 1) / 800 = 0.5, and -601 gives -0.5.
        magnitude = (std::fabs(static_cast<double>(value)) - min - 1.0) / (static_cast<double>(max) - min);
        if (magnitude > 1.0)
            magnitude = 1.0;
    }
    return static_cast<float>(value < 0 ? -magnitude : magnitude);
}

// Drops waiting input and returns the events to rest without touching definitions or bindings. The
// event list of the current frame is left alone.
void CQelInputInternal::ClearEvents() {
    if (m_pRawInput != nullptr) {
        m_pRawInput->ClearMouseBuffer();
        m_pRawInput->ClearKeyboardBuffer();
    }
    for (int i = 0; i < m_lDescriptors.m_nCount; ++i) {
        CQelInputEventDesc* desc = m_lDescriptors[i];
        if (desc == nullptr || desc->m_nKind < 0 || desc->m_nKind > 5)
            continue;
        // For kind 3 the base and the accumulated value must go to 0 together; clearing the base
        // alone would make the next poll report the whole accumulated value as movement.
        desc->m_nValue = 0;
        if (desc->IsDetailed() && (desc->m_nKind == 3 || desc->m_nKind == 4))
            static_cast<CQelInputEventDescDetailed*>(desc)->m_nAccumulated = 0;
        if (desc->Is2Button() && desc->m_nKind == 4)
            static_cast<CQelInputeventDesc2ButtonAxis*>(desc)->m_nAccumulated2 = 0;
    }
    CQelLinkedListNode* pos = m_lRepeats.GetHeadPos();
    while (pos != nullptr) {
        CQelInputRepeatEvent* record = m_lRepeats.GetAtPos(pos);
        m_lRepeats.GetNext(pos);
        // A key still held has to wait out its full delay again before it repeats.
        record->m_nElapsed = 0;
        record->m_bRepeating = 0;
    }
    while (m_lBuffered.Count() > 0)
        delete m_lBuffered.RemoveHead();
}

// A button or wheel message first settles the pointer position: its own
// position is buffered, unless a warp asked to skip it.
void CQelInputInternal::FlushPendingPosition(int32_t x, int32_t y) {
    // The message that meets the flag uses it up. Only its position is dropped; BufferEvent still
    // records the button or wheel.
    if (m_bSkipNextMouseMessage) {
        m_bSkipNextMouseMessage = 0;
        return;
    }
    BufferRecord(CQelInput::MOUSE_XAXIS, x);
    BufferRecord(CQelInput::MOUSE_YAXIS, y);
    // The position just buffered is newer than any pending move, so the pending one is discarded.
    m_nPendingMouseX = -1;
    m_nPendingMouseY = -1;
}

// Returns 1 for a message it takes and 0 for the rest. Moves only overwrite the pending position,
// so a burst of them leaves just the last, while each button or wheel message gets its own record.
int CQelInputInternal::BufferEvent(void* msg) {
    if (msg == nullptr)
        return 0;
    const MSG* message = static_cast<const MSG*>(msg);
    const uint32_t lParam = static_cast<uint32_t>(message->lParam);
    // The coordinates are signed 16-bit values, since a captured mouse can be left of or above the
    // window: 0xFFF6 must read as -10, not 65526.
    const int32_t x = static_cast<int16_t>(lParam & 0xFFFF);
    const int32_t y = static_cast<int16_t>(lParam >> 16);
    int32_t control = CQelInput::MOUSE_BUTTON0;
    int32_t value = 0;
    switch (message->message) {
        case kMouseMove:
            if (m_bSkipNextMouseMessage) {
                m_bSkipNextMouseMessage = 0;
            } else {
                m_nPendingMouseX = x;
                m_nPendingMouseY = y;
            }
            return 1;
        case kLeftDown:
        case kLeftUp:
        case kLeftDouble:
            // A press gives 1, a release 0 and a double click -1, so a double click can be told
            // from a plain press.
            value = message->message == kLeftDown ? 1 : (message->message == kLeftUp ? 0 : -1);
            break;
        case kRightDown:
        case kRightUp:
        case kRightDouble:
            control = CQelInput::MOUSE_BUTTON1;
            value = message->message == kRightDown ? 1 : (message->message == kRightUp ? 0 : -1);
            break;
        case kMiddleDown:
        case kMiddleUp:
            FlushPendingPosition(static_cast<int32_t>(lParam & 0xFFFF), static_cast<int32_t>(lParam >> 16));
            BufferRecord(CQelInput::MOUSE_BUTTON2, message->message == kMiddleDown ? 1 : 0);
            return 1;
        case kWheel:
            control = CQelInput::MOUSE_ZAXIS;
            // The wheel distance is the signed high word of wParam: one notch forward is 120, one
            // back is 0xFF88, read as -120.
            value = static_cast<int16_t>((static_cast<uint32_t>(message->wParam) >> 16) & 0xFFFF);
            break;
        default:
            return 0;
    }
    // The position goes in ahead of the button, so that the click belongs to the place where it
    // happened.
    FlushPendingPosition(x, y);
    BufferRecord(control, value);
    return 1;
}

// The index refers to the list of the last GetEvents and must lie within both its reported count
// and the list itself. With n = 7, event 42 and value 1 the line reads "7 I 42 1"; an event
// without a descriptor is written as -1.
void CQelInputInternal::WriteEventToFile(int n, int index, CQelFile* file) {
    if (file == nullptr || index < 0 || index >= m_nEventCount || index >= m_lEvents.m_nCount)
        return;
    const CQelInputEvent& event = m_lEvents[index];
    CQelString line;
    line.Format("%d %c %d %d\n", n, 'I', event.m_pDesc != nullptr ? event.m_pDesc->m_nEventId : -1,
                event.m_nValue);
    file->Write(line);
}

void CQelInputInternal::SetActive(int active) {
    m_bActive = active;
    if (m_pRawInput != nullptr)
        m_pRawInput->SetActive(active);
}

// Answers from the raw layer, not from m_bActive, so without raw input it gives 0 even after
// SetActive(1).
int CQelInputInternal::GetActive() {
    return m_pRawInput != nullptr ? m_pRawInput->m_bActive : 0;
}

void CQelInputInternal::KeyboardModeOn() {
    m_bKeyboardMode = 1;
    if (m_pRawInput != nullptr)
        m_pRawInput->KeyboardModeOn();
}

void CQelInputInternal::KeyboardModeOff() {
    if (m_pRawInput == nullptr) {
        m_bKeyboardMode = 1;
        return;
    }
    m_pRawInput->KeyboardModeOff();
    m_bKeyboardMode = 0;
}

// Mode 1 clears the flag by which UpdateCusorVisible shows the pointer; other modes leave that
// flag alone, so leaving mode 1 does not set it again.
int CQelInputInternal::SetMouseMode(uint8_t mode) {
    m_nMouseMode = mode;
    if (mode == 1)
        g_cursorShouldBeVisible = 0;
    const int id = m_nCurrentCursor == -1 ? 1 : m_nCurrentCursor;
    // Forgetting the current id gets SetMouseCursor past its early return, so a cursor chosen
    // while another mode was set is applied on the return to mode 0.
    m_nCurrentCursor = -1;
    SetMouseCursor(id, 0, 0);
    return 1;
}

int CQelInputInternal::SetMouseCursor(int id, int, int down) {
    m_nLastMouseDown = down;
    // Images come in pairs, the odd id for the button up and the next even id for it down: id 3
    // pressed gives 4, while id 4 stays 4.
    const int imageId = down != 0 ? id + id % 2 : id;
    if (imageId == m_nCurrentCursor)
        return imageId;
    m_nCurrentCursor = id;
    // In other modes the id is only remembered, and no cursor is loaded.
    if (m_nMouseMode == 0)
        ApplyCursor(imageId);
    return imageId;
}

int CQelInputInternal::RefreshMouseCursor(int down) {
    const int id = m_nCurrentCursor == -1 ? 1 : m_nCurrentCursor;
    // Clearing the id forces the image to be applied again for the new button state; with no
    // cursor chosen yet, id 1 is used.
    m_nCurrentCursor = -1;
    return SetMouseCursor(id, 0, down);
}

void CQelInputInternal::ApplyCursor(int imageId) {
    // Only resource ids: a larger value would be read as a file name.
    if (imageId < 0 || imageId > 0xFFFF)
        return;
    HCURSOR cursor = LoadCursorA(m_hInstance, reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(imageId)));
    SetCursor_Win32(cursor);
    if (m_hCursor != nullptr && m_hCursor != cursor)
        DestroyCursor(m_hCursor);
    m_hCursor = cursor;
}

void CQelInputInternal::SetMousePos(int x, int y, bool keepNextMove) {
    // The caller counts y from the bottom, Windows from the top: with a height of 1080, y = 0
    // becomes row 1079. ClientToScreen then adds the window's place, as SetCursorPos expects
    // screen coordinates.
    POINT point{x, static_cast<LONG>(g_nScreenHeight) - 1 - y};
    ClientToScreen(g_hRenderWnd, &point);
    SetCursorPos(point.x, point.y);
    // Moving the cursor makes Windows send a mouse move of its own; the flag keeps it from being
    // taken for the player's.
    if (!keepNextMove)
        m_bSkipNextMouseMessage = 1;
    // The next poll of a relative mouse event measures from the new place.
    for (int i = 0; i < m_lEvents.m_nCount; ++i) {
        CQelInputEventDesc* desc = m_lEvents[i].m_pDesc;
        if (desc == nullptr || !desc->IsDetailed())
            continue;
        if (desc->m_nControl == CQelInput::MOUSE_XAXIS)
            desc->m_nValue = x;
        else if (desc->m_nControl == CQelInput::MOUSE_YAXIS)
            desc->m_nValue = y;
    }
}

// Both axes are negated, so movement to the right gives a negative x. With fMaxMickies at 50, 25
// units give -0.5 and 80 are held at -1. Without a mouse state the deltas go to 0, so old movement
// does not linger.
void CQelInputInternal::UpdateMouseDelta(float) {
    CQelMouseState state{};
    if (m_pRawInput != nullptr && m_pRawInput->GetMouseState(state)) {
        m_fMouseDeltaX = Clamp1(-state.lX / fMaxMickies);
        m_fMouseDeltaY = Clamp1(-state.lY / fMaxMickies);
    } else {
        m_fMouseDeltaX = 0.0f;
        m_fMouseDeltaY = 0.0f;
    }
}

// Returns what UpdateMouseDelta last stored and reads no device; either pointer may be null.
void CQelInputInternal::GetMouseDelta(float* x, float* y) {
    if (x != nullptr)
        *x = m_fMouseDeltaX;
    if (y != nullptr)
        *y = m_fMouseDeltaY;
}

// Sums the pads' stick positions. A pad's right stick counts only once it
// has moved from its first reading (some pads report a stuck value there).
void CQelInputInternal::GetJoystickNStick(int stick, float* x, float* y) {
    float sumX = 0.0f, sumY = 0.0f;
    const CQelJoystickState* states = m_pRawInput != nullptr ? m_pRawInput->GetJoystickState() : nullptr;
    const int pads = states != nullptr ? m_pRawInput->m_nJoystickCount : 0;
    for (int i = 0; i < pads && i < m_pRawInput->m_nJoystickSlots && i < kMaxDevices; ++i) {
        if (!s_isDeviceValid[i])
            continue;
        const DIJOYSTATE2& state = states[i].m_State;
        const int32_t vx = stick == 1 ? state.lRx : state.lX;
        const int32_t vy = stick == 1 ? state.lRy : state.lY;
        if (stick == 1) {
            StickRecord& record = m_aStickRecords[i];
            // The first reading is only stored. The comparison below then matches it, so the pad
            // adds nothing in that call; once the stick has differed it stays enabled, even back
            // at its first position.
            if (!record.seen) {
                record = StickRecord{true, false, vx, vy};
            }
            if (!record.enabled) {
                if (vx == record.firstX && vy == record.firstY)
                    continue;
                record.enabled = true;
            }
        }
        // Each axis has its own dead zone: 6553 adds nothing, 16384 adds 0.5. The sum is clamped
        // after each pad, so pads at 0.75, 0.75 and -0.5 end at 0.5, not 1.0.
        if (std::abs(vx) > kStickThreshold)
            sumX = Clamp1(sumX + vx / 32768.0f);
        if (std::abs(vy) > kStickThreshold)
            sumY = Clamp1(sumY + vy / 32768.0f);
    }
    if (x != nullptr)
        *x = sumX;
    if (y != nullptr)
        *y = sumY;
}

uint8_t CQelInputInternal::GetNumberJoysticks() {
    return m_pRawInput != nullptr ? static_cast<uint8_t>(m_pRawInput->m_nJoystickCount & 0xFF) : 0;
}

bool CQelInputInternal::IsPsShowButtonsController() {
    return m_pRawInput != nullptr && m_pRawInput->m_nControllerFlags[1] != 0;
}

// Returns the control code of the last known key pressed in the buffer. 0 can stand for "none"
// because keyboard codes start at 6.
int CQelInputInternal::GetLastCapturedKeyboardKey() {
    if (!m_bCaptureKeys || m_pRawInput == nullptr)
        return 0;
    CQelDeviceBuffer buffer;
    m_pRawInput->GetKeyboardBuffer(buffer);
    int last = 0;
    for (uint32_t i = 0; i < buffer.m_nCount; ++i) {
        // DirectInput sets bit 0x80 for a press; records without it are releases.
        if ((buffer.m_pItems[i].dwData & 0x80) == 0)
            continue;
        // The search stays within the keyboard codes because mouse and pad entries hold some of
        // the same numbers. A key missing from the table leaves the earlier result standing.
        for (int code = CQelInput::KEYBOARD_START; code < CQelInput::JOYSTICK_START; ++code) {
            if (static_cast<uint32_t>(m_aControlTable[code]) == buffer.m_pItems[i].dwOfs) {
                last = code;
                break;
            }
        }
    }
    return last;
}

CQelString CQelInputInternal::GetDisplayCharacterForKey(int32_t code) {
    if (m_pRawInput == nullptr || code < 0 || code >= CQelInput::CONTROL_COUNT)
        return CQelString("N/A");
    // The raw layer wants the device's own number, not the control code: KEYBOARD_A, 51, is passed
    // as 0x1E.
    return m_pRawInput->GetDisplayCharacterDirectInputValue(static_cast<uint32_t>(m_aControlTable[code]));
}

// The flag is kept only in the raw layer, so without raw input the request is not remembered.
void CQelInputInternal::SetRumblePaused(int paused) {
    if (m_pRawInput != nullptr)
        m_pRawInput->m_bRumblePaused = paused;
}
