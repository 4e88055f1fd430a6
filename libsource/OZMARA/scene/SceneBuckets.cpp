// The bucket passes of the scene frame and the draw orders of objects and
// emitters.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "COzmTriangleBin.h"
#include "Camera.h"
#include "GLRender.h"
#include "Gob.h"
#include "LightManager.h"
#include "Material.h"
#include "MaxTree.h"
#include "MdlNodeEmitter.h"
#include "OzmGL.h"
#include "OzmGLAssets.h"
#include "OzmGLExt.h"
#include "OzmGLScene.h"
#include "OzmGlobals.h"
#include "OzmModelRender.h"
#include "OzmScene.h"
#include "OzmSceneControl.h"
#include "OzmSwitches.h"
#include "Part.h"
#include "PartTrigger.h"
#include "RenderBuckets.h"
#include "Scene.h"
#include "SceneGlSteps.h"
#include "SceneRender.h"
#include "TileData.h"

using namespace scenegl;

namespace {

// Model flag bits the object order reads.
constexpr uint16_t kModelFirst = 0x1;
// Objects with this bit or kModelPsi form the marked set that DrawObjects leaves to the second psi
// pass.
constexpr uint16_t kModelCharacter = 0x4;
constexpr uint16_t kModelPsi = 0x8;

// Grass surface rows.

void SceneBucketsStandardBlend() {
    OzmGlBlendFunc(blendTranslationTable[OZM_SRC_ALPHA], blendTranslationTable[OZM_ONE_MINUS_SRC_ALPHA]);
}

// Both the switch and the engine's own answer must be on. DrawObjects then animates objects as it
// draws them.
bool Interleaved() {
    return interleaveanimations != 0 && OzmInterleavedAnimationsEnabled() != 0;
}

void RenderCallback() {
    if (OzmRenderCallback != nullptr)
        OzmRenderCallback();
}

// An object without a model reads as 0, so GobOrder treats it as having none of the flags.
uint16_t ModelBits(Gob* gob) {
    return gob->m_pModel != nullptr ? gob->m_pModel->m_nClassBits : 0;
}

// a comes first on this key (1), b does (-1), or neither (0).
int FirstWith(bool aHas, bool bHas) {
    // Equal flags give 0, which lets the caller's if fall through to its next key.
    return aHas == bHas ? 0 : (aHas ? 1 : -1);
}

// A positive result puts a ahead of b in the list. DrawObjects walks the list from its end, so
// what sorts ahead is drawn later: with alphas 0.5 and 1.0, the 0.5 object returns 1, sorts first
// and is drawn after the solid one.
int GobOrder(Gob* a, Gob* b) {
    if (a->m_fAlpha != b->m_fAlpha)
        return a->m_fAlpha < b->m_fAlpha ? 1 : -1;
    const uint16_t ba = ModelBits(a);
    const uint16_t bb = ModelBits(b);
    if (int key = FirstWith((ba & kModelFirst) != 0, (bb & kModelFirst) != 0))
        return key;
    // Objects with transparency sort ahead, and so are drawn after those without.
    if (newsorting != 0)
        if (int key = FirstWith(a->m_bHasTransparency, b->m_bHasTransparency))
            return key;
    // Psi sight turns both keys round. With it on, kModelPsi objects sort ahead and
    // kModelCharacter objects behind; with it off, it is the other way about.
    if (g_PsiSight != 0) {
        if (int key = FirstWith((ba & kModelPsi) != 0, (bb & kModelPsi) != 0))
            return key;
        if (int key = FirstWith((ba & kModelCharacter) == 0, (bb & kModelCharacter) == 0))
            return key;
    } else {
        if (int key = FirstWith((ba & kModelPsi) == 0, (bb & kModelPsi) == 0))
            return key;
        if (int key = FirstWith((ba & kModelCharacter) != 0, (bb & kModelCharacter) != 0))
            return key;
    }
    // Nearer objects sort ahead and are drawn later, which gives back-to-front order among objects
    // equal on the keys above.
    if (a->m_fSortDistance != b->m_fSortDistance)
        return a->m_fSortDistance < b->m_fSortDistance ? 1 : -1;
    // A full tie keeps the order of the bucket, because SortObjects uses a stable sort.
    return 0;
}

// An emitter that belongs to an object is measured from the object's position, so emitters of one
// object share a distance. A free emitter uses its own world position.
float EmitterDistance(PartEmitter* emitter) {
    Vector position;
    if (emitter->m_pGob != nullptr) {
        position = emitter->m_pGob->GetPosition();
    } else {
        Quaternion orientation;
        emitter->GetWorld(position, orientation);
    }
    const Vector eye = CurrentCamera != nullptr ? CurrentCamera->GetPosition() : Vector();
    return magnitude(position - eye);
}

// An emitter without a node, or whose node yields no emitter data, ranks as 0.
int16_t RenderOrder(PartEmitter* emitter) {
    const MdlNodeEmitter* node = emitter->m_pNode != nullptr ? emitter->m_pNode->AsMdlNodeEmitter() : nullptr;
    return node != nullptr ? static_cast<int16_t>(node->m_sData.m_nRenderOrder) : 0;
}

// Distances within one hundredth of a unit fall into one step, inside which
// the emitter at the higher address comes first; steps keep the order
// transitive where a tolerance would not.
int EmitterOrder(PartEmitter* a, PartEmitter* b) {
    // The bucket may list one emitter twice, so the sort can compare it with itself. Without this
    // test a free emitter would fall through to the address comparison and give -1 instead of a
    // tie.
    if (a == b)
        return 0;
    if (a->m_pGob != nullptr && a->m_pGob == b->m_pGob) {
        // Emitters are drawn from the start of the list, unlike objects, so the lower render order
        // is drawn first: orders 2 and 5 differ by -3, which returns 1 and puts the 2 ahead. The
        // subtraction is done in int and cannot overflow.
        const int difference = RenderOrder(a) - RenderOrder(b);
        return difference < 0 ? 1 : (difference > 0 ? -1 : 0);
    }
    // Emitters with blend mode 2 are drawn after the others.
    if (int key = FirstWith(a->m_nBlendMode != 2, b->m_nBlendMode != 2))
        return key;
    // The farther step is drawn first. Distances 12.345 and 12.349 both give step 1234 and tie,
    // while 12.351 gives 1235 and goes ahead of them.
    const double da = std::floor(EmitterDistance(a) * 100.0);
    const double db = std::floor(EmitterDistance(b) * 100.0);
    if (da != db)
        return da > db ? 1 : -1;
    return a > b ? 1 : -1;
}

// Lights for one object: its position (or its cut-scene stand-in's), its
// sphere, then the three best lights.
void LightObject(Scene* scene, Gob* gob, bool cutscene) {
    Vector position = gob->GetPosition();
    if (cutscene && gob->m_bInCutscene)
        if (Part* dummy = FindPart(gob->m_pRootPart, "cutscenedummy")) {
            Quaternion orientation;
            dummy->GetWorld(position, orientation);
        }
    LightManager* lights = scene->m_pLightManager;
    lights->SetupLightsForThisGob(position, gob->m_fSphereRadius);
    // The enabling calls below get a count but no position, so they rely on the ranking left in
    // the manager here.
    lights->PrioritizeLights(position, false);
    if (gob->m_pLightContainer != nullptr)
        lights->EnableHighestPriorityLightsFade(3, gob->m_pLightContainer);
    else
        lights->EnableHighestPriorityLights(3);
}

void DrawObject(Gob* gob) {
    // With the switch on, characters are drawn without the depth test and so show through what
    // stands in front of them. The test is switched on again for the next object.
    const bool seeThrough = rendertransparentcharacters != 0 && (ModelBits(gob) & kModelCharacter) != 0;
    if (seeThrough)
        Disable(OZM_DEPTH_TEST);
    gob->Render(false);
    if (seeThrough)
        Enable(OZM_DEPTH_TEST);
}

// One walk over a sorted object list from its end. The list may shrink
// while objects animate or the callback runs.
void DrawObjects(Scene* scene, List<Gob*>& list, int psiPass, bool checkEnabled) {
    // Walking from the end draws the objects that sorted last first, so solid and far ones go down
    // before see-through and near ones.
    for (int i = list.count - 1; i >= 0; --i) {
        // After the list has shrunk, the index may lie past its end; the walk then steps down
        // until it is back inside.
        if (i >= list.count)
            continue;
        Gob* gob = list[i];
        RenderCallback();
        // A psiPass of -1 takes all objects, 0 the unmarked ones and 1 the marked ones. The test
        // stands before the animation, so in a two-pass frame an object is animated in the pass
        // that draws it and not in the other.
        if (psiPass >= 0) {
            const bool marked = (ModelBits(gob) & (kModelCharacter | kModelPsi)) != 0;
            if (marked != (psiPass == 1))
                continue;
        }
        if (Interleaved()) {
            if (i >= list.count)
                continue;
            gob->Animate(DeltaT);
            // Animate may have shortened the list past this slot, in which case the object is
            // passed over.
            if (i >= list.count)
                continue;
        }
        if (!gob->VisibilityCheck())
            continue;
        LightObject(scene, gob, true);
        // Blending is set again for each object, so nothing rests on the state the previous Render
        // left.
        Enable(OZM_BLEND);
        SceneBucketsStandardBlend();
        // The hologram pass gives false for checkEnabled and so draws objects without asking
        // IsRenderingEnabled.
        if (dogobrender != 0 && (!checkEnabled || gob->IsRenderingEnabled()))
            DrawObject(gob);
    }
}

void SortObjects(List<Gob*>& list) {
    std::stable_sort(list.items, list.items + list.count, GobOrderLess);
}

// A static mesh that covers what lies behind it whole: the standard blend
// over a loaded texture with no alpha channel, at full alpha, on the plain
// path. Every fragment it draws has alpha 1, so blending and the alpha test
// would leave each one as drawn; it is drawn with both off.
bool DrawsOpaque(PartTriMesh* part) {
    Material* material = part->m_pMaterial;
    // The negated comparisons also turn away a NaN alpha. The two count tests must come before the
    // reads of element 0 that follow them.
    if (g_PsiSight != 0 || part->m_pGob != nullptr || part->m_bHologram || !(part->m_fAlpha == 1.0f) ||
        material == nullptr || material->m_bDecal || !(material->m_fWaterAlpha >= 1.0f) ||
        material->m_lSourceBlend.count == 0 || material->m_lDestinationBlend.count == 0 ||
        material->m_lSourceBlend[0] != Ozmara::OZM_BLEND_SRC_ALPHA ||
        material->m_lDestinationBlend[0] != Ozmara::OZM_BLEND_ONE_MINUS_SRC_ALPHA)
        return false;
    // A texture that is still loading does not qualify; its mesh goes the blended way until
    // loading is done.
    COzmTexture* texture = material->m_pTextures[0].Get();
    if (texture == nullptr || texture->IsNull() || !texture->IsFullyLoaded() ||
        texture->GetTextureFormat() != Ozmara::OZM_FORMAT_RGB)
        return false;
    return part->GetRenderPath() == kRenderPathFlat;
}

// Blending and the alpha test off for an opaque mesh, as they were for
// the others.
void DrawOpaque(bool opaque, bool blend, bool alphaTest) {
    // The two flags hold the state found at the start of the bucket. A state that was off then is
    // not touched, so with blending on and the alpha test off, blending alone is switched.
    if (blend)
        opaque ? Disable(OZM_BLEND) : Enable(OZM_BLEND);
    if (alphaTest)
        opaque ? Disable(OZM_ALPHA_TEST) : Enable(OZM_ALPHA_TEST);
}

// Draws the meshes of one texture bucket, the first after binding its
// material's texture; collects their tiles once.
void DrawBucket(Bucket* bucket, List<TileData*>* tiles) {
    if (bucket == nullptr || bucket->m_pParts.count == 0)
        return;
    PartTriMesh* first = bucket->m_pParts[0];
    // The meshes of a bucket share one texture, so the first material binds it for them all.
    if (first->m_pMaterial != nullptr) {
        first->m_pMaterial->BindTexture0();
        first->m_pMaterial->SetBlendingMode(0);
    }
    // The state is read after SetBlendingMode, so whatever that call sets is part of what
    // DrawOpaque later brings back.
    const bool blend = OzmGlIsEnabled(enableTranslationTable[OZM_BLEND]);
    const bool alphaTest = OzmGlIsEnabled(enableTranslationTable[OZM_ALPHA_TEST]);
    bool opaque = false;
    for (int i = 0; i < bucket->m_pParts.count; ++i) {
        PartTriMesh* part = bucket->m_pParts[i];
        part->Mat();
        // The state changes only where a run of one sort ends: two opaque meshes followed by a
        // blended one cost two switches, not three.
        if (DrawsOpaque(part) != opaque) {
            opaque = !opaque;
            DrawOpaque(opaque, blend, alphaTest);
        }
        part->Draw(false);
        TileData* tile = static_cast<TileData*>(part->m_pTile);
        if (tiles != nullptr && tile != nullptr) {
            // A tile usually has several meshes; the search keeps it from being listed twice.
            bool held = false;
            for (int k = 0; k < tiles->count && !held; ++k)
                held = (*tiles)[k] == tile;
            if (!held)
                tiles->Add(tile);
        }
    }
    // If the last mesh was opaque, the state is still switched off here and must be brought back
    // for the next bucket.
    if (opaque)
        DrawOpaque(false, blend, alphaTest);
}

// The texture cache's order, then the meshes without a texture.
void DrawBucketsInTextureOrder(BucketMap& map, List<TileData*>* tiles) {
    // The order is copied, so the loop does not depend on the cache's own list staying as it is
    // while meshes are drawn.
    List<int> order;
    if (List<int>* ordering = OzmTextureGetOrdering())
        order = *ordering;
    // Key 0 stands for meshes without a texture. It is skipped here and drawn once after the loop,
    // even when the cache gives no order at all.
    for (int i = 0; i < order.count; ++i)
        if (order[i] != 0)
            DrawBucket(map.Find(static_cast<unsigned>(order[i])), tiles);
    DrawBucket(map.Find(0), tiles);
}

// Callers run this after their last draw. DoFadeBuckets multiplies alpha by m_fFade, so raising it
// earlier would give the meshes of one tile different fades within a frame.
void RefreshTiles(List<TileData*>& tiles) {
    GLRender::EnableClientState(kTexCoordArray);
    for (int i = 0; i < tiles.count; ++i) {
        tiles[i]->m_fFade = tiles[i]->m_fFadeTarget;
        tiles[i]->m_nDrawCountdown = 4;
    }
}

// Closes the gaps in place and keeps the order: removing X from A, X, B, X leaves A, B and a count
// of 2.
template <typename T>
void RemoveAll(List<T*>& list, T* item) {
    int kept = 0;
    for (int i = 0; i < list.count; ++i)
        if (list[i] != item)
            list[kept++] = list[i];
    list.count = kept;
}

}  // namespace

