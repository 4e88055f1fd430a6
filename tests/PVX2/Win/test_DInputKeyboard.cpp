/*
 * Sends made-up key events to the DirectInput keyboard and checks what buffered reads and state
 * snapshots report. A buffered read gives at most one change per key, in key-code order, and
 * further changes of the same key wait for later reads. The tests therefore depend on which events
 * fall between which reads. Records and snapshots are separate views: a change that a short read
 * leaves out still shows in the state.
 */
#include <gtest/gtest.h>

#include <vector>

#include "WinEventTranslation.h"
#include "test_DInputSupport.h"

namespace {

// These codes are both the dwOfs of a record and the index into the 256-byte state. A is below B
// and B below Space, which gives the order of records in one read.
const DWORD kDikA = 0x1E;
const DWORD kDikB = 0x30;
const DWORD kDikSpace = 0x39;

class DInputKeyboardTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { dinputtest::StartSDL(); }
    static void TearDownTestSuite() { dinputtest::StopSDL(); }
    void SetUp() override {
        // The flag is shared by the whole process. It is cleared before and after each test,
        // because Acquire fails while it is set.
        PVX::Internal::mAppSuspended = false;
        mFactory = dinputtest::MakeFactory();
        ASSERT_EQ(mFactory->CreateDevice(GUID_SysKeyboard, &mKeyboard, nullptr), DI_OK);
        // The data format and the cooperative level are set before Acquire. Level 6 is one that
        // lets go of the device on suspension, which FailuresAndSuspension relies on.
        ASSERT_EQ(mKeyboard->SetDataFormat(&c_dfDIKeyboard), DI_OK);
        ASSERT_EQ(mKeyboard->SetCooperativeLevel(nullptr, 6), DI_OK);
        ASSERT_EQ(mKeyboard->Acquire(), DI_OK);
    }
    void TearDown() override {
        mKeyboard->Release();
        mFactory->Release();
        PVX::Internal::mAppSuspended = false;
    }

    // Hands the event straight to the input code without SDL's queue, so it has taken effect
    // before the next read.
    static void Key(SDL_Scancode scancode, bool down, bool repeat = false) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.scancode = scancode;
        e.key.repeat = repeat ? 1 : 0;
        DInputMac_ProcessEvent(e);
    }
    HRESULT Read(std::vector<DIDEVICEOBJECTDATA>& out, DWORD count) {
        out.assign(count, DIDEVICEOBJECTDATA{});
        // The count goes in as the room in the buffer and comes back as the number of records
        // written. After a failure the list is emptied, so no blank records are taken for real
        // ones.
        DWORD n = count;
        const HRESULT result = mKeyboard->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), out.data(), &n, 0);
        out.resize(result == DI_OK ? n : 0);
        return result;
    }

    LPDIRECTINPUT8A mFactory = nullptr;
    LPDIRECTINPUTDEVICE8A mKeyboard = nullptr;
};

TEST_F(DInputKeyboardTest, ReadsReportSnapshotDifferencesInKeyCodeOrder) {
    struct Step {
        SDL_Scancode scancode;
        bool down;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        DWORD count;
        std::vector<std::pair<DWORD, DWORD>> want;  // offset, data
    };
    // The cases share one keyboard and run in order, each starting from the keys and waiting
    // changes the last one left. After "a press" the reads have seen A down. Letting go, pressing
    // and letting go again then makes three changes, which come out as 0, 0x80 and 0 over three
    // reads.
    const Case cases[] = {
        {"a tap between reads is read down", {{SDL_SCANCODE_A, true}, {SDL_SCANCODE_A, false}}, 8, {{kDikA, 0x80}}},
        {"and up on the next read", {}, 8, {{kDikA, 0}}},
        {"a press", {{SDL_SCANCODE_A, true}}, 8, {{kDikA, 0x80}}},
        {"let go and pressed again between reads is read up",
         {{SDL_SCANCODE_A, false}, {SDL_SCANCODE_A, true}},
         8,
         {{kDikA, 0}}},
        {"and down on the next read", {}, 8, {{kDikA, 0x80}}},
        {"let go, and a tap, between reads",
         {{SDL_SCANCODE_A, false}, {SDL_SCANCODE_A, true}, {SDL_SCANCODE_A, false}},
         8,
         {{kDikA, 0}}},
        {"the tap's press", {}, 8, {{kDikA, 0x80}}},
        {"the tap's release", {}, 8, {{kDikA, 0}}},
        {"nothing more", {}, 8, {}},
        {"key-code order, not press order",
         {{SDL_SCANCODE_B, true}, {SDL_SCANCODE_A, true}},
         8,
         {{kDikA, 0x80}, {kDikB, 0x80}}},
        {"releases", {{SDL_SCANCODE_B, false}, {SDL_SCANCODE_A, false}}, 8, {{kDikA, 0}, {kDikB, 0}}},
        {"count 1 of three changes",
         {{SDL_SCANCODE_SPACE, true}, {SDL_SCANCODE_B, true}, {SDL_SCANCODE_A, true}},
         1,
         {{kDikA, 0x80}}},
        {"changes beyond the count are not reported later", {}, 8, {}},
    };
    std::vector<DIDEVICEOBJECTDATA> records;
    for (const Case& c : cases) {
        for (const Step& step : c.steps)
            Key(step.scancode, step.down);
        ASSERT_EQ(Read(records, c.count), DI_OK) << c.name;
        // This has to stop the test on a mismatch, since the loop below indexes want by the number
        // of records.
        ASSERT_EQ(records.size(), c.want.size()) << c.name;
        for (size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(records[i].dwOfs, c.want[i].first) << c.name;
            EXPECT_EQ(records[i].dwData, c.want[i].second) << c.name;
        }
    }
    // Space and B were cut off by the count of 1 and never came as records, yet the snapshot has
    // Space down.
    BYTE state[256] = {};
    ASSERT_EQ(mKeyboard->GetDeviceState(sizeof(state), state), DI_OK);
    EXPECT_EQ(state[kDikSpace], 0x80);
    EXPECT_EQ(state[kDikA], 0x80);
}

