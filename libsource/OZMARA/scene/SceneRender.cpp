// The scene frame: Scene::Render, the 22 steps of RenderSinglePass and the
// geometry passes around the bucket passes.
#include "SceneRender.h"

#include "COzmRoom.h"
#include "COzmTexture.h"
#include "Camera.h"
#include "GLRender.h"
#include "Gob.h"
#include "LightManager.h"
#include "OzmFramePass.h"
#include "OzmGL.h"
#include "OzmGLAssets.h"
#include "OzmGLExt.h"
#include "OzmGLScene.h"
#include "OzmGlobals.h"
#include "OzmScene.h"
#include "OzmSceneControl.h"
#include "OzmSwitches.h"
#include "PVXClock.h"
#include "Part.h"
#include "RenderBuckets.h"
#include "Scene.h"
#include "SceneGlSteps.h"
#include "SceneBSP.h"
#include "VertexProgram.h"
#include "WindManager.h"
#include "nodedata.h"

// Draws one frame of a scene. The entry call takes the time, sets up the GL state and then either
// runs 22 numbered steps in order or, for a scene with neither rooms nor a BSP, draws the objects
// alone. The steps work on each other through GL state and globals: the early ones set fog,
// blending and ambient light, the middle ones draw rooms, shadows, objects and emitters, and the
// later ones rework the picture before the last resets the state. Moving a step therefore changes
// what the following ones start from. Several of the switches below turn whole steps off.
int enablescenerender = 1;
int interleaveanimations = 1;
int enablerenderstatic = 1;
int enablerenderdynamic = 1;
float grassalphatest = 0.4f;
float alphatest = 0.0f;
int enableemitters = 1;
int enablerender = 1;
int newsorting = 1;
int dogobrender = 1;
int enablerendertriggers = 0;
int enablevisibilitytest = 0;
int rendertransparentcharacters = 0;
int renderpersonalspace = 0;
int renderpaths = 0;
uint32_t g_SceneRender_CurrentTime_ms = 0;
int numgobs = 0;

using namespace scenegl;

namespace {

void FrontMaterial(unsigned name, float r, float g, float b, float a) {
    const float values[4] = {r, g, b, a};
    // The entry point is held as a pointer and may be unset, in which case the material stays as
    // it was.
    if (g_OzmGlAssets.Materialfv)
        g_OzmGlAssets.Materialfv(kOzmGlFront, name, values);
}

void SceneRenderStandardBlend() {
    OzmGlBlendFunc(blendTranslationTable[OZM_SRC_ALPHA], blendTranslationTable[OZM_ONE_MINUS_SRC_ALPHA]);
}

// Both the switch here and the runtime setting must be on. Render reads the answer once per frame,
// so its stamp goes up exactly once even if the setting changes midway.
bool SceneRenderInterleaved() {
    return interleaveanimations != 0 && OzmInterleavedAnimationsEnabled() != 0;
}

// The camera's turn into the vertex programs' environment: parameters 92,
// 91 and 90 take the columns of the camera orientation's matrix with the
// camera position's x, y and z, parameter 89 (0, 0, 0, 1).
void LoadCameraIntoVertexPrograms() {
    if (!OzmNV2xLevelShadersAvailable() || CurrentCamera == nullptr)
        return;
    const Quaternion q = CurrentCamera->GetOrientation();
    const Vector p = CurrentCamera->GetPosition();
    const float w = q.w, x = q.x, y = q.y, z = q.z;
    // The rows written here are the columns of the usual rotation matrix, so a column of m is one
    // row of camera-to-world, with the position as its fourth value. For a quarter turn about z (w
    // = z = 0.7071), parameter 92 becomes (0, -1, 0, p.x) and 91 becomes (1, 0, 0, p.y), which
    // takes the camera's x axis to the world's y. The formula needs a unit quaternion.
    const float m[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y + w * z), 2 * (x * z - w * y)},
                           {2 * (x * y - w * z), 1 - 2 * (x * x + z * z), 2 * (y * z + w * x)},
                           {2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y)}};
    const float position[3] = {p.x, p.y, p.z};
    for (int column = 0; column < 3; ++column)
        if (usearbvertexprograms != 0)
            OzmGlProgramEnvParameter(kOzmGlVertexProgramARB, 92 - column, m[0][column], m[1][column],
                                     m[2][column], position[column]);
    if (usearbvertexprograms != 0)
        OzmGlProgramEnvParameter(kOzmGlVertexProgramARB, 89, 0.0f, 0.0f, 0.0f, 1.0f);
}

}  // namespace

