/*
 * Checks the way from the magnitudes given to SetRumble to the levels a controller's motors
 * receive. SDL calls RecordRumble for the virtual pad, which leaves both levels and a call count
 * in file-wide variables. AttachRumblePad attaches the pad before it starts XInput, and TearDown
 * stops XInput before the pad is closed and detached.
 */
#include "test_CQelInputFixture.h"

#include "XInput_Mac.h"

namespace qelinputtest {
namespace {

// The motor levels the virtual pad last received.
Uint16 s_nLow = 0;
Uint16 s_nHigh = 0;
int s_nRumbles = 0;

// Returning 0 tells SDL that the pad accepted the rumble.
int RecordRumble(void*, Uint16 low, Uint16 high) {
    s_nLow = low;
    s_nHigh = high;
    ++s_nRumbles;
    return 0;
}

class RumbleTest : public InputTest {
protected:
    void TearDown() override {
        PVX::XInput::Quit();
        if (mJoystick != nullptr) {
            // The instance id has to be read while the joystick is still open.
            const SDL_JoystickID instance = SDL_JoystickInstanceID(mJoystick);
            SDL_JoystickClose(mJoystick);
            for (int i = 0; i < SDL_NumJoysticks(); ++i)
                if (SDL_JoystickGetDeviceInstanceID(i) == instance)
                    SDL_JoystickDetachVirtual(i);
        }
        InputTest::TearDown();
    }
    // A game controller whose rumble the test sees, in slot 0.
    void AttachRumblePad() {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
        desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
        desc.name = "Rumble Pad";
        desc.Rumble = RecordRumble;
        mJoystick = SDL_JoystickOpen(SDL_JoystickAttachVirtualEx(&desc));
        ASSERT_NE(mJoystick, nullptr) << SDL_GetError();
        PVX::XInput::Init();
    }
    SDL_Joystick* mJoystick = nullptr;
};

TEST_F(RumbleTest, MagnitudesDriveTheControllerMotorsScaledToSixteenBits) {
    Start();
    EXPECT_EQ(mInput->SetRumble(0, 1.0f, 1.0f, 100), -1) << "no pad";
    AttachRumblePad();
    // Rumble calls made while the pad was being attached must not count.
    s_nRumbles = 0;
    ASSERT_EQ(mInput->SetRumble(0, 0.5f, 1.0f, 600000), 0);
    EXPECT_EQ(s_nRumbles, 1);
    EXPECT_EQ(s_nLow, 0x8000);
    EXPECT_EQ(s_nHigh, 0xFFFF);
    EXPECT_EQ(mInput->SetRumble(1, 0.5f, 0.5f, 100), -1) << "no second pad";
    // Negative values and NaN give no rumble, and anything above 1 is held at 0xFFFF. A magnitude
    // of 1e-6 is less than a tenth of one level and comes out as 0.
    const struct {
        float magnitude;
        uint16_t level;
    } cases[] = {{0.0f, 0}, {-0.5f, 0}, {NAN, 0}, {1e-6f, 0}, {0.25f, 0x4000}, {1.0f, 0xFFFF}, {7.0f, 0xFFFF}};
    for (const auto& c : cases)
        EXPECT_EQ(CQelInput::RumbleLevel(c.magnitude), c.level) << c.magnitude;
}

}  // namespace
}  // namespace qelinputtest
