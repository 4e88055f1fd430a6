// The ARB fragment programs of the shading kinds and their start-up build.
// Notation of the comments: pri and sec the interpolated primary and
// secondary colours, xN the texel of unit N, c0, c1 and c7 the environment
// parameters 0, 1 and 7, lum(x) = x.rgb . c7.rgb, n(t) = 2t - 1.
#include "GLRenderShading.h"
#include "OzmGL.h"
#include "OzmGLBackEnd.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>

// Holds the fragment program text of each shading kind and loads them all into the context. The
// texts are joined at compile time from shared pieces for the head, the texture fetches and the
// longer calculations, so a change to a piece reaches each program built from it. A table pairs
// each text with the variable that receives its program name, and the start-up function walks that
// table to generate, bind and load in turn. The variables are 0 until it has run.
unsigned lightmapFragmentShaderID = 0;
// The plain and Cube variants share one text and differ only in the target of the environment
// map's unit. The program must match the kind of texture bound there.
unsigned envmapFogFragmentShaderID = 0;
unsigned envmapFogCubeFragmentShaderID = 0;
unsigned envmapFragmentShaderID = 0;
unsigned envmapCubeFragmentShaderID = 0;
// This program and the normal map one share their arithmetic and differ in the units their four
// textures occupy.
unsigned bumpmapFragmentShaderID = 0;
unsigned normalmapFragmentShaderID = 0;
unsigned envmapLightmapFragmentShaderID = 0;
unsigned envmapLightmapCubeFragmentShaderID = 0;
// W need not be of unit length: scaling E by W.W rather than normalising W only stretches R, and a
// cube lookup ignores length. With W = (0, 0, 2) and E = (0.6, 0, 0.8), W.E is 1.6 and W.W is 4,
// so R = (-2.4, 0, 3.2), four times the true mirror vector (-0.6, 0, 0.8).
unsigned bumpyshinyFragmentShaderID = 0;
// Samples no texture, so the interpolated colour, alpha included, is the whole result. The
// standard variant does its own blend towards c1 by the red of the secondary colour.
unsigned fogFragmentShaderID = 0;
unsigned standardFogFragmentShaderID = 0;
// The glow takes its hue from c1 alone; the texture only sets the strength, on top of the base
// level c1.a. With c1 = (1, 0.5, 0), c1.a = 0.2 and a luminance of 0.3, the factor is 0.5 and the
// colour (0.5, 0.25, 0).
unsigned FGlowFragmentShaderID = 0;
unsigned FGlowEMFragmentShaderID = 0;
unsigned FGlowBumpyShinyFragmentShaderID = 0;
// The Desat programs shade first and reduce to grey last, so the light's colour counts towards the
// luminance. With weights c7.rgb = (0.3, 0.6, 0.1), a shaded colour of (0.5, 0.5, 0.5) gives 0.5,
// and c7.a = 0.8 then makes it 0.4 in all three channels.
unsigned DesatFragmentShaderID = 0;
unsigned DesatLMFragmentShaderID = 0;
// In the reflecting variants x0.a is the weight of the reflection, so the output alpha comes from
// c1.a instead of the texture.
unsigned DesatEMFragmentShaderID = 0;
unsigned DesatEMLMFragmentShaderID = 0;
unsigned DesatNoiseSubLMFragmentShaderID = 0;
unsigned DesatNoiseSubEMLMFragmentShaderID = 0;
// The first texture acts only through its luminance, as a brightness for the second, which
// supplies both colour and alpha.
unsigned HoloFragmentShaderID = 0;
unsigned HoloDesatFragmentShaderID = 0;
// Environment parameters 0 to 1 carry a signed light offset here: c1 = 0.5 adds nothing, 0.75 adds
// 0.5 and 0.25 takes 0.5 away from the primary colour.
unsigned IllumFragmentShaderID = 0;
unsigned IllumEnvFragmentShaderID = 0;
unsigned NoiseSubtractFragmentShaderID = 0;
unsigned NoiseLMSubtractFragmentShaderID = 0;
unsigned NoiseLMAddFragmentShaderID = 0;
unsigned NoiseEMLMSubtractFragmentShaderID = 0;
unsigned NoiseEMLMAddFragmentShaderID = 0;
unsigned IllumDesatFragmentShaderID = 0;

