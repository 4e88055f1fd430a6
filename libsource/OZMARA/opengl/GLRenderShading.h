#pragma once
// The per-pixel shading of the render paths: the ARB fragment programs in
// the order they are built, and the flags the set-ups share. Game thread
// only.

// GL program names, 0 until built.
extern unsigned lightmapFragmentShaderID;
extern unsigned envmapFogFragmentShaderID;
extern unsigned envmapFogCubeFragmentShaderID;
extern unsigned envmapFragmentShaderID;
extern unsigned envmapCubeFragmentShaderID;
extern unsigned bumpmapFragmentShaderID;
extern unsigned normalmapFragmentShaderID;
extern unsigned envmapLightmapFragmentShaderID;
extern unsigned envmapLightmapCubeFragmentShaderID;
extern unsigned bumpyshinyFragmentShaderID;
extern unsigned fogFragmentShaderID;
extern unsigned standardFogFragmentShaderID;
extern unsigned FGlowFragmentShaderID;
extern unsigned FGlowEMFragmentShaderID;
extern unsigned FGlowBumpyShinyFragmentShaderID;
extern unsigned DesatFragmentShaderID;
extern unsigned DesatLMFragmentShaderID;
extern unsigned DesatEMFragmentShaderID;
extern unsigned DesatEMLMFragmentShaderID;
extern unsigned DesatNoiseSubLMFragmentShaderID;
extern unsigned DesatNoiseSubEMLMFragmentShaderID;
extern unsigned HoloFragmentShaderID;
extern unsigned HoloDesatFragmentShaderID;
extern unsigned IllumFragmentShaderID;
extern unsigned IllumEnvFragmentShaderID;
extern unsigned NoiseSubtractFragmentShaderID;
extern unsigned NoiseLMSubtractFragmentShaderID;
extern unsigned NoiseLMAddFragmentShaderID;
extern unsigned NoiseEMLMSubtractFragmentShaderID;
extern unsigned NoiseEMLMAddFragmentShaderID;
extern unsigned IllumDesatFragmentShaderID;

struct FragmentProgramEntry {
    const char* name;
    const char* text;
    unsigned* id;
};
constexpr int kFragmentProgramCount = 31;
extern const FragmentProgramEntry kFragmentPrograms[kFragmentProgramCount];

// Builds every program of the catalogue (load errors are read and dropped).
void sInitializeARBFragmentShaders();

// 1 while an environment map with coordinate generation, respectively
// texture stage 1, is in use; the set-ups raise them, the clean-ups lower
// them.
extern int envmapon;
extern int tex1on;
