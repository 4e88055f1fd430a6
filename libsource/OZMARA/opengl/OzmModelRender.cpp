/*
 * Draws the parts of a mesh, one path for each kind of material. The entry points that end in VP
 * load a vertex program for the part, set any constants it reads, draw, and switch vertex programs
 * off again; the draw ends in RenderFlat, which sends the index runs. What differs between paths
 * is the pixel shading kind, the textures handed to it and the blending. While g_PsiSight is set,
 * the shading comes from SetupPsiSightShader instead, except for holograms, which have a kind of
 * their own. Colours for the shading pass through static fields of GLRender, which are filled
 * before the kind that goes with them is selected.
 */
#include "OzmModelRender.h"

#include <cmath>

#include "COzmTexture.h"
#include "Camera.h"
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
#include "OzmSwitches.h"
#include "Part.h"
#include "SceneRender.h"
#include "VertexPrimitive.h"
#include "VertexProgram.h"

#include <GL/gl.h>
#include <GL/glext.h>

// Its colours and alpha start at -1, outside the usual 0 to 1 range, so a first comparison with
// ordinary colours finds a difference.
OzmMaterialCache g_OzmMaterialCache;

// Handed to the VertexProgram constructor beside the program text. The two hologram programs share
// one text and differ in this declaration alone.
const unsigned cStandardVPDeclaration[] = {0};
const unsigned cBumpMapOnePassVPDeclaration[] = {1};

