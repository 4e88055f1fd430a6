/*
 * Turns an 8-bit device into a wide-character one by inheriting from both the wide interface and
 * the device class. Where an operation carries no wide records, a call through either base lands
 * in the same override, which runs the device's own implementation. Device state and acquisition
 * therefore exist once, in the device part, and the two views can't drift apart. The template adds
 * no fields and no locking of its own.
 */
#pragma once
// The wide-character devices: each is the wide interface over its 8-bit
// device, forwarding every operation to it except the three that carry
// wide records (EnumObjects, GetObjectInfo, GetDeviceInfo: E_NOTIMPL). The
// 8-bit part registers itself as the mouse or keyboard singleton.
#include "DInput_MacJoystick.h"
#include "DInput_MacKeyboard.h"
#include "DInput_MacMouse.h"

// Device must have, itself or from a base, every operation forwarded below. The object holds two
// interface parts at different addresses, which matters wherever a pointer to it loses its type
// (see Self).
template <class Device>
class DInputDeviceW_Mac : public IDirectInputDevice8W, public Device {
public:
    // The qualified Device:: name makes this a non-virtual call. A plain QueryInterface(iid, out)
    // would dispatch back to this override and recurse without end. The same holds for the
    // forwards below.
    HRESULT QueryInterface(REFIID iid, LPVOID* out) override { return Device::QueryInterface(iid, out); }
    ULONG AddRef() override { return Device::AddRef(); }
    ULONG Release() override { return Device::Release(); }
    HRESULT GetCapabilities(LPDIDEVCAPS caps) override { return Device::GetCapabilities(caps); }
    using Device::EnumObjects;
    // Differs from the 8-bit form in its callback type, so it is an overload. Without the using
    // line it would hide Device's version from callers that hold this class. The callback is never
    // run.
    HRESULT EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKW, LPVOID, DWORD) override { return E_NOTIMPL; }
    HRESULT GetProperty(const GUID* property, LPDIPROPHEADER header) override {
        return Device::GetProperty(property, header);
    }
    HRESULT SetProperty(const GUID* property, LPCDIPROPHEADER header) override {
        return Device::SetProperty(property, header);
    }
    HRESULT Acquire() override { return Device::Acquire(); }
    HRESULT Unacquire() override { return Device::Unacquire(); }
    HRESULT GetDeviceState(DWORD size, LPVOID data) override { return Device::GetDeviceState(size, data); }
    HRESULT GetDeviceData(DWORD recordSize, LPDIDEVICEOBJECTDATA records, LPDWORD count,
                          DWORD flags) override {
        return Device::GetDeviceData(recordSize, records, count, flags);
    }
    HRESULT SetDataFormat(LPCDIDATAFORMAT format) override { return Device::SetDataFormat(format); }
    HRESULT SetEventNotification(HANDLE event) override { return Device::SetEventNotification(event); }
    HRESULT SetCooperativeLevel(HWND window, DWORD flags) override {
        return Device::SetCooperativeLevel(window, flags);
    }
    using Device::GetObjectInfo;
    HRESULT GetObjectInfo(LPDIDEVICEOBJECTINSTANCEW, DWORD, DWORD) override { return E_NOTIMPL; }
    using Device::GetDeviceInfo;
    HRESULT GetDeviceInfo(LPDIDEVICEINSTANCEW) override { return E_NOTIMPL; }
    HRESULT RunControlPanel(HWND owner, DWORD flags) override {
        return Device::RunControlPanel(owner, flags);
    }
    HRESULT Initialize(HINSTANCE instance, DWORD version, REFGUID guid) override {
        return Device::Initialize(instance, version, guid);
    }
    // Lookup starts in Device and goes on to its bases. The mouse declares no effect operations,
    // so for it this call reaches the inherited version.
    HRESULT CreateEffect(REFGUID guid, const void* effect, LPDIRECTINPUTEFFECT* out, LPVOID outer) override {
        return Device::CreateEffect(guid, effect, out, outer);
    }
    HRESULT EnumEffects(LPDIENUMEFFECTSCALLBACK callback, LPVOID ref, DWORD type) override {
        return Device::EnumEffects(callback, ref, type);
    }
    HRESULT GetEffectInfo(void* info, REFGUID guid) override { return Device::GetEffectInfo(info, guid); }
    HRESULT GetForceFeedbackState(LPDWORD state) override { return Device::GetForceFeedbackState(state); }
    HRESULT SendForceFeedbackCommand(DWORD flags) override { return Device::SendForceFeedbackCommand(flags); }
    HRESULT EnumCreatedEffectObjects(LPDIENUMCREATEDEFFECTOBJECTSCALLBACK callback, LPVOID ref,
                                     DWORD flags) override {
        return Device::EnumCreatedEffectObjects(callback, ref, flags);
    }
    HRESULT Escape(void* escape) override { return Device::Escape(escape); }
    HRESULT Poll() override { return Device::Poll(); }
    HRESULT SendDeviceData(DWORD recordSize, const DIDEVICEOBJECTDATA* records, LPDWORD count,
                           DWORD flags) override {
        return Device::SendDeviceData(recordSize, records, count, flags);
    }
    HRESULT EnumEffectsInFile(const char* file, LPDIENUMEFFECTSINFILECALLBACK callback, LPVOID ref,
                              DWORD flags) override {
        return Device::EnumEffectsInFile(file, callback, ref, flags);
    }
    HRESULT WriteEffectToFile(const char* file, DWORD count, void* effects, DWORD flags) override {
        return Device::WriteEffectToFile(file, count, effects, flags);
    }

protected:
    // The cast has to happen here, while the type is still known: a void* can't be adjusted later,
    // and the address of the Device part would be wrong for a caller that expects the wide
    // interface.
    void* Self() override { return static_cast<IDirectInputDevice8W*>(this); }
};

typedef DInputDeviceW_Mac<IDirectInputDeviceA_MacMouse> IDirectInputDeviceW_MacMouse;
typedef DInputDeviceW_Mac<IDirectInputDeviceA_MacKeyboard> IDirectInputDeviceW_MacKeyboard;
typedef DInputDeviceW_Mac<IDirectInputDeviceA_MacJoystick> IDirectInputDeviceW_MacJoystick;
