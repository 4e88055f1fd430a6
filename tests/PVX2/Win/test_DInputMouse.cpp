/*
 * Sends made-up mouse events to the DirectInput mouse and checks the two ways of reading them: a
 * queue of records limited to 128, and a state that adds up movement until it is read. Reading one
 * does not use up the other. The tests also follow mouse capture, which depends on the cooperative
 * level and on whether the device is acquired. Unlike the keyboard tests, each test acquires the
 * device itself.
 */
#include <gtest/gtest.h>

#include <vector>

#include "DInput_MacMouse.h"
#include "WinEventTranslation.h"
#include "test_DInputSupport.h"

namespace {

// The lambda that fills this list captures nothing, so it cannot reach a member of the fixture.
std::vector<bool> gCaptures;

class DInputMouseTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { dinputtest::StartSDL(); }
    static void TearDownTestSuite() { dinputtest::StopSDL(); }
    void SetUp() override {
        PVX::Internal::mAppSuspended = false;
        gCaptures.clear();
        IDirectInputDeviceA_MacMouse::SetCaptureFunction([](bool on) { gCaptures.push_back(on); });
        mFactory = dinputtest::MakeFactory();
        ASSERT_EQ(mFactory->CreateDevice(GUID_SysMouse, &mMouse, nullptr), DI_OK);
        ASSERT_EQ(mMouse->SetDataFormat(&c_dfDIMouse2), DI_OK);
    }
    void TearDown() override {
        // The mouse is released while the recording function is still set, so a capture change
        // made by the release does not reach the real one.
        mMouse->Release();
        mFactory->Release();
        IDirectInputDeviceA_MacMouse::SetCaptureFunction(MSG_Mac::CaptureMouse);
        PVX::Internal::mAppSuspended = false;
    }

    // The time is given because records carry it, which lets a test tell which events survived in
    // the queue.
    static void Motion(int xrel, int yrel, Uint32 time) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.timestamp = time;
        e.motion.xrel = xrel;
        e.motion.yrel = yrel;
        DInputMac_ProcessEvent(e);
    }
    static void Button(Uint8 button, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = button;
        DInputMac_ProcessEvent(e);
    }
    static void Wheel(int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.x = x;
        e.wheel.y = y;
        DInputMac_ProcessEvent(e);
    }
    HRESULT Read(std::vector<DIDEVICEOBJECTDATA>& out, DWORD count) {
        out.assign(count, DIDEVICEOBJECTDATA{});
        DWORD n = count;
        const HRESULT result = mMouse->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), out.data(), &n, 0);
        // An overflow still delivers records, as many as fitted, so they are kept as on success.
        out.resize(result == DI_OK || result == DI_BUFFEROVERFLOW ? n : 0);
        return result;
    }

    LPDIRECTINPUT8A mFactory = nullptr;
    LPDIRECTINPUTDEVICE8A mMouse = nullptr;
};

TEST_F(DInputMouseTest, QueueKeepsNewest128WhileStateKeepsAllMovement) {
    ASSERT_EQ(mMouse->Acquire(), DI_OK);
    for (int i = 0; i < 200; ++i)
        Motion(1, 2, 1000 + i);
    std::vector<DIDEVICEOBJECTDATA> records;
    EXPECT_EQ(Read(records, 500), DI_OK);
    ASSERT_EQ(records.size(), 128u);
    // 400 records went in; the newest 128 are the last 64 events' X and Y.
    EXPECT_EQ(records.front().dwTimeStamp, 1000u + 200 - 64);
    EXPECT_EQ(records.back().dwTimeStamp, 1199u);
    DIMOUSESTATE2 state{};
    ASSERT_EQ(mMouse->GetDeviceState(sizeof(state), &state), DI_OK);
    // The state has all 200 events, 200 * 1 and 200 * 2, although the queue dropped 272 of the 400
    // records.
    EXPECT_EQ(state.lX, 200);
    EXPECT_EQ(state.lY, 400);
    ASSERT_EQ(mMouse->GetDeviceState(sizeof(state), &state), DI_OK);
    EXPECT_EQ(state.lX, 0);  // handed out once
}

