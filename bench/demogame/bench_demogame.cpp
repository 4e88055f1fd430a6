// The demo module as the player meets it, on the display when there is one
// (Xvfb, Mesa's software renderer) and headless otherwise:
// - the load from the title menu's new game to the first frame that shows
//   the area, beside reading the module's bytes from its file;
// - one frame of the demo area at 800 x 600 through the game's device, each
//   drawn, beside the bare clear and swap of the same SDL window, in the
//   same run;
//   the window has the input focus, as a player's does, the brightness
//   setting's gamma pass runs before each swap (counter gamma, its
//   exponent), and the frame is timed without the frame loop's wait for
//   the display's rate (the frame's own work, which the wait would pad to
//   a sixtieth of a second whenever it is shorter);
// - the title menu's frame, still, beside the same bare frame, before the
//   load (counter skipped: the share of frames that drew what the window
//   showed and were skipped), and the same with every frame drawn;
// - per pass of the title menu's and the area's frames (a row each, then
//   the whole frame and the bare frame): draw calls, state changes, binds,
//   programs built, uploads, primitives, fragments shaded and samples
//   written, the pass's time beside the bare frame's (ratio) and its
//   fragments over the window's pixels (overdraw);
// - the same area with the player standing, the game running, timed and
//   its processor share measured as the title menu's;
// - the same area paused by the player (counter paused, and skipped as
//   for the title menu);
// - the player's inventory open over the area (timed as the paused area);
// - the paused area with shadows on, as the player ticks them in the
//   graphics options, timed as the paused area (counter
//   held_texture_draws: draws into textures a probe held back, a frame),
//   and per pass; the area's own rows have the options' defaults, which
//   turn shadows on for a card the device table does not list (the
//   software renderer among them);
// - per pass, the area with shadows off in the options, beside the rows
//   with them on;
// - the paused area with shadows on and the player's creature moved into
//   the first room's shadow light, the raider under it in view (counter
//   shadowed: the share of the window the shadows darken), timed as the
//   paused area, and per pass;
// - for the title menu, the paused area and the open inventory, the
//   process's processor time over the wall time for two seconds of frames
//   as the game runs them (after a second to settle), with
//   the still frame's skip (cpu_share) and without (cpu_share_drawn);
// - the area's frame drawn off the window beside the same frame drawn
//   straight into it;
// - the process's peak resident memory after each (counter peak_MB).
#include <benchmark/benchmark.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_opengl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "CAppManager.h"
#include "CClientOptions.h"
#include "CClientQelApp.h"
#include "CNetLayer.h"
#include "CClientQelAppInternal.h"
#include "CClientShellServices.h"
#include "CGuiInGame.h"
#include "COzmCamera.h"
#include "CQVCCreature.h"
#include "CQVCModule.h"
#include "CQVGuiClassSelection.h"
#include "CQVGuiMainMenu.h"
#include "CQVGuiManager.h"
#include "CQVGuiPanel.h"
#include "CQVSArea.h"
#include "CQVSCreature.h"
#include "CQVSPlayer.h"
#include "CQelBase.h"
#include "CServerQelApp.h"
#include "CServerQelAppInternal.h"
#include "GLRender.h"
#include "GraphicsSettings.h"
#include "OzmFrameTarget.h"
#include "HWND_Mac.h"
#include "MacWGL.h"
#include "NewGameFixture.h"
#include "OzmBackEnd.h"
#include "OzmGL.h"
#include "OzmGlobals.h"
#include "OzmStillFrame.h"
#include "../PairTimer.h"
#include "GlPassCounter.h"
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
        std::string command = QEL_DEMODATA_PROGRAM;
        command.append(" '").append(folder).append("' >/dev/null");
        ok = std::system(command.c_str()) == 0 && cwd.Enter(folder);
        if (!ok) {
            return;
        }
        PVXPathCase::Clear();
        // As the production start: the options' defaults (shadows among
        // them) follow the display's quality level.
        GraphicsSettings::Initialize();
        CClientOptions::s_nGpuQualityLevel = GraphicsSettings::GetQualityLevel();
        g_pQelBase = new CQelBase();
        g_pQelBase->LoadAliases("qvMirel2.ini");
        FrameLoopStart();
        g_pAppManager = new CAppManager();
        client = g_pAppManager->m_pClient;
        ok = client->StartServices(0, "", "", "", 0) == 0;
        client->Initialize();
        started = true;
        // As the production start: the device first, so that the legal
        // screen is drawn (and the renderer warms up while it stands),
        // then the title menu, shown before any new game (the render
        // window, the renderer's own start and the legal screen are behind
        // the player then, and are no part of the load). With
        // QEL_BENCH_NO_WARM_UP set the renderer does not warm up: the
        // load's figures without it, for a run beside one with it.
        if (std::getenv("QEL_BENCH_NO_WARM_UP") != nullptr)
            g_cClientShellServices.WarmUpRenderer = nullptr;
        ReInitOzmaraIfAsked();
        client->BeginIntro();
        client->DisplayMainMenu(1);
        for (int i = 0; i < 400 && (!TitleMenuShown() || !TitleMenu()->IsReady()); ++i)
            Frame();
        ok = ok && TitleMenuShown() && TitleMenu()->IsReady();
        Focus();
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
    // The window shown in front with the input focus, as the desktop gives
    // it to a player's game (a bare X server sends no such events).
    void Focus() {
        SDL_Window* window = g_hRenderWnd != nullptr ? g_hRenderWnd->GetSDLWindow() : nullptr;
        if (window == nullptr) {
            return;
        }
        for (Uint8 kind : {SDL_WINDOWEVENT_SHOWN, SDL_WINDOWEVENT_ENTER, SDL_WINDOWEVENT_FOCUS_GAINED}) {
            SDL_Event event{};
            event.type = SDL_WINDOWEVENT;
            event.window.windowID = SDL_GetWindowID(window);
            event.window.event = kind;
            SDL_PushEvent(&event);
        }
        Frame();
    }
    CQVGuiMainMenu* TitleMenu() {
        return dynamic_cast<CQVGuiMainMenu*>(client->m_pcInternal->m_pMainMenuPanel);
    }
    // The class selection once the title menu's New Game has shown it.
    CQVGuiClassSelection* ClassSelection() {
        CQVGuiManager* gui = client->GetQVGuiManager();
        for (int i = 0; gui != nullptr && i < gui->GetPanelCount(); ++i) {
            auto* panel = dynamic_cast<CQVGuiClassSelection*>(gui->GetPanel(i));
            if (panel != nullptr && panel->GetFlag(CQVGuiPanel::kVisible))
                return panel;
        }
        return nullptr;
    }
    // The title menu's panel is the last visible one.
    bool TitleMenuShown() {
        CQVGuiManager* gui = client->GetQVGuiManager();
        if (gui == nullptr || gui->GetTopModalPanel() != nullptr)
            return false;
        std::string top;
        for (int i = 0; i < gui->GetPanelCount(); ++i) {
            CQVGuiPanel* panel = gui->GetPanel(i);
            if (panel != nullptr && panel->GetFlag(CQVGuiPanel::kVisible) &&
                !panel->GetFlag(CQVGuiPanel::kDeletePending))
                top = panel->GetLayoutName();
        }
        return top == "mainmenu8x6_p";
    }
    bool Shown() { return client->GetPlayerCreature() != nullptr && client->GetLoadScreenVisible() == 0; }
    // The area as the player plays it: the fade-in over and the tutorial's
    // box, the first modal panel, closed (by its key, as the player does).
    bool WaitForPlay() {
        CClientQelAppInternal* internal = client->m_pcInternal;
        CGuiInGame* gui = internal->m_pInGameGui;
        if (gui == nullptr)
            return false;
        for (int i = 0; i < 600 && (!internal->m_pGuiManager->IsModalStackEmpty() || gui->IsGlobalFading() ||
                                    gui->IsGlobalFadeObscuring());
             ++i) {
            if (internal->m_pGuiManager->GetTopModalPanel() == gui->m_pTutorialWindow)
                gui->m_pTutorialWindow->HandleInputEvent(40, 1);
            Frame();
        }
        return internal->m_pGuiManager->IsModalStackEmpty() != 0 && !gui->IsGlobalFading();
    }
    // From the title menu's New Game to the first frame that shows the
    // area: the class selection comes up, its first candidate plays at once
    // (the character's own choices are the player's time), and the client
    // runs the module and logs in by itself.
    bool NewGame() {
        CQVGuiMainMenu* menu = ok ? TitleMenu() : nullptr;
        if (menu == nullptr) {
            return false;
        }
        menu->OnNewGamePicked(nullptr);
        CQVGuiClassSelection* classes = nullptr;
        for (int i = 0; i < 100 && (classes = ClassSelection()) == nullptr; ++i) {
            Frame();
        }
        if (classes == nullptr || classes->GetCandidate(0) == nullptr) {
            return false;
        }
        classes->SetPickedCandidate(classes->GetCandidate(0));
        if (classes->BeginPlayGame() != 1) {
            return false;
        }
        // The player's own update goes out at most five times a second.
        loadFrames = 0;
        longestLoadFrameMs = 0.0;
        for (int i = 0; i < 400 && !Shown(); ++i) {
            usleep(5000);
            TimedLoadFrame();
        }
        TimedLoadFrame();
        return Shown();
    }
    // A frame of the load, counted, the longest kept: the frames that build
    // the area's shaders stand out from the load screen's own.
    void TimedLoadFrame() {
        const auto start = std::chrono::steady_clock::now();
        Frame();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        ++loadFrames;
        if (ms > longestLoadFrameMs)
            longestLoadFrameMs = ms;
    }

    qeltest::IsolatedEnvironment env;
    qeltest::WorkingFolder cwd;
    std::string folder;
    CClientQelApp* client = nullptr;
    bool ok = false;
    bool started = false;
    bool shown = false;
    bool playing = false;
    int loadFrames = 0;
    double longestLoadFrameMs = 0.0;
};

