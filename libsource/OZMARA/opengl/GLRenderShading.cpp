// The per-pixel shading kinds: texture-stage set-ups for hardware without
// fragment shaders, the fragment-program set-ups, and the text-shader
// hardware's stage set-ups. Kinds 0, 13, 32, 37, 74 and 77 undo set-ups.
#include "COzmTexture.h"
#include "COzmTextureBasic.h"
#include "GLRender.h"
#include "GLRenderShading.h"
#include "OzmGL.h"
#include "OzmGLExt.h"
#include "OzmGLMesh.h"
#include "OzmGLScene.h"
#include "OzmGLTexture.h"
#include "Scene.h"

#include <GL/gl.h>
#include <GL/glext.h>

// Sets up texture stages, coordinate generation and fragment programs for a numbered shading kind,
// and undoes them through other kinds. EnableCombiners works on stages without programs;
// EnableFragmentShaders passes its kind either to EnableFragmentShadersARB, which adds programs
// and constants, or to EnableATI, which sets stages alone. The enables and binds act on the stage
// selected last, so the order of calls matters. Set-ups record an environment map in envmapon and
// a second texture in tex1on, and undoing code tests envmapon before it is cleared to know whether
// cube maps and generation must go off.
int envmapon = 0;
int tex1on = 0;

