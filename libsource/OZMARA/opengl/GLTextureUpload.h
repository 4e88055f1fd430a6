#pragma once
// Helpers shared by the texture uploads of the back end: pixel transfer by
// bytes per texel, level uploads through the GL table, S3TC level sizes and
// the check that a texture record's sizes describe an image that can be
// uploaded.
#include <cstdint>

class COzmTexture;

struct GLPixelTransfer {
    unsigned format;
    int components;
    unsigned type;
};

// The uncompressed 2D transfer (2 bytes per texel: packed 4-4-4-4 RGBA) and
// the plain cube-map transfer (2 bytes: luminance and alpha).
GLPixelTransfer GLPlainTransfer(int bytesPerTexel);
GLPixelTransfer GLCubeTransfer(int bytesPerTexel);

// Bytes of one S3TC level: ceil(w / 4) x ceil(h / 4) blocks of 16 bytes for
// 4 bytes per texel (DXT5), else 8 (DXT1).
uint64_t GLS3TCLevelSize(int width, int height, int bytesPerTexel);

// Level level of target from data, specified anew or (update) replaced in
// place.
void GLUploadLevel(unsigned target, int level, const GLPixelTransfer& transfer, int width, int height,
                   const void* data, bool update);
// Rows of any width are read tightly packed.
void GLUnpackTightly();
void GLTexParameter(unsigned target, unsigned name, int value);

// The OzmBuild2DMipMaps box filter: the level below a side x side level.
// Each byte (or, with 2 bytes per texel, each 4-bit channel) is the sum of
// its four sources shifted right by 2. A new[] buffer.
unsigned char* GLHalveSquare(const unsigned char* level, int side, int bytesPerTexel);

// A texture record's sizes as the uploads read them, refused when they do
// not describe an image (no image, a size below 1, bytes per texel outside
// 1 to 4, no tiles, a tile outside the grid, sizes past 1 GiB, a
// compressed first level that does not fit the dimensions).
struct GLImageShape {
    unsigned char* image;
    int width, height, bpp, depth;
    int numX, numY, tileW, tileH, tiles;
    int mipCount;
    int compressedSize;  // 0 when uncompressed
    unsigned format;     // GL format of a compressed image
};
bool GLReadImageShape(COzmTexture* texture, int tile, GLImageShape& shape);
// Marks the record invalid, so that it draws as the null texture.
void GLRefuseTexture(COzmTexture* texture);
