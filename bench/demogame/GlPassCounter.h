#pragma once
// What each pass of a frame asks of the driver: the renderer's GL tables
// are wrapped with counting entries (draw calls, state changes, texture and
// program binds, programs built, texel and buffer uploads), and GL queries
// run across each pass for the primitives it makes, the fragments it shades
// (pipeline statistics, where the driver has them) and the samples that
// reach the frame. The frame's passes tell the counter where each begins
// (OzmFramePass). With timing on, each pass boundary waits for the driver
// (glFinish), so that a pass's time is its own drawing as well as the
// game's work in it; that makes the frame slower than it is otherwise.
#include <chrono>
#include <cstring>
#include <type_traits>
#include <vector>

#include "MacWGL.h"
#include "OzmFramePass.h"
#include "OzmGL.h"
#include "OzmGLAssets.h"
#include "OzmGLBackEnd.h"
#include "OzmGLData.h"
#include "OzmGLEffects.h"
#include "OzmGLMesh.h"
#include "OzmGLScene.h"

namespace qelbench {

enum GlMetric {
    kDraws,        // glDrawArrays, glDrawElements, glBegin
    kClears,       // glClear
    kStates,       // every call that changes the pipeline's state, binds included
    kTextureBinds, // glBindTexture
    kProgramBinds, // glBindProgramARB
    kProgramBuilds,// glProgramStringARB
    kUploads,      // texel and buffer data handed over or copied
    kTriangles,    // primitives made (GL_PRIMITIVES_GENERATED)
    kFragments,    // fragments shaded (pipeline statistics; 0 without them)
    kSamples,      // samples through the depth and stencil tests
    kMilliseconds, // the pass's time, with timing on
    kMetricCount
};

inline const char* const kGlMetricNames[kMetricCount] = {
    "draws", "clears", "states", "tex_binds", "prog_binds", "prog_builds", "uploads", "tris", "frags", "samples", "ms"};

inline const char* const kPassNames[kOzmPassCount] = {"other",    "rooms",   "grass", "objects", "shadows",
                                                      "emitters", "effects", "gamma", "gui"};

struct GlPassTotals {
    double value[kOzmPassCount][kMetricCount] = {};
    int frames = 0;
    double Frame(int metric) const {
        double sum = 0;
        for (int pass = 0; pass < kOzmPassCount; ++pass)
            sum += value[pass][metric];
        return sum;
    }
};

class GlPassCounter {
public:
    // Wraps the tables (once per context: the device fills them anew when
    // it starts) and starts listening to the passes.
    void Start(bool timing) {
        m_bTiming = timing;
        s_pCounter = this;
        if (!m_bWrapped)
            Wrap(true);
        m_bWrapped = true;
        LoadQueries();
        OzmFramePass::s_pfnListener = &GlPassCounter::OnPass;
    }
    // The tables get their former entries back: the still frame's skip
    // works again after the count.
    void Stop() {
        OzmFramePass::s_pfnListener = nullptr;
        s_pCounter = nullptr;
        if (m_bWrapped)
            Wrap(false);
        m_bWrapped = false;
    }
    // Around one frame; the frame's counts go to totals.
    void BeginFrame() {
        m_bInFrame = true;
        std::memset(m_aCalls, 0, sizeof(m_aCalls));
        m_nPass = OzmFramePass::Current();
        m_vSpans.clear();
        m_nTaken = 0;
        m_tMark = std::chrono::steady_clock::now();
        BeginSpan(m_nPass);
    }
    void EndFrame(GlPassTotals& totals) {
        EndSpan();
        m_bInFrame = false;
        for (const Span& span : m_vSpans) {
            for (int k = 0; k < 3; ++k) {
                if (span.query[k] == 0 || m_pfnGetQueryObject == nullptr)
                    continue;
                unsigned long long result = 0;
                m_pfnGetQueryObject(span.query[k], kGlQueryResult, &result);
                totals.value[span.pass][kTriangles + k] += static_cast<double>(result);
            }
        }
        for (int pass = 0; pass < kOzmPassCount; ++pass)
            for (int metric = 0; metric < kMetricCount; ++metric)
                totals.value[pass][metric] += m_aCalls[pass][metric];
        std::memset(m_aCalls, 0, sizeof(m_aCalls));
        ++totals.frames;
    }
    bool HasFragments() const { return m_bStatistics; }

