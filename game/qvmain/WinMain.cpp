/*
 * Starts the game, runs its frame loop and takes it down again. WinMain brings up the store,
 * settings, aliases, application manager, window and client in a fixed order, since later steps
 * use what earlier ones made. Mouse trails and the screen saver are switched off on the way, and
 * their old values are kept in globals for ShutDownGame to put back. Step reports each stage to an
 * optional hook.
 */
#include "WinMain.h"

#include <cstdlib>

#include "CAppManager.h"
#include "CClientOptions.h"
#include "CClientQelApp.h"
#include "CQelBase.h"
#include "CQelIni.h"
#include "CStore.h"
#include "CWorkshop.h"
#include "ClientKeyFile.h"
#include "GraphicsSettings.h"
#include "ObjBase_Mac.h"
#include "OverrideDirectories.h"
#include "OzmAntiAliasing.h"
#include "OzmBackEnd.h"
#include "OzmConsole.h"
#include "OzmGlobals.h"
#include "OzmScene.h"
#include "PVXGLWindow.h"
#include "PVXGameData.h"
#include "PVXPrefs.h"
#include "PVXRuntime.h"
#include "WinCursors.h"
#include "WinDeviceContext.h"
#include "WinMainFrameLoop.h"
#include "WinMsgClasses.h"
#include "WinMsgPump.h"
#include "WinWindows.h"

HINSTANCE g_hInst = nullptr;
int g_bExitProgram = 0;
float displayFPS = 0.0f;
int g_bRenderWindowActive = 1;
int g_bKillFocusWorked = 0;
int g_bActivationDueToFullScreenMovie = 0;
int g_bActivationDueToAnyMovie = 0;
DWORD g_nWindowDeactivationTickCount = 0;
int g_nMouseTrails = 0;
int g_nScreenSaverEnabled = 0;
float g_ClientUpdateTime = 0.0f;
float g_ServerUpdateTime = 0.0f;
bool g_bMacShowFPS = false;

const char* const kSettingsIniName = CClientOptions::kSettingsFile;

// Called with 1 to 20 as WinMain reaches each stage; null means no call.
void (*g_pfnWinMainStartupStep)(int step) = nullptr;

namespace {

// Registration and creation must use the same class name, or the window can't be made.
const char* const kRenderWindowClass = "Render Window";
const UINT kRenderWindowClassStyle = 0x0B;
const DWORD kRenderWindowExStyle = 0x40000;
const DWORD kRenderWindowStyle = 0x02CA0000;
const int kBlackBrush = 4;
const UINT kSpiSetMouseTrails = 93;
const UINT kSpiGetMouseTrails = 94;
const UINT kSpiGetScreenSaveActive = 16;
const UINT kSpiSetScreenSaveActive = 17;

// InitGameApp fills this and the brush before InitOpenGLWindow puts them in the window class.
HICON sAppIcon = nullptr;
HBRUSH sBlackBrush = nullptr;

void Step(int step) {
    if (g_pfnWinMainStartupStep != nullptr)
        g_pfnWinMainStartupStep(step);
}

// Copies the name into a writable buffer for dofile; a name over 31 characters would be cut.
void RunConsoleScript(const char* name) {
    char buffer[32];
    snprintf(buffer, sizeof(buffer), "%s", name);
    dofile(buffer);
}

// Takes things down roughly in reverse of start-up. The server goes first, while the client is
// still up, and the client is stopped before the manager that holds it is deleted. g_pQelBase was
// made before the manager and goes after it. CoUninitialize pairs with WinMain's CoInitialize.
void ShutDownGame() {
    g_pAppManager->DestroyServer();
    CClientQelApp* client = g_pAppManager->m_pClient;
    client->Uninitialize();
    client->StopServices();
    RestoreMouseTrailsAndScreenSaver();
    delete g_pAppManager;
    g_pAppManager = nullptr;
    delete g_pQelBase;
    g_pQelBase = nullptr;
    CoUninitialize();
}

}  // namespace

// Returns 1 with g_hRenderWnd set, or 0 with it left as it was.
int InitOpenGLWindow(HINSTANCE instance, int) {
    WNDCLASSEXA cls{};
    cls.cbSize = sizeof(cls);
    cls.style = kRenderWindowClassStyle;
    cls.lpfnWndProc = WinMessageHandler;
    cls.hInstance = instance;
    cls.hIcon = sAppIcon;
    cls.hCursor = nullptr;
    cls.hbrBackground = sBlackBrush;
    cls.lpszMenuName = nullptr;
    cls.lpszClassName = kRenderWindowClass;
    RegisterClassExA(&cls);
    // The window's visual fixes its multisampling, so the anti-aliasing mode
    // is asked for as the window is made.
    PVX::SDL::SetWindowSamples(g_nAliasingMode);
    HWND window = CreateWindowExA(kRenderWindowExStyle, kRenderWindowClass, PVX::GetAppName(),
                                  kRenderWindowStyle, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                  CW_USEDEFAULT, nullptr, nullptr, instance, nullptr);
    if (window == nullptr)
        return 0;
    g_hRenderWnd = window;
    return 1;
}

int InitGameApp(HINSTANCE instance, int show) {
    GetGameVersionInfo();
    sAppIcon = LoadIconA(instance, "AppIcon");
    // The icon and brush must be loaded before the next call, which copies them into the window
    // class.
    sBlackBrush = static_cast<HBRUSH>(GetStockObject(kBlackBrush));
    InitOpenGLWindow(instance, show);
    g_hInst = instance;
    return 0;
}

