#include <gtest/gtest.h>

#include <cstdlib>

#include "PVXGPUProbe.h"
#include "PVXSDL.h"

namespace {

// A display is named but SDL's dummy driver draws nowhere: the switch must
// see that and probe nothing. A probe there could make no OpenGL context and
// would end the program through the fatal alert with exit code 1.
TEST(GpuSwitchDeathTest, SkippedWithoutADisplay) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process: SDL not yet started
    EXPECT_EXIT(
        {
            setenv("DISPLAY", ":99", 1);
            setenv("SDL_VIDEODRIVER", "dummy", 1);
            setenv("PVX_MSGBOX", "auto", 1);
            PVX::SDL::Init();
            if (!PVX::GPU::IsHeadless())
                std::exit(2);
            PVX_TriggerGPUSwitch();
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