void Scene::UpdateEmitters() {
    // The global is borrowed for the run and put back at the end, so a caller that had another
    // scene current keeps it.
    COzmScene* outer = currentscene;
    currentscene = this;
    auto prerun = [](PartEmitter* emitter) {
        // 100 steps of 0.1 make 10 seconds of particle time, so an emitter is already in full flow
        // when it is first seen.
        for (int step = 0; step < 100; ++step)
            emitter->AnimateParticles(0.1f);
    };
    for (int i = 0; i < m_pRooms.count; ++i)
        if (nodedata* data = NodeData(m_pRooms[i]))
            for (int k = 0; k < data->m_pEmitters.count; ++k)
                prerun(data->m_pEmitters[k]);
    for (int i = 0; i < m_pEmitters.count; ++i)
        prerun(m_pEmitters[i]);
    currentscene = outer;
}

void Scene::Render() {
    OzmATIValidate();
    g_pLastScene = this;
    g_SceneRender_CurrentTime_ms = timeGetTime();
    // The stamp is still 0 only before the first frame has counted it up, so the emitters' long
    // pre-run is not repeated on each frame.
    if (m_nAnimationStamp == 0)
        UpdateEmitters();
    const bool interleaved = SceneRenderInterleaved();
    // Without interleaving the stamp moves on before drawing; with it, the stamp holds its value
    // through the frame and moves on at the end. Either way it counts up even when drawing is
    // switched off.
    if (!interleaved)
        ++m_nAnimationStamp;
    if (enablescenerender != 0) {
        m_cFocusGob.SetPosition(m_vSceneFocus);
        PartTriMesh::m_bMaterialHasChanged = true;
        OzmTextureMakeCurrent();
        OzmTextureForceControllerUpdate();
        currentscene = this;
        ManageSceneBSP(this);
        // The matching pop brings back blending, alpha test, fog and the enables. The depth
        // function and the client arrays lie outside these bits, so the pop does not restore them.
        OzmGlPushAttrib(kOzmGlColorBufferBitAttrib | kOzmGlEnableBit | kOzmGlFogBit);
        OzmGlDepthFunc(kOzmGlLequal);
        GLRender::EnableClientState(kNormalArray);
        GLRender::EnableClientState(kTexCoordArray);
        GLRender::EnableClientState(kVertexArray);
        Enable(OZM_ALPHA_TEST);
        AlphaGreater(alphatest);
        Enable(OZM_LIGHTING);
        if (m_pBSP != nullptr || m_pRooms.count > 0) {
            m_pWindManager->updateTimer(DeltaT);
            RenderSinglePass();
            OzmGlPopAttrib();
            currentscene = nullptr;
        } else {
            // Objects are drawn before they are stepped. The stepping loop runs from the end and
            // tests the index again, so a list that shrinks during Animate is not read past its
            // end: with 5 objects cut to 3 at index 4, index 3 is skipped and 2 comes next.
            RenderOnlyGobs();
            // Without the object pass nothing else would step the objects
            // while interleaving is on; they take that pass's closing step.
            if (interleaved)
                for (int i = m_pObjects.count - 1; i >= 0; --i)
                    if (i < m_pObjects.count)
                        m_pObjects[i]->Animate(DeltaT);
            currentscene = nullptr;
            OzmGlPopAttrib();
        }
    }
    if (interleaved)
        ++m_nAnimationStamp;
}

