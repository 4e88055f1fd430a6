#include "OzmSnapshot.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "Camera.h"
#include "NewCOzmObject.h"
#include "OzmGL.h"
#include "OzmGLAssets.h"
#include "OzmGLBackEnd.h"
#include "OzmImage.h"

namespace {

int s_nSnapshotCounter = 1;
int s_nSaveGameCounter = 1;

// Relative, without a drive, alias or folder-token prefix and without a
// ".." part.
bool IsPlainRelativePath(const char* name) {
    if (name[0] == '\0' || name[0] == '/' || name[0] == '\\' || name[0] == '{' || std::strchr(name, ':') != nullptr)
        return false;
    const char* part = name;
    for (;;) {
        const size_t length = std::strcspn(part, "/\\");
        if (length == 2 && part[0] == '.' && part[1] == '.')
            return false;
        if (part[length] == '\0')
            return true;
        part += length + 1;
    }
}

// The viewport with its width rounded up to a multiple of 4.
bool ReadViewport(int* width, int* height) {
    int viewport[4] = {0, 0, 0, 0};
    if (g_OzmGlBackEnd.GetIntegerv)
        g_OzmGlBackEnd.GetIntegerv(kOzmGlViewport, viewport);
    *width = (viewport[2] + 3) & ~3;
    *height = viewport[3];
    return *width > 0 && *height > 0 && ImageByteSize(*width, *height, 3) != 0;
}

std::vector<unsigned char> ReadFrame(int width, int height) {
    std::vector<unsigned char> pixels(ImageByteSize(width, height, 3), 0);
    if (g_OzmGlAssets.PixelStorei)
        g_OzmGlAssets.PixelStorei(kOzmGlPackAlignment, 1);
    if (g_OzmGlAssets.ReadPixels)
        g_OzmGlAssets.ReadPixels(0, 0, width, height, kOzmGlRGB, kOzmGlUnsignedByte, pixels.data());
    ImageFlipY(pixels.data(), width, height, 3);
    return pixels;
}

}  // namespace

bool OzmSnapshotFileName(const char* name, int* counter, char* out, int size) {
    int written = 0;
    if (name == nullptr || name[0] == '\0' || std::strcmp(name, "NULL") == 0) {
        written = std::snprintf(out, static_cast<size_t>(size), "snap%d.tga", (*counter)++);
    } else {
        if (!IsPlainRelativePath(name))
            return false;
        const size_t length = std::strlen(name);
        const bool hasExtension = length >= 4 && strcasecmp(name + length - 4, ".tga") == 0;
        written = std::snprintf(out, static_cast<size_t>(size), hasExtension ? "%s" : "%s.tga", name);
    }
    return written > 0 && written < size;
}

void OzmSnapshot(char* name) {
    char file[1024];
    int width = 0, height = 0;
    if (!OzmSnapshotFileName(name, &s_nSnapshotCounter, file, sizeof file) || !ReadViewport(&width, &height))
        return;
    std::vector<unsigned char> pixels = ReadFrame(width, height);
    ImageWriteTGA(file, width, height, 3, pixels.data(), true);
}

void OzmSaveGameSnapshot(char* name, int size, bool exact) {
    char file[1024];
    int width = 0, height = 0;
    if (size <= 0 || size > 4096 || !OzmSnapshotFileName(name, &s_nSaveGameCounter, file, sizeof file) ||
        !ReadViewport(&width, &height))
        return;
    const int rows = exact || width <= height ? size : static_cast<int>(static_cast<float>(size) * height / width);
    if (rows <= 0)
        return;
    if (Camera* camera = dynamic_cast<Camera*>(FindGob("camera"))) {
        OzmGlClear(kOzmGlColorBufferBit | kOzmGlDepthBufferBit | kOzmGlStencilBufferBit);
        if (g_OzmGlBackEnd.LoadIdentity)
            g_OzmGlBackEnd.LoadIdentity();
        skippauseplaneforscreenshot = true;
        camera->RenderScene();
        skippauseplaneforscreenshot = false;
    }
    std::vector<unsigned char> frame = ReadFrame(width, height);
    unsigned char* scaled = ImageScale(frame.data(), width, height, 3, size, rows);
    if (scaled == nullptr)
        return;
    if (exact) {
        ImageWriteTGA(file, size, rows, 3, scaled, true);
    } else {
        const int side = size > rows ? size : rows;
        std::vector<unsigned char> square(ImageByteSize(side, side, 3), 127);
        std::memcpy(square.data(), scaled, ImageByteSize(size, rows, 3));
        ImageWriteTGA(file, side, side, 3, square.data(), true);
    }
    delete[] scaled;
}
