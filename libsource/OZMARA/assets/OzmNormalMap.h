#pragma once
// Normal maps from height maps: the GL back end builds one when it uploads
// a bump-map texture and bump mapping is available. Game thread only.

// One texel of a normal map: bytes 0 to 3 (byte 0 the up component, byte 3
// the weight); uploaded as BGRA.
struct Normal {
    unsigned char c[4];
};

// Accepts a power-of-two size, or one more than a power of two (taken as
// that power); width and height are written back. 0 when refused, else the
// uploader converts and uploads and the result is 1.
int BuildTextureNormalMap(unsigned char* heights, float scale, int& width, int& height, int ignored, int sub,
                          bool isNormalMap);
// The back end's converter and uploader of a height map; BuildTextureNormalMap
// calls it with the accepted and the original sizes. Until the back end
// installs one, nothing is uploaded.
using OzmNormalMapUploader = void (*)(unsigned char* heights, int width, int height, int oldWidth, int oldHeight,
                                      float scale, int sub, bool isNormalMap);
extern OzmNormalMapUploader g_pOzmNormalMapUploader;

// A new width x height RGBA buffer (new[]) from one byte per height sample
// in rows of stride bytes (rows rows), wrapping at the edges; null for sizes
// that do not fit.
unsigned char* convertHeightFieldToNormalMap(unsigned char* heights, int width, int height, int stride, int rows,
                                             float scale);
// Halves a square map into a new buffer (new[]) of newWidth x newHeight,
// freeing map (delete[]); null when the sizes do not fit together.
Normal* downSampleNormalMap(Normal* map, int width, int height, int newWidth, int newHeight);
