#include "OzmBackEnd.h"

float g_fOzmPauseOverlayColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
int g_bOzmVertexBuffersWriteOnly = 1;

void OzmPostString(char*, int, int, float) {}

void OzmRenderStrings() {}

void OzmPrintString(char*, int, int) {}

int OzmMakeCurrent() {
    return 1;
}

void OzmSetPauseOverlayColor(float red, float green, float blue, float alpha) {
    g_fOzmPauseOverlayColor[0] = red;
    g_fOzmPauseOverlayColor[1] = green;
    g_fOzmPauseOverlayColor[2] = blue;
    g_fOzmPauseOverlayColor[3] = alpha;
}

void OzmDisableVertexBufferObjectsWriteOnly() {
    g_bOzmVertexBuffersWriteOnly = 0;
}

void OzmEnableVertexBufferObjectsWriteOnly() {
    g_bOzmVertexBuffersWriteOnly = 1;
}
