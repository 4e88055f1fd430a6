/*
 * Reads TGA, S3TC, 16-bit and layered pictures from data files, and holds the replaceable function
 * pointers through which they are requested. A file reader opens its file through OpenImage, lets
 * FileCloser close it on every return path, unpacks a fixed-size header and then loads the pixels.
 * Byte counts come from ImageByteSize or ImageGetS3TCSize and are compared with what is left in
 * the file before allocation, so a damaged header ends in null and not in a huge buffer. Sizes may
 * already be filled in when the pixels are then refused, so callers must go by the return value.
 */
#include "OzmImageRead.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "OzmImage.h"
#include "OzmResource.h"

unsigned char* (*OzmGetRaster)(char*, int*, int*, int*) = ImageRead;
int (*OzmGetRasterHeader)(char*, int*, int*, int*) = ImageReadHeader;
// ImageReadS3TC is overloaded; the type of the pointer selects the version that takes a name.
unsigned char* (*OzmGetS3TCImage)(char*, int*, int*, int*, int*, float*) = ImageReadS3TC;
int (*OzmGetS3TCHeader)(char*, int*, int*, int*, int*, float*) = ImageReadS3TCHeader;
unsigned char* (*OzmGet16bitImage)(char*, int*, int*, float*, int*) = ImageRead16bit;
int (*OzmGet16bitImageHeader)(char*, int*, int*, float*, int*) = ImageRead16bitHeader;
unsigned char* (*OzmGetLayeredRaster)(char*, int*, int*, int*) = ImageReadPLT;
unsigned char* (*OzmGetProcessedRaster)(char*, int*, int*, char*, int*, int*, int*, float*,
                                        char*) = ImageReadProcessed;
int (*OzmGetProcessedRasterHeader)(char*, int*, int*, char*, int*, int*, float*, char*) = ImageReadProcessedHeader;
void (*OzmReleaseRaster)(void*, int, int, int, int, int, int, bool) = nullptr;
void (*OzmReleaseLayeredRaster)(void*, int, int) = nullptr;

// Repeats the starting values above, so a new callback needs a line in both places or it would
// keep its replacement after a reset.
void OzmResetRasterCallbacks() {
    OzmGetRaster = ImageRead;
    OzmGetRasterHeader = ImageReadHeader;
    OzmGetS3TCImage = ImageReadS3TC;
    OzmGetS3TCHeader = ImageReadS3TCHeader;
    OzmGet16bitImage = ImageRead16bit;
    OzmGet16bitImageHeader = ImageRead16bitHeader;
    OzmGetLayeredRaster = ImageReadPLT;
    OzmGetProcessedRaster = ImageReadProcessed;
    OzmGetProcessedRasterHeader = ImageReadProcessedHeader;
    OzmReleaseRaster = nullptr;
    OzmReleaseLayeredRaster = nullptr;
}

namespace {

// Closes the file when it goes out of scope.
struct FileCloser {
    // Owned by this object and may be null. A copy would close the same file twice.
    FILE* file;
    ~FileCloser() {
        if (file != nullptr)
            std::fclose(file);
    }
};

// The name as given, else the name with the extension appended.
FILE* OpenImage(const char* name, const char* extension, bool asGiven) {
    if (name == nullptr || name[0] == '\0')
        return nullptr;
    // For "wood" with ".tga" this tries "wood" first and then "wood.tga". Without asGiven only the
    // second name is tried.
    if (asGiven)
        if (FILE* file = OzmOpenDataFile(name))
            return file;
    return OzmOpenDataFile((std::string(name) + extension).c_str());
}

bool ReadBytes(FILE* file, void* to, size_t count) {
    return std::fread(to, 1, count, file) == count;
}

// Reads count bytes into a new buffer when the file still holds them.
unsigned char* ReadBlock(FILE* file, size_t count) {
    // A negative count is tested before the cast, which would turn it into a huge number. A count
    // of 0 is refused as well, so callers can pass the result of ImageByteSize straight in.
    const long left = OzmFileBytesLeft(file);
    if (count == 0 || left < 0 || static_cast<unsigned long>(left) < count)
        return nullptr;
    unsigned char* block = new unsigned char[count];
    // The length check does not rule out a read error, so the block is freed here before giving
    // up.
    if (!ReadBytes(file, block, count)) {
        delete[] block;
        return nullptr;
    }
    return block;
}

int32_t Get32(const unsigned char* p) {
    // Low byte first on any machine: 00 01 00 00 gives 256. The bytes are widened to unsigned
    // because shifting a value of 128 or more by 24 would overflow an int.
    uint32_t v = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                 static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
    return static_cast<int32_t>(v);
}

float GetFloat(const unsigned char* p) {
    float f = 0.0f;
    // Copied and not read through a float pointer, since p need not be aligned for a float.
    std::memcpy(&f, p, sizeof f);
    return f;
}

// Leaves the three outputs alone when the header is cut short. Sides are stored low byte first and
// the depth in bits, so 24 becomes 3 bytes a pixel.
int ReadTGAHeader(FILE* file, int* width, int* height, int* bytesPerPixel) {
    unsigned char header[18];
    if (!ReadBytes(file, header, sizeof header))
        return 0;
    *width = header[12] | header[13] << 8;
    *height = header[14] | header[15] << 8;
    *bytesPerPixel = header[16] / 8;
    return 1;
}

// Size of one S3TC level of the container.
int64_t LevelSize(unsigned w, unsigned h, int bytesPerPixel) {
    return static_cast<int64_t>((w != 0 ? w + 3 : 4) / 4) * (bytesPerPixel == 4 ? 16 : 8) *
           ((h != 0 ? h + 3 : 4) / 4);
}

}  // namespace

