#pragma once
// Doubles for the client and server applications, a game thread that owns a
// message queue, and GL entry points that count calls, for the shell tests.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CClientQelApp.h"
#include "CServerQelApp.h"
#include "TempDir.h"

namespace shelltest {

struct ClientRecord {
    std::vector<std::string> calls;
    int mainLoops = 0;
    int queryExits = 0;
    int moviePlaying = 0;
    int startResult = 0;
    int inputActive = -1;
    // Runs inside MainLoop with the frame number (1, 2, ...); its result is
    // MainLoop's.
    std::function<int(int)> onMainLoop;
};
extern ClientRecord gClient;

class FakeClient : public CClientQelApp {
public:
    int StartServices(int, const CQelString&, const CQelString&, const CQelString&, int) override;
    void Initialize() override { gClient.calls.push_back("Initialize"); }
    void Uninitialize() override { gClient.calls.push_back("Uninitialize"); }
    void StopServices() override { gClient.calls.push_back("StopServices"); }
    int MainLoop() override;
    void SetInputActive(int active, int) override { gClient.inputActive = active; }
    void SetLoadStep(int step, unsigned char share) override;
    void BeginIntro() override { gClient.calls.push_back("BeginIntro"); }
    void DisplayMainMenu(int first) override {
        gClient.calls.push_back("DisplayMainMenu " + std::to_string(first));
    }
    int IsMoviePlaying() override { return gClient.moviePlaying; }
    void QueryExitProgram() override;
};

struct ServerRecord {
    int live = 0;
    int created = 0;
    int mainLoops = 0;
    int initializeResult = 1;
};
extern ServerRecord gServer;

class FakeServer : public CServerQelApp {
public:
    FakeServer() { ++gServer.live, ++gServer.created; }
    ~FakeServer() override { --gServer.live; }
    int Initialize() override { return gServer.initializeResult; }
    int MainLoop() override {
        ++gServer.mainLoops;
        return 0;
    }
};

// Runs body on a thread made by CreateThread (so it owns a message queue)
// while this thread serves UI tasks; returns when body has returned.
void RunOnGameThread(const std::function<void()>& body);

// Calls of the GL entry points since Install.
struct GlRecord {
    int clears = 0;
    int swapDraws = 0;  // the points drawn after each swap
    std::vector<unsigned> enabled;
};
extern GlRecord gGl;
void InstallCountingGl();

// An isolated environment with the doubles installed and an application
// manager whose client is a FakeClient; the shell's globals are reset on
// both ends.
class ShellTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    qeltest::IsolatedEnvironment m_env;
    CClientQelApp* (*m_pfnSavedClient)() = nullptr;
    CServerQelApp* (*m_pfnSavedServer)() = nullptr;
};

}  // namespace shelltest
