#include "WinMainFrameLoop.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "CAppManager.h"
#include "CClientQelApp.h"
#include "CClientQelAppInternal.h"
#include "CNetLayer.h"
#include "CQVGuiManager.h"
#include "CQelInput.h"
#include "CQelSound.h"
#include "CServerQelApp.h"
#include "CStore.h"
#include "Console.h"
#include "ConsoleServices.h"
#include "ExitRequests.h"
#include "FrameRateCap.h"
#include "LoadScreenPacer.h"
#include "GLRender.h"
#include "GuiStateFile.h"
#include "MacWGL.h"
#include "OzmBackEnd.h"
#include "OzmFramePass.h"
#include "OzmFrameTarget.h"
#include "OzmGL.h"
#include "OzmGlobals.h"
#include "OzmScene.h"
#include "OzmStillFrame.h"
#include "PVXClock.h"
#include "PVXPerformanceCounter.h"
#include "WinDeviceContext.h"
#include "WinMain.h"
#include "WinMsgPump.h"
#include "WinWindows.h"

namespace {

const unsigned kClearAll = kOzmGlColorBufferBit | kOzmGlDepthBufferBit | kOzmGlStencilBufferBit;
const float kConsoleSeconds = 5.0f;
const unsigned long kMaxTestFrames = 10000000;

FrameRateCap sCap;
LoadScreenPacer sLoadPacer;
WPARAM sLastWParam = 0;
unsigned long sFrames = 0;
unsigned long sTestFrames = 0;
unsigned sFpsFrames = 0;
DWORD sFpsLastTime = 0;
float sRefreshRate = kDefaultRefreshRate;
// The exit code a request from outside asked for; -1 while none did.
int sRequestedExitCode = -1;
// A probe (a frame with no swap) waits for the display's rate.
bool sWaitUnshown = true;
// Frames in a row that showed a still picture (each a probe that drew what
// the window shows, a frame drawn as the one before it, or one that redrew
// only the controls that throb on their own).
unsigned long sStillFrames = 0;
// After this many still frames the picture is taken to stay: the loop then
// waits for a message (input, a posted request) no longer than kIdleWaitMs
// before the next probe, instead of probing at the display's rate. The
// game's update runs at each probe, so its timers still move the picture
// within that wait; a throbbing control then pulses at that pace too.
const unsigned long kStillFramesBeforeIdle = 30;
const DWORD kIdleWaitMs = 50;

// The current display mode's refresh rate; kDefaultRefreshRate when the
// mode cannot be read or reports none.
float ReadRefreshRate() {
    DEVMODEA mode{};
    if (!EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode) || mode.dmDisplayFrequency < 2)
        return kDefaultRefreshRate;
    return static_cast<float>(mode.dmDisplayFrequency);
}

// PVX_TEST_FRAMES: decimal digits only, 1 to kMaxTestFrames; anything else
// is ignored.
unsigned long ReadTestFrames() {
    const char* text = std::getenv("PVX_TEST_FRAMES");
    if (text == nullptr || *text == '\0' || std::strlen(text) > 8)
        return 0;
    unsigned long value = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9')
            return 0;
        value = value * 10 + static_cast<unsigned long>(*p - '0');
    }
    return value <= kMaxTestFrames ? value : 0;
}

float ElapsedMs(const LARGE_INTEGER& start) {
    LARGE_INTEGER end, frequency;
    QueryPerformanceCounter(&end);
    QueryPerformanceFrequency(&frequency);
    if (frequency.QuadPart <= 0)
        return 0.0f;
    const double micros = static_cast<double>(end.QuadPart - start.QuadPart) * 1000000.0 /
                          static_cast<double>(frequency.QuadPart);
    return static_cast<float>(micros * 0.001);
}

// Takes the next message. False for a quit message.
bool TakeMessage(MSG& msg) {
    const BOOL result = GetMessageA(&msg, nullptr, 0, 0);
    if (result == -1)
        return true;
    sLastWParam = msg.wParam;
    return result != 0;
}

bool MoviePlaying(CClientQelApp* client) {
    return client->IsMoviePlaying() != 0;
}

