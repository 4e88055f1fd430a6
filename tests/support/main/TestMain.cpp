// The main of every test program: quiet, device-free defaults for the
// platform layer unless the caller set them, then GoogleTest.
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    setenv("ALSOFT_DRIVERS", "null", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("PVX_MSGBOX", "auto", 0);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