namespace {

// The version tag must be the very first characters of a program, so each text starts with this
// head. It declares the names that the calculations share; a program need not use them all.
#define FP_HEAD                                                                                           \
    "!!ARBfp1.0\n"                                                                                        \
    "PARAM c0 = program.env[0];\nPARAM c1 = program.env[1];\nPARAM c7 = program.env[7];\n"               \
    "ATTRIB pri = fragment.color.primary;\nATTRIB sec = fragment.color.secondary;\n"
// One number names the register, the coordinate set and the unit, so it must be a plain digit, and
// the program must declare that xN as TEMP. Programs with other register names or pairings write
// their TEX lines out.
#define FP_TEX(n, target) "TEX x" #n ", fragment.texcoord[" #n "], texture[" #n "], " target ";\n"

// x0 (pri + x1); pri.a x0.a
const char* const kLightmap = FP_HEAD
    "TEMP x0, x1, t;\n" FP_TEX(0, "2D") FP_TEX(1, "2D")
    "ADD t, pri, x1;\nMUL result.color.xyz, x0, t;\nMUL result.color.w, pri.w, x0.w;\nEND";

// e = lerp(x1, x0 pri, x0.a); lerp(e, c1, sec.r); c0.a
#define FP_ENVMAP_FOG(target)                                                                             \
    FP_HEAD "TEMP x0, x1, t;\n" FP_TEX(0, "2D") FP_TEX(1, target)                                         \
    "MUL t, x0, pri;\nLRP t, x0.w, t, x1;\nLRP result.color.xyz, sec.x, c1, t;\nMOV result.color.w, c0.w;\nEND"
// x0.a = 0.25, x0 pri = 0.8 and x1 = 0.4 give 0.2 + 0.3 = 0.5; with sec.r = 0.5 and c1 = 1 the fog
// then lifts that to 0.75. Fog comes last so that it covers the reflection too.
const char* const kEnvmapFog = FP_ENVMAP_FOG("2D");
const char* const kEnvmapFogCube = FP_ENVMAP_FOG("CUBE");

// x0 pri + (1 - x0.a) x1; c0.a
#define FP_ENVMAP(target)                                                                                 \
    FP_HEAD "TEMP x0, x1, t;\n" FP_TEX(0, "2D") FP_TEX(1, target)                                         \
    "MUL t, x0, pri;\nSUB x0.w, 1.0, x0.w;\nMAD result.color.xyz, x1, x0.w, t;\nMOV result.color.w, c0.w;\nEND"
// Unlike the fog variant, the lit base is added in full and only the reflection is weighted. With
// x0 pri = 0.4, x1 = 0.4 and x0.a = 0.25 this gives 0.3 + 0.4 = 0.7, where the fog variant's first
// blend gives 0.4.
const char* const kEnvmap = FP_ENVMAP("2D");
const char* const kEnvmapCube = FP_ENVMAP("CUBE");

// N = n(bump), L = n(light), H = n(half); s = (N.H)^8;
// sat(sat(pri + (N.L) sec) diffuse + s sec c0 (1 - diffuse.a)); pri.a
#define FP_BUMP_TAIL                                                                                      \
    "MAD n, n, 2.0, -1.0;\nMAD l, l, 2.0, -1.0;\nMAD h, h, 2.0, -1.0;\n"                                  \
    "DP3 s.x, n, h;\nMUL s.x, s.x, s.x;\nMUL s.x, s.x, s.x;\nMUL s.x, s.x, s.x;\n"                         \
    "DP3 s.y, n, l;\nMAD_SAT t, s.y, sec, pri;\nMUL t, t, d;\n"                                           \
    "MUL s, s.x, sec;\nMUL s, s, c0;\nSUB d.w, 1.0, d.w;\n"                                               \
    "MAD_SAT result.color.xyz, s, d.w, t;\nMOV result.color.w, pri.w;\nEND"
// The shared tail expects n, l, h and d filled with texels in 0 to 1 and expands the first three
// to -1 to 1 itself. Three squarings make the eighth power: 0.9 becomes 0.81, 0.656 and 0.43. The
// first saturation keeps a light behind the surface from going below zero: N.L = -0.5 with sec =
// 0.6 and pri = 0.2 gives -0.1, clamped to 0.
const char* const kBumpmap = FP_HEAD
    "TEMP n, l, h, d, s, t;\n"
    "TEX n, fragment.texcoord[0], texture[0], 2D;\nTEX l, fragment.texcoord[1], texture[1], CUBE;\n"
    "TEX h, fragment.texcoord[2], texture[2], CUBE;\nTEX d, fragment.texcoord[3], texture[3], 2D;\n" FP_BUMP_TAIL;
// The diffuse texture moves to unit 0 and the other three shift up by one. The register names stay
// the same, which is all the tail depends on.
const char* const kNormalmap = FP_HEAD
    "TEMP n, l, h, d, s, t;\n"
    "TEX d, fragment.texcoord[0], texture[0], 2D;\nTEX n, fragment.texcoord[1], texture[1], 2D;\n"
    "TEX l, fragment.texcoord[2], texture[2], CUBE;\nTEX h, fragment.texcoord[3], texture[3], CUBE;\n" FP_BUMP_TAIL;

// pri x0 + x1 x0 + (1 - x0.a) x2; c0.a
#define FP_ENVMAP_LIGHTMAP(target)                                                                        \
    FP_HEAD "TEMP x0, x1, x2, t;\n" FP_TEX(0, "2D") FP_TEX(1, "2D") FP_TEX(2, target)                     \
    "ADD t, pri, x1;\nMUL t, t, x0;\nSUB x0.w, 1.0, x0.w;\nMAD result.color.xyz, x2, x0.w, t;\n"          \
    "MOV result.color.w, c0.w;\nEND"
// The reflection is added after the lighting, so neither the primary colour nor the light map dims
// it. pri = 0.2, x1 = 0.3, x0 = 0.8, x0.a = 0.25 and x2 = 0.4 give 0.4 + 0.3 = 0.7.
const char* const kEnvmapLightmap = FP_ENVMAP_LIGHTMAP("2D");
const char* const kEnvmapLightmapCube = FP_ENVMAP_LIGHTMAP("CUBE");

// B = n(x0); W = (n(x1).B, n(x2).B, n(x3).B); E = n(x4);
// R = 2 (W.E) W - (W.W) E; e = the unit 5 texel at R.
#define FP_BUMPYSHINY_CORE                                                                                \
    "TEMP x0, x3, b, w, e, r, t;\n" FP_TEX(0, "2D") "MAD b, x0, 2.0, -1.0;\n"                            \
    "TEX t, fragment.texcoord[1], texture[1], CUBE;\nMAD t, t, 2.0, -1.0;\nDP3 w.x, t, b;\n"               \
    "TEX t, fragment.texcoord[2], texture[2], CUBE;\nMAD t, t, 2.0, -1.0;\nDP3 w.y, t, b;\n"               \
    FP_TEX(3, "CUBE") "MAD t, x3, 2.0, -1.0;\nDP3 w.z, t, b;\n"                                            \
    "TEX e, fragment.texcoord[4], texture[4], CUBE;\nMAD e, e, 2.0, -1.0;\n"                               \
    "DP3 r.w, w, e;\nMUL r.w, r.w, 2.0;\nDP3 t.w, w, w;\nMUL t.xyz, t.w, e;\nMAD r.xyz, r.w, w, -t;\n"     \
    "TEX e, r, texture[5], CUBE;\n"
// e; e.a c0.a
const char* const kBumpyshiny = FP_HEAD FP_BUMPYSHINY_CORE
    "MOV result.color.xyz, e;\nMUL result.color.w, e.w, c0.w;\nEND";

// pri; pri.a
const char* const kFog = FP_HEAD "MOV result.color, pri;\nEND";

// lerp(pri x0, c1, sec.r); x0.a
const char* const kStandardFog = FP_HEAD
    "TEMP x0, t;\n" FP_TEX(0, "2D")
    "MUL t, pri, x0;\nLRP result.color.xyz, sec.x, c1, t;\nMOV result.color.w, x0.w;\nEND";

// c1.rgb (c1.a + lum(x0)); x0.a c7.a
const char* const kFGlow = FP_HEAD
    "TEMP x0, t;\n" FP_TEX(0, "2D")
    "DP3 t.x, x0, c7;\nADD t.x, t.x, c1.w;\nMUL result.color.xyz, c1, t.x;\nMUL result.color.w, x0.w, c7.w;\nEND";

// c1.rgb (c1.a + lum(x0 + (1 - x0.a) x1)); c7.a
const char* const kFGlowEM = FP_HEAD
    "TEMP x0, x1, t;\n" FP_TEX(0, "2D") FP_TEX(1, "2D")
    "SUB t.w, 1.0, x0.w;\nMAD t, x1, t.w, x0;\nDP3 t.x, t, c7;\nADD t.x, t.x, c1.w;\n"
    "MUL result.color.xyz, c1, t.x;\nMOV result.color.w, c7.w;\nEND";

// c1.rgb (c1.a + lum(e)); x3.a c7.a
const char* const kFGlowBumpyShiny = FP_HEAD FP_BUMPYSHINY_CORE
    "DP3 t.x, e, c7;\nADD t.x, t.x, c1.w;\nMUL result.color.xyz, c1, t.x;\nMUL result.color.w, x3.w, c7.w;\nEND";

// lum(x0 pri) c7.a; x0.a pri.a c1.a
const char* const kDesat = FP_HEAD
    "TEMP x0, t;\n" FP_TEX(0, "2D")
    "MUL t, x0, pri;\nDP3 t.x, t, c7;\nMUL result.color.xyz, t.x, c7.w;\n"
    "MUL t.w, x0.w, pri.w;\nMUL result.color.w, t.w, c1.w;\nEND";

// lum(x0 x1 + x0 pri) c7.a; x0.a pri.a
const char* const kDesatLM = FP_HEAD
    "TEMP x0, x1, t;\n" FP_TEX(0, "2D") FP_TEX(1, "2D")
    "ADD t, x1, pri;\nMUL t, t, x0;\nDP3 t.x, t, c7;\nMUL result.color.xyz, t.x, c7.w;\n"
    "MUL result.color.w, x0.w, pri.w;\nEND";

// lum(x0 pri + (1 - x0.a) x1) c7.a; c1.a
const char* const kDesatEM = FP_HEAD
    "TEMP x0, x1, t;\n" FP_TEX(0, "2D") FP_TEX(1, "2D")
    "MUL t, x0, pri;\nSUB x0.w, 1.0, x0.w;\nMAD t, x1, x0.w, t;\nDP3 t.x, t, c7;\n"
    "MUL result.color.xyz, t.x, c7.w;\nMOV result.color.w, c1.w;\nEND";

// lum(x0 x1 + x0 pri + (1 - x0.a) x2) c7.a; c1.a
const char* const kDesatEMLM = FP_HEAD
    "TEMP x0, x1, x2, t;\n" FP_TEX(0, "2D") FP_TEX(1, "2D") FP_TEX(2, "2D")
    "ADD t, x1, pri;\nMUL t, t, x0;\nSUB x0.w, 1.0, x0.w;\nMAD t, x2, x0.w, t;\nDP3 t.x, t, c7;\n"
    "MUL result.color.xyz, t.x, c7.w;\nMOV result.color.w, c1.w;\nEND";

// d = x0 - x2; lum(d pri + d x1) c7.a; c1.a
const char* const kDesatNoiseSubLM = FP_HEAD
    "TEMP x0, x1, x2, d, t;\n" FP_TEX(0, "2D") FP_TEX(1, "2D") FP_TEX(2, "3D")
    "SUB d, x0, x2;\nADD t, pri, x1;\nMUL t, t, d;\nDP3 t.x, t, c7;\n"
    "MUL result.color.xyz, t.x, c7.w;\nMOV result.color.w, c1.w;\nEND";

// d = x0 + (1 - x0.a) x2 - x3; lum(d pri + d x1) c7.a; c1.a
const char* const kDesatNoiseSubEMLM = FP_HEAD
    "TEMP x0, x1, x2, x3, d, t;\n" FP_TEX(0, "2D") FP_TEX(1, "2D") FP_TEX(2, "2D") FP_TEX(3, "3D")
    "SUB t.w, 1.0, x0.w;\nMAD d, x2, t.w, x0;\nSUB d, d, x3;\nADD t, pri, x1;\nMUL t, t, d;\nDP3 t.x, t, c7;\n"
    "MUL result.color.xyz, t.x, c7.w;\nMOV result.color.w, c1.w;\nEND";

// lum(x0) x1; x1.a
const char* const kHolo = FP_HEAD
    "TEMP x0, x1, t;\n" FP_TEX(0, "2D") FP_TEX(1, "2D")
    "DP3 t.x, x0, c7;\nMUL result.color.xyz, x1, t.x;\nMOV result.color.w, x1.w;\nEND";

// lum(lum(x0) x1) in all three channels; x1.a c7.a
const char* const kHoloDesat = FP_HEAD
    "TEMP x0, x1, t;\n" FP_TEX(0, "2D") FP_TEX(1, "2D")
    "DP3 t.x, x0, c7;\nMUL t, x1, t.x;\nDP3 result.color.xyz, t, c7;\nMUL result.color.w, x1.w, c7.w;\nEND";

// x0 (pri + 2 c1 - 1); x0.a
const char* const kIllum = FP_HEAD
    "TEMP x0, t;\n" FP_TEX(0, "2D")
    "MAD t, c1, 2.0, -1.0;\nADD t, t, pri;\nMUL result.color.xyz, x0, t;\nMOV result.color.w, x0.w;\nEND";

// lerp(x1, x0 (pri + 2 c1 - 1), x0.a); c1.a
const char* const kIllumEnv = FP_HEAD
    "TEMP x0, x1, t;\n" FP_TEX(0, "2D") FP_TEX(1, "CUBE")
    "MAD t, c1, 2.0, -1.0;\nADD t, t, pri;\nMUL t, x0, t;\nLRP result.color.xyz, x0.w, t, x1;\n"
    "MOV result.color.w, c1.w;\nEND";

// (x0 - x1) pri; x0.a
const char* const kNoiseSubtract = FP_HEAD
    "TEMP x0, x1, t;\n" FP_TEX(0, "2D") FP_TEX(1, "3D")
    "SUB t, x0, x1;\nMUL result.color.xyz, t, pri;\nMOV result.color.w, x0.w;\nEND";

// d = x0 -/+ x2; d pri + d x1; x0.a
#define FP_NOISE_LM(op)                                                                                   \
    FP_HEAD "TEMP x0, x1, x2, d, t;\n" FP_TEX(0, "2D") FP_TEX(1, "2D") FP_TEX(2, "3D")                    \
    op " d, x0, x2;\nADD t, pri, x1;\nMUL result.color.xyz, t, d;\nMOV result.color.w, x0.w;\nEND"
// The argument is the opcode itself, pasted in front of the operands. With x0 = 0.6, noise 0.2,
// pri = 0.3 and x1 = 0.5, subtracting gives 0.4 x 0.8 = 0.32 and adding gives 0.8 x 0.8 = 0.64.
const char* const kNoiseLMSubtract = FP_NOISE_LM("SUB");
const char* const kNoiseLMAdd = FP_NOISE_LM("ADD");

// d = x0 + (1 - x0.a) x2 -/+ x3; d pri + d x1; 1
#define FP_NOISE_EMLM(op)                                                                                 \
    FP_HEAD "TEMP x0, x1, x2, x3, d, t;\n" FP_TEX(0, "2D") FP_TEX(1, "2D") FP_TEX(2, "2D") FP_TEX(3, "3D") \
    "SUB t.w, 1.0, x0.w;\nMAD d, x2, t.w, x0;\n" op " d, d, x3;\nADD t, pri, x1;\n"                       \
    "MUL result.color.xyz, t, d;\nMOV result.color.w, 1.0;\nEND"
// The reflection joins the base before the noise and the lighting, so both act on it too. x0 =
// 0.4, x0.a = 0.5 and x2 = 0.6 make 0.7; noise of 0.1 leaves 0.6, and light of 0.5 gives 0.3. The
// noise sits in unit 3, as unit 2 holds the environment map.
const char* const kNoiseEMLMSubtract = FP_NOISE_EMLM("SUB");
const char* const kNoiseEMLMAdd = FP_NOISE_EMLM("ADD");

// lum(x0 (pri + 2 c1 - 1)) c7.a; x0.a pri.a c1.a
const char* const kIllumDesat = FP_HEAD
    "TEMP x0, t;\n" FP_TEX(0, "2D")
    "MAD t, c1, 2.0, -1.0;\nADD t, t, pri;\nMUL t, x0, t;\nDP3 t.x, t, c7;\nMUL result.color.xyz, t.x, c7.w;\n"
    "MUL t.w, x0.w, pri.w;\nMUL result.color.w, t.w, c1.w;\nEND";

}  // namespace