unsigned char* ImageRead(char* name, int* width, int* height, int* bytesPerPixel) {
    return ImageReadTGA(name, width, height, bytesPerPixel);
}

unsigned char* ImageReadTGA(char* name, int* width, int* height, int* bytesPerPixel) {
    FileCloser in{OpenImage(name, ".tga", true)};
    if (in.file == nullptr || ReadTGAHeader(in.file, width, height, bytesPerPixel) == 0)
        return nullptr;
    const size_t bytes = ImageByteSize(*width, *height, *bytesPerPixel);
    if (*bytesPerPixel > 4 || bytes == 0)
        return nullptr;
    unsigned char* image = ReadBlock(in.file, bytes);
    // The file holds blue first; swapping bytes 0 and 2 gives RGB. bytes is a multiple of the
    // pixel size, so p + 2 stays inside the block.
    if (image != nullptr && *bytesPerPixel > 2)
        for (size_t p = 0; p < bytes; p += static_cast<size_t>(*bytesPerPixel))
            std::swap(image[p], image[p + 2]);
    return image;
}

// Reports what the header says without checking it; ImageReadTGA may still refuse the same file.
int ImageReadHeader(char* name, int* width, int* height, int* bytesPerPixel) {
    *width = *height = *bytesPerPixel = 0;
    FileCloser in{OpenImage(name, ".tga", true)};
    return in.file != nullptr ? ReadTGAHeader(in.file, width, height, bytesPerPixel) : 0;
}

unsigned char* ImageReadS3TC(char* name, int* width, int* height, int* bytesPerPixel, int* firstLevelSize,
                             float* alphaMean) {
    FileCloser in{OpenImage(name, ".dds", true)};
    if (in.file == nullptr)
        return nullptr;
    // The file stays open until the other overload has returned, and is then closed by in.
    return ImageReadS3TC(in.file, width, height, bytesPerPixel, firstLevelSize, alphaMean);
}

unsigned char* ImageReadS3TC(FILE* file, int* width, int* height, int* bytesPerPixel, int* firstLevelSize,
                             float* alphaMean) {
    if (ImageReadS3TCHeader(file, width, height, bytesPerPixel, firstLevelSize, alphaMean) == 0)
        return nullptr;
    // A chain that cannot be sized, or a first level larger than the level
    // its size calls for, is refused.
    const int total = ImageGetS3TCSize(*width, *height, *bytesPerPixel);
    if ((*bytesPerPixel != 3 && *bytesPerPixel != 4) || total <= 0 || *firstLevelSize < 0 ||
        *firstLevelSize > LevelSize(static_cast<unsigned>(*width), static_cast<unsigned>(*height), *bytesPerPixel))
        return nullptr;
    // The first level counts with the size from the header, the smaller ones with their computed
    // size. For 8 x 8 at 3 bytes a pixel and a first level of 32 this gives 32 + 8 + 8 + 8 = 56.
    int64_t needed = *firstLevelSize;
    unsigned w = static_cast<unsigned>(*width), h = static_cast<unsigned>(*height);
    if (((w | h) >> 1) != 0) {
        // Ends once both sides are below 2, the same stop as in ImageGetS3TCSize; a different one
        // would make needed and total disagree.
        while (w >= 2 || h >= 2) {
            w >>= 1;
            h >>= 1;
            needed += LevelSize(w, h, *bytesPerPixel);
        }
    }
    const long left = OzmFileBytesLeft(file);
    if (left < 0 || needed > left || needed > total)
        return nullptr;
    // The buffer has the full chain size even when the header gives a shorter first level. The
    // bytes beyond needed then stay zero.
    unsigned char* image = new unsigned char[static_cast<size_t>(total)];
    std::memset(image, 0, static_cast<size_t>(total));
    if (!ReadBytes(file, image, static_cast<size_t>(needed))) {
        delete[] image;
        return nullptr;
    }
    return image;
}

