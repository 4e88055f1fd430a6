// Reads the input as the GUI state file a game writes for a watcher
// outside, then asks what the outside road asks of it: the panel on top,
// the draw order, a control and an object by tag, and the readability
// check over a small screen.
#include <cstdint>
#include <string>

#include "GuiState.h"
#include "LayoutCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    outside::GuiState state;
    if (!state.Parse(std::string(reinterpret_cast<const char*>(data), size)))
        return 0;
    if (state.objects.size() > outside::GuiState::kMaxObjects)
        __builtin_trap();
    for (const outside::SceneObject& object : state.objects)
        if (object.tag.empty() || object.tag.size() > outside::GuiState::kMaxTag ||
            state.FindObject(object.tag) == nullptr)
            __builtin_trap();
    const std::string top = state.TopLayout();
    if (state.DrawOrder().size() != state.panels.size())
        __builtin_trap();
    state.FindControl(top, "BTN_OK");
    outside::Screen screen;
    screen.width = 64;
    screen.height = 48;
    screen.rgb.assign(static_cast<size_t>(screen.width) * screen.height * 3, 40);
    outside::CheckLayout(state, screen);
    return 0;
}