// Taps beyond what the reads keep for a key lose their oldest press and
// release: the reads still end on the key's state.
TEST_F(DInputKeyboardTest, ManyTapsBetweenReadsEndOnTheKeysState) {
    std::vector<DIDEVICEOBJECTDATA> records;
    // With the final press, 5 taps make 11 changes and 6 taps make 13, both more than the 8
    // records allowed below.
    for (const int taps : {5, 6}) {
        for (int i = 0; i < taps; ++i) {
            Key(SDL_SCANCODE_A, true);
            Key(SDL_SCANCODE_A, false);
        }
        Key(SDL_SCANCODE_A, true);  // held at the end
        std::vector<DWORD> read;
        // Each read gives at most one record for A, so 12 reads are enough to drain the 8 that may
        // be waiting.
        for (int i = 0; i < 12; ++i) {
            ASSERT_EQ(Read(records, 8), DI_OK);
            for (const DIDEVICEOBJECTDATA& r : records)
                read.push_back(r.dwData);
        }
        ASSERT_FALSE(read.empty()) << taps;
        EXPECT_LE(read.size(), 8u) << taps;
        // Dropping a press together with its release keeps the two alternating. Starting and
        // ending on a press makes the number of records odd, so at most 7 can arrive within the
        // limit of 8.
        for (size_t i = 0; i < read.size(); ++i)
            EXPECT_EQ(read[i], i % 2 == 0 ? 0x80u : 0u) << taps << " taps, read " << i;
        EXPECT_EQ(read.back(), 0x80u) << taps << " taps end with the key held";
        // Lets A go and reads it, so that the second round starts with the key up and nothing
        // waiting.
        Key(SDL_SCANCODE_A, false);
        ASSERT_EQ(Read(records, 8), DI_OK);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].dwData, 0u);
    }
}

// A read without records flushes: what the keys did before it is never
// reported, a key let go and pressed again included.
TEST_F(DInputKeyboardTest, AReadWithoutRecordsTakesEveryChangeAsRead) {
    std::vector<DIDEVICEOBJECTDATA> records;
    Key(SDL_SCANCODE_A, true);
    ASSERT_EQ(Read(records, 8), DI_OK);
    Key(SDL_SCANCODE_A, false);
    Key(SDL_SCANCODE_A, true);
    Key(SDL_SCANCODE_B, true);
    // A null buffer with the largest count is the DirectInput way to empty the buffer without
    // fetching records.
    DWORD n = 0xFFFFFFFFu;
    ASSERT_EQ(mKeyboard->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), nullptr, &n, 0), DI_OK);
    // A changed twice and B once, but the result counts keys and not changes, so it is 2 and not
    // 3.
    EXPECT_EQ(n, 2u) << "the keys that changed";
    ASSERT_EQ(Read(records, 8), DI_OK);
    EXPECT_TRUE(records.empty());
    // The flush left A known as down, so this release is an ordinary new change.
    Key(SDL_SCANCODE_A, false);
    ASSERT_EQ(Read(records, 8), DI_OK);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].dwData, 0u);
}