// The process's peak resident memory in MB.
double PeakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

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
    state.counters["peak_MB"] = PeakMegabytes();
    state.counters["load_frames"] = game.loadFrames;
    state.counters["longest_load_frame_ms"] = game.longestLoadFrameMs;
}

// The same SDL window bare: its clear and the window system's swap alone
// (none of the game's own passes before and after it).
void BareFrame() {
    OzmGlClear(kOzmGlColorBufferBit | kOzmGlDepthBufferBit | kOzmGlStencilBufferBit);
    HDC dc = GetDC(g_hRenderWnd);
    SwapBuffers(dc);
    ReleaseDC(g_hRenderWnd, dc);
}

using GlFinish = void(APIENTRY*)();

GlFinish Finish() {
    return reinterpret_cast<GlFinish>(wglGetProcAddress("glFinish"));
}

// The screen shown now, frame after frame, beside the bare frame; the
// frame loop's wait for the display's rate is left out.
void TimeFrames(benchmark::State& state, Game& game) {
    GlFinish finish = Finish();
    if (finish == nullptr) {
        state.SkipWithError("no GL");
        return;
    }
    const bool vsync = GLRender::cm_bVSync;
    GLRender::cm_bVSync = false;
    FrameLoopWaitUnshown(false);
    const unsigned long skipped = OzmStillFrame::SkippedFrames();
    qelbench::PairTimer timer;
    for (auto _ : state) {
        const double seconds = timer.Ours([&] {
            game.Frame();
            finish();
        });
        state.SetIterationTime(seconds);
        timer.Baseline([&] {
            BareFrame();
            finish();
        });
    }
    FrameLoopWaitUnshown(true);
    GLRender::cm_bVSync = vsync;
    timer.Report(state);
    state.counters["peak_MB"] = PeakMegabytes();
    state.counters["load_frames"] = game.loadFrames;
    state.counters["longest_load_frame_ms"] = game.longestLoadFrameMs;
    state.counters["gamma"] = g_fGammaExponent;
    // Frames that drew what the window showed already and were skipped.
    state.counters["skipped"] = static_cast<double>(OzmStillFrame::SkippedFrames() - skipped) /
                                static_cast<double>(state.iterations() > 0 ? state.iterations() : 1);
}

