// The frame's shadow, fog, lens-flare and trigger-highlight steps, and the
// two debug passes.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "COzmObjectLightContainer.h"
#include "COzmRoom.h"
#include "COzmTexture.h"
#include "CHitInfo.h"
#include "Camera.h"
#include "GLRender.h"
#include "Gob.h"
#include "LightManager.h"
#include "MaxTree.h"
#include "MdlNodeLight.h"
#include "OzmGL.h"
#include "OzmGLBackEnd.h"
#include "OzmGLExt.h"
#include "OzmGLScene.h"
#include "OzmGlobals.h"
#include "OzmSceneControl.h"
#include "OzmSwitches.h"
#include "Part.h"
#include "PartTrigger.h"
#include "RenderBuckets.h"
#include "Scene.h"
#include "SceneGlSteps.h"
#include "SceneRender.h"

using namespace scenegl;

// Draws shadows and trigger highlights by counting volumes in the stencil buffer, then painting a
// shape over the pixels whose count reached half the buffer's range. SetShadowStencilBuffer sets
// the clear value just under that threshold, so it has to run before RenderShadows clears.
// RenderShadows passes one distinguished light to DoGobShadowsForThisLight, which sends the
// casters on to ProjectDynamicShadow, and then to RenderStencilShadowsForThisLight for the
// darkening. Lens flares are added on top, with a visibility kept in the light between frames. On
// leaving, the passes set GL switches to fixed values instead of restoring what the caller had.
int enablefocusshadowing = 1;
float maxshadowdist = 35.0f;
int enablebeams = 1;
int renderlensflares = 1;
int hitcheckflare = 1;
int reverseflarehit = 1;
float flarespeed = 3.0f;
float lensflaresize = 0.1f;
int forcefogtest = 0;
int systemmemoryshadows = 0;

