/*
 * Defines the renderer's shared variables with their values at start, and the two tables that turn
 * the renderer's own indices into GL enums. The variables are plain globals with no locking.
 */
#include "OzmGlobals.h"

#include <GL/gl.h>
#include <GL/glext.h>

unsigned g_nScreenWidth = 800;
int g_nReInitializing = 0;
unsigned g_nScreenHeight = 600;
unsigned char g_nBitsPerPixel = 32;
unsigned g_nDesiredFullScreenRefreshRate = 0;
int g_fullScreenDesired = 0;
int g_bAllowWindowedMode = 1;
HWND g_hRenderWnd = nullptr;
float DeltaT = 0.1f;
unsigned char g_allowPsiSpeedEffect = 1;
// Both flags start at 1, so the programs are also built for the first context.
unsigned char gMac_ShadersNeedInit = 1;
unsigned char gMac_GammaShaderNeedsInit = 1;
float g_fGammaExponent = 1.0f;
bool g_bLetterBoxMode = false;
int g_Letterbox_top = 0;
int g_Letterbox_bottom = 0;

// Indexed by OzmEnableIndex, so the order is fixed: entry 11 is GL_DEPTH_TEST, as OZM_DEPTH_TEST
// is 11. Entry 14 is 0 and names no capability; it keeps the later entries in place. Entries 15 to
// 18 are fog parameter names for glFog, not capabilities for glEnable.
unsigned enableTranslationTable[OZM_ENABLE_COUNT] = {GL_BLEND,
                                                     GL_ALPHA_TEST,
                                                     GL_FOG,
                                                     GL_CULL_FACE,
                                                     GL_TEXTURE_2D,
                                                     GL_LIGHTING,
                                                     GL_TEXTURE_GEN_S,
                                                     GL_TEXTURE_GEN_T,
                                                     GL_TEXTURE_GEN_R,
                                                     GL_VERTEX_PROGRAM_ARB,
                                                     GL_STENCIL_TEST,
                                                     GL_DEPTH_TEST,
                                                     GL_TEXTURE_CUBE_MAP,
                                                     GL_NORMALIZE,
                                                     0,
                                                     GL_FOG_START,
                                                     GL_FOG_END,
                                                     GL_FOG_DENSITY,
                                                     GL_FOG_COLOR,
                                                     GL_MULTISAMPLE,
                                                     GL_TEXTURE_3D};

// Indexed by OzmBlendIndex, so entries must keep their places. A missing one at the end would
// silently become 0, which is GL_ZERO.
const unsigned blendTranslationTable[OZM_BLEND_COUNT] = {
    GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,      GL_ZERO, GL_SRC_COLOR,
    GL_DST_COLOR, GL_ONE_MINUS_DST_ALPHA, GL_DST_ALPHA};
