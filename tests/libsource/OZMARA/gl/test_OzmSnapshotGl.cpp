/*
 * Clears the frame buffer to red, takes a snapshot and checks the size and first pixel of the TGA
 * file it wrote.
 */
#include <cstdio>
#include <string>

#include "OzmGL.h"
#include "OzmSnapshot.h"
#include "PVXFiles.h"

#include "DeviceGlTest.h"

namespace {

class OzmSnapshotGlTest : public DeviceGlTest {};

TEST_F(OzmSnapshotGlTest, ReadsTheFrameBufferIntoATgaFile) {
    COzmInternalGL* device = Start();
    ASSERT_NE(device, nullptr);
    OzmGlViewport(0, 0, 640, 480);
    OzmGlClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    OzmGlClear(kOzmGlColorBufferBit);
    char name[] = "qeltest_gl_shot";
    OzmSnapshot(name);
    const char* path = "{kApplicationSupportFolderType}\\qeltest_gl_shot.tga";
    std::string bytes;
    if (FILE* f = PVX_fopen(path, "rb")) {
        char buffer[4096];
        size_t n = 0;
        // fread returns 0 at the end of the file, which ends the loop.
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            bytes.append(buffer, n);
        std::fclose(f);
    }
    PVX_remove(path);
    // An 18-byte TGA header and 640 x 480 pixels of three bytes make 921618 bytes; the assertion
    // also guards the indexing below.
    ASSERT_EQ(bytes.size(), 18u + 640u * 480u * 3u);
    // Stored blue, green, red.
    EXPECT_EQ(static_cast<unsigned char>(bytes[18]), 0);
    EXPECT_EQ(static_cast<unsigned char>(bytes[19]), 0);
    EXPECT_EQ(static_cast<unsigned char>(bytes[20]), 255);
    device->ShutDown(0, 1);
}

}  // namespace
