/*
 * Tests how raw input becomes game actions, from the filtering of one frame's events to the
 * movement values of the player control. Time comes from a counter that the tests advance by hand,
 * so waits and frame lengths are exact. Keyboard tests send a key, advance the clock and then read
 * a frame, either through GetEvents or through the client's ProcessInput. The filter and mouse
 * axis tests skip the keyboard and pass event ids and values straight in.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "C2DA.h"
#include "CGuiInGame.h"
#include "CQVParty.h"
#include "CQVPlayerControl.h"
#include "CQVRules.h"
#include "CQelInput.h"
#include "CTwoDimArrays.h"
#include "InputWorld.h"
#include "PVXPerformanceCounter.h"
#include "TwoDAWriter.h"

namespace inputtest {
namespace {

// The test clock in microseconds. It is a static because the counter source below is a lambda
// without captures.
uint64_t s_nNowUs = 0;

class InputEventsTest : public InputTest {
protected:
    // The base SetUp runs first, then the counter is replaced. The second argument is the
    // counter's ticks per second, so one tick is a microsecond and every test starts at 5 seconds.
    void SetUp() override {
        InputTest::SetUp();
        s_nNowUs = 5000000;
        PVX::SetPerformanceCounterSource([] { return s_nNowUs; }, 1000000);
    }
    // Advance(0.5) adds 500000 ticks. Nothing else moves the clock during a test, so two frames
    // without an Advance between them see the same time.
    static void Advance(double seconds) { s_nNowUs += static_cast<uint64_t>(seconds * 1000000.0); }
    // The ids of a frame's events of the class, in order.
    static std::vector<int> Frame(int inputClass) {
        int count = 0;
        CQelArrayList<CQelInputEvent> events = g_pQelInput->GetEvents(count, inputClass);
        std::vector<int> ids;
        for (int i = 0; i < events.m_nCount; ++i)
            ids.push_back(events[i].m_pDesc->m_nEventId);
        return ids;
    }
};

// Events of the ids and values, over descriptions the test keeps.
class EventList {
public:
    // Each description is allocated on its own, so the pointer stored in an event stays valid when
    // m_descs grows.
    EventList(std::initializer_list<std::pair<int, int>> events) {
        for (const auto& e : events) {
            m_descs.push_back(std::make_unique<CQelInputEventDesc>(e.first, 1, 2, 0));
            CQelInputEvent event;
            event.m_nValue = e.second;
            event.m_pDesc = m_descs.back().get();
            m_list.Add(event);
        }
    }
    // The filter edits m_list in place, dropping and moving entries. What is left is copied out as
    // id and value pairs to compare both content and order.
    std::vector<std::pair<int, int>> Filtered() {
        CClientQelAppInternal::FilterInputEvents(m_list);
        std::vector<std::pair<int, int>> out;
        for (int i = 0; i < m_list.m_nCount; ++i)
            out.push_back({m_list[i].m_pDesc->m_nEventId, m_list[i].m_nValue});
        return out;
    }

private:
    // Owns what the events point to. It is declared before m_list and is therefore destroyed after
    // it.
    std::vector<std::unique_ptr<CQelInputEventDesc>> m_descs;
    CQelArrayList<CQelInputEvent> m_list;
};

using Pairs = std::vector<std::pair<int, int>>;

TEST_F(InputEventsTest, PadButtonsPassOncePerFrameAndDPadVerticalFollowsHorizontal) {
    // Of two pad buttons only the first passes; releases always stay.
    EXPECT_EQ(EventList({{1, 1}, {10, 1}, {11, 0}, {2, 1}}).Filtered(), (Pairs{{1, 1}, {11, 0}}));
    // The release of 11 does not use up the frame's one press, so 53 still passes and 54 is
    // dropped. Event 200 is not held to that limit and stays, although it follows 53.
    EXPECT_EQ(EventList({{11, 0}, {53, 1}, {200, 1}, {54, 1}}).Filtered(),
              (Pairs{{11, 0}, {53, 1}, {200, 1}}));
    // D-pad up before left is handled left first; up behind the last of
    // left and right; a released left does not move it.
    EXPECT_EQ(EventList({{49, 1}, {47, 1}}).Filtered(), (Pairs{{47, 1}, {49, 1}}));
    // 50 moves past 65 as well, because it has to land behind 48, the later of the two horizontal
    // presses. The other events keep their order.
    EXPECT_EQ(EventList({{50, 1}, {47, 1}, {65, 3}, {48, 1}}).Filtered(),
              (Pairs{{47, 1}, {65, 3}, {48, 1}, {50, 1}}));
    EXPECT_EQ(EventList({{49, 1}, {47, 0}}).Filtered(), (Pairs{{49, 1}, {47, 0}}));
}

// The vertical axis is flipped and then clamped: on the 600 pixel screen a value of 300 gives 599
// - 300 = 299, and 700 would give -101 and ends at 0. The horizontal value is used as it is and
// clamped to 0 to 799.
TEST_F(InputEventsTest, MouseAxesKeepThePositionInsideTheWindow) {
    CClientQelAppInternal* c = Client();
    const struct {
        int id, value, result, x, y;
    } cases[] = {
        {66, 0, 1, 0, 599},     {66, 600, 1, 0, 0},     {66, 700, 1, 0, 0},  {66, 300, 1, 0, 299},
        {65, 799, 1, 799, 299}, {65, 900, 1, 799, 299}, {65, -5, 1, 0, 299}, {65, 0, 0, 0, 299},
    };
    // The rows build on each other, since one client keeps the position. The rows for 65 expect y
    // to be 299 because the last row for 66 left it there.
    for (const auto& e : cases) {
        SCOPED_TRACE(std::to_string(e.id) + " " + std::to_string(e.value));
        EXPECT_EQ(c->HandleInputEvent(e.id, e.value), e.result);
        EXPECT_EQ(c->m_nMouseX, e.x);
        EXPECT_EQ(c->m_nMouseY, e.y);
    }
}

TEST_F(InputEventsTest, QuickLoadWithinASecondOfAQuickSaveIsIgnored) {
    ASSERT_EQ(g_pQelInput->CreateNewEvent(263, 1, CQelInput::INPUTDEVICE_KEYBOARD, CQelInput::KEYBOARD_F9,
                                          CQelInput::CONTROL_NONE),
              1);
    // Puts the event in class 0, the class that Frame(0) reads below.
    ASSERT_EQ(g_pQelInput->AddEvent(263, 0), 1);
    // A press of the key reaches the game: one frame down, one up.
    auto pressed = [](double after) {
        Key(SDL_SCANCODE_F9, true);
        Advance(after);
        // The ids are taken while the key is down. The second frame after the release uses up the
        // key-up, so the next call starts from a released key.
        const std::vector<int> ids = Frame(0);
        Key(SDL_SCANCODE_F9, false);
        Advance(0.02);
        Frame(0);
        return std::find(ids.begin(), ids.end(), 263) != ids.end();
    };
    Frame(0);
    EXPECT_TRUE(pressed(0.02));
    // Event 218 is the quick save, handed over directly without a key. It starts the second in
    // which 263 is held back.
    Client()->HandleInputEvent(218, 1);
    EXPECT_FALSE(pressed(0.5));
    // By the next press 0.5 + 0.02 + 0.6 + 0.02 = 1.14 seconds have passed since the save, so it
    // gets through.
    Advance(0.6);
    Frame(0);
    EXPECT_TRUE(pressed(0.02));
}

TEST_F(InputEventsTest, MiniGameClassWithoutAMiniGameReturnsToTheClassBefore) {
    CGuiInGame* gui = Client()->m_pInGameGui;
    Client()->SetInputClass(2, 1);
    EXPECT_EQ(gui->GetQVGuiStatus(), 3);
    // Cleared by hand, so that finding it at 1 afterwards proves the refused change to class 1 set
    // up class 2 again and did not merely leave it alone.
    gui->m_bInGameScreen = 0;
    Client()->SetInputClass(1, 1);
    EXPECT_EQ(Client()->GetInputClass(), 2);
    EXPECT_EQ(gui->m_bInGameScreen, 1);
    Client()->SetInputClass(0, 1);
    EXPECT_EQ(gui->GetQVGuiStatus(), 1);
    EXPECT_EQ(gui->m_bInGameScreen, 0);
}

// The production key map: W and S the forward axis, A and D the side axis,
// scaled to one.
std::string MovementKeyMap() {
    // Rows ending in A and B are the two halves of one axis event, while Action268 is a single
    // event without scaling. Four asterisks mark an empty cell.
    qeltest::TwoDATable t;
    t.columns = {"Language0", "ICPC", "EventType", "Scale", "ScaleMag", "ScaleExp"};
    t.rowLabels = {"Action280A", "Action280B", "Action281A", "Action281B", "Action268"};
    t.cells = {{"73", "1", "0", "1", "1.0", "1.0"},
               {"69", "1", "0", "1", "1.0", "1.0"},
               {"51", "1", "0", "1", "1.0", "1.0"},
               {"54", "1", "0", "1", "1.0", "1.0"},
               {"24", "1", "1", "0", "****", "****"}};
    return qeltest::WriteTwoDAText(t);
}

TEST_F(InputEventsTest, KeysDriveThePlayerControlRelativeToTheCamera) {
    const std::string keymap = MovementKeyMap();
    CTwoDimArrays* arrays = g_pRules->m_p2DArrays;
    delete arrays->m_pKeymapTable;
    arrays->m_pKeymapTable = new C2DA();
    arrays->m_pKeymapTable->Load2DArrayFromMemory(keymap.data(), static_cast<uint32_t>(keymap.size()));
    // Builds the events from the table, so it has to run after the table has been replaced.
    Client()->SetEventDescriptions();
    CQVCCreature* leader = MakeLeader();
    Client()->SetPlayerCreature(leader->m_idSelf);
    CQVPlayerControlCamRelative* control = Client()->m_pPlayerControl;
    ASSERT_NE(control, nullptr);
    control->SetEnabled(1);
    const struct {
        SDL_Scancode key;
        float upDown, leftRight;
    } cases[] = {
        {SDL_SCANCODE_W, -1.0f, 0.0f},
        {SDL_SCANCODE_S, 1.0f, 0.0f},
        {SDL_SCANCODE_A, 0.0f, -1.0f},
        {SDL_SCANCODE_D, 0.0f, 1.0f},
    };
    // Every pass also releases its key and processes a second frame, so the movement flag is back
    // at 0 before the next key is tried.
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.key));
        Key(c.key, true);
        Advance(0.033);
        Client()->ProcessInput(0.033f);
        EXPECT_FLOAT_EQ(control->GetUpDown(), c.upDown);
        EXPECT_FLOAT_EQ(control->GetLeftRight(), c.leftRight);
        EXPECT_EQ(Client()->GetPlayerMovementInput(), 1);
        Key(c.key, false);
        Advance(0.033);
        Client()->ProcessInput(0.033f);
        EXPECT_EQ(Client()->GetPlayerMovementInput(), 0);
    }
    // Both mouse buttons walk forward; the walk key halves the pace.
    g_bMouseCameraRotateToggle = true;
    g_bLeftMouseDown = 1;
    Key(SDL_SCANCODE_LSHIFT, true);
    Advance(0.033);
    Client()->ProcessInput(0.033f);
    EXPECT_FLOAT_EQ(control->GetUpDown(), -1.0f);
    EXPECT_EQ(control->GetPlayerWalking(), 1);
    Key(SDL_SCANCODE_LSHIFT, false);
    // Outside play the control is not in charge.
    g_bMouseCameraRotateToggle = false;
    g_bLeftMouseDown = 0;
    Key(SDL_SCANCODE_W, true);
    // Written directly instead of through SetInputClass, so only the class changes. W is held
    // down, yet no movement may be reported.
    Client()->m_nInputClass = 2;
    Advance(0.033);
    Client()->ProcessInput(0.033f);
    EXPECT_EQ(Client()->GetPlayerMovementInput(), 0);
    Key(SDL_SCANCODE_W, false);
}

}  // namespace
}  // namespace inputtest
