// Loads each input as a GUI layout for a small screen, then draws it into
// the recording layer, walks every pad move from every control and hit-tests
// a grid of points; fills the screen's list with rows shaped like its
// prototype item and scrolls, pages and drags it, steps the slider and types
// into the edit box.
#include <cstddef>
#include <cstdint>
#include <string>

#include "../common/FuzzScratch.h"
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

// Rows as tall as the prototype item (or 20), a walk through every list
// event, the mouse pressed and dragged on the list's bar, and slider and
// edit-box input.
void ExerciseValueControls(World* world, FuzzScreen& screen) {
    const CQVGuiControl* proto = screen.list.m_pProtoItem;
    const int height = proto != nullptr ? proto->GetExtent().m_nHeight : 20;
    CQVGuiControl* rows[5];
    for (CQVGuiControl*& row : rows) {
        row = new CQVGuiButton();
        row->SetExtent(CQVGuiExtent(0, 0, 50, height));
    }
    screen.list.AddControls(rows, 5, 1, 0, 0);
    for (int event : {50, 50, 49, 500, 501, 507, 508, 509, 510, 61, 62, 39})
        screen.list.HandleInputEvent(event, 1);
    const CQVGuiExtent& bar = screen.list.m_cScrollBar.GetExtent();
    world->manager.HandleMouseMove(bar.m_nLeft + bar.m_nWidth / 2, bar.m_nTop + bar.m_nHeight / 2);
    screen.list.HandleLMouseDown();
    screen.list.HandleMouseCapturedMovement(bar.m_nLeft, bar.m_nTop + bar.m_nHeight);
    screen.list.Draw(0.7f);
    screen.list.HandleMouseMove();
    screen.list.HandleLMouseUp();
    screen.list.ClearItems();
    for (int event : {47, 48, 49, 50, 500, 501})
        screen.slider.HandleInputEvent(event, 1);
    screen.slider.HandleLMouseDown();
    screen.slider.HandleMouseCapturedMovement(400, 300);
    world->manager.ReleaseMouse(&screen.slider);
    screen.progress.SetCurValue(screen.progress.GetMaxValue() / 2);
    screen.reveal.SetCurValue(1);
    for (int key : {int{'a'}, int{'/'}, 8, 28, 31, 13, 27})
        screen.edit.HandleKeyPress(key);
    screen.Draw(0.1f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World* world = qelfuzz::DeletedAtExit(new World());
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
    ExerciseValueControls(world, screen);
    screen.SetActiveControl(nullptr);
    return 0;
}