namespace {

// Client-array indices of the back end's table.
constexpr int kOzmModelRenderTexCoordArray = 0;

// The programs of the paths, made on first use and kept for the run.
VertexProgram* StandardProgram() {
    static VertexProgram* program = new VertexProgram(szStandardVPARB, cStandardVPDeclaration);
    return program;
}
VertexProgram* LightmappedProgram() {
    // Same text and declaration as StandardProgram, yet an object of its own, so the two paths do
    // not share a program.
    static VertexProgram* program = new VertexProgram(szStandardVPARB, cStandardVPDeclaration);
    return program;
}
VertexProgram* CubeProgram() {
    static VertexProgram* program = new VertexProgram(szStandardCubeVPARB, cStandardVPDeclaration);
    return program;
}
VertexProgram* LightmapCubeProgram() {
    static VertexProgram* program = new VertexProgram(szStandardLightmapCubeVPARB, cStandardVPDeclaration);
    return program;
}
VertexProgram* HoloStandardProgram() {
    static VertexProgram* pHoloStandardVP = new VertexProgram(cHoloVPARB, cStandardVPDeclaration);
    return pHoloStandardVP;
}
VertexProgram* HoloBumpProgram() {
    static VertexProgram* pHoloBumpMapOnePassVP = new VertexProgram(cHoloVPARB, cBumpMapOnePassVPDeclaration);
    return pHoloBumpMapOnePassVP;
}

void StandardBlend() {
    OzmGlBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

// A null entry leaves the depth mask as it is.
void OzmModelRenderDepthWrites(bool on) {
    if (g_OzmGlAssets.DepthMask != nullptr)
        g_OzmGlAssets.DepthMask(on ? GL_TRUE : GL_FALSE);
}

// The stage is also written to cm_uiCurrentStage, which EnvironmentTwoPasses reads to tell which
// stage's texture record to clear.
void SelectClientStage(unsigned stage) {
    GLRender::cm_uiCurrentStage = stage;
    GLRender::SelectClientTextureStage(stage);
}

// The texture-coordinate array of client stage 1 on or off.
void SecondCoordinates(bool on) {
    SelectClientStage(1);
    if (on)
        GLRender::EnableClientState(kOzmModelRenderTexCoordArray);
    else
        GLRender::DisableClientState(kOzmModelRenderTexCoordArray);
    // Back to stage 0, so that later array switches, such as those in RenderFlat, act on the first
    // coordinate set.
    SelectClientStage(0);
}

// Pushes the camera's orientation onto the texture matrix of the stage, so that generated
// reflection vectors, which GL gives relative to the eye, turn with the camera. The translation is
// zero because a cube map is looked up by direction. Each call needs a RemoveReflectionMatrix for
// the same stage after the draw.
void PutReflectionMatrix(unsigned stage) {
    const OzmGlBackEndApi& gl = g_OzmGlBackEnd;
    GLRender::SelectTextureStage(stage);
    if (gl.MatrixMode != nullptr && gl.PushMatrix != nullptr && gl.MultMatrixf != nullptr) {
        const Quaternion orientation =
            CurrentCamera != nullptr ? CurrentCamera->GetOrientation() : Quaternion();
        float matrix[16];
        MakeMatrix4x4(matrix, Vector(0.0f, 0.0f, 0.0f), orientation);
        gl.MatrixMode(GL_TEXTURE);
        gl.PushMatrix();
        gl.MultMatrixf(matrix);
        // Later matrix calls, such as the one in Transform, work on the current mode, so the model
        // view has to be selected again.
        gl.MatrixMode(GL_MODELVIEW);
    }
    GLRender::SelectTextureStage(0);
}

// Each texture unit has its own matrix stack, so the pop must happen on the stage that was pushed.
void RemoveReflectionMatrix(unsigned stage) {
    const OzmGlBackEndApi& gl = g_OzmGlBackEnd;
    GLRender::SelectTextureStage(stage);
    if (gl.MatrixMode != nullptr && gl.PopMatrix != nullptr) {
        gl.MatrixMode(GL_TEXTURE);
        gl.PopMatrix();
        gl.MatrixMode(GL_MODELVIEW);
    }
    GLRender::SelectTextureStage(0);
}

void OzmModelRenderTexGen(unsigned coordinate, int mode) {
    if (g_OzmGlMesh.TexGeni != nullptr)
        g_OzmGlMesh.TexGeni(coordinate, GL_TEXTURE_GEN_MODE, mode);
}

// Switches off R too, though the sphere map path turns on just S and T; disabling what is already
// off does no harm. It acts on the selected stage alone, which is why EnvironmentTwoPasses calls
// it for stage 0 and again for stage 1.
void DisableTexGen() {
    OzmGlDisable(GL_TEXTURE_GEN_S);
    OzmGlDisable(GL_TEXTURE_GEN_T);
    OzmGlDisable(GL_TEXTURE_GEN_R);
}

// The colour is fixed at white; the alpha alone varies and carries the opacity from ShadeAlpha.
void SetAmbient(float alpha) {
    Vector white(1.0f, 1.0f, 1.0f);
    if (GLRender::pfuncSetPixelShaderAmbientColor != nullptr)
        GLRender::pfuncSetPixelShaderAmbientColor(white, alpha);
}

// Must run before the illuminated kind is selected, as its callers do.
void SetPerInstanceIllumination(Gob* object) {
    float r = 0.0f, g = 0.0f, b = 0.0f;
    object->GetIlluminationColor(r, g, b);
    GLRender::m_PerInstanceIllumination[0] = r;
    GLRender::m_PerInstanceIllumination[1] = g;
    GLRender::m_PerInstanceIllumination[2] = b;
    GLRender::m_PerInstanceIllumination[3] = 1.0f;
}

// This and the next helpers pass null along instead of failing, so a primitive without a part
// gives a null object, material and texture.
PartTriMesh* PartOf(VertexPrimitiveFlat* flat) {
    return flat != nullptr ? flat->m_pPart : nullptr;
}

Gob* ObjectOf(VertexPrimitiveFlat* flat) {
    PartTriMesh* part = PartOf(flat);
    return part != nullptr ? part->m_pGob : nullptr;
}

Material* MaterialOf(VertexPrimitiveFlat* flat) {
    PartTriMesh* part = PartOf(flat);
    return part != nullptr ? part->m_pMaterial : nullptr;
}

// The slot is not checked against the array, so callers must pass a valid one; this code uses 0
// and 1.
COzmTexture* Slot(Material* material, int slot) {
    return material != nullptr ? material->m_pTextures[slot].Get() : nullptr;
}

// A null result may travel on through the paths, since RenderFlat draws nothing for it.
VertexPrimitiveFlat* FlatOf(VertexPrimitive* primitive) {
    return primitive != nullptr ? primitive->AsVertexPrimitiveFlat() : nullptr;
}

// With environment mapping switched off only compressed diffuse textures
// keep their reflection.
bool EnvironmentSwitchedOff(Material* material) {
    if (!OzmTextureEnvMapDisabled())
        return false;
    COzmTexture* first = Slot(material, 0);
    // A missing texture gives -1, which is neither 7 nor 8, so the reflection is dropped; format 7
    // answers false and keeps it.
    const int format = first != nullptr ? static_cast<int>(first->GetCompressionFormat()) : -1;
    return format != 7 && format != 8;
}

// The object's alpha counts only while its m_nColourShifting is not 0. A part alpha of 0.5 and an
// object alpha of 0.5 then give 0.25, otherwise 0.5. Without a part the result starts from 1.
float ShadeAlpha(VertexPrimitiveFlat* flat) {
    PartTriMesh* part = PartOf(flat);
    Gob* object = ObjectOf(flat);
    float alpha = part != nullptr ? part->m_fAlpha : 1.0f;
    if (object != nullptr && object->m_nColourShifting != 0)
        alpha *= object->m_fAlpha;
    return alpha;
}

// The object's own map goes before the one of the material. The result may be null.
COzmTexture* EnvironmentOf(VertexPrimitiveFlat* flat) {
    Gob* object = ObjectOf(flat);
    if (object != nullptr && object->m_pEnvironmentMap.Get() != nullptr)
        return object->m_pEnvironmentMap.Get();
    Material* material = MaterialOf(flat);
    return material != nullptr ? material->m_pEnvMapTexture.Get() : nullptr;
}

// While OzmCubeMapAvailable answers 0 this is false even for a cube texture, and callers then
// leave the texture matrix alone.
bool OzmModelRenderIsCube(COzmTexture* texture) {
    return OzmCubeMapAvailable() && texture != nullptr && texture->IsCubeMap();
}

void EnableVertexPrograms() {
    OzmGlEnable(GL_VERTEX_PROGRAM_ARB);
}

void DisableVertexPrograms() {
    OzmGlDisable(GL_VERTEX_PROGRAM_ARB);
}

// Entries 15 and 16 of the cube-map programs.
void CubeConstants() {
    if (!usearbvertexprograms)
        return;
    // Environment parameters belong to the program target, not to one program, so both cube
    // programs see the same entries. They are set again before each draw of these paths, in case
    // other code has written them.
    OzmGlProgramEnvParameter(GL_VERTEX_PROGRAM_ARB, 15, 0.0f, 0.0f, 1.0f, 0.0f);
    OzmGlProgramEnvParameter(GL_VERTEX_PROGRAM_ARB, 16, 0.0f, 2.0f, 3.0f, 1.0f);
}

// Lays the diffuse texture (stage 0) and the environment (stage 1) in a single draw and lets the
// shading kind combine them.
void EnvironmentOnePass(VertexPrimitiveFlat* flat, COzmTexture* environment, float shade) {
    Gob* object = ObjectOf(flat);
    COzmTexture* first = Slot(MaterialOf(flat), 0);
    // With the test on, fragments of low alpha could be discarded instead of drawn. It is switched
    // on again at the end.
    OzmGlDisable(GL_ALPHA_TEST);
    if (g_PsiSight) {
        SetupPsiSightShader(object, 52, 58, first, environment, nullptr, nullptr, false);
    } else if (object != nullptr && object->IsIlluminationEnable()) {
        SetPerInstanceIllumination(object);
        OzmSelectPixelShading(79, first, environment);
    } else {
        OzmSelectPixelShading(19, first, environment);
    }
    const bool reflect = OzmModelRenderIsCube(environment);
    if (reflect)
        PutReflectionMatrix(1);
    if (!g_PsiSight)
        SetAmbient(shade);
    RenderFlat(flat);
    // The closing kind has to match the one that opened the draw: 74 after a Psi Sight kind, 32
    // after kind 19 or 79.
    OzmSelectPixelShading(g_PsiSight ? 74 : 32);
    if (reflect)
        RemoveReflectionMatrix(1);
    GLRender::SelectTextureStage(1);
    if (OzmCubeMapAvailable())
        OzmGlDisable(GL_TEXTURE_CUBE_MAP);
    GLRender::SelectTextureStage(0);
    OzmGlEnable(GL_ALPHA_TEST);
}

// Draws the reflection first and the diffuse texture over it, so the alpha of the second pass
// decides how much reflection stays visible: an alpha of 0.75 leaves a quarter of it.
void EnvironmentTwoPasses(VertexPrimitiveFlat* flat, COzmTexture* environment) {
    OzmGlDisable(GL_ALPHA_TEST);
    StandardBlend();
    const bool reflect = OzmModelRenderIsCube(environment);
    if (reflect)
        PutReflectionMatrix(0);
    if (environment != nullptr)
        environment->Bind();
    if (environment != nullptr && environment->IsCubeMap()) {
        OzmModelRenderTexGen(GL_S, GL_REFLECTION_MAP);
        OzmModelRenderTexGen(GL_T, GL_REFLECTION_MAP);
        OzmModelRenderTexGen(GL_R, GL_REFLECTION_MAP);
        OzmGlEnable(GL_TEXTURE_GEN_S);
        OzmGlEnable(GL_TEXTURE_GEN_T);
        OzmGlEnable(GL_TEXTURE_GEN_R);
    } else {
        // A sphere map is a flat picture, so two generated coordinates are enough; the cube branch
        // needs three for a direction.
        OzmModelRenderTexGen(GL_S, GL_SPHERE_MAP);
        OzmModelRenderTexGen(GL_T, GL_SPHERE_MAP);
        OzmGlEnable(GL_TEXTURE_GEN_S);
        OzmGlEnable(GL_TEXTURE_GEN_T);
    }
    RenderFlat(flat);
    if (reflect)
        RemoveReflectionMatrix(0);
    // Both the matrix and the generated coordinates must be gone before the second pass, or the
    // diffuse texture would be laid by reflection instead of by the mesh's own coordinates.
    DisableTexGen();
    StandardBlend();
    if (Material* material = MaterialOf(flat))
        material->BindTexture0();
    RenderFlat(flat);
    if (OzmCubeMapAvailable()) {
        if (g_OzmGl.BindTexture != nullptr)
            g_OzmGl.BindTexture(GL_TEXTURE_CUBE_MAP, 0);
        if (g_OzmGl.TexParameteri != nullptr)
            g_OzmGl.TexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAX_ANISOTROPY_EXT,
                                  GLRender::cm_nAnisotropy);
        // The bind above went straight to GL, so GLRender's record of the stage's texture is set
        // to 0 to agree with it.
        GLRender::SetCurrentStageTID(GLRender::cm_uiCurrentStage, 0);
    }
    StandardBlend();
    OzmGlEnable(GL_ALPHA_TEST);
    // Coordinate generation and cube mapping are kept per texture unit, so stage 1 is cleared
    // separately.
    GLRender::SelectTextureStage(1);
    DisableTexGen();
    if (OzmCubeMapAvailable())
        OzmGlDisable(GL_TEXTURE_CUBE_MAP);
    GLRender::SelectTextureStage(0);
}

}  // namespace