TEST_F(DInputMouseTest, CountBelowQueuedReportsOverflowThenRest) {
    ASSERT_EQ(mMouse->Acquire(), DI_OK);
    Motion(3, -4, 77);  // diagonal: X then Y, same time
    // No movement in Y makes no Y record, so these add 13 to the 2 above. Of the 15, the first
    // read takes 10 and reports that more are waiting, and the second takes the last 5.
    for (int i = 0; i < 13; ++i)
        Motion(1, 0, 100 + i);
    std::vector<DIDEVICEOBJECTDATA> records;
    ASSERT_EQ(Read(records, 10), DI_BUFFEROVERFLOW);
    ASSERT_EQ(records.size(), 10u);
    EXPECT_EQ(records[0].dwOfs, static_cast<DWORD>(DIMOFS_X));
    EXPECT_EQ(records[0].dwData, 3u);
    EXPECT_EQ(records[1].dwOfs, static_cast<DWORD>(DIMOFS_Y));
    EXPECT_EQ(static_cast<int32_t>(records[1].dwData), -4);
    EXPECT_EQ(records[0].dwTimeStamp, records[1].dwTimeStamp);
    // Records of one read share a sequence number, and the next read gets the next one.
    EXPECT_EQ(records[0].dwSequence, records[9].dwSequence);
    const DWORD firstSequence = records[0].dwSequence;
    ASSERT_EQ(Read(records, 10), DI_OK);
    EXPECT_EQ(records.size(), 5u);
    EXPECT_EQ(records[0].dwSequence, firstSequence + 1);
}

TEST_F(DInputMouseTest, ButtonsAndWheelBecomeRecordsAndState) {
    ASSERT_EQ(mMouse->Acquire(), DI_OK);
    // SDL counts buttons from 1 and the records from 0, so 3 becomes DIMOFS_BUTTON0 + 2, and 8 is
    // the last that fits.
    Button(3, true);
    Button(9, true);  // beyond the eight buttons: ignored
    Wheel(0, -2);
    Wheel(0, 0);  // no amount: no record
    Button(3, false);
    Button(8, true);
    std::vector<DIDEVICEOBJECTDATA> records;
    ASSERT_EQ(Read(records, 16), DI_OK);
    struct Want {
        DWORD offset;
        int32_t data;
    };
    const Want want[] = {
        {DIMOFS_BUTTON0 + 2, 0x80}, {DIMOFS_Z, -2}, {DIMOFS_BUTTON0 + 2, 0}, {DIMOFS_BUTTON0 + 7, 0x80}};
    ASSERT_EQ(records.size(), std::size(want));
    for (size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].dwOfs, want[i].offset) << i;
        EXPECT_EQ(static_cast<int32_t>(records[i].dwData), want[i].data) << i;
    }
    DIMOUSESTATE2 state2{};
    ASSERT_EQ(mMouse->GetDeviceState(sizeof(state2), &state2), DI_OK);
    EXPECT_EQ(state2.lZ, -2);
    EXPECT_EQ(state2.rgbButtons[7], 0x80);
    // The shorter structure is accepted too, even with the DIMouse2 format set. Its wheel value is
    // 0 because the read above took the -2.
    DIMOUSESTATE state{};
    ASSERT_EQ(mMouse->GetDeviceState(sizeof(state), &state), DI_OK);
    EXPECT_EQ(state.lZ, 0);
    // 12 bytes hold the three axes but no buttons, and match neither structure.
    EXPECT_EQ(mMouse->GetDeviceState(12, &state), DIERR_INVALIDPARAM);
}

