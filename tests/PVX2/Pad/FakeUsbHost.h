#pragma once
// A stand-in for the USB host: devices are plugged and unplugged by hand,
// recorded reports are queued per device and delivered one per Pump to the
// device's pending read, and every message written is kept.
#include <cstdint>
#include <deque>
#include <map>
#include <vector>

#include "UsbHost.h"

class FakeUsbHost;

class FakePipes : public usb::UsbPipes {
public:
    FakePipes(FakeUsbHost& host, uint32_t location) : mHost(host), mLocation(location) {}
    ~FakePipes() override;
    size_t GetReadSize() const override { return 32; }
    int StartRead(usb::ReadCompletionFn fn, void* context) override;
    int Write(const uint8_t* bytes, size_t length) override;

    usb::ReadCompletionFn mFn = nullptr;
    void* mContext = nullptr;

private:
    FakeUsbHost& mHost;
    uint32_t mLocation;
};

class FakeUsbHost : public usb::UsbHost {
public:
    typedef std::vector<uint8_t> Bytes;

    // Queued until Start (already plugged) or the next Pump.
    void Plug(uint32_t location, uint16_t vendor, uint16_t product);
    void Unplug(uint32_t location);
    void QueueReport(uint32_t location, const Bytes& report);
    // Pumps until nothing is left to deliver.
    void Drain();

    int Start(usb::DeviceChangeFn fn, void* context) override;
    void Stop() override;
    int Pump(unsigned timeoutMs) override;
    usb::UsbPipes* OpenPipes(uint32_t location, const usb::InterfaceMatch& match) override;

    struct Device {
        uint16_t vendor = 0;
        uint16_t product = 0;
        bool present = false;
        bool failOpen = false;
        usb::InterfaceMatch match{};
        FakePipes* pipes = nullptr;
        std::vector<Bytes> written;
    };
    std::map<uint32_t, Device> mDevices;

private:
    struct Event {
        enum Kind { kPlug, kUnplug, kReport } kind;
        uint32_t location;
        Bytes report;
    };
    bool Deliver(const Event& event);

    usb::DeviceChangeFn mFn = nullptr;
    void* mContext = nullptr;
    std::deque<Event> mEvents;
};
