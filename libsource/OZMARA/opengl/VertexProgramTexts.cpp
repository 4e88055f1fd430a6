// The vertex-program texts. Each is an ARB vertex program without its
// closing "END": VertexProgram::Enable appends the light code of a lit draw
// and the "END". The texts share the environment layout of VertexProgram.h:
// 12 to 14 light, eye and attenuation of a bump pass, 15 the colour
// constant, 16 (0, 2, 3, 1), 18 to 68 the bone palette, 89 to 92 the
// camera-to-world rows, 93 to 95 the material colours of the light code.
//
// A text used lit declares vReg0 to vReg3, vReg10 (eye-space position,
// w 1), vNormalWorld (eye-space normal) and the alias vFinalColour: the
// appended light code works on them and writes the vertex colour.
#include "VertexProgram.h"

// Declarations every text starts with.
#define VP_HEAD                                                      \
    "!!ARBvp1.0\n"                                                   \
    "PARAM mvp[4] = { state.matrix.mvp };\n"                         \
    "PARAM mv[4] = { state.matrix.modelview };\n"                    \
    "PARAM mvit[4] = { state.matrix.modelview.invtrans };\n"         \
    "PARAM cConst = program.env[16];\n"                              \
    "PARAM cFog = state.fog.params;\n"                               \
    "TEMP vReg0, vReg1, vReg2, vReg3, vReg10, vNormalWorld, vWork;\n" \
    "TEMP vColour;\n"                                                \
    "ALIAS vFinalColour = vColour;\n"

// The position p and normal n of a mesh vertex.
#define VP_MESH_SOURCE      \
    "TEMP vPos, vNrm;\n"    \
    "MOV vPos, vertex.position;\n" \
    "MOV vNrm, vertex.normal;\n"

// The skinned position and (blended) normal over the four (weight, palette
// slot) pairs: slot k reads palette rows 3 k to 3 k + 2 (entries 18 on).
#define VP_SKIN_BONE(c)                                   \
    "ARL A0.x, vIdx." c ";\n"                             \
    "DP4 vWork.x, pal[A0.x], vSrc;\n"                     \
    "DP4 vWork.y, pal[A0.x + 1], vSrc;\n"                 \
    "DP4 vWork.z, pal[A0.x + 2], vSrc;\n"                 \
    "MAD vPos.xyz, vWork, vertex.attrib[1]." c ", vPos;\n" \
    "DP3 vWork.x, pal[A0.x], vertex.normal;\n"            \
    "DP3 vWork.y, pal[A0.x + 1], vertex.normal;\n"        \
    "DP3 vWork.z, pal[A0.x + 2], vertex.normal;\n"        \
    "MAD vNrm.xyz, vWork, vertex.attrib[1]." c ", vNrm;\n"

#define VP_SKIN_DECL                          \
    "PARAM pal[51] = { program.env[18..68] };\n" \
    "ADDRESS A0;\n"                           \
    "TEMP vPos, vNrm, vIdx, vSrc;\n"          \
    "MUL vIdx, vertex.attrib[4], cConst.z;\n" \
    "MOV vSrc, vertex.position;\n"            \
    "MOV vSrc.w, cConst.w;\n"                 \
    "MOV vPos, cConst.x;\n"                   \
    "MOV vNrm, cConst.x;\n"

#define VP_SKIN_SOURCE                               \
    VP_SKIN_DECL VP_SKIN_BONE("x") VP_SKIN_BONE("y") \
    VP_SKIN_BONE("z") VP_SKIN_BONE("w") "MOV vPos.w, cConst.w;\n"

// Clip position of vPos.
#define VP_CLIP                                \
    "DP4 result.position.x, mvp[0], vPos;\n"   \
    "DP4 result.position.y, mvp[1], vPos;\n"   \
    "DP4 result.position.z, mvp[2], vPos;\n"   \
    "DP4 result.position.w, mvp[3], vPos;\n"