// The process's processor time over the wall time while the frame loop
// runs the screen shown for a second as the game runs it (its frame cap's
// wait included), with the still frame's skip on, and with it off.
void CpuShares(benchmark::State& state, Game& game) {
    for (bool skip : {true, false}) {
        OzmStillFrame::s_bEnabled = skip;
        // A second to settle first: the loop waits longer between frames
        // once the picture has stayed still for a while.
        const auto settle = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - settle < std::chrono::seconds(1))
            game.Frame();
        rusage before{};
        getrusage(RUSAGE_SELF, &before);
        const auto start = std::chrono::steady_clock::now();
        double wall = 0.0;
        const unsigned long frames = FrameLoopFrameCount();
        const unsigned long skipped = OzmStillFrame::SkippedFrames();
        const unsigned long partial = OzmStillFrame::PartialFrames();
        while (wall < 2.0) {
            game.Frame();
            wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        rusage after{};
        getrusage(RUSAGE_SELF, &after);
        auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
        const double cpu = seconds(after.ru_utime) + seconds(after.ru_stime) - seconds(before.ru_utime) -
                           seconds(before.ru_stime);
        state.counters[skip ? "cpu_share" : "cpu_share_drawn"] = cpu / wall;
        state.counters[skip ? "loop_fps" : "loop_fps_drawn"] = static_cast<double>(FrameLoopFrameCount() - frames) / wall;
        if (skip) {
            state.counters["loop_skipped"] = static_cast<double>(OzmStillFrame::SkippedFrames() - skipped) / wall;
            state.counters["loop_partial"] = static_cast<double>(OzmStillFrame::PartialFrames() - partial) / wall;
        }
    }
    OzmStillFrame::s_bEnabled = true;
}

