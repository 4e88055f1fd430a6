#pragma once
// The input system's implementation behind CQelInput. Keyboard and pad
// records come from the raw layer's device buffers; mouse buttons, wheel and
// pointer position come from the render window's messages (BufferEvent).
// Game thread only.
#include <cstdint>

#include "CQelArrayList.h"
#include "CQelDeviceBuffer.h"
#include "CQelInputClass.h"
#include "CQelInputEvent.h"
#include "CQelInputEventDesc.h"
#include "CQelInputRepeatEvent.h"
#include "CQelLinkedList.h"
#include "CQelString.h"
#include "CQelTimers.h"
#include "PVXWinTypes.h"

class CQelFile;
class CQelRawInputInternal;
class CQelInputEventDescDetailed;

// A mouse record taken from a window message, waiting for GetEvents.
struct CQelInputBufferedEvent {
    int32_t m_nValue;
    int32_t m_nDevice;
    int32_t m_nControl;
};

class CQelInputInternal {
public:
    static constexpr int kClassCount = 6;
    static constexpr int kMaxDevices = 6;

    CQelInputInternal(HINSTANCE instance, HWND window);
    virtual ~CQelInputInternal();
    CQelInputInternal(const CQelInputInternal&) = delete;
    CQelInputInternal& operator=(const CQelInputInternal&) = delete;
    virtual void Configure() {}

    // Events and bindings.
    int CreateNewEvent(int32_t id, int32_t kind, int32_t device, int32_t control, int32_t control2);
    int IsEventInClass(int32_t id, int32_t inputClass);
    int AddEvent(int32_t id, int32_t inputClass);
    CQelInputEventDesc* IsControlUsed(int32_t control, int32_t device, int32_t inputClass);
    int RemoveEvent(int32_t id);
    int ScaleEvent(int32_t id, float scale, float exponent);
    int SetEventRepeatable(int32_t id, uint32_t delay, uint32_t interval);
    void ClearEventRepeat(int32_t id);
    void CoolDownEvent(int32_t id, uint32_t ms);
    CQelInputEventDesc* GetEvent(int32_t id, int32_t inputClass);
    CQelInputEventDesc* GetDesc(int32_t id) const;
    bool EventExists(int32_t id) const { return GetDesc(id) != nullptr; }
    void ClearAllInputEventDescriptions();

    // Frame input.
    CQelArrayList<CQelInputEvent> GetEvents(int& count, int32_t inputClass);
    float PollInput(int32_t id, int32_t inputClass);
    float ScaledValue(CQelInputEventDesc* desc, int32_t control, int32_t value);
    void ClearEvents();
    int BufferEvent(void* msg);
    void WriteEventToFile(int n, int index, CQelFile* file);

    // Devices and switches.
    void SetActive(int active);
    int GetActive();
    void KeyboardModeOn();
    void KeyboardModeOff();
    int GetKeyboardMode() const { return m_bKeyboardMode; }

    // Mouse and cursor.
    int SetMouseMode(uint8_t mode);
    uint8_t GetMouseMode() const { return m_nMouseMode; }
    int SetMouseCursor(int id, int unused, int down);
    int RefreshMouseCursor(int down);
    int GetLastSetMouseDownState() const { return m_nLastMouseDown; }
    void SetMousePos(int x, int y, bool keepNextMove);
    void UpdateMouseDelta(float unused);
    void GetMouseDelta(float* x, float* y);

    // Pads and keys.
    void GetJoystickNStick(int stick, float* x, float* y);
    uint8_t GetNumberJoysticks();
    bool IsPsShowButtonsController();
    void SetCaptureKeyboardKeys(int capture) { m_bCaptureKeys = capture; }
    int GetLastCapturedKeyboardKey();
    CQelString GetDisplayCharacterForKey(int32_t code);
    void SetRumblePaused(int paused);

    int32_t m_bKeyboardMode = 0;
    CQelInputClass m_aClasses[kClassCount];
    // Owned descriptors indexed by event id; null where none is defined.
    CQelArrayList<CQelInputEventDesc*> m_lDescriptors;
    CQelArrayList<int32_t> m_lCoolDown;               // event ids
    CQelLinkedList<CQelInputRepeatEvent> m_lRepeats;  // owned, newest first
    uint32_t m_nLastTime = 0;                         // ms of the last GetEvents
    CQelRawInputInternal* m_pRawInput = nullptr;      // owned; null when it failed
    CQelArrayList<CQelInputEvent> m_lEvents;          // the frame's events
    int32_t m_nEventCount = 0;                        // of the last GetEvents
    int32_t m_bActive = 0;
    int32_t m_nDeviceCount = 0;  // 2 + pads read, at most 6; 0 without raw input
    int32_t m_aControlTable[131];
    uint8_t m_nMouseMode = 0;
    int32_t m_nPendingMouseX = -1;
    int32_t m_nPendingMouseY = -1;
    int32_t m_bSkipNextMouseMessage = 0;
    CQelLinkedList<CQelInputBufferedEvent> m_lBuffered;  // owned, newest at the head
    int32_t m_nCurrentCursor = -1;
    float m_fMouseDeltaX = 0.0f;
    float m_fMouseDeltaY = 0.0f;
    int32_t m_bCaptureKeys = 0;
    int32_t m_nLastMouseDown = 0;
    // The keyboard's two Alts held down; the main and the pad's Return
    // pressed with one, whose release is dropped too.
    uint8_t m_bAltDown[2] = {0, 0};
    uint8_t m_bReturnDropped[2] = {0, 0};

private:
    struct StickRecord {
        bool seen;
        bool enabled;
        int32_t firstX;
        int32_t firstY;
    };

    void FillControlTable();
    void AddFrameEvent(int32_t value, uint32_t time, uint32_t sequence, CQelInputEventDesc* desc);
    // Descriptors that were forgotten or replaced stay here, still valid for
    // the frame's event list, until the next GetEvents.
    void Retire(CQelInputEventDesc* desc) { m_lRetired.Add(desc); }
    void FreeRetired();
    void ReadDevices();
    // Takes out of a keyboard read the presses of Return made with an Alt
    // held, and their releases: Alt+Return is the system's key, which the
    // window's handler keeps from the game, not a key of the game's.
    void DropAltReturn(CQelDeviceBuffer& buffer);
    CQelInputEventDesc* FindBinding(int32_t inputClass, int device, uint32_t offset);
    void MergeDeviceRecords(int32_t inputClass);
    void DispatchRecord(int device, const DIDEVICEOBJECTDATA& record, CQelInputEventDesc* desc);
    void DrainBufferedEvents(int32_t inputClass);
    void CoolDownPass(uint32_t dt);
    void RepeatPass(int32_t inputClass, uint32_t dt);
    void PadShortcutEvents(int32_t inputClass);
    void BufferRecord(int32_t control, int32_t value);
    void FlushPendingPosition(int32_t x, int32_t y);
    void ApplyCursor(int imageId);

    HINSTANCE m_hInstance = nullptr;
    CQelTimers m_cTimers;
    CQelArrayList<CQelInputEventDesc*> m_lRetired;
    CQelDeviceBuffer m_aBuffers[kMaxDevices];  // this frame's device records
    HCURSOR m_hCursor = nullptr;               // the cursor set last
    StickRecord m_aStickRecords[kMaxDevices] = {};
};
