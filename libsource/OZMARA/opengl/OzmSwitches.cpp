/*
 * Stores the renderer's settings in globals here and in GLRender statics, so most calls are plain
 * assignments. The shadow calls keep soft shadows from being on without shadows. Requests that
 * depend on hardware or on the player's permission are tested when the call is made, not again
 * later. The debug squares work differently: each takes a vertex pool from GLRender, and the
 * pool's number is its handle.
 */
#include "OzmSwitches.h"

#include <cstring>

#include "GLRender.h"
#include "OzmGLBackEnd.h"
#include "OzmGLExt.h"
#include "OzmGL.h"
#include "MacWGL.h"

#include <GL/gl.h>

int enableshadows = 1;
int enablesoftshadows = 1;
int enablegrass = 1;
int doframebuffer = 1;
unsigned char g_PsiSight = 0;
unsigned char g_gameWantsSpeedBlur = 0;
int g_nCurrentAnisotropy = 0;
unsigned char g_bDisableVertexBufferObjects = 0;
bool g_bVertexBufferObjectsWriteOnly = true;
int g_nUnlockATISoftShadowsForHotFix = 1;
// Black at about half opacity: the alpha byte, the highest, is 0x7F, which is also what
// OzmSetPauseOverlayColor(0, 0, 0, 0.5) produces.
unsigned g_rgbaPauseOverlayColor = 0x7F000000u;

namespace {

// Equals -1 cast to unsigned, the value a failed pool request leaves behind.
const unsigned kOzmSwitchesNoPool = 0xFFFFFFFFu;

// Truncates instead of rounding, so 0.5 gives 127 and 1.0 gives 255. Expects 0 to 1: the mask
// wraps and does not clamp, so 280 would become 24.
unsigned ColorByte(float value) {
    return static_cast<unsigned>(static_cast<int>(value * 255.0f)) & 0xFFu;
}

}  // namespace

void OzmEnableShadows() {
    enableshadows = 1;
}

void OzmDisableShadows() {
    enableshadows = 0;
    enablesoftshadows = 0;
}

void OzmEnableSoftShadows() {
    enablesoftshadows = 1;
    enableshadows = 1;
}

void OzmDisableSoftShadows() {
    enablesoftshadows = 0;
}

void OzmEnableGrass() {
    enablegrass = 1;
}

void OzmDisableGrass() {
    enablegrass = 0;
}

void OzmEnableFrameBufferEffects() {
    doframebuffer = 1;
}

void OzmDisableFrameBufferEffects() {
    doframebuffer = 0;
}

int OzmQueryMaximumAnisotropy() {
    return static_cast<int>(GLRender::largest_supported_anisotropy);
}

int OzmSetAnisotropy(int n) {
    if (GLRender::largest_supported_anisotropy >= static_cast<float>(n)) {
        // With a largest value of 8, asking for 4 stores and returns 4; asking for 16 afterwards
        // changes nothing and returns 4. In the unbounded case the filter value is 1 while
        // g_nCurrentAnisotropy still records n.
        GLRender::cm_nAnisotropy = GLRender::cm_bAnisotropyUnbounded ? 1 : n;
        g_nCurrentAnisotropy = n;
        return n;
    }
    return g_nCurrentAnisotropy;
}

void OzmSetVSyncState(bool on) {
    // The extension call must stay behind this test; without swap control cm_bVSync also keeps its
    // old value.
    if (!OzmSwapControlAvailable())
        return;
    wglSwapIntervalEXT(on ? 1 : 0);
    GLRender::cm_bVSync = on;
}

void OzmSetPauseOverlayColor(float red, float green, float blue, float alpha) {
    g_rgbaPauseOverlayColor = ColorByte(red) | (ColorByte(green) << 8) | (ColorByte(blue) << 16) |
                              (ColorByte(alpha) << 24);
}

bool OzmIsSpeedBlurEnabled() {
    return GLRender::m_bSpeedBlurEnabled;
}

void OzmEnableSpeedBlur() {
    g_gameWantsSpeedBlur = 1;
    // The player's permission is read once, here. A later change of g_allowPsiSpeedEffect does not
    // reach this flag by itself, but the wish stays recorded.
    GLRender::m_bSpeedBlurEnabled = g_allowPsiSpeedEffect != 0;
}