    static void Count(int metric) {
        if (s_pCounter != nullptr && s_pCounter->m_bInFrame)
            ++s_pCounter->m_aCalls[s_pCounter->m_nPass][metric];
    }

private:
    static constexpr unsigned kGlPrimitivesGenerated = 0x8C87;
    static constexpr unsigned kGlFragmentShaderInvocations = 0x82F4;
    static constexpr unsigned kGlSamplesPassed = 0x8914;
    static constexpr unsigned kGlQueryResult = 0x8866;
    static constexpr unsigned kGlExtensions = 0x1F03;

    struct Span {
        int pass = 0;
        unsigned query[3] = {0, 0, 0};
    };

    static void OnPass(int pass) {
        if (s_pCounter == nullptr || !s_pCounter->m_bInFrame)
            return;
        s_pCounter->EndSpan();
        s_pCounter->m_nPass = pass;
        s_pCounter->BeginSpan(pass);
    }

    void BeginSpan(int pass) {
        Span span;
        span.pass = pass;
        const unsigned targets[3] = {kGlPrimitivesGenerated, kGlFragmentShaderInvocations, kGlSamplesPassed};
        for (int k = 0; k < 3; ++k) {
            if (m_pfnBeginQuery == nullptr || (k == 1 && !m_bStatistics))
                continue;
            span.query[k] = TakeQuery();
            m_pfnBeginQuery(targets[k], span.query[k]);
        }
        m_vSpans.push_back(span);
    }
    void EndSpan() {
        if (m_vSpans.empty())
            return;
        const Span& span = m_vSpans.back();
        const unsigned targets[3] = {kGlPrimitivesGenerated, kGlFragmentShaderInvocations, kGlSamplesPassed};
        for (int k = 0; k < 3; ++k)
            if (span.query[k] != 0 && m_pfnEndQuery != nullptr)
                m_pfnEndQuery(targets[k]);
        if (m_bTiming) {
            if (m_pfnFinish != nullptr)
                m_pfnFinish();
            const auto now = std::chrono::steady_clock::now();
            m_aCalls[span.pass][kMilliseconds] += std::chrono::duration<double, std::milli>(now - m_tMark).count();
            m_tMark = now;
        }
    }
    // The frame's next query object (made once, used again each frame).
    unsigned TakeQuery() {
        if (m_nTaken == m_vQueries.size()) {
            unsigned name = 0;
            m_pfnGenQueries(1, &name);
            m_vQueries.push_back(name);
        }
        return m_vQueries[m_nTaken++];
    }

    void LoadQueries() {
        m_pfnGenQueries = reinterpret_cast<void(APIENTRY*)(int, unsigned*)>(wglGetProcAddress("glGenQueries"));
        m_pfnBeginQuery = reinterpret_cast<void(APIENTRY*)(unsigned, unsigned)>(wglGetProcAddress("glBeginQuery"));
        m_pfnEndQuery = reinterpret_cast<void(APIENTRY*)(unsigned)>(wglGetProcAddress("glEndQuery"));
        m_pfnGetQueryObject = reinterpret_cast<void(APIENTRY*)(unsigned, unsigned, unsigned long long*)>(
            wglGetProcAddress("glGetQueryObjectui64v"));
        m_pfnFinish = reinterpret_cast<void(APIENTRY*)()>(wglGetProcAddress("glFinish"));
        if (m_pfnGenQueries == nullptr || m_pfnEndQuery == nullptr || m_pfnGetQueryObject == nullptr)
            m_pfnBeginQuery = nullptr;
        const unsigned char* list =
            g_OzmGlBackEnd.GetString != nullptr ? g_OzmGlBackEnd.GetString(kGlExtensions) : nullptr;
        m_bStatistics = list != nullptr &&
                        std::strstr(reinterpret_cast<const char*>(list), "GL_ARB_pipeline_statistics_query") != nullptr;
    }