// Remembers the setting, then turns trails off. The variable is zeroed first, so if the query
// writes nothing, there is nothing to turn off or restore.
void StoreMouseTrailsState() {
    g_nMouseTrails = 0;
    SystemParametersInfoA(kSpiGetMouseTrails, 0, &g_nMouseTrails, 0);
    if (g_nMouseTrails > 0)
        SystemParametersInfoA(kSpiSetMouseTrails, 0, nullptr, 0);
}

// Works as StoreMouseTrailsState does, for the screen saver.
void StoreScreenSaverState() {
    g_nScreenSaverEnabled = 0;
    SystemParametersInfoA(kSpiGetScreenSaveActive, 0, &g_nScreenSaverEnabled, 0);
    if (g_nScreenSaverEnabled > 0)
        SystemParametersInfoA(kSpiSetScreenSaveActive, 0, nullptr, 0);
}

// Touches only what the two Store functions turned off: a stored trail value of 7 is set again,
// while 0 is left alone. The stored values aren't cleared, so a second call would set them again.
void RestoreMouseTrailsAndScreenSaver() {
    if (g_nMouseTrails > 0)
        SystemParametersInfoA(kSpiSetMouseTrails, static_cast<UINT>(g_nMouseTrails), nullptr, 0);
    if (g_nScreenSaverEnabled > 0)
        SystemParametersInfoA(kSpiSetScreenSaveActive, static_cast<UINT>(g_nScreenSaverEnabled), nullptr, 0);
}

// An entry that is there decides: "1" disables sound, while "0", an empty value or text without a
// leading number enables it. A missing entry is written as 0, so that the file shows the option,
// and g_bDisableSound keeps its value.
void ReadDisableSoundSetting() {
    CQelIni* ini = g_pQelBase->m_pcIni;
    CQelString value;
    if (ini->ReadIniEntry(value, kSettingsIniName, "Sound Options", "Disable Sound")) {
        g_bDisableSound = (value.CStr()[0] != '\0' && std::atoi(value.CStr()) != 0) ? 1 : 0;
        return;
    }
    CQelString zero;
    zero.Format("%d", 0);
    ini->WriteIniEntry(zero, kSettingsIniName, "Sound Options", "Disable Sound");
}

const char* ClearLogCounters(char*) {
    return "NOT ENABLED";
}

const char* DumpLogCounters(char*) {
    return "NOT ENABLED";
}

void ChangeResolutionForMovie() {}

void RestoreResolutionFromMovie() {}

void HandleLoadError(unsigned long) {}

int WinMain(HINSTANCE instance, HINSTANCE, char*, int show) {
    // The store runs for the whole game: its workshop list is read at
    // start-up and its callbacks are pumped every frame.
    CStore::Init(PVX::GetAppNameForFiles());
    // Runs before the numbered steps, well ahead of RunFrameLoop.
    FrameLoopStart();

    Step(1);
    // Needs the store started above, since the folder name may come from the store's language.
    LookForUserMods();
    Step(2);
    g_bMacShowFPS = PVX::GetPrefAsBool("MacShowFPS", false);
    Step(3);
    GraphicsSettings::Initialize();
    // Handed over before the application manager and its client are made, because the default
    // options start from this level.
    CClientOptions::s_nGpuQualityLevel = GraphicsSettings::GetQualityLevel();
    Step(4);
    CoInitialize(nullptr);
    Step(5);
    MSG msg{};
    // Looks at the queue without taking a message from it.
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
    Step(6);
    RunConsoleScript("config.txt");
    Step(7);
    // Must exist before ReadDisableSoundSetting, which reads through its ini object.
    g_pQelBase = new CQelBase();
    g_pQelBase->LoadAliases("qvMirel2.ini");
    // An alias that leads out of the game-data folder stops here.
    if (g_pQelBase->GetRefusedAlias().CStr()[0] != '\0')
        PVX::ReportGameDataFailure(PVX::GameDataFailure::kAliasLeavesFolder, g_pQelBase->GetRefusedAlias().CStr());
    // A folder without a usable key file stops here, before anything is written.
    CheckFixedKeyFile();
    Step(8);
    // Also provides the client that the remaining steps set up.
    g_pAppManager = new CAppManager();
    CClientQelApp* client = g_pAppManager->m_pClient;
    Step(9);
    InitGameApp(instance, show);
    Step(10);
    LoadStoreMods();
    Step(11);
    StoreMouseTrailsState();
    StoreScreenSaverState();
    Step(12);
    ReadDisableSoundSetting();
    Step(13);
    // Set before the client's services start, so the callback is already in place for them.
    OzmRenderCallback = messagepump;
    Step(14);
    // A client that cannot start ends the program with a failure code.
    if (client->StartServices(0, "", "", "", 0) != 0)
        return 1;
    Step(15);
    client->Initialize();
    // Drops any exit flag raised during start-up, so the loop begins with it clear.
    g_bExitProgram = 0;
    client->SetInputActive(1, 0);
    Step(16);
    RunConsoleScript("startup.txt");
    Step(17);
    OzmSetPauseOverlayColor(0.0f, 0.0f, 0.0f, 0.0f);
    Step(18);
    // Gives load steps 0 to 4 their default values.
    for (int step = 0; step < 5; ++step)
        client->SetLoadStep(step, CClientQelApp::kDefaultLoadSteps[step]);
    Step(19);
    // The device starts before the intro, so that its legal screens are
    // drawn.
    ReInitOzmaraIfAsked();
    client->BeginIntro();
    client->DisplayMainMenu(1);
    Step(20);
    // The loop's result becomes the program's exit code, narrowed to int on return.
    const WPARAM exitCode = RunFrameLoop();

    // The game goes down before the store, which was started first.
    ShutDownGame();
    CStore::Shutdown();
    return static_cast<int>(exitCode);
}