// A frame may run as a probe of the still frame when nothing but its calls
// could change the picture: no movie, no mode change, no screenshot and no
// frame rate shown.
bool MayProbe(CClientQelApp* client) {
    if (MoviePlaying(client) || g_nReInitializing != 0 || client->m_pcInternal->m_bScreenshotPending ||
        g_bMacShowFPS) {
        OzmStillFrame::Invalidate();
        return false;
    }
    return true;
}

// What the picture depends on besides the frame's calls.
void MixWindowState() {
    const unsigned window[2] = {g_nScreenWidth, g_nScreenHeight};
    OzmStillFrame::Mix(window, sizeof(window));
    OzmStillFrame::Mix(&g_fGammaExponent, sizeof(g_fGammaExponent));
}

// Shows the drawn frame; the GUI's state file follows it.
void SwapRenderWindow() {
    HDC dc = GetDC(g_hRenderWnd);
    GLRender::SwapBuffers(dc);
    ReleaseDC(g_hRenderWnd, dc);
    if (g_pAppManager != nullptr && g_pAppManager->m_pClient != nullptr)
        GuiStateFile::Frame(g_pAppManager->m_pClient->GetQVGuiManager(), g_pAppManager->m_pClient,
                            g_pAppManager->m_pServer);
}

void ShowFramesPerSecond() {
    if (!g_bMacShowFPS)
        return;
    ++sFpsFrames;
    const DWORD now = timeGetTime();
    const DWORD elapsed = now - sFpsLastTime;
    if (elapsed <= 200)
        return;
    const float rate = static_cast<float>(sFpsFrames) * 1000.0f / static_cast<float>(elapsed);
    sFpsFrames = 0;
    sFpsLastTime = now;
    char text[32];
    snprintf(text, sizeof(text), "%.2f", rate);
    OzmPrintString(text, 2, 1);
}

// The render window is asked to close once the test frame count is reached;
// a client that asks the player first (and waits for the answer) is left
// one frame for it, then the run ends anyway.
// A signal ends the game as its Exit does: the frame loop stops and the
// game shuts down. Taken between frames and while loads and intros pump
// messages.
void TakeExitRequests() {
    if (sRequestedExitCode != -1 || !ExitRequests::Signalled())
        return;
    sRequestedExitCode = ExitRequests::kExitCode;
    g_bExitProgram = 1;
}

void CloseAfterTestFrames() {
    if (sTestFrames != 0 && sFrames == sTestFrames + 1) {
        PostQuitMessage(0);
        return;
    }
    if (sTestFrames == 0 || sFrames != sTestFrames)
        return;
    if (g_hRenderWnd != nullptr)
        PostMessageA(g_hRenderWnd, WM_CLOSE, 0, 0);
    else
        WinMessageHandler(nullptr, WM_CLOSE, 0, 0);
}

void RunClientAndServer(CClientQelApp* client) {
    const OzmFramePass pass(kOzmPassUpdate);
    LARGE_INTEGER start;
    QueryPerformanceCounter(&start);
    g_bExitProgram |= client->MainLoop();
    g_ClientUpdateTime = ElapsedMs(start);
    CServerQelApp* server = g_pAppManager->m_pServer;
    // The capture's record of the server's clock, and a replay's following
    // of it.
    client->m_pcInternal->StartServerFrame(CClientQelAppInternal::ServerTimersOf(server));
    if (server != nullptr) {
        QueryPerformanceCounter(&start);
        g_bExitProgram |= server->MainLoop();
        g_ServerUpdateTime = ElapsedMs(start);
        // The frame may have destroyed the server.
        server = g_pAppManager->m_pServer == server ? server : nullptr;
        client->m_pcInternal->EndServerFrame(CClientQelAppInternal::ServerTimersOf(server));
    }
}

void DrawGui(CClientQelApp* client, float timeStep) {
    CQVGuiManager* gui = client->GetQVGuiManager();
    if (gui != nullptr)
        gui->Draw(timeStep);
}