namespace {

void Stage(unsigned n) {
    GLRender::SelectTextureStage(n);
}

// A null texture leaves the stage's present binding in place.
void Bind(COzmTexture* texture) {
    if (texture != nullptr)
        texture->Bind();
}

// Select stage n, enable target and bind the texture.
void StageTarget(unsigned n, unsigned target, COzmTexture* texture) {
    // Selection comes first, since the enable and the bind apply to the selected stage. Stage n
    // stays selected for the caller.
    Stage(n);
    OzmGlEnable(target);
    Bind(texture);
}

// Unlike StageTarget this enables no target itself.
void StageBind(unsigned n, COzmTexture* texture) {
    Stage(n);
    Bind(texture);
}

void TexGen(unsigned coordinate, int mode) {
    if (g_OzmGlMesh.TexGeni != nullptr)
        g_OzmGlMesh.TexGeni(coordinate, GL_TEXTURE_GEN_MODE, mode);
}

// Reflection-map generation for a cube map, sphere-map generation (with
// GL_TEXTURE_2D) otherwise.
void EnvironmentGeneration(bool cube) {
    // A reflection vector needs three coordinates to address a cube map and a sphere map only two,
    // so R is generated in this branch alone.
    if (cube) {
        TexGen(GL_S, GL_REFLECTION_MAP);
        TexGen(GL_T, GL_REFLECTION_MAP);
        TexGen(GL_R, GL_REFLECTION_MAP);
        OzmGlEnable(GL_TEXTURE_GEN_S);
        OzmGlEnable(GL_TEXTURE_GEN_T);
        OzmGlEnable(GL_TEXTURE_GEN_R);
        return;
    }
    OzmGlEnable(GL_TEXTURE_2D);
    TexGen(GL_S, GL_SPHERE_MAP);
    TexGen(GL_T, GL_SPHERE_MAP);
    OzmGlEnable(GL_TEXTURE_GEN_S);
    OzmGlEnable(GL_TEXTURE_GEN_T);
}

bool IsCube(COzmTexture* texture) {
    // Null counts as not a cube, which leads to sphere-map generation and to the programs for 2D
    // environments.
    return texture != nullptr && texture->IsCubeMap();
}

// Stage n: bind source, generation chosen by kindOf.
void EnvironmentStage(unsigned n, COzmTexture* source, COzmTexture* kindOf) {
    StageBind(n, source);
    EnvironmentGeneration(IsCube(kindOf));
}

// Acts on the selected stage only, so a stage that had generation must be selected before the
// call.
void DisableGeneration() {
    OzmGlDisable(GL_TEXTURE_GEN_S);
    OzmGlDisable(GL_TEXTURE_GEN_T);
    OzmGlDisable(GL_TEXTURE_GEN_R);
}

// The noise texture on the current stage: repeating in all three
// directions; linear filters with full (minification alone with
// minifyOnly).
void Setup3D(COzmTexture* texture, bool full, bool minifyOnly) {
    // The bind has to precede the parameters, because wrap and filter are stored in the bound
    // texture object. With both flags false the filters stay as that texture already has them.
    OzmGlEnable(GL_TEXTURE_3D);
    Bind(texture);
    OzmGlTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    OzmGlTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    OzmGlTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_R, GL_REPEAT);
    if (full || minifyOnly)
        OzmGlTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    if (full)
        OzmGlTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

// Resets the texture id recorded for a stage, so that the record does not go on naming a texture
// after a direct unbind. The stage is passed by number and need not be the selected one.
void ClearCache(unsigned stage) {
    GLRender::SetCurrentStageTID(stage, 0);
}

void Black() {
    if (g_OzmGl.Color4f != nullptr)
        g_OzmGl.Color4f(0.0f, 0.0f, 0.0f, 1.0f);
}

// Stage n with its cube map, coordinate generation and 2D texturing off.
void StageReset(unsigned n) {
    // Stage n stays selected and its textures stay bound; only the enables go off.
    Stage(n);
    OzmGlDisable(GL_TEXTURE_CUBE_MAP);
    DisableGeneration();
    OzmGlDisable(GL_TEXTURE_2D);
}

void Program(unsigned id) {
    // A bound program has no effect while the target is disabled, so both steps are needed.
    OzmGlEnable(GL_FRAGMENT_PROGRAM_ARB);
    if (g_OzmGl.BindProgramARB != nullptr)
        g_OzmGl.BindProgramARB(GL_FRAGMENT_PROGRAM_ARB, id);
}

// Only the enable goes off; the program stays bound until another bind replaces it.
void NoProgram() {
    OzmGlDisable(GL_FRAGMENT_PROGRAM_ARB);
}

// Environment parameters are shared by all fragment programs and keep their value until written
// again, so a constant may be set before or after its program is bound.
void Constant(unsigned index, float x, float y, float z, float w) {
    OzmGlProgramEnvParameter(GL_FRAGMENT_PROGRAM_ARB, index, x, y, z, w);
}

void Constant(unsigned index, const float* v) {
    Constant(index, v[0], v[1], v[2], v[3]);
}

// The first three numbers of constant 7 sum to 1 and are the same in DesaturationConstants; w is
// the fixed 0.8 here and g_DesatureFactor there.
void GlowConstants() {
    Constant(7, 0.3f, 0.59f, 0.11f, 0.8f);
    Constant(1, GLRender::m_PsiSightColor);
}

// g_DesatureFactor is read at the time of the call, so a later change reaches the program only
// when constant 7 is written again.
void DesaturationConstants() {
    Constant(7, 0.3f, 0.59f, 0.11f, g_DesatureFactor);
    Constant(1, GLRender::m_PsiSightColor);
}

void UnbindTarget(unsigned target) {
    OzmGlBindTexture(target, 0);
}

// ---- Texture-stage set-ups ----------------------------------------------

// Stage 0 texture, stage 1 the environment t1 with generation.
void StagesEnvironment(COzmTexture* t0, COzmTexture* t1) {
    // Stage 0 is only bound, so its 2D texturing has to be on already. Stage 1 is left selected.
    envmapon = tex1on = 1;
    StageBind(0, t0);
    EnvironmentStage(1, t1, t1);
}

// Stage 0 texture, stage 2 environment t2, stage 1 the light map.
void StagesEnvironmentLightmap(COzmTexture* t0, COzmTexture* t1, COzmTexture* t2) {
    // The environment goes on stage 2 before the light map on stage 1, which leaves stage 1
    // selected.
    envmapon = tex1on = 1;
    StageBind(0, t0);
    EnvironmentStage(2, t2, t2);
    StageTarget(1, GL_TEXTURE_2D, t1);
}

// Stage 0 texture, stages 1 and 2 cube maps, stage 3 texture, unlit.
void CombinerCubes(COzmTexture* t0, COzmTexture* t1, COzmTexture* t2, COzmTexture* t3) {
    // Lighting goes off here and comes back with undoing kinds such as 0 and 13. envmapon is not
    // set, since no coordinate generation is turned on.
    tex1on = 1;
    OzmGlDisable(GL_LIGHTING);
    StageTarget(0, GL_TEXTURE_2D, t0);
    StageTarget(1, GL_TEXTURE_CUBE_MAP, t1);
    StageTarget(2, GL_TEXTURE_CUBE_MAP, t2);
    StageTarget(3, GL_TEXTURE_2D, t3);
}

// Resets stage 1 and both flags, then leaves stage 0 selected with opaque black as the current
// colour. A caller that depends on envmapon must test it before this call.
void CombinerClear1() {
    StageReset(1);
    envmapon = 0;
    ClearCache(1);
    tex1on = 0;
    Stage(0);
    Black();
}

// Takes noise, 2D and environment textures off the upper stages and lets CombinerClear1 finish
// stage 1. That call has to come last, because it zeroes envmapon, which is tested twice before
// it.
void CombinerKind32() {
    if (OzmNV2xLevelShadersAvailable()) {
        for (unsigned stage : {3u, 2u}) {
            Stage(stage);
            OzmGlDisable(GL_TEXTURE_3D);
            UnbindTarget(GL_TEXTURE_3D);
            ClearCache(stage);
            OzmGlDisable(GL_TEXTURE_2D);
        }
        // The loop ends on stage 2, so this applies to an environment placed there by
        // StagesEnvironmentLightmap or Stages47.
        if (envmapon)
            OzmGlDisable(GL_TEXTURE_CUBE_MAP);
    }
    Stage(1);
    OzmGlDisable(GL_TEXTURE_2D);
    OzmGlDisable(GL_TEXTURE_3D);
    UnbindTarget(GL_TEXTURE_3D);
    ClearCache(1);
    if (envmapon) {
        OzmGlDisable(GL_TEXTURE_CUBE_MAP);
        DisableGeneration();
    }
    Stage(0);
    CombinerClear1();
}

// ---- Text-shader set-ups (stages only, no program) ----------------------

// Stage 0 texture, stage 1 the noise texture; needs the noise.
void NoiseOnStage1(COzmTexture* t0, COzmTexture* noise) {
    // Without a noise texture nothing changes, not even stage 0.
    if (noise == nullptr)
        return;
    StageTarget(0, GL_TEXTURE_2D, t0);
    Stage(1);
    Setup3D(noise, true, false);
}

// Uses six stages: t0 on 0, one shared normalization cube map on 1 to 4, and t3 as a cube map on
// 5. Stage 0 is selected again at the end.
void Kind29Stages(COzmTexture* t0, COzmTexture* t3) {
    GLRender::MakeLookUpTexture(5);
    StageTarget(0, GL_TEXTURE_2D, t0);
    COzmTexture* normalise = OzmTextureGetNormalizationCubeMap();
    for (unsigned stage = 1; stage <= 4; ++stage)
        StageTarget(stage, GL_TEXTURE_CUBE_MAP, normalise);
    StageTarget(5, GL_TEXTURE_CUBE_MAP, t3);
    Stage(0);
}

// Stage 1 is taken by the environment, so callers pass 2 for the noise, or 3 for kind 83 of
// EnableCombiners.
void Stages41(COzmTexture* t0, COzmTexture* t1, COzmTexture* t2, unsigned noiseStage) {
    envmapon = tex1on = 1;
    StageBind(0, t0);
    EnvironmentStage(1, t1, t1);
    Stage(noiseStage);
    Setup3D(t2, true, false);
}

// Kind 44 of the fragment programs passes full as false and so keeps the noise texture's own
// filters; the other callers ask for linear ones.
void Stages44(COzmTexture* t0, COzmTexture* t1, COzmTexture* t2, bool full) {
    StageTarget(0, GL_TEXTURE_2D, t0);
    StageTarget(1, GL_TEXTURE_2D, t1);
    tex1on = 1;
    Stage(2);
    Setup3D(t2, full, false);
}

// Fills four stages: t0 on 0, t1 on 1, the environment t2 on 2 and the noise t3 on 3. Only kind 47
// of the fragment programs passes full as false.
void Stages47(COzmTexture* t0, COzmTexture* t1, COzmTexture* t2, COzmTexture* t3, bool full) {
    envmapon = tex1on = 1;
    StageBind(0, t0);
    EnvironmentStage(2, t2, t2);
    StageTarget(1, GL_TEXTURE_2D, t1);
    Stage(3);
    Setup3D(t3, full, false);
}

void Stages89(COzmTexture* t0, COzmTexture* t1, COzmTexture* t2, COzmTexture* t3) {
    envmapon = tex1on = 1;
    StageBind(0, t0);
    EnvironmentStage(1, t2, t1);
    Stage(2);
    Setup3D(t3, true, false);
}

// The environment is t2 on stage 1 and the noise is t3 on stage 2; t1 plays no part, so it is not
// a parameter.
void Stages107(COzmTexture* t0, COzmTexture* t2, COzmTexture* t3) {
    envmapon = tex1on = 1;
    StageBind(0, t0);
    EnvironmentStage(1, t2, t2);
    Stage(2);
    Setup3D(t3, true, false);
}

// Sets stages without binding a program or writing a constant. Kinds that need the same textures
// share a branch, and a kind that is not listed changes nothing.
void EnableATI(int kind, COzmTexture* t0, COzmTexture* t1, COzmTexture* t2, COzmTexture* t3) {
    switch (kind) {
    case 29: case 55: case 61: case 97:
        Kind29Stages(t0, t3);
        break;
    case 38: case 39: case 40: case 62: case 63: case 64: case 80: case 81: case 82: case 98: case 99: case 100:
        NoiseOnStage1(t0, t1);
        break;
    case 41: case 42: case 43: case 65: case 66: case 67: case 83: case 84: case 85: case 101: case 102: case 103:
        Stages41(t0, t1, t2, 2);
        break;
    case 44: case 45: case 46: case 68: case 69: case 70:
        Stages44(t0, t1, t2, true);
        break;
    case 47: case 48: case 49: case 71: case 72: case 73:
        Stages47(t0, t1, t2, t3, true);
        break;
    case 50: case 56: case 92: case 93:
        OzmGlEnable(GL_TEXTURE_2D);
        break;
    case 51: case 57:
        StageTarget(0, GL_TEXTURE_2D, t0);
        StageTarget(1, GL_TEXTURE_2D, t1);
        tex1on = 1;
        break;
    case 52: case 58: case 79: case 94: case 95:
        StagesEnvironment(t0, t1);
        break;
    case 53: case 59:
        StagesEnvironmentLightmap(t0, t1, t2);
        break;
    case 54: case 60: case 96:
        CombinerCubes(t0, t1, t2, t3);
        break;
    case 75: case 76:
        StageTarget(1, GL_TEXTURE_2D, GLRender::m_pHologramFilterTexture);
        break;
    // These kinds carry the noise in t2, where kinds 38 to 40 carry it in t1.
    case 86: case 87: case 88: case 104: case 105: case 106:
        NoiseOnStage1(t0, t2);
        break;
    case 89: case 90: case 91: case 107: case 108: case 109:
        Stages107(t0, t2, t3);
        break;
    default:
        break;
    }
}

// ---- Fragment-program set-ups ---------------------------------------------

void Stages26(COzmTexture* t0, COzmTexture* t1) {
    StageTarget(0, GL_TEXTURE_2D, t0);
    StageTarget(1, GL_TEXTURE_2D, t1);
    tex1on = 1;
}

// Binds program 0, disables the target, turns lighting on and unbinds the 2D textures of stages 0
// to 3. The flags are left for the caller to clear.
void ARBKind0() {
    if (g_OzmGl.BindProgramARB != nullptr)
        g_OzmGl.BindProgramARB(GL_FRAGMENT_PROGRAM_ARB, 0);
    NoProgram();
    OzmGlEnable(GL_LIGHTING);
    for (unsigned stage = 0; stage < 4; ++stage) {
        Stage(stage);
        UnbindTarget(GL_TEXTURE_2D);
    }
    Stage(0);
    // The recorded ids are cleared for the same four stages that were unbound, so that the record
    // and GL agree.
    for (unsigned stage = 0; stage < 4; ++stage)
        ClearCache(stage);
}

// Stages 1 to 3 lose their cube and 2D targets and their recorded ids, while stage 0 keeps its
// texture and is selected at the end.
void ARBKind13() {
    NoProgram();
    for (unsigned stage = 1; stage < 4; ++stage) {
        Stage(stage);
        OzmGlDisable(GL_TEXTURE_CUBE_MAP);
        OzmGlDisable(GL_TEXTURE_2D);
        ClearCache(stage);
    }
    OzmGlEnable(GL_LIGHTING);
    Stage(0);
}

// Works down the stages like CombinerKind32, but handles stages 3 and 2 without asking
// OzmNV2xLevelShadersAvailable, and ends by disabling the program.
void ARBKind32() {
    for (unsigned stage : {3u, 2u}) {
        Stage(stage);
        OzmGlDisable(GL_TEXTURE_3D);
        UnbindTarget(GL_TEXTURE_3D);
        ClearCache(stage);
        OzmGlDisable(GL_TEXTURE_2D);
    }
    // Stage 2 is still selected from the loop. envmapon must survive until the second test, on
    // stage 1, where it is cleared.
    if (envmapon)
        OzmGlDisable(GL_TEXTURE_CUBE_MAP);
    Stage(1);
    if (envmapon) {
        OzmGlDisable(GL_TEXTURE_CUBE_MAP);
        DisableGeneration();
        envmapon = 0;
        ClearCache(1);
    }
    OzmGlDisable(GL_TEXTURE_2D);
    tex1on = 0;
    UnbindTarget(GL_TEXTURE_3D);
    OzmGlDisable(GL_TEXTURE_3D);
    Stage(0);
    NoProgram();
}

// Lighting is left as it is, unlike in ARBKind13 and ARBKind74.
void ARBKind37() {
    Stage(1);
    OzmGlDisable(GL_TEXTURE_CUBE_MAP);
    OzmGlDisable(GL_TEXTURE_2D);
    ClearCache(1);
    Stage(2);
    OzmGlDisable(GL_TEXTURE_CUBE_MAP);
    OzmGlDisable(GL_TEXTURE_2D);
    ClearCache(2);
    DisableGeneration();
    NoProgram();
    Stage(0);
}

void ARBKind74() {
    NoProgram();
    OzmGlEnable(GL_LIGHTING);
    for (unsigned stage = 1; stage < 4; ++stage) {
        Stage(stage);
        OzmGlDisable(GL_TEXTURE_2D);
        // The environment set-ups use stage 1 or 2, so stage 3 is left out.
        if (stage < 3 && envmapon) {
            OzmGlDisable(GL_TEXTURE_CUBE_MAP);
            DisableGeneration();
        }
        ClearCache(stage);
    }
    // Cleared only after the loop, which tests envmapon for two stages. The branch for kind 74
    // does not clear the flags, so it has to happen here.
    envmapon = 0;
    tex1on = 0;
    Stage(0);
}

void ARBKind77() {
    NoProgram();
    Stage(1);
    UnbindTarget(GL_TEXTURE_2D);
    OzmGlDisable(GL_TEXTURE_2D);
    Stage(0);
    ClearCache(0);
    ClearCache(1);
}

// Uses constant 1, the slot that the glow and desaturation constants fill with m_PsiSightColor, so
// a program can have one or the other but not both.
void Illumination() {
    Constant(1, GLRender::m_PerInstanceIllumination);
}

}  // namespace

