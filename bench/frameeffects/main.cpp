// The frame-buffer effects at 640 x 480: the scene's usual set (the glow),
// every effect of both groups, and the soft-shadow brackets, each per frame
// and finished on the GPU, against the baseline of the same frame with the
// effects switched off. Runs on the display when there is one, else on
// SDL's offscreen driver (Mesa through EGL).
#include <cstdlib>

#include <benchmark/benchmark.h>

#include "COzmInternalGL.h"
#include "COzmTexture.h"
#include "GLRender.h"
#include "MacWGL.h"
#include "OzmGlobals.h"
#include "OzmSwitches.h"
#include "PVXSDL.h"
#include "WinMsgClasses.h"
#include "WinMsgWndProc.h"
#include "WinWindows.h"

#include <SDL2/SDL_opengl.h>

namespace {

const char kClass[] = "BenchEffectsWindow";

template <class T>
T Gl(const char* name) {
    return reinterpret_cast<T>(wglGetProcAddress(name));
}

// A texture the distortion and overlays read (a flat normal).
class FlatTexture : public COzmTexture {
public:
    FlatTexture() {
        const unsigned char texel[4] = {128, 128, 255, 200};
        Gl<void(APIENTRY*)(GLsizei, GLuint*)>("glGenTextures")(1, &m_nName);
        Gl<void(APIENTRY*)(GLenum, GLuint)>("glBindTexture")(GL_TEXTURE_2D, m_nName);
        Gl<void(APIENTRY*)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*)>(
            "glTexImage2D")(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
        Gl<void(APIENTRY*)(GLenum, GLuint)>("glBindTexture")(GL_TEXTURE_2D, 0);
    }
    void Bind() override { OzmTextureBindTID(m_nName, false, false); }

private:
    GLuint m_nName = 0;
};

// The device on a 640 x 480 window for the whole benchmark.
struct Device {
    COzmara* device = nullptr;
    bool Start() {
        g_nScreenWidth = 640;
        g_nScreenHeight = 480;
        device = NewCOzmara();
        // Soft shadows carry the shadow image in destination alpha.
        SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
        g_hRenderWnd = CreateWindowExA(0, kClass, "Effects", 0, 0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr);
        return g_hRenderWnd != nullptr && device->Initialize(nullptr, g_hRenderWnd, 640, 480, 32, 60, 0, 32, 32);
    }
    ~Device() {
        if (device != nullptr) {
            device->ShutDown(0, 1);
            DestroyCOzmara();
        }
    }
};

void Clear() {
    Gl<void(APIENTRY*)(GLfloat, GLfloat, GLfloat, GLfloat)>("glClearColor")(0.9f, 0.6f, 0.3f, 1.0f);
    Gl<void(APIENTRY*)(GLbitfield)>("glClear")(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void Finish() {
    Gl<void(APIENTRY*)()>("glFinish")();
}

// 0: effects off (baseline); 1: the usual set; 2: every effect.
void BM_FrameEffects(benchmark::State& state) {
    Device device;
    if (!device.Start()) {
        state.SkipWithError("the device did not start");
        return;
    }
    FlatTexture flat;
    const int set = static_cast<int>(state.range(0));
    doframebuffer = set == 0 ? 0 : 1;
    if (set == 2) {
        GLRender::cm_pPsiDistortionTexture = &flat;
        GLRender::m_pFilmNoiseTexture = &flat;
        GLRender::m_pDreamDistortTexture = &flat;
        GLRender::m_bSpeedBlurEnabled = true;
        GLRender::m_bScanNoiseEnabled = true;
        GLRender::m_bSaturationEnabled = true;
        GLRender::EnableDreamDistortion(false);
    }
    for (auto _ : state) {
        Clear();
        GLRender::FrameBufferModifications(set == 2 ? 63 : 31);
        GLRender::FrameBufferModifications2(31);
        Finish();
    }
    GLRender::cm_pPsiDistortionTexture = nullptr;
    GLRender::m_pFilmNoiseTexture = nullptr;
    GLRender::m_pDreamDistortTexture = nullptr;
    GLRender::m_bSpeedBlurEnabled = false;
    GLRender::m_bScanNoiseEnabled = false;
    GLRender::m_bSaturationEnabled = false;
    GLRender::DisableDreamDistortion();
    doframebuffer = 1;
}
BENCHMARK(BM_FrameEffects)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The soft-shadow brackets around an empty shadow image, and the gamma pass.
void BM_SoftShadowsAndGamma(benchmark::State& state) {
    Device device;
    if (!device.Start()) {
        state.SkipWithError("the device did not start");
        return;
    }
    const bool gamma = state.range(0) != 0;
    g_fGammaExponent = gamma ? 1.5f : 1.0f;
    for (auto _ : state) {
        Clear();
        if (gamma) {
            GLRender::RenderGammaCorrection();
        } else {
            GLRender::SetUpSoftShadows();
            GLRender::FinishSoftShadows();
        }
        Finish();
    }
    g_fGammaExponent = 1.0f;
}
BENCHMARK(BM_SoftShadowsAndGamma)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (std::getenv("DISPLAY") == nullptr)
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    PVX::SDL::Init();
    SDL_GL_LoadLibrary(nullptr);
    WNDCLASSEXA cls{};
    cls.lpfnWndProc = DefWindowProcA;
    cls.lpszClassName = kClass;
    RegisterClassExA(&cls);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
