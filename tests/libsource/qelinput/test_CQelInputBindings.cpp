/*
 * Checks how events are defined, bound to input classes, scaled, polled and forgotten.
 * CreateNewEvent() gives an id its kind, device and control, and AddEvent() then binds that id to
 * a class; Define() stands for both. Input reaches the events through frames read for one class,
 * or is written straight into a descriptor before PollInput(). Descriptors are handed out as raw
 * pointers, and ScaleEvent() can put a new one in place of the old, so they must be fetched again
 * after it.
 */
#include <cmath>
#include <set>
#include <string>

#include "CQelInputEventDescDetailed.h"
#include "CQelInputeventDesc2ButtonAxis.h"
#include "test_CQelInputFixture.h"

namespace qelinputtest {
namespace {

typedef CQelInput I;

TEST_F(InputTest, ControlTableGivesEachKeyItsOwnCode) {
    Start();
    std::set<int32_t> keys;
    // The set drops repeated codes, so a size of 104 means that many different ones.
    for (int code = I::KEYBOARD_START; code < I::JOYSTICK_START; ++code)
        keys.insert(Internal()->m_aControlTable[code]);
    EXPECT_EQ(keys.size(), 104u);
    EXPECT_EQ(keys.count(0), 0u);
}

TEST_F(InputTest, DefinitionsAndBindingConflicts) {
    Start();
    struct Step {
        const char* what;
        int id, kind, device, control, control2;  // kind -1: bind only
        int inputClass;
        int created, bound;
    };
    const int N = I::CONTROL_NONE;
    // The steps build on each other, so their order matters. A control can serve only one event
    // per class: event 2 on key A is defined but refused in class 0, where event 1 has the key,
    // and accepted in class 1. An axis claims both its keys, while the same button on another pad
    // doesn't collide.
    const Step steps[] = {
        {"key A", 1, 1, 0, I::KEYBOARD_A, N, 0, 1, 1},
        {"same event again", 1, -1, 0, 0, N, 0, 0, 0},
        {"redefined id", 1, 0, 0, I::KEYBOARD_B, N, 0, 0, 0},
        {"other event on key A", 2, 1, 0, I::KEYBOARD_A, N, 0, 1, 0},
        {"key A in another class", 2, -1, 0, 0, N, 1, 0, 1},
        {"pad 1 button 2", 3, 1, 2, I::JOYSTICK_BUTTON2, N, 0, 1, 1},
        {"pad 2 button 2", 4, 1, 3, I::JOYSTICK_BUTTON2, N, 0, 1, 1},
        {"axis whose second key is A", 5, 4, 0, I::KEYBOARD_D, I::KEYBOARD_A, 0, 1, 0},
        {"axis on D and E", 6, 4, 0, I::KEYBOARD_D, I::KEYBOARD_E, 0, 1, 1},
        {"key E, used by the axis", 7, 1, 0, I::KEYBOARD_E, N, 0, 1, 0},
        {"no device", 8, 1, -1, I::KEYBOARD_A, N, 0, 1, 1},
        {"device 6", 9, 1, 6, I::KEYBOARD_A, N, 0, 0, 0},
        {"class 6", 10, 1, 0, I::KEYBOARD_F, N, 6, 1, 0},
        {"class -1", 10, -1, 0, 0, N, -1, 0, 0},
        {"undefined id", 500, -1, 0, 0, N, 0, 0, 0},
        {"negative id", -3, 1, 0, I::KEYBOARD_G, N, 0, 0, 0},
        {"id far beyond the table", 1000, 1, 0, I::KEYBOARD_H, N, 0, 1, 1},
    };
    for (const Step& s : steps) {
        if (s.kind >= 0) {
            EXPECT_EQ(mInput->CreateNewEvent(s.id, s.kind, s.device, s.control, s.control2), s.created)
                << s.what;
        }
        // Runs after a refused definition too: redefining id 1 leaves the old event in place, and
        // binding it fails because it is still bound.
        EXPECT_EQ(mInput->AddEvent(s.id, s.inputClass), s.bound) << s.what;
    }
    EXPECT_NE(mInput->GetEvent(1, 0), nullptr);
    EXPECT_EQ(mInput->GetEvent(2, 0), nullptr);
    EXPECT_NE(mInput->GetEvent(2, 1), nullptr);
    EXPECT_EQ(mInput->GetEvent(8, 0), nullptr);  // bound without a device: never in the class
    EXPECT_NE(mInput->GetEvent(8, -1), nullptr);
    EXPECT_TRUE(mInput->EventExists(1000));
    // Defining id 1000 must not make the ids skipped on the way exist.
    EXPECT_FALSE(mInput->EventExists(999));

    // Only the class asked for reports.
    Key(SDL_SCANCODE_A, true);
    EXPECT_EQ(Frame(1), (Events{{2, 0x80}}));
    Key(SDL_SCANCODE_A, false);
    // Class 0 wasn't read while the key went down, yet its event reports the release.
    EXPECT_EQ(Frame(0), (Events{{1, 0}}));
}

TEST_F(InputTest, ScaleEventReplacesThePlainDescriptorInPlace) {
    Start(1);
    Define(1, 0, 2, I::JOYSTICK_XAXIS, 3);
    CQelInputEventDesc* plain = mInput->GetEvent(1, 3);
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->IsDetailed());
    mPads[0]->SetAxis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    EXPECT_TRUE(Frame(3).empty());  // kind 0 takes the value silently
    EXPECT_FLOAT_EQ(mInput->PollInput(1, 3), 32767.0f);

