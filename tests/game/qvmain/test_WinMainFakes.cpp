/*
 * Backs the shell tests with recording doubles. SetUp points the application manager's two factory
 * pointers at functions that make the fakes, whose calls are logged in gClient and gServer; the GL
 * stubs count into gGl in the same way. RunOnGameThread runs a test's body on a second thread
 * while the calling thread serves UI tasks. TearDown deletes the manager and gives the saved
 * factories back.
 */
#include "test_WinMainFakes.h"

#include <atomic>
#include <cstdlib>

#include "CAppManager.h"
#include "OzmGL.h"
#include "OzmGlobals.h"
#include "PVXRuntime.h"
#include "PVXThreadAPI.h"
#include "PVXUITasks.h"
#include "WinDeviceContext.h"
#include "WinMain.h"
#include "WinMsgPump.h"

namespace shelltest {

ClientRecord gClient;
ServerRecord gServer;
GlRecord gGl;

int FakeClient::StartServices(int flags, const CQelString& a, const CQelString& b, const CQelString& c,
                              int d) {
    gClient.calls.push_back("StartServices " + std::to_string(flags) + " '" + a.CStr() + b.CStr() + c.CStr() +
                            "' " + std::to_string(d));
    return gClient.startResult;
}

int FakeClient::MainLoop() {
    ++gClient.mainLoops;
    // Calling an empty std::function would throw, so a test without a hook gets 0 here.
    return gClient.onMainLoop ? gClient.onMainLoop(gClient.mainLoops) : 0;
}

void FakeClient::SetLoadStep(int step, unsigned char share) {
    gClient.calls.push_back("SetLoadStep " + std::to_string(step) + " " + std::to_string(share));
}

void FakeClient::QueryExitProgram() {
    ++gClient.queryExits;
    PostQuitMessage(0);
}

namespace {

struct ThreadBody {
    std::function<void()> body;
    std::atomic<bool> done{false};
};

DWORD RunBody(LPVOID argument) {
    ThreadBody* thread = static_cast<ThreadBody*>(argument);
    thread->body();
    // Set before the wake-up, so that the woken UI loop finds the body finished instead of going
    // round again.
    thread->done = true;
    PVX::Internal::WakeUIThread();
    return 0;
}

CClientQelApp* NewFakeClient() {
    return new FakeClient();
}
CServerQelApp* NewFakeServer() {
    return new FakeServer();
}

}  // namespace

void RunOnGameThread(const std::function<void()>& body) {
    PVX::Internal::SetInitialized(true);
    ThreadBody thread;
    thread.body = body;
    DWORD id = 0;
    HANDLE handle = CreateThread(nullptr, 0, RunBody, &thread, 0, &id);
    // A failure returns from this helper only, with body never run; the caller carries on unless
    // it checks HasFatalFailure.
    ASSERT_NE(handle, nullptr);
    while (!thread.done)
        PVX::Internal::RunUITasks(2);
    // The flag turns true while RunBody still has its wake-up call to make, so the thread's real
    // end is awaited before the handle is closed.
    WaitForSingleObject(handle, INFINITE);
    CloseHandle(handle);
}

void InstallCountingGl() {
    gGl = GlRecord{};
    g_OzmGl = OzmGlApi{};
    g_OzmGl.Clear = [](unsigned) { ++gGl.clears; };
    g_OzmGl.Enable = [](unsigned cap) { gGl.enabled.push_back(cap); };
    g_OzmGl.Disable = [](unsigned) {};
    // Writes one name, 1, whatever count is asked for.
    g_OzmGl.GenProgramsARB = [](int, unsigned* names) { *names = 1; };
    g_OzmGl.BindProgramARB = [](unsigned, unsigned) {};
    g_OzmGl.ProgramStringARB = [](unsigned, unsigned, int, const void*) {};
    g_OzmGl.Begin = [](unsigned) { ++gGl.swapDraws; };
    g_OzmGl.End = [] {};
    g_OzmGl.Color4f = [](float, float, float, float) {};
    g_OzmGl.Vertex3f = [](float, float, float) {};
}

void ShellTest::SetUp() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    // The screen context is made once, here on the main thread: SDL's
    // per-thread error text of its display query would otherwise be left
    // behind by the game threads these tests start.
    ReleaseDC(nullptr, GetDC(nullptr));
    // A fresh record also drops the last test's onMainLoop hook, whose captures may no longer
    // exist.
    gClient = ClientRecord{};
    gServer = ServerRecord{};
    m_pfnSavedClient = CAppManager::s_pfnNewClient;
    m_pfnSavedServer = CAppManager::s_pfnNewServer;
    CAppManager::s_pfnNewClient = NewFakeClient;
    CAppManager::s_pfnNewServer = NewFakeServer;
    g_bExitProgram = 0;
    g_nReInitializing = 0;
    g_bRenderWindowActive = 1;
    displayFPS = 0.0f;
    InstallCountingGl();
}

void ShellTest::TearDown() {
    // Deleting null does nothing, so a test that made no manager may end here too.
    delete g_pAppManager;
    g_pAppManager = nullptr;
    CAppManager::s_pfnNewClient = m_pfnSavedClient;
    CAppManager::s_pfnNewServer = m_pfnSavedServer;
    g_OzmGl = OzmGlApi{};
    g_bExitProgram = 0;
    displayFPS = 0.0f;
    unsetenv("PVX_TEST_FRAMES");
}

}  // namespace shelltest
