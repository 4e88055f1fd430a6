// The ARB program texts of the frame-buffer effects, the soft shadows and
// the gamma pass, as the renderer hands them to the GL implementation.
// Notation of the comments: x.y the texel of stage y, n(t) = 2t - 1.
#include "GLRenderEffects.h"

// Each channel of the rectangle frame through its own 1D ramp; colour alpha.
const char* const kOzmOverbrightenProgram =
    "!!ARBfp1.0\n"
    "ATTRIB v0 = fragment.color.primary;\n"
    "ATTRIB T0 = fragment.texcoord[0];\n"
    "TEMP r0, r1, r2, r3;\n"
    "PARAM c[3] = { program.env[0..2] };\n"
    "TEX r0, T0, texture[0], RECT;\n"
    "DP3 r1.xyz, r0, c[0];\n"
    "DP3 r2.xyz, r0, c[1];\n"
    "DP3 r3.xyz, r0, c[2];\n"
    "TEX r1, r1, texture[1], 1D;\n"
    "TEX r2, r2, texture[2], 1D;\n"
    "TEX r3, r3, texture[3], 1D;\n"
    "ADD r0.xyz, r1, r2;\n"
    "ADD r0.xyz, r0, r3;\n"
    "MOV r0.w, v0;\n"
    "MOV result.color, r0;\n"
    "END\n";

// The rectangle frame read at stage 2 displaced by n(x.0) along the rows
// of coordinates 1 and 2.
const char* const kOzmPsiDistortionProgram =
    "!!ARBfp1.0\n"
    "ATTRIB T0 = fragment.texcoord[0];\n"
    "ATTRIB T1 = fragment.texcoord[1];\n"
    "ATTRIB T2 = fragment.texcoord[2];\n"
    "TEMP r0, r1, r2, r4;\n"
    "TEMP rTemp1;\n"
    "TEX r0, T0, texture[0], 2D;\n"
    "MOV r1, T1;\n"
    "MOV r2, T2;\n"
    "MAD  rTemp1,  r0, 2.0, -1.0;\n"
    "DP3 r4.x, rTemp1, r1;\n"
    "MAD  rTemp1,  r0, 2.0, -1.0;\n"
    "DP3 r4.y, rTemp1, r2;\n"
    "TEX r2, r4, texture[2], RECT;\n"
    "MOV r0.xyz, r2;\n"
    "MOV result.color, r0;\n"
    "END\n";

// Rectangle frame plus the noise of stage 1; alpha 1.
const char* const kOzmFilmNoiseProgram =
    "!!ARBfp1.0\n"
    "ATTRIB T0 = fragment.texcoord[0];\n"
    "ATTRIB T1 = fragment.texcoord[1];\n"
    "TEMP r0, r1;\n"
    "TEX r0, T0, texture[0], RECT;\n"
    "TEX r1, T1, texture[1], 2D;\n"
    "ADD r0.xyz, r0, r1;\n"
    "MOV r0.a, 1.0;\n"
    "MOV result.color, r0;\n"
    "END";

// Previous accumulation (stage 0) times env 0 plus the rectangle frame
// (stage 1) times env 1.
const char* const kOzmAccumulationBlurProgram =
    "!!ARBfp1.0\n"
    "ATTRIB T0 = fragment.texcoord[0];\n"
    "ATTRIB T1 = fragment.texcoord[1];\n"
    "TEMP r0, r1, r2;\n"
    "PARAM c[2] = { program.env[0..1] };\n"
    "TEX r0, T0, texture[0], 2D;\n"
    "TEX r1, T1, texture[1], RECT;\n"
    "MUL r2.xyz, r0, c[0];\n"
    "MAD r0.xyz, r1, c[1], r2;\n"
    "MOV r0.w, c[0];\n"
    "MOV result.color, r0;\n"
    "END";

