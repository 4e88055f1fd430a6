/*
 * Turns SDL mouse events into two independent views of the mouse, both guarded by mMutex.
 * ProcessEvent passes each change to AddRecord, which queues it for GetDeviceData and also folds
 * it into the totals and button states that GetDeviceState returns; reading one view does not
 * consume the other. Acquire, Unacquire and the reads keep track of acquisition, and exclusive use
 * also switches mouse capture. The locked sections only decide on a capture change, and the
 * capture function is called after the mutex is released.
 */
#include "DInput_MacMouse.h"

#include <cstring>

#include "PVXStrings.h"
#include "WinEventTranslation.h"

IDirectInputDeviceA_MacMouse* IDirectInputDeviceA_MacMouse::sInstance = nullptr;

namespace {

// Atomic because SetCaptureFunction can replace it without holding any lock. A null function turns
// capturing off altogether.
std::atomic<IDirectInputDeviceA_MacMouse::CaptureFunction> sCapture{MSG_Mac::CaptureMouse};

void Capture(bool on) {
    // Loaded once, so that the null test and the call use the same function even if another thread
    // swaps it in between.
    IDirectInputDeviceA_MacMouse::CaptureFunction function = sCapture.load();
    if (function != nullptr)
        function(on);
}

const char* const kButtonNames[8] = {"Primary Button", "Secondary Button", "Tertiary Button", "Button 4",
                                     "Button 5",       "Button 6",         "Button 7",        "Button 8"};

// The buffered record of one queued mouse record.
DIDEVICEOBJECTDATA ToRecord(const Win32DInput_InputEvent& event, DWORD sequence) {
    // The meaning of object depends on the kind: a data offset for an axis, the amount turned for
    // the wheel, and an index from 0 for a button. Negative amounts keep their bits in the
    // unsigned dwData: -3 becomes 0xFFFFFFFD, which a reader casts back to a signed value.
    DIDEVICEOBJECTDATA out{};
    if (event.kind == Win32DInput_InputEvent::kAxis) {
        out.dwOfs = static_cast<DWORD>(event.object);
        out.dwData = static_cast<DWORD>(event.value);
    } else if (event.kind == Win32DInput_InputEvent::kWheel) {
        out.dwOfs = DIMOFS_Z;
        out.dwData = static_cast<DWORD>(event.object);
    } else {
        out.dwOfs = DIMOFS_BUTTON0 + static_cast<DWORD>(event.object);
        out.dwData = static_cast<DWORD>(event.value);
    }
    out.dwTimeStamp = event.time;
    out.dwSequence = sequence;
    return out;
}

}  // namespace

void IDirectInputDeviceA_MacMouse::SetCaptureFunction(CaptureFunction function) {
    sCapture = function;
}

IDirectInputDeviceA_MacMouse::IDirectInputDeviceA_MacMouse() {
    // Takes the singleton mutex itself, so whoever creates a mouse must not be holding it.
    std::lock_guard<std::mutex> lock(SingletonMutex());
    sInstance = this;
}

IDirectInputDeviceA_MacMouse::~IDirectInputDeviceA_MacMouse() {
    std::lock_guard<std::mutex> lock(SingletonMutex());
    // A newer mouse may already have registered itself; its entry must survive this one's end.
    if (sInstance == this)
        sInstance = nullptr;
}

void IDirectInputDeviceA_MacMouse::ProcessEvent(const SDL_Event& event) {
    std::lock_guard<std::mutex> lock(mMutex);
    switch (event.type) {
        case SDL_MOUSEMOTION:
            // One motion event can yield two records with the same timestamp, X before Y. An axis
            // that did not move yields none: xrel 5 and yrel 0 queue a single record.
            if (event.motion.xrel != 0)
                AddRecord(
                    {Win32DInput_InputEvent::kAxis, event.motion.timestamp, DIMOFS_X, event.motion.xrel});
            if (event.motion.yrel != 0)
                AddRecord(
                    {Win32DInput_InputEvent::kAxis, event.motion.timestamp, DIMOFS_Y, event.motion.yrel});
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Buttons 1 to 8 become indexes 0 to 7. Others are dropped here because AddRecord uses
            // the index on mButtons without a check.
            if (event.button.button >= 1 && event.button.button <= 8)
                AddRecord({Win32DInput_InputEvent::kButton, event.button.timestamp, event.button.button - 1,
                           event.type == SDL_MOUSEBUTTONDOWN ? 0x80 : 0});
            break;
        case SDL_MOUSEWHEEL: {
            // Both wheel directions share one axis, so a tilt of 1 with a turn of -1 cancels out
            // and leaves no record.
            const int32_t amount = event.wheel.x + event.wheel.y;
            if (amount != 0)
                AddRecord({Win32DInput_InputEvent::kWheel, event.wheel.timestamp, amount, 0});
            break;
        }
        default:
            break;
    }
}