// vReg10 = eye-space position (w 1); vNormalWorld = normalised eye-space
// normal.
#define VP_EYE                                      \
    "DP4 vReg10.x, mv[0], vPos;\n"                  \
    "DP4 vReg10.y, mv[1], vPos;\n"                  \
    "DP4 vReg10.z, mv[2], vPos;\n"                  \
    "MOV vReg10.w, cConst.w;\n"                     \
    "DP3 vNormalWorld.x, mvit[0], vNrm;\n"          \
    "DP3 vNormalWorld.y, mvit[1], vNrm;\n"          \
    "DP3 vNormalWorld.z, mvit[2], vNrm;\n"          \
    "DP3 vNormalWorld.w, vNormalWorld, vNormalWorld;\n" \
    "RSQ vNormalWorld.w, vNormalWorld.w;\n"         \
    "MUL vNormalWorld.xyz, vNormalWorld, vNormalWorld.w;\n" \
    "MOV vNormalWorld.w, cConst.x;\n"

// vReg0.x = eye distance d.
#define VP_DISTANCE                        \
    "DP3 vReg0.w, vReg10, vReg10;\n"       \
    "RSQ vReg0.w, vReg0.w;\n"              \
    "RCP vReg0.x, vReg0.w;\n"

#define VP_FOG_DISTANCE VP_DISTANCE "MOV result.fogcoord.x, vReg0.x;\n"

// Fog-colour pass: colour = (fog colour, (d - start) * scale), fog 1.
#define VP_FOG_COLOUR                                   \
    VP_DISTANCE                                         \
    "SUB vReg0.x, vReg0.x, cFog.y;\n"                   \
    "MUL vReg0.x, vReg0.x, cFog.w;\n"                   \
    "MOV result.color.xyz, state.fog.color;\n"          \
    "MOV result.color.w, vReg0.x;\n"                    \
    "MOV result.fogcoord.x, cConst.w;\n"

// World-space reflection of the eye ray into result.texcoord[unit].
#define VP_REFLECTION(unit)                                        \
    "DP3 vReg1.w, vReg10, vReg10;\n"                               \
    "RSQ vReg1.w, vReg1.w;\n"                                      \
    "MUL vReg1.xyz, vReg10, vReg1.w;\n"                            \
    "DP3 vReg2.w, vNormalWorld, -vReg1;\n"                         \
    "MUL vReg2.w, vReg2.w, cConst.y;\n"                            \
    "MAD vReg2.xyz, vNormalWorld, vReg2.w, vReg1;\n"               \
    "DP3 vReg2.w, vReg2, vReg2;\n"                                 \
    "RSQ vReg2.w, vReg2.w;\n"                                      \
    "MUL vReg2.xyz, vReg2, vReg2.w;\n"                             \
    "DP3 result.texcoord[" unit "].x, vReg2, program.env[92];\n"   \
    "DP3 result.texcoord[" unit "].y, vReg2, program.env[91];\n"   \
    "DP3 result.texcoord[" unit "].z, vReg2, program.env[90];\n"   \
    "MOV result.texcoord[" unit "].w, cConst.w;\n"

// Texture coordinate 1 of the hologram: world position q, then
// (|(q.x, q.z)|, q.z).
#define VP_HOLO                                           \
    "DP4 vReg1.x, vReg10, program.env[92];\n"             \
    "DP4 vReg1.y, vReg10, program.env[91];\n"             \
    "DP4 vReg1.z, vReg10, program.env[90];\n"             \
    "MUL vReg2.x, vReg1.x, vReg1.x;\n"                    \
    "MAD vReg2.x, vReg1.z, vReg1.z, vReg2.x;\n"           \
    "RSQ vReg2.y, vReg2.x;\n"                             \
    "MUL vReg2.x, vReg2.x, vReg2.y;\n"                    \
    "MOV result.texcoord[1].x, vReg2.x;\n"                \
    "MOV result.texcoord[1].y, vReg1.z;\n"                \
    "MOV result.texcoord[1].zw, cConst.xxxw;\n"