// A tie must give false here, as the standard sort requires of its ordering.
bool GobOrderLess(Gob* a, Gob* b) {
    return GobOrder(a, b) > 0;
}

bool EmitterOrderLess(PartEmitter* a, PartEmitter* b) {
    return EmitterOrder(a, b) > 0;
}

// The qsort convention wants a negative value when a goes first, the reverse of GobOrder, hence
// the sign change. The arguments point at list elements, which are themselves pointers.
int GobOrderCmp(const void* a, const void* b) {
    return -GobOrder(*static_cast<Gob* const*>(a), *static_cast<Gob* const*>(b));
}

// Negated for the same reason as GobOrderCmp.
int EmitterOrderCmp(const void* a, const void* b) {
    return -EmitterOrder(*static_cast<PartEmitter* const*>(a), *static_cast<PartEmitter* const*>(b));
}

void Scene::DoMeshBuckets() {
    // Background meshes go down first, in list order. They are not grouped by texture, so each
    // binds its own.
    for (int i = 0; i < g_listBackgroundBucket.count; ++i) {
        PartTriMesh* part = g_listBackgroundBucket[i];
        if (part->m_pMaterial != nullptr) {
            part->m_pMaterial->BindTexture0();
            part->m_pMaterial->SetBlendingMode(0);
        }
        part->Mat();
        part->Draw(false);
    }
    List<TileData*> tiles;
    DrawBucketsInTextureOrder(meshbuckets, &tiles);
    RefreshTiles(tiles);
}

