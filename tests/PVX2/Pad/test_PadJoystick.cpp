/*
 * Runs the joystick layer under SDL's game controller API, with pads supplied by the fake USB
 * host. A test plugs devices, calls SDL_SYS_JoystickInit, then queues reports and reads the result
 * back through SDL. PadJoystick_Tick carries later plugs and unplugs into SDL's joystick list.
 * Learned axis ranges pass through the calibration cache file, which one test reads directly.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <string>

#include "FakeUsbHost.h"
#include "PadCalibration.h"
#include "PadReports.h"
#include "SDL_sysjoystick.h"
#include "SDL_xboxcontroller.h"
#include "TempDir.h"

namespace {

constexpr uint32_t kPort1 = 0x01100000;
constexpr uint32_t kPort2 = 0x01200000;

class PadJoystickTest : public ::testing::Test {
protected:
    // The fake host is in place before a test calls SDL_SYS_JoystickInit, so that call finds the
    // pads already plugged.
    void SetUp() override {
        ASSERT_EQ(0, SDL_Init(SDL_INIT_GAMECONTROLLER));
        xbc_set_usb_host(&mHost);
    }
    // The order matters: controllers are closed while their joysticks still exist, and the
    // joystick layer quits before its host is taken away.
    void TearDown() override {
        for (SDL_GameController* controller : mOpen)
            SDL_GameControllerClose(controller);
        SDL_SYS_JoystickQuit();
        xbc_set_usb_host(nullptr);
        SDL_Quit();
    }
    SDL_GameController* OpenFirst() {
        SDL_GameController* controller = SDL_GameControllerOpen(0);
        // Remembered so that TearDown closes it even when an assertion ends the test early.
        if (controller != nullptr)
            mOpen.push_back(controller);
        return controller;
    }
    // A report through the stand-in host, read by the joystick's update.
    void Feed(uint32_t location, const XINPUT_GAMEPAD& gamepad) {
        mHost.QueueReport(location, padtest::OlderReport(gamepad));
        SDL_GameControllerUpdate();
    }
    // Empties the whole event queue even after a match, so events of other types are lost and a
    // second call sees only what was posted since.
    bool Posted(Uint32 type) {
        SDL_PumpEvents();
        SDL_Event event;
        bool seen = false;
        while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0)
            seen = seen || event.type == type;
        return seen;
    }

    qeltest::IsolatedEnvironment mEnvironment;
    FakeUsbHost mHost;
    std::vector<SDL_GameController*> mOpen;
};

// The guitar holds driver slot 1, as its location shows, yet SDL counts one joystick: slots and
// joystick indexes are separate numberings.
TEST_F(PadJoystickTest, OnlyTruePadsBecomeGameControllers) {
    mHost.Plug(kPort1, 0x045E, 0x028E);
    mHost.Plug(kPort2, 0x1430, 0x4748);  // a guitar takes a slot but is no joystick
    EXPECT_EQ(1, SDL_SYS_JoystickInit());
    ASSERT_EQ(1, SDL_NumJoysticks());
    EXPECT_TRUE(SDL_IsGameController(0));
    EXPECT_STREQ("Microsoft XBox Controller", SDL_JoystickNameForIndex(0));
    EXPECT_EQ(0x045E, SDL_JoystickGetDeviceVendor(0));
    EXPECT_EQ(0x028E, SDL_JoystickGetDeviceProduct(0));
    EXPECT_EQ(kPort2, SDL_XInputGetLocationID(1));

    // A second init without a quit between is refused and sets the error text.
    EXPECT_EQ(-1, SDL_SYS_JoystickInit());
    EXPECT_STREQ("Joystick: Device list already inited.", SDL_GetError());
}

TEST_F(PadJoystickTest, ButtonsAndAxesMapToTheController) {
    mHost.Plug(kPort1, 0x045E, 0x028E);
    ASSERT_EQ(1, SDL_SYS_JoystickInit());
    SDL_GameController* controller = OpenFirst();
    ASSERT_NE(nullptr, controller);

    const struct {
        WORD bit;
        SDL_GameControllerButton button;
    } buttons[] = {
        {XINPUT_GAMEPAD_A, SDL_CONTROLLER_BUTTON_A},
        {XINPUT_GAMEPAD_B, SDL_CONTROLLER_BUTTON_B},
        {XINPUT_GAMEPAD_X, SDL_CONTROLLER_BUTTON_X},
        {XINPUT_GAMEPAD_Y, SDL_CONTROLLER_BUTTON_Y},
        {XINPUT_GAMEPAD_LEFT_SHOULDER, SDL_CONTROLLER_BUTTON_LEFTSHOULDER},
        {XINPUT_GAMEPAD_RIGHT_SHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER},
        {XINPUT_GAMEPAD_LEFT_THUMB, SDL_CONTROLLER_BUTTON_LEFTSTICK},
        {XINPUT_GAMEPAD_RIGHT_THUMB, SDL_CONTROLLER_BUTTON_RIGHTSTICK},
        {XINPUT_GAMEPAD_START, SDL_CONTROLLER_BUTTON_START},
        {XINPUT_GAMEPAD_BACK, SDL_CONTROLLER_BUTTON_BACK},
        {XINPUT_GAMEPAD_DPAD_UP, SDL_CONTROLLER_BUTTON_DPAD_UP},
        {XINPUT_GAMEPAD_DPAD_DOWN, SDL_CONTROLLER_BUTTON_DPAD_DOWN},
        {XINPUT_GAMEPAD_DPAD_LEFT, SDL_CONTROLLER_BUTTON_DPAD_LEFT},
        {XINPUT_GAMEPAD_DPAD_RIGHT, SDL_CONTROLLER_BUTTON_DPAD_RIGHT},
    };
    for (const auto& row : buttons) {
        Feed(kPort1, XINPUT_GAMEPAD{row.bit, 0, 0, 0, 0, 0, 0});
        // Every button is checked for each report, which catches a bit that sets two buttons as
        // well as one left pressed from the row before.
        for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b)
            EXPECT_EQ(b == row.button,
                      SDL_GameControllerGetButton(controller, SDL_GameControllerButton(b)) == 1)
                << "bit " << row.bit << " button " << b;
    }

    // Sticks start at +-20000 full scale; y is flipped so that down is positive.
    const struct {
        XINPUT_GAMEPAD gamepad;
        SDL_GameControllerAxis axis;
        Sint16 expected;
    } axes[] = {
        {{0, 0, 0, 20000, 0, 0, 0}, SDL_CONTROLLER_AXIS_LEFTX, 32767},
        {{0, 0, 0, -20000, 0, 0, 0}, SDL_CONTROLLER_AXIS_LEFTX, -32768},
        {{0, 0, 0, 0, 20000, 0, 0}, SDL_CONTROLLER_AXIS_LEFTY, -32768},
        {{0, 0, 0, 0, 0, -20000, 0}, SDL_CONTROLLER_AXIS_RIGHTX, -32768},
        {{0, 0, 0, 0, 0, 0, -20000}, SDL_CONTROLLER_AXIS_RIGHTY, 32765},  // ~-20000 is 19999
        {{0, 255, 0, 0, 0, 0, 0}, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767},
        {{0, 0, 0, 0, 0, 0, 0}, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0},
        {{0, 0, 255, 0, 0, 0, 0}, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767},
    };
    for (const auto& row : axes) {
        Feed(kPort1, row.gamepad);
        EXPECT_EQ(row.expected, SDL_GameControllerGetAxis(controller, row.axis)) << int(row.axis);
    }

    // The motor bytes are the high bytes of the speeds: 65535 gives 255 and 32767 gives 127.
    SDL_GameControllerRumble(controller, 65535, 32767, 0);
    EXPECT_EQ((std::vector<uint8_t>{0x00, 0x08, 0x00, 255, 127, 0, 0, 0}),
              mHost.mDevices[kPort1].written.back());
}

TEST_F(PadJoystickTest, RemovalPostsEventAndCalibrationOutlivesThePad) {
    mHost.Plug(kPort1, 0x045E, 0x028E);
    ASSERT_EQ(1, SDL_SYS_JoystickInit());
    ASSERT_TRUE(Posted(SDL_CONTROLLERDEVICEADDED));
    SDL_GameController* controller = OpenFirst();
    Feed(kPort1, XINPUT_GAMEPAD{0, 0, 0, 30000, 0, 0, 0});  // widens left x to 30000

    mHost.Unplug(kPort1);
    // The unplug is only queued until this call, which delivers it and updates SDL's list.
    PadJoystick_Tick();
    EXPECT_EQ(0, SDL_NumJoysticks());
    EXPECT_TRUE(Posted(SDL_JOYDEVICEREMOVED));
    // The controller object outlives its pad: it reports itself detached and is still closed in
    // TearDown.
    EXPECT_FALSE(SDL_GameControllerGetAttached(controller));
    std::string path;
    ASSERT_TRUE(CopyXnputCalibrationCacheURL(path));
    PadCalibrationTable table;
    ASSERT_TRUE(PadCalibration::Load(path, table));
    int32_t min = 0, max = 0;
    // Left x is stored as axis 15. Only its maximum was widened, so the minimum is still the
    // starting -20000.
    ASSERT_TRUE(GetMinMax(table[kPort1], 15, &min, &max));
    EXPECT_EQ(-20000, min);
    EXPECT_EQ(30000, max);

    // Plugged into the same port again, the pad keeps its range.
    mHost.Plug(kPort1, 0x045E, 0x028E);
    PadJoystick_Tick();
    ASSERT_EQ(1, SDL_NumJoysticks());
    controller = SDL_GameControllerOpen(0);
    mOpen.push_back(controller);
    Feed(kPort1, XINPUT_GAMEPAD{0, 0, 0, 20000, 0, 0, 0});
    // With the restored range of -20000 to 30000, (20000 + 20000) * 65535 / 50000 - 32768 is
    // 19660. A fresh range would give 32767.
    EXPECT_EQ(19660, SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTX));
}

// The first pad leaves and another device takes its slot within one tick. The slot is occupied
// before and after, so occupancy alone cannot show the change; the joystick must follow the
// device.
TEST_F(PadJoystickTest, ASlotTakenAgainBeforeDetectionGetsAFreshJoystick) {
    const struct {
        uint16_t vendor, product;
        int joysticks;
    } cases[] = {
        {0x045E, 0x028E, 1},  // another pad: a new joystick for the new pad
        {0x1BAD, 0x0003, 0},  // a drum kit: the old pad's joystick goes, none comes
    };
    for (const auto& c : cases) {
        mHost.Plug(kPort1, 0x045E, 0x028E);
        ASSERT_EQ(1, SDL_SYS_JoystickInit());
        const SDL_JoystickID first = SDL_JoystickGetDeviceInstanceID(0);
        mHost.Unplug(kPort1);
        mHost.Plug(kPort2, c.vendor, c.product);
        PadJoystick_Tick();  // both changes reach the driver before the detection pass
        ASSERT_EQ(c.joysticks, SDL_NumJoysticks()) << c.product;
        if (c.joysticks == 1) {
            // The index is 0 again, so only a new instance ID tells the new joystick from the old
            // one.
            EXPECT_NE(first, SDL_JoystickGetDeviceInstanceID(0));
            EXPECT_EQ(kPort2, PadJoystick_Record(0).location);
        }
        SDL_SYS_JoystickQuit();
        mHost.Unplug(kPort2);
        // Delivers the queued unplug now, so the next round starts with an empty queue and no
        // device present.
        mHost.Drain();
    }
}

}  // namespace