#define VP_STANDARD_COLOUR "MOV result.color, program.env[15].wwwz;\n"

const char* const szStandardVPARBText =
    VP_HEAD VP_MESH_SOURCE VP_CLIP VP_EYE VP_FOG_DISTANCE
    "MOV result.texcoord[0], vertex.texcoord[0];\n"
    "MOV result.texcoord[1], vertex.texcoord[1];\n"
    "MOV result.texcoord[2], vertex.texcoord[2];\n"
    "MOV result.texcoord[3], vertex.texcoord[3];\n" VP_STANDARD_COLOUR;

const char* const szStandardFogVPARBText = VP_HEAD VP_MESH_SOURCE VP_CLIP VP_EYE VP_FOG_COLOUR;

const char* const szStandardCubeVPARBText =
    VP_HEAD VP_MESH_SOURCE VP_CLIP VP_EYE VP_FOG_DISTANCE
    "MOV result.texcoord[0], vertex.texcoord[0];\n" VP_REFLECTION("1")
    "MOV result.texcoord[2], vertex.texcoord[2];\n"
    "MOV result.texcoord[3], vertex.texcoord[3];\n" VP_STANDARD_COLOUR;

const char* const szStandardLightmapCubeVPARBText =
    VP_HEAD VP_MESH_SOURCE VP_CLIP VP_EYE VP_FOG_DISTANCE
    "MOV result.texcoord[0], vertex.texcoord[0];\n"
    "MOV result.texcoord[1], vertex.texcoord[1];\n" VP_REFLECTION("2")
    "MOV result.texcoord[3], vertex.texcoord[3];\n" VP_STANDARD_COLOUR;

// The tangent basis (attributes 12 to 14) in world space: rows of the
// tangent-to-world matrix into texture coordinates 1 to 3.
#define VP_BASIS_TO_WORLD(t, b, n)                              \
    "DP3 vReg1.x, mvit[0], " t ";\n"                            \
    "DP3 vReg1.y, mvit[1], " t ";\n"                            \
    "DP3 vReg1.z, mvit[2], " t ";\n"                            \
    "DP3 vReg2.x, mvit[0], " b ";\n"                            \
    "DP3 vReg2.y, mvit[1], " b ";\n"                            \
    "DP3 vReg2.z, mvit[2], " b ";\n"                            \
    "DP3 vReg3.x, mvit[0], " n ";\n"                            \
    "DP3 vReg3.y, mvit[1], " n ";\n"                            \
    "DP3 vReg3.z, mvit[2], " n ";\n"                            \
    "DP3 vReg1.w, vReg1, vReg1;\n"                              \
    "RSQ vReg1.w, vReg1.w;\n"                                   \
    "MUL vReg1.xyz, vReg1, vReg1.w;\n"                          \
    "DP3 vReg2.w, vReg2, vReg2;\n"                              \
    "RSQ vReg2.w, vReg2.w;\n"                                   \
    "MUL vReg2.xyz, vReg2, vReg2.w;\n"                          \
    "DP3 vReg3.w, vReg3, vReg3;\n"                              \
    "RSQ vReg3.w, vReg3.w;\n"                                   \
    "MUL vReg3.xyz, vReg3, vReg3.w;\n"                          \
    "DP3 vWork.x, vReg1, program.env[92];\n"                    \
    "DP3 vWork.y, vReg2, program.env[92];\n"                    \
    "DP3 vWork.z, vReg3, program.env[92];\n"                    \
    "MOV result.texcoord[1].xyz, vWork;\n"                      \
    "DP3 vWork.x, vReg1, program.env[91];\n"                    \
    "DP3 vWork.y, vReg2, program.env[91];\n"                    \
    "DP3 vWork.z, vReg3, program.env[91];\n"                    \
    "MOV result.texcoord[2].xyz, vWork;\n"                      \
    "DP3 vWork.x, vReg1, program.env[90];\n"                    \
    "DP3 vWork.y, vReg2, program.env[90];\n"                    \
    "DP3 vWork.z, vReg3, program.env[90];\n"                    \
    "MOV result.texcoord[3].xyz, vWork;\n"

