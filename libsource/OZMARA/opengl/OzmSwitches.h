#pragma once
#include "OzmAntiAliasing.h"  // the anti-aliasing switch
// The renderer's global feature switches, set from the client options. The
// drawing passes that honour them read the state below; until a pass exists
// its switch is only recorded.

// Permission for the speed-blur effect (non-zero allows it).
extern unsigned char g_allowPsiSpeedEffect;
// The Psi Sight effect switch.
extern unsigned char g_PsiSight;

// The switches as last set.
struct OzmSwitchState {
    int m_bShadows = 0;
    int m_bSoftShadows = 0;
    // Soft shadows may be offered (set once by the settings' unlock).
    int m_bSoftShadowsUnlocked = 0;
    int m_bGrass = 0;
    int m_bFrameBufferEffects = 0;
    int m_nAnisotropy = 0;
    int m_nVSync = 0;
};
extern OzmSwitchState g_cOzmSwitches;

void OzmEnableShadows();
void OzmDisableShadows();
void OzmEnableSoftShadows();
void OzmDisableSoftShadows();
void OzmEnableGrass();
void OzmDisableGrass();
void OzmEnableFrameBufferEffects();
void OzmDisableFrameBufferEffects();
void OzmSetAnisotropy(int level);
void OzmSetVSyncState(int on);
void OzmATIUnlockSoftShadowsForHotFix();
// Whether frame-buffer effects can be offered; 0 until the frame-buffer
// pass exists.
int OzmCheckFrameBufferModificationsAvailable();