namespace {

// Indexes into blendTranslationTable, not GL's own values; kOzmGlQuads below goes to GL as it is.
constexpr int kBlendOne = 2;
constexpr int kBlendZero = 3;
constexpr int kTriangleFan = 5;
constexpr unsigned kOzmGlQuads = 0x0007;
// Either bit in a model's class is enough to let it cast.
constexpr uint16_t kModelShadowBits = 0x4 | 0x20;
// A squared distance, compared with a dot product: about 33 units from the focus gob.
constexpr float kFocusShadowRange2 = 1100.0f;
constexpr float kShadowLightHeight = 1.75f;
// How far under the lowest room a shadow volume ends, clear of the floor's
// depth.
constexpr float kUnderReceivers = 0.25f;

void SceneEffectsStandardBlend() {
    OzmGlBlendFunc(blendTranslationTable[OZM_SRC_ALPHA], blendTranslationTable[OZM_ONE_MINUS_SRC_ALPHA]);
}

// The shadow radius wins when it is positive, otherwise the light's plain radius counts. Caster
// selection, volume length and disc size all go through here, so they agree on how far a light
// reaches.
float Reach(const PartLight& light) {
    return light.m_fShadowRadius > 0.0f ? light.m_fShadowRadius : light.m_fRadius;
}

// Soft shadows frame the stencil shadows when switched on and available.
bool SoftShadowsWanted() {
    return enablesoftshadows != 0 && OzmNV2xLevelShadersAvailable() != 0 &&
           (OzmSoftShadowsAvailable() != 0 || OzmATISoftShadowsAvailable() != 0) &&
           GLRender::cm_bSetUpImageSpaceShadows;
}

void ShadowArrays(bool on) {
    const int arrays[3] = {kNormalArray, kTexCoordArray, kColorArray};
    for (int index : arrays) {
        if (on)
            GLRender::EnableClientState(index);
        else
            GLRender::DisableClientState(index);
    }
}

void ModelViewPush() {
    if (g_OzmGlBackEnd.PushMatrix != nullptr)
        g_OzmGlBackEnd.PushMatrix();
    if (g_OzmGlBackEnd.LoadIdentity != nullptr)
        g_OzmGlBackEnd.LoadIdentity();
}

void ModelViewPop() {
    if (g_OzmGlBackEnd.PopMatrix != nullptr)
        g_OzmGlBackEnd.PopMatrix();
}

void Translate(float x, float y, float z) {
    if (g_OzmGlBackEnd.Translatef != nullptr)
        g_OzmGlBackEnd.Translatef(x, y, z);
}

// The shadow disc: the centre and ten rim points, made once.
RenderVertexVC* ShadowDisc() {
    static RenderVertexVC disc[11];
    return disc;
}

// The disc that darkens the marked pixels: the light's reach where it meets
// the focus's height, or 50 around the focus for a wider reach; false when
// the light reaches nowhere.
bool FillShadowDisc(const PartLight& light, const Vector& focus, float intensity, RenderVertexVC* disc) {
    // A zero reach leaves the disc as the last call filled it, which is why the caller then passes
    // a vertex count of 0 and the darkening step returns early for the same light.
    const float reach = Reach(light);
    if (reach == 0.0f)
        return false;
    const Vector lightPosition = light.m_vWorldPosition;
    Vector centre = focus;
    float radius = 50.0f;
    if (reach <= 50.0f) {
        // The light's sphere cut at the focus's height, by Pythagoras: a reach of 10 with the
        // light 6 above gives a radius of 8. The max keeps the root from a negative number when
        // the light is further above or below than it reaches.
        const float dz = lightPosition.z - focus.z;
        centre = Vector(lightPosition.x, lightPosition.y, focus.z);
        radius = std::sqrt(std::max(0.0f, reach * reach - dz * dz));
    }
    // Zeroing also sets the alpha of the rim points to 0, so the darkening is strongest at the
    // centre and fades out towards the edge.
    std::memset(disc, 0, sizeof(RenderVertexVC) * 11);
    disc[0].position[0] = centre.x;
    disc[0].position[1] = centre.y;
    disc[0].position[2] = centre.z;
    // Half strength at most for weights up to 1: a weight of 1 gives alpha 127, a weight of 0.5
    // gives 63.
    disc[0].color[3] = static_cast<unsigned char>(static_cast<int>(intensity * 0.5f * 255.0f));
    for (int i = 0; i < 10; ++i) {
        // Steps of 40 degrees, so the tenth point, at 360, falls on the first again and closes the
        // fan. Another number of points needs another angle.
        const float angle = static_cast<float>(i) * 0.69813174f;
        disc[i + 1].position[0] = centre.x + radius * std::cos(angle);
        disc[i + 1].position[1] = centre.y + radius * std::sin(angle);
        disc[i + 1].position[2] = centre.z;
    }
    return true;
}

// The clamp comes before the conversion because a flare's colour shift can take a channel below 0
// or above 1. The fraction is cut off, so 0.5 becomes 127.
unsigned char ColourByte(float value) {
    return static_cast<unsigned char>(std::clamp(value, 0.0f, 1.0f) * 255.0f);
}

}  // namespace

void SetShadowStencilBuffer() {
    const int bits = OzmGetAvailableStencilBits();
    // With 8 bits this is 127, one under the 128 that the drawing steps test for. A single net
    // increment marks a pixel, and there is room to count down as well without hitting zero.
    if (bits > 0)
        OzmGlClearStencil((1 << (bits - 1)) - 1);
    // The mask also governs clears, so it has to be open before the next line or old counts would
    // survive.
    OzmGlStencilMask(255);
    OzmGlClear(kOzmGlStencilBufferBit);
}

