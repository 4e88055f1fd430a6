#include <gtest/gtest.h>

#include <memory>

#include "UsbHost.h"

namespace {

int gReported = 0;

void Count(void*, uint32_t, uint16_t, uint16_t, bool) {
    ++gReported;
}

// The real host starts, reports whatever is plugged in, pumps without
// blocking past its timeout and refuses a port it never saw.
TEST(LibusbHost, StartsPumpsAndRefusesUnknownPorts) {
    std::unique_ptr<usb::UsbHost> host(usb::CreateLibusbHost());
    if (host == nullptr)
        GTEST_SKIP() << "libusb cannot start here";
    ASSERT_EQ(1, host->Start(Count, nullptr));
    EXPECT_GE(host->Pump(0), 0);
    EXPECT_EQ(nullptr, host->OpenPipes(0xFFFFFFFF, usb::InterfaceMatch{usb::kAnyValue, usb::kAnyValue, 1}));
    host->Stop();
}

}  // namespace
