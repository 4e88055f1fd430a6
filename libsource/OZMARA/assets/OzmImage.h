#pragma once
#include <string>
// Free functions on raw pixel buffers: width x height pixels of 1 to 4 bytes,
// rows one after another without padding. Functions that make a new image
// return a buffer from new[] that the caller deletes (null when refused);
// the others work in place. Sizes that are negative, or whose byte count
// would not fit in memory arithmetic, are refused.
#include <cstddef>

#include "Vector.h"

// Byte size of width x height x bytesPerPixel, or 0 when a factor is
// negative or zero or the product passes 1 GiB.
size_t ImageByteSize(int width, int height, int bytesPerPixel);

// Area average (box filter) to newWidth x newHeight; null when the new size
// is empty or either size is refused.
unsigned char* ImageScale(unsigned char* image, int width, int height, int bytesPerPixel, int newWidth,
                          int newHeight);
// Reverses the row order in place.
void ImageFlipY(unsigned char* image, int width, int height, int bytesPerPixel);
// A copy turned by quarterTurns (taken modulo 4); rows of the result are
// width pixels long, so only square images keep their content.
unsigned char* ImageQuarterRotated(unsigned char* image, int width, int height, int bytesPerPixel,
                                   int quarterTurns);
// The rectangle at (x, y); null when it does not lie inside the image.
unsigned char* ImageGetSubImage(unsigned char* image, int imageWidth, int imageHeight, int bytesPerPixel, int x,
                                int y, int width, int height);
// Every byte v becomes 255 x (v / 255)^(1 / gamma); gamma 1 (or not above 0)
// changes nothing.
void ImageGammaCorrect(int width, int height, int bytesPerPixel, unsigned char* image, float gamma);
// Layer image (colour index, layer) to RGBA through the palette rows the
// scheme names. Null when there is no palette, more than 15 scheme entries,
// a scheme entry outside the palette, or a pixel whose layer has no entry.
unsigned char* ImageDecode(unsigned char* layers, int width, int height, unsigned char* palette, int paletteRows,
                           int* scheme, int schemeCount);
// Mean alpha in 0..1; 1 for fewer than 4 bytes per pixel or no pixels.
float ImageGetAlphaMean(unsigned char* image, int width, int height, int bytesPerPixel);
// Blends every RGBA pixel over colour by its alpha and makes it opaque.
void ImageFillAlpha(unsigned char* image, int width, int height, int bytesPerPixel, const Vector& colour);
// Bytes of a whole S3TC mip chain (8-byte blocks, 16 for 4 bytes per pixel).
int ImageGetS3TCSize(int width, int height, int bytesPerPixel);

// Wrapping blurs: the 3 x 3 kernel on every channel; the cross kernel on a
// third of the rows (part 0, 1 or 2) added into out; the shifted cross on one
// byte per pixel in place.
void ImageLowpassBlur(unsigned char* image, int width, int height, int bytesPerPixel);
void ImageLowpassLowQualityBlur(unsigned char* out, unsigned char* in, int width, int height, int part);
void ImageLowpassLowQualityBlur2(unsigned char* image, int width, int height);
// Bilinear sample of a one-byte image, wrapping at the right and bottom.
unsigned char ImageInterpolate(unsigned char* image, float x, float y, int width, int height);

// Perlin noise building blocks over the shared random generator.
unsigned char* ImageBuildPerlin(int size, float amplitude);
unsigned char* ImageBuildParameterPerlin(int size, float amplitude, int range, int offset);
unsigned char ImageGetPerlinPixel(unsigned char** octaves, int x, int y, int size, int count, int scale);

// An uncompressed TGA (BGR order, rows reversed when flip is set). The path
// goes below the application-support folder unless it starts with a folder
// token or cloud saves are in use. Nothing is written when it cannot open.
// The game path ImageWriteTGA writes a name to: below the application's
// own folder unless the name starts with a folder token or cloud saves keep
// the files in the working folder.
std::string ImageTGAPath(const char* path);
void ImageWriteTGA(char* path, int width, int height, int bytesPerPixel, unsigned char* image, bool flip);
// The same picture written to exactly the path given (folder tokens are
// translated, nothing is prefixed); true when the whole file was written.
bool ImageWriteTGAFile(const char* path, int width, int height, int bytesPerPixel, const unsigned char* image,
                       bool flip);
