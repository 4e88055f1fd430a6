// The frame-buffer effect switches and the debug-square registry. The
// effects themselves (dream distortion, fury) are drawn by the frame-buffer
// effect code; until it exists their switches change nothing.
#include "GLRender.h"

bool GLRender::m_bSpeedBlurEnabled = false;
bool GLRender::m_bSaturationEnabled = false;
bool GLRender::m_bScanNoiseEnabled = false;
Vector GLRender::m_vSaturationMultiplier(1.0f, 1.0f, 1.0f);
float GLRender::m_fSaturation = 0.0f;
float GLRender::m_fAccumulationRatio = 0.98f;
List<unsigned> GLRender::cm_listSquaresToRender;
COzmTexture* GLRender::m_pDirtyTextures[3] = {nullptr, nullptr, nullptr};
COzmTexture* GLRender::m_pFilmNoiseTexture = nullptr;
COzmTexture* GLRender::m_pHologramFilterTexture = nullptr;
COzmTexture* GLRender::cm_pPsiDistortionTexture = nullptr;
COzmTexture* GLRender::m_pDreamDistortTexture = nullptr;

namespace {

const unsigned kNoPool = 0xFFFFFFFFu;

}  // namespace

void GLRender::EnableDreamDistortion(bool) {}

void GLRender::DisableDreamDistortion() {}

void GLRender::EnableFury(short) {}

void GLRender::SetDirtyTexture(COzmTexture* texture, int index) {
    if (index >= 0 && index < 3)
        m_pDirtyTextures[index] = texture;
}

void GLRender::SetFilmNoiseTexture(COzmTexture* texture) {
    m_pFilmNoiseTexture = texture;
}

void GLRender::FrameBufferModifications(int) {}

void GLRender::FrameBufferModifications2(int) {}

void GLRender::AddSquareToRender(unsigned pool) {
    if (pool != kNoPool)
        cm_listSquaresToRender.Add(pool);
}

void GLRender::RemoveSquareToRender(unsigned pool) {
    if (pool != kNoPool)
        cm_listSquaresToRender.Remove(pool);
}
