/*
 * Opens a USB device through libusb, claims the interface that matches and moves packets over its
 * two interrupt pipes asynchronously. Open settles the configuration first, because ClaimMatching
 * walks the active one and lets FindPipes choose the endpoints and size the read buffer. One
 * transfer is reused for reads, while each write gets its own. ReadDone and WriteDone run while
 * libusb handles events, and they clear the pending state that the destructor waits on.
 */
#include "LibusbPipes.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "LibusbHost.h"

namespace usb {

namespace {

constexpr unsigned kTransferTimeoutMs = 1000;
// Cancelled transfers complete promptly; this only bounds a stuck device.
constexpr int kMaxCancelWaits = 100;

// The descriptor fields are 8 bits wide, so kAnyValue (0xFFFF) can never equal a real class,
// subclass or protocol.
bool Matches(const libusb_interface_descriptor& setting, const InterfaceMatch& match) {
    return (match.interfaceClass == kAnyValue || setting.bInterfaceClass == match.interfaceClass) &&
           (match.interfaceSubClass == kAnyValue || setting.bInterfaceSubClass == match.interfaceSubClass) &&
           (match.interfaceProtocol == kAnyValue || setting.bInterfaceProtocol == match.interfaceProtocol);
}

}  // namespace

LibusbPipes* LibusbPipes::Open(LibusbHost& host, libusb_device* device, const InterfaceMatch& match) {
    libusb_device_handle* handle = nullptr;
    if (libusb_open(device, &handle) != 0)
        return nullptr;
    libusb_set_auto_detach_kernel_driver(handle, 1);
    libusb_config_descriptor* config = nullptr;
    if (libusb_get_config_descriptor(device, 0, &config) != 0) {
        libusb_close(handle);
        return nullptr;
    }
    // Setting a configuration that is already active makes libusb reset the device lightly, so it
    // is set only when the device reports another one or the query fails.
    int current = -1;
    const int wanted = config->bConfigurationValue;
    libusb_free_config_descriptor(config);
    if ((libusb_get_configuration(handle, &current) != 0 || current != wanted) &&
        libusb_set_configuration(handle, wanted) != 0) {
        libusb_close(handle);
        return nullptr;
    }
    // The object owns the handle from here on: its destructor closes it, so the failure path below
    // must not.
    LibusbPipes* pipes = new LibusbPipes(host, handle);
    if (!pipes->ClaimMatching(device, match)) {
        delete pipes;
        return nullptr;
    }
    return pipes;
}

bool LibusbPipes::ClaimMatching(libusb_device* device, const InterfaceMatch& match) {
    libusb_config_descriptor* config = nullptr;
    if (libusb_get_active_config_descriptor(device, &config) != 0)
        return false;
    bool found = false, claimed = false;
    for (int i = 0; i < config->bNumInterfaces && !found; ++i) {
        const libusb_interface& entry = config->interface[i];
        for (int a = 0; a < entry.num_altsetting && !found; ++a) {
            const libusb_interface_descriptor& setting = entry.altsetting[a];
            if (!Matches(setting, match))
                continue;
            found = true;  // the first match is the one, usable or not
            if (setting.bNumEndpoints < 2 || !FindPipes(setting))
                break;
            // A break leaves the inner loop only; found ends the outer one, and claimed, still
            // false, makes the call fail.
            if (libusb_claim_interface(mHandle, setting.bInterfaceNumber) != 0)
                break;
            // Stored before the alternate setting is chosen, so that the destructor releases the
            // claim even if that request fails.
            mInterface = setting.bInterfaceNumber;
            claimed = setting.bAlternateSetting == 0 ||
                      libusb_set_interface_alt_setting(mHandle, mInterface, setting.bAlternateSetting) == 0;
        }
    }
    libusb_free_config_descriptor(config);
    if (!claimed)
        return false;
    mRead = libusb_alloc_transfer(0);
    return mRead != nullptr;
}

bool LibusbPipes::FindPipes(const libusb_interface_descriptor& setting) {
    for (int e = 0; e < setting.bNumEndpoints; ++e) {
        const libusb_endpoint_descriptor& endpoint = setting.endpoint[e];
        // The low two bits of bmAttributes hold the transfer type.
        if ((endpoint.bmAttributes & 0x03) != LIBUSB_TRANSFER_TYPE_INTERRUPT)
            continue;
        const bool in = (endpoint.bEndpointAddress & LIBUSB_ENDPOINT_DIR_MASK) == LIBUSB_ENDPOINT_IN;
        // Address 0 belongs to the control pipe, so 0 can mean "not found yet". The top bit gives
        // the direction: 0x81 is an input, 0x02 an output.
        if (in && mInEndpoint == 0 && endpoint.wMaxPacketSize > 0) {
            mInEndpoint = endpoint.bEndpointAddress;
            mReadBuffer.assign(endpoint.wMaxPacketSize, 0);
        } else if (!in && mOutEndpoint == 0) {
            mOutEndpoint = endpoint.bEndpointAddress;
        }
    }
    return mInEndpoint != 0 && mOutEndpoint != 0;
}

LibusbPipes::~LibusbPipes() {
    // Cleared first, so that the cancelled read completes below without calling back into the
    // owner.
    mFn = nullptr;
    WaitForTransfers();
    // libusb still uses a transfer that is in flight, so it is freed only once its completion has
    // been seen.
    if (mRead != nullptr && !mReadPending)
        libusb_free_transfer(mRead);
    if (mInterface >= 0)
        libusb_release_interface(mHandle, mInterface);
    libusb_close(mHandle);  // gives the interface back to its kernel driver
}

void LibusbPipes::WaitForTransfers() {
    if (mReadPending)
        libusb_cancel_transfer(mRead);
    // Cancelling only asks: WriteDone runs later, from the event loop below, so mWrites does not
    // change during this walk. That loop lasts at most 100 waits of 10 ms, about a second.
    for (libusb_transfer* write : mWrites)
        libusb_cancel_transfer(write);
    for (int i = 0; i < kMaxCancelWaits && (mReadPending || !mWrites.empty()); ++i) {
        timeval wait{0, 10000};
        libusb_handle_events_timeout_completed(mHost.GetContext(), &wait, nullptr);
    }
}

int LibusbPipes::StartRead(ReadCompletionFn fn, void* context) {
    // The transfer and its buffer are shared by successive reads, so a second read is refused
    // until the first completes.
    if (mRead == nullptr || mReadPending)
        return 0;
    mFn = fn;
    mFnContext = context;
    // The last argument, 0, means no timeout: the read waits until a packet comes or it is
    // cancelled.
    libusb_fill_interrupt_transfer(mRead, mHandle, mInEndpoint, mReadBuffer.data(),
                                   static_cast<int>(mReadBuffer.size()), ReadDone, this, 0);
    if (libusb_submit_transfer(mRead) != 0)
        return 0;
    mReadPending = true;
    return 1;
}

void LIBUSB_CALL LibusbPipes::ReadDone(libusb_transfer* transfer) {
    LibusbPipes* self = static_cast<LibusbPipes*>(transfer->user_data);
    // Cleared before the callback runs, so that the callback can start the next read itself.
    self->mReadPending = false;
    self->mHost.NoteDelivered();
    if (self->mFn == nullptr)
        return;
    const size_t length =
        std::min(static_cast<size_t>(std::max(transfer->actual_length, 0)), self->mReadBuffer.size());
    if (transfer->status == LIBUSB_TRANSFER_COMPLETED)
        self->mFn(self->mFnContext, 0, self->mReadBuffer.data(), length);
    else
        self->mFn(self->mFnContext, 1, nullptr, 0);
}

int LibusbPipes::Write(const uint8_t* bytes, size_t length) {
    if (length == 0 || length > 64)
        return 0;
    libusb_transfer* transfer = libusb_alloc_transfer(0);
    // Allocated with malloc because LIBUSB_TRANSFER_FREE_BUFFER makes libusb release the buffer
    // with free.
    unsigned char* copy = static_cast<unsigned char*>(std::malloc(length));
    if (transfer == nullptr || copy == nullptr) {
        std::free(copy);
        libusb_free_transfer(transfer);
        return 0;  // the message is skipped
    }
    std::memcpy(copy, bytes, length);
    libusb_fill_interrupt_transfer(transfer, mHandle, mOutEndpoint, copy, static_cast<int>(length), WriteDone,
                                   this, kTransferTimeoutMs);
    transfer->flags = LIBUSB_TRANSFER_FREE_BUFFER | LIBUSB_TRANSFER_FREE_TRANSFER;
    // WriteDone does not run for a transfer that was not submitted, so it is freed here.
    if (libusb_submit_transfer(transfer) != 0) {
        libusb_free_transfer(transfer);  // frees the copy too
        return 0;
    }
    mWrites.push_back(transfer);
    return 1;
}

void LIBUSB_CALL LibusbPipes::WriteDone(libusb_transfer* transfer) {
    LibusbPipes* self = static_cast<LibusbPipes*>(transfer->user_data);
    // libusb frees the transfer once this callback returns, so the pointer must leave the list now
    // or a later cancel would touch freed memory.
    self->mWrites.erase(std::remove(self->mWrites.begin(), self->mWrites.end(), transfer),
                        self->mWrites.end());
    self->mHost.NoteDelivered();
}

}  // namespace usb
