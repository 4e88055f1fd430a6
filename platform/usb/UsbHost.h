#pragma once
// The USB services the game-pad driver needs, kept small so that tests can
// stand in for the devices: device arrival and removal, one opened interface
// with an input and an output interrupt pipe, asynchronous reads and writes.
//
// Threads: everything runs on the thread that calls Pump (the UI thread);
// arrival, removal, read and write completions are delivered from Pump only.
#include <cstddef>
#include <cstdint>

namespace usb {

// Matches any class, subclass or protocol.
constexpr uint16_t kAnyValue = 0xFFFF;

struct InterfaceMatch {
    uint16_t interfaceClass;
    uint16_t interfaceSubClass;
    uint16_t interfaceProtocol;
};

// location: a 32-bit identifier of the port the device sits on (bus number
// in the top byte, then one nibble per hub port), stable while it stays
// plugged into that port.
typedef void (*DeviceChangeFn)(void* context, uint32_t location, uint16_t vendor, uint16_t product,
                               bool added);
// status 0 when bytes hold a received packet, non-zero when the read failed
// or was cancelled (bytes then hold nothing).
typedef void (*ReadCompletionFn)(void* context, int status, const uint8_t* bytes, size_t length);

// One claimed interface of an opened device. Deleting it cancels the read,
// waits for outstanding transfers, releases the interface and closes the
// device.
class UsbPipes {
public:
    virtual ~UsbPipes() = default;
    // The input pipe's maximum packet size: the size of every read.
    virtual size_t GetReadSize() const = 0;
    // Starts one asynchronous read of one packet; fn runs once from Pump.
    // 1 when the read was started, 0 otherwise.
    virtual int StartRead(ReadCompletionFn fn, void* context) = 0;
    // Queues a copy of bytes on the output pipe. 1 when queued, 0 otherwise.
    virtual int Write(const uint8_t* bytes, size_t length) = 0;
};

class UsbHost {
public:
    virtual ~UsbHost() = default;
    // Reports every device present now as added (before returning), then
    // later arrivals and removals from Pump. 1 on success, 0 on failure.
    virtual int Start(DeviceChangeFn fn, void* context) = 0;
    // Stops the arrival and removal reports.
    virtual void Stop() = 0;
    // Handles pending events, waiting up to timeoutMs for one; 1 when at
    // least one report or completion was delivered, 0 otherwise.
    virtual int Pump(unsigned timeoutMs) = 0;
    // Opens the device at location, sets its first configuration, claims
    // its first interface that matches (any alternate setting) and finds
    // its first input and first output interrupt pipe; the interface must
    // have at least two endpoints. Null on any failure, with nothing left
    // open.
    virtual UsbPipes* OpenPipes(uint32_t location, const InterfaceMatch& match) = 0;
};

// The host over libusb-1.0; null when libusb cannot start.
UsbHost* CreateLibusbHost();

}  // namespace usb