// The state the static meshes leave that the objects drawn after them must
// not inherit: client texture unit 0 selected, the colour array off and the
// material set again by the next mesh. The grass pass leaves it so; without
// grass it is set here.
static void EndStaticMeshState() {
    if (OzmMultiTextureAvailable()) {
        GLRender::SelectClientTextureStage(0);
        // The stored stage is kept in step with the unit just selected.
        GLRender::cm_uiCurrentStage = 0;
    }
    GLRender::DisableClientState(kColorArray);
    PartTriMesh::m_bMaterialHasChanged = true;
}

void Scene::DoBinBucket() {
    if (enablegrass == 0) {
        EndStaticMeshState();
        return;
    }
    // The alpha test is remembered so that it can be left as it was found; the other states are
    // set to fixed values at the end.
    const bool alphaWasOff = !OzmGlIsEnabled(enableTranslationTable[OZM_ALPHA_TEST]);
    if (alphaWasOff)
        Enable(OZM_ALPHA_TEST);
    Enable(OZM_BLEND);
    SceneBucketsStandardBlend();
    DepthWrites(true);
    // Culling is off so that a blade shows from both sides.
    Disable(OZM_CULL_FACE);
    if (OzmMultiTextureAvailable()) {
        GLRender::SelectClientTextureStage(0);
        GLRender::cm_uiCurrentStage = 0;
    }
    GLRender::DisableClientState(kColorArray);
    if (g_OzmGl.Color4f)
        g_OzmGl.Color4f(0.0f, 0.0f, 0.0f, 1.0f);
    AlphaGreater(grassalphatest);
    // The static pass lights with no ambient (its meshes bring their own
    // light); blades lit as objects take the scene's.
    OzmGlLightModelAmbient(m_vAmbient.x, m_vAmbient.y, m_vAmbient.z, 1.0f);
    const Vector eye = CurrentCamera != nullptr ? CurrentCamera->GetPosition() : m_vSceneFocus;
    // Material is the outer loop, so the blades of one material are drawn together across all bins
    // instead of changing material within each bin.
    for (int material = 0; material < g_GrassInfo.count; ++material) {
        if (!OzmGrassMaterialInUse(material))
            continue;
        for (int i = 0; i < binbucket.count; ++i)
            binbucket[i]->RenderGrassPolys(material, eye, m_pWindManager);
    }
    // Puts back the zero ambient and the general alpha threshold that the grass replaced.
    OzmGlLightModelAmbient(0.0f, 0.0f, 0.0f, 1.0f);
    AlphaGreater(alphatest);
    PartTriMesh::m_bMaterialHasChanged = true;
    Enable(OZM_CULL_FACE);
    if (alphaWasOff)
        Disable(OZM_ALPHA_TEST);
}