// Sets up or undoes a kind through texture stages alone, with no program bound. In several noise
// kinds a null texture ends the branch before any state changes.
void GLRender::EnableCombiners(int kind, COzmTexture* t0, COzmTexture* t1, COzmTexture* t2, COzmTexture* t3) {
    switch (kind) {
    case 0:
        CombinerClear1();
        OzmGlEnable(GL_LIGHTING);
        for (unsigned stage = 0; stage < 4; ++stage) {
            Stage(stage);
            UnbindTarget(GL_TEXTURE_2D);
        }
        // The loop ends on stage 3, and code that follows expects to work on stage 0.
        Stage(0);
        break;
    // Differs from CombinerCubes only in stage 2, which takes a 2D texture here and not a cube
    // map.
    case 10:
        tex1on = 1;
        OzmGlDisable(GL_LIGHTING);
        StageTarget(0, GL_TEXTURE_2D, t0);
        StageTarget(1, GL_TEXTURE_CUBE_MAP, t1);
        StageTarget(2, GL_TEXTURE_2D, t2);
        StageTarget(3, GL_TEXTURE_2D, t3);
        break;
    case 13:
        for (unsigned stage = 1; stage < 4; ++stage) {
            Stage(stage);
            OzmGlDisable(GL_TEXTURE_CUBE_MAP);
            OzmGlDisable(GL_TEXTURE_2D);
        }
        // The loop has already turned the targets off; this adds the coordinate generation of
        // stage 1.
        StageReset(1);
        envmapon = tex1on = 0;
        Stage(0);
        Black();
        OzmGlEnable(GL_LIGHTING);
        Stage(0);
        break;
    case 32:
        CombinerKind32();
        break;
    case 37:
        Stage(1);
        OzmGlDisable(GL_TEXTURE_CUBE_MAP);
        OzmGlDisable(GL_TEXTURE_2D);
        Stage(2);
        OzmGlDisable(GL_TEXTURE_CUBE_MAP);
        OzmGlDisable(GL_TEXTURE_2D);
        // Applies to stage 2, selected above; StageReset then does the same for stage 1.
        DisableGeneration();
        StageReset(1);
        envmapon = tex1on = 0;
        Stage(0);
        Black();
        Stage(0);
        break;
    case 38: case 62: case 80: case 98:
        if (t1 == nullptr)
            break;
        StageTarget(0, GL_TEXTURE_2D, t0);
        Stage(1);
        // Only the minification filter becomes linear here, while kinds 39 and 40 set both
        // filters.
        Setup3D(t1, false, true);
        break;
    case 39: case 40: case 63: case 64: case 81: case 82: case 99: case 100:
        if (t1 == nullptr)
            break;
        // t0 is not bound for these kinds: stage 0 keeps the texture it has.
        Stage(0);
        OzmGlEnable(GL_TEXTURE_2D);
        Stage(1);
        Setup3D(t1, true, false);
        break;
    case 41: case 42: case 43: case 65: case 66: case 67: case 84: case 85: case 101: case 102: case 103:
        if (t2 != nullptr)
            Stages41(t0, t1, t2, 2);
        break;
    case 44: case 45: case 46: case 68: case 69: case 70:
        if (t2 != nullptr)
            Stages44(t0, t1, t2, true);
        break;
    case 47: case 48: case 49: case 71: case 72: case 73:
        Stages47(t0, t1, t2, t3, true);
        break;
    case 50:
        Stage(0);
        OzmGlEnable(GL_TEXTURE_2D);
        break;
    case 51: case 57:
        Stages26(t0, t1);
        break;
    case 52:
        envmapon = 1;
        StageBind(0, t0);
        EnvironmentStage(1, t1, t1);
        break;
    case 53: case 59:
        StagesEnvironmentLightmap(t0, t1, t2);
        break;
    case 54: case 60: case 96:
        CombinerCubes(t0, t1, t2, t3);
        break;
    case 55: case 61: case 97:
        MakeLookUpTexture(5);
        break;
    case 58: case 79: case 94: case 95:
        StagesEnvironment(t0, t1);
        break;
    case 74:
        OzmGlEnable(GL_LIGHTING);
        break;
    case 75: case 76:
        StageTarget(1, GL_TEXTURE_2D, m_pHologramFilterTexture);
        break;
    case 77:
        CombinerClear1();
        Stage(1);
        UnbindTarget(GL_TEXTURE_2D);
        OzmGlDisable(GL_TEXTURE_2D);
        Stage(0);
        ClearCache(0);
        ClearCache(1);
        break;
    // Same set-up as kinds 84 and 85, but with the noise on stage 3.
    case 83:
        if (t2 != nullptr)
            Stages41(t0, t1, t2, 3);
        break;
    case 86: case 104:
        if (t2 == nullptr)
            break;
        StageTarget(0, GL_TEXTURE_2D, t0);
        Stage(1);
        Setup3D(t2, false, true);
        break;
    case 87: case 88: case 105:
        if (t2 == nullptr)
            break;
        Stage(0);
        OzmGlEnable(GL_TEXTURE_2D);
        Stage(1);
        Setup3D(t2, true, false);
        break;
    case 89: case 90: case 91:
        if (t2 != nullptr)
            Stages89(t0, t1, t2, t3);
        break;
    case 106:
        if (t1 == nullptr)
            break;
        Stage(0);
        OzmGlEnable(GL_TEXTURE_2D);
        Stage(1);
        Setup3D(t2, true, false);
        break;
    case 107: case 108: case 109:
        if (t2 != nullptr)
            Stages107(t0, t2, t3);
        break;
    default:
        break;
    }
}