void IDirectInputDeviceA_MacMouse::AddRecord(const Win32DInput_InputEvent& record) {
    // Needs mMutex held, as ProcessEvent does. Events are recorded whether or not the device is
    // acquired.
    mQueue.push_back(record);
    switch (record.kind) {
        case Win32DInput_InputEvent::kAxis:
            (record.object == DIMOFS_X ? mAccumulatedX : mAccumulatedY) += record.value;
            break;
        case Win32DInput_InputEvent::kWheel:
            mLastWheel = record.object;
            break;
        default:
            mButtons[record.object] = static_cast<uint8_t>(record.value);
            break;
    }
    // One record comes in per call, so dropping one is enough to keep the limit. The oldest goes
    // first, and its movement still counts in the totals GetDeviceState returns.
    if (mQueue.size() > kMaxQueued)
        mQueue.pop_front();
}

template <class Read>
HRESULT IDirectInputDeviceA_MacMouse::ReadAcquired(Read read) {
    // Runs read with mMutex held and only while acquired; read must therefore not lock it again.
    // If the device has to be given up because of suspension, the flag is cleared first, read is
    // skipped and the default DIERR_NOTACQUIRED is returned.
    bool uncapture = false;
    HRESULT result = DIERR_NOTACQUIRED;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (SuspendedInForeground(mCooperativeFlags))
            uncapture = ReleaseLocked();
        if (mAcquired)
            result = read();
    }
    if (uncapture)
        Capture(false);
    return result;
}

bool IDirectInputDeviceA_MacMouse::ReleaseLocked() {
    // Call with mMutex held. True means an exclusive acquisition has just ended and the caller
    // owes a Capture(false) once it has unlocked. A second call returns false, so capture is not
    // released twice.
    if (!mAcquired)
        return false;
    mAcquired = false;
    return (mCooperativeFlags & DISCL_EXCLUSIVE) != 0;
}

HRESULT IDirectInputDeviceA_MacMouse::GetCapabilities(LPDIDEVCAPS caps) {
    return DescribeCapabilities(caps, 3, 8) ? DI_OK : 1;
}

HRESULT IDirectInputDeviceA_MacMouse::EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKA, LPVOID, DWORD) {
    return DI_OK;
}

HRESULT IDirectInputDeviceA_MacMouse::GetProperty(const GUID* property, LPDIPROPHEADER header) {
    // The DIPROP_ names are small numbers disguised as GUID pointers, so they may be compared but
    // never dereferenced. The size test comes before the cast because dwData lies beyond the
    // header.
    if (property == DIPROP_GRANULARITY && header != nullptr && header->dwSize >= sizeof(DIPROPDWORD))
        reinterpret_cast<DIPROPDWORD*>(header)->dwData = 1;
    return DI_OK;
}

HRESULT IDirectInputDeviceA_MacMouse::SetProperty(const GUID*, LPCDIPROPHEADER) {
    return DI_OK;
}

HRESULT IDirectInputDeviceA_MacMouse::Acquire() {
    bool capture = false;
    bool uncapture = false;
    HRESULT result = DI_OK;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (SuspendedInForeground(mCooperativeFlags)) {
            uncapture = ReleaseLocked();
            result = DIERR_NOTACQUIRED;
        } else if (!mAcquired) {
            // Capture is requested only on the step from unacquired to acquired, so repeated
            // Acquire calls do not capture again. At most one of capture and uncapture is set in a
            // call.
            capture = (mCooperativeFlags & DISCL_EXCLUSIVE) != 0;
            mAcquired = true;
        }
    }
    if (uncapture)
        Capture(false);
    if (capture)
        Capture(true);
    return result;
}

HRESULT IDirectInputDeviceA_MacMouse::Unacquire() {
    bool uncapture = false;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        uncapture = ReleaseLocked();
    }
    if (uncapture)
        Capture(false);
    return DI_OK;
}

HRESULT IDirectInputDeviceA_MacMouse::GetDeviceState(DWORD size, LPVOID data) {
    return ReadAcquired([&]() -> HRESULT {
        // Tested before the totals are cleared, so a refused call loses no movement.
        if (size < sizeof(DIMOUSESTATE) || data == nullptr)
            return DIERR_INVALIDPARAM;
        std::memset(data, 0, size);
        DIMOUSESTATE2 state{};
        state.lX = mAccumulatedX;
        state.lY = mAccumulatedY;
        state.lZ = mLastWheel;
        std::memcpy(state.rgbButtons, mButtons, sizeof(mButtons));
        // Movement is relative to the previous read and starts again from zero. The buttons are
        // not cleared, as they hold the current state and not a change.
        mAccumulatedX = mAccumulatedY = mLastWheel = 0;
        // The size alone picks the layout: 16 bytes carry four buttons and 20 carry eight. Any
        // other size above 16 gets just the three axes, with the rest left zero by the memset.
        if (size == sizeof(DIMOUSESTATE))
            std::memcpy(data, &state, sizeof(DIMOUSESTATE));
        else if (size == sizeof(DIMOUSESTATE2))
            std::memcpy(data, &state, sizeof(DIMOUSESTATE2));
        else
            std::memcpy(data, &state, offsetof(DIMOUSESTATE2, rgbButtons));
        return DI_OK;
    });
}