void OzmSelectPixelShading(int kind, COzmTexture* t0, COzmTexture* t1, COzmTexture* t2, COzmTexture* t3) {
    if (GLRender::pfuncEnablePixelShaders != nullptr)
        GLRender::pfuncEnablePixelShaders(kind, t0, t1, t2, t3);
}

// Works on whichever matrix mode is current at the call.
void Transform(const Vector& position, const Quaternion& orientation, int) {
    if (g_OzmGlBackEnd.MultMatrixf == nullptr)
        return;
    float matrix[16];
    MakeMatrix4x4(matrix, position, orientation);
    g_OzmGlBackEnd.MultMatrixf(matrix);
}

void RenderFlat(VertexPrimitiveFlat* flat) {
    MdlNodeTriMesh* mesh = flat != nullptr ? flat->m_pMesh : nullptr;
    if (mesh == nullptr)
        return;
    // A negative offset marks a mesh without coordinates. Were the array left on, GL would read
    // them from whatever pointer was set last. The array is switched on again at the end without
    // asking how it was, so callers are expected to come with it on.
    const bool noCoordinates = mesh->m_nOffsetTexCoords[0] < 0;
    if (noCoordinates)
        GLRender::DisableClientState(kOzmModelRenderTexCoordArray);
    const int kind = mesh->m_nPrimitiveType;
    // A model may list more counts than pools (or fewer): only whole runs draw.
    const int runs = mesh->m_pVertexIndicesPools.count < mesh->m_pVertexIndicesCount.count
                         ? mesh->m_pVertexIndicesPools.count
                         : mesh->m_pVertexIndicesCount.count;
    for (int i = 0; i < runs; ++i) {
        // The top bit is not part of the count: 0x80000006 stands for 6 indices. A triangle list
        // is also cut to whole triangles, so 8 indices become 6; strips keep their full length.
        int count = static_cast<int>(mesh->m_pVertexIndicesCount[i] & 0x7FFFFFFF);
        if (kind == MdlNodeTriMesh::kTriangleList)
            count -= count % 3;
        GLRender::DrawElements(kind, count, 0, static_cast<unsigned>(mesh->m_pVertexIndicesPools[i]));
    }
    // The leftover pool holds the leftover triangles alone.
    if (kind == MdlNodeTriMesh::kTriangleStrip && mesh->m_nLeftOverCount != 0 && mesh->m_nLeftOverPool != -1)
        GLRender::DrawElements(MdlNodeTriMesh::kTriangleList,
                               static_cast<int>(mesh->m_nLeftOverCount & 0x7FFFFFFF), 0,
                               static_cast<unsigned>(mesh->m_nLeftOverPool));
    if (noCoordinates)
        GLRender::EnableClientState(kOzmModelRenderTexCoordArray);
}