void Scene::DoGobBuckets() {
    SortObjects(gobbucket);
    // Both lists are emptied before the first object, so nothing is carried over from an earlier
    // walk.
    m_pLightManager->m_pLastGobLights.Reset();
    m_pLightManager->m_pLastGobWeights.Reset();
    numgobs = gobbucket.count;
    // Psi sight draws the unmarked objects first and the marked ones over them in a second walk of
    // the same sorted list.
    const int passes = g_PsiSight != 0 ? 2 : 1;
    for (int pass = 0; pass < passes; ++pass)
        DrawObjects(this, gobbucket, passes == 2 ? pass : -1, true);
    // This walk covers the scene's whole object list, including objects that were not bucketed.
    // The index is tested again because Animate may shorten the list.
    if (Interleaved())
        for (int i = m_pObjects.count - 1; i >= 0; --i)
            if (i < m_pObjects.count)
                m_pObjects[i]->Animate(DeltaT);
}

void Scene::DoHologramGobBuckets() {
    if (g_listHologramBucket.count == 0)
        return;
    SortObjects(g_listHologramBucket);
    numgobs = g_listHologramBucket.count;
    DrawObjects(this, g_listHologramBucket, -1, false);
}

void Scene::DoBlurBuckets() {
    // numgobs holds the count of the latest object pass. An empty blur list sets it to 0, while an
    // empty hologram list leaves it alone.
    numgobs = blurbucket.count;
    for (int i = 0; i < blurbucket.count; ++i) {
        Gob* gob = blurbucket[i];
        RenderCallback();
        m_pLightManager->SetupLightsForThisGob(gob->GetPosition(), gob->m_fSphereRadius);
        m_pLightManager->PrioritizeLights(gob->GetPosition(), false);
        m_pLightManager->EnableHighestPriorityLights(3);
        gob->RenderBlur();
    }
}

