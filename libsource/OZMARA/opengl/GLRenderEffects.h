#pragma once
// Tuning values and per-pass switches of the frame-buffer effects and the
// soft shadows (process-wide, read every frame).

// Per-pass switches, 1 on: glow, scan noise, saturation, distortion,
// speed blur.
extern int visualizepass2;
extern int visualizepass3;
extern int visualizepass4;
extern int visualizepass5;
extern int visualizepass6;

// The glow: vertex alpha of each blur pass, kernel centre in texels, the
// glow target drawn back and the one blurred (0 to 5), the size the blur
// offsets are measured in, and the shape of the overbrighten ramps.
extern float multiplier;
extern float pixeloffset;
extern int displaylayer;
extern float basesize;
extern int baselayer;
extern float aquadraticterm;

// The program of kOzmGlowLimitProgram in the current context (0 without).
extern unsigned g_nGlowLimitProgram;
// The glow's sample query in the current context (0 until the glow makes
// it; the effects' shutdown forgets it with the context's other names).
extern unsigned g_nGlowQuery;

// Multiplies every blur weight of the soft shadows.
extern float softshadowdarkeningfactor;

// The effect flag bits the dispatchers take.
const unsigned kOzmEffectGlow = 0x02;
const unsigned kOzmEffectNoise = 0x04;
const unsigned kOzmEffectSaturation = 0x08;
const unsigned kOzmEffectSpeedBlur = 0x10;
const unsigned kOzmEffectDistortion = 0x20;

// The ARB program texts (GLRenderEffectPrograms.cpp).
extern const char* const kOzmOverbrightenProgram;
extern const char* const kOzmPsiDistortionProgram;
extern const char* const kOzmFilmNoiseProgram;
extern const char* const kOzmAccumulationBlurProgram;
extern const char* const kOzmSaturationProgram;
extern const char* const kOzmPerPixelFlareProgram;
extern const char* const kOzmPerPixelFlareQuadProgram;
extern const char* const kOzmGlowLimitProgram;
extern const char* const kOzmDecalProgram;
extern const char* const kOzmDecalRectProgram;
extern const char* const kOzm4DecalProgram;
extern const char* const kOzmDreamDistortProgram;
extern const char* const kOzmHeatDistortionProgram;
extern const char* const kOzmGammaProgram;
extern const char* const kOzmSoftShadowProgram;
