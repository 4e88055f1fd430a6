#pragma once
// The material render paths of mesh parts: each sets the texture stages,
// coordinate arrays, vertex program, per-pixel shading kind and blending
// for one kind of material, draws the part's index runs through RenderFlat
// and restores what it changed. Between part draws GL holds: blending
// SRC_ALPHA / ONE_MINUS_SRC_ALPHA, alpha test on, depth writes on, vertex
// programs off, texture stage 0 selected. Game thread only.
#include "Quaternion.h"
#include "Vector.h"

class COzmTexture;
class Gob;
class PartTriMesh;
class VertexPrimitive;
class VertexPrimitiveFlat;

// The codes PartTriMesh::GetRenderPath answers.
enum OzmRenderPath {
    kRenderPathFlat = 1,          // RenderFlatVP
    kRenderPathBumpFallback = 6,  // RenderBumpmapFallback
    kRenderPathEnvLightmap = 8,   // RenderEMLMVP
    kRenderPathEnvironment = 11,  // RenderEnvironmentMappedVP
    kRenderPathLightmap = 13      // RenderLightmappedVP
};

// Multiplies the current GL matrix by the rotation, then the translation
// (the third argument has no effect).
void Transform(const Vector& position, const Quaternion& orientation, int = 0);

// The node's index runs with whatever state is set; a node without
// texture coordinates draws with the coordinate array off.
void RenderFlat(VertexPrimitiveFlat* flat);
// The Psi Sight overlay: the shading kind (glow) or plainKind (plain, +36
// when the object is illuminated) with the textures.
void SetupPsiSightShader(Gob* object, int kind, int plainKind, COzmTexture* t0, COzmTexture* t1,
                         COzmTexture* t2, COzmTexture* t3, bool keepBlend);

void RenderFlatVP(VertexPrimitive* primitive, PartTriMesh* part);
void RenderBumpmapFallback(VertexPrimitive* primitive);
void RenderEMLMVP(VertexPrimitive* primitive, PartTriMesh* part);
void RenderEnvironmentMappedVP(VertexPrimitive* primitive, PartTriMesh* part);
void RenderLightmappedVP(VertexPrimitive* primitive, PartTriMesh* part);
void RenderEMLM(VertexPrimitiveFlat* flat);
// Neither flag is read.
void RenderEnvironmentMapped(VertexPrimitiveFlat* flat, bool, bool);
void RenderLightMapped(VertexPrimitiveFlat* flat);
// The hologram variant of a part whose ordinary path is code.
void RenderHologramEffect(int code, VertexPrimitiveFlat* flat);

// Selects a per-pixel shading kind through the back end's choice (nothing
// before extension detection made one).
void OzmSelectPixelShading(int kind, COzmTexture* t0 = nullptr, COzmTexture* t1 = nullptr,
                           COzmTexture* t2 = nullptr, COzmTexture* t3 = nullptr);

// The last material colours the set-up sent to GL; the next set-up skips
// its GL calls when nothing differs (see PartTriMesh::m_bMaterialHasChanged).
struct OzmMaterialCache {
    Vector m_vLastDiffuse{-1.0f, -1.0f, -1.0f};
    Vector m_vLastAmbient{-1.0f, -1.0f, -1.0f};
    Vector m_vLastIllumination{-1.0f, -1.0f, -1.0f};
    float m_fLastAlpha = -1.0f;
    bool m_bLastNeedsMat = true;
};
extern OzmMaterialCache g_OzmMaterialCache;
