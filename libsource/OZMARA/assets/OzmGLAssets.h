#pragma once
// The GL entry points of materials and snapshots, fetched with the
// renderer's table (OzmGlLoad). Null without a context; the calls below then
// do nothing. Tests may fill the table with recorders. Game thread only.

struct OzmGlAssetsApi {
    void (*DepthMask)(unsigned char flag);
    void (*AlphaFunc)(unsigned function, float reference);
    void (*Materialfv)(unsigned face, unsigned name, const float* values);
    void (*ReadPixels)(int x, int y, int width, int height, unsigned format, unsigned type, void* pixels);
    void (*PixelStorei)(unsigned name, int value);
};

extern OzmGlAssetsApi g_OzmGlAssets;

// Fills the table through getProc; a null getProc empties it.
void OzmGlAssetsLoad(void* (*getProc)(const char* name));

const unsigned kOzmGlGreater = 0x0204;
const unsigned kOzmGlFront = 0x0404;
const unsigned kOzmGlDiffuse = 0x1201;
const unsigned kOzmGlRGB = 0x1907;
const unsigned kOzmGlUnsignedByte = 0x1401;
const unsigned kOzmGlPackAlignment = 0x0D05;
const unsigned kOzmGlViewport = 0x0BA2;
