#include "OzmSwitches.h"

unsigned char g_PsiSight = 0;
OzmSwitchState g_cOzmSwitches;

void OzmEnableShadows() {
    g_cOzmSwitches.m_bShadows = 1;
}

void OzmDisableShadows() {
    g_cOzmSwitches.m_bShadows = 0;
}

void OzmEnableSoftShadows() {
    g_cOzmSwitches.m_bSoftShadows = 1;
}

void OzmDisableSoftShadows() {
    g_cOzmSwitches.m_bSoftShadows = 0;
}

void OzmEnableGrass() {
    g_cOzmSwitches.m_bGrass = 1;
}

void OzmDisableGrass() {
    g_cOzmSwitches.m_bGrass = 0;
}

void OzmEnableFrameBufferEffects() {
    g_cOzmSwitches.m_bFrameBufferEffects = 1;
}

void OzmDisableFrameBufferEffects() {
    g_cOzmSwitches.m_bFrameBufferEffects = 0;
}

void OzmSetAnisotropy(int level) {
    g_cOzmSwitches.m_nAnisotropy = level;
}

void OzmSetVSyncState(int on) {
    g_cOzmSwitches.m_nVSync = on != 0 ? 1 : 0;
}

void OzmATIUnlockSoftShadowsForHotFix() {
    g_cOzmSwitches.m_bSoftShadowsUnlocked = 1;
}

int OzmCheckFrameBufferModificationsAvailable() {
    return 0;
}
