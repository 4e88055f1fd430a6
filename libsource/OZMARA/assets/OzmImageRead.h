#pragma once
// The raster callbacks through which the texture cache reads every image,
// and the plain file readers they start out with. The resource bridge
// replaces them with readers over the game's resources. An image reader
// returns new[] bytes the caller deletes (unless a release callback takes
// them back) or null; a header reader returns 1 or 0. Names are looked up
// below the working folder only. Game thread only.
#include <cstdio>

extern unsigned char* (*OzmGetRaster)(char* name, int* width, int* height, int* bytesPerPixel);
extern int (*OzmGetRasterHeader)(char* name, int* width, int* height, int* bytesPerPixel);
extern unsigned char* (*OzmGetS3TCImage)(char* name, int* width, int* height, int* bytesPerPixel,
                                         int* firstLevelSize, float* alphaMean);
extern int (*OzmGetS3TCHeader)(char* name, int* width, int* height, int* bytesPerPixel, int* firstLevelSize,
                               float* alphaMean);
extern unsigned char* (*OzmGet16bitImage)(char* name, int* width, int* height, float* alphaMean, int* format);
extern int (*OzmGet16bitImageHeader)(char* name, int* width, int* height, float* alphaMean, int* format);
extern unsigned char* (*OzmGetLayeredRaster)(char* name, int* width, int* height, int* third);
extern unsigned char* (*OzmGetProcessedRaster)(char* name, int* width, int* height, char* bytesPerPixel,
                                               int* compressedSize, int* uncompressedSize, int* txiSize,
                                               float* alphaMean, char* mipCount);
extern int (*OzmGetProcessedRasterHeader)(char* name, int* width, int* height, char* bytesPerPixel,
                                          int* compressedSize, int* uncompressedSize, float* alphaMean,
                                          char* mipCount);
// Null until the bridge installs them; while null the cache deletes images.
extern void (*OzmReleaseRaster)(void* image, int width, int height, int bytesPerPixel, int compressedChainSize,
                                int uncompressedSize, int txiSize, bool processed);
extern void (*OzmReleaseLayeredRaster)(void* image, int width, int height);

// Puts every callback back to its file reader (and the release callbacks to
// null).
void OzmResetRasterCallbacks();

// Uncompressed TGA without id field or colour map: name as given, else
// name.tga. Pixels of more than 2 bytes come out in RGB order.
unsigned char* ImageRead(char* name, int* width, int* height, int* bytesPerPixel);
unsigned char* ImageReadTGA(char* name, int* width, int* height, int* bytesPerPixel);
int ImageReadHeader(char* name, int* width, int* height, int* bytesPerPixel);
// The renderer's compressed container (name as given, else name.dds): a
// 20-byte header, then the S3TC chain down to 1 x 1.
unsigned char* ImageReadS3TC(char* name, int* width, int* height, int* bytesPerPixel, int* firstLevelSize,
                             float* alphaMean);
unsigned char* ImageReadS3TC(FILE* file, int* width, int* height, int* bytesPerPixel, int* firstLevelSize,
                             float* alphaMean);
int ImageReadS3TCHeader(char* name, int* width, int* height, int* bytesPerPixel, int* firstLevelSize,
                        float* alphaMean);
int ImageReadS3TCHeader(FILE* file, int* width, int* height, int* bytesPerPixel, int* firstLevelSize,
                        float* alphaMean);
// The 16-bit format (name as given, else name.4pc): 16-byte header, then
// two bytes a pixel.
unsigned char* ImageRead16bit(char* name, int* width, int* height, float* alphaMean, int* format);
int ImageRead16bitHeader(char* name, int* width, int* height, float* alphaMean, int* format);
// name.plt: 24-byte header, then raw two-byte pixels.
unsigned char* ImageReadPLT(char* name, int* width, int* height, int* third);
// TPC images come only through the resource bridge: null and 0.
unsigned char* ImageReadProcessed(char* name, int* width, int* height, char* bytesPerPixel, int* compressedSize,
                                  int* uncompressedSize, int* txiSize, float* alphaMean, char* mipCount);
int ImageReadProcessedHeader(char* name, int* width, int* height, char* bytesPerPixel, int* compressedSize,
                             int* uncompressedSize, float* alphaMean, char* mipCount);

