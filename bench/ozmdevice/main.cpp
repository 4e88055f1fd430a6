// Renderer device start-up: a render window, the device's Initialize (pixel
// format, context, back-end start and the standard programs) and its
// shut-down, against the bare platform cost of an SDL window with a GL
// context. Runs on the display when there is one, else on SDL's offscreen
// driver (Mesa through EGL).
#include <chrono>
#include <cstdlib>

#include <benchmark/benchmark.h>

#include "COzmInternalGL.h"
#include "OzmAntiAliasing.h"
#include "OzmGlobals.h"
#include "PVXSDL.h"
#include "PVXSDLBackBuffer.h"
#include "WinMsgClasses.h"
#include "WinMsgWndProc.h"
#include "WinWindows.h"

#if defined(__SANITIZE_ADDRESS__)
#define QEL_BENCH_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QEL_BENCH_LEAK_CHECK 1
#endif
#endif
#ifdef QEL_BENCH_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

namespace {

const char kClass[] = "BenchDeviceWindow";

HWND MakeRenderWindow() {
    PVX::SDL::SetWindowSamples(g_nAliasingMode);
    return CreateWindowExA(0, kClass, "Device", 0, 0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr);
}

// Window, Initialize, ShutDown; the Initialize time alone as a counter.
void BM_DeviceStartUp(benchmark::State& state) {
    g_nAliasingMode = static_cast<int>(state.range(0));
    double initializeMs = 0.0;
    for (auto _ : state) {
        COzmara* device = NewCOzmara();
        g_hRenderWnd = MakeRenderWindow();
        if (g_hRenderWnd == nullptr) {
            state.SkipWithError("no render window");
            DestroyCOzmara();
            break;
        }
        const auto start = std::chrono::steady_clock::now();
        const int started = device->Initialize(nullptr, g_hRenderWnd, 640, 480, 32, 60, 0, 32, 32);
        initializeMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (!started) {
            state.SkipWithError("the device did not start");
            DestroyCOzmara();
            break;
        }
        device->ShutDown(0, 1);
        DestroyCOzmara();
    }
    if (state.iterations() > 0)
        state.counters["initialize_ms"] = initializeMs / static_cast<double>(state.iterations());
    g_nAliasingMode = 0;
    g_nOldAliasingMode = -1;
}
BENCHMARK(BM_DeviceStartUp)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

// Baseline: the same window size with a plain SDL context, no device.
void BM_SdlWindowAndContext(benchmark::State& state) {
    for (auto _ : state) {
        SDL_Window* window = PVX::SDL::CreateGlWindow("Bare", 0, 0, 640, 480, SDL_WINDOW_OPENGL);
        if (window == nullptr) {
            state.SkipWithError("no window");
            break;
        }
        SDL_GLContext context = PVX::SDL::CreateGlContext(window, 24, 8, 0, false);
        SDL_GL_MakeCurrent(nullptr, nullptr);
        if (context != nullptr)
            PVX::SDL::DeleteGlContext(context);
        PVX::SDL::DestroyWindow(window);
    }
}
BENCHMARK(BM_SdlWindowAndContext)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (std::getenv("DISPLAY") == nullptr)
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    PVX::SDL::Init();
    SDL_GL_LoadLibrary(nullptr);  // held for the run, as the game's WGL layer does
    WNDCLASSEXA cls{};
    cls.lpfnWndProc = DefWindowProcA;
    cls.lpszClassName = kClass;
    RegisterClassExA(&cls);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    SDL_GL_UnloadLibrary();
    PVX::SDL::Quit();
#ifdef QEL_BENCH_LEAK_CHECK
    // The leak check runs now, while the software renderer's worker threads
    // wait idle. At the exit it would run after the GL library's own exit
    // handler has begun tearing its display down, and stopping threads that
    // are winding down now and then fails the check.
    __lsan_do_leak_check();
#endif
    return 0;
}