// The client's received frames while a load draws the screen. During
// playback the recorded frames whose time has come stand in for the
// server's, as in the client's own frame: what the server sends now is
// dropped, or the client would take the same frames twice.
void ReceiveClientFrames(CClientQelApp* client, CNetLayer* net) {
    if (client->GetCaptureEventPlayBack()) {
        client->m_pcInternal->PlayBackReceivedFrames();
        if (net != nullptr)
            net->DropReceivedFrames();
    } else if (net != nullptr) {
        net->ProcessReceivedFrames(0);
    }
}

}  // namespace

void FrameLoopStart() {
    sCap.Reset();
    sLastWParam = 0;
    sRequestedExitCode = -1;
    sFrames = 0;
    sStillFrames = 0;
    sTestFrames = ReadTestFrames();
    sFpsFrames = 0;
    sFpsLastTime = timeGetTime();
    sLoadPacer.Reset();
    sRefreshRate = ReadRefreshRate();
    GuiStateFile::Start();
}

float FrameLoopRate() {
    if (displayFPS > 0.0f)
        return displayFPS;
    if (GLRender::cm_bVSync && wglGetSwapIntervalEXT() == 0)
        return sRefreshRate;
    return 0.0f;
}

unsigned long FrameLoopFrameCount() {
    return sFrames;
}

unsigned long FrameLoopStillFrames() {
    return sStillFrames;
}

FrameRateCap& FrameLoopCap() {
    return sCap;
}

void FrameLoopWaitUnshown(bool wait) {
    sWaitUnshown = wait;
}

