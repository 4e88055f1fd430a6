#pragma once
// The GL entry points of the debug bitmap font: display lists and bitmaps.
// Fetched with the renderer's table (OzmGlLoad); null without a context,
// and the font then is not built. Tests may fill the table with recorders.
// Game thread only.

struct OzmGlDebugApi {
    unsigned (*GenLists)(int range);
    void (*DeleteLists)(unsigned list, int range);
    void (*NewList)(unsigned list, unsigned mode);
    void (*EndList)();
    void (*Bitmap)(int width, int height, float xOrigin, float yOrigin, float xMove, float yMove,
                   const unsigned char* bitmap);
};

extern OzmGlDebugApi g_OzmGlDebug;

// Fills the table through getProc; a null getProc empties it.
void OzmGlDebugLoad(void* (*getProc)(const char* name));