// Ends in one of three ways: no object, a glowing object, or a plain one. Each fills
// m_PsiSightColor before it selects the kind. Glow changes the blending, so a caller that needs
// the usual blending must set it after the draw.
void SetupPsiSightShader(Gob* object, int kind, int plainKind, COzmTexture* t0, COzmTexture* t1,
                         COzmTexture* t2, COzmTexture* t3, bool keepBlend) {
    float* colour = GLRender::m_PsiSightColor;
    if (object == nullptr) {
        colour[0] = colour[1] = colour[2] = 0.0f;
        colour[3] = 1.0f;
        OzmSelectPixelShading(plainKind, t0, t1, t2, t3);
        return;
    }
    if (object->IsPsiGlowEnabled()) {
        OzmGlBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // A cycle of 256 steps of 8 ms.
        const int step = static_cast<int>(static_cast<double>(g_SceneRender_CurrentTime_ms) * 0.125) % 256;
        // The factor makes step 255 one full turn of the sine, so the pulse runs smoothly from
        // cycle to cycle between 0.5 and 1. At 512 ms the step is 64 and the pulse about 1; at
        // step 0 it is 0.75, near step 191 about 0.5.
        const float pulse = 0.75f + 0.25f * std::sin(static_cast<float>(step) * 0.024639944f);
        float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
        object->GetPsiGlowColor(r, g, b, a);
        colour[0] = r;
        colour[1] = g;
        colour[2] = b;
        colour[3] = a * pulse;
        OzmSelectPixelShading(kind, t0, t1, t2, t3);
        return;
    }
    // Objects blended as non-psi get an alpha of 0.75, others 1. With keepBlend the caller's
    // blending stays for them.
    const bool nonPsi = object->IsNonPsiBlending();
    if (nonPsi && !keepBlend)
        StandardBlend();
    colour[0] = colour[1] = colour[2] = 0.0f;
    colour[3] = nonPsi ? 0.75f : 1.0f;
    if (object->IsIlluminationEnable()) {
        SetPerInstanceIllumination(object);
        // For example, plainKind 56 becomes 92 for an illuminated object.
        OzmSelectPixelShading(plainKind + 36, t0, t1, t2, t3);
    } else {
        OzmSelectPixelShading(plainKind, t0, t1, t2, t3);
    }
}

