/*
 * Implements the part common to the DirectInput-style devices: reference counting, the refusal of
 * unserved operations, and helpers that fill the caller's records. A device starts with one
 * reference and deletes itself when Release drops the last. The helpers check the caller's size
 * field before they write, and the record and name writers stay within the size they are given.
 */
#include "DInput_MacDevice.h"

#include <algorithm>
#include <cstring>

#include "WinEventTranslation.h"

// The interface id is ignored: any request gets this same object with one more reference. Self()
// is virtual so that a wide device can supply the address of its wide interface.
HRESULT DInputDevice_Mac::QueryInterface(REFIID, LPVOID* out) {
    if (out == nullptr)
        return DIERR_INVALIDPARAM;
    AddRef();
    *out = Self();
    return DI_OK;
}

ULONG DInputDevice_Mac::AddRef() {
    return ++mRefCount;
}

ULONG DInputDevice_Mac::Release() {
    // The count is kept in a local because the member is gone once the object deletes itself. The
    // atomic decrement lets exactly one thread see 0.
    const ULONG count = --mRefCount;
    if (count == 0)
        delete this;
    return count;
}

// This and the other E_NOTIMPL stubs leave their arguments untouched, so a caller's record or
// count still holds its old contents.
HRESULT DInputDevice_Mac::GetCapabilities(LPDIDEVCAPS) {
    return E_NOTIMPL;
}
HRESULT DInputDevice_Mac::EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKA, LPVOID, DWORD) {
    return E_NOTIMPL;
}
HRESULT DInputDevice_Mac::SetEventNotification(HANDLE) {
    return E_NOTIMPL;
}
HRESULT DInputDevice_Mac::GetObjectInfo(LPDIDEVICEOBJECTINSTANCEA, DWORD, DWORD) {
    return E_NOTIMPL;
}
HRESULT DInputDevice_Mac::RunControlPanel(HWND, DWORD) {
    return E_NOTIMPL;
}
HRESULT DInputDevice_Mac::CreateEffect(REFGUID, const void*, LPDIRECTINPUTEFFECT*, LPVOID) {
    return E_NOTIMPL;
}
HRESULT DInputDevice_Mac::EnumEffects(LPDIENUMEFFECTSCALLBACK, LPVOID, DWORD) {
    return E_NOTIMPL;
}
HRESULT DInputDevice_Mac::GetEffectInfo(void*, REFGUID) {
    return E_NOTIMPL;
}
HRESULT DInputDevice_Mac::GetForceFeedbackState(LPDWORD) {
    return E_NOTIMPL;
}
HRESULT DInputDevice_Mac::SendForceFeedbackCommand(DWORD) {
    return E_NOTIMPL;
}
HRESULT DInputDevice_Mac::EnumCreatedEffectObjects(LPDIENUMCREATEDEFFECTOBJECTSCALLBACK, LPVOID, DWORD) {
    return E_NOTIMPL;
}
HRESULT DInputDevice_Mac::Escape(void*) {
    return E_NOTIMPL;
}
HRESULT DInputDevice_Mac::SendDeviceData(DWORD, const DIDEVICEOBJECTDATA*, LPDWORD, DWORD) {
    return E_NOTIMPL;
}
HRESULT DInputDevice_Mac::EnumEffectsInFile(const char*, LPDIENUMEFFECTSINFILECALLBACK, LPVOID, DWORD) {
    return E_NOTIMPL;
}
HRESULT DInputDevice_Mac::WriteEffectToFile(const char*, DWORD, void*, DWORD) {
    return E_NOTIMPL;
}

bool DInputDevice_Mac::SuspendedInForeground(DWORD cooperativeFlags) {
    return (cooperativeFlags & DISCL_FOREGROUND) != 0 && PVX::Internal::mAppSuspended.load();
}

bool DInputDevice_Mac::DescribeCapabilities(LPDIDEVCAPS caps, DWORD axes, DWORD buttons) {
    if (caps == nullptr || caps->dwSize < sizeof(DIDEVCAPS))
        return false;
    const DWORD size = caps->dwSize;
    // Clears only the layout known here, even if the caller's record is larger. The size is saved
    // first because the clearing wipes it.
    std::memset(caps, 0, sizeof(DIDEVCAPS));
    caps->dwSize = size;
    caps->dwFlags = DIDC_ATTACHED;
    caps->dwAxes = axes;
    caps->dwButtons = buttons;
    return true;
}

HRESULT DInputDevice_Mac::DescribeSystemDevice(LPDIDEVICEINSTANCEA info, const char* instanceGuid,
                                               const char* productGuid, DWORD type, const char* name,
                                               WORD usagePage) {
    if (info == nullptr || info->dwSize != sizeof(DIDEVICEINSTANCEA))
        return DIERR_INVALIDPARAM;
    AssignGUID(&info->guidInstance, instanceGuid);
    AssignGUID(&info->guidProduct, productGuid);
    info->dwDevType = type;
    DInputMac_CopyName(info->tszInstanceName, MAX_PATH, name);
    DInputMac_CopyName(info->tszProductName, MAX_PATH, name);
    info->guidFFDriver = GUID{};
    info->wUsagePage = usagePage;
    info->wUsage = 0;
    return DI_OK;
}

// A function-local static is created on first use, in a thread-safe way, so it is ready even if
// called during static initialisation.
std::mutex& DInputDevice_Mac::SingletonMutex() {
    static std::mutex mutex;
    return mutex;
}

void DInputMac_PutRecord(LPDIDEVICEOBJECTDATA records, DWORD recordSize, DWORD index,
                         const DIDEVICEOBJECTDATA& record) {
    // Widened to size_t before multiplying, so a large index cannot wrap in 32 bits.
    unsigned char* at = reinterpret_cast<unsigned char*>(records) + static_cast<size_t>(recordSize) * index;
    // A 16-byte slot gets the first 16 bytes; a slot larger than the record keeps its tail
    // unchanged.
    std::memcpy(at, &record, std::min<size_t>(recordSize, sizeof(record)));
}

void DInputMac_CopyName(char* dst, size_t size, const char* src) {
    if (size == 0)
        return;
    // The scan stops at size - 1, leaving room for the terminator: "Mouse" into 5 bytes becomes
    // "Mous". A null source gives an empty string.
    const size_t n = src != nullptr ? strnlen(src, size - 1) : 0;
    if (n > 0)
        std::memcpy(dst, src, n);
    dst[n] = 0;
}
