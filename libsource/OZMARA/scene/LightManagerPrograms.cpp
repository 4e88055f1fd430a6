// The vertex programs' lights: the environment constants they read and the
// light code appended to a lit program. Each light takes five parameters
// counting down from its base b: position, ambient, diffuse, (0, 0, 0, 1)
// and the attenuation terms.
#include <cstdio>

#include "COzmInternal.h"
#include "Camera.h"
#include "LightManager.h"
#include "LightManagerInternal.h"
#include "OzmGLScene.h"
#include "VertexProgram.h"

#include <GL/gl.h>
#include <GL/glext.h>

namespace {

// Slots step down five registers at a time: light 0 uses 87 to 83, light 1 uses 82 to 78. Both
// methods below must count the same way, or a light's code would read another light's values.
constexpr int kFirstLightSlot = 87;
constexpr int kSlotSize = 5;

// Writes only in the ARB mode. Otherwise CommonConstants and ClearSlot, which go through here,
// have no effect.
void Env(int index, float x, float y, float z, float w) {
    if (usearbvertexprograms != 0)
        OzmGlProgramEnvParameter(GL_VERTEX_PROGRAM_ARB, index, x, y, z, w);
}

// The camera's turn and position (92 to 90 and 88), the homogeneous row
// (89) and the unit colour scale (15).
void CommonConstants() {
    const Quaternion q = CurrentCamera->GetOrientation();
    const Vector c = CurrentCamera->GetPosition();
    const float w = q.w, x = q.x, y = q.y, z = q.z;
    const float r[9] = {1 - 2 * (y * y + z * z), 2 * (x * y + w * z),     2 * (x * z - w * y),
                        2 * (x * y - w * z),     1 - 2 * (x * x + z * z), 2 * (y * z + w * x),
                        2 * (x * z + w * y),     2 * (y * z - w * x),     1 - 2 * (x * x + y * y)};
    // Each register holds one row of the rotation with a camera coordinate in w, so a DP4 with a
    // point whose w is 1 turns the point and adds the camera's position in one step.
    Env(92, r[0], r[3], r[6], c.x);
    Env(91, r[1], r[4], r[7], c.y);
    Env(90, r[2], r[5], r[8], c.z);
    Env(89, 0.0f, 0.0f, 0.0f, 1.0f);
    Env(15, 1.0f, 1.0f, 1.0f, 0.0f);
    Env(88, c.x, c.y, c.z, 1.0f);
}

// A slot that lights nothing.
void ClearSlot(int b) {
    Env(b, 0.0f, 0.0f, 0.0f, 0.0f);
    Env(b - 1, 0.0f, 0.0f, 0.0f, 1.0f);
    Env(b - 2, 0.0f, 0.0f, 0.0f, 1.0f);
    Env(b - 3, 0.0f, 0.0f, 0.0f, 1.0f);
    // With all three terms at 1 the divisor is 1 + d + d * d, so the reciprocal taken in the light
    // code stays finite.
    Env(b - 4, 1.0f, 1.0f, 1.0f, 1.0f);
}

// Formats into 512 bytes, so a longer snippet would be cut short. A format with a single %d
// ignores b.
void Append(std::string& text, const char* format, int a, int b = 0) {
    char line[512];
    std::snprintf(line, sizeof line, format, a, b);
    text += line;
}

const char* const kHeadARB =
    "MOV vFinalColour, program.env[89].xxxw;\n"
    "DP4 vReg0.x, vReg10, program.env[92];\n"
    "DP4 vReg0.y, vReg10, program.env[91];\n"
    "DP4 vReg0.z, vReg10, program.env[90];\n"
    "DP4 vReg0.w, vReg10, program.env[89];\n"
    "MOV vReg10, vReg0;\n"
    "DP3 vReg0.x, vNormalWorld, program.env[92];\n"
    "DP3 vReg0.y, vNormalWorld, program.env[91];\n"
    "DP3 vReg0.z, vNormalWorld, program.env[90];\n"
    "MOV vNormalWorld, vReg0;\n";
// DST yields (1, d, d * d), and its DP3 with the slot's attenuation terms is the divisor. LIT puts
// 1 in x and the cosine clamped at 0 in y. After the last MUL, x holds the plain falloff and y the
// falloff times the cosine.
const char* const kLightARB =
    "ADD vReg0, -vReg10, program.env[%d];\n"
    "DP3 vReg0.w, vReg0, vReg0;\n"
    "RSQ vReg1.w, vReg0.w;\n"
    "MUL vReg2, vReg0, vReg1.w;\n"
    "DST vReg3, vReg0.w, vReg1.w;\n"
    "DP3 vReg3.w, vReg3, program.env[%d];\n"
    "RCP vReg3.w, vReg3.w;\n"
    "DP3 vReg0.x, vNormalWorld, vReg2;\n"
    "LIT vReg0, vReg0;\n"
    "MUL vReg0, vReg0, vReg3.w;\n";
// Uses x, the falloff alone, so the ambient part does not depend on the normal.
const char* const kAmbientARB =
    "MUL vReg1, vReg0.x, program.env[%d];\n"
    "MAD vFinalColour.xyzw, vReg1, program.env[95], vFinalColour;\n";
const char* const kDiffuseARB =
    "MUL vReg1, vReg0.y, program.env[%d];\n"
    "MAD vFinalColour.xyzw, vReg1, program.env[94], vFinalColour;\n";
// Runs once after the last light: env[93] is added without any falloff, and the alpha is replaced
// by that of env[94].
const char* const kTailARB =
    "ADD vFinalColour, vFinalColour, program.env[93];\n"
    "MOV vFinalColour.w, program.env[94];\n"
    "MOV result.color, vFinalColour;\n";

const char* const kHeadNV =
    "MOV R9.xyzw, c[89].xxxw;DP4 R0.x, R10, c[92];DP4 R0.y, R10, c[91];DP4 R0.z, R10, c[90];"
    "DP4 R0.w, R10, c[89];MOV R10, R0;DP3 R0.x, R11, c[92];DP3 R0.y, R11, c[91];DP3 R0.z, R11, c[90];"
    "MOV R11, R0;";
const char* const kLightNV =
    "ADD R0, -R10, c[%d];DP3 R0.w, R0, R0;RSQ R1.w, R0.w;MUL R2, R0, R1.w;DST R3, R0.w, R1.w;"
    "DP3 R3.w, R3, c[%d];RCP R3.w, R3.w;DP3 R0.x, R11, R2;LIT R0, R0;MUL R0, R0, R3.w;";
const char* const kAmbientNV = "MUL R1, R0.x, c[%d];MAD R9.xyzw, R1, c[95], R9;";
const char* const kDiffuseNV = "MUL R1, R0.y, c[%d];MAD R9.xyzw, R1, c[94], R9;";
const char* const kTailNV = "ADD R9.xyzw, R9.xyzw, c[93].xyzw;MOV R9.w, c[94].w;MUL o[COL0].xyzw, R9.xyzw, c[15].xxxx;";

}  // namespace

