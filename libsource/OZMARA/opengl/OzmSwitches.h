#pragma once
#include "OzmAntiAliasing.h"  // the anti-aliasing switch
#include "Vector.h"
// The renderer's switches, set by the client options, the options screens
// and the game's effects. Ints with 1 meaning on; they keep their values
// across device restarts.

extern int enableshadows;
extern int enablesoftshadows;
extern int enablegrass;
// Master switch of the frame-buffer effects.
extern int doframebuffer;
// Permission for the speed-blur effect (player option, non-zero allows it).
extern unsigned char g_allowPsiSpeedEffect;
// The Psi Sight look of the scene.
extern unsigned char g_PsiSight;
// The game asked for speed blur.
extern unsigned char g_gameWantsSpeedBlur;
// The last anisotropy accepted (0 before any).
extern int g_nCurrentAnisotropy;
extern unsigned char g_bDisableVertexBufferObjects;
// Buffers may be mapped write-only.
extern bool g_bVertexBufferObjectsWriteOnly;
// Soft shadows may be offered on the fragment-shader path.
extern int g_nUnlockATISoftShadowsForHotFix;
// The pause overlay colour, red in the lowest byte.
extern unsigned g_rgbaPauseOverlayColor;

void OzmEnableShadows();
// Also turns soft shadows off.
void OzmDisableShadows();
// Also turns shadows on.
void OzmEnableSoftShadows();
void OzmDisableSoftShadows();
void OzmEnableGrass();
void OzmDisableGrass();
void OzmEnableFrameBufferEffects();
void OzmDisableFrameBufferEffects();
int OzmQueryMaximumAnisotropy();
// Accepts n up to the supported maximum and answers it; otherwise changes
// nothing and answers the last accepted value. A renderer whose anisotropic
// filtering knows no limit (GLRender::cm_bAnisotropyUnbounded) filters the
// textures without it whatever n is accepted.
int OzmSetAnisotropy(int n);
// Only with swap control.
void OzmSetVSyncState(bool on);
void OzmSetPauseOverlayColor(float red, float green, float blue, float alpha);
bool OzmIsSpeedBlurEnabled();
// Records the wish; the blur runs only when the player allows it.
void OzmEnableSpeedBlur();
void OzmDisableSpeedBlur();
void OzmEnableSaturation();
void OzmDisableSaturation();
void OzmEnableScanNoise();
void OzmDisableScanNoise();
void OzmEnableClairvoyance(bool letterbox);
void OzmDisableClairvoyance();
// Stays off where the frame-buffer effects cannot run.
void OzmEnablePsiSight();
void OzmDisablePsiSight();
int OzmEnablePsiFury(short level);
void OzmSetSaturationParams(Vector multiplier, float saturation);
void OzmSetSpeedBlurRatio(float ratio);
void OzmDisableVertexBufferObjects();
void OzmDisableVertexBufferObjectsWriteOnly();
void OzmEnableVertexBufferObjectsWriteOnly();
// Allows soft shadows and turns them off until the options turn them on.
void OzmATIUnlockSoftShadowsForHotFix();
void OzmSetClearColor(float red, float green, float blue, float alpha);
void OzmGetClearColor(float* rgba);
// A debug square of four corners (twelve floats) in colour, drawn every
// frame until removed; its pool handle (0xFFFFFFFF when none was made).
unsigned OzmAddDrawableSquare(float* corners, unsigned long colour, const char* file, int line);
// -1 for the invalid handle, else 0.
int OzmRemoveDrawableSquare(unsigned long handle);

// Capability answers the switches use (OzmGLExt.h has them all).
int OzmCheckFrameBufferModificationsAvailable();