HRESULT IDirectInputDeviceA_MacMouse::GetDeviceData(DWORD recordSize, LPDIDEVICEOBJECTDATA records,
                                                    LPDWORD count, DWORD) {
    if (count == nullptr)
        return DIERR_INVALIDPARAM;
    return ReadAcquired([&]() -> HRESULT {
        if (mQueue.empty()) {
            *count = 0;
            return DI_OK;
        }
        if (records != nullptr)
            std::memset(records, 0, static_cast<size_t>(recordSize) * *count);
        // Raised once per read that finds something queued, so the records returned together share
        // a number.
        const DWORD sequence = ++mSequence;
        HRESULT result = DI_OK;
        DWORD taken = 0;
        while (!mQueue.empty()) {
            // On entry *count is the room available, and the test comes before the pop so that
            // what does not fit stays queued. With five records and room for three, three are
            // returned with DI_BUFFEROVERFLOW and two wait for the next read.
            if (taken == *count) {
                result = DI_BUFFEROVERFLOW;
                break;
            }
            const Win32DInput_InputEvent event = mQueue.front();
            mQueue.pop_front();
            // Without a record array the entries are still removed and counted, which lets a
            // caller flush the queue.
            if (records != nullptr)
                DInputMac_PutRecord(records, recordSize, taken, ToRecord(event, sequence));
            ++taken;
        }
        *count = taken;
        return result;
    });
}

HRESULT IDirectInputDeviceA_MacMouse::SetDataFormat(LPCDIDATAFORMAT format) {
    // The format is checked but not stored, because GetDeviceState goes by the buffer size.
    return format == &c_dfDIMouse || format == &c_dfDIMouse2 ? DI_OK : DIERR_INVALIDPARAM;
}

HRESULT IDirectInputDeviceA_MacMouse::SetEventNotification(HANDLE) {
    return DI_OK;
}

HRESULT IDirectInputDeviceA_MacMouse::SetCooperativeLevel(HWND, DWORD flags) {
    const DWORD exclusive = flags & (DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE);
    const DWORD ground = flags & (DISCL_FOREGROUND | DISCL_BACKGROUND);
    // Exactly one flag of each pair is required; giving both or neither is refused and the old
    // level stays.
    if ((exclusive != DISCL_EXCLUSIVE && exclusive != DISCL_NONEXCLUSIVE) ||
        (ground != DISCL_FOREGROUND && ground != DISCL_BACKGROUND))
        return DIERR_INVALIDPARAM;
    int change = 0;  // +1 capture, -1 release
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // While acquired, capture has to follow a change of the exclusive bit at once: going from
        // non-exclusive to exclusive gives +1. An unacquired device only stores the flags, and
        // Acquire acts on them later.
        if (mAcquired && ((mCooperativeFlags ^ flags) & DISCL_EXCLUSIVE) != 0)
            change = (flags & DISCL_EXCLUSIVE) != 0 ? 1 : -1;
        mCooperativeFlags = flags;
    }
    if (change != 0)
        Capture(change > 0);
    return DI_OK;
}

HRESULT IDirectInputDeviceA_MacMouse::GetObjectInfo(LPDIDEVICEOBJECTINSTANCEA info, DWORD object, DWORD how) {
    if (info == nullptr || info->dwSize != sizeof(DIDEVICEOBJECTINSTANCEA))
        return DIERR_INVALIDPARAM;
    // Only the eight button offsets have names. The lower bound also keeps the unsigned
    // subtraction below from wrapping to a huge index.
    if (how != DIPH_BYOFFSET || object < DIMOFS_BUTTON0 || object >= DIMOFS_BUTTON0 + 8)
        return E_NOTIMPL;
    const char* key = kButtonNames[object - DIMOFS_BUTTON0];
    DInputMac_CopyName(info->tszName, sizeof(info->tszName), PVX::GetResString(key, key).c_str());
    return DI_OK;
}

HRESULT IDirectInputDeviceA_MacMouse::GetDeviceInfo(LPDIDEVICEINSTANCEA info) {
    return DescribeSystemDevice(info, "1CC3FF70-F78C-41EA-8A56-83AB70E992C2",
                                "4DC1D31D-3F87-40AB-81D6-979E41789351", DI8DEVTYPE_MOUSE, "Mouse", 0);
}

HRESULT IDirectInputDeviceA_MacMouse::Initialize(HINSTANCE, DWORD, REFGUID) {
    return DI_OK;
}

HRESULT IDirectInputDeviceA_MacMouse::Poll() {
    std::lock_guard<std::mutex> lock(mMutex);
    // Reports the stored flag only; suspension is noticed by Acquire and the reads, not here.
    return mAcquired ? DI_OK : DIERR_NOTACQUIRED;
}
