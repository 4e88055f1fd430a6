#include "OzmBackEnd.h"

#include <cstdio>

float g_fOzmPauseOverlayColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
int g_bOzmVertexBuffersWriteOnly = 1;

void OzmPostString(char*, int, int, float) {}

void OzmRenderStrings() {}

void OzmPrintString(char*, int, int) {}

char* untrace(char*) {
    static char text[48];
    std::snprintf(text, sizeof(text), "deleted %d trace commands", 0);
    return text;
}

void OzmStringsFree() {}

void OzmFreeFont() {}

void OzmDeleteAllFonts() {}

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
