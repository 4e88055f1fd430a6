// The demo module as the player meets it, on the display when there is one
// (Xvfb, Mesa's software renderer) and headless otherwise:
// - the load from the client's new game to the first frame that shows the
//   area, beside reading the module's bytes from its file;
// - one frame of the demo area at 800 x 600 through the game's device,
//   beside the clear and swap of the same SDL window alone, in the same run.
#include <benchmark/benchmark.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_opengl.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "CAppManager.h"
#include "CClientQelApp.h"
#include "CNetLayer.h"
#include "CQVSPlayer.h"
#include "CQelBase.h"
#include "CServerQelApp.h"
#include "CServerQelAppInternal.h"
#include "GLRender.h"
#include "MacWGL.h"
#include "NewGameFixture.h"
#include "OzmBackEnd.h"
#include "OzmGL.h"
#include "OzmGlobals.h"
#include "../PairTimer.h"
#include "PVXPathCase.h"
#include "TempDir.h"
#include "WinDeviceContext.h"
#include "WinMain.h"
#include "WinMainFrameLoop.h"
#include "WorkingFolder.h"

namespace {

// The game on a fresh demo-data folder, its client started; one per
// process.
struct Game {
    Game() {
        if (std::getenv("DISPLAY") == nullptr) {
            setenv("SDL_VIDEODRIVER", "dummy", 1);
        }
        folder = env.Root().Join("gamedata");
        const std::string command = std::string(QEL_DEMODATA_PROGRAM) + " '" + folder + "' >/dev/null";
        ok = std::system(command.c_str()) == 0 && cwd.Enter(folder);
        if (!ok) {
            return;
        }
        PVXPathCase::Clear();
        g_pQelBase = new CQelBase();
        g_pQelBase->LoadAliases("qvMirel2.ini");
        FrameLoopStart();
        g_pAppManager = new CAppManager();
        client = g_pAppManager->m_pClient;
        ok = client->StartServices(0, "", "", "", 0) == 0;
        client->Initialize();
        started = true;
        // The title menu's frames come before any new game: the render
        // window and the renderer's own start are behind the player then,
        // and are no part of the load.
        Frame();
    }
    ~Game() {
        if (started) {
            g_pAppManager->DestroyServer();
            client->Uninitialize();
            client->StopServices();
        }
        delete g_pAppManager;
        g_pAppManager = nullptr;
        delete g_pQelBase;
        g_pQelBase = nullptr;
        if (ok) {
            cwd.Leave();
        }
        PVXPathCase::Clear();
    }
    CServerQelAppInternal* Server() {
        return g_pAppManager->m_pServer != nullptr ? g_pAppManager->m_pServer->m_pcInternal : nullptr;
    }
    // One frame of the game's own loop (the passes that only take a window
    // message come first); the first one makes the render window.
    void Frame() {
        const unsigned long before = FrameLoopFrameCount();
        for (int pass = 0; pass < 100 && FrameLoopFrameCount() == before; ++pass) {
            FrameLoopPass(nullptr);
        }
    }
    bool Shown() { return client->GetPlayerCreature() != nullptr && client->GetLoadScreenVisible() == 0; }
    // The new game up to the first frame that shows the area: the client
    // runs the module and logs in by itself.
    bool NewGame() {
        if (!ok || client->StartNewGame(CQelString("demo")) != 1) {
            return false;
        }
        // The player's own update goes out at most five times a second.
        for (int i = 0; i < 400 && !Shown(); ++i) {
            usleep(5000);
            Frame();
        }
        Frame();
        return Shown();
    }

    qeltest::IsolatedEnvironment env;
    qeltest::WorkingFolder cwd;
    std::string folder;
    CClientQelApp* client = nullptr;
    bool ok = false;
    bool started = false;
    bool shown = false;
};

// Made on first use; closed before the program's own statics go.
Game* s_pGame = nullptr;

Game& TheGame() {
    if (s_pGame == nullptr) {
        s_pGame = new Game();
    }
    return *s_pGame;
}

// One load per process: a second new game in the same client is no road
// the game takes yet.
void BM_DemoLoadToFirstFrame(benchmark::State& state) {
    Game& game = TheGame();
    qelbench::PairTimer timer;
    for (auto _ : state) {
        bool shown = false;
        const double seconds = timer.Ours([&] { shown = game.NewGame(); });
        if (!shown) {
            state.SkipWithError("the demo area did not show");
            return;
        }
        game.shown = true;
        state.SetIterationTime(seconds);
        timer.Baseline([&] {
            std::ifstream in(game.folder + "/modules/demo.mod", std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            benchmark::DoNotOptimize(bytes.data());
        });
    }
    timer.Report(state);
}
BENCHMARK(BM_DemoLoadToFirstFrame)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_DemoAreaFrame(benchmark::State& state) {
    if (std::getenv("DISPLAY") == nullptr) {
        state.SkipWithError("no display");
        return;
    }
    Game& game = TheGame();
    if (!game.shown && !game.NewGame()) {
        state.SkipWithError("the demo area did not show");
        return;
    }
    game.shown = true;
    auto finish = reinterpret_cast<void(APIENTRY*)()>(wglGetProcAddress("glFinish"));
    if (finish == nullptr) {
        state.SkipWithError("no GL");
        return;
    }
    qelbench::PairTimer timer;
    for (auto _ : state) {
        const double seconds = timer.Ours([&] {
            game.Frame();
            finish();
        });
        state.SetIterationTime(seconds);
        // The same SDL window bare: its clear and swap alone.
        timer.Baseline([&] {
            OzmGlClear(kOzmGlColorBufferBit | kOzmGlDepthBufferBit | kOzmGlStencilBufferBit);
            HDC dc = GetDC(g_hRenderWnd);
            GLRender::SwapBuffers(dc);
            ReleaseDC(g_hRenderWnd, dc);
            finish();
        });
    }
    timer.Report(state);
}
BENCHMARK(BM_DemoAreaFrame)->UseManualTime()->MinTime(1.0)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete s_pGame;
    return 0;
}
