/*
 * Records the requested sample count and the one it replaces.
 */
#include "OzmAntiAliasing.h"

int g_nAliasingMode = 0;
int g_nOldAliasingMode = -1;

int OzmSetAntiAliasingMode(int samples) {
    g_nOldAliasingMode = g_nAliasingMode;
    g_nAliasingMode = samples;
    return 1;
}
