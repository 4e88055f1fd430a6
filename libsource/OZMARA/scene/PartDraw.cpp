// The material set-up and draw of mesh parts: colours and transparency to
// GL lighting and the vertex programs, the choice of render path, the
// hologram variant and the bumped-out overlay.
#include <cmath>

#include "OzmGlArrays.h"
#include "COzmTexture.h"
#include "GLRender.h"
#include "Gob.h"
#include "Material.h"
#include "MdlNodeTriMesh.h"
#include "OzmGL.h"
#include "OzmGLAssets.h"
#include "OzmGLBackEnd.h"
#include "OzmGLExt.h"
#include "OzmGLMesh.h"
#include "OzmGLScene.h"
#include "OzmGlArrays.h"
#include "OzmSwitches.h"
#include "Part.h"
#include "OzmModelRender.h"
#include "Scene.h"
#include "TileData.h"
#include "VertexPrimitive.h"
#include "VertexProgram.h"

#include <GL/gl.h>
#include <GL/glext.h>

Vector currentcolor(1.0f, 1.0f, 1.0f);

namespace {

MdlNodeTriMesh* MeshNode(Part* part) {
    return part->m_pNode != nullptr ? part->m_pNode->AsMdlNodeTriMesh() : nullptr;
}

bool IsWhite(const Vector& v) {
    return v.x == 1.0f && v.y == 1.0f && v.z == 1.0f;
}

bool PartDrawIsBlack(const Vector& v) {
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

void Color4f(float r, float g, float b, float a) {
    if (g_OzmGl.Color4f != nullptr)
        g_OzmGl.Color4f(r, g, b, a);
}

void MaterialColour(unsigned name, const Vector& colour, float alpha) {
    const float values[4] = {colour.x, colour.y, colour.z, alpha};
    if (g_OzmGlAssets.Materialfv != nullptr)
        g_OzmGlAssets.Materialfv(GL_FRONT, name, values);
}

// Whether the set-up must reach GL with the part's own colours.
bool NeedsMaterial(PartTriMesh* part, MdlNodeTriMesh* node, float alpha) {
    // An object can shift the colours, fade the alpha or override the illumination, so its parts
    // go through the full set-up whatever their own colours are.
    if (part->m_pGob != nullptr)
        return true;
    const TileData* tile = static_cast<const TileData*>(part->m_pTile);
    if (!part->m_bOwnsPool && tile != nullptr && tile->m_nStaticTile != 0)
        return true;
    const bool decal = part->m_pMaterial != nullptr && part->m_pMaterial->m_bDecal;
    const Vector diffuse = node != nullptr ? node->m_vDiffuse : Vector(1.0f, 1.0f, 1.0f);
    // A part without an object can do without its own set-up only when it is white, opaque, not
    // self-lit and no decal; a missing node counts as white.
    return !(IsWhite(diffuse) && alpha == 1.0f && PartDrawIsBlack(part->m_vSelfIllumColor) && !decal);
}

// The bumped-out shell over a drawn part.
void DrawBumpedOut(PartTriMesh* part, MdlNodeTriMesh* node) {
    // The object is used without a test, so callers must pass a part that has one; Draw checks
    // this first.
    Gob* object = part->m_pGob;
    OzmGlEnable(GL_VERTEX_PROGRAM_ARB);
    if (usearbvertexprograms)
        OzmGlProgramEnvParameter(GL_VERTEX_PROGRAM_ARB, 12, object->m_fBumpedOutValue, 0.0f, 0.0f, 1.0f);
    if (g_pBumpedOutVP != nullptr)
        g_pBumpedOutVP->Enable(part, false);
    if (Material* material = part->m_pMaterial) {
        if (COzmTexture* overlay = material->m_pTextures[3].Get())
            overlay->Bind();
        if (material->m_lSourceBlend.count >= 2 && material->m_lDestinationBlend.count >= 2)
            material->SetBlendingMode(1);
    }
    if (g_PsiSight)
        SetupPsiSightShader(object, 50, 56, nullptr, nullptr, nullptr, nullptr, false);
    const int kind = node->m_nPrimitiveType;
    // Index pools and index counts are parallel lists, so the shorter one limits the runs and
    // neither is read past its end.
    const int runs = node->m_pVertexIndicesPools.count < node->m_pVertexIndicesCount.count
                         ? node->m_pVertexIndicesPools.count
                         : node->m_pVertexIndicesCount.count;
    // The mask clears the top bit of the stored count, so the value handed on as an int cannot be
    // negative.
    for (int i = 0; i < runs; ++i)
        GLRender::DrawElements(kind, static_cast<int>(node->m_pVertexIndicesCount[i] & 0x7FFFFFFF), 0,
                               static_cast<unsigned>(node->m_pVertexIndicesPools[i]));
    // Triangles that did not fit into the strips sit in a pool of their own and are drawn as a
    // plain list. A pool of -1 means there is none.
    if (kind == MdlNodeTriMesh::kTriangleStrip && node->m_nLeftOverCount != 0 && node->m_nLeftOverPool != -1)
        GLRender::DrawElements(MdlNodeTriMesh::kTriangleList,
                               static_cast<int>(node->m_nLeftOverCount & 0x7FFFFFFF), 0,
                               static_cast<unsigned>(node->m_nLeftOverPool));
    if (g_PsiSight)
        OzmSelectPixelShading(74);
    // Puts back standard blending and depth writes, which the overlay's blending mode may have
    // changed, before the next part is drawn.
    OzmGlBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (g_OzmGlAssets.DepthMask != nullptr)
        g_OzmGlAssets.DepthMask(GL_TRUE);
    OzmGlDisable(GL_VERTEX_PROGRAM_ARB);
}

}  // namespace

void PartTriMesh::Mat() {
    OzmMaterialCache& cache = g_OzmMaterialCache;
    MdlNodeTriMesh* node = MeshNode(this);
    Gob* object = m_pGob;
    float alpha = m_fAlpha;
    Scene* scene = static_cast<Scene*>(currentscene);
    // The fog state is touched only while the scene has fog; then each mesh switches it by its own
    // flag.
    if (scene != nullptr && scene->m_bFog != 0) {
        if (m_bFog)
            OzmGlEnable(GL_FOG);
        else
            OzmGlDisable(GL_FOG);
    }
    const bool needs = NeedsMaterial(this, node, alpha);
    // This stands before the early returns because the cache compares colours only: two parts with
    // equal colours may still need different textures.
    if (object != nullptr && !object->m_bSingleTexture && m_pMaterial != nullptr) {
        m_pMaterial->BindTexture0();
        m_pMaterial->SetBlendingMode(0);
    }
    Color4f(0.0f, 0.0f, 0.0f, 1.0f);
    Vector diffuse(1.0f, 1.0f, 1.0f), ambient(1.0f, 1.0f, 1.0f), illumination(0.0f, 0.0f, 0.0f);
    if (needs) {
        if (node != nullptr) {
            diffuse = node->m_vDiffuse;
            ambient = node->m_vAmbient;
        }
        const bool decal = m_pMaterial != nullptr && m_pMaterial->m_bDecal;
        // A decal is made fully self-lit, so the scene's lighting does not darken it.
        illumination = decal ? Vector(1.0f, 1.0f, 1.0f) : m_vSelfIllumColor;
        // The object's alpha counts only while colour shifting is on: a part at 0.8 in an object
        // at 0.5 is then set up with 0.4. The shift multiplies diffuse channel by channel and
        // leaves ambient alone.
        if (object != nullptr && object->m_nColourShifting != 0) {
            alpha *= object->m_fAlpha;
            diffuse = Vector(diffuse.x * object->m_vColourShift.x, diffuse.y * object->m_vColourShift.y,
                             diffuse.z * object->m_vColourShift.z);
        }
        if (object != nullptr && object->m_nIlluminationOverride != 0)
            illumination = illumination + object->m_vIlluminationOverrideColour;
    } else if (!cache.m_bLastNeedsMat) {
        // The last full set-up was also for a part without colours of its own, so its defaults are
        // still in place. After a part that had its own, this return is not taken and the defaults
        // are sent again.
        return;
    }
    // The cache knows only what this method last sent. Code that changes GL's material colours or
    // the scene's ambient colour by another way has to raise m_bMaterialHasChanged, or a part with
    // equal colours keeps the old state.
    if (equal(diffuse, cache.m_vLastDiffuse) && equal(ambient, cache.m_vLastAmbient) &&
        equal(illumination, cache.m_vLastIllumination) && alpha == cache.m_fLastAlpha &&
        !m_bMaterialHasChanged)
        return;
    if (OzmVertexProgramsAvailable() && usearbvertexprograms) {
        // A vertex program replaces GL's fixed lighting, so the scene's ambient share has to be
        // added here by hand. A scene ambient of 0.4, a material ambient of 0.5 and an
        // illumination of 0.1 give 0.4 * 0.5 + 0.1 = 0.3.
        Vector lit = illumination;
        if (scene != nullptr && object != nullptr)
            lit = lit + Vector(scene->m_vAmbient.x * ambient.x, scene->m_vAmbient.y * ambient.y,
                               scene->m_vAmbient.z * ambient.z);
        OzmGlProgramEnvParameter(GL_VERTEX_PROGRAM_ARB, 93, lit.x, lit.y, lit.z, 1.0f);
        OzmGlProgramEnvParameter(GL_VERTEX_PROGRAM_ARB, 94, diffuse.x, diffuse.y, diffuse.z, alpha);
        OzmGlProgramEnvParameter(GL_VERTEX_PROGRAM_ARB, 95, ambient.x, ambient.y, ambient.z, 1.0f);
    }
    MaterialColour(GL_AMBIENT, ambient, 1.0f);
    MaterialColour(GL_DIFFUSE, diffuse, alpha);
    MaterialColour(GL_EMISSION, illumination, 1.0f);
    if (object != nullptr) {
        if (m_pMaterial != nullptr)
            m_pMaterial->SetMaterialColor(diffuse, alpha);
        Color4f(1.0f, 1.0f, 1.0f, 1.0f);
    } else {
        Color4f(0.0f, 0.0f, 0.0f, 1.0f);
    }
    // Stored only after the colours were sent, so a call that returned early leaves the record of
    // the last real set-up intact.
    cache.m_vLastDiffuse = diffuse;
    cache.m_vLastAmbient = ambient;
    cache.m_vLastIllumination = illumination;
    cache.m_fLastAlpha = alpha;
    cache.m_bLastNeedsMat = needs;
    m_bMaterialHasChanged = false;
}

int PartTriMesh::GetRenderPath() {
    Material* material = m_pMaterial;
    MdlNodeTriMesh* node = MeshNode(this);
    const bool bump = material != nullptr && material->HasBumpMap();
    const bool materialEnvironment = material != nullptr && material->HasEnvMap();
    // Comes before every other choice: a material with a water alpha below 1 is drawn flat even if
    // it also has an environment map or a light map.
    if (material != nullptr && material->m_fWaterAlpha < 1.0f)
        return kRenderPathFlat;
    bool lightmapped = node != nullptr && node->m_bLightmapped != 0;
    if (lightmapped && material != nullptr) {
        COzmTexture* lightmap = material->m_pTextures[1].Get();
        // A light map texture with id 0 is treated as absent, and the part falls through to the
        // paths without one. A null texture pointer does not clear the flag.
        if (lightmap != nullptr && OzmTextureGetTID(lightmap) == 0)
            lightmapped = false;
    }
    // The object's environment map is enough, so it puts parts on an environment path whose own
    // material has no such map.
    const bool environment =
        materialEnvironment || (m_pGob != nullptr && m_pGob->m_pEnvironmentMap.Get() != nullptr);
    // The combined case must be tested first, since either single test below would also accept it
    // and lose the other map.
    if (lightmapped && environment)
        return kRenderPathEnvLightmap;
    if (environment)
        return kRenderPathEnvironment;
    if (lightmapped)
        return kRenderPathLightmap;
    // Bump mapping is reached only without an environment or light map, and it needs the node's
    // tangent bases; otherwise the part is drawn flat.
    if (bump && node != nullptr && node->HasTangentBases())
        return kRenderPathBumpFallback;
    return kRenderPathFlat;
}

void PartTriMesh::Draw(bool) {
    MdlNodeTriMesh* node = MeshNode(this);
    // A NaN alpha is drawn.
    if (m_fAlpha <= 0.001f || node == nullptr || !node->m_bRender || node->m_nVertexCount == 0)
        return;
    // Nothing after this point returns early, so the two restores at the end are reached whenever
    // these calls have pushed a matrix.
    TransformModelviewMatrix();
    TransformTextureMatrix();
    if (m_pPrimitive != nullptr)
        m_pPrimitive->SetupVertexArraysStandard();
    const int code = GetRenderPath();
    // Without the needed shader level a hologram part takes the ordinary path below. The node's
    // do-not-draw mark is read only in this branch, so such a mesh is then visible.
    if (m_bHologram && OzmNV2xLevelShadersAvailable()) {
        if (!node->m_bHologramDoNotDraw)
            RenderHologramEffect(code,
                                 m_pPrimitive != nullptr ? m_pPrimitive->AsVertexPrimitiveFlat() : nullptr);
    } else {
        switch (code) {
            case kRenderPathEnvLightmap:
                RenderEMLMVP(m_pPrimitive, this);
                break;
            case kRenderPathEnvironment:
                RenderEnvironmentMappedVP(m_pPrimitive, this);
                break;
            case kRenderPathLightmap:
                RenderLightmappedVP(m_pPrimitive, this);
                break;
            case kRenderPathBumpFallback:
                RenderBumpmapFallback(m_pPrimitive);
                break;
            default:
                RenderFlatVP(m_pPrimitive, this);
                break;
        }
    }
    // NaN counts as pushed out.
    if (OzmBumpyShinyAvailable() && m_pGob != nullptr && !(m_pGob->m_fBumpedOutValue == 0.0f) &&
        currentscene != nullptr)
        DrawBumpedOut(this, node);
    // The mesh's tangents (or a skin's weights) are read by no later draw.
    OzmGlArrays::DisableAttributes();
    RestoreTextureMatrix();
    RestoreModelviewMatrix();
}

// Static geometry, drawn without an object, applies its own local
// transform: position, orientation and scale.
void PartTriMesh::TransformModelviewMatrix() {
    if (m_pGob != nullptr || g_OzmGlBackEnd.PushMatrix == nullptr)
        return;
    g_OzmGlBackEnd.PushMatrix();
    // GL applies the last matrix call to the vertices first, so the scale acts before the turn and
    // the shift and does not stretch the part's own offset.
    Transform(m_vPosition, m_qOrientation);
    if (g_OzmGlMesh.Scalef != nullptr)
        g_OzmGlMesh.Scalef(m_fScale, m_fScale, m_fScale);
}

void PartTriMesh::RestoreModelviewMatrix() {
    // The object test repeats the one made before the push, so m_pGob must not change between the
    // two calls or the matrix stack gets out of step.
    if (m_pGob != nullptr || g_OzmGlBackEnd.PopMatrix == nullptr)
        return;
    g_OzmGlBackEnd.PopMatrix();
}

void PartTriMesh::TransformTextureMatrix() {
    const OzmGlBackEndApi& gl = g_OzmGlBackEnd;
    // NaN counts as turned.
    if (m_fTextureAngle == 0.0f || gl.MatrixMode == nullptr || gl.PushMatrix == nullptr ||
        gl.LoadIdentity == nullptr || gl.Rotatef == nullptr)
        return;
    // Later matrix calls expect the modelview matrix, hence the switch back at the end. The
    // identity makes the angle replace the current texture matrix instead of adding to it, and the
    // turn is about the texture's origin, not its centre.
    gl.MatrixMode(GL_TEXTURE);
    gl.PushMatrix();
    gl.LoadIdentity();
    gl.Rotatef(m_fTextureAngle, 0.0f, 0.0f, 1.0f);
    gl.MatrixMode(GL_MODELVIEW);
}

void PartTriMesh::RestoreTextureMatrix() {
    const OzmGlBackEndApi& gl = g_OzmGlBackEnd;
    // Tests the same angle as the push did, so the angle must stay the same for the whole draw.
    if (m_fTextureAngle == 0.0f || gl.MatrixMode == nullptr || gl.PopMatrix == nullptr)
        return;
    gl.MatrixMode(GL_TEXTURE);
    gl.PopMatrix();
    gl.MatrixMode(GL_MODELVIEW);
}

bool PartTriMesh::WithinRange(Vector point, float range) {
    // The position is relative to the parent, so point has to be given in that frame too. The
    // comparison is strict: with a range of 10, a distance of 11.5 is within and 12 is not.
    return magnitude(m_vPosition - point) < range + 2.0f;
}

void PartLight::Mat() {
    Color4f(m_vColor.x, m_vColor.y, m_vColor.z, 1.0f);
    currentcolor = m_vColor;
}

void PartAnimMesh::Draw(bool) {
    // Worked out once, with both matrix functions tested together, so a push is always matched by
    // a pop. Unlike the mesh transform, m_fScale is not applied here.
    const bool own =
        m_pGob == nullptr && g_OzmGlBackEnd.PushMatrix != nullptr && g_OzmGlBackEnd.PopMatrix != nullptr;
    if (own) {
        g_OzmGlBackEnd.PushMatrix();
        Transform(m_vPosition, m_qOrientation);
    }
    if (m_pPrimitive != nullptr) {
        m_pPrimitive->SetupVertexArraysStandard();
        RenderFlat(m_pPrimitive->AsVertexPrimitiveFlat());
    }
    if (own)
        g_OzmGlBackEnd.PopMatrix();
}

void PartDanglyMesh::Draw(bool) {
    // The plain mesh draw is enough, because PartDanglyMesh::Animate has already written the swung
    // positions into the model's vertex pool.
    PartTriMesh::Draw(false);
}