    // A detailed descriptor takes the place of the plain one, with value, control and binding
    // carried over. The pointer in plain no longer belongs to the event.
    EXPECT_EQ(mInput->ScaleEvent(1, 0.5f, 1.0f), 1);
    CQelInputEventDesc* scaled = mInput->GetEvent(1, 3);
    ASSERT_NE(scaled, nullptr);
    EXPECT_TRUE(scaled->IsDetailed());
    EXPECT_EQ(scaled->m_nValue, 32767);
    EXPECT_EQ(scaled->m_nControl, I::JOYSTICK_XAXIS);
    EXPECT_NEAR(mInput->PollInput(1, 3), 0.5f * 65534.0f / 65535.0f, 1e-6);
    EXPECT_EQ(mInput->AddEvent(1, 3), 0);  // still bound there
    mPads[0]->SetAxis(SDL_CONTROLLER_AXIS_LEFTX, 0);
    EXPECT_TRUE(Frame(3).empty());
    EXPECT_FLOAT_EQ(mInput->PollInput(1, 3), 0.0f);

    Define(2, 1, 0, I::KEYBOARD_A, 0);
    EXPECT_EQ(mInput->ScaleEvent(2, 2.0f, 1.0f), 0);   // buttons are not scaled
    EXPECT_EQ(mInput->ScaleEvent(77, 2.0f, 1.0f), 0);  // undefined
}

TEST_F(InputTest, PollInputScalesByControl) {
    Start();
    struct Case {
        const char* what;
        int kind, device, control, control2;
        int32_t value, accumulated, accumulated2;
        float scale, exponent;
        bool scaled;
        float want;
    };
    const int N = I::CONTROL_NONE;
    // Scaled values are brought to the range -1 to 1, raised to the exponent with the sign kept,
    // then multiplied by the scale. A mouse value of -50 is -0.5; with exponent 3 and scale 2 that
    // is 2 * -0.125 = -0.25. Values of the pad's x axis move 32767 away from zero before the
    // division by 65535, so -9000 gives -41767 / 65535, but 0 stays 0.
    const Case cases[] = {
        {"unscaled", 0, 0, I::KEYBOARD_A, N, 0x80, 0, 0, 1, 1, false, 128.0f},
        {"pressed key", 0, 0, I::KEYBOARD_A, N, 0x80, 0, 0, 3, 1, true, 3.0f},
        {"mouse x limited", 0, 1, I::MOUSE_XAXIS, N, 250, 0, 0, 1, 1, true, 1.0f},
        {"mouse y", 0, 1, I::MOUSE_YAXIS, N, -50, 0, 0, 1, 1, true, -0.5f},
        {"pad x full", 0, 2, I::JOYSTICK_XAXIS, N, 32767, 0, 0, 1, 1, true, 65534.0f / 65535.0f},
        {"pad x negative", 0, 2, I::JOYSTICK_XAXIS, N, -9000, 0, 0, 1, 1, true, -41767.0f / 65535.0f},
        {"no useable range", 0, 2, I::JOYSTICK_RXAXIS, N, -5, 0, 0, 1, 1, true, -1.0f},
        {"zero", 0, 2, I::JOYSTICK_XAXIS, N, 0, 0, 0, 1, 1, true, 0.0f},
        {"square keeps the sign", 0, 1, I::MOUSE_XAXIS, N, -50, 0, 0, 1, 2, true, -0.25f},
        {"cube", 0, 1, I::MOUSE_XAXIS, N, -50, 0, 0, 2, 3, true, -0.25f},
        {"fractional exponent of a negative value", 0, 1, I::MOUSE_XAXIS, N, -25, 0, 0, 1, 0.5f, true, -0.5f},
        {"relative: movement since the last poll", 3, 1, I::MOUSE_XAXIS, N, 40, 70, 0, 1, 1, false, 30.0f},
        {"two keys as an axis", 4, 0, I::KEYBOARD_D, I::KEYBOARD_E, 0, 0x80, 0, 1, 1, true, 1.0f},
        {"two keys, second held", 4, 0, I::KEYBOARD_D, I::KEYBOARD_E, 0, 0, 0x80, 2, 1, true, -2.0f},
        {"button", 1, 0, I::KEYBOARD_A, N, 0x80, 0, 0, 1, 1, false, 0.0f},
    };
    int id = 1;
    for (const Case& c : cases) {
        Define(id, c.kind, c.device, c.control, 0, c.control2);
        if (c.scaled) {
            ASSERT_EQ(mInput->ScaleEvent(id, c.scale, c.exponent), 1) << c.what;
        }
        // Fetched only after ScaleEvent(), which may have replaced the descriptor. The values are
        // then written directly, without a device.
        CQelInputEventDesc* desc = mInput->GetEvent(id, 0);
        desc->m_nValue = c.value;
        if (desc->IsDetailed())
            static_cast<CQelInputEventDescDetailed*>(desc)->m_nAccumulated = c.accumulated;
        if (desc->Is2Button())
            static_cast<CQelInputeventDesc2ButtonAxis*>(desc)->m_nAccumulated2 = c.accumulated2;
        const float got = mInput->PollInput(id, 0);
        // pow() of a negative base with a fractional exponent is NaN, so the sign has to be set
        // aside first: -25 becomes 0.25, its root 0.5 and the result -0.5.
        EXPECT_FALSE(std::isnan(got)) << c.what;
        EXPECT_NEAR(got, c.want, 1e-5) << c.what;
        // Polling a relative event uses up its movement: 70 - 40 = 30 the first time, then 0 until
        // more is accumulated.
        if (c.kind == 3) {
            EXPECT_EQ(mInput->PollInput(id, 0), 0.0f) << c.what;
        }
        EXPECT_EQ(mInput->PollInput(id, 1), 0.0f) << c.what;  // not bound there
        // Releases the controls in class 0, as the next case may bind the same one.
        mInput->ClearAllInputEventDescriptions();
        ++id;
    }
}

TEST_F(InputTest, InvalidClassWarnsAndReportsNothing) {
    Start();
    Define(1, 1, 0, I::KEYBOARD_A, 0);
    for (int inputClass : {6, -2}) {
        // With the key down there is something to report, so an empty frame is due to the class
        // alone.
        Key(SDL_SCANCODE_A, true);
        EXPECT_TRUE(Frame(inputClass).empty()) << inputClass;
        Key(SDL_SCANCODE_A, false);
    }
    const std::string logged = ReadAllFilesBelow(mEnvironment.Root().Path());
    EXPECT_NE(logged.find("CQelInputInternal::GetEvents() Invalid InputClass parameter"), std::string::npos);
}

TEST_F(InputTest, ForgottenDescriptorsStayValidUntilTheNextFrame) {
    Start(1);
    Define(1, 3, 1, I::MOUSE_XAXIS, 0);
    Define(2, 1, 5, I::JOYSTICK_BUTTON2, 0);  // a pad that is not read
    Define(3, 0, 1, I::MOUSE_YAXIS, 0);
    Mouse(512, 30, 40);
    int count = 0;
    CQelArrayList<CQelInputEvent> events = mInput->GetEvents(count, 0);
    ASSERT_EQ(count, 2);
    // The frame's events still point at the old descriptors, so neither this call nor the clearing
    // below may free them at once.
    ASSERT_EQ(mInput->ScaleEvent(3, 1.0f, 1.0f), 1);  // replaces the descriptor of events[1]
    EXPECT_FALSE(events[1].m_pDesc->IsDetailed());
    mInput->ClearAllInputEventDescriptions();
    EXPECT_FALSE(mInput->EventExists(1));
    EXPECT_EQ(events[0].m_pDesc->m_nEventId, 1);
    mInput->SetMousePos(10, 10, true);  // writes through the frame's list
    EXPECT_EQ(events[0].m_pDesc->m_nValue, 10);
    // Starts the next frame, after which the pointers in events must not be used any more.
    EXPECT_TRUE(Frame(0).empty());

    // The ids can be defined and bound afresh, on every device.
    Define(1, 1, 0, I::KEYBOARD_A, 0);
    Define(2, 1, 5, I::JOYSTICK_BUTTON2, 0);
    Key(SDL_SCANCODE_A, true);
    EXPECT_EQ(Frame(0), (Events{{1, 0x80}}));
    Key(SDL_SCANCODE_A, false);
}

}  // namespace
}  // namespace qelinputtest
