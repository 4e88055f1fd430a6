#include "PVXMain.h"

#include <atomic>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <unistd.h>

#include "MacUtils.h"
#include "PVXAlert.h"
#include "PVXCommandLine.h"
#include "PVXGameData.h"
#include "PVXRuntime.h"
#include "PVXStartupSeams.h"
#include "PVXThreadAPI.h"
#include "PVXUITasks.h"
#include "PreMain.h"

namespace PVX {

namespace Internal {
AppHooks* mpAppHooks = nullptr;
}

namespace {

WinMainFunction sWinMain = nullptr;
std::string sCommandLine;  // lives for the run: the entry function keeps a pointer into it
size_t sEntryOffset = 0;   // where the entry function's part of it starts
int sWinMainResult = 0;
// While the UI thread serves tasks and pumps events in Main's loop.
std::atomic<bool> sUIThreadServing{false};

DWORD GameThreadProc(LPVOID) {
    sWinMainResult = sWinMain(nullptr, nullptr, sCommandLine.data() + sEntryOffset, 5);
    Internal::mWinMainRunning.exchange(false);
    Internal::WakeUIThread();
    return static_cast<DWORD>(sWinMainResult);
}

bool PreProcessEvent(SDL_Event& event) {
    return Internal::mpAppHooks == nullptr || Internal::mpAppHooks->PreProcessEvent(event);
}

void SetCharacterLocale() {
    // en_US.UTF-8 is not generated on every system; C.UTF-8 always is.
    if (std::setlocale(LC_CTYPE, "en_US.UTF-8") == nullptr)
        std::setlocale(LC_CTYPE, "C.UTF-8");
}

}  // namespace

void Init() {
    Internal::SetInitialized(true);
    const PreMain& record = PreMain::Get();
    SetWindowsANSIEncodingForLanguage(record.mLanguage);  // before other threads convert text
    PrepareMainThread();
    Seams::ChoosePreferenceDomain();
    Seams::StartSDL();
    Seams::RaiseOpenFileLimit();
    Seams::InitEventTranslation();
    Seams::InitGameControllers();
    Internal::mPreProcessEventHook = PreProcessEvent;
    SetFatalExitHandler([](int code) { Exit(code, false); });
    SetCharacterLocale();
    // Before any window: a game-data folder that cannot be used ends the start.
    if (!record.mGameDataPath.empty())
        EnterGameDataFolder(record.mGameDataPath);
}

void Main(int argc, char** argv, AppHooks& hooks, WinMainFunction winMain) {
    Internal::mpAppHooks = &hooks;
    Init();
    Seams::TriggerGpuSwitch();
    std::string extra;
    hooks.BeforeWinMain(extra);
    std::string arguments = Internal::BuildArguments(argc, argv, extra);
    const std::string& installPath = PreMain::Get().mBundlePath;
    sCommandLine = Internal::BuildCommandLine(installPath, arguments);
    // After the quoted path and the space that separates the arguments.
    sEntryOffset = installPath.size() + 2 + (arguments.empty() ? 0 : 1);
    sWinMain = winMain;

    Internal::mWinMainRunning.store(true);
    DWORD id = 0;
    HANDLE gameThread =
        CreateThread(nullptr, Internal::kGameThreadStackSize, GameThreadProc, nullptr, 0, &id);
    if (gameThread == nullptr) {
        Internal::mWinMainRunning.store(false);
        std::fprintf(stderr, "cannot start the game thread\n");
        Exit(EXIT_FAILURE, false);
    }
    sUIThreadServing.store(true);
    while (Internal::mWinMainRunning.load()) {
        Internal::RunUITasks(Internal::kUILoopWaitMs);
        Seams::PumpEvents();
    }
    sUIThreadServing.store(false);
    // An exit another thread handed over as the loop ended.
    Internal::RunUITasks(0);
    // The flag drops just before the game thread returns; let it finish.
    WaitForSingleObject(gameThread, INFINITE);
    hooks.AfterWinMain();
    Exit(sWinMainResult, false);
}

void Exit(int code, bool immediate) {
    // The UI thread owns the display: another thread's exit (a fatal error
    // on the game thread) would close it under the event pump. The UI thread
    // stops and ends the process; the asking thread waits for the end.
    if (sUIThreadServing.load() && !Internal::IsUIThread()) {
        Internal::DoUITask(std::packaged_task<void()>([code, immediate] { Exit(code, immediate); }));
        for (;;)
            pause();
    }
    if (Initialized()) {
        Internal::SetInitialized(false);
        Seams::CloseRegistry();
        Seams::ShutdownGameControllers();
        Seams::StopSDL();
    }
    if (Internal::mpAppHooks != nullptr)
        code = Internal::mpAppHooks->BeforeExit(code, immediate);
    if (immediate) {
        std::fflush(nullptr);
        std::_Exit(code);
    }
    std::exit(code);
}

}  // namespace PVX
