// Loads each input as a GUI layout for a small screen, then draws it into
// the recording layer, walks every pad move from every control and hit-tests
// a grid of points.
#include <cstddef>
#include <cstdint>
#include <string>

#include "CQVGuiManager.h"
#include "GuiLayoutScreen.h"
#include "GuiRecordingLayer.h"
#include "LayoutWriter.h"
#include "OzmGlobals.h"

namespace {

struct World {
    World() {
        g_nScreenWidth = 800;
        g_nScreenHeight = 600;
        manager.SetSize(800, 600);
        layer.m_bRecord = false;
        for (const char* texture : {"crn", "edg", "fil"})
            layer.SetTexture(texture, 3, 5);
    }
    qeltest::GuiLayoutSource source;
    qeltest::GuiRecordingLayer layer;
    CQVGuiManager manager;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World* world = new World();
    if (!world->source.Put("fuzz_p", std::string(reinterpret_cast<const char*>(data), size)))
        return 0;
    FuzzScreen screen(&world->manager);
    screen.Draw(0.1f);
    for (int i = 0; i < screen.GetControlCount(); ++i) {
        CQVGuiControl* control = screen.GetControl(i);
        if (control == nullptr)
            continue;
        for (int event : {47, 48, 49, 50}) {
            screen.SetActiveControl(control);
            screen.HandleInputEvent(event, 1);
        }
        control->GetSelectableParent();
    }
    for (int y = 0; y <= 600; y += 50)
        for (int x = 0; x <= 800; x += 50)
            screen.HitCheckMouse(x, y);
    screen.SetActiveControl(nullptr);
    return 0;
}