    // One counting entry per table slot: it counts under metric, then calls
    // the slot's former entry.
    template <auto& Table, auto Slot, int Metric>
    struct Counted {
        using Entry = std::remove_reference_t<decltype(Table.*Slot)>;
        static inline Entry s_pfnOriginal = nullptr;
        template <class R, class... A>
        static R Call(A... args) {
            Count(Metric);
            return s_pfnOriginal(args...);
        }
        template <class R, class... A>
        static Entry Make(R (*)(A...)) {
            return &Call<R, A...>;
        }
        // Wraps the slot's entry, or (wrap false) puts the former one back.
        static void Install(bool wrap) {
            Entry entry = Table.*Slot;
            if (entry == nullptr)
                return;
            if (!wrap) {
                if (entry == Make(entry))
                    Table.*Slot = s_pfnOriginal;
                return;
            }
            if (entry == Make(entry))
                return;
            s_pfnOriginal = entry;
            Table.*Slot = Make(entry);
        }
    };

    static void Wrap(bool wrap) {
#define QEL_COUNT(table, slot, metric) \
    Counted<table, &std::remove_reference_t<decltype(table)>::slot, metric>::Install(wrap)
        QEL_COUNT(g_OzmGl, Clear, kClears);
        QEL_COUNT(g_OzmGl, ClearColor, kStates);
        QEL_COUNT(g_OzmGl, Enable, kStates);
        QEL_COUNT(g_OzmGl, Disable, kStates);
        QEL_COUNT(g_OzmGl, BlendFunc, kStates);
        QEL_COUNT(g_OzmGl, Viewport, kStates);
        QEL_COUNT(g_OzmGl, BindProgramARB, kProgramBinds);
        QEL_COUNT(g_OzmGl, ProgramStringARB, kProgramBuilds);
        QEL_COUNT(g_OzmGl, Begin, kDraws);
        QEL_COUNT(g_OzmGl, BindTexture, kTextureBinds);
        QEL_COUNT(g_OzmGl, TexParameteri, kStates);
        QEL_COUNT(g_OzmGl, ActiveTextureARB, kStates);

        QEL_COUNT(g_OzmGlData, BindBufferARB, kStates);
        QEL_COUNT(g_OzmGlData, BufferDataARB, kUploads);
        QEL_COUNT(g_OzmGlData, BufferSubDataARB, kUploads);
        QEL_COUNT(g_OzmGlData, MapBufferARB, kUploads);
        QEL_COUNT(g_OzmGlData, DrawArrays, kDraws);
        QEL_COUNT(g_OzmGlData, DrawElements, kDraws);
        QEL_COUNT(g_OzmGlData, TexParameterf, kStates);
        QEL_COUNT(g_OzmGlData, TexImage2D, kUploads);
        QEL_COUNT(g_OzmGlData, TexSubImage2D, kUploads);
        QEL_COUNT(g_OzmGlData, TexImage3D, kUploads);
        QEL_COUNT(g_OzmGlData, TexSubImage3D, kUploads);
        QEL_COUNT(g_OzmGlData, CompressedTexImage2DARB, kUploads);
        QEL_COUNT(g_OzmGlData, Build2DMipmaps, kUploads);

        QEL_COUNT(g_OzmGlScene, PushAttrib, kStates);
        QEL_COUNT(g_OzmGlScene, PopAttrib, kStates);
        QEL_COUNT(g_OzmGlScene, DepthFunc, kStates);
        QEL_COUNT(g_OzmGlScene, LightModelfv, kStates);
        QEL_COUNT(g_OzmGlScene, StencilFunc, kStates);
        QEL_COUNT(g_OzmGlScene, StencilOp, kStates);
        QEL_COUNT(g_OzmGlScene, StencilMask, kStates);
        QEL_COUNT(g_OzmGlScene, ClearStencil, kStates);
        QEL_COUNT(g_OzmGlScene, ColorMask, kStates);
        QEL_COUNT(g_OzmGlScene, ProgramEnvParameter4fARB, kStates);
        QEL_COUNT(g_OzmGlScene, Fogfv, kStates);
        QEL_COUNT(g_OzmGlScene, Fogf, kStates);
        QEL_COUNT(g_OzmGlScene, Fogi, kStates);
        QEL_COUNT(g_OzmGlScene, Lightfv, kStates);
        QEL_COUNT(g_OzmGlScene, Lightf, kStates);
        QEL_COUNT(g_OzmGlScene, TexEnvi, kStates);
        QEL_COUNT(g_OzmGlScene, FrontFace, kStates);
        QEL_COUNT(g_OzmGlScene, Scissor, kStates);
        QEL_COUNT(g_OzmGlScene, StencilOpSeparate, kStates);

        QEL_COUNT(g_OzmGlBackEnd, ActiveTextureARB, kStates);
        QEL_COUNT(g_OzmGlBackEnd, ClientActiveTextureARB, kStates);
        QEL_COUNT(g_OzmGlBackEnd, EnableClientState, kStates);
        QEL_COUNT(g_OzmGlBackEnd, DisableClientState, kStates);
        QEL_COUNT(g_OzmGlBackEnd, EnableVertexAttribArrayARB, kStates);
        QEL_COUNT(g_OzmGlBackEnd, DisableVertexAttribArrayARB, kStates);
        QEL_COUNT(g_OzmGlBackEnd, PolygonMode, kStates);

        QEL_COUNT(g_OzmGlMesh, TexGeni, kStates);
        QEL_COUNT(g_OzmGlMesh, FrontFace, kStates);

        QEL_COUNT(g_OzmGlAssets, DepthMask, kStates);
        QEL_COUNT(g_OzmGlAssets, AlphaFunc, kStates);
        QEL_COUNT(g_OzmGlAssets, Materialfv, kStates);

        QEL_COUNT(g_OzmGlEffects, Enable, kStates);
        QEL_COUNT(g_OzmGlEffects, Disable, kStates);
        QEL_COUNT(g_OzmGlEffects, BlendFunc, kStates);
        QEL_COUNT(g_OzmGlEffects, BlendFuncSeparate, kStates);
        QEL_COUNT(g_OzmGlEffects, DepthMask, kStates);
        QEL_COUNT(g_OzmGlEffects, Viewport, kStates);
        QEL_COUNT(g_OzmGlEffects, Begin, kDraws);
        QEL_COUNT(g_OzmGlEffects, BindTexture, kTextureBinds);
        QEL_COUNT(g_OzmGlEffects, TexParameteri, kStates);
        QEL_COUNT(g_OzmGlEffects, TexImage1D, kUploads);
        QEL_COUNT(g_OzmGlEffects, TexImage2D, kUploads);
        QEL_COUNT(g_OzmGlEffects, CopyTexImage2D, kUploads);
        QEL_COUNT(g_OzmGlEffects, CopyTexSubImage2D, kUploads);
        QEL_COUNT(g_OzmGlEffects, BindFramebuffer, kStates);
        QEL_COUNT(g_OzmGlEffects, DrawBuffer, kStates);
        QEL_COUNT(g_OzmGlEffects, ReadBuffer, kStates);
        QEL_COUNT(g_OzmGlEffects, ClearColor, kStates);
        QEL_COUNT(g_OzmGlEffects, Clear, kClears);
        QEL_COUNT(g_OzmGlEffects, BindProgramARB, kProgramBinds);
        QEL_COUNT(g_OzmGlEffects, ProgramStringARB, kProgramBuilds);
        QEL_COUNT(g_OzmGlEffects, ProgramEnvParameter4fARB, kStates);
        QEL_COUNT(g_OzmGlEffects, StencilFunc, kStates);
        QEL_COUNT(g_OzmGlEffects, StencilOp, kStates);
        QEL_COUNT(g_OzmGlEffects, StencilMask, kStates);
        QEL_COUNT(g_OzmGlEffects, PushAttrib, kStates);
        QEL_COUNT(g_OzmGlEffects, PopAttrib, kStates);
#undef QEL_COUNT
    }

    static inline GlPassCounter* s_pCounter = nullptr;
    double m_aCalls[kOzmPassCount][kMetricCount] = {};
    int m_nPass = 0;
    bool m_bTiming = false;
    bool m_bInFrame = false;
    bool m_bWrapped = false;
    bool m_bStatistics = false;
    size_t m_nTaken = 0;
    std::vector<Span> m_vSpans;
    std::vector<unsigned> m_vQueries;
    std::chrono::steady_clock::time_point m_tMark;
    void(APIENTRY* m_pfnGenQueries)(int, unsigned*) = nullptr;
    void(APIENTRY* m_pfnBeginQuery)(unsigned, unsigned) = nullptr;
    void(APIENTRY* m_pfnEndQuery)(unsigned) = nullptr;
    void(APIENTRY* m_pfnGetQueryObject)(unsigned, unsigned, unsigned long long*) = nullptr;
    void(APIENTRY* m_pfnFinish)() = nullptr;
};

}  // namespace qelbench
