#pragma once
// Renderer-wide state that the application shell reads and writes.
#include "PVXWinTypes.h"

// The configured display mode.
extern unsigned g_nScreenWidth;
extern unsigned g_nScreenHeight;
extern unsigned char g_nBitsPerPixel;
extern unsigned g_nDesiredFullScreenRefreshRate;
// The client's wish for full screen at its next display-mode switch, and
// whether a window may be used at all.
extern int g_fullScreenDesired;
extern int g_bAllowWindowedMode;
// A requested re-initialisation of the renderer, acted on by the frame loop:
// 0 none, 1 into a window, 2 into full screen.
extern int g_nReInitializing;

// Written by the client for the renderer: the frame's time step in seconds
// (0.1 at start), stored before the scene is animated; and the player's
// option allowing the speed-blur effect (1 by default).
extern float DeltaT;
extern unsigned char g_allowPsiSpeedEffect;

// The conversation letterbox, written by the in-game screens: on while a
// conversation shows its bars, and the inner edges of the top and bottom
// bars in window pixels. The dream and fury effects keep to the picture
// between them.
extern bool g_bLetterBoxMode;
extern int g_Letterbox_top;
extern int g_Letterbox_bottom;

// The render window. The shell creates it; the device destroys it when it
// shuts down.
extern HWND g_hRenderWnd;

// 1 after the device made a new GL context: the swap's helper programs must
// be built again for it.
extern unsigned char gMac_ShadersNeedInit;
// 1 after the device made a new GL context: the gamma-correction program
// must be built again for it.
extern unsigned char gMac_GammaShaderNeedsInit;
// Exponent of the gamma-correction pass.
extern float g_fGammaExponent;

// The renderer's capability indices and blend-factor indices as GL enums.
enum OzmEnableIndex {
    OZM_BLEND = 0,
    OZM_ALPHA_TEST = 1,
    OZM_FOG = 2,
    OZM_CULL_FACE = 3,
    OZM_TEXTURE_2D = 4,
    OZM_LIGHTING = 5,
    OZM_VERTEX_PROGRAM = 9,
    OZM_STENCIL_TEST = 10,
    OZM_DEPTH_TEST = 11,
    OZM_MULTISAMPLE = 19,
    OZM_ENABLE_COUNT = 21
};
enum OzmBlendIndex { OZM_SRC_ALPHA = 0, OZM_ONE_MINUS_SRC_ALPHA = 1, OZM_BLEND_COUNT = 8 };
extern unsigned enableTranslationTable[OZM_ENABLE_COUNT];
extern const unsigned blendTranslationTable[OZM_BLEND_COUNT];