void OzmDisableSpeedBlur() {
    g_gameWantsSpeedBlur = 0;
    GLRender::m_bSpeedBlurEnabled = false;
}

void OzmEnableSaturation() {
    GLRender::m_bSaturationEnabled = true;
}

void OzmDisableSaturation() {
    GLRender::m_bSaturationEnabled = false;
}

void OzmEnableScanNoise() {
    GLRender::m_bScanNoiseEnabled = true;
}

void OzmDisableScanNoise() {
    GLRender::m_bScanNoiseEnabled = false;
}

void OzmEnableClairvoyance(bool letterbox) {
    GLRender::EnableDreamDistortion(letterbox);
}

void OzmDisableClairvoyance() {
    GLRender::DisableDreamDistortion();
}

void OzmEnablePsiSight() {
    // Either capability is enough; with neither, the switch is cleared even if it was on.
    g_PsiSight = OzmFrameBufferModificationsAvailable() || OzmATIFrameBufferModificationsAvailable() ? 1 : 0;
}

void OzmDisablePsiSight() {
    g_PsiSight = 0;
}

int OzmEnablePsiFury(short level) {
    GLRender::EnableFury(level);
    return 0;
}

void OzmSetSaturationParams(Vector multiplier, float saturation) {
    GLRender::m_vSaturationMultiplier = multiplier;
    GLRender::m_fSaturation = saturation;
}

void OzmSetSpeedBlurRatio(float ratio) {
    GLRender::m_fAccumulationRatio = ratio;
}

void OzmDisableVertexBufferObjects() {
    g_bDisableVertexBufferObjects = 1;
}

void OzmDisableVertexBufferObjectsWriteOnly() {
    g_bVertexBufferObjectsWriteOnly = false;
}

void OzmEnableVertexBufferObjectsWriteOnly() {
    g_bVertexBufferObjectsWriteOnly = true;
}

void OzmATIUnlockSoftShadowsForHotFix() {
    g_nUnlockATISoftShadowsForHotFix = 1;
    enablesoftshadows = 0;
}

void OzmSetClearColor(float red, float green, float blue, float alpha) {
    OzmGlClearColor(red, green, blue, alpha);
}

void OzmGetClearColor(float* rgba) {
    // Needs room for four floats. If the entry point is not loaded the array stays untouched, so
    // callers should fill it beforehand.
    if (rgba != nullptr && g_OzmGlBackEnd.GetFloatv != nullptr)
        g_OzmGlBackEnd.GetFloatv(GL_COLOR_CLEAR_VALUE, rgba);
}

unsigned OzmAddDrawableSquare(float* corners, unsigned long colour, const char*, int) {
    // Five vertices of 16 bytes: 12 for the position and 4 for the colour.
    const int kSquareBytes = 80;
    int pool = -1;
    GLRender::RequestPool(GLRender::kPoolVertexData, kSquareBytes, 0, 17, &pool);
    if (pool == -1 || corners == nullptr)
        return kOzmSwitchesNoPool;
    unsigned char* bytes = static_cast<unsigned char*>(GLRender::LockPool(pool, 0, 0, GLRender::kLockWrite));
    if (bytes != nullptr) {
        const unsigned low = static_cast<unsigned>(colour & 0xFFFFFFFFu);
        for (int vertex = 0; vertex < 5; ++vertex) {
            // Vertex 4 wraps to corner 0, so the fifth vertex repeats the first and closes the
            // loop.
            const float* corner = corners + 3 * (vertex % 4);
            std::memcpy(bytes + 16 * vertex, corner, 12);
            std::memcpy(bytes + 16 * vertex + 12, &low, 4);
        }
        GLRender::UnlockPool(pool);
    }
    const unsigned handle = static_cast<unsigned>(pool);
    GLRender::AddSquareToRender(handle);
    return handle;
}

int OzmRemoveDrawableSquare(unsigned long handle) {
    if (static_cast<unsigned>(handle) == kOzmSwitchesNoPool)
        return -1;
    GLRender::RemoveSquareToRender(static_cast<unsigned>(handle));
    return 0;
}
