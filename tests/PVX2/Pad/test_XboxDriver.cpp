/*
 * Drives the Xbox pad driver through its XInput-style functions, with the fake host as its USB
 * side. Plugs and reports are queued on the host and reach the driver when it pumps. What the
 * driver does is seen in three places: the connection callback's record, the messages kept per
 * location, and the states it returns. The tests cover slots, protocol choice, masking by kind of
 * device, and the disabled mode.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "FakeUsbHost.h"
#include "PadReports.h"
#include "SDL_xboxcontroller.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Global because the callback gets no context pointer; SetUp clears it, as it outlives each test.
std::vector<std::pair<int, int>> gConnections;

void RecordConnection(int index, int connected) {
    gConnections.emplace_back(index, connected);
}

const Bytes kZeroRumble{0x00, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

class XboxDriverTest : public ::testing::Test {
protected:
    // Host and callback are set before the driver starts, so it never runs on another host and no
    // connection goes unrecorded.
    void SetUp() override {
        gConnections.clear();
        xbc_set_usb_host(&mHost);
        SDL_XInputSetCallback(RecordConnection);
        SDL_XInputEnable(true);  // starts the driver on the stand-in host
    }
    void TearDown() override {
        SDL_XInputEnable(true);
        // Must come while the fake host is alive: open pipes hold a reference to it and use it in
        // their destructor.
        xbc_xinput_shutdown();
        SDL_XInputSetCallback(nullptr);
        xbc_set_usb_host(nullptr);
    }
    // Plugs a pad and lets the driver see it.
    void Plug(uint32_t location, uint16_t vendor = 0x045E, uint16_t product = 0x028E) {
        mHost.Plug(location, vendor, product);
        xbc_pump(0, 100);
    }
    // Only queues the report. Most tests then call SDL_XInputGetState without pumping, which
    // relies on that call to fetch what is waiting.
    void Report(uint32_t location, const Bytes& report) { mHost.QueueReport(location, report); }
    const std::vector<Bytes>& Written(uint32_t location) { return mHost.mDevices[location].written; }

    FakeUsbHost mHost;
};

// Locations 1 to 5 compete for slots 0 to 3, so location n lands in slot n - 1. The fifth causes
// no callback and is not remembered for later.
TEST_F(XboxDriverTest, FourSlotsFillAndAFifthPadWaitsToBePluggedAgain) {
    for (uint32_t location = 1; location <= 5; ++location)
        Plug(location);
    const std::vector<std::pair<int, int>> filled{{0, 1}, {1, 1}, {2, 1}, {3, 1}};
    EXPECT_EQ(filled, gConnections);
    for (DWORD index = 0; index < 4; ++index) {
        EXPECT_EQ(index + 1, SDL_XInputGetLocationID(index));
        // The lights value is 6 plus the slot index, so the four pads show 6 to 9.
        EXPECT_EQ(6 + index, xbc_get_lights(index));
        // Zero rumble, then the player lights.
        const std::vector<Bytes> expected{kZeroRumble, {0x01, 0x03, static_cast<uint8_t>(6 + index)}};
        EXPECT_EQ(expected, Written(index + 1));
    }
    EXPECT_EQ(nullptr, mHost.mDevices[5].pipes);  // never opened

    gConnections.clear();
    mHost.Unplug(2);
    xbc_pump(0, 100);
    EXPECT_EQ((std::vector<std::pair<int, int>>{{1, 0}}), gConnections);
    // The first two messages date from the connection, with 0x07 for slot 1. The unplug adds a
    // zero rumble and lights 0, which the fake host records although the device is already marked
    // absent.
    const std::vector<Bytes> goodbye{kZeroRumble, {0x01, 0x03, 0x07}, kZeroRumble, {0x01, 0x03, 0x00}};
    EXPECT_EQ(goodbye, Written(2));
    EXPECT_EQ(ERROR_DEVICE_NOT_CONNECTED, SDL_XInputGetLocationID(1));

    // The fifth pad takes the free slot only when it arrives again.
    mHost.Unplug(5);
    Plug(5);
    EXPECT_EQ(5u, SDL_XInputGetLocationID(1));
    // The lights follow the slot and not the location: slot 1 gives 7 again.
    EXPECT_EQ(7, xbc_get_lights(1));
}

TEST_F(XboxDriverTest, UnsupportedAndFailingDevicesStayOut) {
    Plug(1, 0x046D, 0xC21D);  // not in the device table
    EXPECT_EQ(nullptr, mHost.mDevices[1].pipes);
    // Set before the plug, which changes only vendor and product, so the flag is still there when
    // the driver tries to open the pipes.
    mHost.mDevices[2].failOpen = true;
    Plug(2);
    EXPECT_TRUE(gConnections.empty());
    // 77 and 99 are marker values that show whether a failed call wrote to the caller's records.
    XINPUT_STATE state{77, {}};
    XINPUT_VIBRATION vibration{1, 2};
    XINPUT_CAPABILITIES caps{};
    caps.SubType = 99;
    EXPECT_EQ(ERROR_DEVICE_NOT_CONNECTED, SDL_XInputGetState(0, &state));
    EXPECT_EQ(ERROR_DEVICE_NOT_CONNECTED, SDL_XInputSetState(0, &vibration));
    EXPECT_EQ(ERROR_DEVICE_NOT_CONNECTED, SDL_XInputGetCapabilities(0, 0, &caps));
    // An index beyond the four slots gives the same error as an empty slot.
    EXPECT_EQ(ERROR_DEVICE_NOT_CONNECTED, SDL_XInputGetState(7, &state));
    EXPECT_EQ(77u, state.dwPacketNumber);  // left untouched
    EXPECT_EQ(99, caps.SubType);
}

// The product decides which interface is asked for, which message goes out first and how rumble is
// laid out. The newer pad is sent the start message first, the older one a zero rumble.
TEST_F(XboxDriverTest, ProtocolFollowsTheProduct) {
    Plug(1, 0x045E, 0x02D1);
    Plug(2, 0x045E, 0x028E);
    const usb::InterfaceMatch newer = mHost.mDevices[1].match;
    const usb::InterfaceMatch older = mHost.mDevices[2].match;
    EXPECT_EQ(0xFF, newer.interfaceClass);
    EXPECT_EQ(0x47, newer.interfaceSubClass);
    EXPECT_EQ(0xD0, newer.interfaceProtocol);
    EXPECT_EQ(usb::kAnyValue, older.interfaceClass);
    EXPECT_EQ(usb::kAnyValue, older.interfaceSubClass);
    EXPECT_EQ(1, older.interfaceProtocol);
    ASSERT_FALSE(Written(1).empty());
    EXPECT_EQ((Bytes{0x05, 0x20}), Written(1)[0]);
    EXPECT_EQ(kZeroRumble, Written(2)[0]);

    const XINPUT_VIBRATION vibration{65535, 32767};
    EXPECT_EQ(0u, SDL_XInputSetState(0, &vibration));
    EXPECT_EQ(0u, SDL_XInputSetState(1, &vibration));
    EXPECT_EQ((Bytes{0x09, 0x00, 0x00, 0x09, 0x00, 0x0F, 0x00, 0x00, 255, 127, 0xFF, 0x00, 0x00}),
              Written(1).back());
    EXPECT_EQ((Bytes{0x00, 0x08, 0x00, 255, 127, 0x00, 0x00, 0x00}), Written(2).back());

    // The newer pad's reports come through the same reader.
    Report(1, padtest::NewerReport(0x04, 0x10, 1020, 0, 100, -100, 0, 0));
    XINPUT_STATE state{};
    EXPECT_EQ(0u, SDL_XInputGetState(0, &state));
    EXPECT_EQ(XINPUT_GAMEPAD_START | XINPUT_GAMEPAD_LEFT_SHOULDER, state.Gamepad.wButtons);
    EXPECT_EQ(255, state.Gamepad.bLeftTrigger);
    EXPECT_EQ(1u, state.dwPacketNumber);
}

// Each kind has its own masks. All drop button bits 0x0C00, and guitar and drums also drop the
// stick clicks 0x00C0, so 0xFFFF becomes 0xF33F. State and capabilities are masked separately: the
// guitar's left x comes through as 30 although its resolution is given as 0.
TEST_F(XboxDriverTest, StateAndCapabilitiesByKind) {
    Plug(1, 0x045E, 0x028E);  // game pad
    Plug(2, 0x1430, 0x4748);  // guitar
    Plug(3, 0x1BAD, 0x0003);  // drum kit
    // Every field is nonzero and the analog values all differ, so a zero in the state can only
    // come from the mask.
    const XINPUT_GAMEPAD all{0xFFFF, 10, 20, 30, 40, 50, 60};
    const struct {
        DWORD index;
        BYTE subType;
        XINPUT_GAMEPAD state;
        XINPUT_GAMEPAD resolution;
        XINPUT_VIBRATION motors;
    } cases[] = {
        {0, 1, {0xF3FF, 10, 20, 30, 40, 50, 60}, {0xF3FF, 255, 255, -64, -64, -64, -64}, {255, 255}},
        {1, 7, {0xF33F, 10, 20, 30, 0, 50, 60}, {0xF33F, 255, 255, 0, 0, -64, -64}, {0, 0}},
        {2, 8, {0xF33F, 0, 0, 0, 40, 50, 60}, {0xF33F, 0, 0, 0, 0, 0, 0}, {0, 0}},
    };
    for (const auto& c : cases) {
        Report(c.index + 1, padtest::OlderReport(all));
        XINPUT_STATE state{};
        ASSERT_EQ(0u, SDL_XInputGetState(c.index, &state));
        EXPECT_EQ(1u, state.dwPacketNumber);
        const XINPUT_GAMEPAD& g = state.Gamepad;
        EXPECT_EQ(c.state.wButtons, g.wButtons) << c.index;
        EXPECT_EQ(c.state.bLeftTrigger, g.bLeftTrigger) << c.index;
        EXPECT_EQ(c.state.bRightTrigger, g.bRightTrigger) << c.index;
        EXPECT_EQ(c.state.sThumbLX, g.sThumbLX) << c.index;
        EXPECT_EQ(c.state.sThumbLY, g.sThumbLY) << c.index;
        EXPECT_EQ(c.state.sThumbRX, g.sThumbRX) << c.index;
        EXPECT_EQ(c.state.sThumbRY, g.sThumbRY) << c.index;

        XINPUT_CAPABILITIES caps{};
        ASSERT_EQ(0u, SDL_XInputGetCapabilities(c.index, 0xFFFF, &caps));
        EXPECT_EQ(1, caps.Type);
        EXPECT_EQ(c.subType, caps.SubType) << c.index;
        EXPECT_EQ(0, caps.Flags);
        EXPECT_EQ(c.resolution.wButtons, caps.Gamepad.wButtons) << c.index;
        EXPECT_EQ(c.resolution.bLeftTrigger, caps.Gamepad.bLeftTrigger) << c.index;
        EXPECT_EQ(c.resolution.sThumbLX, caps.Gamepad.sThumbLX) << c.index;
        EXPECT_EQ(c.resolution.sThumbLY, caps.Gamepad.sThumbLY) << c.index;
        EXPECT_EQ(c.resolution.sThumbRX, caps.Gamepad.sThumbRX) << c.index;
        EXPECT_EQ(c.motors.wLeftMotorSpeed, caps.Vibration.wLeftMotorSpeed) << c.index;
    }
}

// Disabling hides the input and silences the motors but keeps the connection: calls still return
// 0, and both the last report and the last rumble request are held for when the driver is enabled
// again.
TEST_F(XboxDriverTest, DisabledHidesStateAndHoldsRumbleUntilEnabled) {
    Plug(1);
    Report(1, padtest::OlderReport(XINPUT_GAMEPAD{XINPUT_GAMEPAD_A, 1, 2, 3, 4, 5, 6}));
    Report(1, {0x01, 0x03, 0x0A});  // lights
    xbc_pump(0, 100);
    SDL_XInputEnable(false);
    // Taken after disabling, so the zero rumble sent then is already counted.
    const size_t writes = Written(1).size();
    EXPECT_EQ(kZeroRumble, Written(1).back());  // disabling stops the motors

    XINPUT_STATE state{};
    EXPECT_EQ(0u, SDL_XInputGetState(0, &state));
    // The packet number stays visible while disabled. It is 1 after two reports, as the lights
    // report does not count.
    EXPECT_EQ(1u, state.dwPacketNumber);
    EXPECT_EQ(0, state.Gamepad.wButtons);
    EXPECT_EQ(0, state.Gamepad.sThumbRY);
    // While disabled the location reads as 0, unlike the not-connected error of an empty slot; the
    // lights can still be read.
    EXPECT_EQ(0u, SDL_XInputGetLocationID(0));
    EXPECT_EQ(0x0A, xbc_get_lights(0));

    const XINPUT_VIBRATION vibration{65535, 32767};
    EXPECT_EQ(0u, SDL_XInputSetState(0, &vibration));
    EXPECT_EQ(writes, Written(1).size());  // stored, not sent
    // Enabling sends the stored speeds at once, without another SDL_XInputSetState.
    SDL_XInputEnable(true);
    EXPECT_EQ((Bytes{0x00, 0x08, 0x00, 255, 127, 0x00, 0x00, 0x00}), Written(1).back());
    EXPECT_EQ(0u, SDL_XInputGetState(0, &state));
    // No new report has arrived, so this button comes from the one received before disabling.
    EXPECT_EQ(XINPUT_GAMEPAD_A, state.Gamepad.wButtons);
}

}  // namespace