// Marks the distorting objects in the stencil without touching the colour buffer. The value 1 is
// written where a fragment passes the depth test, and the write mask of 1 confines it to the
// lowest bit.
void Scene::DoDistortionBuckets() {
    Enable(OZM_STENCIL_TEST);
    OzmGlColorMask(false);
    OzmGlStencilOp(kOzmGlKeep, kOzmGlKeep, kOzmGlReplace);
    OzmGlStencilMask(1);
    OzmGlStencilFunc(kOzmGlAlways, 1, 255);
    for (int i = 0; i < g_listPsiPushBucket.count; ++i)
        g_listPsiPushBucket[i]->Render(false);
    // Colour writes and the full stencil mask must come back, or later drawing would be invisible
    // and later clears would reach one bit only.
    OzmGlColorMask(true);
    OzmGlStencilMask(255);
    Disable(OZM_STENCIL_TEST);
}

void Scene::DoGlowBladeBucket() {
    Enable(OZM_BLEND);
    for (int i = 0; i < g_listGlowbladeBucket.count; ++i) {
        Gob* gob = g_listGlowbladeBucket[i];
        LightObject(this, gob, false);
        gob->Render(false);
    }
}

void Scene::DoEmitterBucket() {
    OzmGlClearStencil(0);
    // A stencil clear obeys the write mask, so all eight bits are opened before the clear below.
    OzmGlStencilMask(255);
    // The marks the emitters and the distortion buckets leave in the
    // stencil are read by the distortion pass alone, which runs only with
    // a distorting object in view.
    if (g_listPsiPushBucket.count > 0)
        OzmGlClear(kOzmGlStencilBufferBit);
    // Returning before StartEmitterLayer keeps the start and stop calls paired.
    if (enableemitters == 0)
        return;
    PartEmitter::StartEmitterLayer();
    std::stable_sort(emitterbucket.items, emitterbucket.items + emitterbucket.count, EmitterOrderLess);
    if (enablerender != 0) {
        // A long frame is cut to a tenth of a second so that particles do not leap: a DeltaT of
        // 0.25 advances them by 0.1, one of 0.016 by 0.016.
        const float step = std::fmin(0.1f, DeltaT);
        for (int i = 0; i < emitterbucket.count; ++i) {
            PartEmitter* emitter = emitterbucket[i];
            // While the scene stands still, particles move only if their object is force animated.
            if (IsAnimating())
                emitter->AnimateParticles(step);
            else if (emitter->m_pGob != nullptr && emitter->m_pGob->IsForceAnimated())
                emitter->AnimateParticles(step);
        }
        // Drawing starts after the whole bucket has been advanced.
        for (int i = 0; i < emitterbucket.count; ++i)
            emitterbucket[i]->RenderFunc();
    }
    PartEmitter::StopEmitterLayer();
}

