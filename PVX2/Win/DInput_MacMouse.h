#pragma once
// The system mouse as a DirectInput-style device: buffered records and an
// accumulated state fed from SDL mouse events on the UI thread, read on the
// game thread. One instance at a time (the singleton the factory hands out).
#include <cstdint>
#include <deque>
#include <mutex>

#include "DInput_MacDevice.h"

// One queued mouse record.
struct Win32DInput_InputEvent {
    enum Kind : uint32_t { kButton = 0, kWheel = 1, kAxis = 2 };
    uint32_t kind;
    uint32_t time;   // the SDL event's milliseconds
    int32_t object;  // button 0-7, axis offset 0 (X) or 4 (Y), or the wheel amount
    int32_t value;   // 0x80 or 0 for a button, the movement for an axis
};

class IDirectInputDeviceA_MacMouse : public DInputDevice_Mac {
public:
    // Registers itself as the singleton; the destructor clears it.
    IDirectInputDeviceA_MacMouse();
    ~IDirectInputDeviceA_MacMouse() override;

    // Call with DInputDevice_Mac::SingletonMutex() held.
    static IDirectInputDeviceA_MacMouse* Instance() { return sInstance; }

    // UI thread: takes one SDL event.
    void ProcessEvent(const SDL_Event& event);

    static const size_t kMaxQueued = 128;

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
    HRESULT SetEventNotification(HANDLE event) override;
    HRESULT SetCooperativeLevel(HWND window, DWORD flags) override;
    HRESULT GetObjectInfo(LPDIDEVICEOBJECTINSTANCEA info, DWORD object, DWORD how) override;
    HRESULT GetDeviceInfo(LPDIDEVICEINSTANCEA info) override;
    HRESULT Initialize(HINSTANCE instance, DWORD version, REFGUID guid) override;
    HRESULT Poll() override;

    // How exclusive use captures and releases the pointer; the event
    // translation's capture unless replaced. Called without the device lock.
    typedef void (*CaptureFunction)(bool capture);
    static void SetCaptureFunction(CaptureFunction function);

private:
    void AddRecord(const Win32DInput_InputEvent& record);
    // With the lock held: drops acquisition; true when a capture must be
    // released once the lock is gone.
    bool ReleaseLocked();
    // Runs read with the lock held when the mouse is acquired (after
    // dropping acquisition while suspended in the foreground); else
    // DIERR_NOTACQUIRED. A capture dropped here is released after the lock.
    template <class Read>
    HRESULT ReadAcquired(Read read);

    // Everything below is guarded by mMutex.
    bool mAcquired = false;
    uint32_t mSequence = 0;
    uint32_t mCooperativeFlags = DISCL_NONEXCLUSIVE | DISCL_BACKGROUND;
    uint8_t mButtons[8] = {};
    int32_t mAccumulatedX = 0;
    int32_t mAccumulatedY = 0;
    int32_t mLastWheel = 0;
    std::deque<Win32DInput_InputEvent> mQueue;  // oldest first, at most kMaxQueued
    std::mutex mMutex;

    static IDirectInputDeviceA_MacMouse* sInstance;
};
