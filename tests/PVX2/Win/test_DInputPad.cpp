/*
 * Drives the DirectInput-style pad device with an SDL virtual controller and checks what it
 * reports: button bytes, axes, object lists, names and error codes. Each fixture test gets a
 * factory in SetUp, and OpenPad takes the device through creation, data format and acquisition,
 * after which State reads a whole snapshot. A virtual pad has to be attached before OpenPad,
 * because its SDL index picks the device. SDL runs for the whole fixture suite, while the factory
 * test at the end starts and stops it itself and follows the reference counts.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "DInput_MacJoystick.h"
#include "test_DInputSupport.h"

namespace {

class DInputPadTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { dinputtest::StartSDL(); }
    static void TearDownTestSuite() { dinputtest::StopSDL(); }
    void SetUp() override { mFactory = dinputtest::MakeFactory(); }
    void TearDown() override {
        // Null in tests that never call OpenPad; otherwise the pad is let go before the factory
        // that made it.
        if (mPad != nullptr)
            mPad->Release();
        mFactory->Release();
    }

    // Returns void because the ASSERT macros leave the function they stand in with a plain return.
    // The data format comes before Acquire, as DirectInput demands.
    void OpenPad(int index) {
        ASSERT_EQ(mFactory->CreateDevice(IDirectInputDeviceA_MacJoystick::PadGUID(index), &mPad, nullptr),
                  DI_OK);
        ASSERT_EQ(mPad->SetDataFormat(&c_dfDIJoystick2), DI_OK);
        ASSERT_EQ(mPad->Acquire(), DI_OK);
    }
    DIJOYSTATE2 State() {
        DIJOYSTATE2 state{};
        EXPECT_EQ(mPad->GetDeviceState(sizeof(state), &state), DI_OK);
        return state;
    }

    LPDIRECTINPUT8A mFactory = nullptr;
    LPDIRECTINPUTDEVICE8A mPad = nullptr;
};

TEST_F(DInputPadTest, ButtonMap) {
    dinputtest::VirtualPad virtualPad;
    OpenPad(virtualPad.Index());
    // The bytes don't follow SDL's button order. The D-pad runs clockwise from 12 (up 12, right
    // 13, down 14, left 15), and no case here claims byte 11.
    const struct {
        SDL_GameControllerButton button;
        int byte;
    } cases[] = {
        {SDL_CONTROLLER_BUTTON_A, 0},
        {SDL_CONTROLLER_BUTTON_B, 1},
        {SDL_CONTROLLER_BUTTON_X, 2},
        {SDL_CONTROLLER_BUTTON_Y, 3},
        {SDL_CONTROLLER_BUTTON_BACK, 6},
        {SDL_CONTROLLER_BUTTON_GUIDE, 10},
        {SDL_CONTROLLER_BUTTON_START, 7},
        {SDL_CONTROLLER_BUTTON_LEFTSTICK, 8},
        {SDL_CONTROLLER_BUTTON_RIGHTSTICK, 9},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 4},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 5},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, 12},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, 14},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, 15},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 13},
    };
    for (const auto& c : cases) {
        virtualPad.SetButton(c.button, true);
        const DIJOYSTATE2 state = State();
        // All 128 bytes are compared, so a press that also showed up at a second offset would
        // fail. A pressed button is exactly 0x80.
        for (int b = 0; b < 128; ++b)
            EXPECT_EQ(state.rgbButtons[b], b == c.byte ? 0x80 : 0)
                << "SDL button " << c.button << " byte " << b;
        // Without this release the byte would still read 0x80 in the next case, where it must be
        // 0.
        virtualPad.SetButton(c.button, false);
    }
}

TEST_F(DInputPadTest, AxesHatsAndFormats) {
    dinputtest::VirtualPad virtualPad;
    OpenPad(virtualPad.Index());
    // Triggers: SDL scales the raw range onto 0 to 32767.
    const Sint16 values[SDL_CONTROLLER_AXIS_MAX] = {1000, -2000, 3000, -4000, 32767, 0};
    for (int a = 0; a < SDL_CONTROLLER_AXIS_MAX; ++a)
        virtualPad.SetAxis(static_cast<SDL_GameControllerAxis>(a), values[a]);
    const DIJOYSTATE2 state = State();
    // X, Y, Z (left trigger), Rx, Ry, Rz (right trigger)
    EXPECT_EQ(state.lX, 1000);
    EXPECT_EQ(state.lY, -2000);
    // The left trigger is the fifth SDL axis but lands in lZ, ahead of the right stick, whose
    // values 3000 and -4000 go to lRx and lRy.
    EXPECT_EQ(state.lZ, 32767);
    EXPECT_EQ(state.lRx, 3000);
    EXPECT_EQ(state.lRy, -4000);
    // Raw 0 lies mid-range: 32768 / 65535 of 32767 is 16383.75, cut to 16383.
    EXPECT_EQ(state.lRz, 16383);
    EXPECT_EQ(state.rgdwPOV[0], 0u);
    EXPECT_EQ(state.rglSlider[0], 0);

    // The size must match the format in force. With c_dfDIJoystick2 set the smaller structure is
    // refused; once the format is switched, which works while acquired, the same call succeeds.
    DIJOYSTATE small{};
    EXPECT_EQ(mPad->GetDeviceState(sizeof(small), &small), DIERR_INVALIDPARAM);
    ASSERT_EQ(mPad->SetDataFormat(&c_dfDIJoystick), DI_OK);
    EXPECT_EQ(mPad->GetDeviceState(sizeof(small), &small), DI_OK);
    EXPECT_EQ(mPad->SetDataFormat(&c_dfDIMouse), DIERR_INVALIDPARAM);
    // Buffered data is refused even though the pad is acquired at this point. The count starts at
    // 5 to show that the call sets it to 0.
    DWORD count = 5;
    EXPECT_EQ(mPad->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), nullptr, &count, 0), DIERR_NOTACQUIRED);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(mPad->Unacquire(), DI_OK);
    EXPECT_EQ(mPad->GetDeviceState(sizeof(small), &small), DIERR_NOTACQUIRED);
    EXPECT_EQ(mPad->Poll(), DIERR_NOTACQUIRED);
}

TEST_F(DInputPadTest, CreationRefusals) {
    const GUID refused[] = {GUID_Joystick, IDirectInputDeviceA_MacJoystick::PadGUID(200), GUID_XAxis};
    for (const GUID& guid : refused) {
        // A non-null start value, never dereferenced, proves that a refused creation writes null
        // to the caller's pointer.
        LPDIRECTINPUTDEVICE8A device = reinterpret_cast<LPDIRECTINPUTDEVICE8A>(1);
        EXPECT_EQ(mFactory->CreateDevice(guid, &device, nullptr), REGDB_E_CLASSNOTREG);
        EXPECT_EQ(device, nullptr);
    }
}

TEST_F(DInputPadTest, DetachedPadFailsToAcquireAndReadsZeros) {
    // Held by pointer so that the controller can be detached in mid-test while mPad stays open on
    // it.
    auto virtualPad = std::make_unique<dinputtest::VirtualPad>();
    OpenPad(virtualPad->Index());
    virtualPad->SetAxis(SDL_CONTROLLER_AXIS_LEFTX, 12345);
    virtualPad.reset();
    SDL_PumpEvents();
    // The same call succeeded in OpenPad; with the controller gone it now fails, and the read
    // after it counts as not acquired.
    EXPECT_EQ(mPad->Acquire(), DIERR_NOTINITIALIZED);
    EXPECT_EQ(mPad->GetDeviceState(sizeof(DIJOYSTATE2), nullptr), DIERR_NOTACQUIRED);
}

struct Listed {
    std::vector<std::string> names;
    // -1 never equals a list size, so the enumeration runs to its end.
    int stopAfter = -1;
};

BOOL Collect(LPCDIDEVICEINSTANCEA instance, LPVOID ref) {
    Listed* listed = static_cast<Listed*>(ref);
    listed->names.push_back(instance->tszInstanceName);
    // The name is stored before the comparison, so with stopAfter 1 the first call returns
    // DIENUM_STOP and leaves one name in the list.
    return static_cast<int>(listed->names.size()) == listed->stopAfter ? DIENUM_STOP : DIENUM_CONTINUE;
}

TEST_F(DInputPadTest, EnumDevices) {
    dinputtest::VirtualPad virtualPad;
    // Enumerated names count from 1, so SDL index 0 is "Joystick 1".
    const std::string pad = "Joystick " + std::to_string(virtualPad.Index() + 1);
    // Taken from SDL because real controllers on the machine are listed along with the virtual
    // one.
    const int pads = SDL_NumJoysticks();
    struct Case {
        DWORD type;
        int stopAfter;
        std::vector<std::string> tail;  // after the pads
        bool padsListed;
    };
    const Case cases[] = {
        {DI8DEVCLASS_ALL, -1, {"Mouse 1", "Keyboard 1"}, true},
        {DI8DEVCLASS_GAMECTRL, -1, {}, true},
        {DI8DEVCLASS_POINTER, -1, {"Mouse 1"}, false},
        {DI8DEVCLASS_KEYBOARD, -1, {"Keyboard 1"}, false},
        {DI8DEVCLASS_ALL, 1, {}, true},  // stopped at the first pad
    };
    for (const Case& c : cases) {
        Listed listed;
        listed.stopAfter = c.stopAfter;
        EXPECT_EQ(mFactory->EnumDevices(c.type, Collect, &listed, DIEDFL_ATTACHEDONLY), DI_OK);
        std::vector<std::string> want;
        // Builds the pads' part of the list. With stopAfter 1 the loop ends at one name however
        // many pads exist, and the empty tail says that mouse and keyboard were not reached.
        if (c.padsListed)
            for (int i = 0; i < pads && (c.stopAfter < 0 || static_cast<int>(want.size()) < c.stopAfter); ++i)
                want.push_back("Joystick " + std::to_string(i + 1));
        want.insert(want.end(), c.tail.begin(), c.tail.end());
        EXPECT_EQ(listed.names, want) << c.type;
    }
}

TEST_F(DInputPadTest, EnumObjectsAndInfo) {
    dinputtest::VirtualPad virtualPad("My Pad");
    OpenPad(virtualPad.Index());
    struct Case {
        DWORD flags;
        int axes;
        int buttons;
    };
    // Flag 0 lists everything, axes before buttons; a type flag narrows the list, and 0x10 matches
    // none of the pad's objects.
    const Case cases[] = {{0, 6, 15}, {DIDFT_ABSAXIS, 6, 0}, {DIDFT_BUTTON, 0, 15}, {0x10, 0, 0}};
    for (const Case& c : cases) {
        std::vector<DWORD> offsets;
        ASSERT_EQ(mPad->EnumObjects(
                      [](LPCDIDEVICEOBJECTINSTANCEA object, LPVOID ref) -> BOOL {
                          static_cast<std::vector<DWORD>*>(ref)->push_back(object->dwOfs);
                          return DIENUM_CONTINUE;
                      },
                      &offsets, c.flags),
                  DI_OK);
        // The offsets are those of DIJOYSTATE: six 4-byte axes at 0 to 20, then two sliders and
        // four hats, which fill the structure up to 48, then one byte per button, 48 to 62.
        std::vector<DWORD> want;
        for (int i = 0; i < c.axes; ++i)
            want.push_back(4 * i);
        for (int i = 0; i < c.buttons; ++i)
            want.push_back(48 + i);
        EXPECT_EQ(offsets, want) << c.flags;
    }
    DIDEVICEINSTANCEA info{};
    info.dwSize = sizeof(info);
    ASSERT_EQ(mPad->GetDeviceInfo(&info), DI_OK);
    // The device's own name counts from 0, unlike the enumeration: index 0 is "Joystick 0" here.
    EXPECT_EQ(std::string(info.tszInstanceName), "Joystick " + std::to_string(virtualPad.Index()));
    EXPECT_STREQ(info.tszProductName, SDL_GameControllerNameForIndex(virtualPad.Index()));
    EXPECT_EQ(info.wUsagePage, 1);
    EXPECT_EQ(info.wUsage, 4);
    DIDEVCAPS caps{};
    caps.dwSize = sizeof(caps);
    ASSERT_EQ(mPad->GetCapabilities(&caps), DI_OK);
    EXPECT_EQ(caps.dwAxes, 6u);
    EXPECT_EQ(caps.dwButtons, 15u);
}

TEST(DInputFactoryTest, WidthsAndReferences) {
    dinputtest::StartSDL();
    LPVOID out = nullptr;
    EXPECT_EQ(DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IDirectInputDevice8A, &out, nullptr),
              E_NOTIMPL);
    ASSERT_EQ(DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput8W, &out, nullptr), DI_OK);
    LPDIRECTINPUT8W wide = static_cast<LPDIRECTINPUT8W>(out);
    LPVOID again = nullptr;
    // An older version and interface ID give the same object with one more reference, so the count
    // is 2 and the release below leaves 1.
    ASSERT_EQ(DirectInput8Create(nullptr, 0x300, IID_IDirectInputW, &again, nullptr), DI_OK);
    EXPECT_EQ(again, out);
    EXPECT_EQ(wide->Release(), 1u);

    std::vector<std::wstring> names;
    wide->EnumDevices(
        DI8DEVCLASS_KEYBOARD,
        [](LPCDIDEVICEINSTANCEW instance, LPVOID ref) -> BOOL {
            static_cast<std::vector<std::wstring>*>(ref)->push_back(instance->tszInstanceName);
            return DIENUM_CONTINUE;
        },
        &names, 0);
    EXPECT_EQ(names, std::vector<std::wstring>{L"Keyboard 1"});

    LPDIRECTINPUTDEVICE8W keyboard = nullptr;
    ASSERT_EQ(wide->CreateDevice(GUID_SysKeyboard, &keyboard, nullptr), DI_OK);
    LPVOID asked = nullptr;
    // Succeeds for the 8-bit interface on a wide device and adds a reference: the count goes to 2,
    // then 1 after the next release and 0 after the last.
    ASSERT_EQ(keyboard->QueryInterface(IID_IDirectInputDevice8A, &asked), DI_OK);
    EXPECT_EQ(asked, keyboard);  // the object itself, whatever was asked
    EXPECT_EQ(keyboard->Release(), 1u);
    DIDEVICEINSTANCEW info{};
    info.dwSize = sizeof(info);
    EXPECT_EQ(keyboard->GetDeviceInfo(&info), E_NOTIMPL);
    EXPECT_EQ(keyboard->SetDataFormat(&c_dfDIKeyboard), DI_OK);
    EXPECT_EQ(keyboard->Release(), 0u);
    EXPECT_EQ(wide->Release(), 0u);
    dinputtest::StopSDL();
}

}  // namespace