// The demo area shown (after the load, when no load ran before).
bool AreaShown(benchmark::State& state, Game& game) {
    if (std::getenv("DISPLAY") == nullptr) {
        state.SkipWithError("no display");
        return false;
    }
    if (!game.shown && !game.NewGame()) {
        state.SkipWithError("the demo area did not show");
        return false;
    }
    game.shown = true;
    if (!game.playing && !(game.playing = game.WaitForPlay())) {
        state.SkipWithError("the demo area's fade-in or tutorial did not end");
        return false;
    }
    // A screen or a box left open by an earlier row would be timed in the
    // area's place.
    CClientQelAppInternal* internal = game.client->m_pcInternal;
    CQVGuiPanel* box = internal->m_pGuiManager->GetTopModalPanel();
    if (internal->m_pInGameGui->m_bInGameScreen != 0 || box != nullptr) {
        const std::string what = box != nullptr ? std::string("a box covers the demo area: ") + box->GetLayoutName()
                                                : std::string("a screen covers the demo area");
        state.SkipWithError(what.c_str());
        return false;
    }
    return true;
}

// The title menu, still, before any new game.
bool TitleShown(benchmark::State& state, Game& game) {
    if (std::getenv("DISPLAY") == nullptr) {
        state.SkipWithError("no display");
        return false;
    }
    if (game.shown || !game.ok || !game.TitleMenuShown()) {
        state.SkipWithError("the title menu is not shown");
        return false;
    }
    return true;
}

using ScreenShown = bool (*)(benchmark::State&, Game&);

// Frames of a screen with the still frame's skip as the game has it, and
// their processor share as the game runs them.
void SkippedFrames(benchmark::State& state, ScreenShown shown) {
    Game& game = TheGame();
    if (!shown(state, game))
        return;
    TimeFrames(state, game);
    CpuShares(state, game);
}

// Frames of a screen each drawn whole (the skip off).
void DrawnFrames(benchmark::State& state, ScreenShown shown) {
    Game& game = TheGame();
    if (!shown(state, game))
        return;
    OzmStillFrame::s_bEnabled = false;
    TimeFrames(state, game);
    OzmStillFrame::s_bEnabled = true;
}

// Every frame drawn (the still frame's skip off): nothing in the demo area
// moves while the player stands, and its frames would be skipped.
void BM_DemoAreaFrame(benchmark::State& state) {
    DrawnFrames(state, AreaShown);
}

// The player standing in the area, the game running (not paused), with
// the still frame's skip as the game has it; its processor share as the
// game runs it.
void BM_DemoAreaStandingFrame(benchmark::State& state) {
    SkippedFrames(state, AreaShown);
}

// The player's pause key, pressed and let go over the area.
void PressPause(Game& game) {
    SDL_Window* window = g_hRenderWnd != nullptr ? g_hRenderWnd->GetSDLWindow() : nullptr;
    if (window == nullptr)
        return;
    for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
        SDL_Event event{};
        event.type = type;
        event.key.windowID = SDL_GetWindowID(window);
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.scancode = SDL_SCANCODE_SPACE;
        event.key.keysym.sym = SDLK_SPACE;
        SDL_PushEvent(&event);
        for (int i = 0; i < 3; ++i)
            game.Frame();
    }
}

