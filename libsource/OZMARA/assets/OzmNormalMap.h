#pragma once
// Normal maps from height fields, for bump-mapped textures the GL back end
// uploads. Buffers are new[] arrays; the caller deletes what it is given.

// One normal-map texel as stored: byte 0 the up component, then y, x and
// the weight (alpha).
struct Normal {
    unsigned char b[4];
};

// Uploads the height field as a normal map with its chain (through
// GLRender::ConvertHeightFieldAndLoadNormalMapTexture). A side that is not
// a power of two is taken only when it is one more than one, and is then
// reduced to it; width and height are written back. 0 when a side is
// refused (nothing uploaded), else 1.
int BuildTextureNormalMap(unsigned char* heights, float scale, int& width, int& height, int ignored, int sub,
                          bool isNormalMap);
// width x height RGBA normals from one-byte heights in rows of stride bytes
// (rows of them), wrapping at the right and bottom; null for bad sizes.
unsigned char* convertHeightFieldToNormalMap(unsigned char* heights, int width, int height, int stride, int rows,
                                             float scale);
// The square map halved to newWidth x newHeight, weighted by alpha; frees
// map. Null for bad sizes (map is freed all the same).
unsigned char* downSampleNormalMap(Normal* map, int width, int height, int newWidth, int newHeight);