// kFragmentProgramCount must equal the number of rows. With too few, the remaining entries would
// be null, and the loader would measure a null text and write through a null id. A new program
// needs its text, its variable, a row and a higher count.
const FragmentProgramEntry kFragmentPrograms[kFragmentProgramCount] = {
    {"lightmap", kLightmap, &lightmapFragmentShaderID},
    {"envmapFog", kEnvmapFog, &envmapFogFragmentShaderID},
    {"envmapFogCube", kEnvmapFogCube, &envmapFogCubeFragmentShaderID},
    {"envmap", kEnvmap, &envmapFragmentShaderID},
    {"envmapCube", kEnvmapCube, &envmapCubeFragmentShaderID},
    {"bumpmap", kBumpmap, &bumpmapFragmentShaderID},
    {"normalmap", kNormalmap, &normalmapFragmentShaderID},
    {"envmapLightmap", kEnvmapLightmap, &envmapLightmapFragmentShaderID},
    {"envmapLightmapCube", kEnvmapLightmapCube, &envmapLightmapCubeFragmentShaderID},
    {"bumpyshiny", kBumpyshiny, &bumpyshinyFragmentShaderID},
    {"fog", kFog, &fogFragmentShaderID},
    {"standardFog", kStandardFog, &standardFogFragmentShaderID},
    {"FGlow", kFGlow, &FGlowFragmentShaderID},
    {"FGlowEM", kFGlowEM, &FGlowEMFragmentShaderID},
    {"FGlowBumpyShiny", kFGlowBumpyShiny, &FGlowBumpyShinyFragmentShaderID},
    {"Desat", kDesat, &DesatFragmentShaderID},
    {"DesatLM", kDesatLM, &DesatLMFragmentShaderID},
    {"DesatEM", kDesatEM, &DesatEMFragmentShaderID},
    {"DesatEMLM", kDesatEMLM, &DesatEMLMFragmentShaderID},
    {"DesatNoiseSubLM", kDesatNoiseSubLM, &DesatNoiseSubLMFragmentShaderID},
    {"DesatNoiseSubEMLM", kDesatNoiseSubEMLM, &DesatNoiseSubEMLMFragmentShaderID},
    {"Holo", kHolo, &HoloFragmentShaderID},
    {"HoloDesat", kHoloDesat, &HoloDesatFragmentShaderID},
    {"Illum", kIllum, &IllumFragmentShaderID},
    {"IllumEnv", kIllumEnv, &IllumEnvFragmentShaderID},
    {"NoiseSubtract", kNoiseSubtract, &NoiseSubtractFragmentShaderID},
    {"NoiseLMSubtract", kNoiseLMSubtract, &NoiseLMSubtractFragmentShaderID},
    {"NoiseLMAdd", kNoiseLMAdd, &NoiseLMAddFragmentShaderID},
    {"NoiseEMLMSubtract", kNoiseEMLMSubtract, &NoiseEMLMSubtractFragmentShaderID},
    {"NoiseEMLMAdd", kNoiseEMLMAdd, &NoiseEMLMAddFragmentShaderID},
    {"IllumDesat", kIllumDesat, &IllumDesatFragmentShaderID},
};

