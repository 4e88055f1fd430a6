// The game program: the platform runtime's entry with the game's WinMain.
#include <cstdlib>

#include "ExitRequests.h"
#include "MacMain.h"
#include "WinMain.h"

namespace {

// Without a display server, SDL's offscreen driver still gives windows
// OpenGL contexts (through EGL).
void ChooseVideoDriver() {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const bool haveDisplay =
        (display != nullptr && *display != '\0') || (wayland != nullptr && *wayland != '\0');
    if (!haveDisplay && std::getenv("SDL_VIDEODRIVER") == nullptr)
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
}

}  // namespace

int main(int argc, char** argv) {
    ChooseVideoDriver();
    ExitRequests::Install();
    return MacMain(argc, argv, WinMain);
}
