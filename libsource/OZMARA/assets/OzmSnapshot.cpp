/*
 * Reads the GL frame buffer back and writes it as a TGA file, either as it stands or as a scaled
 * save picture for which the scene is drawn again. The public writers settle the file name first
 * through OzmSnapshotFileName and touch GL only once it is accepted. ReadViewport and ReadFrame
 * serve both kinds, while RenderSaveGamePicture adds the redraw, the scaling and the grey square.
 * The reads come from the current GL context.
 */
#include "OzmSnapshot.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Camera.h"
#include "NewCOzmObject.h"
#include "OzmGL.h"
#include "OzmGLAssets.h"
#include "OzmGLBackEnd.h"
#include "OzmImage.h"
#include "OzmStillFrame.h"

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
        // Only a part of exactly two dots is refused; "..x" is an ordinary name.
        if (length == 2 && part[0] == '.' && part[1] == '.')
            return false;
        if (part[length] == '\0')
            return true;
        part += length + 1;
    }
}

// The viewport with its width rounded up to a multiple of 4.
bool ReadViewport(int* width, int* height) {
    // Stays all zero when GetIntegerv is not loaded, which makes the function return false. A
    // viewport 1022 wide is read as (1022 + 3) & ~3 = 1024.
    int viewport[4] = {0, 0, 0, 0};
    if (g_OzmGlBackEnd.GetIntegerv)
        g_OzmGlBackEnd.GetIntegerv(kOzmGlViewport, viewport);
    *width = (viewport[2] + 3) & ~3;
    *height = viewport[3];
    return *width > 0 && *height > 0 && ImageByteSize(*width, *height, 3) != 0;
}

std::vector<unsigned char> ReadFrame(int width, int height) {
    std::vector<unsigned char> pixels(ImageByteSize(width, height, 3), 0);
    // GL pads each row to the pack alignment; 1 keeps rows at exactly width * 3 bytes, the size
    // the vector was made for.
    if (g_OzmGlAssets.PixelStorei)
        g_OzmGlAssets.PixelStorei(kOzmGlPackAlignment, 1);
    if (g_OzmGlAssets.ReadPixels)
        g_OzmGlAssets.ReadPixels(0, 0, width, height, kOzmGlRGB, kOzmGlUnsignedByte, pixels.data());
    // GL delivers the bottom row first; the flip puts the top row first for the scaling and
    // writing that follow.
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
    // snprintf returns the length it wanted to write, so a name that would have been cut is
    // refused instead of naming another file.
    return written > 0 && written < size;
}

void OzmSnapshot(char* name) {
    char file[1024];
    int width = 0, height = 0;
    // The name is settled before the viewport is read, so an unnamed snapshot uses up its number
    // even when there is no frame.
    if (!OzmSnapshotFileName(name, &s_nSnapshotCounter, file, sizeof file) || !ReadViewport(&width, &height))
        return;
    std::vector<unsigned char> pixels = ReadFrame(width, height);
    ImageWriteTGA(file, width, height, 3, pixels.data(), true);
}

namespace {

// Draws the scene without the pause overlay and scales it for a save
// picture; false when there is no frame to read.
bool RenderSaveGamePicture(int size, bool exact, COzmCamera* through, std::vector<unsigned char>* out,
                           int* outWidth, int* outHeight) {
    int width = 0, height = 0;
    if (size <= 0 || size > 4096 || !ReadViewport(&width, &height))
        return false;
    // With size 256, a 1024 x 768 viewport gives 256 * 768 / 1024 = 192 rows. A viewport no wider
    // than it is high is scaled to the full square even when exact is false.
    const int rows = exact || width <= height ? size : static_cast<int>(static_cast<float>(size) * height / width);
    if (rows <= 0)
        return false;
    // A camera that is not a Camera gives null here and falls back to the scene object, like no
    // camera at all. If that fails too, the frame buffer is read as it stands.
    Camera* camera = through != nullptr ? dynamic_cast<Camera*>(through) : nullptr;
    if (camera == nullptr)
        camera = dynamic_cast<Camera*>(FindGob("camera"));
    if (camera != nullptr) {
        // A still frame's probe would hold the drawing back and leave the
        // window's last picture (the screen over the area) to be read.
        OzmStillFrame::DrawNow();
        OzmGlClear(kOzmGlColorBufferBit | kOzmGlDepthBufferBit | kOzmGlStencilBufferBit);
        if (g_OzmGlBackEnd.LoadIdentity)
            g_OzmGlBackEnd.LoadIdentity();
        // Set only around this one draw, so the following frames show the pause overlay again.
        skippauseplaneforscreenshot = true;
        camera->RenderScene();
        skippauseplaneforscreenshot = false;
    }
    std::vector<unsigned char> frame = ReadFrame(width, height);
    unsigned char* scaled = ImageScale(frame.data(), width, height, 3, size, rows);
    if (scaled == nullptr)
        return false;
    if (exact) {
        out->assign(scaled, scaled + ImageByteSize(size, rows, 3));
        *outWidth = size;
        *outHeight = rows;
    } else {
        // rows is at most size in this branch, so side equals size and both pictures have rows of
        // the same length. One copy therefore fills the top, and the rest stays grey: 256 x 192
        // leaves 64 grey rows below.
        const int side = size > rows ? size : rows;
        out->assign(ImageByteSize(side, side, 3), 127);
        std::memcpy(out->data(), scaled, ImageByteSize(size, rows, 3));
        *outWidth = side;
        *outHeight = side;
    }
    delete[] scaled;
    return true;
}

// An absolute folder path without a ".." part.
bool IsPlainAbsoluteFolder(const char* folder) {
    if (folder == nullptr || folder[0] != '/')
        return false;
    for (const char* part = folder + 1;;) {
        const size_t length = std::strcspn(part, "/");
        if (length == 2 && part[0] == '.' && part[1] == '.')
            return false;
        if (part[length] == '\0')
            return true;
        part += length + 1;
    }
}

}  // namespace

void OzmSaveGameSnapshot(char* name, int size, bool exact) {
    char file[1024];
    if (!OzmSnapshotFileName(name, &s_nSaveGameCounter, file, sizeof file))
        return;
    std::vector<unsigned char> picture;
    int width = 0, height = 0;
    if (RenderSaveGamePicture(size, exact, nullptr, &picture, &width, &height))
        ImageWriteTGA(file, width, height, 3, picture.data(), true);
}

int OzmSaveGameSnapshotInFolder(const char* folder, const char* name, int size, bool exact, COzmCamera* camera) {
    // The name has to be a single part, so the file lands directly in folder. Null, empty and
    // "NULL" are refused because they would otherwise turn into a numbered name.
    if (!IsPlainAbsoluteFolder(folder) || name == nullptr || name[0] == '\0' || std::strcmp(name, "NULL") == 0 ||
        std::strpbrk(name, "/\\") != nullptr || !IsPlainRelativePath(name))
        return 0;
    char file[1024];
    // Only fills the parameter: the names that would draw a number have been refused above.
    int counter = 0;
    if (!OzmSnapshotFileName(name, &counter, file, sizeof file))
        return 0;
    std::string path(folder);
    // The folder starts with '/', so path is not empty and back() is valid.
    if (path.back() != '/')
        path += '/';
    path += file;
    std::vector<unsigned char> picture;
    int width = 0, height = 0;
    // A size outside 1 to 4096 also ends here with -1.
    if (!RenderSaveGamePicture(size, exact, camera, &picture, &width, &height))
        return -1;
    return ImageWriteTGAFile(path.c_str(), width, height, 3, picture.data(), true) ? 1 : 0;
}