TEST_F(DInputMouseTest, CooperativeLevels) {
    struct Case {
        DWORD flags;
        HRESULT result;
        std::vector<bool> captures;  // after Acquire, then Unacquire
    };
    // A valid level has exactly one of the bits 1 and 2 and exactly one of 4 and 8. So 5 = 1 + 4
    // is accepted, while 3 = 1 + 2 and 12 = 4 + 8 are refused. Only levels with bit 1 capture the
    // mouse.
    const Case cases[] = {
        {6, DI_OK, {}},
        {10, DI_OK, {}},
        {5, DI_OK, {true, false}},
        {9, DI_OK, {true, false}},
        {3, DIERR_INVALIDPARAM, {}},
        {12, DIERR_INVALIDPARAM, {}},
        {0, DIERR_INVALIDPARAM, {}},
    };
    for (const Case& c : cases) {
        gCaptures.clear();
        EXPECT_EQ(mMouse->SetCooperativeLevel(nullptr, c.flags), c.result) << c.flags;
        EXPECT_EQ(mMouse->Acquire(), DI_OK);
        EXPECT_EQ(mMouse->Unacquire(), DI_OK);
        EXPECT_EQ(gCaptures, c.captures) << c.flags;
        // Goes back to a level without capture while unacquired. A refused level leaves this one
        // in force, so Acquire then captures nothing.
        mMouse->SetCooperativeLevel(nullptr, 10);
    }
    // A change of the exclusive bit while acquired captures or releases.
    gCaptures.clear();
    // Acquired at level 10, so nothing is captured yet. Level 5 then captures and level 6
    // releases.
    mMouse->Acquire();
    mMouse->SetCooperativeLevel(nullptr, 5);
    mMouse->SetCooperativeLevel(nullptr, 6);
    EXPECT_EQ(gCaptures, (std::vector<bool>{true, false}));
}

TEST_F(DInputMouseTest, ForegroundMouseLetsGoWhileSuspended) {
    ASSERT_EQ(mMouse->SetCooperativeLevel(nullptr, 6), DI_OK);
    ASSERT_EQ(mMouse->Acquire(), DI_OK);
    Motion(1, 1, 5);
    PVX::Internal::mAppSuspended = true;
    std::vector<DIDEVICEOBJECTDATA> records;
    EXPECT_EQ(Read(records, 4), DIERR_NOTACQUIRED);
    EXPECT_EQ(mMouse->Acquire(), DIERR_NOTACQUIRED);
    PVX::Internal::mAppSuspended = false;
    // The device was let go during the suspension, so it has to be acquired again even though the
    // flag is clear.
    EXPECT_EQ(mMouse->Poll(), DIERR_NOTACQUIRED);
    EXPECT_EQ(mMouse->Acquire(), DI_OK);
    EXPECT_EQ(Read(records, 4), DI_OK);
    // The X and Y records of the motion made before the suspension are still queued; the failed
    // read did not take them.
    EXPECT_EQ(records.size(), 2u);
}

TEST_F(DInputMouseTest, SameSingletonAndInfo) {
    LPDIRECTINPUTDEVICE8A again = nullptr;
    ASSERT_EQ(mFactory->CreateDevice(GUID_SysMouse, &again, nullptr), DI_OK);
    EXPECT_EQ(again, mMouse);
    // Both pointers are one object with a shared count, so this leaves the reference that TearDown
    // releases.
    EXPECT_EQ(again->Release(), 1u);
    EXPECT_EQ(mMouse->SetDataFormat(&c_dfDIKeyboard), DIERR_INVALIDPARAM);
    DIDEVICEINSTANCEA info{};
    info.dwSize = sizeof(info);
    ASSERT_EQ(mMouse->GetDeviceInfo(&info), DI_OK);
    GUID instance;
    AssignGUID(&instance, "1CC3FF70-F78C-41EA-8A56-83AB70E992C2");
    EXPECT_TRUE(info.guidInstance == instance);
    // Compared with a literal, this byte does not depend on AssignGUID having parsed the text
    // correctly.
    EXPECT_EQ(info.guidInstance.Data4[7], 0xC2);
    EXPECT_EQ(info.dwDevType, static_cast<DWORD>(DI8DEVTYPE_MOUSE));
    EXPECT_STREQ(info.tszProductName, "Mouse");
    DIDEVICEOBJECTINSTANCEA object{};
    object.dwSize = sizeof(object);
    ASSERT_EQ(mMouse->GetObjectInfo(&object, DIMOFS_BUTTON0 + 1, DIPH_BYOFFSET), DI_OK);
    EXPECT_STREQ(object.tszName, "Secondary Button");
    // The second button has a name to give, but asking for the X axis is answered as not
    // implemented.
    EXPECT_EQ(mMouse->GetObjectInfo(&object, DIMOFS_X, DIPH_BYOFFSET), E_NOTIMPL);
}

}  // namespace
