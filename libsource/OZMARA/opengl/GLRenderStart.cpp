// The GL render system's start and stop as the renderer device drives
// them, its texture-stage cache and the view transform.

#include <cmath>

#include "COzmGUIQuadGroup.h"
#include "GLRender.h"
#include "OzmSkin.h"
#include "GLRenderTables.h"
#include "MacWGL.h"
#include "OzmGLBackEnd.h"
#include "OzmGLExt.h"
#include "OzmGlArrays.h"

#include <GL/gl.h>
#include <GL/glext.h>

bool GLRender::cm_bVSync = true;
HGLRC GLRender::m_hGLRC = nullptr;
HDC GLRender::m_hDC = nullptr;
unsigned GLRender::cm_nGLCurrentTID[6] = {0, 0, 0, 0, 0, 0};
unsigned GLRender::cm_uiCurrentStage = 0;
float GLRender::m_PsiSightColor[4] = {0.0f, 0.0f, 0.0f, 1.0f};
float GLRender::m_PerInstanceIllumination[4] = {0.5f, 0.5f, 0.5f, 1.0f};

namespace {

const unsigned kStageCount = 6;
// The generic vertex attributes behind client-state indices 4 to 11.
const unsigned kAttributeArrays[8] = {1, 3, 4, 5, 12, 13, 14, 15};
const int kFirstAttributeIndex = 4;
const int kVertexArrayRangeIndex = 12;

// Fixed-function arrays through the client-state enable; the generic
// attributes through their own enable (the NV enums of the table are not
// accepted by every implementation); the Apple range array only where it
// was detected.
void SetClientState(int index, bool on) {
    if (index < 0 || index >= kOzmClientStateCount)
        return;
    if (index >= kFirstAttributeIndex && index < kFirstAttributeIndex + 8) {
        const unsigned attribute = kAttributeArrays[index - kFirstAttributeIndex];
        on ? OzmGlArrays::EnableAttribute(attribute) : OzmGlArrays::DisableAttribute(attribute);
        return;
    }
    if (index == kVertexArrayRangeIndex && !(GLRender::existingextensions & NV_VERTEX_ARRAY_RANGE_BIT))
        return;
    on ? OzmGlArrays::EnableClientState(clientStateTranslationTable[index])
       : OzmGlArrays::DisableClientState(clientStateTranslationTable[index]);
}

}  // namespace

void GLRender::InitializeAntiAliasing() {}

void GLRender::InitRenderSystem() {
    m_hGLRC = wglGetCurrentContext();
    m_hDC = wglGetCurrentDC();
    for (unsigned& tid : cm_nGLCurrentTID)
        tid = 0;
    cm_uiCurrentStage = 0;
}

void GLRender::SetCurrentStageTID(unsigned stage, unsigned tid) {
    if (stage < kStageCount)
        cm_nGLCurrentTID[stage] = tid;
}

void GLRender::SelectTextureStage(unsigned stage) {
    cm_uiCurrentStage = stage;
    if (OzmMultiTextureAvailable() && g_OzmGlBackEnd.ActiveTextureARB != nullptr)
        g_OzmGlBackEnd.ActiveTextureARB(GL_TEXTURE0_ARB + stage);
}

void GLRender::SelectClientTextureStage(unsigned stage) {
    if (OzmMultiTextureAvailable())
        OzmGlArrays::SelectClientUnit(stage);
}

void GLRender::EnableClientState(int index) {
    SetClientState(index, true);
}

void GLRender::DisableClientState(int index) {
    SetClientState(index, false);
}

void GLRender::SetViewTransform(Vector& position, Quaternion& orientation) {
    const OzmGlBackEndApi& gl = g_OzmGlBackEnd;
    if (gl.MatrixMode == nullptr || gl.LoadIdentity == nullptr || gl.Translatef == nullptr)
        return;
    gl.MatrixMode(GL_MODELVIEW);
    gl.LoadIdentity();
    gl.MatrixMode(GL_MODELVIEW);
    if (multmatrix) {
        float matrix[16];
        const Quaternion inverse(-orientation.w, orientation.x, orientation.y, orientation.z);
        MakeMatrix4x4(matrix, Vector(0.0f, 0.0f, 0.0f), inverse);
        if (gl.MultMatrixf != nullptr)
            gl.MultMatrixf(matrix);
    } else {
        const float cw = orientation.w > 1.0f ? 1.0f : (orientation.w < -1.0f ? -1.0f : orientation.w);
        const float degrees = 2.0f * std::acos(cw) * -57.29578f;
        const Vector axis = orientation.axis();
        if (gl.Rotatef != nullptr)
            gl.Rotatef(degrees, axis.x, axis.y, axis.z);
    }
    gl.Translatef(-position.x, -position.y, -position.z);
}

// The device context recorded at start is the device's own: the device
// releases it after this (it took it), so it is only forgotten here.
void GLRender::Shutdown(int full) {
    if (manRef != nullptr)
        manRef->BackUpPoolManager();
    ShutdownFrameBufferModifications();
    COzmGUIQuadGroup::Reset();
    m_hDC = nullptr;
    m_hGLRC = nullptr;
    if (full) {
        OzmSkinReleasePools();
        ReleaseShadowPools();
        DeletePool(cm_nLensFlarePool);
        cm_nLensFlarePool = -1;
        delete manRef;
        manRef = nullptr;
    }
}