// The object comes from the part argument, not from the primitive, so the primitive's own part is
// not consulted for the shading.
void RenderFlatVP(VertexPrimitive* primitive, PartTriMesh* part) {
    VertexPrimitiveFlat* flat = FlatOf(primitive);
    Gob* object = part != nullptr ? part->m_pGob : nullptr;
    EnableVertexPrograms();
    StandardProgram()->Enable(part, true);
    if (g_PsiSight) {
        SetupPsiSightShader(object, 50, 56, nullptr, nullptr, nullptr, nullptr, false);
        RenderFlat(flat);
        OzmSelectPixelShading(74);
        // The glow branch of SetupPsiSightShader may have changed the blending, so it is set back
        // here.
        StandardBlend();
        OzmModelRenderDepthWrites(true);
    } else if (object != nullptr) {
        const bool illuminated = object->IsIlluminationEnable();
        if (illuminated && OzmNV1xLevelShadersAvailable()) {
            SetPerInstanceIllumination(object);
            OzmSelectPixelShading(78);
        }
        RenderFlat(flat);
        if (illuminated)
            OzmSelectPixelShading(0);
    } else {
        RenderFlat(flat);
    }
    DisableVertexPrograms();
}

void RenderBumpmapFallback(VertexPrimitive* primitive) {
    VertexPrimitiveFlat* flat = FlatOf(primitive);
    if (g_PsiSight) {
        SetupPsiSightShader(ObjectOf(flat), 50, 56, nullptr, nullptr, nullptr, nullptr, false);
        RenderFlat(flat);
        OzmSelectPixelShading(74);
        StandardBlend();
        OzmModelRenderDepthWrites(true);
        return;
    }
    OzmGlDisable(GL_ALPHA_TEST);
    // The source replaces the destination whatever its alpha, so the surface is drawn opaque.
    OzmGlBlendFunc(GL_ONE, GL_ZERO);
    RenderFlat(flat);
    StandardBlend();
    OzmGlEnable(GL_ALPHA_TEST);
}