void Scene::RenderSinglePass() {
    for (int step = 1; step <= 22; ++step)
        RunPassStep(step);
}

namespace {

// The measured pass each step belongs to.
int PassOfStep(int step) {
    // Step 5 falls under the default because RenderStaticGeometry opens its own scopes for rooms
    // and grass.
    switch (step) {
        case 8:
        case 9:
            return kOzmPassShadows;
        case 10:
        case 14:
        case 16:
            return kOzmPassObjects;
        case 13:
            return kOzmPassEmitters;
        case 15:
        case 17:
        case 19:
        case 20:
        case 21:
            return kOzmPassEffects;
        default:
            return kOzmPassOther;
    }
}

}  // namespace

void Scene::RunPassStep(int step) {
    // Read afresh for each step; without a current room the shadows and both frame buffer steps do
    // nothing.
    const bool room = m_pCurrentRoom != nullptr;
    const OzmFramePass pass(PassOfStep(step));
    switch (step) {
        case 1:
            GLRender::SetDirtyTexture(0, m_pEffectTextures[2]);
            GLRender::SetDirtyTexture(1, m_pEffectTextures[3]);
            GLRender::SetDirtyTexture(2, m_pEffectTextures[4]);
            GLRender::m_pHologramFilterTexture = m_pEffectTextures[6];
            break;
        case 2:
            LoadCameraIntoVertexPrograms();
            break;
        case 3:
            DoFog();
            break;
        case 4:
            Enable(OZM_BLEND);
            SceneRenderStandardBlend();
            Disable(OZM_STENCIL_TEST);
            GLRender::DisableClientState(kColorArray);
            OzmGlDisable(kOzmGlColorMaterial);
            // Rooms are drawn with no global ambient light; step 6 brings in the scene's own
            // ambient for what follows, so step 5 has to stay between the two.
            OzmGlLightModelAmbient(0.0f, 0.0f, 0.0f, 1.0f);
            DepthWrites(true);
            break;
        case 5:
            if (enablerenderstatic != 0)
                RenderStaticGeometry();
            break;
        case 6:
            OzmGlLightModelAmbient(m_vAmbient.x, m_vAmbient.y, m_vAmbient.z, 1.0f);
            GLRender::DisableClientState(kColorArray);
            OzmGlDisable(kOzmGlColorMaterial);
            break;
        case 7:
            if (enablerendertriggers != 0) {
                SetShadowStencilBuffer();
                DoTriggerBucket();
                DoHighlightTriggers(false);
            }
            break;
        case 8:
            // The shadows' stencil; without shadows nothing up to the
            // emitters' own clear reads it.
            if (enableshadows != 0)
                SetShadowStencilBuffer();
            break;
        case 9:
            if (room && enableshadows != 0)
                RenderShadows(0, 1, 1, 0);
            break;
        case 10:
            if (enablerenderdynamic != 0) {
                RenderDynamicGeometry();
                DoHologramGobBuckets();
            }
            break;
        case 11:
            RenderPersonalSpace(this);
            RenderPaths(this);
            break;
        case 12:
            if (enablerendertriggers != 0) {
                SetShadowStencilBuffer();
                DoHighlightTriggers(true);
            }
            break;
        case 13:
            DoEmitterBucket();
            break;
        case 14:
            DoGlowBladeBucket();
            break;
        case 15:
            GLRender::RenderDrawableSquares();
            break;
        case 16:
            RenderMotionBlur();
            break;
        case 17:
            DoDistortionBuckets();
            break;
        case 18:
            GLRender::SetFilmNoiseTexture(m_pEffectTextures[0]);
            GLRender::cm_pPsiDistortionTexture = m_pEffectTextures[1];
            GLRender::m_pDreamDistortTexture = m_pEffectTextures[5];
            AlphaGreater(0.0f);
            break;
        case 19:
            // 63 is 31 with the bit worth 32 added, set only while the push bucket holds
            // something.
            if (room)
                GLRender::FrameBufferModifications(g_listPsiPushBucket.count > 0 ? 63 : 31);
            break;
        case 20:
            RenderLensFlares();
            break;
        case 21:
            if (room) {
                // Depth test and lighting stay off after this step until step 22 settles them.
                Disable(OZM_DEPTH_TEST);
                Disable(OZM_LIGHTING);
                GLRender::FrameBufferModifications2(31);
            }
            break;
        case 22:
            Disable(OZM_STENCIL_TEST);
            Disable(OZM_LIGHTING);
            Enable(OZM_ALPHA_TEST);
            Enable(OZM_DEPTH_TEST);
            Enable(OZM_BLEND);
            Disable(OZM_FOG);
            // The attribute pop in Render does not cover client arrays, so they are switched off
            // by hand here.
            GLRender::DisableClientState(kNormalArray);
            GLRender::DisableClientState(kTexCoordArray);
            GLRender::DisableClientState(kVertexArray);
            GLRender::DisableClientState(kColorArray);
            OzmGlDisable(kOzmGlColorMaterial);
            break;
        default:
            break;
    }
}