void Scene::DoTriggerBucket() {
    if (enablerender == 0)
        return;
    // Triggers are drawn as plain unlit shapes. The three states are switched on afterwards
    // whatever they were before.
    Disable(OZM_BLEND);
    Disable(OZM_TEXTURE_2D);
    Disable(OZM_LIGHTING);
    for (int i = 0; i < triggerbucket.count; ++i)
        if (!triggerbucket[i]->m_bHighlighted)
            triggerbucket[i]->Draw(false);
    Enable(OZM_BLEND);
    Enable(OZM_TEXTURE_2D);
    Enable(OZM_LIGHTING);
}

void Scene::DoCapBucket() {
    // No tile list is passed, so cap meshes do not refresh their tiles.
    DrawBucketsInTextureOrder(capbuckets, nullptr);
}

void Scene::DoFadeBuckets() {
    m_pLightManager->EnableLightsDynamicOnly();
    Enable(OZM_BLEND);
    OzmGlEnable(kOzmGlColorMaterial);
    if (g_pOnlyGob != nullptr)
        GLRender::EnableClientState(kColorArray);
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    if (g_OzmGlAssets.Materialfv) {
        g_OzmGlAssets.Materialfv(kOzmGlFront, kOzmGlAmbient, white);
        g_OzmGlAssets.Materialfv(kOzmGlFront, kOzmGlDiffuse, white);
        g_OzmGlAssets.Materialfv(kOzmGlFront, kOzmGlEmission, black);
    }
    List<TileData*> tiles;
    List<int> order;
    if (List<int>* ordering = OzmTextureGetOrdering())
        order = *ordering;
    // The added 0 guarantees a last entry for meshes without a texture. Zeros before it are
    // skipped below: 7, 0, 3 becomes 7, 0, 3, 0 and draws keys 7, 3, 0.
    order.Add(0);
    for (int i = 0; i < order.count; ++i) {
        if (order[i] == 0 && i + 1 < order.count)
            continue;
        Bucket* bucket = fadebuckets.Find(static_cast<unsigned>(order[i]));
        if (bucket == nullptr)
            continue;
        for (int k = 0; k < bucket->m_pParts.count; ++k) {
            PartTriMesh* part = bucket->m_pParts[k];
            TileData* tile = static_cast<TileData*>(part->m_pTile);
            // The part's own alpha is kept and put back after the draw. An alpha of 0.8 on a tile
            // with fade 0.5 is drawn at 0.4; without the restore it would shrink again each frame.
            const float kept = part->m_fAlpha;
            const float fade = tile != nullptr ? tile->m_fFade : 1.0f;
            // A part with nothing to show is skipped before its tile is collected, so it does not
            // refresh that tile.
            if (kept * fade <= 0.0f)
                continue;
            if (k == 0 && part->m_pMaterial != nullptr)
                part->m_pMaterial->BindTexture0();
            part->m_fAlpha = kept * fade;
            // A scale below 1 pulls the fog in and darkens it. At 0.5 the colour falls to a
            // quarter, the density doubles, and near 10 and far 100 become 5 and 50.1. The added
            // 0.1 keeps the end beyond the start even at scale 0.
            const float s = tile != nullptr ? tile->m_fFogScale : 1.0f;
            if (s < 1.0f) {
                Enable(OZM_FOG);
                OzmGlFogColor(m_vFogColor.x * s * s, m_vFogColor.y * s * s, m_vFogColor.z * s * s, 1.0f);
                OzmGlFogf(kOzmGlFogDensity, m_fFogDensity * 2.0f);
                OzmGlFogf(kOzmGlFogStart, m_fFogNear * s);
                OzmGlFogf(kOzmGlFogEnd, m_fFogFar * s + 0.1f);
            }
            part->Mat();
            part->Draw(false);
            // The scene's own fog values return after each such part, and fog stays on only if the
            // scene uses it.
            if (s < 1.0f) {
                OzmGlFogColor(m_vFogColor.x, m_vFogColor.y, m_vFogColor.z, 1.0f);
                OzmGlFogf(kOzmGlFogDensity, m_fFogDensity);
                OzmGlFogf(kOzmGlFogStart, m_fFogNear);
                OzmGlFogf(kOzmGlFogEnd, m_fFogFar);
                if (m_bFog == 0)
                    Disable(OZM_FOG);
            }
            part->m_fAlpha = kept;
            if (tile != nullptr) {
                bool held = false;
                for (int t = 0; t < tiles.count && !held; ++t)
                    held = tiles[t] == tile;
                if (!held)
                    tiles.Add(tile);
            }
        }
    }
    // Tiles are refreshed after the loop because m_fFade is read for every part in it.
    RefreshTiles(tiles);
}

// Takes emitters and triggers out of their buckets so that a pass later in the frame does not
// reach them; other kinds of part are left alone.
void Scene::RemoveFromSceneManager(Part* part) {
    if (part == nullptr)
        return;
    // Every occurrence: a tree emitter may be listed once per visited node.
    if (PartEmitter* emitter = part->AsPartEmitter())
        RemoveAll(emitterbucket, emitter);
    if (PartTrigger* trigger = part->AsPartTrigger())
        RemoveAll(triggerbucket, trigger);
}

void Scene::RemoveFromSceneManager(Gob* gob) {
    // BucketObjects files an object in one of these two lists, not both, so the hologram list is
    // searched only if the first removal changed nothing.
    const int before = gobbucket.count;
    gobbucket.Remove(gob);
    if (gobbucket.count == before)
        g_listHologramBucket.Remove(gob);
    // The other object buckets may be drawn later in the same frame too.
    g_listPsiPushBucket.Remove(gob);
    g_listGlowbladeBucket.Remove(gob);
    blurbucket.Remove(gob);
}
