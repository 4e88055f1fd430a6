/*
 * Takes a screenshot through the real client frame and checks the TGA file byte by byte. The test
 * occupies three file names, sends the screenshot key, clears the frame buffer to green and runs
 * one frame, which should write the next free name.
 */
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "ClientFrameWorld.h"
#include "DeviceGlTest.h"
#include "OzmGL.h"
#include "OzmImage.h"
#include "PVXPaths.h"
#include "TempDir.h"

namespace {

using clientframetest::ClientFrameWorld;

std::string ShotPath(const char* name) {
    std::string real;
    EXPECT_TRUE(PVX::TranslatePath(ImageTGAPath(name).c_str(), real));
    return real;
}

class ScreenshotGlTest : public DeviceGlTest {
protected:
    qeltest::IsolatedEnvironment m_env;
};

// The screenshot key picks the name after the three taken; the frame reads
// the frame buffer into it.
TEST_F(ScreenshotGlTest, TheNextFreeNameGetsTheFrameAsATgaFile) {
    COzmInternalGL* device = Start();
    ASSERT_NE(device, nullptr);
    auto world = std::make_unique<ClientFrameWorld>();
    for (const char* taken : {"M2_00000.tga", "M2_00001.tga", "M2_00002.tga"}) {
        std::filesystem::create_directories(std::filesystem::path(ShotPath(taken)).parent_path());
        std::ofstream(ShotPath(taken)) << "taken";
    }
    // The key only asks for the shot; the file is written during Frame, so the clear can still
    // follow.
    world->App()->HandleInputEvent(80, 1);
    OzmGlViewport(0, 0, 640, 480);
    OzmGlClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    OzmGlClear(kOzmGlColorBufferBit);
    world->Frame(0.02);
    EXPECT_EQ(world->App()->m_bScreenshotPending, 0);
    std::ifstream in(ShotPath("M2_00003.tga"), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string tga = bytes.str();
    // An 18-byte header and three bytes per pixel: 18 + 921600 = 921618, with nothing after the
    // pixels.
    ASSERT_EQ(tga.size(), 18u + 640u * 480u * 3u);
    EXPECT_EQ(tga[2], 2) << "uncompressed true colour";
    // TGA stores sizes low byte first: 640 is 0x80, 0x02. The casts stop 0x80 from turning
    // negative.
    EXPECT_EQ(static_cast<unsigned char>(tga[12]) | static_cast<unsigned char>(tga[13]) << 8, 640);
    EXPECT_EQ(static_cast<unsigned char>(tga[14]) | static_cast<unsigned char>(tga[15]) << 8, 480);
    EXPECT_EQ(tga[16], 24);
    // Blue, green, red.
    EXPECT_EQ(static_cast<unsigned char>(tga[18]), 0);
    EXPECT_EQ(static_cast<unsigned char>(tga[19]), 255);
    EXPECT_EQ(static_cast<unsigned char>(tga[20]), 0);
    // The client goes while the device is still up, in reverse order of their making.
    world.reset();
    device->ShutDown(0, 1);
}

}  // namespace
