#pragma once
// What each pass of a frame asks of the driver: the calls of the renderer's
// wrapped GL tables are counted by their class (draw calls, state changes,
// texture and program binds, programs built, texel and buffer uploads), and GL queries
// run across each pass for the primitives it makes, the fragments it shades
// (pipeline statistics, where the driver has them) and the samples that
// reach the frame. The frame's passes tell the counter where each begins
// (OzmFramePass). With timing on, each pass boundary waits for the driver
// (glFinish), so that a pass's time is its own drawing as well as the
// game's work in it; that makes the frame slower than it is otherwise.
#include <chrono>
#include <cstring>
#include <vector>

#include "MacWGL.h"
#include "OzmFramePass.h"
#include "OzmGL.h"
#include "OzmGLBackEnd.h"
#include "OzmGlWrap.h"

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
    // Counts the calls of the renderer's wrapped tables (OzmGlWrap, which
    // wraps them while someone counts) and starts listening to the passes.
    void Start(bool timing) {
        m_bTiming = timing;
        s_pCounter = this;
        OzmGlWrap::s_pfnCount = &GlPassCounter::OnCall;
        OzmGlWrap::Use(kOzmWrapCount, true);
        LoadQueries();
        OzmFramePass::s_pfnListener = &GlPassCounter::OnPass;
    }
    // The tables are given back unless another user watches them.
    void Stop() {
        OzmFramePass::s_pfnListener = nullptr;
        s_pCounter = nullptr;
        OzmGlWrap::Use(kOzmWrapCount, false);
        OzmGlWrap::s_pfnCount = nullptr;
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

    // A call of the wrapped tables, by its class.
    static void OnCall(int callClass) {
        static constexpr int kMetricOf[] = {-1, kDraws, kClears, kStates, kTextureBinds, kProgramBinds,
                                            kProgramBuilds, kUploads};
        if (callClass > 0 && callClass < static_cast<int>(sizeof(kMetricOf) / sizeof(kMetricOf[0])))
            Count(kMetricOf[callClass]);
    }

    static inline GlPassCounter* s_pCounter = nullptr;
    double m_aCalls[kOzmPassCount][kMetricCount] = {};
    int m_nPass = 0;
    bool m_bTiming = false;
    bool m_bInFrame = false;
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