void GLRender::EnableFragmentShaders(int kind, COzmTexture* t0, COzmTexture* t1, COzmTexture* t2,
                                     COzmTexture* t3) {
    // The same test decides in InitializeATIFragmentShaders whether the ARB programs are
    // initialized, so both must keep giving the same answer.
    if (OzmaraUseARBShaders())
        EnableFragmentShadersARB(kind, t0, t1, t2, t3);
    else
        EnableATI(kind, t0, t1, t2, t3);
}

// Sets the stages, constants and program of a kind, or undoes them. Where an undoing branch clears
// the flags, it does so after its helper returns, because a helper such as ARBKind32 still reads
// envmapon.
void GLRender::EnableFragmentShadersARB(int kind, COzmTexture* t0, COzmTexture* t1, COzmTexture* t2,
                                        COzmTexture* t3) {
    switch (kind) {
    case 0:
        ARBKind0();
        envmapon = tex1on = 0;
        break;
    case 2:
        Program(fogFragmentShaderID);
        break;
    case 3:
        StageBind(0, t0);
        Program(standardFogFragmentShaderID);
        break;
    case 6:
        tex1on = 1;
        OzmGlDisable(GL_LIGHTING);
        StageTarget(0, GL_TEXTURE_2D, t0);
        StageTarget(1, GL_TEXTURE_CUBE_MAP, t1);
        StageTarget(2, GL_TEXTURE_CUBE_MAP, t2);
        StageTarget(3, GL_TEXTURE_2D, t3);
        Program(bumpmapFragmentShaderID);
        break;
    case 7:
        tex1on = 1;
        OzmGlDisable(GL_LIGHTING);
        StageTarget(0, GL_TEXTURE_2D, t0);
        StageTarget(1, GL_TEXTURE_2D, t1);
        StageTarget(2, GL_TEXTURE_CUBE_MAP, t2);
        StageTarget(3, GL_TEXTURE_CUBE_MAP, t3);
        Program(normalmapFragmentShaderID);
        break;
    case 13:
        ARBKind13();
        envmapon = tex1on = 0;
        break;
    case 19:
        StagesEnvironment(t0, t1);
        // The program has to match the generation chosen for stage 1, which also follows
        // IsCube(t1): three coordinates for a cube map, two for a sphere map. A null t1 gets the
        // 2D program.
        Program(IsCube(t1) ? envmapCubeFragmentShaderID : envmapFragmentShaderID);
        break;
    case 20:
        StagesEnvironment(t0, t1);
        Program(IsCube(t1) ? envmapFogCubeFragmentShaderID : envmapFogFragmentShaderID);
        break;
    // Stages only: the program state in force before the call stays.
    case 21:
        StagesEnvironment(t0, t1);
        break;
    case 22:
        StagesEnvironmentLightmap(t0, t1, t2);
        // The environment is t2 on stage 2 here, so t2 and not t1 decides the program.
        Program(IsCube(t2) ? envmapLightmapCubeFragmentShaderID : envmapLightmapFragmentShaderID);
        break;
    case 24:
        Program(bumpyshinyFragmentShaderID);
        break;
    case 26:
        Stages26(t0, t1);
        Program(lightmapFragmentShaderID);
        break;
    case 29:
        Kind29Stages(t0, t3);
        break;
    case 32:
        ARBKind32();
        envmapon = tex1on = 0;
        break;
    case 37:
        ARBKind37();
        envmapon = tex1on = 0;
        break;
    case 38:
        if (t1 == nullptr)
            break;
        StageTarget(0, GL_TEXTURE_2D, t0);
        Stage(1);
        Setup3D(t1, true, false);
        Program(NoiseSubtractFragmentShaderID);
        break;
    case 44:
        Stages44(t0, t1, t2, false);
        Program(NoiseLMSubtractFragmentShaderID);
        break;
    case 45:
        Stages44(t0, t1, t2, true);
        Program(NoiseLMAddFragmentShaderID);
        break;
    case 47:
        Stages47(t0, t1, t2, t3, false);
        Program(NoiseEMLMSubtractFragmentShaderID);
        break;
    case 48:
        Stages47(t0, t1, t2, t3, true);
        Program(NoiseEMLMAddFragmentShaderID);
        break;
    case 50:
        OzmGlEnable(GL_TEXTURE_2D);
        GlowConstants();
        Program(FGlowFragmentShaderID);
        break;
    case 52:
        StagesEnvironment(t0, t1);
        GlowConstants();
        Program(FGlowEMFragmentShaderID);
        break;
    case 55:
        Kind29Stages(t0, t3);
        Stage(0);
        GlowConstants();
        Program(FGlowBumpyShinyFragmentShaderID);
        break;
    // Kinds 56 to 59 write the same constants and differ in stages and program: 56 uses the
    // texture already bound, 57 adds a second one, 58 an environment, 59 both.
    case 56:
        OzmGlEnable(GL_TEXTURE_2D);
        DesaturationConstants();
        Program(DesatFragmentShaderID);
        break;
    case 57:
        Stages26(t0, t1);
        DesaturationConstants();
        Program(DesatLMFragmentShaderID);
        break;
    case 58:
        StagesEnvironment(t0, t1);
        DesaturationConstants();
        Program(DesatEMFragmentShaderID);
        break;
    case 59:
        StagesEnvironmentLightmap(t0, t1, t2);
        DesaturationConstants();
        Program(DesatEMLMFragmentShaderID);
        break;
    case 68:
        Stages44(t0, t1, t2, true);
        DesaturationConstants();
        Program(DesatNoiseSubLMFragmentShaderID);
        break;
    case 71:
        Stages47(t0, t1, t2, t3, true);
        DesaturationConstants();
        Program(DesatNoiseSubEMLMFragmentShaderID);
        break;
    case 74:
        ARBKind74();
        break;
    case 75:
    case 76:
        StageTarget(1, GL_TEXTURE_2D, m_pHologramFilterTexture);
        // Both kinds share the stage and the constant, with 0.75 in w; only the program depends on
        // kind.
        Constant(7, 0.3f, 0.59f, 0.11f, 0.75f);
        Program(kind == 75 ? HoloFragmentShaderID : HoloDesatFragmentShaderID);
        break;
    case 77:
        ARBKind77();
        envmapon = tex1on = 0;
        break;
    case 78:
        Program(IllumFragmentShaderID);
        Illumination();
        break;
    case 79:
        StagesEnvironment(t0, t1);
        Program(IllumEnvFragmentShaderID);
        Illumination();
        break;
    case 92:
    case 93:
        OzmGlEnable(GL_TEXTURE_2D);
        // Written directly, because DesaturationConstants would also fill constant 1, which these
        // kinds need for the illumination.
        Constant(7, 0.3f, 0.59f, 0.11f, g_DesatureFactor);
        Illumination();
        Program(IllumDesatFragmentShaderID);
        break;
    default:
        break;
    }
}

void GLRender::SetCombinerConstant0(Vector&, float) {}

void GLRender::SetCombinerConstant1(Vector&, float) {}

// The set-ups above do not write constant 0, so they leave this value in place. Without ARB
// programs the call does nothing.
void GLRender::SetFragmentShaderConstant0(Vector& colour, float w) {
    if (OzmaraUseARBShaders())
        Constant(0, colour.x, colour.y, colour.z, w);
}

// Call it after the set-up: kinds such as 50, 56 and 78 write constant 1 themselves, so a colour
// set before kind 50 is replaced by m_PsiSightColor.
void GLRender::SetFragmentShaderConstant1(Vector& colour, float w) {
    if (OzmaraUseARBShaders())
        Constant(1, colour.x, colour.y, colour.z, w);
}

// Has work to do only where ARB programs are in use; EnableATI, on the other path, binds none.
void GLRender::InitializeATIFragmentShaders() {
    if (OzmaraUseARBShaders())
        sInitializeARBFragmentShaders();
}
