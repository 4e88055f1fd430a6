#include "DInput_MacKeyboard.h"

#include <cstring>

#include "KeyMap.h"
#include "PVXClock.h"
#include "WinEventTranslation.h"

IDirectInputDeviceA_MacKeyboard* IDirectInputDeviceA_MacKeyboard::sInstance = nullptr;

IDirectInputDeviceA_MacKeyboard::IDirectInputDeviceA_MacKeyboard() {
    std::lock_guard<std::mutex> lock(SingletonMutex());
    sInstance = this;
}

IDirectInputDeviceA_MacKeyboard::~IDirectInputDeviceA_MacKeyboard() {
    std::lock_guard<std::mutex> lock(SingletonMutex());
    if (sInstance == this)
        sInstance = nullptr;
}

void IDirectInputDeviceA_MacKeyboard::ProcessEvent(const SDL_Event& event) {
    if (event.type != SDL_KEYDOWN && event.type != SDL_KEYUP)
        return;
    const unsigned code = PVX::SDL::ScancodeToDirectInputKey(event.key.keysym.scancode);
    if (code == 0 || code > 255)
        return;
    const uint8_t state = event.type == SDL_KEYDOWN ? 0x80 : 0;
    std::lock_guard<std::mutex> lock(mMutex);
    if (mKeys[code] == state)
        return;  // a repeat, or a release of a key never seen down
    mKeys[code] = state;
    // Dropping a press and its release keeps what the reads will end on.
    mUnread[code] = mUnread[code] < kMaxUnreadChanges ? mUnread[code] + 1 : kMaxUnreadChanges - 1;
}

HRESULT IDirectInputDeviceA_MacKeyboard::GetProperty(const GUID* property, LPDIPROPHEADER header) {
    if (property != DIPROP_KEYNAME || header == nullptr || header->dwSize != sizeof(DIPROPSTRING) ||
        header->dwHow != DIPH_BYOFFSET)
        return DIERR_INVALIDPARAM;
    DIPROPSTRING* text = reinterpret_cast<DIPROPSTRING*>(header);
    GetKeyNameTextW(static_cast<long>((header->dwObj & 0xFF) << 16), text->wsz, MAX_PATH);
    return DI_OK;
}

HRESULT IDirectInputDeviceA_MacKeyboard::SetProperty(const GUID*, LPCDIPROPHEADER) {
    return DI_OK;
}

HRESULT IDirectInputDeviceA_MacKeyboard::Acquire() {
    std::lock_guard<std::mutex> lock(mMutex);
    if (SuspendedInForeground(mCooperativeFlags)) {
        mAcquired = false;
        return DIERR_NOTACQUIRED;
    }
    if (!mAcquired)
        ForgetUnreadPresses();
    mAcquired = true;
    return DI_OK;
}

// An unacquired device buffers no presses: a key pressed meanwhile (typed
// into a text field, say) is taken as already read, and a tap no read saw
// is gone. A key let go meanwhile after a read saw it down still reports
// its release, so that the game does not hold it down for ever.
void IDirectInputDeviceA_MacKeyboard::ForgetUnreadPresses() {
    for (int key = 1; key < 256; ++key) {
        mLastRead[key] |= mKeys[key];
        mUnread[key] = mLastRead[key] != mKeys[key] ? 1 : 0;
    }
}

HRESULT IDirectInputDeviceA_MacKeyboard::Unacquire() {
    std::lock_guard<std::mutex> lock(mMutex);
    mAcquired = false;
    return DI_OK;
}

HRESULT IDirectInputDeviceA_MacKeyboard::GetDeviceState(DWORD size, LPVOID data) {
    std::lock_guard<std::mutex> lock(mMutex);
    if (SuspendedInForeground(mCooperativeFlags))
        mAcquired = false;
    if (!mAcquired)
        return DIERR_NOTACQUIRED;
    if (size != sizeof(mKeys) || data == nullptr)
        return DIERR_INVALIDPARAM;
    std::memcpy(data, mKeys, sizeof(mKeys));
    return DI_OK;
}

HRESULT IDirectInputDeviceA_MacKeyboard::GetDeviceData(DWORD recordSize, LPDIDEVICEOBJECTDATA records,
                                                       LPDWORD count, DWORD) {
    if (PVX::Internal::mAppSuspended.load())
        return DIERR_NOTACQUIRED;
    if (recordSize == 0 || count == nullptr || *count == 0)
        return DIERR_INVALIDPARAM;
    std::lock_guard<std::mutex> lock(mMutex);
    if (records != nullptr)
        std::memset(records, 0, static_cast<size_t>(recordSize) * *count);
    const DWORD sequence = ++mSequence;
    DWORD written = 0;
    for (DWORD key = 1; key < 256; ++key) {
        if (mUnread[key] == 0)
            continue;
        if (records == nullptr || written == *count) {
            // A read without records (the flush of the buffer) takes every
            // change as read; what the records had no room for is not
            // reported later either.
            written += records == nullptr && written < *count ? 1 : 0;
            mLastRead[key] = mKeys[key];
            mUnread[key] = 0;
            continue;
        }
        // The oldest change not yet reported: the keys alternate between
        // down and up, so it flips the state the reads have reported.
        mLastRead[key] ^= 0x80;
        --mUnread[key];
        DIDEVICEOBJECTDATA out{};
        out.dwOfs = key;
        out.dwData = mLastRead[key];
        out.dwTimeStamp = GetTickCount();
        out.dwSequence = sequence;
        DInputMac_PutRecord(records, recordSize, written, out);
        ++written;
    }
    *count = written;
    return DI_OK;
}

HRESULT IDirectInputDeviceA_MacKeyboard::SetDataFormat(LPCDIDATAFORMAT format) {
    return format == &c_dfDIKeyboard ? DI_OK : DIERR_INVALIDPARAM;
}

HRESULT IDirectInputDeviceA_MacKeyboard::SetCooperativeLevel(HWND, DWORD flags) {
    std::lock_guard<std::mutex> lock(mMutex);
    mCooperativeFlags = flags;
    return DI_OK;
}

HRESULT IDirectInputDeviceA_MacKeyboard::GetDeviceInfo(LPDIDEVICEINSTANCEA info) {
    return DescribeSystemDevice(info, "D0BB196B-129C-4C98-A595-C706F5F8A4F0",
                                "A57C0D66-DFAE-45D6-8692-31C7F4D6C478", DI8DEVTYPE_KEYBOARD, "Keyboard", 7);
}

HRESULT IDirectInputDeviceA_MacKeyboard::Initialize(HINSTANCE, DWORD, REFGUID) {
    return DI_OK;
}

HRESULT IDirectInputDeviceA_MacKeyboard::Poll() {
    return DI_OK;
}