// Fills the slots that a program built for the same count reads: the headlight first when it is
// on, then the chosen list in order, then unlit slots. A smaller count would leave the program's
// later slots with old values.
void LightManager::SetUpVertexProgramLightShaderConstants(int count, int dynamicOnly) {
    if (usearbvertexprograms == 0 || CurrentCamera == nullptr)
        return;
    CommonConstants();
    int b = kFirstLightSlot;
    if (COzmInternal::m_nHeadLightEnabled != 0) {
        --count;
        const Vector c = CurrentCamera->GetPosition();
        Env(87, c.x, c.y, c.z, 0.0f);
        Env(86, headlightambient.x, headlightambient.y, headlightambient.z, 1.0f);
        Env(85, headlightdiffuse.x, headlightdiffuse.y, headlightdiffuse.z, 1.0f);
        Env(84, 0.0f, 0.0f, 0.0f, 1.0f);
        Env(83, 1.0f, 1.0f, 1.0f, 1.0f);
        b -= kSlotSize;
    }
    const List<PartLight*>& lights = dynamicOnly != 0 ? m_pEnabledDynamicLights : m_pSortedLights;
    int written = 0;
    for (int i = 0; i < lights.count && written < count; ++i) {
        PartLight* light = lights[i];
        // A skipped light uses up no slot; the next one in the list takes its place.
        if (m_bBumpLightsOff && LightListHolds(m_pBumpMapLights, light))
            continue;
        const float w = dynamicOnly != 0 ? 1.0f : light->m_fWeight;
        const Vector colour = light->m_vColor * w;
        const Vector& p = light->m_vWorldPosition;
        const float r = light->m_fRadius;
        Env(b, p.x, p.y, p.z, 0.0f);
        if (light->m_bAmbientOnly != 0) {
            Env(b - 1, colour.x, colour.y, colour.z, 1.0f);
            Env(b - 2, 0.0f, 0.0f, 0.0f, 1.0f);
        } else {
            Env(b - 1, 0.0f, 0.0f, 0.0f, 1.0f);
            Env(b - 2, colour.x, colour.y, colour.z, 1.0f);
        }
        Env(b - 3, 0.0f, 0.0f, 0.0f, 1.0f);
        // The divisor becomes 1 + 4.5 * (d / r) squared. With r = 5 the last term is 0.18, so at d
        // = 5 the divisor is 5.5 and about 18% of the light is left.
        Env(b - 4, 1.0f, 0.0f, 9.0f / (2.0f * r * r), 1.0f);
        b -= kSlotSize;
        ++written;
    }
    // The program still runs its code for unused slots, so they are blacked out.
    for (; written < count; ++written, b -= kSlotSize)
        ClearSlot(b);
}

// The head turns position and normal into world space in place, so it must come once and before
// the light blocks. With no lights or no camera the text is left untouched.
void LightManager::SetupVertexProgramLights(std::string& text, int count, int) {
    if (count < 1 || CurrentCamera == nullptr)
        return;
    CommonConstants();
    const bool arb = usearbvertexprograms != 0;
    text += arb ? kHeadARB : kHeadNV;
    for (int k = 0; k < count; ++k) {
        const int b = kFirstLightSlot - kSlotSize * k;
        if (arb)
            ClearSlot(b);
        // For k = 1, b is 82: the block reads the position from 82 and the attenuation from 78,
        // then the ambient from 81 and the diffuse from 80.
        Append(text, arb ? kLightARB : kLightNV, b, b - 4);
        Append(text, arb ? kAmbientARB : kAmbientNV, b - 1);
        Append(text, arb ? kDiffuseARB : kDiffuseNV, b - 2);
    }
    text += arb ? kTailARB : kTailNV;
}
