/*
 * Drives a whole CQelInput one GetEvents call at a time and checks the event ids and values that
 * come out. Input goes in by three routes: keys through the DirectInput layer, pad changes through
 * SDL's virtual pads, and mouse window messages through BufferEvent. Define binds a control to an
 * event id within an input class, and Frame moves the hand-driven clock before it collects, so
 * input has to be fed before the Frame call that should report it. State carries over between
 * steps of a test, so the tables depend on the order of their rows. The last test looks only at
 * the global cursor flag.
 */
#include <cstring>

#include "CQelFile.h"
#include "DInput_MacKeyboard.h"
#include "PVXRuntime.h"
#include "test_CQelInputFixture.h"

namespace qelinputtest {
namespace {

typedef CQelInput I;

// A keyboard that hands out the records the test lines up.
class ScriptedKeyboard : public IDirectInputDeviceA_MacKeyboard {
public:
    // Copies at most *count records and reports how many it wrote, or 0 when there is no array.
    // The list is emptied in either case, so a call without an array works as a flush, and records
    // beyond the room given are dropped: with five lined up and room for three, two never arrive.
    HRESULT GetDeviceData(DWORD, LPDIDEVICEOBJECTDATA records, LPDWORD count, DWORD) override {
        const DWORD n = static_cast<DWORD>(mRecords.size()) < *count ? mRecords.size() : *count;
        if (records != nullptr)
            for (DWORD i = 0; i < n; ++i)
                records[i] = mRecords[i];
        *count = records != nullptr ? n : 0;
        mRecords.clear();
        return DI_OK;
    }
    // The time stamp and sequence number are fixed values that a test can recognise in the events
    // made from these records.
    void Add(DWORD key, DWORD data) {
        DIDEVICEOBJECTDATA record{};
        record.dwOfs = key;
        record.dwData = data;
        record.dwTimeStamp = 1234;
        record.dwSequence = 9;
        mRecords.push_back(record);
    }
    std::vector<DIDEVICEOBJECTDATA> mRecords;
};

TEST_F(InputTest, TwoEventsInOneFrame) {
    Start();
    Define(1, 1, 0, I::KEYBOARD_A, 0);
    Define(2, 1, 0, I::KEYBOARD_B, 0);
    // B goes down first, so getting event 1 before event 2 shows that the order of the presses
    // plays no part.
    Key(SDL_SCANCODE_B, true);
    Key(SDL_SCANCODE_A, true);
    int count = 0;
    CQelArrayList<CQelInputEvent> events = mInput->GetEvents(count, 0);
    ASSERT_EQ(count, 2);  // in key-code order, one sequence number
    EXPECT_EQ(events[0].m_pDesc->m_nEventId, 1);
    EXPECT_EQ(events[1].m_pDesc->m_nEventId, 2);
    EXPECT_NE(events[0].m_nSequence, 0u);
    EXPECT_EQ(events[0].m_nSequence, events[1].m_nSequence);

    // A press and release of one key read in one frame: both, in order.
    CQelRawInputInternal* raw = Internal()->m_pRawInput;
    // The old device gives up its reference before its pointer is overwritten. The scripted one
    // takes its place in the raw layer, and the test does not delete it.
    raw->m_pKeyboard->Release();
    ScriptedKeyboard* keyboard = new ScriptedKeyboard;
    raw->m_pKeyboard = keyboard;
    keyboard->Add(0x1E, 0x80);
    keyboard->Add(0x1E, 0);
    events = mInput->GetEvents(count, 0);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(events[0].m_nValue, 0x80);
    EXPECT_EQ(events[1].m_nValue, 0);
    EXPECT_EQ(events[1].m_nTime, 1234u);
    EXPECT_EQ(events[1].m_nSequence, 9u);
}

TEST_F(InputTest, EachClassReportsItsOwnBindingsFromEveryDevice) {
    Start(1);
    // The same three controls are bound in all six classes under different ids, so a binding that
    // leaked from another class would show up as a wrong id.
    for (int c = 0; c < 6; ++c) {
        Define(100 + c, 1, 0, I::KEYBOARD_A, c);
        Define(200 + c, 1, 2, I::JOYSTICK_BUTTON2, c);  // pad button X
        Define(300 + c, 1, 1, I::MOUSE_BUTTON0, c);
    }
    // Pad button 2 is also a shortcut: T0 and T2 41, T8 77.
    const int shortcut[6] = {41, -1, 41, 41, -1, 77};
    for (int c = 0; c < 6; ++c) {
        Key(SDL_SCANCODE_A, true);
        mPads[0]->SetButton(SDL_CONTROLLER_BUTTON_X, true);
        Mouse(513, 5, 6);
        // Keyboard events come first, then pad, then mouse, with the shortcut at the end. A key
        // press carries the 0x80 of its device record, while the two buttons report 1.
        Events want = {{100 + c, 0x80}, {200 + c, 1}, {300 + c, 1}};
        if (shortcut[c] >= 0)
            want.push_back({shortcut[c], 1});
        EXPECT_EQ(Frame(c), want) << "class " << c;
        // The releases are read within the same pass, so the next class starts with every control
        // up. They raise no shortcut event.
        Key(SDL_SCANCODE_A, false);
        mPads[0]->SetButton(SDL_CONTROLLER_BUTTON_X, false);
        Mouse(514, 5, 6);
        EXPECT_EQ(Frame(c), (Events{{100 + c, 0}, {200 + c, 0}, {300 + c, 0}})) << "class " << c;
    }
}

TEST_F(InputTest, RepeatAfter500ThenEvery20) {
    Start();
    Define(1, 1, 0, I::KEYBOARD_A, 0);
    ASSERT_EQ(mInput->SetEventRepeatable(1, 500, 20), 1);
    EXPECT_EQ(mInput->SetEventRepeatable(2, 500, 20), 0);  // undefined
    struct Step {
        int key;  // 1 press, 0 release, -1 nothing
        uint32_t advanceMs;
        Events want;
    };
    // The limits are strict: 1 + 300 + 199 = 500 stays silent and one more millisecond reports.
    // After that a gap of 20 is silent and 21 reports. The value flips between 0 and 0x80 each
    // time, so a held key looks like one pressed again and again.
    const Step steps[] = {
        {1, 0, {{1, 0x80}}},  // the press frame starts the count at 1
        {-1, 300, {}},         {-1, 199, {}},        {-1, 1, {{1, 0}}},  // 501 > 500
        {-1, 20, {}},          {-1, 1, {{1, 0x80}}}, {-1, 21, {{1, 0}}},
        {-1, 21, {{1, 0x80}}}, {0, 5, {{1, 0}}},  // the release resets the cycle
        {1, 5, {{1, 0x80}}},   {-1, 499, {}},        {-1, 1, {{1, 0}}},
    };
    int i = 0;
    for (const Step& s : steps) {
        if (s.key >= 0)
            Key(SDL_SCANCODE_A, s.key == 1);
        EXPECT_EQ(Frame(0, s.advanceMs), s.want) << "step " << i;
        ++i;
    }
    // Restarting the cycle while held reports the release again after 500.
    mInput->ClearEventRepeat(1);
    // The 100 ms of this frame do not count, as it only restarts the cycle at 1. Then 1 + 499 =
    // 500 is still silent, and the last millisecond makes 501.
    EXPECT_TRUE(Frame(0, 100).empty());
    EXPECT_TRUE(Frame(0, 499).empty());
    EXPECT_EQ(Frame(0, 1), (Events{{1, 0}}));
}

TEST_F(InputTest, CoolDownIgnoresDeviceRecordsButNotMouseMessages) {
    Start();
    Define(1, 1, 0, I::KEYBOARD_A, 0);
    Define(2, 1, 1, I::MOUSE_BUTTON0, 0);
    mInput->CoolDownEvent(1, 100);
    mInput->CoolDownEvent(2, 100);
    struct Step {
        int key;
        uint32_t advanceMs;
        Events want;
    };
    // Ignored records are lost, not postponed: the press in the third step never appears, and the
    // last step reports a release whose press was not seen.
    const Step steps[] = {
        {1, 0, {}},   // 100 left
        {0, 60, {}},  // 40 left
        {1, 40, {}},  // still 40 while dispatching; then over
        {0, 1, {{1, 0}}},
    };
    for (const Step& s : steps) {
        Key(SDL_SCANCODE_A, s.key == 1);
        EXPECT_EQ(Frame(0, s.advanceMs), s.want);
    }
    // The 100 ms set at the start have run out in the steps above (60 + 40), so event 2 is cooled
    // down afresh to show that a mouse message still gets through.
    mInput->CoolDownEvent(2, 100);
    Mouse(513, 1, 1);
    EXPECT_EQ(Frame(0), (Events{{2, 1}}));
    mInput->CoolDownEvent(1, 50);
    mInput->CoolDownEvent(1, 0);  // taken off again
    Key(SDL_SCANCODE_A, true);
    EXPECT_EQ(Frame(0), (Events{{1, 0x80}}));
    Key(SDL_SCANCODE_A, false);
}

TEST_F(InputTest, AxisBoundAsButtonReportsThresholdCrossings) {
    Start(1);
    Define(1, 1, 2, I::JOYSTICK_RXAXIS, 0);
    // The axis is reduced to -1, 0 or 1, and only a change of that state is reported. After 9000
    // the value 20000 is still 1 and stays silent, the jump to -9000 goes to -1 without a 0 in
    // between, and -3000 falls back to 0.
    const struct {
        Sint16 x;
        Events want;
    } steps[] = {
        {0, {}}, {5000, {}}, {9000, {{1, 1}}}, {20000, {}}, {-9000, {{1, -1}}}, {-3000, {{1, 0}}}, {0, {}},
    };
    for (const auto& s : steps) {
        mPads[0]->SetAxis(SDL_CONTROLLER_AXIS_RIGHTX, s.x);
        EXPECT_EQ(Frame(0), s.want) << s.x;
    }
}

// No event is defined here, so whatever a frame returns comes from the pad shortcuts alone.
TEST_F(InputTest, PadShortcutsPerClass) {
    Start(1);
    struct Case {
        std::vector<SDL_GameControllerButton> buttons;
        int inputClass;
        Events want;
    };
    // A and B in class 0 fill different slots and both report. B and Y in class 2 share a slot, so
    // only the event of Y, the higher button, is left.
    const Case cases[] = {
        {{SDL_CONTROLLER_BUTTON_A}, 0, {{39, 1}}},
        {{SDL_CONTROLLER_BUTTON_A}, 1, {{217, 1}}},
        {{SDL_CONTROLLER_BUTTON_A}, 3, {{39, 1}}},
        {{SDL_CONTROLLER_BUTTON_A}, 4, {}},
        {{SDL_CONTROLLER_BUTTON_A}, 5, {{16, 1}}},
        {{SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_B}, 0, {{39, 1}, {40, 1}}},  // T3 before T2
        {{SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_Y}, 2, {{42, 1}}},           // later records win
        {{SDL_CONTROLLER_BUTTON_START}, 1, {{253, 1}}},
        {{SDL_CONTROLLER_BUTTON_LEFTSTICK}, 0, {{242, 1}}},
        {{SDL_CONTROLLER_BUTTON_DPAD_UP}, 0, {{49, 1}}},
        {{SDL_CONTROLLER_BUTTON_DPAD_LEFT}, 2, {{47, 1}}},
        {{SDL_CONTROLLER_BUTTON_GUIDE}, 0, {}},
    };
    for (const Case& c : cases) {
        for (SDL_GameControllerButton b : c.buttons)
            mPads[0]->SetButton(b, true);
        EXPECT_EQ(Frame(c.inputClass), c.want) << c.buttons[0] << " class " << c.inputClass;
        for (SDL_GameControllerButton b : c.buttons)
            mPads[0]->SetButton(b, false);
        EXPECT_TRUE(Frame(c.inputClass).empty());  // releases fill no slot
    }
}

TEST_F(InputTest, MouseMessagesAndTheSetMousePosSkip) {
    Start();
    Define(1, 3, 1, I::MOUSE_XAXIS, 0);
    Define(2, 3, 1, I::MOUSE_YAXIS, 0);
    Define(3, 1, 1, I::MOUSE_BUTTON0, 0);
    Define(4, 1, 1, I::MOUSE_BUTTON1, 0);
    Define(5, 0, 1, I::MOUSE_ZAXIS, 0);
    struct Msg {
        UINT message;
        int x, y, wheel;
    };
    struct Case {
        const char* what;
        std::vector<Msg> messages;
        Events want;
    };
    // A move only stores a pending position, so the last one counts. A button or wheel message
    // reports X and Y from its own coordinates ahead of its own event: the move to 7,7 gives way
    // to the press at 8,9, while two button messages give two pairs of positions. Coordinates come
    // back as unsigned words (65535), but the wheel amount keeps its sign (-120).
    const Case cases[] = {
        {"move", {{512, 10, 20, 0}}, {{1, 10}, {2, 20}}},
        {"last move wins", {{512, 1, 2, 0}, {512, 3, 4, 0}}, {{1, 3}, {2, 4}}},
        {"press with a pending move", {{512, 7, 7, 0}, {513, 8, 9, 0}}, {{1, 8}, {2, 9}, {3, 1}}},
        {"double click and right button",
         {{515, 1, 1, 0}, {516, 2, 2, 0}},
         {{1, 1}, {2, 1}, {3, -1}, {1, 2}, {2, 2}, {4, 1}}},
        {"wheel", {{522, 4, 4, -120}}, {{1, 4}, {2, 4}, {5, -120}}},
        {"middle button unbound", {{519, 65535, 3, 0}}, {{1, 65535}, {2, 3}}},
    };
    for (const Case& c : cases) {
        for (const Msg& m : c.messages)
            EXPECT_EQ(Mouse(m.message, m.x, m.y, m.wheel), 1) << c.what;
        EXPECT_EQ(Frame(0), c.want) << c.what;
    }
    // BufferEvent returns 0 for a message it does not take.
    EXPECT_EQ(Mouse(521, 0, 0), 0);

    // A warp without keeping the next move skips that move's position.
    Mouse(512, 50, 60);
    EXPECT_EQ(Frame(0), (Events{{1, 50}, {2, 60}}));
    EXPECT_FLOAT_EQ(mInput->PollInput(1, 0), 50.0f);
    mInput->SetMousePos(45, 55, false);
    Mouse(512, 45, 55);
    EXPECT_TRUE(Frame(0).empty());
    Mouse(512, 47, 58);
    EXPECT_EQ(Frame(0), (Events{{1, 47}, {2, 58}}));
    // Events carry absolute positions while polling gives a difference: 47 - 45 = 2 here and 58 -
    // 55 = 3 below.
    EXPECT_FLOAT_EQ(mInput->PollInput(1, 0), 2.0f);  // measured from the warp
    EXPECT_FLOAT_EQ(mInput->PollInput(2, 0), 3.0f);
    // With true as the last argument the very next move is reported.
    mInput->SetMousePos(10, 10, true);
    Mouse(512, 11, 12);
    EXPECT_EQ(Frame(0), (Events{{1, 11}, {2, 12}}));

    // While inactive a pending position is not turned into events.
    mInput->SetActive(0);
    Mouse(512, 1, 1);
    EXPECT_TRUE(Frame(0).empty());
}

TEST_F(InputTest, PadChangesAreTakenAtTheStartOfAFrame) {
    Start(1);
    // The keyboard is device 0 and the mouse device 1, so pads start at device 2 and one pad makes
    // three devices.
    EXPECT_EQ(Internal()->m_nDeviceCount, 3);
    // Events may be bound to pads that are not attached yet; devices 3 to 5 deliver once the pads
    // have been picked up.
    for (int pad = 0; pad < 4; ++pad)
        Define(10 + pad, 1, 2 + pad, I::JOYSTICK_BUTTON3, 4);  // button Y
    for (int i = 0; i < 4; ++i)
        mPads.push_back(std::make_unique<VirtualPad>());
    // The flag makes the next frame look for pads again, and that frame sets it back to 0.
    gResetController_Mac = 1;
    EXPECT_TRUE(Frame(4).empty());
    EXPECT_EQ(gResetController_Mac.load(), 0);
    EXPECT_EQ(Internal()->m_nDeviceCount, 6);  // five pads, four read
    for (auto& pad : mPads)
        pad->SetButton(SDL_CONTROLLER_BUTTON_Y, true);
    EXPECT_EQ(Frame(4), (Events{{10, 1}, {11, 1}, {12, 1}, {13, 1}}));
    EXPECT_EQ(mInput->GetNumberJoysticks(), 1);  // every read sets the raw layer's count
}

TEST_F(InputTest, CaptureKeysAndEventFile) {
    Start();
    Define(1, 1, 0, I::KEYBOARD_A, 0);
    mInput->SetCaptureKeyboardKeys(1);
    Key(SDL_SCANCODE_A, true);
    Key(SDL_SCANCODE_B, true);
    EXPECT_TRUE(Frame(0).empty());  // keys stay for the capture
    EXPECT_EQ(mInput->GetLastCapturedKeyboardKey(), I::KEYBOARD_B);
    mInput->SetCaptureKeyboardKeys(0);
    // The press of A was used up by the capture, so event 1 now reports a release alone.
    Key(SDL_SCANCODE_A, false);
    ASSERT_EQ(Frame(0), (Events{{1, 0}}));

    const std::string path = "NOALIAS:" + mEnvironment.Root().Join("capture.txt");
    {
        // The inner block ends the life of the file object before the text is read back.
        CQelFile file(path.c_str(), 0xFFFF, "w");
        ASSERT_TRUE(file.FileOpened());
        mInput->WriteEventToFile(17, 0, &file);
        mInput->WriteEventToFile(17, 1, &file);  // beyond the last frame's events
        mInput->WriteEventToFile(17, 0, nullptr);
    }
    // Only the first call wrote a line: the 17 passed in, then the event's id 1 and value 0. An
    // index past the last event and a null file write nothing.
    EXPECT_EQ(mEnvironment.Root().ReadFile("capture.txt"), "17 I 1 0\n");
}

}  // namespace
}  // namespace qelinputtest

// A new input layer wants the cursor shown, whatever an earlier one hid.
TEST(InputCursor, ANewInputLayerShowsTheCursorAgain) {
    {
        // The flag is global and outlives this object, which is destroyed with the cursor still
        // hidden.
        CQelInput first;
        first.HideMouse();
        EXPECT_EQ(g_cursorShouldBeVisible, 0);
    }
    CQelInput second;
    EXPECT_EQ(g_cursorShouldBeVisible, 1);
}
