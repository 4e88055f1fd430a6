/*
 * Drives the server one simulated frame at a time and checks what each frame did, mostly through
 * the ordered list of call strings in gRecord. Load tests arm the shared stats block with ArmLoad,
 * and the frames that follow advance that load step by step until it finishes or an error code
 * stops it. Other tests queue or hand over network frames and check who receives them, or let a
 * shutdown countdown run out. The record keeps growing across frames, so a test that wants a fresh
 * view assigns an empty Record first.
 */
#include "CGameObjectArray.h"
#include "CQVSPlayer.h"
#include "CServerAIMaster.h"
#include "ServerFixture.h"

namespace servertest {
namespace {

using Calls = std::vector<std::string>;

class ServerFrameTest : public ServerTest {
protected:
    // A running module already in the table, as after a finished load.
    void InstallRunningModule() {
        // A fatal assertion in a helper returns only from the helper, so after a failure here the
        // calling test would go on without a running module.
        CServerQelAppInternal* internal = Internal();
        uint64_t id = 0;
        ASSERT_EQ(internal->m_pGameObjectArray->AddInternalObject(id, new FakeModule("m", 0), 0),
                  CGameObjectArray::SUCCESS);
        // AddInternalObject picks the id and writes it back through its first argument, so the
        // module id can only be set after the call.
        internal->m_oidModule = id;
        internal->m_nServerMode = CServerQelAppInternal::SERVER_MODE_RUNNING;
    }
    void ArmLoad(int kind) {
        // Starting from a blank block drops the error code, progress and finished flag of an
        // earlier load, which matters where one test arms several loads in a row.
        stats = CQVReentrantServerStats{};
        stats.m_bActive = 1;
        stats.m_nKind = kind;
        stats.m_sModuleName = "end_m01aa";
    }
    Calls StepsOnly() const {
        Calls steps;
        for (const std::string& call : gRecord.calls) {
            // rfind with position 0 matches only at the start of the string, so it works as a
            // prefix test. Names such as "end stall 1 0" are left out, while "area 0" and "start
            // end_m01aa" pass.
            if (call.rfind("start", 0) == 0 || call.rfind("area", 0) == 0 || call == "finish") {
                steps.push_back(call);
            }
        }
        return steps;
    }
};

TEST_F(ServerFrameTest, HarnessStartsRunsAndDestroysTheServer) {
    for (int i = 0; i < 10; ++i) {
        Frame(16);
    }
    // One status call per frame: ten frames, ten records.
    EXPECT_EQ(gRecord.Count("net status"), 10);
    DestroyServer();
    EXPECT_EQ(CServerQelAppInternal::s_pInternal, nullptr);
}

TEST_F(ServerFrameTest, StallFramesTakeNoFramesAndRunNoAIPass) {
    InstallRunningModule();
    net->infos[1].m_bPlayer = 1;
    net->frames.push_back({1, "p-move"});
    ArmLoad(CQVReentrantServerStats::KIND_MODULE_LOAD);
    stats.m_nTotal = 2;  // a load under way, its module already made
    Frame(16);
    EXPECT_EQ(gRecord.Count("player 1 p-move"), 0);
    EXPECT_EQ(gRecord.Count("module update"), 0) << "no AI pass in a stall frame";
    EXPECT_EQ(net->frames.size(), 1u) << "the frame waits in the receive area";

    // Clearing the active flag is enough to end the stall. The frame queued before it was not
    // lost: the next server frame delivers it and runs the module update.
    stats.m_bActive = 0;
    Frame(16);
    EXPECT_EQ(gRecord.Count("player 1 p-move"), 1);
    EXPECT_EQ(gRecord.Count("module update"), 1);
}

TEST_F(ServerFrameTest, StagedLoadStartsThenOneAreaPerFrameThenFinishes) {
    FakeModule::areas = 2;
    ArmLoad(CQVReentrantServerStats::KIND_MODULE_LOAD);
    // Each row is the whole history up to that frame, since the record is not cleared in between.
    // Two areas need four frames: start, area 0, area 1, finish. The fifth row equals the fourth,
    // which shows that a finished load does nothing more.
    const Calls expected[] = {{"start end_m01aa"},
                              {"start end_m01aa", "area 0"},
                              {"start end_m01aa", "area 0", "area 1"},
                              {"start end_m01aa", "area 0", "area 1", "finish"},
                              {"start end_m01aa", "area 0", "area 1", "finish"}};
    for (const Calls& steps : expected) {
        Frame(16);
        EXPECT_EQ(StepsOnly(), steps);
    }
    EXPECT_EQ(stats.m_bFinished, 1);
    EXPECT_EQ(server->GetServerMode(), CServerQelAppInternal::SERVER_MODE_LOADED);
    // The last number in the record is the error code, so 0 stands for a load that succeeded, and
    // the stall ends exactly once.
    EXPECT_EQ(gRecord.Count("end stall 1 0"), 1);
    EXPECT_NE(server->GetModule(), nullptr);
}

TEST_F(ServerFrameTest, AModuleThatCannotBeCopiedStopsWithError5) {
    FakeModule::areas = 1;
    ArmLoad(CQVReentrantServerStats::KIND_MODULE_LOAD);
    stats.m_sSourcePath = "MODULES:missing";
    stats.m_sDestinationPath = "GAMEINPROGRESS:missing";
    stats.m_nResourceType = 2011;
    Frame(16);
    // The failure comes before the start step, so no step is recorded at all, yet the stall is
    // still ended and carries the code.
    EXPECT_TRUE(StepsOnly().empty());
    EXPECT_EQ(stats.m_nErrorCode, 5);
    EXPECT_EQ(gRecord.Count("end stall 1 5"), 1);
}

TEST_F(ServerFrameTest, AnErrorCodeStopsTheSteps) {
    struct Case {
        const char* failStep;
        int code;
        int areas;
        Calls steps;
        // Differs from code only in the last row, where no step fails (0) but the server itself
        // stores 1.
        int storedCode;
    };
    const Case cases[] = {
        {"start", 1, 1, {"start end_m01aa"}, 1},
        {"area", 4, 2, {"start end_m01aa", "area 0"}, 4},
        {"finish", 4, 1, {"start end_m01aa", "area 0", "finish"}, 4},
        // A start that leaves no area step is refused instead of starting again.
        {"", 0, 0, {"start end_m01aa"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failStep);
        // The same server is used for all rows, so everything a row leaves in the record and in
        // the failure table is cleared here. Each row also needs the server itself to be ready for
        // a new load after the failure before it.
        gRecord = Record{};
        FakeModule::failAt.clear();
        if (c.code != 0) {
            FakeModule::failAt[c.failStep] = c.code;
        }
        FakeModule::areas = c.areas;
        ArmLoad(CQVReentrantServerStats::KIND_MODULE_LOAD);
        // Six frames are more than any row needs: even the area row, had it not failed, would take
        // four (start, two areas, finish). The spare frames would expose a step that runs again
        // after the error.
        for (int i = 0; i < 6; ++i) {
            Frame(16);
        }
        EXPECT_EQ(StepsOnly(), c.steps);
        EXPECT_EQ(stats.m_nErrorCode, c.storedCode);
        EXPECT_EQ(gRecord.Count("end stall 1 " + std::to_string(c.storedCode)), 1);
        // After any failed load the server is back to having no module and no mode, even when the
        // failure came as late as the finish step.
        EXPECT_EQ(server->GetModule(), nullptr);
        EXPECT_EQ(server->GetServerMode(), CServerQelAppInternal::SERVER_MODE_NONE);
    }
}

// A failed load unloads as a module is unloaded: nothing of the game it
// replaced stays behind, neither a timed event nor a pause.
TEST_F(ServerFrameTest, AFailedLoadLeavesNoEventAndNoPauseBehind) {
    // The first frame starts the load and the second fails in area 0, so the four frames below are
    // enough to reach the unload.
    FakeModule::failAt["area"] = 4;
    FakeModule::areas = 2;
    CServerAIMaster* master = Internal()->m_pServerAIMaster;
    master->AddEventDeltaTime(1, 0, 0x7F000000, 0x7F000000, CServerAIMaster::EVENT_SIGNAL_EVENT, nullptr);
    Internal()->SetPauseState(CServerQelAppInternal::PAUSE_PAUSE, 1);
    // Proves that the event really is queued, without which the count of 0 at the end would say
    // nothing.
    ASSERT_EQ(master->m_lEventQueue.Count(), 1);
    ArmLoad(CQVReentrantServerStats::KIND_MODULE_LOAD);
    for (int i = 0; i < 4; ++i) {
        Frame(16);
    }
    ASSERT_EQ(stats.m_nErrorCode, 4);
    EXPECT_EQ(master->m_lEventQueue.Count(), 0);
    EXPECT_EQ(Internal()->m_nPauseState, 0);
}

TEST_F(ServerFrameTest, FramesAreRoutedByDirectionAndConnectionKind) {
    struct Case {
        const char* frame;
        int player;
        int admin;
        int flag;
        const char* handled;  // "" for dropped
        int result;
    };
    // The first letter names the direction and must fit the connection: "p" reaches only a player
    // and "s" only an administrator. It is case-sensitive, so "P" is dropped even for a connection
    // that is both. A dropped frame still returns 1; only the nonzero flag gives 0, and then
    // nothing is handled either.
    const Case cases[] = {
        {"p-frame", 1, 0, 0, "player 7 p-frame", 1},
        {"p-frame", 0, 1, 0, "", 1},
        {"s-frame", 0, 1, 0, "admin 7 s-frame", 1},
        {"s-frame", 1, 0, 0, "", 1},
        {"P-frame", 1, 1, 0, "", 1},
        {"p-frame", 1, 1, 1, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.frame) + " " + std::to_string(c.player) + std::to_string(c.admin));
        gRecord = Record{};
        net->infos[7].m_bPlayer = c.player;
        net->infos[7].m_bSysAdmin = c.admin;
        // HandleMessage takes a non-const buffer, so the literal is copied into a string. The
        // length 8 is the seven characters plus the terminator.
        std::string text = c.frame;
        EXPECT_EQ(server->HandleMessage(7, reinterpret_cast<uint8_t*>(text.data()), 8, c.flag), c.result);
        Calls expected;
        if (*c.handled != 0) {
            expected.push_back(c.handled);
        }
        EXPECT_EQ(gRecord.calls, expected);
    }
    gRecord = Record{};
    EXPECT_EQ(server->HandleMessage(99, reinterpret_cast<uint8_t*>(const_cast<char*>("p-x")), 4, 0), 1);
    EXPECT_TRUE(gRecord.calls.empty()) << "an unknown connection's frame is dropped";
}

TEST_F(ServerFrameTest, ShutdownNoticesGoOutOnceAt60AndOnceAt30Seconds) {
    Internal()->m_lPlayerList.AddTail(new CQVSPlayer(3));
    server->Shutdown(1, 0);
    EXPECT_EQ(gRecord.calls, Calls{"notice 3 180"});
    gRecord = Record{};
    for (int second = 0; second < 179; ++second) {
        Frame(1000);
    }
    // 179 frames of one second and this half second make 179.5 s, just short of the announced 180.
    Frame(500);
    EXPECT_EQ(gRecord.Count("notice 3 59"), 1);
    EXPECT_EQ(gRecord.Count("notice 3 29"), 1);
    int notices = 0;
    for (const std::string& call : gRecord.calls) {
        notices += call.rfind("notice", 0) == 0;
    }
    // Many frames pass with less than 60 or 30 seconds left, so a total of two shows that each
    // threshold is reported once and that no other moment sends a notice.
    EXPECT_EQ(notices, 2);
    EXPECT_EQ(destroyRequests, 0);
    Frame(1000);  // the wait elapses: Shutdown(0, 0), one more second
    Frame(1000);
    EXPECT_EQ(destroyRequests, 0);
    Frame(100);
    EXPECT_EQ(destroyRequests, 1);
    // The pointer is null once the server is destroyed, so nothing may be called through it from
    // here on.
    EXPECT_EQ(server, nullptr);
}

TEST_F(ServerFrameTest, AnImmediateShutdownDestroysTheServerAboutTwoSecondsLater) {
    Internal()->m_lPlayerList.AddTail(new CQVSPlayer(3));
    server->Shutdown(0, 1);
    int ms = 0;
    // The 5000 ms limit ends the loop if the server is never destroyed; the checks below then fail
    // instead of the test hanging.
    while (server != nullptr && ms < 5000) {
        Frame(10);
        ms += 10;
    }
    EXPECT_EQ(destroyRequests, 1);
    EXPECT_GE(ms, 2000);
    // The upper bound leaves room for three 10 ms frames past the two seconds.
    EXPECT_LE(ms, 2030);
    EXPECT_EQ(gRecord.Count("notice 3 0"), 0) << "an immediate shutdown sends no notice";
}

}  // namespace
}  // namespace servertest