// The eye vector -e / w, left in vReg10 for the tail.
#define VP_EYE_VECTOR                         \
    "RCP vReg0.w, vReg10.w;\n"                \
    "MUL vReg10.xyz, -vReg10, vReg0.w;\n"

const char* const szBumpyShinySetupVPARBText =
    VP_HEAD VP_MESH_SOURCE VP_CLIP VP_EYE
    VP_BASIS_TO_WORLD("vertex.attrib[12]", "vertex.attrib[13]", "vertex.attrib[14]")
    "MOV result.texcoord[0], vertex.texcoord[0];\n"
    "MOV result.color, program.env[15].x;\n" VP_EYE_VECTOR;

const char* const szBumpedOutVPARBText =
    VP_HEAD VP_MESH_SOURCE
    "MAD vPos.xyz, vNrm, program.env[12].x, vPos;\n" VP_CLIP VP_EYE VP_FOG_DISTANCE
    "MOV result.texcoord[0], vertex.texcoord[0];\n"
    "MOV result.texcoord[1], vertex.texcoord[1];\n"
    "MOV result.color, program.env[12].w;\n";

const char* const cHoloVPARBText =
    VP_HEAD VP_MESH_SOURCE VP_CLIP VP_EYE VP_FOG_DISTANCE VP_HOLO
    "MOV result.texcoord[0], vertex.texcoord[0];\n"
    "MOV result.texcoord[2], vertex.texcoord[2];\n"
    "MOV result.texcoord[3], vertex.texcoord[3];\n" VP_STANDARD_COLOUR;

// Skinned: secondary x = fog factor, fog d, coordinate 0 passed through.
#define VP_SKIN_COMMON                                      \
    VP_CLIP VP_EYE VP_FOG_DISTANCE                          \
    "SUB vReg0.y, vReg0.x, cFog.y;\n"                       \
    "MUL result.color.secondary.x, vReg0.y, cFog.w;\n"      \
    "MOV result.texcoord[0], vertex.texcoord[0];\n"

const char* const szSkinVPARBText = VP_HEAD VP_SKIN_SOURCE VP_SKIN_COMMON VP_STANDARD_COLOUR;

const char* const szSkinFogVPARBText = VP_HEAD VP_SKIN_SOURCE VP_CLIP VP_EYE VP_FOG_COLOUR;

const char* const szSkinCubeMapVPARBText =
    VP_HEAD VP_SKIN_SOURCE VP_SKIN_COMMON VP_REFLECTION("1") VP_STANDARD_COLOUR;

const char* const cHoloSkinVPARBText = VP_HEAD VP_SKIN_SOURCE VP_SKIN_COMMON VP_HOLO VP_STANDARD_COLOUR;

// Pushed out along the blended normal as it is (not normalised).
const char* const szSkinBumpedOutVPARBText =
    VP_HEAD VP_SKIN_SOURCE
    "MAD vPos.xyz, vNrm, program.env[12].x, vPos;\n" VP_CLIP VP_EYE VP_FOG_DISTANCE
    "MOV result.texcoord[0], vertex.texcoord[0];\n"
    "MOV result.color, program.env[12].w;\n";

// The three-bone skin of the editor start: the fourth weight is ignored.
const char* const cSkin3BoneVPText =
    VP_HEAD VP_SKIN_DECL VP_SKIN_BONE("x") VP_SKIN_BONE("y") VP_SKIN_BONE("z")
    "MOV vPos.w, cConst.w;\n" VP_SKIN_COMMON VP_STANDARD_COLOUR;

