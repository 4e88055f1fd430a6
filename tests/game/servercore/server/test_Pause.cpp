/*
 * Drives the server's pause state, in which bit 1 is time stop and bit 2 is pause, and checks what
 * it does to three timers and two exclusion lists. Time stop freezes the world timer; pause
 * freezes the time-stop timer as well and wins when both bits are set; the pause timer keeps
 * running. Objects on the list of the active kind are given that kind's timer, and others stay on
 * the world timer. Most tests are tables of steps, run on a fresh server for each row, with Frame
 * moving the clock between steps.
 */
#include <string>
#include <vector>

#include "CGameObject.h"
#include "CGameObjectArray.h"
#include "CQVSMessage.h"
#include "CQVSObject.h"
#include "CWorldTimer.h"
#include "ServerFixture.h"

namespace servertest {
namespace {

// 'S' SetPauseState(bits, on), 'T' TogglePauseState(bits), 'F' nothing.
struct PauseStep {
    char op;
    uint8_t bits;
    // Read by 'S' steps alone; 'T' rows carry a 0 that has no effect.
    int on;
};

class PauseTest : public ServerTest {
protected:
    void Apply(const PauseStep& step) {
        if (step.op == 'S') {
            Internal()->SetPauseState(step.bits, step.on);
        } else if (step.op == 'T') {
            Internal()->TogglePauseState(step.bits);
        }
    }
    // World time as milliseconds since day 0.
    static uint64_t Ms(const CWorldTimer* timer) {
        unsigned day = 0;
        unsigned time = 0;
        timer->GetWorldTime(&day, &time);
        // The day is widened to 64 bits before multiplying. With days of 7200000 ms, day 2 and
        // time 500 give 14400500.
        return static_cast<uint64_t>(day) * timer->m_nDayLengthMs + time;
    }
    char TimerName(const CWorldTimer* timer) {
        CServerQelAppInternal* app = Internal();
        // 'p' is the remaining case: a timer that is neither of the first two is reported as the
        // pause timer without a check.
        return timer == app->m_pWorldTimer ? 'w' : timer == app->m_pTimestopTimer ? 't' : 'p';
    }
    // Copies the values from the head on, so comparing with a vector checks the order too.
    static std::vector<uint64_t> Ids(CQelLinkedList<uint64_t>& list) {
        std::vector<uint64_t> ids;
        for (CQelLinkedListNode* pos = list.GetHeadPos(); pos != nullptr; pos = pos->m_pNext) {
            ids.push_back(*list.GetAtPos(pos));
        }
        return ids;
    }
};

// Records the set-pause-state messages sent to the players.
class PauseMessages : public CQVSMessage {
public:
    int SendServerToPlayerModule_SetPauseState(uint8_t bits, int on) override {
        // Turning bit 2 on is noted as "2+", turning it off as "2-".
        sent.push_back(std::to_string(bits) + (on ? "+" : "-"));
        return 1;
    }
    std::vector<std::string> sent;
};

TEST_F(PauseTest, EveryChangeIsSentAndNothingElse) {
    CServerQelAppInternal* app = Internal();
    auto* messages = new PauseMessages();
    delete app->m_pQVSMessage;
    app->m_pQVSMessage = messages;
    // Seven steps give five messages: the second setting of bit 2 and the second clearing of bit 1
    // change nothing and stay silent. The toggles send the new state, "2-" for the bit that was on
    // and "1+" for the one that was off.
    const std::vector<PauseStep> steps = {
        {'S', 2, 1}, {'S', 2, 1}, {'S', 1, 1}, {'T', 2, 0}, {'S', 1, 0}, {'S', 1, 0}, {'T', 1, 0},
    };
    for (const PauseStep& step : steps) {
        Apply(step);
    }
    EXPECT_EQ(messages->sent, (std::vector<std::string>{"2+", "1+", "2-", "1-", "1+"}));
}

// Id 100 is on the pause list, 101 on the time-stop list, 102 on neither.
TEST_F(PauseTest, SequencesFreezeTimersAndPickTheActiveTimer) {
    struct Case {
        const char* name;
        std::vector<PauseStep> steps;
        // The raw bits, so 3 means both kinds are on.
        int state;
        // The one kind in force: 2 whenever the pause bit is set, otherwise 1 for time stop or 0
        // for none.
        int active;
        const char* paused;  // world, time-stop, pause timer: 1 paused
        const char* timers;  // active timer of ids 100, 101, 102
    };
    // In "pause during time stop" the state is 3 and the active kind 2. Id 100 gets the pause
    // timer, while 101, listed for time stop alone, falls back to the world timer: "pww".
    const Case cases[] = {
        {"running", {}, 0, 0, "000", "www"},
        {"time stop", {{'S', 1, 1}}, 1, 1, "100", "wtw"},
        {"pause", {{'S', 2, 1}}, 2, 2, "110", "pww"},
        {"pause again", {{'S', 2, 1}, {'S', 2, 1}}, 2, 2, "110", "pww"},
        {"pause during time stop", {{'S', 1, 1}, {'S', 2, 1}}, 3, 2, "110", "pww"},
        {"pause ends, time stop lasts", {{'S', 1, 1}, {'S', 2, 1}, {'S', 2, 0}}, 1, 1, "100", "wtw"},
        {"time stop ends, pause lasts", {{'S', 2, 1}, {'S', 1, 1}, {'S', 1, 0}}, 2, 2, "110", "pww"},
        {"both end", {{'S', 2, 1}, {'S', 1, 1}, {'S', 1, 0}, {'S', 2, 0}}, 0, 0, "000", "www"},
        {"pause ended", {{'S', 2, 1}, {'S', 2, 0}}, 0, 0, "000", "www"},
        {"time stop ended", {{'S', 1, 1}, {'S', 1, 0}}, 0, 0, "000", "www"},
        {"clear bit cleared", {{'S', 1, 0}}, 0, 0, "000", "www"},
        {"toggle", {{'T', 2, 0}}, 2, 2, "110", "pww"},
        {"toggle twice", {{'T', 2, 0}, {'T', 2, 0}}, 0, 0, "000", "www"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets a new server, so app has to be fetched again after SetUp; the earlier
        // pointer belongs to the destroyed one.
        TearDown();
        SetUp();
        CServerQelAppInternal* app = Internal();
        // The second argument picks the list by bit: 2 for pause, 1 for time stop.
        app->AddToExclusionList(100, 2);
        app->AddToExclusionList(101, 1);
        for (const PauseStep& step : c.steps) {
            Apply(step);
            Frame(10);
        }
        EXPECT_EQ(app->m_nPauseState, c.state);
        EXPECT_EQ(app->GetActivePauseState(), c.active);
        std::string paused;
        for (CWorldTimer* timer : {app->m_pWorldTimer, app->m_pTimestopTimer, app->m_pPauseTimer}) {
            paused += timer->m_bPaused ? '1' : '0';
        }
        EXPECT_EQ(paused, c.paused);
        std::string timers;
        for (uint64_t id : {100, 101, 102}) {
            timers += TimerName(app->GetActiveTimer(id));
            // Objects ask for their timer through this call table, which must agree with the
            // server's own answer.
            EXPECT_EQ(CQVSObject::GetServerCalls().GetActiveTimer(id), app->GetActiveTimer(id));
            // With no kind active the answer is true for all three ids, listed or not. Otherwise
            // it is true just for the id that was given a timer other than the world's.
            EXPECT_EQ(app->IsOnActiveExclusionList(id), c.active == 0 || timers.back() != 'w') << id;
        }
        EXPECT_EQ(timers, c.timers);
        // The invalid id gets the world timer even while a kind is active.
        EXPECT_EQ(app->GetActiveTimer(CGameObject::INVALID_OBJECT_ID), app->m_pWorldTimer);
        CQelLinkedList<uint64_t>* expected = c.active == 2   ? &app->m_lPauseExclusionList
                                             : c.active == 1 ? &app->m_lTimestopExclusionList
                                                             : nullptr;
        EXPECT_EQ(app->GetActiveExclusionList(), expected);
    }
}

// Each step is applied, then one frame of ms runs; the rows give how far
// each timer's world time moved over the whole sequence.
TEST_F(PauseTest, TimersAdvanceOnlyWhileTheirKindRuns) {
    struct TimedStep {
        PauseStep step;
        uint32_t ms;
    };
    struct Case {
        const char* name;
        std::vector<TimedStep> steps;
        uint64_t world, timeStop, pause;
    };
    // Ending a kind takes back the lead it gave. In "pause and resume" the pause timer runs
    // through 2000 ms but ends 1000 ahead, because the first 1000 are dropped on resuming. In
    // "time stop ends inside pause" it falls back level with the frozen world when time stop ends,
    // then runs the last frame: 1000, not 3000.
    const Case cases[] = {
        {"running", {{{'F', 0, 0}, 1000}}, 1000, 1000, 1000},
        {"pause", {{{'S', 2, 1}, 1000}}, 0, 0, 1000},
        {"pause and resume", {{{'S', 2, 1}, 1000}, {{'S', 2, 0}, 1000}}, 1000, 1000, 1000},
        {"time stop", {{{'S', 1, 1}, 1000}}, 0, 1000, 1000},
        {"time stop and resume", {{{'S', 1, 1}, 1000}, {{'S', 1, 0}, 1000}}, 1000, 1000, 1000},
        {"pause ends inside time stop",
         {{{'S', 1, 1}, 1000}, {{'S', 2, 1}, 1000}, {{'S', 2, 0}, 1000}},
         0,
         2000,
         2000},
        {"time stop ends inside pause",
         {{{'S', 2, 1}, 1000}, {{'S', 1, 1}, 1000}, {{'S', 1, 0}, 1000}},
         0,
         0,
         1000},
        {"the world gains no paused time",
         {{{'S', 2, 1}, 1000}, {{'S', 1, 1}, 1000}, {{'S', 1, 0}, 1000}, {{'S', 2, 0}, 1000}},
         1000,
         1000,
         1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        CServerQelAppInternal* app = Internal();
        // One frame of 0 ms runs before the start values are read, so the differences below cover
        // the steps alone.
        Frame(0);
        uint64_t world = Ms(app->m_pWorldTimer);
        uint64_t timeStop = Ms(app->m_pTimestopTimer);
        uint64_t pause = Ms(app->m_pPauseTimer);
        for (const TimedStep& step : c.steps) {
            Apply(step.step);
            Frame(step.ms);
        }
        EXPECT_EQ(Ms(app->m_pWorldTimer) - world, c.world);
        EXPECT_EQ(Ms(app->m_pTimestopTimer) - timeStop, c.timeStop);
        EXPECT_EQ(Ms(app->m_pPauseTimer) - pause, c.pause);
    }
}

TEST_F(PauseTest, EndingAKindLeavesNoElapsedTimeInTheFrame) {
    // Both rounds use the same server, which works because each round ends the kind it began.
    for (uint8_t bits : {1, 2}) {
        SCOPED_TRACE(static_cast<int>(bits));
        CServerQelAppInternal* app = Internal();
        app->SetPauseState(bits, 1);
        // The pause timer has just run through 500 ms. The zero differences below show that ending
        // the kind drops this span, so nothing later in the frame can count it again.
        Frame(500);
        app->SetPauseState(bits, 0);
        for (CWorldTimer* timer : {app->m_pWorldTimer, app->m_pTimestopTimer, app->m_pPauseTimer}) {
            EXPECT_EQ(timer->GetSnapshotTimeDifference(), 0u);
        }
    }
}

TEST_F(PauseTest, ExclusionLists) {
    struct Op {
        char op;  // 'A' add, 'R' remove
        uint64_t id;
        uint8_t bits;
    };
    struct Case {
        const char* name;
        std::vector<Op> ops;
        std::vector<uint64_t> pause, timeStop;
    };
    // With both bits set, adding chooses the pause list but removing chooses the time-stop list.
    // So in "remove from one list" id 5 is on both lists, and removing it with 3 leaves it on the
    // pause list. Adding an id twice neither repeats nor moves it, and bits other than 1 and 2
    // select no list.
    const Case cases[] = {
        {"both bits add to pause, remove from time stop", {{'A', 5, 3}, {'R', 5, 3}}, {5}, {}},
        {"listed once, in order", {{'A', 5, 1}, {'A', 5, 1}, {'A', 6, 1}, {'A', 5, 1}}, {}, {5, 6}},
        {"pause bit", {{'A', 5, 2}, {'A', 6, 3}}, {5, 6}, {}},
        {"neither bit", {{'A', 5, 0}, {'A', 5, 4}}, {}, {}},
        {"remove", {{'A', 5, 2}, {'A', 6, 2}, {'A', 7, 2}, {'R', 6, 2}}, {5, 7}, {}},
        {"remove from one list", {{'A', 5, 2}, {'A', 5, 1}, {'R', 5, 3}}, {5}, {}},
        {"remove absent or without bits", {{'A', 5, 1}, {'R', 6, 1}, {'R', 5, 2}, {'R', 5, 0}}, {}, {5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        CServerQelAppInternal* app = Internal();
        for (const Op& op : c.ops) {
            if (op.op == 'A') {
                app->AddToExclusionList(op.id, op.bits);
            } else {
                app->RemoveFromExclusionList(op.id, op.bits);
            }
        }
        EXPECT_EQ(Ids(app->m_lPauseExclusionList), c.pause);
        EXPECT_EQ(Ids(app->m_lTimestopExclusionList), c.timeStop);
    }
}

struct Reset {
    uint64_t id;
    uint64_t ms;
    bool operator==(const Reset&) const = default;
};
// The hook is a plain function pointer, so its lambda cannot capture the test's local vector and
// reaches it through this global. It must point to a live vector while the hook is installed.
std::vector<Reset>* gResets = nullptr;

// Ending a kind restarts the update clocks of the existing objects on its
// list, in list order, at the world time it froze at.
TEST_F(PauseTest, EndingAKindRestartsItsListedObjectsAtTheWorldTime) {
    std::vector<Reset> resets;
    gResets = &resets;
    auto saved = CServerQelAppInternal::s_pfnResetUpdateTimes;
    CServerQelAppInternal::s_pfnResetUpdateTimes = [](CGameObject* object, uint32_t day, uint32_t time) {
        gResets->push_back({object->m_idSelf, static_cast<uint64_t>(day) * 7200000 + time});
    };
    CServerQelAppInternal* app = Internal();
    // The hook above turns day and time into milliseconds with this fixed day length; any other
    // length would make its values differ from those of Ms.
    ASSERT_EQ(app->m_pWorldTimer->m_nDayLengthMs, 7200000u);
    for (uint64_t id : {200, 201, 202}) {
        app->m_pGameObjectArray->AddObjectAtPos(id, new CGameObject(CGameObject::OBJECT_TYPE_CREATURE, id));
    }
    // 201 comes before 200 so that list order can be told from id order. No object has id 999, and
    // it must be passed over without a reset.
    for (uint64_t id : {201, 999, 200}) {
        app->AddToExclusionList(id, 1);
    }
    app->AddToExclusionList(202, 2);
    struct Case {
        uint8_t bits;
        std::vector<uint64_t> ids;
    };
    // Ending time stop must leave 202 alone, as it is on the pause list, and ending pause must
    // leave 201 and 200 alone.
    const Case cases[] = {{1, {201, 200}}, {2, {202}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.bits));
        resets.clear();
        Frame(700);
        app->SetPauseState(c.bits, 1);
        // Read once the kind has begun. The 1000 ms frame that follows must not move the world
        // timer, and the resets must carry this value.
        uint64_t frozen = Ms(app->m_pWorldTimer);
        Frame(1000);
        app->SetPauseState(c.bits, 0);
        std::vector<Reset> expected;
        for (uint64_t id : c.ids) {
            expected.push_back({id, frozen});
        }
        EXPECT_EQ(resets, expected);
        EXPECT_EQ(Ms(app->m_pWorldTimer), frozen);
    }
    CServerQelAppInternal::s_pfnResetUpdateTimes = saved;
    gResets = nullptr;
}

}  // namespace
}  // namespace servertest