// The colour matrix of env 0 to 2 (rows placed by env 3 to 5).
const char* const kOzmSaturationProgram =
    "!!ARBfp1.0\n"
    "ATTRIB T0 = fragment.texcoord[0];\n"
    "TEMP r0, r1, r2;\n"
    "PARAM c[6] = { program.env[0..5] };\n"
    "TEX r0, T0, texture[0], RECT;\n"
    "DP3 r1.xyz, r0, c[0];\n"
    "DP3 r2.xyz, r0, c[1];\n"
    "MUL r1.xyz, r1, c[3];\n"
    "MAD r1.xyz, r2, c[4], r1;\n"
    "DP3 r2.xyz, r0, c[2];\n"
    "MAD r0.xyz, r2, c[5], r1;\n"
    "MOV result.color, r0;\n"
    "END";

// Each channel of the rectangle frame through its own 1D ramp; alpha 1.
const char* const kOzmPerPixelFlareProgram =
    "!!ARBfp1.0\n"
    "ATTRIB T0 = fragment.texcoord[0];\n"
    "TEMP r0, r1, r2, r3;\n"
    "PARAM c[3] = { program.env[0..2] };\n"
    "TEX r0, T0, texture[0], RECT;\n"
    "DP3 r1.xyz, r0, c[0];\n"
    "DP3 r2.xyz, r0, c[1];\n"
    "DP3 r3.xyz, r0, c[2];\n"
    "TEX r1, r1, texture[1], 1D;\n"
    "TEX r2, r2, texture[2], 1D;\n"
    "TEX r3, r3, texture[3], 1D;\n"
    "ADD r0.xyz, r1, r2;\n"
    "ADD r0.xyz, r0, r3;\n"
    "MOV r0.a, 1.0;\n"
    "MOV result.color, r0;\n"
    "END";

// The same ramps at four taps of the rectangle frame (coordinates 0 to 3),
// averaged; alpha 1.
const char* const kOzmPerPixelFlareQuadProgram =
    "!!ARBfp1.0\n"
    "ATTRIB T0 = fragment.texcoord[0];\n"
    "ATTRIB T1 = fragment.texcoord[1];\n"
    "ATTRIB T2 = fragment.texcoord[2];\n"
    "ATTRIB T3 = fragment.texcoord[3];\n"
    "TEMP f, r, g, b, sum;\n"
    "TEX f, T0, texture[0], RECT;\n"
    "TEX r, f.xxxx, texture[1], 1D;\n"
    "TEX g, f.yyyy, texture[2], 1D;\n"
    "TEX b, f.zzzz, texture[3], 1D;\n"
    "ADD sum.xyz, r, g;\n"
    "ADD sum.xyz, sum, b;\n"
    "TEX f, T1, texture[0], RECT;\n"
    "TEX r, f.xxxx, texture[1], 1D;\n"
    "TEX g, f.yyyy, texture[2], 1D;\n"
    "TEX b, f.zzzz, texture[3], 1D;\n"
    "ADD sum.xyz, sum, r;\n"
    "ADD sum.xyz, sum, g;\n"
    "ADD sum.xyz, sum, b;\n"
    "TEX f, T2, texture[0], RECT;\n"
    "TEX r, f.xxxx, texture[1], 1D;\n"
    "TEX g, f.yyyy, texture[2], 1D;\n"
    "TEX b, f.zzzz, texture[3], 1D;\n"
    "ADD sum.xyz, sum, r;\n"
    "ADD sum.xyz, sum, g;\n"
    "ADD sum.xyz, sum, b;\n"
    "TEX f, T3, texture[0], RECT;\n"
    "TEX r, f.xxxx, texture[1], 1D;\n"
    "TEX g, f.yyyy, texture[2], 1D;\n"
    "TEX b, f.zzzz, texture[3], 1D;\n"
    "ADD sum.xyz, sum, r;\n"
    "ADD sum.xyz, sum, g;\n"
    "ADD sum.xyz, sum, b;\n"
    "MUL result.color.xyz, sum, 0.25;\n"
    "MOV result.color.w, 1.0;\n"
    "END\n";

