#include "OzmShaderWarmUp.h"

#include "GLRender.h"
#include "OzmFrameTarget.h"
#include "OzmGL.h"
#include "OzmGLBackEnd.h"
#include "OzmGLScene.h"
#include "OzmGlobals.h"
#include "OzmStillFrame.h"

#include <GL/gl.h>

int OzmShaderWarmUp::s_nNext = 0;

namespace {

// A step: draws as its passes would, answering false when they do not
// run here.
struct WarmUpStep {
    const char* name;
    bool (*draw)();
};

const WarmUpStep kSteps[] = {
    {"frame-buffer effects", &GLRender::WarmUpFrameBufferModifications},
};

constexpr int kStepCount = static_cast<int>(sizeof(kSteps) / sizeof(kSteps[0]));

// The scissor test on with an empty rectangle for the scope; the test and
// the rectangle as they were after it.
class WarmUpScissor {
public:
    WarmUpScissor() : m_bWasOn(OzmGlIsEnabled(GL_SCISSOR_TEST)) {
        g_OzmGlBackEnd.GetIntegerv(GL_SCISSOR_BOX, m_aBox);
        OzmGlScissor(0, 0, 0, 0);
        OzmGlEnable(GL_SCISSOR_TEST);
    }
    ~WarmUpScissor() {
        OzmGlScissor(m_aBox[0], m_aBox[1], m_aBox[2], m_aBox[3]);
        if (!m_bWasOn)
            OzmGlDisable(GL_SCISSOR_TEST);
    }
    WarmUpScissor(const WarmUpScissor&) = delete;
    WarmUpScissor& operator=(const WarmUpScissor&) = delete;

private:
    bool m_bWasOn;
    int m_aBox[4] = {0, 0, 0, 0};
};

bool HaveWarmUpCalls() {
    return g_OzmGlBackEnd.GetIntegerv != nullptr && g_OzmGlScene.Scissor != nullptr &&
           g_OzmGlScene.IsEnabled != nullptr;
}

}  // namespace

int OzmShaderWarmUp::StepCount() {
    return kStepCount;
}

bool OzmShaderWarmUp::Step() {
    if (s_nNext >= kStepCount || !HaveWarmUpCalls())
        return false;
    const WarmUpStep& step = kSteps[s_nNext++];
    // The frame's target, as a frame binds it: the passes read the frame
    // there and draw into it.
    OzmFrameTarget::Begin(static_cast<int>(g_nScreenWidth), static_cast<int>(g_nScreenHeight));
    {
        const WarmUpScissor scissor;
        step.draw();
    }
    OzmFrameTarget::Release();
    // What the steps left in the driver's state is no frame's: the next
    // frame draws whole.
    OzmStillFrame::Invalidate();
    return true;
}

void OzmShaderWarmUp::Reset() {
    s_nNext = 0;
}