void RenderLightmappedVP(VertexPrimitive* primitive, PartTriMesh* part) {
    EnableVertexPrograms();
    LightmappedProgram()->Enable(part, true);
    RenderLightMapped(FlatOf(primitive));
    // Programs must go off after the draw, or later fixed-function draws would still run through
    // this one.
    DisableVertexPrograms();
}

void RenderLightMapped(VertexPrimitiveFlat* flat) {
    Material* material = MaterialOf(flat);
    COzmTexture* first = Slot(material, 0);
    // Without a scene or a real diffuse texture the part is drawn plainly, with the state as it
    // stands and the second coordinate set untouched.
    if (currentscene == nullptr || first == nullptr || first->IsNull()) {
        RenderFlat(flat);
        return;
    }
    COzmTexture* second = Slot(material, 1);
    StandardBlend();
    // The second texture reads its own coordinate set. It is switched off again below, so that
    // later draws do not read an array that is not meant for them.
    SecondCoordinates(true);
    if (g_PsiSight) {
        SetupPsiSightShader(ObjectOf(flat), 51, 57, first, second, nullptr, nullptr, false);
        RenderFlat(flat);
        StandardBlend();
        OzmSelectPixelShading(74);
    } else {
        OzmSelectPixelShading(26, first, second);
        RenderFlat(flat);
        OzmSelectPixelShading(32);
    }
    SecondCoordinates(false);
}

