#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "CAppManager.h"
#include "CClientQelAppInternal.h"
#include "CPlayBackEventNode.h"
#include "CQVCMessage.h"
#include "CWorldTimer.h"
#include "FrameRateCap.h"
#include "GLRender.h"
#include "LoadScreenPacer.h"
#include "OzmFrameTarget.h"
#include "OzmGLEffects.h"
#include "OzmGlobals.h"
#include "PVXPerformanceCounter.h"
#include "PVXThreadAPI.h"
#include "WinMain.h"
#include "WinMainFrameLoop.h"
#include "WinMsgPump.h"
#include "test_WinMainFakes.h"

using namespace shelltest;

namespace {

class FrameLoopTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        g_pAppManager = new CAppManager();
        FrameLoopStart();
    }
};

TEST_F(FrameLoopTest, PendingMessagePreemptsTheFrame) {
    RunOnGameThread([] {
        PostMessage_Core(GetCurrentThreadId(), nullptr, WM_USER, 1, 2, false);
        PostMessage_Core(GetCurrentThreadId(), nullptr, WM_USER, 3, 4, false);
        EXPECT_TRUE(FrameLoopPass(nullptr));
        EXPECT_TRUE(FrameLoopPass(nullptr));
        EXPECT_EQ(gClient.mainLoops, 0);
        EXPECT_EQ(gGl.clears, 0);
        EXPECT_TRUE(FrameLoopPass(nullptr));
        EXPECT_EQ(gClient.mainLoops, 1);
    });
}

TEST_F(FrameLoopTest, QuitStopsBeforeTheNextClientLoop) {
    gClient.onMainLoop = [](int frame) {
        if (frame == 3)
            PostQuitMessage(0);
        return 0;
    };
    WPARAM code = 99;
    RunOnGameThread([&code] { code = RunFrameLoop(); });
    EXPECT_EQ(gClient.mainLoops, 3);
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(g_bExitProgram, 0) << "a quit message ends the loop without the exit flag";
}

TEST_F(FrameLoopTest, ClientOrServerAskingToExitEndsTheLoop) {
    gClient.onMainLoop = [](int frame) { return frame == 4 ? 1 : 0; };
    g_pAppManager->CreateServer(0);
    RunOnGameThread([] { RunFrameLoop(); });
    EXPECT_EQ(gClient.mainLoops, 4);
    EXPECT_EQ(gServer.mainLoops, 4);
    EXPECT_EQ(g_bExitProgram, 1);
}

TEST_F(FrameLoopTest, AfterDestroyServerOnlyTheClientLoopRuns) {
    g_pAppManager->CreateServer(0);
    RunOnGameThread([] {
        FrameLoopPass(nullptr);
        g_pAppManager->DestroyServer();
        FrameLoopPass(nullptr);
    });
    EXPECT_EQ(gClient.mainLoops, 2);
    EXPECT_EQ(gServer.mainLoops, 1);
}

TEST_F(FrameLoopTest, NoClearOrSwapWhileAMoviePlays) {
    struct Case {
        int moviePlaying;
        int reInitializing;
        int clears;
        int swaps;
    };
    const Case cases[] = {{0, 0, 1, 1}, {1, 0, 0, 0}, {0, 1, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "movie " << c.moviePlaying << " reinit " << c.reInitializing);
        InstallCountingGl();
        gClient.moviePlaying = c.moviePlaying;
        // Without a renderer device a pending re-initialisation stays pending.
        g_nReInitializing = c.reInitializing;
        RunOnGameThread([] { FrameLoopPass(nullptr); });
        EXPECT_EQ(gGl.clears, c.clears);
        EXPECT_EQ(gGl.swapDraws, c.swaps);
        g_nReInitializing = 0;
    }
}

// A counter the test drives: 1 tick per microsecond. Sleeping moves it on
// by the time asked plus a little oversleep; every read while spinning by 10
// microseconds.
uint64_t gNow = 0;
uint64_t gSpunSinceSleep = 0;
uint64_t gMaxSpin = 0;
uint64_t ReadCounter() {
    gNow += 10;
    gSpunSinceSleep += 10;
    if (gSpunSinceSleep > gMaxSpin)
        gMaxSpin = gSpunSinceSleep;
    return gNow;
}
void FakeSleep(uint32_t microseconds) {
    gNow += static_cast<uint64_t>(microseconds) + 80;
    gSpunSinceSleep = 0;
}

