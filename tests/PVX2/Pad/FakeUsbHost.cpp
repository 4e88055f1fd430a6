/*
 * Plays the part of a USB host for the driver tests from one queue of plug, unplug and report
 * events. The tests fill the queue, Start delivers the plugs already in it, and Pump hands over
 * the rest one at a time through Deliver. Reports go to the read that StartRead left pending on
 * the device's pipes, and messages written are kept per location.
 */
#include "FakeUsbHost.h"

// Clears the device's pointer only if it still names these pipes, since a later OpenPipes may have
// replaced it.
FakePipes::~FakePipes() {
    auto device = mHost.mDevices.find(mLocation);
    if (device != mHost.mDevices.end() && device->second.pipes == this)
        device->second.pipes = nullptr;
}

int FakePipes::StartRead(usb::ReadCompletionFn fn, void* context) {
    auto device = mHost.mDevices.find(mLocation);
    if (device == mHost.mDevices.end() || !device->second.present)
        return 0;
    mFn = fn;
    mContext = context;
    return 1;
}

int FakePipes::Write(const uint8_t* bytes, size_t length) {
    mHost.mDevices[mLocation].written.emplace_back(bytes, bytes + length);
    return 1;
}

void FakeUsbHost::Plug(uint32_t location, uint16_t vendor, uint16_t product) {
    Device& device = mDevices[location];
    device.vendor = vendor;
    device.product = product;
    mEvents.push_back(Event{Event::kPlug, location, {}});
}

void FakeUsbHost::Unplug(uint32_t location) {
    mEvents.push_back(Event{Event::kUnplug, location, {}});
}

void FakeUsbHost::QueueReport(uint32_t location, const Bytes& report) {
    mEvents.push_back(Event{Event::kReport, location, report});
}

void FakeUsbHost::Drain() {
    while (Pump(0)) {
    }
}

int FakeUsbHost::Start(usb::DeviceChangeFn fn, void* context) {
    mFn = fn;
    mContext = context;
    // Devices plugged before the start are reported at once.
    std::deque<Event> later;
    // Only plugs are delivered here; unplugs and reports keep their order and wait for Pump.
    while (!mEvents.empty()) {
        Event event = mEvents.front();
        mEvents.pop_front();
        if (event.kind == Event::kPlug)
            Deliver(event);
        else
            later.push_back(event);
    }
    mEvents.swap(later);
    return 1;
}

void FakeUsbHost::Stop() {
    mFn = nullptr;
    mContext = nullptr;
}

int FakeUsbHost::Pump(unsigned) {
    while (!mEvents.empty()) {
        Event event = mEvents.front();
        mEvents.pop_front();
        // A report with no read pending is dropped and the loop goes on, so it does not count as a
        // pumped event.
        if (Deliver(event))
            return 1;
    }
    return 0;
}

bool FakeUsbHost::Deliver(const Event& event) {
    Device& device = mDevices[event.location];
    switch (event.kind) {
        case Event::kPlug:
            device.present = true;
            if (mFn != nullptr)
                mFn(mContext, event.location, device.vendor, device.product, true);
            return true;
        case Event::kUnplug:
            device.present = false;
            if (mFn != nullptr)
                mFn(mContext, event.location, device.vendor, device.product, false);
            return true;
        case Event::kReport: {
            FakePipes* pipes = device.pipes;
            if (pipes == nullptr || pipes->mFn == nullptr)
                return false;
            usb::ReadCompletionFn fn = pipes->mFn;
            // Cleared before the call because the callback may start the next read; clearing
            // afterwards would wipe that out.
            pipes->mFn = nullptr;  // one read, one report
            fn(pipes->mContext, 0, event.report.data(), event.report.size());
            return true;
        }
    }
    return false;
}

usb::UsbPipes* FakeUsbHost::OpenPipes(uint32_t location, const usb::InterfaceMatch& match) {
    auto found = mDevices.find(location);
    if (found == mDevices.end() || !found->second.present || found->second.failOpen)
        return nullptr;
    found->second.match = match;
    // The host keeps a plain pointer and never deletes it; the pipes clear it when they are
    // destroyed.
    found->second.pipes = new FakePipes(*this, location);
    return found->second.pipes;
}
