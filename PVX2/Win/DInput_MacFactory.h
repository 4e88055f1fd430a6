#pragma once
// The DirectInput-style factory: hands out the mouse and keyboard
// singletons and a new device per pad, and lists the attached devices. One
// factory at a time, of the character width first asked for.
#include "DInput_Mac.h"

#include <atomic>

class IDirectInput_Mac : public IDirectInput8A {
public:
    // Becomes the factory singleton; the destructor clears it.
    IDirectInput_Mac();
    ~IDirectInput_Mac() override;
    IDirectInput_Mac(const IDirectInput_Mac&) = delete;
    IDirectInput_Mac& operator=(const IDirectInput_Mac&) = delete;

    // Game thread.
    static IDirectInput_Mac* Instance() { return sInstance; }

    HRESULT QueryInterface(REFIID iid, LPVOID* out) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT CreateDevice(REFGUID guid, LPDIRECTINPUTDEVICE8A* out, LPVOID outer) override;
    // Pads (class 0 or 4), then the mouse (0 or 2), then the keyboard (0 or
    // 3), while the callback returns 1. Flags are ignored.
    HRESULT EnumDevices(DWORD type, LPDIENUMDEVICESCALLBACKA callback, LPVOID ref, DWORD flags) override;
    HRESULT GetDeviceStatus(REFGUID guid) override;
    HRESULT RunControlPanel(HWND owner, DWORD flags) override;
    HRESULT Initialize(HINSTANCE instance, DWORD version) override;

protected:
    virtual void* Self() { return static_cast<IDirectInput8A*>(this); }
    // Makes or finds the device for guid; wide gives the wide devices.
    // *out receives the interface pointer of that width.
    HRESULT CreateDeviceOfWidth(REFGUID guid, bool wide, void** out);

private:
    std::atomic<ULONG> mRefCount{1};
    static IDirectInput_Mac* sInstance;
};

class IDirectInputW_Mac : public IDirectInput8W, public IDirectInput_Mac {
public:
    HRESULT QueryInterface(REFIID iid, LPVOID* out) override {
        return IDirectInput_Mac::QueryInterface(iid, out);
    }
    ULONG AddRef() override { return IDirectInput_Mac::AddRef(); }
    ULONG Release() override { return IDirectInput_Mac::Release(); }
    using IDirectInput_Mac::CreateDevice;
    HRESULT CreateDevice(REFGUID guid, LPDIRECTINPUTDEVICE8W* out, LPVOID outer) override;
    using IDirectInput_Mac::EnumDevices;
    // The 8-bit enumeration, each record widened before the callback.
    HRESULT EnumDevices(DWORD type, LPDIENUMDEVICESCALLBACKW callback, LPVOID ref, DWORD flags) override;
    HRESULT GetDeviceStatus(REFGUID guid) override { return IDirectInput_Mac::GetDeviceStatus(guid); }
    HRESULT RunControlPanel(HWND owner, DWORD flags) override {
        return IDirectInput_Mac::RunControlPanel(owner, flags);
    }
    HRESULT Initialize(HINSTANCE instance, DWORD version) override {
        return IDirectInput_Mac::Initialize(instance, version);
    }

protected:
    void* Self() override { return static_cast<IDirectInput8W*>(this); }
};