// Needs a current context with the entry points loaded. Each call writes new names over the old
// ones without deleting those, so it belongs at the start of a context.
void sInitializeARBFragmentShaders() {
    OzmGlEnable(GL_FRAGMENT_PROGRAM_ARB);
    for (const FragmentProgramEntry& program : kFragmentPrograms) {
        // Writes the name straight into the shading kind's variable. Without this entry point the
        // variable keeps its value, 0 at first.
        if (g_OzmGl.GenProgramsARB != nullptr)
            g_OzmGl.GenProgramsARB(1, program.id);
        // Must come before the load, which goes into whichever program is bound to the target. The
        // first bind also creates the object for a new name.
        if (g_OzmGl.BindProgramARB != nullptr)
            g_OzmGl.BindProgramARB(GL_FRAGMENT_PROGRAM_ARB, *program.id);
        // The length is passed explicitly and leaves out the terminator.
        if (g_OzmGl.ProgramStringARB != nullptr)
            g_OzmGl.ProgramStringARB(GL_FRAGMENT_PROGRAM_ARB, GL_PROGRAM_FORMAT_ASCII_ARB,
                                     static_cast<int>(std::strlen(program.text)), program.text);
        // A rejected text is not reported; drawing goes on with what the
        // driver keeps.
        int errorPosition = -1;
        // GL reports -1 after an accepted text and otherwise the offset at which it failed.
        // Nothing reads the value further, but a breakpoint here shows which row was rejected.
        if (g_OzmGlBackEnd.GetIntegerv != nullptr)
            g_OzmGlBackEnd.GetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &errorPosition);
        (void)errorPosition;
    }
    // Unbinds the last program of the table, so that a later load to this target cannot overwrite
    // it.
    if (g_OzmGl.BindProgramARB != nullptr)
        g_OzmGl.BindProgramARB(GL_FRAGMENT_PROGRAM_ARB, 0);
    // Leaves the target off, whatever its state was on entry; drawing code has to enable it again.
    OzmGlDisable(GL_FRAGMENT_PROGRAM_ARB);
}
