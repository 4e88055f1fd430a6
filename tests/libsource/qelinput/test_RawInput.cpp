/*
 * Tests the raw device layer by reading its buffers one device at a time, with no events or
 * bindings on top. A test builds the layer over a virtual pad, changes key or pad state and
 * compares the offset and data pairs of the next read. Where SDL's pad cannot supply a hat
 * position or a failure, UseScriptedPad puts a pad with writable state and result into slot 0.
 * Both UseScriptedPad and ReadPad need mRaw to exist already. Buttons and hats report changes
 * since the previous read, so the order of reads matters.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CQelRawInputInternal.h"
#include "DInput_MacJoystick.h"
#include "test_CQelInputFixture.h"

namespace {

typedef std::vector<std::pair<DWORD, int32_t>> Records;  // offset, data

// The data word is unsigned, so it is cast to a signed value: an axis at -8192 then compares as
// -8192 and not as 4294959104.
Records Take(const CQelDeviceBuffer& buffer) {
    Records out;
    for (uint32_t i = 0; i < buffer.m_nCount; ++i)
        out.push_back({buffer.m_pItems[i].dwOfs, static_cast<int32_t>(buffer.m_pItems[i].dwData)});
    return out;
}

using qelinputtest::VirtualPad;

// A pad whose state the test writes, hats included (SDL pads report none).
class ScriptedPad : public IDirectInputDeviceA_MacJoystick {
public:
    HRESULT Acquire() override { return DI_OK; }
    HRESULT Poll() override { return DI_OK; }
    // The caller's size must not exceed that of DIJOYSTATE2. On a failure result the caller's
    // buffer is left untouched.
    HRESULT GetDeviceState(DWORD size, LPVOID data) override {
        if (mResult == DI_OK)
            std::memcpy(data, &mState, size);
        return mResult;
    }
    DIJOYSTATE2 mState{};
    HRESULT mResult = DI_OK;
};

class RawInputTest : public qelinputtest::SdlInputTest {
protected:
    // The raw layer over one SDL pad (pad 0).
    void Start() {
        mPad = std::make_unique<VirtualPad>("Test Pad");
        // The pad has to be attached before this, since the constructor is what finds and counts
        // it.
        mRaw = std::make_unique<CQelRawInputInternal>(nullptr, nullptr);
        ASSERT_EQ(mRaw->m_bInitialised, 1);
        ASSERT_EQ(mRaw->m_nJoystickCount, 1);
        mRaw->SetActive(1);
    }
    // The raw layer takes over the new pad's first reference. The returned pointer is only for
    // writing state and must not be used once slot 0 has been released.
    ScriptedPad* UseScriptedPad() {
        mRaw->m_pJoysticks[0]->Release();
        ScriptedPad* pad = new ScriptedPad;
        mRaw->m_pJoysticks[0] = pad;
        return pad;
    }
    Records ReadPad(int expectedResult = 1) {
        CQelDeviceBuffer buffer;
        EXPECT_EQ(mRaw->GetJoystickBuffer(0, buffer), expectedResult);
        return Take(buffer);
    }

    // Members are destroyed in reverse order, so the raw layer goes before the pad it reads.
    std::unique_ptr<VirtualPad> mPad;
    std::unique_ptr<CQelRawInputInternal> mRaw;
};

// The centred slider and the resting Rz report every read.
const Records kRestTail = {{24, -32767}, {28, -32767}};

// The axes sit at their offsets in the joystick state: X 0, Y 4, Rx 12, Ry 16. They are expected
// on every read, moved or not.
Records Sticks(int32_t x, int32_t y, int32_t rx, int32_t ry) {
    Records out = {{0, x}, {4, y}, {12, rx}, {16, ry}};
    out.insert(out.end(), kRestTail.begin(), kRestTail.end());
    return out;
}

TEST_F(RawInputTest, PadDeadZonesAndButtons) {
    Start();
    struct Case {
        SDL_GameControllerAxis axis;
        Sint16 value;
        Records want;
    };
    // The dead zone ends at 8192: -8192 passes unchanged and -8191 becomes 0, and values outside
    // it are not rescaled. Axes keep their positions from row to row, so the expected lists build
    // up.
    const Case cases[] = {
        {SDL_CONTROLLER_AXIS_LEFTX, 5000, Sticks(0, 0, 0, 0)},
        {SDL_CONTROLLER_AXIS_LEFTX, 9000, Sticks(9000, 0, 0, 0)},
        {SDL_CONTROLLER_AXIS_LEFTY, -8192, Sticks(9000, -8192, 0, 0)},
        {SDL_CONTROLLER_AXIS_RIGHTY, -8191, Sticks(9000, -8192, 0, 0)},
        {SDL_CONTROLLER_AXIS_RIGHTX, 32767, Sticks(9000, -8192, 32767, 0)},
    };
    for (const Case& c : cases) {
        mPad->SetAxis(c.axis, c.value);
        EXPECT_EQ(ReadPad(), c.want) << c.axis << " " << c.value;
    }
    EXPECT_EQ(mRaw->GetLastState(2, 0), 9000);  // the state before the last read
    mPad->SetButton(SDL_CONTROLLER_BUTTON_B, true);
    // Buttons start at offset 48 of the joystick state, so button 1 (B) is 49. It comes ahead of
    // the axes and is absent from the next read, because it has not changed.
    Records want = {{49, 1}};
    Records sticks = Sticks(9000, -8192, 32767, 0);
    want.insert(want.end(), sticks.begin(), sticks.end());
    EXPECT_EQ(ReadPad(), want);
    mPad->SetAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);  // Rz fully pressed: centred 32767 - 32767 = 0
    const Records rzZero = {{0, 9000}, {4, -8192}, {12, 32767}, {16, 0}, {24, -32767}, {28, 0}};
    EXPECT_EQ(ReadPad(), rzZero);
    EXPECT_EQ(mRaw->GetJoystickState()[0].m_State.lRz, 0);
}

TEST_F(RawInputTest, PadHats) {
    Start();
    ScriptedPad* pad = UseScriptedPad();
    pad->mState.rgdwPOV[0] = 0xFFFFFFFFu;
    pad->mState.rgdwPOV[1] = 0xFFFFFFFFu;
    struct Case {
        DWORD pov0;
        DWORD pov1;
        Records want;  // before the sticks
    };
    // A changed hat reports its angle in whole degrees at 32 plus the hat number, with -1 for
    // centred, and then each direction that changed. Directions are 900 for up, 904 for down, 908
    // for right and 912 for left, again plus the hat number: hat 0 at 22500 gives 225, 904 and
    // 912, and hat 1 at 27000 gives 270 and 913. Hats that stay put report nothing, as in the last
    // row.
    const Case cases[] = {
        {0xFFFFFFFFu, 0xFFFFFFFFu, {{32, -1}, {33, -1}, {900, 0}, {901, 0}}},  // stored hats start at 0 (up)
        {4500, 0xFFFFFFFFu, {{32, 45}, {900, 1}, {908, 1}}},
        {0xFFFFFFFFu, 0xFFFFFFFFu, {{32, -1}, {900, 0}, {908, 0}}},
        {22500, 27000, {{32, 225}, {33, 270}, {904, 1}, {912, 1}, {913, 1}}},
        {22500, 27000, {}},
    };
    for (const Case& c : cases) {
        pad->mState.rgdwPOV[0] = c.pov0;
        pad->mState.rgdwPOV[1] = c.pov1;
        Records want = c.want;
        Records sticks = Sticks(0, 0, 0, 0);
        want.insert(want.end(), sticks.begin(), sticks.end());
        EXPECT_EQ(ReadPad(), want) << c.pov0 << " " << c.pov1;
    }
}

TEST_F(RawInputTest, FailedReadsAndReacquisition) {
    Start();
    ScriptedPad* pad = UseScriptedPad();
    // An error other than a lost device takes the pad off the count and marks its slot invalid.
    // The pad stays in its slot, so a later good read can restore both.
    pad->mResult = DIERR_INVALIDPARAM;
    EXPECT_TRUE(ReadPad(0).empty());
    EXPECT_EQ(mRaw->m_nJoystickCount, 0);
    EXPECT_EQ(s_isDeviceValid[0], 0);
    pad->mResult = DIERR_INPUTLOST;  // re-acquired at once: 1, count kept
    EXPECT_TRUE(ReadPad(1).empty());
    EXPECT_EQ(mRaw->m_nJoystickCount, 0);
    pad->mResult = DI_OK;
    EXPECT_FALSE(ReadPad(1).empty());
    EXPECT_EQ(mRaw->m_nJoystickCount, 1);
    EXPECT_EQ(s_isDeviceValid[0], 1);
}

TEST_F(RawInputTest, DeactivatedPadIsAcquiredAgainOnRead) {
    Start();
    mRaw->SetActive(0);
    // The first read after deactivation returns 0 and takes the pad off the count; the next one
    // works without another call to SetActive.
    EXPECT_TRUE(ReadPad(0).empty());
    EXPECT_EQ(mRaw->m_nJoystickCount, 0);
    EXPECT_FALSE(ReadPad(1).empty());
    EXPECT_EQ(mRaw->m_nJoystickCount, 1);
    CQelDeviceBuffer buffer;
    EXPECT_EQ(mRaw->GetJoystickBuffer(7, buffer), 0);  // no such pad
}

TEST_F(RawInputTest, KeyboardBuffer) {
    Start();
    CQelDeviceBuffer buffer;
    Key(SDL_SCANCODE_B, true);
    Key(SDL_SCANCODE_A, true);
    ASSERT_EQ(mRaw->GetKeyboardBuffer(buffer), 1);
    EXPECT_EQ(Take(buffer), (Records{{0x1E, 0x80}, {0x30, 0x80}}));
    Key(SDL_SCANCODE_A, false);
    // In keyboard mode a read still succeeds but brings no records.
    mRaw->KeyboardModeOn();
    ASSERT_EQ(mRaw->GetKeyboardBuffer(buffer), 1);
    EXPECT_EQ(buffer.m_nCount, 0u);
    mRaw->KeyboardModeOff();  // the release stays pending
    ASSERT_EQ(mRaw->GetKeyboardBuffer(buffer), 1);
    EXPECT_EQ(Take(buffer), (Records{{0x1E, 0}}));
    // This release is never read: the inactive read fails, and activation then drops it.
    Key(SDL_SCANCODE_B, false);
    mRaw->SetActive(0);
    EXPECT_EQ(mRaw->GetKeyboardBuffer(buffer), 0);
    mRaw->SetActive(1);  // activation discards what changed meanwhile
    ASSERT_EQ(mRaw->GetKeyboardBuffer(buffer), 1);
    EXPECT_EQ(buffer.m_nCount, 0u);
}

TEST_F(RawInputTest, MouseStateCreatesTheMouseOnFirstUse) {
    Start();
    CQelMouseState state{};
    mRaw->SetActive(0);
    // The call returns 0 because the layer is inactive, yet the mouse device exists afterwards.
    EXPECT_EQ(mRaw->GetMouseState(state), 0);
    ASSERT_NE(mRaw->m_pMouse, nullptr);
    mRaw->SetActive(1);
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.xrel = 7;
    e.motion.yrel = -3;
    DInputMac_ProcessEvent(e);
    ASSERT_EQ(mRaw->GetMouseState(state), 1);
    EXPECT_EQ(state.lX, 7);
    EXPECT_EQ(state.lY, -3);
}

// Answers for one index only, so other keys get no custom name from it.
const char* CustomSpace(int index) {
    return index == 7 ? "Space Bar" : nullptr;
}

TEST_F(RawInputTest, KeyNames) {
    Start();
    CQelRawInputInternal::SetCustomStringSource(CustomSpace);
    EXPECT_STREQ(mRaw->GetDisplayCharacterDirectInputValue(0x39).CStr(), "Space Bar");
    // No string table here: the device's name is empty, but the read worked.
    EXPECT_STREQ(mRaw->GetDisplayCharacterDirectInputValue(0x01).CStr(), "");
    // The source is static and would outlast this test, so it is taken out again.
    CQelRawInputInternal::SetCustomStringSource(nullptr);
    mRaw->ShutDownDirectInput();
    // After the shutdown there is no device to ask, which gives N/A and not an empty name.
    EXPECT_STREQ(mRaw->GetDisplayCharacterDirectInputValue(0x1E).CStr(), "N/A");
}

using qelinputtest::ReadAllFilesBelow;

// Each pad examined has its product name, lower-cased, written as a line on
// standard output; a pad's name is no warning.
TEST_F(RawInputTest, PlayStationPadsAndTheirNames) {
    // Start is not used here, so this is the only pad and its name is the whole output.
    VirtualPad first("My PS3 Pad");
    testing::internal::CaptureStdout();
    mRaw = std::make_unique<CQelRawInputInternal>(nullptr, nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "my ps3 pad\n");
    // The flag follows the product name: one with PS3 in it sets the flag, and a plain one clears
    // it.
    EXPECT_EQ(mRaw->m_nControllerFlags[1], 1);
    {
        VirtualPad second("Plain Pad");
        testing::internal::CaptureStdout();
        mRaw->ReinitJoysticks();
        const std::string said = testing::internal::GetCapturedStdout();
        EXPECT_NE(said.find("my ps3 pad\n"), std::string::npos) << said;
        EXPECT_NE(said.find("plain pad\n"), std::string::npos) << said;
        EXPECT_EQ(mRaw->m_nJoystickCount, 2);
        EXPECT_EQ(mRaw->m_nControllerFlags[1], 0);  // the last pad examined decides
    }
    // Searching every file below the isolated root shows that the names did not reach a log there.
    const std::string logged = ReadAllFilesBelow(mEnvironment.Root().Path());
    EXPECT_EQ(logged.find("pad"), std::string::npos) << logged;
}

TEST_F(RawInputTest, ShutdownReleasesEveryPadWhateverTheCount) {
    Start();
    EXPECT_TRUE(ReadPad(1).size() > 0);
    ScriptedPad* pad = UseScriptedPad();
    // The failed read brings the count to 0 while the slot still holds its pad. A shutdown loop
    // bounded by the count would miss that pad.
    pad->mResult = DIERR_INVALIDPARAM;
    ReadPad(0);
    ASSERT_EQ(mRaw->m_nJoystickCount, 0);
    int destroyed = 0;
    struct Watch : ScriptedPad {
        int* counter;
        ~Watch() override { ++*counter; }
    };
    // The counter pointer has no initial value, so it must be set before anything can release the
    // pad.
    Watch* watched = new Watch;
    watched->counter = &destroyed;
    mRaw->m_pJoysticks[0]->Release();
    mRaw->m_pJoysticks[0] = watched;
    mRaw->ShutDownDirectInput();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(mRaw->m_pDirectInput, nullptr);
    CQelMouseState state{};
    EXPECT_EQ(mRaw->GetMouseState(state), 0);  // inert
}

}  // namespace
