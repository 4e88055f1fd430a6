/*
 * Plays generated movies through PlayBinkMovieGL in a real OpenGL window and checks what they
 * leave behind. The first test runs once per profile: it sets unusual OpenGL state, compares
 * snapshots taken before and after playback, then reads pixels back from the logical back buffer.
 * The second plays a high-definition movie in real time and looks at the count of late frames.
 * Both skip when there is no display.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "BuildKind.h"
#include "MovieFixture.h"
#include "PVXMovie.h"
#include "PVXSDL.h"
#include "PVXSDLBackBuffer.h"
#include "TempDir.h"

#include <SDL2/SDL_opengl.h>

namespace {

// The cast is unchecked: the caller must spell the exact signature, with APIENTRY, and have SDL's
// OpenGL library loaded.
template <class T>
T Gl(const char* name) {
    return reinterpret_cast<T>(SDL_GL_GetProcAddress(name));
}

// The game's state a movie must hand back as it found it.
struct GlState {
    // Each array follows the order of the matching table in Read. Entries that are not read stay
    // zero and so compare equal.
    GLint ints[14] = {};
    GLfloat clear[4] = {};
    GLboolean mask[4] = {};
    GLboolean enabled[6] = {};

    static GlState Read(bool core) {
        static const GLenum kInts[14] = {GL_DRAW_FRAMEBUFFER_BINDING,
                                         GL_READ_FRAMEBUFFER_BINDING,
                                         GL_VERTEX_ARRAY_BINDING,
                                         GL_ARRAY_BUFFER_BINDING,
                                         GL_CURRENT_PROGRAM,
                                         GL_ACTIVE_TEXTURE,
                                         GL_TEXTURE_BINDING_2D,
                                         GL_UNPACK_ALIGNMENT,
                                         GL_UNPACK_ROW_LENGTH,
                                         GL_VIEWPORT,
                                         GL_DRAW_BUFFER,
                                         GL_PIXEL_UNPACK_BUFFER_BINDING,
                                         GL_UNPACK_SKIP_ROWS,
                                         GL_UNPACK_SKIP_PIXELS};
        static const GLenum kSwitches[6] = {GL_BLEND,        GL_CULL_FACE,    GL_DEPTH_TEST,
                                            GL_SCISSOR_TEST, GL_STENCIL_TEST, GL_ALPHA_TEST};
        auto getInteger = Gl<void(APIENTRY*)(GLenum, GLint*)>("glGetIntegerv");
        auto isEnabled = Gl<GLboolean(APIENTRY*)(GLenum)>("glIsEnabled");
        GlState s;
        // GL_VIEWPORT writes four integers, from index 9 to 12. The three entries after it are
        // queried later and overwrite the surplus, so the viewport must keep at least three
        // entries behind it.
        for (int i = 0; i < 14; ++i)
            getInteger(kInts[i], &s.ints[i]);  // the viewport's x only: it is set to (3, y, w, h) below
        Gl<void(APIENTRY*)(GLenum, GLfloat*)>("glGetFloatv")(GL_COLOR_CLEAR_VALUE, s.clear);
        Gl<void(APIENTRY*)(GLenum, GLboolean*)>("glGetBooleanv")(GL_COLOR_WRITEMASK, s.mask);
        // The core profile has no GL_ALPHA_TEST. Asking for it would raise an OpenGL error and
        // upset the glGetError check after playback.
        for (int i = 0; i < (core ? 5 : 6); ++i)
            s.enabled[i] = isEnabled(kSwitches[i]);
        return s;
    }
    bool operator==(const GlState& o) const {
        for (int i = 0; i < 14; ++i)
            if (ints[i] != o.ints[i])
                return false;
        for (int i = 0; i < 4; ++i)
            if (clear[i] != o.clear[i] || mask[i] != o.mask[i])
                return false;
        for (int i = 0; i < 6; ++i)
            if (enabled[i] != o.enabled[i])
                return false;
        return true;
    }
};

// Needs a display (Xvfb): a real window and an OpenGL context. The
// parameter asks for the core profile.
class MovieGlTest : public ::testing::TestWithParam<bool> {
protected:
    void Open(int w, int h, bool core) {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "no display";
        unsetenv("SDL_VIDEODRIVER");
        unsetenv("PVX_SKIP_MOVIES");
        // The profile must be chosen before the context is created.
        PVX::SDL::SetUseCoreProfile(core);
        PVX::SDL::Init();
        SDL_GL_LoadLibrary(nullptr);  // held, as SDL stays up for the run
        m_window = SDL_CreateWindow("movie", 0, 0, w, h, SDL_WINDOW_OPENGL);
        ASSERT_NE(m_window, nullptr) << SDL_GetError();
        m_context = PVX::SDL::CreateGlContext(m_window, 24, 8, 0, false);
        // A skip returns from this helper only, so the test itself must look at m_context before
        // going on.
        if (m_context == nullptr)
            GTEST_SKIP() << "no such context: " << SDL_GetError();
        // Swaps do not wait for the display's refresh, so the movie's own timing decides the pace.
        SDL_GL_SetSwapInterval(0);
    }
    // Runs after a skip or a failed Open too, hence the null checks. The context goes before its
    // window.
    void TearDown() override {
        if (m_context != nullptr)
            PVX::SDL::DeleteGlContext(m_context);
        if (m_window != nullptr)
            SDL_DestroyWindow(m_window);
        // The choice outlasts the test, so it is put back for whatever runs next in this process.
        PVX::SDL::SetUseCoreProfile(false);
    }

    qeltest::TempDir m_dir;
    SDL_Window* m_window = nullptr;
    SDL_GLContext m_context = nullptr;
};

TEST_P(MovieGlTest, LimitedRangeColourLetterboxedAndStateKept) {
    const bool core = GetParam();
    Open(320, 240, core);
    if (m_context == nullptr)
        return;
    // A 4:3 movie in a 16:9 logical back buffer: bars at the sides.
    qeltest::MovieSpec spec;
    spec.frames = 3;
    // The file is Matroska inside despite its name, since WriteMovie takes the muxer from the
    // spec.
    const std::string path = m_dir.Join("intro.bik");
    ASSERT_TRUE(qeltest::WriteMovie(path, spec));
    // The size differs from the 320 x 240 window, so the pixel checks below depend on the logical
    // buffer and not on the window.
    ASSERT_TRUE(PVX::SDL::SetBackBufferSize(m_window, 192, 108));

    // The game's state: every switch the movie turns off is on or odd.
    GLuint texture = 0;
    Gl<void(APIENTRY*)(GLsizei, GLuint*)>("glGenTextures")(1, &texture);
    Gl<void(APIENTRY*)(GLenum, GLuint)>("glBindTexture")(GL_TEXTURE_2D, texture);
    Gl<PFNGLACTIVETEXTUREPROC>("glActiveTexture")(GL_TEXTURE2);
    // An x of 3 is the part of the viewport that the snapshot compares.
    Gl<void(APIENTRY*)(GLint, GLint, GLsizei, GLsizei)>("glViewport")(3, 0, 192, 108);
    auto enable = Gl<void(APIENTRY*)(GLenum)>("glEnable");
    for (GLenum s : {GL_BLEND, GL_CULL_FACE, GL_DEPTH_TEST, GL_SCISSOR_TEST})
        enable(s);
    if (!core)
        enable(GL_ALPHA_TEST);
    Gl<void(APIENTRY*)(GLfloat, GLfloat, GLfloat, GLfloat)>("glClearColor")(0.25f, 0.5f, 0.75f, 0.5f);
    // With green and alpha masked off, a movie that drew without setting its own mask would show
    // the wrong colour.
    Gl<void(APIENTRY*)(GLboolean, GLboolean, GLboolean, GLboolean)>("glColorMask")(1, 0, 1, 0);
    // A row length of 7 would garble picture uploads unless the player sets its own and then
    // restores this one.
    Gl<void(APIENTRY*)(GLenum, GLint)>("glPixelStorei")(GL_UNPACK_ROW_LENGTH, 7);
    Gl<void(APIENTRY*)(GLenum, GLint)>("glPixelStorei")(GL_UNPACK_ALIGNMENT, 1);
    // Taken after the last state change, so that it describes exactly what the player is handed.
    const GlState before = GlState::Read(core);

    // Both start as true, so the checks below also prove that the call wrote them.
    bool skipped = true, aborted = true;
    ASSERT_TRUE(PVX::PlayBinkMovieGL(path.c_str(), 1.0f, 0, 250, &skipped, &aborted));
    EXPECT_FALSE(skipped);
    EXPECT_FALSE(aborted);
    EXPECT_TRUE(PVX::GetLastMovieStats().drawn);
    EXPECT_EQ(3, PVX::GetLastMovieStats().framesShown);
    EXPECT_EQ(Gl<GLenum(APIENTRY*)()>("glGetError")(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_TRUE(before == GlState::Read(core));

    // The last frame stays in the logical back buffer.
    Gl<PFNGLBINDFRAMEBUFFERPROC>("glBindFramebuffer")(GL_READ_FRAMEBUFFER,
                                                      PVX::SDL::GetBackBufferFramebuffer());
    auto readPixels =
        Gl<void(APIENTRY*)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*)>("glReadPixels");
    // Studio-swing BT.601.
    const double y = spec.y / 255.0, cb = spec.cb / 255.0, cr = spec.cr / 255.0;
    // For y 110, cb 100 and cr 170 this gives about 0.692, 0.338 and 0.208, that is 176, 86 and 53
    // out of 255.
    const double rgb[3] = {1.164124 * y + 1.595795 * cr - 0.874069,
                           1.164124 * y - 0.813477 * cr - 0.391449 * cb + 0.531782,
                           1.164124 * y + 2.017822 * cb - 1.085911};
    struct Probe {
        int x, y;
        bool picture;
    };
    // The 64 x 48 picture fills the height of 108 and becomes 144 wide, leaving (192 - 144) / 2 =
    // 24 pixels at each side. The picture spans x 24 to 167, so 96 and 30 lie inside it, 10 and
    // 181 in the black bars.
    for (const Probe& p :
         {Probe{96, 54, true}, Probe{30, 5, true}, Probe{10, 54, false}, Probe{181, 54, false}}) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        unsigned char px[4] = {};
        readPixels(p.x, p.y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
        // The tolerance of 2 leaves room for rounding in the conversion.
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(p.picture ? std::lround(rgb[c] * 255) : 0, px[c], 2) << c;
    }
}

INSTANTIATE_TEST_SUITE_P(Profiles, MovieGlTest, ::testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             // Gives the two runs readable names in the test output.
                             return info.param ? "Core" : "Compat";
                         });

// A 1280 x 720 MPEG-4 movie at 30 frames per second keeps time while drawn.
TEST(MovieGlTiming, HighDefinitionShowsNoLateFrames) {
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "no display";
    if (!qeltest::kTimedBuild)
        GTEST_SKIP() << "real-time decoding is measured in optimised builds only";
    qeltest::TempDir dir;
    qeltest::MovieSpec spec;
    spec.width = 1280;
    spec.height = 720;
    spec.fps = 30;
    // 90 pictures at 30 per second make each run last three seconds.
    spec.frames = 90;
    // 44100 / 30 is exactly 1470 samples per picture, so sound and pictures end together.
    spec.audioRate = 44100;
    spec.mpeg4 = true;
    const std::string path = dir.Join("hd.bik");
    ASSERT_TRUE(qeltest::WriteMovie(path, spec));
    unsetenv("SDL_VIDEODRIVER");
    PVX::SDL::Init();
    SDL_GL_LoadLibrary(nullptr);
    SDL_Window* window = SDL_CreateWindow("movie", 0, 0, 1280, 720, SDL_WINDOW_OPENGL);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    SDL_GLContext context = PVX::SDL::CreateGlContext(window, 24, 8, 0, false);
    // A missing context fails this test, where the fixture's Open would skip.
    ASSERT_NE(context, nullptr) << SDL_GetError();
    SDL_GL_SetSwapInterval(0);
    // The player must be able to keep time; a run disturbed by other work on
    // a shared machine is played again, up to three runs in all.
    int late = -1;
    // Starting at -1 lets the first run happen. The loop stops at the first run without late
    // frames, and each run must still show all 90.
    for (int run = 0; run < 3 && late != 0; ++run) {
        ASSERT_TRUE(PVX::PlayBinkMovieGL(path.c_str(), 1.0f, 0, 250, nullptr, nullptr));
        const PVX::MoviePlayStats& stats = PVX::GetLastMovieStats();
        std::printf("720p30: %d frames shown, %d late, latest %.2f ms behind\n", stats.framesShown,
                    stats.framesLate, stats.maxLateUs / 1000.0);
        EXPECT_TRUE(stats.drawn);
        EXPECT_EQ(90, stats.framesShown);
        late = stats.framesLate;
    }
    // Judges the last run only: it passes if one of the runs kept time, and fails after three late
    // ones.
    EXPECT_EQ(0, late);
    PVX::SDL::DeleteGlContext(context);
    SDL_DestroyWindow(window);
}

}  // namespace
