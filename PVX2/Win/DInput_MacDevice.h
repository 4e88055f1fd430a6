#pragma once
// What the three DirectInput-style devices share: the reference count, the
// identity-returning QueryInterface, the operations none of them serves and
// E_NOTIMPL for those only some of them serve.
#include <atomic>
#include <mutex>

#include "DInput_Mac.h"

class DInputDevice_Mac : public IDirectInputDevice8A {
public:
    DInputDevice_Mac() = default;
    DInputDevice_Mac(const DInputDevice_Mac&) = delete;
    DInputDevice_Mac& operator=(const DInputDevice_Mac&) = delete;

    HRESULT QueryInterface(REFIID iid, LPVOID* out) override;
    ULONG AddRef() override;
    // Destroys the device when the count reaches 0.
    ULONG Release() override;

    HRESULT GetCapabilities(LPDIDEVCAPS caps) override;
    HRESULT EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKA callback, LPVOID ref, DWORD flags) override;
    HRESULT SetEventNotification(HANDLE event) override;
    HRESULT GetObjectInfo(LPDIDEVICEOBJECTINSTANCEA info, DWORD object, DWORD how) override;
    HRESULT RunControlPanel(HWND owner, DWORD flags) override;
    HRESULT CreateEffect(REFGUID guid, const void* effect, LPDIRECTINPUTEFFECT* out, LPVOID outer) override;
    HRESULT EnumEffects(LPDIENUMEFFECTSCALLBACK callback, LPVOID ref, DWORD type) override;
    HRESULT GetEffectInfo(void* info, REFGUID guid) override;
    HRESULT GetForceFeedbackState(LPDWORD state) override;
    HRESULT SendForceFeedbackCommand(DWORD flags) override;
    HRESULT EnumCreatedEffectObjects(LPDIENUMCREATEDEFFECTOBJECTSCALLBACK callback, LPVOID ref,
                                     DWORD flags) override;
    HRESULT Escape(void* escape) override;
    HRESULT SendDeviceData(DWORD recordSize, const DIDEVICEOBJECTDATA* records, LPDWORD count,
                           DWORD flags) override;
    HRESULT EnumEffectsInFile(const char* file, LPDIENUMEFFECTSINFILECALLBACK callback, LPVOID ref,
                              DWORD flags) override;
    HRESULT WriteEffectToFile(const char* file, DWORD count, void* effects, DWORD flags) override;

    // Guards the mouse and keyboard singletons: taken while an SDL event is
    // handed to them and while one is registered or cleared, so the UI
    // thread never feeds a device being destroyed.
    static std::mutex& SingletonMutex();

protected:
    // The pointer handed out for this object; the wide devices give their
    // wide interface.
    virtual void* Self() { return static_cast<IDirectInputDevice8A*>(this); }

    // True when the application is suspended and flags ask for foreground
    // use only: the device must not stay acquired.
    static bool SuspendedInForeground(DWORD cooperativeFlags);
    // Fills caps as an attached device with the given counts, keeping its
    // size; false (nothing written) for a null or too small record.
    static bool DescribeCapabilities(LPDIDEVCAPS caps, DWORD axes, DWORD buttons);
    // Fills info for a system device whose instance and product share one
    // name; DIERR_INVALIDPARAM for a null record or one of another size.
    static HRESULT DescribeSystemDevice(LPDIDEVICEINSTANCEA info, const char* instanceGuid,
                                        const char* productGuid, DWORD type, const char* name,
                                        WORD usagePage);

    std::atomic<ULONG> mRefCount{1};
};

// Writes one record at slot index of an array whose records are recordSize
// bytes apart; a record size below the full layout keeps its leading part.
void DInputMac_PutRecord(LPDIDEVICEOBJECTDATA records, DWORD recordSize, DWORD index,
                         const DIDEVICEOBJECTDATA& record);
// The copy a device-info or object-info name gets: at most size - 1 bytes,
// terminated.
void DInputMac_CopyName(char* dst, size_t size, const char* src);