// One basis vector (attribute a) skinned by the rotation of slot k.
#define VP_SKIN_BASIS(a, c, out)                                 \
    "ARL A0.x, vIdx." c ";\n"                                    \
    "DP3 vWork.x, pal[A0.x], vertex.attrib[" a "];\n"            \
    "DP3 vWork.y, pal[A0.x + 1], vertex.attrib[" a "];\n"        \
    "DP3 vWork.z, pal[A0.x + 2], vertex.attrib[" a "];\n"        \
    "MAD " out ".xyz, vWork, vertex.attrib[1]." c ", " out ";\n"

#define VP_SKIN_BASIS3(a, out) VP_SKIN_BASIS(a, "x", out) VP_SKIN_BASIS(a, "y", out) VP_SKIN_BASIS(a, "z", out)

const char* const szNewSkinBumpyVPARBText =
    VP_HEAD VP_SKIN_SOURCE
    "TEMP vTan, vBin, vBas, vL, vH;\n"
    "MOV vTan, cConst.x;\n"
    "MOV vBin, cConst.x;\n"
    "MOV vBas, cConst.x;\n"
    VP_SKIN_BASIS3("12", "vTan") VP_SKIN_BASIS3("13", "vBin") VP_SKIN_BASIS3("14", "vBas")
    // The basis normal over all four bones gives the eye-space normal.
    "MOV vNrm, vBas;\n" VP_SKIN_BASIS("14", "w", "vNrm") VP_CLIP VP_EYE
    "SUB vL, program.env[12], vPos;\n"
    "DP3 vL.w, vL, vL;\n"
    "RSQ vReg0.w, vL.w;\n"
    "DST vReg1, vL.w, vReg0.w;\n"
    "DP3 vReg1.w, vReg1, program.env[14];\n"
    "RCP result.color.secondary, vReg1.w;\n"
    "MUL vL.xyz, vL, vReg0.w;\n"
    "SUB vH, program.env[13], vPos;\n"
    "DP3 vH.w, vH, vH;\n"
    "RSQ vH.w, vH.w;\n"
    "MAD vH.xyz, vH, vH.w, vL;\n"
    "DP3 result.texcoord[1].x, vL, vTan;\n"
    "DP3 result.texcoord[1].y, vL, vBin;\n"
    "DP3 result.texcoord[1].z, vL, vBas;\n"
    "MOV result.texcoord[1].w, cConst.w;\n"
    "DP3 result.texcoord[2].x, vH, vTan;\n"
    "DP3 result.texcoord[2].y, vH, vBin;\n"
    "DP3 result.texcoord[2].z, vH, vBas;\n"
    "MOV result.texcoord[2].w, cConst.w;\n"
    "MOV result.texcoord[0], vertex.texcoord[0];\n"
    "MOV result.texcoord[3], vertex.texcoord[0];\n" VP_STANDARD_COLOUR;

const char* const szBumpyShinySkinSetupVPARBText =
    VP_HEAD VP_SKIN_SOURCE
    "TEMP vTan, vBin, vBas;\n"
    "MOV vTan, cConst.x;\n"
    "MOV vBin, cConst.x;\n"
    "MOV vBas, cConst.x;\n"
    VP_SKIN_BASIS3("12", "vTan") VP_SKIN_BASIS("12", "w", "vTan")
    VP_SKIN_BASIS3("13", "vBin") VP_SKIN_BASIS("13", "w", "vBin")
    VP_SKIN_BASIS3("14", "vBas") VP_SKIN_BASIS("14", "w", "vBas")
    VP_CLIP VP_EYE VP_FOG_DISTANCE VP_BASIS_TO_WORLD("vTan", "vBin", "vBas")
    "MOV result.texcoord[0], vertex.texcoord[0];\n"
    "MOV result.color, program.env[15].x;\n" VP_EYE_VECTOR;