void Scene::RenderStaticGeometry() {
    OzmVertexProgramMakeCurrent();
    // The material is set to white without emission before the mesh buckets, so no colour left
    // over from earlier drawing tints the rooms.
    m_pLightManager->EnableLightsDynamicOnly();
    FrontMaterial(kOzmGlAmbient, 1.0f, 1.0f, 1.0f, 1.0f);
    FrontMaterial(kOzmGlDiffuse, 1.0f, 1.0f, 1.0f, 1.0f);
    FrontMaterial(kOzmGlEmission, 0.0f, 0.0f, 0.0f, 1.0f);
    {
        const OzmFramePass pass(kOzmPassRooms);
        DoMeshBuckets();
    }
    const OzmFramePass pass(kOzmPassGrass);
    DoBinBucket();
}

void Scene::RenderDynamicGeometry() {
    // The stencil test passes everywhere, and a pixel that also passes the depth test gets the
    // clear value written back. Objects thus wipe whatever the shadow steps left in the stencil
    // where they are visible, while hidden object pixels leave it alone.
    if (enableshadows != 0) {
        Enable(OZM_STENCIL_TEST);
        OzmGlStencilMask(255);
        OzmGlStencilFunc(kOzmGlAlways, OzmGetStencilClearValue(), 0xFFFFFFFFu);
        OzmGlStencilOp(kOzmGlKeep, kOzmGlKeep, kOzmGlReplace);
    }
    OzmVertexProgramMakeCurrent();
    DoGobBuckets();
}

void Scene::RenderOnlyGobs() {
    const OzmFramePass pass(kOzmPassObjects);
    m_pLightManager->EnableLights();
    Disable(OZM_ALPHA_TEST);
    OzmVertexProgramMakeCurrent();
    // Objects are drawn in list order, with no sorting and no buckets.
    for (int i = 0; i < m_pObjects.count; ++i)
        m_pObjects[i]->Render(false);
}

void Scene::RenderMotionBlur() {
    GLRender::EnableClientState(kTexCoordArray);
    GLRender::EnableClientState(kVertexArray);
    GLRender::EnableClientState(kNormalArray);
    GLRender::EnableClientState(kColorArray);
    Enable(OZM_BLEND);
    Enable(OZM_DEPTH_TEST);
    // Blurs are still hidden by nearer surfaces but leave no depth of their own, so overlapping
    // ones blend instead of cutting each other off. Writes must come back on afterwards, or later
    // drawing and depth clears would have no effect on the depth buffer.
    DepthWrites(false);
    SceneRenderStandardBlend();
    Enable(OZM_LIGHTING);
    DoBlurBuckets();
    DepthWrites(true);
}