void Scene::RenderShadows(int, int, int drawForLight, int clearStencil) {
    const int bits = OzmGetAvailableStencilBits();
    if (bits <= 0)
        return;
    Disable(OZM_TEXTURE_2D);
    Disable(OZM_ALPHA_TEST);
    Disable(OZM_LIGHTING);
    OzmGlStencilMask(255);
    Enable(OZM_STENCIL_TEST);
    if (clearStencil != 0)
        OzmGlClear(kOzmGlStencilBufferBit);
    COzmObjectLightContainer* container = m_cFocusGob.m_pLightContainer;
    PartLight* light = container != nullptr ? container->m_pDistinguishedLight : nullptr;
    // The light must stand more than 1.75 above the scene focus: with the focus at height 0, a
    // light at 1.75 is passed over and one at 2 casts.
    if (drawForLight != 0 && light != nullptr &&
        light->m_vWorldPosition.z > m_vSceneFocus.z + kShadowLightHeight) {
        const bool darkens =
            FillShadowDisc(*light, m_vSceneFocus, container->m_fDistinguishedWeight, ShadowDisc());
        GLRender::BeginShadowVolumes(ShadowDisc(), darkens ? 11 : 0);
        OzmGlStencilMask(255);
        Enable(OZM_STENCIL_TEST);
        DepthWrites(false);
        // The volumes may leave traces in the stencil only; colour and depth writes stay off while
        // they are drawn.
        OzmGlColorMask(false);
        OzmGlStencilFunc(kOzmGlAlways, 15, 15);
        ShadowArrays(false);
        DoGobShadowsForThisLight(*light);
        ShadowArrays(true);
        OzmGlColorMask(true);
        // From here the stencil is only read. The darkening must not alter the marks it is tested
        // against, and the mask is opened again afterwards so that later clears work.
        OzmGlStencilMask(0);
        // The soft shadows' image (the lit frame kept, the window cleared
        // for the darkening, then shrunk, blurred and laid over it) is made
        // only when a volume marked pixels in view: the volumes touch the
        // stencil alone, so the frame kept after them is the lit one.
        const bool soft = SoftShadowsWanted() && GLRender::ShadowVolumesMarked();
        if (soft)
            GLRender::SetUpSoftShadowsOverVolumes();
        // Has to follow the volumes, whose marks it tests, and precede FinishSoftShadows, which
        // works on what it drew.
        RenderStencilShadowsForThisLight(*light, bits);
        GLRender::EndShadowVolumes();
        if (soft)
            GLRender::FinishSoftShadows();
        OzmGlStencilMask(255);
    }
    GLRender::EnableClientState(kNormalArray);
    GLRender::EnableClientState(kTexCoordArray);
    if (LightManager::m_pOnlyGob != nullptr)
        GLRender::EnableClientState(kColorArray);
    // Reached with or without a casting light, so the switches changed at the top are put back on
    // both paths. They are set to fixed values, whatever the caller had before.
    DepthWrites(true);
    Enable(OZM_TEXTURE_2D);
    Enable(OZM_ALPHA_TEST);
    Enable(OZM_LIGHTING);
    Disable(OZM_STENCIL_TEST);
}

void Scene::DoGobShadowsForThisLight(PartLight& light) {
    const float reach = Reach(light);
    const Vector focus = m_cFocusGob.GetPosition();
    const Vector lightPosition = light.m_vWorldPosition;
    // Walks backwards and checks the index again, because Animate may shorten the bucket while the
    // loop runs.
    for (int i = gobbucket.count - 1; i >= 0; --i) {
        if (i >= gobbucket.count)
            continue;
        Gob* gob = gobbucket[i];
        // Animation comes before the shadow tests, so a caster is projected in its new pose; a gob
        // that casts nothing is animated here too.
        if (interleaveanimations != 0 && OzmInterleavedAnimationsEnabled() != 0 && gob->GetBehavior() != nullptr) {
            gob->Animate(DeltaT);
            if (i >= gobbucket.count)
                continue;
            // The slot may hold another gob after Animate, so the pointer is read again instead of
            // reused.
            gob = gobbucket[i];
        }
        if (gob->m_nShadows == 0 || !gob->m_bHasGeometry || gob->m_pModel == nullptr ||
            (gob->m_pModel->m_nClassBits & kModelShadowBits) == 0)
            continue;
        Vector position = gob->GetPosition();
        Vector dummy;
        Quaternion turn;
        // In a cutscene the dummy part's place is used for the distance tests, if the gob has one;
        // otherwise its own position stands.
        if (gob->m_bInCutscene && gob->GetPartPosition("cutscenedummy", dummy, turn) != 0)
            position = dummy;
        const Vector toFocus = position - focus;
        if (dot(toFocus, toFocus) > kFocusShadowRange2)
            continue;
        // A second limit, measured from the scene focus instead of the focus gob, that can be
        // switched off on its own.
        if (enablefocusshadowing != 0 && magnitude(position - m_vSceneFocus) > maxshadowdist)
            continue;
        // Exactly at the reach counts as outside, so a light with a reach of 0 casts nothing.
        // Written as a negated less-than, the test also drops a position that is not a number.
        if (!(magnitude(position - lightPosition) < reach))
            continue;
        ProjectDynamicShadow(gob, &light);
    }
}