// What the keys did while the device was unacquired (typed into a text
// field) reaches no read after Acquire, but for the release of a key a
// read had seen down.
TEST_F(DInputKeyboardTest, PressesWhileUnacquiredAreNotReported) {
    std::vector<DIDEVICEOBJECTDATA> records;
    // This press is read before the device is given up, which is why the release of Space still
    // has to be reported later.
    Key(SDL_SCANCODE_SPACE, true);
    ASSERT_EQ(Read(records, 8), DI_OK);
    ASSERT_EQ(records.size(), 1u);
    ASSERT_EQ(mKeyboard->Unacquire(), DI_OK);
    Key(SDL_SCANCODE_A, true);  // a tap
    Key(SDL_SCANCODE_A, false);
    Key(SDL_SCANCODE_B, true);  // still held at Acquire
    Key(SDL_SCANCODE_SPACE, false);
    ASSERT_EQ(mKeyboard->Acquire(), DI_OK);
    ASSERT_EQ(Read(records, 8), DI_OK);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].dwOfs, kDikSpace);
    EXPECT_EQ(records[0].dwData, 0u);
    // The press of B was never reported but its release is, so a reader of these records has to
    // cope with a release that has no press.
    Key(SDL_SCANCODE_B, false);
    Key(SDL_SCANCODE_A, true);
    ASSERT_EQ(Read(records, 8), DI_OK);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].dwOfs, kDikA);
    EXPECT_EQ(records[0].dwData, 0x80u) << "a press after Acquire";
    EXPECT_EQ(records[1].dwOfs, kDikB);
    EXPECT_EQ(records[1].dwData, 0u);
    // Acquiring an acquired device forgets nothing.
    Key(SDL_SCANCODE_A, false);
    ASSERT_EQ(mKeyboard->Acquire(), DI_OK);
    ASSERT_EQ(Read(records, 8), DI_OK);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].dwOfs, kDikA);
}

TEST_F(DInputKeyboardTest, FailuresAndSuspension) {
    std::vector<DIDEVICEOBJECTDATA> records(4);
    DWORD n = 0;
    EXPECT_EQ(mKeyboard->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), records.data(), &n, 0),
              DIERR_INVALIDPARAM);
    // A usable count again, so that the next calls fail only for the size or the null pointer
    // under test.
    n = 4;
    EXPECT_EQ(mKeyboard->GetDeviceData(0, records.data(), &n, 0), DIERR_INVALIDPARAM);
    EXPECT_EQ(mKeyboard->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), records.data(), nullptr, 0),
              DIERR_INVALIDPARAM);
    BYTE state[256];
    // One byte short of the 256 key states.
    EXPECT_EQ(mKeyboard->GetDeviceState(255, state), DIERR_INVALIDPARAM);

    PVX::Internal::mAppSuspended = true;
    EXPECT_EQ(mKeyboard->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), records.data(), &n, 0), DIERR_NOTACQUIRED);
    EXPECT_EQ(mKeyboard->GetDeviceState(sizeof(state), state), DIERR_NOTACQUIRED);  // foreground: let go
    EXPECT_EQ(mKeyboard->Acquire(), DIERR_NOTACQUIRED);
    PVX::Internal::mAppSuspended = false;
    // Clearing the flag is not enough. The device was let go during the suspension and stays so
    // until Acquire succeeds.
    EXPECT_EQ(mKeyboard->GetDeviceState(sizeof(state), state), DIERR_NOTACQUIRED);
    EXPECT_EQ(mKeyboard->Acquire(), DI_OK);
    EXPECT_EQ(mKeyboard->GetDeviceState(sizeof(state), state), DI_OK);
}

TEST_F(DInputKeyboardTest, KeyNameProperty) {
    DIPROPSTRING name{};
    name.diph.dwSize = sizeof(name);
    name.diph.dwHeaderSize = sizeof(DIPROPHEADER);
    name.diph.dwObj = kDikA;
    name.diph.dwHow = DIPH_BYOFFSET;
    // The 16-byte header and 260 characters of 4 bytes: 16 + 1040 = 1056. With 2-byte characters
    // it would be 536.
    EXPECT_EQ(sizeof(name), 1056u);
    EXPECT_EQ(mKeyboard->GetProperty(DIPROP_KEYNAME, &name.diph), DI_OK);
    // A key name needs a key, and DIPH_DEVICE addresses the whole device.
    name.diph.dwHow = DIPH_DEVICE;
    EXPECT_EQ(mKeyboard->GetProperty(DIPROP_KEYNAME, &name.diph), DIERR_INVALIDPARAM);
    // Put back to the valid value, so that the refusal below is due to the size alone.
    name.diph.dwHow = DIPH_BYOFFSET;
    name.diph.dwSize = sizeof(DIPROPDWORD);
    EXPECT_EQ(mKeyboard->GetProperty(DIPROP_KEYNAME, &name.diph), DIERR_INVALIDPARAM);
}

}  // namespace