// The half-size bright parts' four taps, kept only where a tap reads a
// channel at or over the first step of its glow ramp (the ramps' filtered
// reads are zero below: red 234.5 / 256, green and blue 216.5 / 256).
const char* const kOzmGlowLimitProgram =
    "!!ARBfp1.0\n"
    "ATTRIB T0 = fragment.texcoord[0];\n"
    "ATTRIB T1 = fragment.texcoord[1];\n"
    "ATTRIB T2 = fragment.texcoord[2];\n"
    "ATTRIB T3 = fragment.texcoord[3];\n"
    "PARAM limit = {0.916015625, 0.845703125, 0.845703125, 0.0};\n"
    "TEMP f, m;\n"
    "TEX m, T0, texture[0], RECT;\n"
    "TEX f, T1, texture[0], RECT;\n"
    "MAX m, m, f;\n"
    "TEX f, T2, texture[0], RECT;\n"
    "MAX m, m, f;\n"
    "TEX f, T3, texture[0], RECT;\n"
    "MAX m, m, f;\n"
    "SUB m, m, limit;\n"
    "MAX m.x, m.x, m.y;\n"
    "MAX m.x, m.x, m.z;\n"
    "KIL m.x;\n"
    "MOV result.color, 1.0;\n"
    "END\n";

// The 2D texel; alpha 1.
const char* const kOzmDecalProgram =
    "!!ARBfp1.0\n"
    "ATTRIB T0 = fragment.texcoord[0];\n"
    "TEMP r0;\n"
    "TEX r0, T0, texture[0], 2D;\n"
    "MOV r0.xyz, r0;\n"
    "MOV r0.a, 1.0;\n"
    "MOV result.color, r0;\n"
    "END";

// The rectangle texel; alpha 1.
const char* const kOzmDecalRectProgram =
    "!!ARBfp1.0\n"
    "ATTRIB T0 = fragment.texcoord[0];\n"
    "TEMP r0;\n"
    "TEX r0, T0, texture[0], RECT;\n"
    "MOV r0.xyz, r0;\n"
    "MOV r0.a, 1.0;\n"
    "MOV result.color, r0;\n"
    "END";

// Four 2D taps weighted by env 0 to 3; colour alpha.
const char* const kOzm4DecalProgram =
    "!!ARBfp1.0\n"
    "ATTRIB v0 = fragment.color.primary;\n"
    "ATTRIB T0 = fragment.texcoord[0];\n"
    "ATTRIB T1 = fragment.texcoord[1];\n"
    "ATTRIB T2 = fragment.texcoord[2];\n"
    "ATTRIB T3 = fragment.texcoord[3];\n"
    "TEMP r0, r1, r2, r3;\n"
    "PARAM c[4] = { program.env[0..3] };\n"
    "TEX r0, T0, texture[0], 2D;\n"
    "TEX r1, T1, texture[1], 2D;\n"
    "TEX r2, T2, texture[2], 2D;\n"
    "TEX r3, T3, texture[3], 2D;\n"
    "MUL r0.xyz, r0, c[0];\n"
    "MAD r1.xyz, r1, c[1], r0;\n"
    "MAD r2.xyz, r2, c[2], r1;\n"
    "MAD r0.xyz, r3, c[3], r2;\n"
    "MOV r0.w, v0.w;\n"
    "MOV result.color, r0;\n"
    "END";

// The small frame (stage 2) displaced by n(x.0), added to the overlay
// (stage 3) where the overlay's alpha plus env 7 reaches one half.
const char* const kOzmDreamDistortProgram =
    "!!ARBfp1.0\n"
    "ATTRIB T0 = fragment.texcoord[0];\n"
    "ATTRIB T1 = fragment.texcoord[1];\n"
    "ATTRIB T2 = fragment.texcoord[2];\n"
    "ATTRIB T3 = fragment.texcoord[3];\n"
    "PARAM c7 = program.env[7];\n"
    "PARAM oneHalf = {0.500001, 0.500001, 0.500001, 0.500001};\n"
    "TEMP r0, r1, r2, r3, r4, rTemp1;\n"
    "TEX r0, T0, texture[0], 2D;\n"
    "MOV r1, T1;\n"
    "MOV r2, T2;\n"
    "MAD  rTemp1,  r0, 2.0, -1.0;\n"
    "DP3 r4.x, rTemp1, r1;\n"
    "MAD  rTemp1,  r0, 2.0, -1.0;\n"
    "DP3 r4.y, rTemp1, r2;\n"
    "TEX r2, r4, texture[2], 2D;\n"
    "TEX r3, T3, texture[3], 2D;\n"
    "ADD r0.a, r3.a, c7.a;\n"
    "SGE r1.a, r0, oneHalf;\n"
    "MAD r0.rgb, r2, r1.a, r3;\n"
    "MOV r0.a, r3.a;\n"
    "MOV result.color, r0;\n"
    "END\n";