void RenderEnvironmentMappedVP(VertexPrimitive* primitive, PartTriMesh* part) {
    EnableVertexPrograms();
    CubeProgram()->Enable(part, true);
    // The constants have to be in place before the draw that reads them.
    CubeConstants();
    RenderEnvironmentMapped(FlatOf(primitive), false, false);
    DisableVertexPrograms();
}

// Chooses between one pass and two by what the driver offers. The shade reaches the one-pass draw
// alone.
void RenderEnvironmentMapped(VertexPrimitiveFlat* flat, bool, bool) {
    if (EnvironmentSwitchedOff(MaterialOf(flat))) {
        RenderFlat(flat);
        return;
    }
    const float shade = ShadeAlpha(flat);
    COzmTexture* environment = EnvironmentOf(flat);
    if (OzmOnePassEnvMapAvailable())
        EnvironmentOnePass(flat, environment, shade);
    else
        EnvironmentTwoPasses(flat, environment);
}

void RenderEMLMVP(VertexPrimitive* primitive, PartTriMesh* part) {
    EnableVertexPrograms();
    LightmapCubeProgram()->Enable(part, true);
    CubeConstants();
    RenderEMLM(FlatOf(primitive));
    DisableVertexPrograms();
}

void RenderEMLM(VertexPrimitiveFlat* flat) {
    // Below this shader level nothing is drawn here, not even the plain mesh.
    if (!OzmNV2xLevelShadersAvailable())
        return;
    Material* material = MaterialOf(flat);
    if (EnvironmentSwitchedOff(material)) {
        RenderFlat(flat);
        return;
    }
    const float shade = ShadeAlpha(flat);
    COzmTexture* environment = EnvironmentOf(flat);
    COzmTexture* first = Slot(material, 0);
    COzmTexture* second = Slot(material, 1);
    OzmGlDisable(GL_ALPHA_TEST);
    SecondCoordinates(true);
    if (g_PsiSight)
        SetupPsiSightShader(ObjectOf(flat), 53, 59, first, second, environment, nullptr, false);
    else
        OzmSelectPixelShading(22, first, second, environment);
    const bool reflect = OzmModelRenderIsCube(environment);
    // Stages 0 and 1 hold the first two textures, so the environment and its matrix sit on stage
    // 2.
    if (reflect)
        PutReflectionMatrix(2);
    if (!g_PsiSight)
        SetAmbient(shade);
    RenderFlat(flat);
    if (reflect)
        RemoveReflectionMatrix(2);
    OzmSelectPixelShading(g_PsiSight ? 74 : 37);
    SecondCoordinates(false);
    OzmGlEnable(GL_ALPHA_TEST);
    GLRender::SelectTextureStage(1);
    OzmGlDisable(GL_TEXTURE_CUBE_MAP);
    GLRender::SelectTextureStage(0);
}

void RenderHologramEffect(int code, VertexPrimitiveFlat* flat) {
    EnableVertexPrograms();
    // Parts on these two paths have no hologram form and are left undrawn; the programs are
    // switched off again before leaving.
    if (code == kRenderPathEnvLightmap || code == kRenderPathLightmap) {
        DisableVertexPrograms();
        return;
    }
    VertexProgram* program = code == kRenderPathBumpFallback ? HoloBumpProgram() : HoloStandardProgram();
    program->Enable(PartOf(flat), false);
    if (g_PsiSight) {
        OzmSelectPixelShading(76);
        // Adds the source, weighted by its alpha, to what is already there.
        OzmGlBlendFunc(GL_SRC_ALPHA, GL_ONE);
    } else {
        OzmSelectPixelShading(75);
        // Adds the source in full and keeps the background in proportion to the source's alpha: an
        // alpha of 0.25 keeps a quarter of it.
        OzmGlBlendFunc(GL_ONE, GL_SRC_ALPHA);
    }
    RenderFlat(flat);
    OzmSelectPixelShading(77);
    StandardBlend();
    DisableVertexPrograms();
}