// Finds the lowest room box, and answers false as soon as one room cannot vouch for its depth: it
// has background or animated geometry, or its box is inverted. After false the value in lowest may
// be unset or partial and must not be used.
bool Scene::ShadowReceiversFloor(float& lowest) const {
    if (m_pRooms.count == 0)
        return false;
    lowest = std::numeric_limits<float>::max();
    for (int i = 0; i < m_pRooms.count; ++i) {
        const COzmRoom* room = m_pRooms[i];
        const bool boxed = room->boxmin.z <= room->boxmax.z;
        if (room->m_bHasBackgroundGeometry || room->m_bHasAnimatedGeometry || !boxed)
            return false;
        lowest = std::min(lowest, room->boxmin.z);
    }
    return true;
}

void Scene::ProjectDynamicShadow(Gob* gob, PartLight* light) {
    // This fixed plane stays in use for a light whose own radius is over 1000, or when there is no
    // camera.
    Plane plane(Vector(0.0f, 0.0f, -1.0f), -0.1f);
    Vector from = light->m_vWorldPosition;
    // Only the projection starts from the displaced height; the range tests and the darkening disc
    // use the light's plain position.
    from.z += light->m_fVerticalDisplacement;
    const float reach = Reach(*light);
    if (light->m_fRadius <= 1000.0f && CurrentCamera != nullptr) {
        plane = CurrentCamera->GetViewVolume(1);
        plane.d += 0.05f;
        // The frame has drawn only the rooms when the volumes count, so a
        // volume need not reach below the lowest of them; it ends a little
        // under it instead, when the far plane could not cut it there.
        float lowest = 0.0f;
        if (ShadowReceiversFloor(lowest)) {
            const Plane floor(Vector(0.0f, 0.0f, -1.0f), lowest - kUnderReceivers);
            // The box spans twice the reach on each side of the light, with its underside moved to
            // the new end height. The far plane is replaced only when the test puts this box
            // entirely beyond its cut; with the lowest room at 0 the volume then ends at -0.25.
            const Vector extent(2.0f * reach, 2.0f * reach, 2.0f * reach);
            Vector low = from - extent;
            low.z = lowest - kUnderReceivers;
            if (BoxAbovePlane(from + extent, low, plane) < 0.0f)
                plane = floor;
        }
    }
    gob->PartVolumeProject(gob->m_pRootPart, from, reach, plane);
}

void Scene::RenderStencilShadowsForThisLight(PartLight& light, int stencilBits) {
    if (Reach(light) == 0.0f)
        return;
    // GL compares the reference with the stored count, so this passes where the count is at least
    // the reference: with 8 bits, 128 passes and the untouched 127 fails.
    OzmGlStencilFunc(kOzmGlLequal, 1 << (stencilBits - 1), 0xFFFFFFFFu);
    OzmGlStencilOp(kOzmGlKeep, kOzmGlKeep, kOzmGlKeep);
    // The disc lies flat at one height, so with depth testing on, anything in front of it would
    // hide the darkening.
    Disable(OZM_DEPTH_TEST);
    Enable(OZM_BLEND);
    // For soft shadows the disc's values replace what is in the cleared window, to be blurred and
    // laid over the frame later. Otherwise the disc is blended straight onto the lit picture by
    // its alpha.
    if (SoftShadowsWanted())
        OzmGlBlendFunc(blendTranslationTable[kBlendOne], blendTranslationTable[kBlendZero]);
    else
        SceneEffectsStandardBlend();
    // Without a marked pixel under it the disc would change nothing.
    if (GLRender::BeginShadowDarkening())
        GLRender::RenderObjectsVCUP(kTriangleFan, ShadowDisc(), 11);
    Enable(OZM_DEPTH_TEST);
}

