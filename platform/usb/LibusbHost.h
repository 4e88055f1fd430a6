#pragma once
// UsbHost over libusb-1.0. Arrivals and removals come from libusb's hotplug
// notifications (or one enumeration where the system has none); they are
// queued by the notification and delivered from Pump, where it is safe to
// open devices.
#include <libusb.h>

#include <deque>
#include <vector>

#include "UsbHost.h"

namespace usb {

class LibusbHost : public UsbHost {
public:
    static LibusbHost* Create();
    ~LibusbHost() override;

    int Start(DeviceChangeFn fn, void* context) override;
    void Stop() override;
    int Pump(unsigned timeoutMs) override;
    UsbPipes* OpenPipes(uint32_t location, const InterfaceMatch& match) override;

    libusb_context* GetContext() const { return mContext; }
    // Counts one delivered completion for the Pump in progress.
    void NoteDelivered() { ++mDelivered; }

    static uint32_t LocationOf(libusb_device* device);

private:
    explicit LibusbHost(libusb_context* context) : mContext(context) {}
    struct Pending {
        libusb_device* device;  // one reference held while queued
        bool added;
    };
    struct Known {
        libusb_device* device;  // one reference held while listed
        uint32_t location;
        uint16_t vendor;
        uint16_t product;
    };
    static int LIBUSB_CALL HotplugCallback(libusb_context* context, libusb_device* device,
                                           libusb_hotplug_event event, void* user);
    void Queue(libusb_device* device, bool added);
    void DeliverPending();
    void Deliver(const Pending& pending);

    libusb_context* mContext;
    libusb_hotplug_callback_handle mHotplug = 0;
    bool mHotplugRegistered = false;
    DeviceChangeFn mFn = nullptr;
    void* mFnContext = nullptr;
    std::deque<Pending> mPending;
    std::vector<Known> mKnown;
    int mDelivered = 0;
};

}  // namespace usb