int ImageReadS3TCHeader(char* name, int* width, int* height, int* bytesPerPixel, int* firstLevelSize,
                        float* alphaMean) {
    *width = *height = *bytesPerPixel = *firstLevelSize = 0;
    FileCloser in{OpenImage(name, ".dds", true)};
    if (in.file == nullptr)
        return 0;
    return ImageReadS3TCHeader(in.file, width, height, bytesPerPixel, firstLevelSize, alphaMean);
}

// Leaves the file just behind the 20 header bytes, where the reader goes on with the first level.
// The outputs are reset first, so after a short read the sizes are 0 and the alpha mean is -1.
int ImageReadS3TCHeader(FILE* file, int* width, int* height, int* bytesPerPixel, int* firstLevelSize,
                        float* alphaMean) {
    *width = *height = *bytesPerPixel = *firstLevelSize = 0;
    *alphaMean = -1.0f;
    unsigned char header[20];
    if (file == nullptr || !ReadBytes(file, header, sizeof header))
        return 0;
    *width = Get32(header);
    *height = Get32(header + 4);
    *bytesPerPixel = Get32(header + 8);
    *firstLevelSize = Get32(header + 12);
    *alphaMean = GetFloat(header + 16);
    return 1;
}

unsigned char* ImageRead16bit(char* name, int* width, int* height, float* alphaMean, int* format) {
    FileCloser in{OpenImage(name, ".4pc", true)};
    unsigned char header[16];
    if (in.file == nullptr || !ReadBytes(in.file, header, sizeof header))
        return nullptr;
    *width = Get32(header);
    *height = Get32(header + 4);
    *alphaMean = GetFloat(header + 8);
    *format = Get32(header + 12);
    // Sides that ImageByteSize refuses arrive here as a count of 0 and end in null.
    return ReadBlock(in.file, ImageByteSize(*width, *height, 2));
}

// Unpacks the same 16 bytes as ImageRead16bit; a change to the layout has to be made in both.
int ImageRead16bitHeader(char* name, int* width, int* height, float* alphaMean, int* format) {
    FileCloser in{OpenImage(name, ".4pc", true)};
    unsigned char header[16];
    if (in.file == nullptr || !ReadBytes(in.file, header, sizeof header))
        return 0;
    *width = Get32(header);
    *height = Get32(header + 4);
    *alphaMean = GetFloat(header + 8);
    *format = Get32(header + 12);
    return 1;
}

// The extension is always appended, so name must come without it. Of the 24 header bytes only
// those at 8, 16 and 20 are used.
unsigned char* ImageReadPLT(char* name, int* width, int* height, int* third) {
    FileCloser in{OpenImage(name, ".plt", false)};
    unsigned char header[24];
    if (in.file == nullptr || !ReadBytes(in.file, header, sizeof header))
        return nullptr;
    *third = Get32(header + 8);
    *width = Get32(header + 16);
    *height = Get32(header + 20);
    return ReadBlock(in.file, ImageByteSize(*width, *height, 2));
}

// Keeps the callback callable before a replacement is installed; the outputs are not touched.
unsigned char* ImageReadProcessed(char*, int*, int*, char*, int*, int*, int*, float*, char*) {
    return nullptr;
}

int ImageReadProcessedHeader(char*, int*, int*, char*, int*, int*, float*, char*) {
    return 0;
}
