#pragma once
// One claimed interface of a device opened through libusb, with its first
// input and first output interrupt pipe.
#include <libusb.h>

#include <vector>

#include "UsbHost.h"

namespace usb {

class LibusbHost;

class LibusbPipes : public UsbPipes {
public:
    // Null on any failure, with the device closed again.
    static LibusbPipes* Open(LibusbHost& host, libusb_device* device, const InterfaceMatch& match);
    ~LibusbPipes() override;

    size_t GetReadSize() const override { return mReadBuffer.size(); }
    int StartRead(ReadCompletionFn fn, void* context) override;
    int Write(const uint8_t* bytes, size_t length) override;

private:
    LibusbPipes(LibusbHost& host, libusb_device_handle* handle) : mHost(host), mHandle(handle) {}
    bool ClaimMatching(libusb_device* device, const InterfaceMatch& match);
    bool FindPipes(const libusb_interface_descriptor& setting);
    static void LIBUSB_CALL ReadDone(libusb_transfer* transfer);
    static void LIBUSB_CALL WriteDone(libusb_transfer* transfer);
    void WaitForTransfers();

    LibusbHost& mHost;
    libusb_device_handle* mHandle;
    int mInterface = -1;
    uint8_t mInEndpoint = 0;
    uint8_t mOutEndpoint = 0;
    std::vector<uint8_t> mReadBuffer;
    libusb_transfer* mRead = nullptr;
    bool mReadPending = false;
    std::vector<libusb_transfer*> mWrites;  // in flight; each frees itself and its buffer
    ReadCompletionFn mFn = nullptr;
    void* mFnContext = nullptr;
};

}  // namespace usb