// The area paused by the player (the pause key), frame after frame, with
// the still frame's skip on or off.
void PausedFrames(benchmark::State& state, bool skip) {
    Game& game = TheGame();
    if (!AreaShown(state, game))
        return;
    PressPause(game);
    for (int i = 0; i < 10; ++i)
        game.Frame();
    CServerQelApp* server = g_pAppManager->m_pServer;
    const int paused = server != nullptr ? server->GetPauseState(2) : 0;
    const bool wasEnabled = OzmStillFrame::s_bEnabled;
    OzmStillFrame::s_bEnabled = skip;
    TimeFrames(state, game);
    OzmStillFrame::s_bEnabled = wasEnabled;
    if (skip)
        CpuShares(state, game);
    state.counters["paused"] = paused;
    PressPause(game);
}

void BM_DemoAreaPausedFrame(benchmark::State& state) {
    PausedFrames(state, true);
}

// The same paused area with every frame drawn: what the skip saves there.
void BM_DemoAreaPausedFrameDrawn(benchmark::State& state) {
    PausedFrames(state, false);
}

// Shadows on or off as the graphics options' Shadows and Soft Shadows
// marks turn them.
void Shadows(Game& game, bool on) {
    CClientOptions* options = game.client->GetClientOptions();
    if (options == nullptr)
        return;
    options->SetShadows(on ? 1 : 0);
    options->SetSoftShadows(on ? 1 : 0);
    for (int i = 0; i < 3; ++i)
        game.Frame();
}

// The paused area with shadows on (the still frame's skip as the game has
// it), then shadows off again.
void BM_DemoAreaPausedShadowsFrame(benchmark::State& state) {
    Game& game = TheGame();
    if (!AreaShown(state, game))
        return;
    Shadows(game, true);
    const unsigned long held = OzmStillFrame::HeldTextureDraws();
    PausedFrames(state, true);
    state.counters["shadows"] = game.client->GetClientOptions()->m_nShadows;
    // Draws into textures (the soft shadows' blur among them) that probes
    // held back, a frame.
    state.counters["held_texture_draws"] = static_cast<double>(OzmStillFrame::HeldTextureDraws() - held) /
                                           static_cast<double>(state.iterations() > 0 ? state.iterations() : 1);
    Shadows(game, false);
}

// The player's creature jumped on the server to a point of the area; the
// client and the follow camera come after it within frames.
bool JumpPlayer(Game& game, const Vector& to) {
    CQVCCreature* player = game.client->GetPlayerCreature();
    CQVSCreature* creature = player != nullptr ? player->GetServerCreature() : nullptr;
    if (creature == nullptr || creature->GetArea() == nullptr)
        return false;
    creature->SetPosition(to, 1, 0, 0);
    creature->UpdateSubareasOnJumpPosition(to, creature->GetArea()->m_idSelf, 1);
    // Until the follow camera has come to rest behind the player.
    CQVCModule* module = game.client->GetModule();
    COzmCamera* camera = module != nullptr ? module->Camera() : nullptr;
    Vector was(-1000.0f, -1000.0f, -1000.0f);
    for (int i = 0, still = 0; i < 300 && still < 10; ++i) {
        usleep(10000);
        game.Frame();
        const Vector now = camera != nullptr ? camera->GetPosition() : Vector();
        still = magnitude(now - was) < 0.001f ? still + 1 : 0;
        was = now;
    }
    const Vector at = player->m_vPosition;
    return std::fabs(at.x - to.x) < 0.5f && std::fabs(at.y - to.y) < 0.5f;
}

// The window's picture after a whole frame drawn (RGBA, bottom row first).
std::vector<unsigned char> DrawnPicture(Game& game) {
    const bool skip = OzmStillFrame::s_bEnabled;
    OzmStillFrame::s_bEnabled = false;
    for (int i = 0; i < 3; ++i)
        game.Frame();
    const int w = static_cast<int>(g_nScreenWidth), h = static_cast<int>(g_nScreenHeight);
    std::vector<unsigned char> rgba(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    auto readBuffer = reinterpret_cast<void(APIENTRY*)(GLenum)>(wglGetProcAddress("glReadBuffer"));
    auto readPixels = reinterpret_cast<void(APIENTRY*)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*)>(
        wglGetProcAddress("glReadPixels"));
    if (readBuffer != nullptr && readPixels != nullptr) {
        readBuffer(GL_BACK);
        readPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    }
    OzmStillFrame::s_bEnabled = skip;
    return rgba;
}

