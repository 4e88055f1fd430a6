#pragma once
// The system keyboard as a DirectInput-style device: a 256-byte key state
// fed from SDL key events on the UI thread; buffered reads report the keys
// that changed since the previous read, in key-code order, one change per
// key and read. Changes a read has not reported yet wait for the next ones,
// so that a quick tap, or a key let go and pressed again, between two reads
// is not lost however slow the frames are. Presses made while the device is
// unacquired are never reported; releases are. One instance at a time (the
// singleton the factory hands out).
#include <cstdint>
#include <mutex>

#include "DInput_MacDevice.h"

class IDirectInputDeviceA_MacKeyboard : public DInputDevice_Mac {
public:
    // Registers itself as the singleton; the destructor clears it.
    IDirectInputDeviceA_MacKeyboard();
    ~IDirectInputDeviceA_MacKeyboard() override;

    // Call with DInputDevice_Mac::SingletonMutex() held.
    static IDirectInputDeviceA_MacKeyboard* Instance() { return sInstance; }

    // UI thread: takes one SDL event.
    void ProcessEvent(const SDL_Event& event);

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
    HRESULT Initialize(HINSTANCE instance, DWORD version, REFGUID guid) override;
    HRESULT Poll() override;

private:
    // With mMutex held: the presses no read reported count as read.
    void ForgetUnreadPresses();

    // Everything below is guarded by mMutex.
    bool mAcquired = false;
    uint32_t mSequence = 0;
    uint32_t mCooperativeFlags = 0;
    // At most this many changes of one key wait for reads (four taps);
    // beyond it the oldest press and release go unreported.
    static constexpr uint8_t kMaxUnreadChanges = 8;

    uint8_t mKeys[256] = {};      // by DirectInput key code, 0x80 down
    uint8_t mLastRead[256] = {};  // the state the reads have reported
    uint8_t mUnread[256] = {};    // changes since, not yet reported
    std::mutex mMutex;

    static IDirectInputDeviceA_MacKeyboard* sInstance;
};