// The skin's smear of the motion-blur pass. Entry 12 the motion direction,
// 13.x the moving-away flag, 14 (speed, longest smear, lead, -), 17
// (origin, spread), 69 the side direction.
const char* const szSkinMotionBlurVPARBText =
    VP_HEAD VP_SKIN_SOURCE
    "PARAM cSign = { -2.0, 1.0, 0.0, 0.0 };\n"
    "TEMP vN, vT, vV, vS;\n"
    "DP3 vN.w, vNrm, vNrm;\n"
    "RSQ vN.w, vN.w;\n"
    "MUL vN.xyz, vNrm, vN.w;\n"
    // vT.x trailing (normal against the motion), vT.y = L, vT.z = trailing L.
    "DP3 vT.x, program.env[12], vN;\n"
    "SLT vT.x, vT.x, cConst.x;\n"
    "MIN vT.y, program.env[14].x, program.env[14].y;\n"
    "MUL vT.z, vT.x, vT.y;\n"
    "MUL vWork.xyz, program.env[12], vT.z;\n"
    "SUB vPos.xyz, vPos, vWork;\n"
    "DP3 vV.w, program.env[69], program.env[69];\n"
    "RSQ vV.w, vV.w;\n"
    "MUL vV.xyz, program.env[69], vV.w;\n"
    "SUB vS, vPos, program.env[17];\n"
    "DP3 vS.x, vS, vV;\n"
    "SLT vS.x, vS.x, cConst.x;\n"
    "MAD vS.x, vS.x, cSign.x, cSign.y;\n"
    "RCP vWork.w, program.env[14].y;\n"
    "MUL vWork.w, vWork.w, program.env[13].x;\n"
    "MUL vWork.w, vWork.w, vT.z;\n"
    "MUL vWork.w, vWork.w, vT.y;\n"
    "MUL vWork.w, vWork.w, program.env[17].w;\n"
    "MUL vWork.w, vWork.w, vS.x;\n"
    "MAD vPos.xyz, vV, vWork.w, vPos;\n"
    "SUB vT.w, cConst.w, vT.x;\n"
    "MUL vT.w, vT.w, program.env[14].z;\n"
    "MUL vWork.xyz, vN, vT.w;\n"
    "SUB vPos.xyz, vPos, vWork;\n" VP_CLIP VP_EYE VP_DISTANCE
    "MOV result.fogcoord.x, -vReg0.x;\n"
    "MOV result.texcoord[0], vertex.texcoord[0];\n" VP_STANDARD_COLOUR;

// The text kept for drawing without ARB programs; it is never compiled.
const char* const cStandardVPText = "!!VP1.0\n";

const char* szStandardVPARB = szStandardVPARBText;
const char* szStandardFogVPARB = szStandardFogVPARBText;
const char* szStandardCubeVPARB = szStandardCubeVPARBText;
const char* szStandardLightmapCubeVPARB = szStandardLightmapCubeVPARBText;
const char* szSkinVPARB = szSkinVPARBText;
const char* szSkinFogVPARB = szSkinFogVPARBText;
const char* szSkinCubeMapVPARB = szSkinCubeMapVPARBText;
const char* szSkinBumpedOutVPARB = szSkinBumpedOutVPARBText;
const char* szNewSkinBumpyVPARB = szNewSkinBumpyVPARBText;
const char* szBumpedOutVPARB = szBumpedOutVPARBText;
const char* cHoloVPARB = cHoloVPARBText;
const char* cHoloSkinVPARB = cHoloSkinVPARBText;
const char* szSkinMotionBlurVPARB = szSkinMotionBlurVPARBText;
const char* szBumpyShinySetupVPARB = szBumpyShinySetupVPARBText;
const char* szBumpyShinySkinSetupVPARB = szBumpyShinySkinSetupVPARBText;
const char* cStandardVP = cStandardVPText;
const char* cSkin3BoneVP = cSkin3BoneVPText;
