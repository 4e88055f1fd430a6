/*
 * Tracks USB devices through libusb and reports arrivals and removals to one handler. libusb's
 * callback only queues a change; DeliverPending, run from Start and Pump, takes it from the queue,
 * updates the known devices and calls the handler. OpenPipes looks up a location among those known
 * devices, so a device can be opened only after its arrival was delivered. Queue and list each
 * hold their own libusb reference, released when the entry goes.
 */
#include "LibusbHost.h"

#include "LibusbPipes.h"

namespace usb {

UsbHost* CreateLibusbHost() {
    return LibusbHost::Create();
}

LibusbHost* LibusbHost::Create() {
    libusb_context* context = nullptr;
    if (libusb_init(&context) != 0)
        return nullptr;
    return new LibusbHost(context);
}

LibusbHost::~LibusbHost() {
    // The callback is removed first, and the device references are dropped before libusb_exit ends
    // the context they belong to.
    Stop();
    for (Pending& pending : mPending)
        libusb_unref_device(pending.device);
    for (Known& known : mKnown)
        libusb_unref_device(known.device);
    libusb_exit(mContext);
}

// Packs the bus number into the top 8 bits and up to six port numbers below it, 4 bits each, from
// the root outward. Bus 3 with ports 1 then 4 gives 0x03140000. If libusb returns an error, the
// negative count skips the loop and only the bus remains.
uint32_t LibusbHost::LocationOf(libusb_device* device) {
    uint8_t ports[7];
    const int count = libusb_get_port_numbers(device, ports, sizeof ports);
    uint32_t location = static_cast<uint32_t>(libusb_get_bus_number(device)) << 24;
    int shift = 20;
    for (int i = 0; i < count && shift >= 0; ++i, shift -= 4)
        location |= static_cast<uint32_t>(ports[i] & 0x0F) << shift;
    return location;
}

int LIBUSB_CALL LibusbHost::HotplugCallback(libusb_context*, libusb_device* device,
                                            libusb_hotplug_event event, void* user) {
    static_cast<LibusbHost*>(user)->Queue(device, event == LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED);
    return 0;  // stay registered
}

void LibusbHost::Queue(libusb_device* device, bool added) {
    // The reference keeps the device alive after libusb's callback returns or the enumeration list
    // is freed.
    mPending.push_back(Pending{libusb_ref_device(device), added});
}

int LibusbHost::Start(DeviceChangeFn fn, void* context) {
    Stop();
    mFn = fn;
    mFnContext = context;
    if (libusb_has_capability(LIBUSB_CAP_HAS_HOTPLUG)) {
        const int events = LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED | LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT;
        // The enumerate flag makes libusb call back for devices already connected before this
        // returns, so they are queued for the DeliverPending below.
        if (libusb_hotplug_register_callback(mContext, events, LIBUSB_HOTPLUG_ENUMERATE,
                                             LIBUSB_HOTPLUG_MATCH_ANY, LIBUSB_HOTPLUG_MATCH_ANY,
                                             LIBUSB_HOTPLUG_MATCH_ANY, HotplugCallback, this,
                                             &mHotplug) != LIBUSB_SUCCESS) {
            mFn = nullptr;
            return 0;
        }
        mHotplugRegistered = true;
    } else {
        libusb_device** list = nullptr;
        const ssize_t count = libusb_get_device_list(mContext, &list);
        for (ssize_t i = 0; i < count; ++i)
            Queue(list[i], true);
        // Freeing with 1 drops the list's own references; the queued entries keep theirs.
        if (list != nullptr)
            libusb_free_device_list(list, 1);
    }
    DeliverPending();
    return 1;
}

// Clearing the flag makes repeated calls harmless; both Start and the destructor rely on that.
void LibusbHost::Stop() {
    if (mHotplugRegistered)
        libusb_hotplug_deregister_callback(mContext, mHotplug);
    mHotplugRegistered = false;
    mFn = nullptr;
    mFnContext = nullptr;
}

void LibusbHost::DeliverPending() {
    while (!mPending.empty()) {
        // Copied and removed before delivery, so a handler that pumps again can't receive the same
        // change twice. The queue's reference is held until Deliver returns.
        Pending pending = mPending.front();
        mPending.pop_front();
        Deliver(pending);
        libusb_unref_device(pending.device);
    }
}

void LibusbHost::Deliver(const Pending& pending) {
    ++mDelivered;
    if (pending.added) {
        libusb_device_descriptor descriptor;
        if (libusb_get_device_descriptor(pending.device, &descriptor) != 0)
            return;
        Known known{libusb_ref_device(pending.device), LocationOf(pending.device), descriptor.idVendor,
                    descriptor.idProduct};
        // Listed before the handler runs, so the handler can already call OpenPipes with this
        // location.
        mKnown.push_back(known);
        if (mFn != nullptr)
            mFn(mFnContext, known.location, known.vendor, known.product, true);
        return;
    }
    for (size_t i = 0; i < mKnown.size(); ++i) {
        // Comparing pointers works because the reference held in mKnown keeps libusb from reusing
        // the address for another device.
        if (mKnown[i].device != pending.device)
            continue;
        // The entry is copied and erased before the handler runs, so OpenPipes no longer finds it
        // there; its reference is dropped last. A removal with no matching entry calls nothing.
        Known known = mKnown[i];
        mKnown.erase(mKnown.begin() + static_cast<std::ptrdiff_t>(i));
        if (mFn != nullptr)
            mFn(mFnContext, known.location, known.vendor, known.product, false);
        libusb_unref_device(known.device);
        return;
    }
}

int LibusbHost::Pump(unsigned timeoutMs) {
    // Reset first, so the result leaves out deliveries counted earlier, such as those from Start.
    mDelivered = 0;
    // Waits only when nothing is queued, so waiting changes are not held back. A timeout of 1500
    // ms becomes 1 s and 500000 µs.
    if (mPending.empty()) {
        timeval wait{static_cast<time_t>(timeoutMs / 1000),
                     static_cast<suseconds_t>((timeoutMs % 1000) * 1000)};
        libusb_handle_events_timeout_completed(mContext, &wait, nullptr);
    }
    DeliverPending();
    return mDelivered > 0 ? 1 : 0;
}

// Returns null when no known device has this location, for instance once its removal was
// delivered.
UsbPipes* LibusbHost::OpenPipes(uint32_t location, const InterfaceMatch& match) {
    for (const Known& known : mKnown)
        if (known.location == location)
            return LibusbPipes::Open(*this, known.device, match);
    return nullptr;
}

}  // namespace usb