// Vertex program of the distortion: coordinates 1 and 2 become the rows
// (c1.x, env15.x, c2.x) and (env15.x, c1.y, c2.y); colour env15.y.
const char* const kOzmHeatDistortionProgram =
    "!!ARBvp1.0\n"
    "TEMP vReg0;\n"
    "TEMP vReg1;\n"
    "TEMP vReg2;\n"
    "TEMP vReg4, vReg3;\n"
    "DP4   result.position.x, state.matrix.mvp.row[0], vertex.position;\n"
    "DP4   result.position.y, state.matrix.mvp.row[1], vertex.position;\n"
    "DP4   result.position.z, state.matrix.mvp.row[2], vertex.position;\n"
    "DP4   result.position.w, state.matrix.mvp.row[3], vertex.position;\n"
    "MOV result.texcoord[0], vertex.texcoord[0];\n"
    "MOV vReg1, vertex.texcoord[1];\n"
    "MOV vReg2, vertex.texcoord[2];\n"
    "MOV vReg3.x, vReg1.x;\n"
    "MOV vReg3.y, program.env[15].x;\n"
    "MOV vReg3.z, vReg2.x;\n"
    "MOV vReg4.x, program.env[15].x;\n"
    "MOV vReg4.y, vReg1.y;\n"
    "MOV vReg4.z, vReg2.y;\n"
    "MOV result.texcoord[1].xyz, vReg3;\n"
    "MOV result.texcoord[2].xyz, vReg4;\n"
    "MOV result.color.primary, program.env[15].y;\n"
    "END";

// Each channel of the rectangle frame (read at texel centres) looked up in
// the 256-texel ramp of stage 1, which holds the channel raised to the
// gamma exponent; alpha 1.
const char* const kOzmGammaProgram =
    "!!ARBfp1.0\n"
    "ATTRIB T0 = fragment.texcoord[0];\n"
    "TEMP r0, r1, r2, r3;\n"
    "TEX r0, T0, texture[0], RECT;\n"
    "TEX r1, r0.xxxx, texture[1], 1D;\n"
    "TEX r2, r0.yyyy, texture[1], 1D;\n"
    "TEX r3, r0.zzzz, texture[1], 1D;\n"
    "MOV result.color.r, r1.x;\n"
    "MOV result.color.g, r2.x;\n"
    "MOV result.color.b, r3.x;\n"
    "MOV result.color.a, 1.0;\n"
    "END\n";

// Four 2D taps weighted by env 0 to 3 in all four channels.
const char* const kOzmSoftShadowProgram =
    "!!ARBfp1.0\n"
    "ATTRIB T0 = fragment.texcoord[0];\n"
    "ATTRIB T1 = fragment.texcoord[1];\n"
    "ATTRIB T2 = fragment.texcoord[2];\n"
    "ATTRIB T3 = fragment.texcoord[3];\n"
    "TEMP r0, r1, r2, r3, r4;\n"
    "PARAM c[4] = { program.env[0..3] };\n"
    "TEX r0, T0, texture[0], 2D;\n"
    "TEX r1, T1, texture[1], 2D;\n"
    "TEX r2, T2, texture[2], 2D;\n"
    "TEX r3, T3, texture[3], 2D;\n"
    "MUL r4.xyz, r0, c[0];\n"
    "MUL r4.w, r0, c[0];\n"
    "MAD r4.xyz, r1, c[1], r4;\n"
    "MAD r4.w, r1, c[1], r4;\n"
    "MAD r1.xyz, r2, c[2], r4;\n"
    "MAD r1.w, r2, c[2], r4;\n"
    "MAD r0.xyz, r3, c[3], r1;\n"
    "MAD r0.w, r3, c[3], r1;\n"
    "MOV result.color, r0;\n"
    "END\n";