// No GL context is current here, so swaps never wait: with v-sync asked
// for the loop holds to the display's refresh rate; movie capture's rate
// goes first; without v-sync the loop runs free.
TEST_F(FrameLoopTest, WhereSwapsDoNotWaitTheLoopHoldsToTheRefreshRate) {
    const bool savedVSync = GLRender::cm_bVSync;
    GLRender::cm_bVSync = true;
    const float refresh = FrameLoopRate();
    EXPECT_GE(refresh, 2.0f);
    EXPECT_LE(refresh, 1000.0f);
    displayFPS = 25.0f;
    EXPECT_EQ(FrameLoopRate(), 25.0f);
    GLRender::cm_bVSync = false;
    EXPECT_EQ(FrameLoopRate(), 25.0f);
    displayFPS = 0.0f;
    EXPECT_EQ(FrameLoopRate(), 0.0f);

    // Two passes with v-sync asked for take at least one period.
    GLRender::cm_bVSync = true;
    PVX::SetPerformanceCounterSource(ReadCounter, 1000000);
    FrameRateCap::s_pfnSleepMicroseconds = FakeSleep;
    gNow = 5000000;
    uint64_t first = 0;
    RunOnGameThread([&first] {
        FrameLoopPass(nullptr);
        first = gNow;
        FrameLoopPass(nullptr);
    });
    EXPECT_GE(gNow - first, static_cast<uint64_t>(1000000.0f / refresh));
    FrameRateCap::s_pfnSleepMicroseconds = FrameRateCap::SleepMicroseconds;
    PVX::SetPerformanceCounterSource(nullptr, 0);
    GLRender::cm_bVSync = savedVSync;
}

TEST(FrameRateCapTest, ThirtyFramesPerSecondHoldsEachFrameAtLeastOnePeriod) {
    PVX::SetPerformanceCounterSource(ReadCounter, 1000000);
    FrameRateCap::s_pfnSleepMicroseconds = FakeSleep;
    FrameRateCap cap;
    gNow = 5000000;
    cap.Wait(30.0f);
    uint64_t previous = gNow;
    // Frame work in microseconds, shorter and longer than the period.
    const uint64_t work[] = {0, 1000, 16000, 33000, 33400, 50000, 2000, 0};
    for (uint64_t w : work) {
        SCOPED_TRACE(w);
        gNow += w;
        gSpunSinceSleep = 0;
        gMaxSpin = 0;
        cap.Wait(30.0f);
        const uint64_t frame = gNow - previous;
        EXPECT_GE(frame, 33334u);
        if (w < 33000) {
            EXPECT_LE(frame, 33334u + 200u) << "a sleep's own lateness only";
            EXPECT_LE(gMaxSpin, 10u) << "the counter is read once after each sleep, never spun on";
        }
        previous = gNow;
    }
    cap.Wait(0.0f);
    EXPECT_EQ(gNow, previous + 0) << "no cap reads no clock";
    FrameRateCap::s_pfnSleepMicroseconds = FrameRateCap::SleepMicroseconds;
    PVX::SetPerformanceCounterSource(nullptr, 0);
}

// On the real clock the cap's waits cost the thread almost no processor
// time: it sleeps through them rather than spinning on the counter.
TEST(FrameRateCapTest, OnTheRealClockTheWaitIsSleptNotSpun) {
    const auto threadSeconds = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
    };
    const auto wallSeconds = [] {
        timespec t{};
        clock_gettime(CLOCK_MONOTONIC, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
    };
    FrameRateCap cap;
    cap.Wait(100.0f);
    const double cpu = threadSeconds(), wall = wallSeconds();
    for (int frame = 0; frame < 30; ++frame)
        cap.Wait(100.0f);
    const double waited = wallSeconds() - wall, used = threadSeconds() - cpu;
    EXPECT_GE(waited, 0.29);
    // A spun wait uses about all of it; a slept one a little for each of its
    // 30 wake-ups, more on a loaded machine (up to 2 % seen under a load of
    // 20): a tenth tells the two apart with room to spare.
    EXPECT_LT(used, 0.1 * waited) << used << " s of processor time in " << waited << " s of waiting";
}

class FrameRecordingMessage : public CQVCMessage {
public:
    int HandleServerToPlayerMessage(uint32_t, uint8_t* frame, uint32_t size) override {
        frames.emplace_back(reinterpret_cast<char*>(frame), size);
        return 1;
    }
    std::vector<std::string> frames;
};

// A load draws the screen and runs the server between the client's
// frames, taking in the frames the server sent meanwhile. During playback
// the recorded frames whose time has come are taken there instead, as the
// capture wrote them there; a later one waits.
TEST_F(FrameLoopTest, TheScreenDrawnDuringALoadTakesTheRecordedFramesInPlayback) {
    CClientQelAppInternal* client = g_pAppManager->m_pClient->m_pcInternal;
    auto* message = new FrameRecordingMessage();
    client->m_pQVCMessage = message;
    client->m_pWorldTimer = new CWorldTimer();
    client->m_pWorldTimer->m_nSnapshotTime = 100000;
    ASSERT_EQ(ReadCaptureEvents(reinterpret_cast<const uint8_t*>("50 M 0 0 2 P1\n99 M 0 0 2 P2\n150 M 0 0 2 P3\n"),
                                43, client->m_lPlayBackEvents),
              1);
    client->m_bCaptureEventPlayBack = 1;
    RunOnGameThread([] { UpdateScreen(1.0f / 30.0f, 1, 0); });
    EXPECT_EQ(message->frames, (std::vector<std::string>{"P1", "P2"}));
    EXPECT_EQ(client->m_lPlayBackEvents.Count(), 1);
    ClearPlayBackEventList(client->m_lPlayBackEvents);
    client->m_bCaptureEventPlayBack = 0;
    client->m_pQVCMessage = nullptr;
    delete message;
    delete client->m_pWorldTimer;
    client->m_pWorldTimer = nullptr;
}