void messagepump() {
    TakeExitRequests();
    MSG msg{};
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
        const BOOL result = GetMessageA(&msg, nullptr, 0, 0);
        if (result == -1)
            return;
        sLastWParam = msg.wParam;
        if (result == 0) {
            g_bExitProgram = 1;
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

void PostConsoleLine() {
    if (!g_cConsole.m_bOpen)
        return;
    g_ConsoleServices.PostString(">", 0, 0, kConsoleSeconds);
    g_ConsoleServices.PostString(g_cConsole.m_szLine, 2, 0, kConsoleSeconds);
}

void RunEnteredConsoleLine() {
    if (!g_cConsole.m_bEntered)
        return;
    const char* result = g_ConsoleServices.Interp(g_cConsole.m_szLine);
    if (result != nullptr)
        g_ConsoleServices.PostString(result, 0, 1, kConsoleSeconds);
    ConsoleClearEntry();
}

void ReInitOzmaraIfAsked() {
    if (g_nReInitializing == 0)
        return;
    CClientQelApp* client = g_pAppManager->m_pClient;
    const int fullScreen = g_nReInitializing == 2 ? 1 : 0;
    if (client->m_pcInternal->m_bEvilEndingHackInProgress)
        ReInitOzmara(640, 480, 32, fullScreen, 0);
    else
        ReInitOzmara(g_nScreenWidth, g_nScreenHeight, g_nBitsPerPixel, fullScreen, 0);
}

bool FrameLoopPass(WPARAM* exitCode) {
    TakeExitRequests();
    if (g_bExitProgram)
        return true;
    CStore::RunCallbacks();
    MSG msg{};
    if (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
        if (!TakeMessage(msg)) {
            if (exitCode != nullptr)
                *exitCode = msg.wParam;
            return false;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
        return true;
    }
    CClientQelApp* client = g_pAppManager->m_pClient;
    ReInitOzmaraIfAsked();
    // A probe runs the frame with its drawing into the window held back.
    const bool probe = OzmStillFrame::BeginFrame(MayProbe(client));
    MixWindowState();
    if (!MoviePlaying(client)) {
        OzmFrameTarget::Begin(static_cast<int>(g_nScreenWidth), static_cast<int>(g_nScreenHeight));
        // A partial frame draws its damage only; the target keeps the rest.
        OzmStillFrame::ScissorDamage(true);
        OzmGlClear(kClearAll);
    }
    OzmDisableHeadLight();
    RunClientAndServer(client);
    UpdateCusorVisible(g_ClientUpdateTime);
    PostConsoleLine();
    RunEnteredConsoleLine();
    if (!MoviePlaying(client))
        OzmRenderStrings();
    ShowFramesPerSecond();
    const bool skipped = OzmStillFrame::EndDrawing();
    // A partial frame that changed more than it drew is not shown either.
    const bool keep = probe || OzmStillFrame::Withheld();
    const bool swap = !keep && !MoviePlaying(client) && g_nReInitializing == 0;
    if (swap) {
        SwapRenderWindow();
    } else {
        OzmFrameTarget::Release();
        if (keep) {
            GLRender::KeepWindowPicture();
            GuiStateFile::Frame(client->GetQVGuiManager(), client, g_pAppManager->m_pServer);
        }
    }
    OzmStillFrame::EndFrame(swap);
    // A still picture drawn whole again (as the skip does now and then)
    // keeps the run of still frames, and so does a frame whose only change
    // is what throbs on its own (a control's pulse; the next frame redraws
    // only that): a screen that stands but for its pulse is paced as a
    // still one.
    const bool pulseOnly = OzmStillFrame::PartialNext();
    sStillFrames = skipped || pulseOnly || (swap && OzmStillFrame::Still()) ? sStillFrames + 1 : 0;
    client->EnableMouseAtEndOfLoadModuleMovie();
    // A probe has no swap to wait for the display: the cap sleeps for the
    // rest of the display's frame.
    const float rate = FrameLoopRate();
    if (sStillFrames >= kStillFramesBeforeIdle && sWaitUnshown)
        WaitMessageTimeout(kIdleWaitMs);
    else
        sCap.Wait(!keep || rate > 0.0f || !sWaitUnshown ? rate : sRefreshRate);
    ++sFrames;
    CloseAfterTestFrames();
    return true;
}

WPARAM RunFrameLoop() {
    while (!g_bExitProgram) {
        if (!FrameLoopPass(nullptr))
            break;
    }
    if (sRequestedExitCode != -1)
        return static_cast<WPARAM>(sRequestedExitCode);
    return sLastWParam;
}

void UpdateScreen(float timeStep, int runServer, int guiOnly) {
    CClientQelApp* client = g_pAppManager->m_pClient;
    OzmMakeCurrent();
    if (guiOnly) {
        DrawGui(client, timeStep);
    } else if (sLoadPacer.Due(client->GetLoadScreenVisible() != 0, timeGetTime())) {
        const DWORD start = timeGetTime();
        // Inside a frame of the loop (a server step that redraws the load
        // screen) this frame ends with a swap of its own: the rest of the
        // outer frame then draws into the frame's target again, as every
        // frame draws, not into the window behind the swap.
        const bool inFrame = OzmFrameTarget::Active();
        if (!MoviePlaying(client)) {
            OzmFrameTarget::Begin(static_cast<int>(g_nScreenWidth), static_cast<int>(g_nScreenHeight));
            OzmGlClear(kClearAll);
            OzmDisableHeadLight();
        }
        DrawGui(client, timeStep);
        if (!MoviePlaying(client)) {
            PostConsoleLine();
            OzmRenderStrings();
            SwapRenderWindow();
            if (inFrame)
                OzmFrameTarget::Begin(static_cast<int>(g_nScreenWidth), static_cast<int>(g_nScreenHeight));
        }
        sLoadPacer.Drawn(start, timeGetTime());
    }
    messagepump();
    CNetLayer* clientNet = client->GetNetLayer();
    if (runServer == 1) {
        CServerQelApp* server = g_pAppManager->m_pServer;
        if (server != nullptr) {
            server->MainLoop();
            messagepump();
            ReceiveClientFrames(client, clientNet);
        }
        ReceiveClientFrames(client, clientNet);
    }
    if (g_pQelSound != nullptr)
        g_pQelSound->Render();
    if (clientNet != nullptr)
        clientNet->UpdateStatusLoop(CNetLayer::APPLICATION_CLIENT);
    // The GUI is drawn once, before the swap: a second draw here would go
    // into the back buffer, which the next frame clears unseen.
}