// The share of the window's pixels that shadows darken: red, green and
// blue summed at least 12 lower with them on than off.
double ShadowedShare(const std::vector<unsigned char>& off, const std::vector<unsigned char>& on) {
    size_t darker = 0;
    for (size_t i = 0; i + 3 < off.size() && i + 3 < on.size(); i += 4)
        if (off[i] + off[i + 1] + off[i + 2] >= on[i] + on[i + 1] + on[i + 2] + 12)
            ++darker;
    return off.empty() ? 0.0 : static_cast<double>(darker) / static_cast<double>(off.size() / 4);
}

// A place in the first room's shadow light (4.5 m over the floor at x 4,
// y 8.5) beside the workbench, facing the raider who stands under the
// light: the workbench's shadow and the raider lit by the light in view.
const Vector kUnderTheShadowLight(4.0f, 6.5f, 0.0f);

// The player in the first room's shadow light, shadows on, once: the share
// of the window the shadows darken is measured on the way.
struct CreatureInTheLight {
    bool tried = false;
    bool there = false;
    double shadowed = 0.0;
};
CreatureInTheLight s_creatureInTheLight;

bool PlayerInTheShadowLight(benchmark::State& state, Game& game) {
    CreatureInTheLight& light = s_creatureInTheLight;
    if (!light.tried) {
        light.tried = true;
        light.there = JumpPlayer(game, kUnderTheShadowLight);
        Shadows(game, false);
        const std::vector<unsigned char> off = DrawnPicture(game);
        Shadows(game, true);
        light.shadowed = ShadowedShare(off, DrawnPicture(game));
    } else {
        Shadows(game, true);
    }
    if (!light.there)
        state.SkipWithError("the player did not reach the shadow light");
    return light.there;
}

// The player's inventory open over the area (it pauses the game), frame
// after frame, then closed again. Its first opening brings up the
// tutorial's box over it, which the player closes by its key first.
void BM_DemoInventoryFrame(benchmark::State& state) {
    Game& game = TheGame();
    if (!AreaShown(state, game))
        return;
    CGuiInGame* gui = game.client->m_pcInternal->m_pInGameGui;
    CQVGuiManager* manager = game.client->m_pcInternal->m_pGuiManager;
    gui->ShowQVInGameGui(1);
    for (int i = 0; i < 20; ++i) {
        CQVGuiPanel* box = manager->GetTopModalPanel();
        if (box != nullptr && box == gui->m_pTutorialWindow)
            box->HandleInputEvent(40, 1);
        game.Frame();
    }
    CServerQelApp* server = g_pAppManager->m_pServer;
    state.counters["paused"] = server != nullptr ? server->GetPauseState(2) : 0;
    const bool bare = manager->IsModalStackEmpty() != 0;
    if (bare) {
        TimeFrames(state, game);
        CpuShares(state, game);
    }
    const bool closed = gui->HideQVInGameGui(0) != 0;
    for (int i = 0; i < 10; ++i)
        game.Frame();
    if (!bare)
        state.SkipWithError("a box stays open over the inventory");
    else if (!closed)
        state.SkipWithError("the inventory did not close");
}

// The paused area with the player's creature in the first room's shadow
// light, shadows on (the still frame's skip as the game has it), then
// shadows off again (counter shadowed: the share of the window's pixels the
// shadows darken; the player moves there for good).
void BM_DemoAreaPausedCreatureShadowFrame(benchmark::State& state) {
    Game& game = TheGame();
    if (!AreaShown(state, game) || !PlayerInTheShadowLight(state, game))
        return;
    const unsigned long held = OzmStillFrame::HeldTextureDraws();
    PausedFrames(state, true);
    state.counters["shadowed"] = s_creatureInTheLight.shadowed;
    state.counters["held_texture_draws"] = static_cast<double>(OzmStillFrame::HeldTextureDraws() - held) /
                                           static_cast<double>(state.iterations() > 0 ? state.iterations() : 1);
    Shadows(game, false);
}