// Effect-table stand-ins enough for the frame's target: every name is 7,
// every framebuffer complete; the framebuffer bound for drawing is kept.
unsigned gDrawFramebuffer = 0;

void InstallTargetGl() {
    OzmGlEffectsApi& gl = g_OzmGlEffects;
    gl = OzmGlEffectsApi{};
    gl.GetIntegerv = [](unsigned, int* values) { *values = 0; };
    gl.GenTextures = [](int, unsigned* names) { *names = 7; };
    gl.DeleteTextures = [](int, const unsigned*) {};
    gl.BindTexture = [](unsigned, unsigned) {};
    gl.TexImage2D = [](unsigned, int, int, int, int, int, unsigned, unsigned, const void*) {};
    gl.GenFramebuffers = [](int, unsigned* names) { *names = 7; };
    gl.DeleteFramebuffers = [](int, const unsigned*) {};
    gl.BindFramebuffer = [](unsigned target, unsigned name) {
        if (target != 0x8CA8)  // GL_READ_FRAMEBUFFER
            gDrawFramebuffer = name;
    };
    gl.FramebufferTexture2D = [](unsigned, unsigned, unsigned, unsigned, int) {};
    gl.CheckFramebufferStatus = [](unsigned) { return 0x8CD5u; };  // GL_FRAMEBUFFER_COMPLETE
    gl.BindRenderbuffer = [](unsigned, unsigned) {};
    gl.GenRenderbuffers = [](int, unsigned* names) { *names = 7; };
    gl.DeleteRenderbuffers = [](int, const unsigned*) {};
    gl.RenderbufferStorage = [](unsigned, unsigned, int, int) {};
    gl.FramebufferRenderbuffer = [](unsigned, unsigned, unsigned, unsigned) {};
    gl.BlitFramebuffer = [](int, int, int, int, int, int, int, int, unsigned, unsigned) {};
}

// A server step that draws the load screen inside a frame of the loop
// ends that screen with a swap of its own; the rest of the frame draws
// into the frame's target again, not into the window behind the swap.
TEST_F(FrameLoopTest, AfterALoadScreenDrawnInsideAFrameTheFrameDrawsIntoItsTargetAgain) {
    InstallTargetGl();
    const float gamma = g_fGammaExponent;
    const unsigned width = g_nScreenWidth, height = g_nScreenHeight;
    g_fGammaExponent = 0.8f;
    g_nScreenWidth = 64;
    g_nScreenHeight = 48;
    static unsigned boundAfter = 99;
    static bool activeAfter = false;
    gClient.onMainLoop = [](int) {
        UpdateScreen(1.0f / 30.0f, 0, 0);
        boundAfter = gDrawFramebuffer;
        activeAfter = OzmFrameTarget::Active();
        return 0;
    };
    RunOnGameThread([] { FrameLoopPass(nullptr); });
    EXPECT_EQ(gGl.swapDraws, 2) << "the load screen's swap and the frame's";
    EXPECT_EQ(boundAfter, 7u);
    EXPECT_TRUE(activeAfter);
    EXPECT_EQ(gDrawFramebuffer, 0u) << "the frame's own swap ends with the window bound";
    gClient.onMainLoop = nullptr;
    OzmFrameTarget::Forget();
    g_OzmGlEffects = OzmGlEffectsApi{};
    g_fGammaExponent = gamma;
    g_nScreenWidth = width;
    g_nScreenHeight = height;
}

// The screen drawn during a load: the load screen is drawn again once
// twice its last draw's time has passed since that draw ended; the first
// draw, and any screen other than the load screen, are drawn every time.
TEST(LoadScreenPacerTest, TheLoadScreenWaitsTwiceItsLastDrawTime) {
    const struct {
        bool drawnBefore;
        uint32_t start, end;  // the last draw
        bool shown;
        uint32_t now;
        bool due;
    } cases[] = {
        {false, 0, 0, true, 5, true},             // nothing drawn yet
        {true, 100, 150, true, 150, false},       // right after a 50 ms draw
        {true, 100, 150, true, 249, false},       // a millisecond short of 100
        {true, 100, 150, true, 250, true},        // 100 ms after its end
        {true, 100, 150, false, 151, true},       // another screen
        {true, 100, 100, true, 100, true},        // a draw that took no time
        {true, 0xFFFFFFF0u, 10, true, 62, true},  // the clock wrapped: a 26 ms draw
        {true, 0xFFFFFFF0u, 10, true, 40, false},
    };
    for (const auto& c : cases) {
        LoadScreenPacer pacer;
        if (c.drawnBefore)
            pacer.Drawn(c.start, c.end);
        EXPECT_EQ(pacer.Due(c.shown, c.now), c.due) << c.start << " " << c.end << " " << c.now;
        pacer.Reset();
        EXPECT_TRUE(pacer.Due(c.shown, c.now)) << "after a reset";
    }
}

}  // namespace