void Scene::DoFog() {
    // The test mode writes into the scene's own fog fields, and nothing here keeps the old ones,
    // so the test values remain after the switch goes back to 0.
    if (forcefogtest != 0) {
        m_bFog = 1;
        Enable(OZM_FOG);
        OzmGlFogi(kOzmGlFogMode, static_cast<int>(m_nFogMode == 0   ? kOzmGlFogLinear
                                                  : m_nFogMode == 1 ? kOzmGlFogExp
                                                                    : kOzmGlFogExp2));
        m_vFogColor = Vector(1.0f, 0.0f, 0.0f);
        OzmGlFogf(kOzmGlFogStart, 0.1f);
        m_fFogNear = 0.0f;
        m_fFogFar = 20.0f;
        m_fFogDensity = 0.1f;
        OzmGlFogf(kOzmGlFogEnd, 20.0f);
        OzmGlFogf(kOzmGlFogDensity, 0.1f);
        return;
    }
    if (m_bFog == 0) {
        Disable(OZM_FOG);
        return;
    }
    Enable(OZM_FOG);
    const unsigned mode = m_nFogMode == 0 ? kOzmGlFogLinear : m_nFogMode == 1 ? kOzmGlFogExp : kOzmGlFogExp2;
    OzmGlFogi(kOzmGlFogMode, static_cast<int>(mode));
    // The order decides: a set m_pOnlyGob makes the fog black even while g_PsiSight is on, and the
    // scene's own colour comes last.
    if (LightManager::m_pOnlyGob != nullptr)
        OzmGlFogColor(0.0f, 0.0f, 0.0f, 0.0f);
    else if (g_PsiSight != 0)
        OzmGlFogColor(m_vDesaturatedFogColor.x, m_vDesaturatedFogColor.y, m_vDesaturatedFogColor.z, 0.0f);
    else
        OzmGlFogColor(m_vFogColor.x, m_vFogColor.y, m_vFogColor.z, 0.0f);
    OzmGlFogf(kOzmGlFogStart, m_fFogNear);
    OzmGlFogf(kOzmGlFogEnd, m_fFogFar);
    OzmGlFogf(kOzmGlFogDensity, m_fFogDensity);
}

// Moves visibility towards 0 or 1 at a steady rate, so a flare fades instead of popping when
// something crosses the line of sight. With speed 3 and dt 0.1 the step is 0.3: from 0.5 it goes
// to 0.2 when blocked, to 0.8 when clear. The clamp lands exactly on 0, which DrawLensFlare tests
// for.
float StepFlareVisibility(float visibility, bool blocked, float dt) {
    const float step = dt * flarespeed;
    return blocked ? std::max(0.0f, visibility - step) : std::min(1.0f, visibility + step);
}

// Projects the light onto the plane where the flares are drawn. A light at (1, 0, -4) in camera
// space gives (0.5, 0, -2). One behind the camera comes out mirrored, but DrawLensFlare's angle
// factor turns it black.
Vector FlareAnchor(const Vector& cameraSpace) {
    const float len = magnitude(cameraSpace);
    const Vector n = len == 0.0f ? cameraSpace : cameraSpace / len;
    // The line from the eye along n meets z = 2 at n * (2 / n.z); negated
    // it lies in the plane z = -2 in front of the camera.
    if (n.z == 0.0f)
        return Vector(0.0f, 0.0f, -2.0f);
    const Vector onPlane = n * (2.0f / n.z);
    return Vector(-onPlane.x, -onPlane.y, -onPlane.z);
}

void Scene::RenderLensFlares() {
    if (renderlensflares == 0 || m_pLightManager == nullptr)
        return;
    // The renderer's, not this function's: a full shutdown of the renderer
    // deletes it (a pool kept here would then name another's buffer).
    int& pool = GLRender::cm_nLensFlarePool;
    // Requested when the pool is -1, then rewritten for each flare element in turn; DrawLensFlare
    // fills and draws it before the next one locks it.
    if (pool == -1)
        GLRender::RequestPool(GLRender::kPoolVertexData, 96, 0x42, 0, &pool);
    List<PartLight*>* lights = m_pLightManager->GetLensFlareLights();
    Disable(OZM_LIGHTING);
    Disable(OZM_DEPTH_TEST);
    Enable(OZM_BLEND);
    // Additive blending: a flare can only brighten the picture, and a black quad leaves it as it
    // was.
    OzmGlBlendFunc(blendTranslationTable[kBlendOne], blendTranslationTable[kBlendOne]);
    Enable(OZM_TEXTURE_2D);
    if (m_bFog != 0)
        Disable(OZM_FOG);
    // Both pushes need their pop at the end of the function. The identity drops the camera's
    // transform, so the flares are placed in camera space.
    ModelViewPush();
    ModelViewPush();
    // Puts the origin on the plane that FlareAnchor projects onto, so DrawLensFlare has to shift
    // its quads in x and y only.
    Translate(0.0f, 0.0f, -2.0f);
    if (g_PsiSight != 0) {
        if (GLRender::pfuncEnablePixelShaders != nullptr)
            GLRender::pfuncEnablePixelShaders(56, nullptr, nullptr, nullptr, nullptr);
        OzmGlProgramEnvParameter(kOzmGlFragmentProgramARB, 1, 0.0f, 0.0f, 0.0f, 0.75f);
    }
    Vector eye = GetCameraPosition();
    Quaternion view;
    if (CurrentCamera != nullptr) {
        eye = CurrentCamera->GetPosition();
        view = CurrentCamera->GetOrientation();
    }
    for (int i = 0; lights != nullptr && i < lights->count; ++i)
        DrawLensFlare((*lights)[i], eye, view, pool);
    if (g_PsiSight != 0 && GLRender::pfuncEnablePixelShaders != nullptr)
        GLRender::pfuncEnablePixelShaders(74, nullptr, nullptr, nullptr, nullptr);
    // The additive blend must not leak into later drawing, which would otherwise add its colours
    // to the frame.
    SceneEffectsStandardBlend();
    Enable(OZM_DEPTH_TEST);
    Enable(OZM_LIGHTING);
    if (m_bFog != 0)
        Enable(OZM_FOG);
    ModelViewPop();
    ModelViewPop();
}

