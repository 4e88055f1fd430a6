#pragma once
// The back end as a fresh process finds it: no bits detected, no cached
// query answers, no pool manager, no injected lists, the user defaults
// unset, the switches at their starting values and no client array set
// (what a case turned on through stand-in GL entries is not left for the
// next: it would draw from memory freed since).
#include <cstdlib>

#include "GLRender.h"
#include "OzmGLExt.h"
#include "OzmGlArrays.h"
#include "OzmSwitches.h"

inline void ResetBackEnd() {
    GLRender::Shutdown(1);
    OzmGlArrays::Reset();
    GLRender::existingextensions = 0;
    GLRender::cm_uiCapabilityMask = 0xFFFFFFFFu;
    GLRender::SetExtensionLists(nullptr);
    GLRender::largest_supported_anisotropy = 16.0f;
    GLRender::cm_nAnisotropy = 1;
    GLRender::cm_bAnisotropyUnbounded = false;
    GLRender::multmatrix = 1;
    OzmResetCapabilityQueries();
    unsetenv("PVX_PREF_VAREnable");
    unsetenv("PVX_PREF_VBODisable");
    enableshadows = 1;
    enablesoftshadows = 1;
    g_nCurrentAnisotropy = 0;
    g_PsiSight = 0;
    g_bDisableVertexBufferObjects = 0;
    g_nUnlockATISoftShadowsForHotFix = 1;
}