// The area's frame drawn off the window (as the game draws it while the
// brightness pass runs) beside the same frame drawn straight into the
// window, alternately, each drawn (the still frame's skip off): ratio below
// 1 is what the target saves.
void BM_DemoAreaFrameOffWindow(benchmark::State& state) {
    Game& game = TheGame();
    GlFinish finish = Finish();
    if (!AreaShown(state, game) || finish == nullptr)
        return;
    const bool vsync = GLRender::cm_bVSync;
    GLRender::cm_bVSync = false;
    OzmStillFrame::s_bEnabled = false;
    qelbench::PairTimer timer;
    for (auto _ : state) {
        const double seconds = timer.Ours([&] {
            game.Frame();
            finish();
        });
        state.SetIterationTime(seconds);
        OzmFrameTarget::s_bEnabled = false;
        timer.Baseline([&] {
            game.Frame();
            finish();
        });
        OzmFrameTarget::s_bEnabled = true;
    }
    OzmStillFrame::s_bEnabled = true;
    GLRender::cm_bVSync = vsync;
    timer.Report(state);
}

void BM_TitleMenuFrame(benchmark::State& state) {
    SkippedFrames(state, TitleShown);
}

// The same still title menu with every frame drawn (the still frame's skip
// off): what the skip saves.
void BM_TitleMenuFrameDrawn(benchmark::State& state) {
    DrawnFrames(state, TitleShown);
}

// Per pass of one screen's frame, counted over a number of frames (each
// beside a bare frame counted the same way) on first use.
struct PassCounts {
    qelbench::GlPassTotals frame;
    qelbench::GlPassTotals bare;
    bool fragments = false;
    bool counted = false;
};

PassCounts s_titlePasses;
PassCounts s_areaPasses;
PassCounts s_shadowPasses;
PassCounts s_noShadowPasses;
PassCounts s_creatureShadowPasses;

void CountPasses(Game& game, PassCounts& counts) {
    if (counts.counted)
        return;
    const bool vsync = GLRender::cm_bVSync;
    GLRender::cm_bVSync = false;
    // The still frame's skip off: every counted frame is drawn whole.
    const bool skip = OzmStillFrame::s_bEnabled;
    OzmStillFrame::s_bEnabled = false;
    qelbench::GlPassCounter counter;
    counter.Start(true);
    // A frame first, so that what a screen makes once is not counted.
    game.Frame();
    for (int i = 0; i < 30; ++i) {
        counter.BeginFrame();
        game.Frame();
        counter.EndFrame(counts.frame);
        counter.BeginFrame();
        BareFrame();
        counter.EndFrame(counts.bare);
    }
    counts.fragments = counter.HasFragments();
    counter.Stop();
    OzmStillFrame::s_bEnabled = skip;
    GLRender::cm_bVSync = vsync;
    counts.counted = true;
}

// One row per pass (pass kOzmPassCount: the whole frame; -1: the bare
// frame): each count per frame, the pass's time beside the bare frame's
// (ratio; the timed run waits for the driver at each pass's end), and the
// fragments over the window's pixels (overdraw).
void ReportPass(benchmark::State& state, const PassCounts& counts, int pass) {
    using namespace qelbench;
    const GlPassTotals& totals = pass < 0 ? counts.bare : counts.frame;
    const double frames = totals.frames > 0 ? totals.frames : 1;
    auto value = [&](int metric) {
        return (pass < 0 || pass == kOzmPassCount ? totals.Frame(metric) : totals.value[pass][metric]) / frames;
    };
    const double bareMs = counts.bare.Frame(kMilliseconds) / (counts.bare.frames > 0 ? counts.bare.frames : 1);
    for (auto _ : state)
        state.SetIterationTime(value(kMilliseconds) / 1000.0);
    for (int metric = 0; metric < kMetricCount; ++metric)
        if (metric != kFragments || counts.fragments)
            state.counters[kGlMetricNames[metric]] = value(metric);
    state.counters["ratio"] = bareMs > 0 ? value(kMilliseconds) / bareMs : 0.0;
    const double pixels = static_cast<double>(g_nScreenWidth) * static_cast<double>(g_nScreenHeight);
    if (counts.fragments && pixels > 0)
        state.counters["overdraw"] = value(kFragments) / pixels;
}

void BM_TitleMenuPass(benchmark::State& state, int pass) {
    Game& game = TheGame();
    if (!s_titlePasses.counted && !TitleShown(state, game))
        return;
    CountPasses(game, s_titlePasses);
    ReportPass(state, s_titlePasses, pass);
}

void BM_DemoAreaPass(benchmark::State& state, int pass) {
    Game& game = TheGame();
    if (!s_areaPasses.counted && !AreaShown(state, game))
        return;
    CountPasses(game, s_areaPasses);
    ReportPass(state, s_areaPasses, pass);
}

