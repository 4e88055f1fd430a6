// The vertex-program draws of skin parts: the bone palette, the normal draw
// with its material paths, the motion-blur smear and the bumped-out shell.
// Each leaves GL_VERTEX_PROGRAM_ARB off and the state between part draws
// as it found it.
#include <cmath>

#include "COzmTexture.h"
#include "Camera.h"
#include "GLRender.h"
#include "Gob.h"
#include "LightManager.h"
#include "Material.h"
#include "MdlNodeMeshKinds.h"
#include "OzmGL.h"
#include "OzmGLAssets.h"
#include "OzmGLBackEnd.h"
#include "OzmGLExt.h"
#include "OzmGlArrays.h"
#include "OzmGLMesh.h"
#include "OzmGLScene.h"
#include "OzmGlobals.h"
#include "OzmModelRender.h"
#include "OzmSkin.h"
#include "OzmSwitches.h"
#include "OzmTransform.h"
#include "Part.h"
#include "Scene.h"
#include "SceneRender.h"
#include "VertexPrimitive.h"
#include "VertexProgram.h"

#include <GL/gl.h>
#include <GL/glext.h>

namespace {

// Client-state indices of the back end's table.
constexpr int kOzmSkinVPNormalArray = 1;
// These index the same client-state table as the normal array above. DisableTangentArrays turns
// the three off together.
constexpr int kTangentArrays[3] = {8, 9, 10};

const unsigned cSkinVPDeclaration[] = {2};

// The object-space part transforms of the normal draw, gathered once per
// object draw, and the root they belong to.
List<Vector> s_lObjectPositions;
List<Quaternion> s_lObjectOrientations;
// Compared only as a pointer, to tell whether the two lists above describe the tree now being
// drawn. It is null until the first gather, so the first draw has to fill the lists.
Part* s_pGatheredRoot = nullptr;
// Gathered afresh on every blur and shell draw.
List<Vector> s_lFreshPositions;
List<Quaternion> s_lFreshOrientations;

// Creates the program on first use and stores it through the reference, so each pointer below must
// keep to one program text: once it is set, the text argument is ignored.
VertexProgram* Lazy(VertexProgram*& program, const char* text) {
    if (program == nullptr)
        program = new VertexProgram(text, cSkinVPDeclaration);
    return program;
}

// The programs of this list start null and are built by Lazy when a path first needs them. Several
// are separate objects built from the same text: the hologram ones all use cHoloSkinVPARB, and
// pSkinVP and skinDecalPassvp both use szSkinVPARB.
VertexProgram* pSkinVP = nullptr;
VertexProgram* pHoloSkinVP = nullptr;
VertexProgram* pSkinCubeMapVP = nullptr;
VertexProgram* skinvp = nullptr;
VertexProgram* skinDecalPassvp = nullptr;
VertexProgram* skinFogVP = nullptr;
VertexProgram* pHoloBumpyShinySkinVP = nullptr;
VertexProgram* pHoloNewSkinBumpyVP = nullptr;
VertexProgram* pHoloCubeMapVP = nullptr;
VertexProgram* pHoloSphereMapVP = nullptr;
VertexProgram* skinmotionblurvp = nullptr;

// Program environment entries belong to the target rather than to one program, so a value written
// here holds for whichever vertex program is bound next, until it is overwritten.
void Env(unsigned index, float x, float y, float z, float w) {
    if (usearbvertexprograms)
        OzmGlProgramEnvParameter(GL_VERTEX_PROGRAM_ARB, index, x, y, z, w);
}

void OzmSkinVPStandardBlend() {
    OzmGlBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void OzmSkinVPDepthWrites(bool on) {
    if (g_OzmGlAssets.DepthMask != nullptr)
        g_OzmGlAssets.DepthMask(on ? GL_TRUE : GL_FALSE);
}

void UnbindProgram() {
    if (usearbvertexprograms && g_OzmGl.BindProgramARB != nullptr)
        g_OzmGl.BindProgramARB(GL_VERTEX_PROGRAM_ARB, 0);
}

void DisableTangentArrays() {
    for (int state : kTangentArrays)
        GLRender::DisableClientState(state);
}

// The colour is taken by value because the setter wants a non-const reference. This lets callers
// pass a temporary, and a setter the driver did not provide is skipped.
void FragmentConstant(void (*set)(Vector&, float), Vector colour) {
    if (set != nullptr)
        set(colour, 1.0f);
}

// Fragment constant 1 written straight into the fragment programs'
// environment.
void FragmentFogColour(const Vector& colour) {
    if (OzmaraUseARBShaders())
        OzmGlProgramEnvParameter(GL_FRAGMENT_PROGRAM_ARB, 1, colour.x, colour.y, colour.z, 1.0f);
}

COzmTexture* OzmSkinVPSlot(Material* material, int slot) {
    return material != nullptr ? material->m_pTextures[slot].Get() : nullptr;
}

// The object's own scene wins over the current one. The result can still be null, so callers test
// it before use.
Scene* SceneOf(PartTriMesh* part) {
    Gob* object = part->m_pGob;
    if (object != nullptr && object->GetScene() != nullptr)
        return static_cast<Scene*>(object->GetScene());
    return static_cast<Scene*>(currentscene);
}

// Applies b first, then a. A rotation that OzmSkipsRotation reports is treated as the identity and
// left out of the product; if both are skipped, the result is b, which is itself a skipped
// rotation.
Quaternion Compose(const Quaternion& a, const Quaternion& b) {
    if (OzmSkipsRotation(a))
        return b;
    if (OzmSkipsRotation(b))
        return a;
    return a * b;
}

// Palette rows of every part the skin uses, from transforms relative to the
// skin part (or, with relative set, to its object, brought to the skin
// part through the start transform).
void LoadPalette(PartTriMesh* part, MdlNodeSkin* node, const List<Vector>& positions,
                 const List<Quaternion>& orientations, bool relative) {
    Vector start;
    Quaternion startRotation;
    if (relative)
        SkinStartTransform(part, start, startRotation);
    // The bone map and the gathered lists are both in part order, so one index serves both. The
    // loop stops at the shorter of the two.
    for (int i = 0; i < node->m_pBoneMap.count && i < positions.count; ++i) {
        // The map stores slots as floats. The test below is written as a negated range, so a NaN
        // is passed over along with -1, before the conversion to int.
        const float entry = node->m_pBoneMap[i];
        // The set-up check allows -1 and whole numbers below 17.
        if (!(entry >= 0.0f && entry < static_cast<float>(kSkinPaletteSlots)))
            continue;
        const int slot = static_cast<int>(entry);
        Vector position = positions[i];
        Quaternion orientation = orientations[i];
        // The start transform is the inverse of the skin part's own transform within its tree, so
        // composing it in front turns root-relative into part-relative. With no rotations, a skin
        // part at (0,0,1) gives a start of (0,0,-1), and a bone at (0,0,3) becomes (0,0,2).
        if (relative) {
            position = start + OzmRotate(startRotation, position);
            orientation = Compose(startRotation, orientation);
        }
        Vector translation;
        Quaternion rotation;
        SkinBoneTransform(node, i, position, orientation, translation, rotation);
        const Matrix r = SkinMatrixOf(rotation);
        const float t[3] = {translation.x, translation.y, translation.z};
        // Each slot takes three entries, one per matrix row with the translation in w, so slot 0
        // fills 18 to 20 and slot 16 fills 66 to 68. The matrix keeps its columns together, hence
        // the steps of three. The blur draw uses entry 69, just past the palette.
        for (int row = 0; row < 3; ++row)
            Env(static_cast<unsigned>(18 + 3 * slot + row), r.m[row], r.m[3 + row], r.m[6 + row], t[row]);
    }
}

// The normal draw's palette: the object's part transforms gathered when
// its draw began (or when another tree's transforms are held).
void LoadObjectPalette(PartTriMesh* part, MdlNodeSkin* node) {
    // The flag asks for one gather and is cleared by it. In an object with three skin parts, the
    // first part gathers and the other two reuse the lists, as long as no part of another tree is
    // drawn in between.
    Gob* object = part->m_pGob;
    Part* root = SkinRootOf(part);
    if ((object != nullptr && object->m_bDrawnThisFrame) || root != s_pGatheredRoot) {
        // GatherBones appends, so both lists must be emptied first or their indices would no
        // longer match part order.
        s_lObjectPositions.Reset();
        s_lObjectOrientations.Reset();
        // Gathering from an identity parent keeps the transforms independent of any one skin part.
        // That is what lets every skin of the tree share them, with LoadPalette adding each part's
        // own start transform.
        GatherBones(root, s_lObjectPositions, s_lObjectOrientations, Vector(), Quaternion());
        s_pGatheredRoot = root;
        if (object != nullptr)
            object->m_bDrawnThisFrame = false;
    }
    LoadPalette(part, node, s_lObjectPositions, s_lObjectOrientations, true);
}

// The blur and shell draws gather from the skin part's start transform.
void LoadFreshPalette(PartTriMesh* part, MdlNodeSkin* node) {
    // Here the start transform is the parent of the whole gather, so the results are already
    // relative to this skin part. LoadPalette must therefore not apply it again, and the lists
    // cannot be reused for another part.
    Vector start;
    Quaternion startRotation;
    SkinStartTransform(part, start, startRotation);
    s_lFreshPositions.Reset();
    s_lFreshOrientations.Reset();
    GatherBones(SkinRootOf(part), s_lFreshPositions, s_lFreshOrientations, start, startRotation);
    LoadPalette(part, node, s_lFreshPositions, s_lFreshOrientations, false);
}

void DrawPsiWrapped(Gob* object, VertexPrimitiveFlat* flat) {
    if (!g_PsiSight) {
        RenderFlat(flat);
        return;
    }
    SetupPsiSightShader(object, 50, 56, nullptr, nullptr, nullptr, nullptr, false);
    RenderFlat(flat);
    // The psi-sight draw is closed by putting back standard blending and depth writes. Without psi
    // sight neither is touched, so a caller that set its own blending has to restore it itself.
    OzmSelectPixelShading(74);
    OzmSkinVPStandardBlend();
    OzmSkinVPDepthWrites(true);
}

// One draw with a blend that depends on psi sight. For a source of 0.2 with alpha 0.5 over a
// destination of 0.6, psi sight gives 0.2 * 0.5 + 0.6 = 0.7, and the normal case gives 0.2 + 0.6 *
// 0.5 = 0.5.
void HologramDraw(PartTriMesh* part, VertexProgram* program, VertexPrimitiveFlat* flat) {
    program->Enable(part, false);
    if (g_PsiSight) {
        OzmSelectPixelShading(76);
        OzmGlBlendFunc(GL_SRC_ALPHA, GL_ONE);
    } else {
        OzmSelectPixelShading(75);
        OzmGlBlendFunc(GL_ONE, GL_SRC_ALPHA);
    }
    RenderFlat(flat);
    OzmSelectPixelShading(77);
    OzmSkinVPStandardBlend();
}

// Draws an opaque environment pass first and then the decal over it. The first pass is left out
// for a translucent object and under psi sight; a hologram gets a single draw instead of both.
void BumpyShinyPath(PartTriMesh* part, VertexPrimitiveFlat* flat) {
    Material* material = part->m_pMaterial;
    Gob* object = part->m_pGob;
    const unsigned attributes = GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_LIGHTING_BIT;
    if (part->m_bHologram) {
        OzmGlPushAttrib(attributes);
        // The attribute push covers server state only. Client arrays are outside it, so the normal
        // array has to be turned off and on again by hand.
        GLRender::DisableClientState(kOzmSkinVPNormalArray);
        HologramDraw(part, Lazy(pHoloBumpyShinySkinVP, cHoloSkinVPARB), flat);
        GLRender::EnableClientState(kOzmSkinVPNormalArray);
        OzmGlPopAttrib();
        DisableTangentArrays();
        return;
    }
    OzmGlPushAttrib(attributes);
    OzmGlEnable(GL_BLEND);
    OzmGlDisable(GL_ALPHA_TEST);
    // This pass replaces what is in the frame buffer, so it is kept for objects at full alpha; a
    // translucent one must let the background through.
    if (object == nullptr || object->m_fAlpha >= 1.0f) {
        OzmGlBlendFunc(GL_ONE, GL_ZERO);
        GLRender::DisableClientState(kOzmSkinVPNormalArray);
        Env(15, 1.0f, 0.0f, 1.0f, 0.0f);
        if (g_pBumpyShinySkinPass1 != nullptr)
            g_pBumpyShinySkinPass1->Enable(part, false);
        if (!g_PsiSight && g_pBumpyShinySkinPass1 != nullptr) {
            OzmSelectPixelShading(29, material->m_pBumpMapTexture.Get(), nullptr, nullptr,
                                  material->m_pEnvMapTexture.Get());
            OzmSelectPixelShading(24);
            RenderFlat(flat);
            OzmSelectPixelShading(0);
            OzmSelectPixelShading(28);
            OzmSelectPixelShading(13);
        }
        DisableTangentArrays();
        GLRender::EnableClientState(kOzmSkinVPNormalArray);
    }
    // The pop comes before the decal pass so that the opaque blend function, the blend enable and
    // the alpha-test switch of the first pass do not carry into it. Entry 15 is not covered by the
    // pop and is written anew.
    OzmGlPopAttrib();
    Env(15, 1.0f, 1.0f, 1.0f, 1.0f);
    if (g_pBumpyShinySkinPass2 != nullptr)
        g_pBumpyShinySkinPass2->Enable(part, true);
    GLRender::SelectClientTextureStage(0);
    GLRender::SelectTextureStage(0);
    material->BindTexture0();
    // The decal colour is added whole and its alpha decides how much of the first pass remains: at
    // alpha 0.25, three quarters of the environment pass shows through.
    OzmGlBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    if (g_pBumpyShinySkinPass2 != nullptr) {
        if (g_PsiSight)
            SetupPsiSightShader(object, 50, 56, nullptr, nullptr, nullptr, nullptr, false);
        RenderFlat(flat);
        if (g_PsiSight) {
            OzmSelectPixelShading(74);
            OzmSkinVPDepthWrites(true);
        }
    }
    // The decal's blending does not outlive the draw.
    OzmSkinVPStandardBlend();
    OzmGlEnable(GL_ALPHA_TEST);
}

// Draws the lit bump passes first, then adds the decal texture, then lays fog over the result in a
// pass of its own. Psi sight leaves out the lit passes, and a hologram gets only its single draw.
void SkinnedBumpPath(PartTriMesh* part, MdlNodeSkin* node, VertexPrimitiveFlat* flat) {
    Material* material = part->m_pMaterial;
    Gob* object = part->m_pGob;
    Scene* scene = SceneOf(part);
    if (part->m_bHologram) {
        HologramDraw(part, Lazy(pHoloNewSkinBumpyVP, cHoloSkinVPARB), flat);
        return;
    }
    OzmGlDisable(GL_ALPHA_TEST);
    // The light loop works from this copy of the pointers, so nothing DisableBumpMapLights does to
    // the manager's list can change what is looped over. The lights themselves are not copied.
    List<PartLight*> lights;
    LightManager* manager = scene != nullptr ? scene->m_pLightManager : nullptr;
    if (manager != nullptr)
        for (int i = 0; i < manager->GetBumpMapLights()->count; ++i)
            lights.Add((*manager->GetBumpMapLights())[i]);
    if (!g_PsiSight) {
        COzmTexture* cube = scene != nullptr ? scene->m_pNormalizationCubeMap.Get() : nullptr;
        OzmSelectPixelShading(6, material->m_pBumpMapTexture.Get(), cube, cube, OzmSkinVPSlot(material, 0));
        Vector position;
        Quaternion orientation;
        part->GetWorld(position, orientation);
        // The palette carries vertices into the skin part's space, so the eye and the lights must
        // be brought there too. For an unrotated part at (5,0,0), a camera at (5,0,2) becomes
        // (0,0,2). Without a camera the eye is the part's origin.
        const Vector eye = CurrentCamera != nullptr
                               ? OzmInverseRotate(orientation, CurrentCamera->GetPosition() - position)
                               : Vector();
        OzmGlEnable(GL_VERTEX_PROGRAM_ARB);
        OzmGlBlendFunc(GL_ONE, GL_ZERO);
        if (manager != nullptr)
            manager->DisableBumpMapLights();
        OzmGlDisable(GL_FOG);
        VertexProgram* program = Lazy(skinvp, szNewSkinBumpyVPARB);
        COzmTexture* bump = material->m_pBumpMapTexture.Get();
        const Vector specular = bump != nullptr ? bump->GetSpecularColor() : Vector();
        const float intensity = bump != nullptr ? bump->GetBumpIntensity() : 0.0f;
        for (int i = 0; i < lights.count; ++i) {
            PartLight* light = lights[i];
            program->Enable(part, false);
            const Vector at = OzmInverseRotate(orientation, light->m_vWorldPosition - position);
            const Vector& c = light->m_vColor;
            FragmentConstant(
                GLRender::pfuncSetBumpLightColor,
                Vector(c.x * node->m_vDiffuse.x, c.y * node->m_vDiffuse.y, c.z * node->m_vDiffuse.z));
            // The specular term is the light colour times the bump texture's specular colour and
            // intensity: 0.5 * 0.8 * 0.5 gives 0.2. Without a bump texture both factors are zero
            // and the term is black.
            FragmentConstant(GLRender::pfuncSetPixelShaderAmbientColor,
                             Vector(c.x * specular.x * intensity, c.y * specular.y * intensity,
                                    c.z * specular.z * intensity));
            Env(12, at.x, at.y, at.z, 1.0f);
            Env(13, eye.x, eye.y, eye.z, 1.0f);
            // The falloff factor scales with the inverse square of the radius: a radius of 3 gives
            // 9 / 18 = 0.5. Multiplied by the squared distance it reaches 4.5 at the radius,
            // whatever the radius is. A zero radius gives 0 instead of a division by zero.
            const float r = light->m_fRadius;
            Env(14, 1.0f, 0.0f, r != 0.0f ? 9.0f / (2.0f * r * r) : 0.0f, 1.0f);
            RenderFlat(flat);
        }
        // With no lights the part is still drawn once with black light constants. The decal pass
        // below is additive, so without this opaque base it would be added to whatever lies behind
        // the part.
        if (lights.count == 0) {
            program->Enable(part, false);
            FragmentConstant(GLRender::pfuncSetBumpLightColor, Vector());
            FragmentConstant(GLRender::pfuncSetPixelShaderAmbientColor, Vector());
            RenderFlat(flat);
        }
    }
    DisableTangentArrays();
    // From here the decal adds to the lit result instead of replacing it.
    OzmGlBlendFunc(GL_ONE, GL_ONE);
    OzmSelectPixelShading(13);
    OzmSelectPixelShading(0);
    Env(15, 1.0f, 1.0f, 1.0f, 1.0f);
    Lazy(skinDecalPassvp, szSkinVPARB)->Enable(part, true);
    GLRender::SelectClientTextureStage(0);
    GLRender::SelectTextureStage(0);
    material->BindTexture0();
    if (g_PsiSight)
        SetupPsiSightShader(object, 50, 56, nullptr, nullptr, nullptr, nullptr, false);
    RenderFlat(flat);
    if (g_PsiSight) {
        OzmSelectPixelShading(13);
        OzmSelectPixelShading(0);
    }
    OzmGlEnable(GL_ALPHA_TEST);
    if (manager != nullptr)
        manager->EnableBumpMapLights();
    OzmSkinVPStandardBlend();
    // Fixed-function fog was turned off for the lit passes, since fogging each additive layer
    // would count the fog more than once. One extra draw with the fog program and standard
    // blending covers the finished surface.
    if (scene != nullptr) {
        scene->DoFog();
        if (scene->m_bFog) {
            Lazy(skinFogVP, szSkinFogVPARB)->Enable(part, false);
            OzmSelectPixelShading(2);
            RenderFlat(flat);
            OzmSelectPixelShading(0);
        }
    }
}

// The closing step of the plain and environment-map paths.
void CloseFog(PartTriMesh* part) {
    // The two calling paths turn fog off only when OzmATIValidate holds, so otherwise there is
    // nothing to put back.
    if (!OzmATIValidate())
        return;
    OzmSelectPixelShading(0, OzmSkinVPSlot(part->m_pMaterial, 0));
    if (Scene* scene = SceneOf(part))
        scene->DoFog();
}

void EnvironmentPath(PartTriMesh* part, VertexPrimitiveFlat* flat) {
    Gob* object = part->m_pGob;
    Material* material = part->m_pMaterial;
    // An environment map set on the object overrides the one of the material. Both may be missing,
    // which leaves this null.
    COzmTexture* environment = object != nullptr && object->m_pEnvironmentMap.Get() != nullptr
                                   ? object->m_pEnvironmentMap.Get()
                                   : (material != nullptr ? material->m_pEnvMapTexture.Get() : nullptr);
    if (part->m_bHologram) {
        const bool cube = environment != nullptr && environment->IsCubeMap();
        HologramDraw(
            part, cube ? Lazy(pHoloCubeMapVP, cHoloSkinVPARB) : Lazy(pHoloSphereMapVP, cHoloSkinVPARB), flat);
        return;
    }
    VertexProgram* program = GetSkinCubeMapVP();
    if (OzmATIValidate()) {
        Scene* scene = SceneOf(part);
        if (scene == nullptr || !scene->m_bFog) {
            OzmGlFogColor(0.0f, 0.0f, 0.0f, 0.0f);
            OzmGlFogf(kOzmGlFogStart, 1000.0f);
            OzmGlFogf(kOzmGlFogEnd, 2000.0f);
        }
        OzmGlDisable(GL_FOG);
        FragmentFogColour(scene != nullptr ? scene->m_vFogColor : Vector());
    }
    program->Enable(part, true);
    RenderEnvironmentMapped(flat, true, OzmATIValidate() != 0);
    CloseFog(part);
}

void PlainPath(PartTriMesh* part, MdlNodeSkin* node, VertexPrimitiveFlat* flat) {
    Material* material = part->m_pMaterial;
    Gob* object = part->m_pGob;
    GLRender::SelectClientTextureStage(0);
    GLRender::SelectTextureStage(0);
    if (material != nullptr)
        material->BindTexture0();
    Scene* scene = SceneOf(part);
    // With scene fog on, these cards get fog from the fragment program: GL_FOG goes off, the fog
    // mode is selected with the base texture, and the colour is passed as a constant. CloseFog
    // undoes this after the draw.
    if (OzmATIValidate() && scene != nullptr && scene->m_bFog) {
        OzmGlDisable(GL_FOG);
        OzmSelectPixelShading(3, OzmSkinVPSlot(material, 0));
        FragmentFogColour(scene->m_vFogColor);
    }
    GetSkinVP(part->m_bHologram)->Enable(part, true);
    // Bump-mapped parts with tangents arrive here when neither bump path was available and there
    // is no environment map. They are drawn opaquely, without the bump effect.
    if (material != nullptr && material->HasBumpMap() && node->HasTangentBases()) {
        OzmGlBlendFunc(GL_ONE, GL_ZERO);
        DrawPsiWrapped(object, flat);
        OzmSkinVPStandardBlend();
    } else if (part->m_bHologram) {
        // The same blending as HologramDraw, written out here because the program has already been
        // enabled above with a different second argument.
        if (g_PsiSight) {
            OzmSelectPixelShading(76);
            OzmGlBlendFunc(GL_SRC_ALPHA, GL_ONE);
        } else {
            OzmSelectPixelShading(75);
            OzmGlBlendFunc(GL_ONE, GL_SRC_ALPHA);
        }
        RenderFlat(flat);
        OzmSelectPixelShading(77);
        OzmSkinVPStandardBlend();
    } else {
        DrawPsiWrapped(object, flat);
    }
    CloseFog(part);
}

// The draws need a first texture coordinate set; a negative offset marks it as absent.
bool HasCoordinates(MdlNodeSkin* node) {
    return node->m_nTextureCount > 0 && node->m_nOffsetTexCoords[0] >= 0;
}

// The common gate of the three draws. A node that SkinCheck refused, or has not yet checked, gives
// null, and the draw returns before touching any vertex data.
MdlNodeSkin* UsableNode(VertexPrimitiveSkinned* primitive) {
    if (primitive == nullptr || primitive->m_pPart == nullptr || primitive->m_pMesh == nullptr)
        return nullptr;
    MdlNodeSkin* node = primitive->m_pMesh->AsMdlNodeSkin();
    return SkinUsable(node) ? node : nullptr;
}

void FrontFace(unsigned mode) {
    if (g_OzmGlMesh.FrontFace != nullptr)
        g_OzmGlMesh.FrontFace(mode);
}

}  // namespace

VertexProgram* GetSkinVP(bool hologram) {
    // Both programs are created together, so testing one pointer is enough, and a part that later
    // turns into a hologram finds its program ready.
    if (pSkinVP == nullptr) {
        Lazy(pSkinVP, szSkinVPARB);
        Lazy(pHoloSkinVP, cHoloSkinVPARB);
    }
    return hologram ? pHoloSkinVP : pSkinVP;
}

VertexProgram* GetSkinCubeMapVP() {
    return Lazy(pSkinCubeMapVP, szSkinCubeMapVPARB);
}

void RenderSkinnedVP(VertexPrimitiveSkinned* primitive) {
    MdlNodeSkin* node = UsableNode(primitive);
    if (node == nullptr || !HasCoordinates(node))
        return;
    PartTriMesh* part = primitive->m_pPart;
    if (part->m_bHologram && node->m_bHologramDoNotDraw)
        return;
    primitive->SetupVertexArraysStandard();
    OzmGlEnable(GL_VERTEX_PROGRAM_ARB);
    Env(16, 0.0f, 2.0f, 3.0f, 1.0f);
    // The palette is loaded once, before a path is chosen. Environment entries survive a change of
    // program, so every pass of a multi-pass path reads the same bones.
    LoadObjectPalette(part, node);
    Material* material = part->m_pMaterial;
    Gob* object = part->m_pGob;
    // The richest path whose needs are met wins. A bump-mapped skin without tangents, or on a card
    // that supports neither bump path, falls through to the environment path if it has such a map,
    // and otherwise to the plain one.
    const bool bump = material != nullptr && material->HasBumpMap();
    const bool tangents = node->HasTangentBases();
    if (bump && material->HasBumpyShinyMap() && tangents && OzmBumpyShinyAvailable())
        BumpyShinyPath(part, primitive);
    else if (bump && OzmBumpMapCardValidate() && tangents && OzmNV2xLevelShadersAvailable())
        SkinnedBumpPath(part, node, primitive);
    else if ((object != nullptr && object->m_pEnvironmentMap.Get() != nullptr) ||
             (material != nullptr && material->HasEnvMap()))
        EnvironmentPath(part, primitive);
    else
        PlainPath(part, node, primitive);
    // The weights, bone indices and tangents SetupVertexArraysStandard
    // turned on are read by no other draw.
    OzmGlArrays::DisableAttributes();
    UnbindProgram();
    OzmGlDisable(GL_VERTEX_PROGRAM_ARB);
}

void RenderSkinnedVPBlur(VertexPrimitiveSkinned* primitive) {
    MdlNodeSkin* node = UsableNode(primitive);
    if (node == nullptr || !HasCoordinates(node))
        return;
    PartTriMesh* part = primitive->m_pPart;
    Gob* object = part->m_pGob;
    if (object == nullptr)
        return;
    const Vector motion = object->GetPosition() - object->m_vPreviousPosition;
    const float length = magnitude(motion);
    // An object that has not moved has no smear, and its motion could not be normalised below. The
    // negated test also turns away a NaN length.
    if (!(length > 0.0f))
        return;
    primitive->SetupVertexArraysStandard();
    OzmSkinVPDepthWrites(false);
    OzmGlEnable(GL_VERTEX_PROGRAM_ARB);
    Env(16, 0.0f, 2.0f, 3.0f, 1.0f);
    LoadFreshPalette(part, node);
    // Half the object's speed: a move of 0.5 in a step of 0.05 gives 5. A zero time step gives 0.
    const float speed = DeltaT != 0.0f ? length / (2.0f * DeltaT) : 0.0f;
    Vector position;
    Quaternion orientation;
    part->GetWorld(position, orientation);
    const Vector camera = CurrentCamera != nullptr ? CurrentCamera->GetPosition() : Vector();
    // Camera, direction and object centre are all brought into the skin part's space, where the
    // palette puts the vertices.
    const Vector c = OzmInverseRotate(orientation, camera - position);
    const Vector d = normalize(OzmInverseRotate(orientation, motion));
    const Vector o = OzmInverseRotate(orientation, object->GetPosition() - position);
    const Vector z = OzmRotate(object->GetOrientation(), Vector(0.0f, 0.0f, 1.0f));
    // A sideways vector, perpendicular to both the motion and the object's own z axis. It is not
    // normalised, so it grows with the motion and vanishes when the object moves straight along
    // that axis.
    const Vector v = OzmInverseRotate(orientation, cross(motion, z));
    Env(17, o.x, o.y, o.z, 0.15f);
    Env(12, d.x, d.y, d.z, 1.0f);
    Env(14, speed, object->m_fMaxBlurLength, 0.01f, 0.85f);
    Env(69, v.x, v.y, v.z, 0.5f);
    Env(13, 0.0f, 0.0f, 0.0f, 0.0f);
    // True when the object moves away from the camera within about 41 degrees of the line of sight
    // (cosine above 0.75). Squaring loses the sign, so the length comparison restores the
    // direction. With toObject (0,0,4) and d (0,0,1), 16 > 9 and 5 > 3, so it holds; with d
    // reversed, 3 > 5 fails.
    const Vector toObject = o - c;
    const float along = dot(d, toObject);
    const bool away = along * along > 0.75f * 0.75f * dot(toObject, toObject) &&
                      magnitude(toObject + d) > magnitude(toObject - d);
    if (away) {
        Env(13, 1.0f, 0.0f, 0.0f, 0.0f);
        FrontFace(GL_CW);
    }
    OzmSelectPixelShading(34, OzmSkinVPSlot(part->m_pMaterial, 0));
    Lazy(skinmotionblurvp, szSkinMotionBlurVPARB)->Enable(part, true);
    RenderFlat(primitive);
    OzmSelectPixelShading(0);
    // Reset whether or not the winding was flipped, since counter-clockwise is the GL default and
    // later draws would otherwise cull the wrong side.
    FrontFace(GL_CCW);
    OzmGlArrays::DisableAttributes();
    OzmGlDisable(GL_VERTEX_PROGRAM_ARB);
}

void RenderSkinnedShellVP(VertexPrimitiveSkinned* primitive) {
    MdlNodeSkin* node = UsableNode(primitive);
    if (node == nullptr)
        return;
    PartTriMesh* part = primitive->m_pPart;
    Material* material = part->m_pMaterial;
    Gob* object = part->m_pGob;
    GLRender::SelectTextureStage(0);
    if (material != nullptr) {
        // Texture slot 3 is the overlay drawn on the shell; without one, the texture already bound
        // stays.
        if (COzmTexture* overlay = material->m_pTextures[3].Get())
            overlay->Bind();
        // Blending mode 1 is the second entry, so both lists must hold at least two.
        if (material->m_lSourceBlend.count >= 2 && material->m_lDestinationBlend.count >= 2)
            material->SetBlendingMode(1);
    }
    // The material's blending may already have been set above, so even this early return has to
    // restore the standard one.
    if (!HasCoordinates(node)) {
        OzmSkinVPStandardBlend();
        return;
    }
    primitive->SetupVertexArraysStandard();
    OzmGlEnable(GL_VERTEX_PROGRAM_ARB);
    Env(16, 0.0f, 2.0f, 3.0f, 1.0f);
    LoadFreshPalette(part, node);
    Env(12, object != nullptr ? object->m_fBumpedOutValue : 0.0f, 0.0f, 0.0f, 1.0f);
    const bool tangent = material != nullptr && material->HasBumpMap() && node->HasTangentBases() &&
                         OzmNV2xLevelShadersAvailable();
    VertexProgram* program = tangent ? g_pSkinBumpedOutWithTangentVP : g_pSkinBumpedOutVP;
    // The shell programs are shared globals and may be null. The draw is then skipped, but the
    // clean-up below still runs.
    if (program != nullptr) {
        program->Enable(part, false);
        DrawPsiWrapped(object, primitive);
    }
    OzmGlArrays::DisableAttributes();
    OzmSkinVPStandardBlend();
    OzmSkinVPDepthWrites(true);
    UnbindProgram();
    OzmGlDisable(GL_VERTEX_PROGRAM_ARB);
}