void Scene::DrawLensFlare(PartLight* light, const Vector& eye, const Quaternion& view, int pool) {
    auto* node = static_cast<MdlNodeLight*>(light->m_pNode);
    if (node == nullptr)
        return;
    const Vector at = light->m_vWorldPosition;
    const float d = magnitude(at - eye);
    const float r = node->m_fFlareRadius;
    // Returning before the hit check also means that visibility is frozen, not faded, while the
    // camera is out of range.
    if (d > r)
        return;
    if (hitcheckflare != 0) {
        CHitInfo info(0, CHitInfo::kDefaultSurfaceMask, 0);
        info.m_nBoxMode = 0;
        info.m_nKeepEnd = 1;
        // The switch picks the direction of the ray: from the eye to the light when set, from the
        // light to the eye when not.
        Vector end = reverseflarehit != 0 ? at : eye;
        const Vector start = reverseflarehit != 0 ? eye : at;
        Vector hit;
        const bool blocked = HitCheck(start, end, &hit, &info) != 0;
        // Stored in the light, so the fade carries on from frame to frame. With hitcheckflare off
        // the stored value is used unchanged.
        light->m_fFlareVisibility = StepFlareVisibility(light->m_fFlareVisibility, blocked, DeltaT);
        if (light->m_fFlareVisibility == 0.0f)
            return;
    }
    // Undoing the camera's rotation gives the light's direction as the camera sees it, with
    // negative z ahead.
    const Vector v = conjugate(view) * (at - eye);
    const Vector a = FlareAnchor(v);
    const float len = magnitude(v);
    const Vector n = len == 0.0f ? v : v / len;
    // The squared cosine of the angle off the view axis: 1 straight ahead, 0.25 at 60 degrees, 0
    // from 90 degrees on.
    const float k = std::max(0.0f, -n.z) * std::max(0.0f, -n.z);
    // Falls from 1 at the light to 0 at the flare radius: at 25 of 100 it is 0.75. With a radius
    // of 0 only a distance of 0 gets this far, and the other branch avoids dividing zero by zero.
    const float fade = r != 0.0f ? (r - d) / r : (r - d);
    // The four lists are read side by side, so the shortest sets the count and none is indexed
    // past its end.
    const int count = std::min({node->m_pFlareTextures.count, node->m_pFlareSizes.count,
                                node->m_pFlarePositions.count, node->m_pFlareColorShifts.count});
    for (int i = 0; i < count; ++i) {
        if (node->m_pFlareTextures[i] != nullptr)
            node->m_pFlareTextures[i]->Bind();
        const Vector c = (light->m_vColor + node->m_pFlareColorShifts[i]) * (light->m_fFlareVisibility * k * fade);
        // Half the quad's edge. A size of 4 at fade 0.75 gives 0.3, a quad 0.6 wide; angle and
        // visibility affect the colour but not the size.
        const float s = fade * node->m_pFlareSizes[i] * lensflaresize;
        auto* quad = static_cast<RenderVertexVTC*>(GLRender::LockPool(pool, 0, 0, GLRender::kLockWrite));
        // Leaving here is balanced, as the matrix for this element has not been pushed yet.
        if (quad == nullptr)
            return;
        const float corners[4][2] = {{-s, -s}, {s, -s}, {s, s}, {-s, s}};
        const float uv[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
        for (int q = 0; q < 4; ++q) {
            quad[q].position[0] = corners[q][0];
            quad[q].position[1] = corners[q][1];
            quad[q].position[2] = 0.0f;
            quad[q].color[0] = ColourByte(c.x);
            quad[q].color[1] = ColourByte(c.y);
            quad[q].color[2] = ColourByte(c.z);
            quad[q].color[3] = 255;
            quad[q].texCoord[0] = uv[q][0];
            quad[q].texCoord[1] = uv[q][1];
        }
        GLRender::UnlockPool(pool);
        if (g_OzmGlBackEnd.PushMatrix != nullptr)
            g_OzmGlBackEnd.PushMatrix();
        // Places the element on the line through the light and the middle of the view: 1 lies on
        // the light, 0 in the middle, -1 on the opposite side.
        const float position = node->m_pFlarePositions[i];
        Translate(a.x * position, a.y * position, 0.0f);
        GLRender::RenderObjectsVTCQuad(static_cast<unsigned>(pool), 4);
        if (g_OzmGlBackEnd.PopMatrix != nullptr)
            g_OzmGlBackEnd.PopMatrix();
    }
}

void Scene::DoHighlightTriggers(bool secondPass) {
    const int bits = OzmGetAvailableStencilBits();
    // The marking needs a stencil buffer.
    if (bits <= 0)
        return;
    // Kept in radians, so a pulse rate of 1 is one full swing per unit of DeltaT. It advances
    // before the enablerender test and so keeps running while rendering is off.
    m_fHighlightTimer += 2.0f * 3.14159265f * DeltaT;
    if (enablerender == 0)
        return;
    Disable(OZM_BLEND);
    Disable(OZM_TEXTURE_2D);
    Disable(OZM_LIGHTING);
    Disable(OZM_ALPHA_TEST);
    for (int i = 0; i < triggerbucket.count; ++i) {
        PartTrigger* trigger = triggerbucket[i];
        if (trigger == nullptr || !trigger->m_bHighlighted || trigger->m_bLatePass != secondPass)
            continue;
        // Cleared again for each trigger, or the marks of one would be painted in the next one's
        // colour.
        SetShadowStencilBuffer();
        Enable(OZM_STENCIL_TEST);
        DepthWrites(false);
        OzmGlColorMask(false);
        OzmGlStencilFunc(kOzmGlAlways, 15, 15);
        // With back faces culled, reversed winding draws the volume's far side first and adds one
        // where scenery hides it; the second draw takes one off where the near side is hidden.
        // From 127, scenery inside the volume ends at 128 and is marked, while scenery in front
        // goes to 128 and back, and scenery behind stays at 127.
        OzmGlFrontFace(kOzmGlCw);
        OzmGlStencilOp(kOzmGlKeep, kOzmGlIncr, kOzmGlKeep);
        trigger->DrawVolume();
        OzmGlFrontFace(kOzmGlCcw);
        OzmGlStencilOp(kOzmGlKeep, kOzmGlDecr, kOzmGlKeep);
        trigger->DrawVolume();
        OzmGlColorMask(true);
        FillMarkedPixels(*trigger, bits);
        Disable(OZM_STENCIL_TEST);
        DepthWrites(true);
    }
    Enable(OZM_ALPHA_TEST);
    Enable(OZM_BLEND);
    Enable(OZM_TEXTURE_2D);
    Enable(OZM_LIGHTING);
}

// A quad across the whole view, one unit in front of the camera along the
// four corner directions of its view volume, in the trigger's colour where
// the stencil was marked.
void Scene::FillMarkedPixels(PartTrigger& trigger, int bits) {
    // Planes 2 to 5 are read below, so fewer than six would index past the end.
    if (CurrentCamera == nullptr || CurrentCamera->m_ViewVolume.count < 6)
        return;
    const Vector eye = CurrentCamera->GetPosition();
    // The order goes round the view, so that each plane is followed by one it shares a corner
    // with. Listed as 2, 3, 4, 5, opposite sides would be crossed and the results would not be
    // corners.
    const Vector sides[4] = {CurrentCamera->GetViewVolume(2).normal, CurrentCamera->GetViewVolume(4).normal,
                             CurrentCamera->GetViewVolume(3).normal, CurrentCamera->GetViewVolume(5).normal};
    OzmGlStencilFunc(kOzmGlLequal, 1 << (bits - 1), 0xFFFFFFFFu);
    Enable(OZM_BLEND);
    SceneEffectsStandardBlend();
    float alpha = trigger.m_fHighlightAlpha;
    // Swings between 0 and the trigger's alpha: with 0.8 it is 0.4 where the sine is 0 and 0.8 at
    // its peak.
    if (trigger.m_bPulse)
        alpha = (std::sin(trigger.m_fPulseRate * m_fHighlightTimer) + 1.0f) * alpha / 2.0f;
    const Vector& c = trigger.m_vHighlightColour;
    if (g_OzmGl.Color4f != nullptr)
        g_OzmGl.Color4f(c.x, c.y, c.z, alpha);
    if (g_OzmGl.Begin == nullptr || g_OzmGl.Vertex3f == nullptr || g_OzmGl.End == nullptr)
        return;
    const Vector forward = CurrentCamera->GetOrientation() * Vector(0.0f, 0.0f, -1.0f);
    g_OzmGl.Begin(kOzmGlQuads);
    for (int k = 0; k < 4; ++k) {
        Vector direction = normalize(cross(sides[k], sides[(k + 1) % 4]));
        // The edge of two side planes, taken on the viewing side.
        if (dot(direction, forward) < 0.0f)
            direction = -direction;
        // Corners are world positions, so the camera's transform must be the current matrix here,
        // unlike in the flare pass.
        const Vector corner = eye + direction;
        g_OzmGl.Vertex3f(corner.x, corner.y, corner.z);
    }
    g_OzmGl.End();
    Disable(OZM_BLEND);
}

void RenderPersonalSpace(Scene* scene) {
    if (renderpersonalspace == 0 || scene == nullptr)
        return;
    // Without the depth test the spheres also show through walls and models.
    OzmGlDisable(enableTranslationTable[OZM_DEPTH_TEST]);
    for (int i = 0; i < scene->m_pObjects.count; ++i) {
        Gob* gob = scene->m_pObjects[i];
        // The personal radius alone decides; without one, the creature radius is not drawn either.
        if (gob->m_fPersonalRadius <= 0.0f)
            continue;
        Vector centre = gob->GetPosition();
        // A tiny sphere that marks the centre.
        GLRender::DrawSphereBound(0.001f, centre, Vector(1.0f, 0.6f, 1.0f), 1.0f, true);
        GLRender::DrawSphereBound(gob->m_fPersonalRadius, centre, Vector(1.0f, 0.6f, 1.0f), 1.0f, true);
        GLRender::DrawSphereBound(gob->m_fCreatureRadius, centre, Vector(1.0f, 0.0f, 1.0f), 1.0f, true);
    }
    OzmGlEnable(enableTranslationTable[OZM_DEPTH_TEST]);
}

void RenderPaths(Scene* scene) {
    if (renderpaths == 0 || scene == nullptr)
        return;
    const int off[3] = {OZM_DEPTH_TEST, OZM_LIGHTING, OZM_TEXTURE_2D};
    for (int index : off)
        OzmGlDisable(enableTranslationTable[index]);
    OzmGlColor3f(0.6f, 1.0f, 1.0f);
    for (int i = 0; i < scene->m_pObjects.count; ++i) {
        const COzmPathInfo& path = scene->m_pObjects[i]->m_PathInfo;
        if (g_OzmGl.Begin)
            g_OzmGl.Begin(kOzmGlLineStrip);
        // m_nCount counts floats, three to a point: 7 gives two points and the odd value is
        // ignored. With no points the strip is begun and ended empty.
        for (int k = 0; path.m_pPoints != nullptr && k + 3 <= path.m_nCount; k += 3)
            if (g_OzmGl.Vertex3f)
                g_OzmGl.Vertex3f(path.m_pPoints[k], path.m_pPoints[k + 1], path.m_pPoints[k + 2]);
        if (g_OzmGl.End)
            g_OzmGl.End();
    }
    // All three are switched on at the end, whatever they were before.
    for (int index : off)
        OzmGlEnable(enableTranslationTable[index]);
}