// The same with shadows on.
void BM_DemoAreaShadowsPass(benchmark::State& state, int pass) {
    Game& game = TheGame();
    if (!s_shadowPasses.counted) {
        if (!AreaShown(state, game))
            return;
        Shadows(game, true);
        CountPasses(game, s_shadowPasses);
        Shadows(game, false);
    }
    ReportPass(state, s_shadowPasses, pass);
}

// The same with shadows off.
void BM_DemoAreaShadowsOffPass(benchmark::State& state, int pass) {
    Game& game = TheGame();
    if (!s_noShadowPasses.counted) {
        if (!AreaShown(state, game))
            return;
        CClientOptions* options = game.client->GetClientOptions();
        const bool on = options != nullptr && options->m_nShadows != 0;
        Shadows(game, false);
        CountPasses(game, s_noShadowPasses);
        Shadows(game, on);
    }
    ReportPass(state, s_noShadowPasses, pass);
}

// The same with the player's creature in the shadow light.
void BM_DemoAreaCreatureShadowPass(benchmark::State& state, int pass) {
    Game& game = TheGame();
    if (!s_creatureShadowPasses.counted) {
        if (!AreaShown(state, game) || !PlayerInTheShadowLight(state, game))
            return;
        CountPasses(game, s_creatureShadowPasses);
        Shadows(game, false);
    }
    ReportPass(state, s_creatureShadowPasses, pass);
}

// A row per pass of a screen, then the whole frame's and the bare frame's.
void RegisterPasses(const char* name, void (*run)(benchmark::State&, int)) {
    for (int pass = -1; pass <= kOzmPassCount; ++pass) {
        const std::string row = std::string(name) + "/" +
                                (pass < 0 ? "bare" : pass == kOzmPassCount ? "frame" : OzmFramePass::Name(pass));
        benchmark::RegisterBenchmark(row.c_str(), run, pass)
            ->UseManualTime()
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }
}

// A row of frames timed by hand, over a second at least.
void RegisterFrames(const char* name, void (*run)(benchmark::State&)) {
    benchmark::RegisterBenchmark(name, run)->UseManualTime()->MinTime(1.0)->Unit(benchmark::kMillisecond);
}

// The title menu's benchmarks come before the load, the area's after it.
void RegisterAll() {
    RegisterFrames("BM_TitleMenuFrame", BM_TitleMenuFrame);
    RegisterFrames("BM_TitleMenuFrameDrawn", BM_TitleMenuFrameDrawn);
    RegisterPasses("BM_TitleMenuPass", BM_TitleMenuPass);
    benchmark::RegisterBenchmark("BM_DemoLoadToFirstFrame", BM_DemoLoadToFirstFrame)
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    RegisterFrames("BM_DemoAreaFrame", BM_DemoAreaFrame);
    RegisterFrames("BM_DemoAreaStandingFrame", BM_DemoAreaStandingFrame);
    RegisterFrames("BM_DemoAreaPausedFrame", BM_DemoAreaPausedFrame);
    RegisterFrames("BM_DemoAreaPausedFrameDrawn", BM_DemoAreaPausedFrameDrawn);
    RegisterPasses("BM_DemoAreaPass", BM_DemoAreaPass);
    RegisterFrames("BM_DemoAreaPausedShadowsFrame", BM_DemoAreaPausedShadowsFrame);
    RegisterPasses("BM_DemoAreaShadowsPass", BM_DemoAreaShadowsPass);
    RegisterPasses("BM_DemoAreaShadowsOffPass", BM_DemoAreaShadowsOffPass);
    RegisterFrames("BM_DemoAreaFrameOffWindow", BM_DemoAreaFrameOffWindow);
    // After the area's own rows: once the inventory closes the game goes on
    // (the raider fights the player).
    RegisterFrames("BM_DemoInventoryFrame", BM_DemoInventoryFrame);
    // Last: the player moves for good.
    RegisterFrames("BM_DemoAreaPausedCreatureShadowFrame", BM_DemoAreaPausedCreatureShadowFrame);
    RegisterPasses("BM_DemoAreaCreatureShadowPass", BM_DemoAreaCreatureShadowPass);
}

}  // namespace

int main(int argc, char** argv) {
    RegisterAll();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete s_pGame;
    return 0;
}
