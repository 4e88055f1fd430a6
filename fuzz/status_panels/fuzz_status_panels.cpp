// Builds the status summary, bark bubble, area-transition prompt and death
// display on each input as their layouts, then runs them: every summary row
// with long texts, a bark with position overrides drawn to its end, the
// prompt's grey and healthy draws, and the death display's delay and
// choices; then a new panel size.
#include <cstddef>
#include <cstdint>
#include <string>

#include "../common/FuzzScratch.h"
#include "CGuiInGame.h"
#include "CQVGuiBarkBubble.h"
#include "CQVGuiDeathDisplay.h"
#include "CQVGuiInGameAreaTransition.h"
#include "CQVGuiManager.h"
#include "CQVGuiStatusSummary.h"
#include "CStatusSummary.h"
#include "GuiRecordingLayer.h"
#include "LayoutWriter.h"
#include "OzmGlobals.h"

namespace {

// Runs four in-game panels one after another on a shared manager. Each input's bytes are stored
// under all four layout names, so every panel meets the same layout, and a refused store ends the
// input before any panel exists. The world is built on the first call only, so whatever the
// manager keeps carries over to the next input. Its manager is declared last and so is destroyed
// first, while the layer and source still exist.
struct StatusPanelsWorld {
    StatusPanelsWorld() {
        g_nScreenWidth = 800;
        g_nScreenHeight = 600;
        manager.SetSize(800, 600);
        layer.m_bRecord = false;
        layer.SetTexture("fil", 3, 5);
    }
    qeltest::GuiLayoutSource source;
    qeltest::GuiRecordingLayer layer;
    CQVGuiManager manager;
};

void RunSummary(CQVGuiManager& manager) {
    auto* summary = new CQVGuiStatusSummary(&manager);
    CStatusSummary& r = summary->m_cStatus;
    r.m_nFlags = 0x7FF;
    r.m_nLightShift = 255;
    r.m_nDarkShift = 3;
    // The lowest int32 is written as a subtraction because 2147483648 does not fit an int. INFGAIN
    // is replaced afterwards, so its -1 must stay below this loop.
    for (int32_t& value : r.m_nValues)
        value = -2147483647 - 1;
    r.m_nValues[CQVGuiStatusSummary::INFGAIN] = -1;
    summary->AddCredits(2147483647);
    summary->AddAlignmentShift(-128);
    manager.AddPanel(summary, CQVGuiManager::kAddModal, 0);
    summary->Draw(0.1f);
    summary->HandleInputEvent(39, 1);
    manager.Update(0.1f);
    summary->DisplayStatus();
    delete summary;
}

void RunBark(CQVGuiManager& manager) {
    auto* bubble = new CQVGuiBarkBubble(&manager);
    // Only 647 below the largest int, so adding a screen width of 800 to this override would
    // overflow it.
    bubble->m_nXOverride = 2147483000;
    bubble->m_nYOverride = -2147483000;
    bubble->SetBark(0x7F000000, CQelString(std::string(300, 'w').c_str()), CQelString("nosuchvo"), 1);
    manager.AddPanel(bubble, CQVGuiBarkBubble::kAddFlags, 0);
    // The steps add up to 42.2 seconds, with one more short draw after the 40-second jump.
    for (float dt : {0.1f, 2.0f, 40.0f, 0.1f})
        bubble->Draw(dt);
    bubble->Pause();
    bubble->Resume();
    bubble->StopBark(1);
    manager.Update(0.1f);
    delete bubble;
}

void RunPrompt(CQVGuiManager& manager) {
    auto* prompt = new CQVGuiInGameAreaTransition(&manager);
    prompt->SetTransitionObject(0x80000001, Vector(1.0f, 2.0f, 3.0f));
    manager.AddPanel(prompt, 0, 0);
    prompt->Draw(0.1f);
    manager.RemovePanel(prompt);
    delete prompt;
}

void RunDeath(CQVGuiManager& manager) {
    auto* death = new CQVGuiDeathDisplay(&manager);
    manager.AddPanel(death, CQVGuiManager::kAddModal, 0);
    // Quit is pressed before any time has been drawn, the other two choices after 0.6 seconds.
    death->OnQuitPressed(nullptr);
    death->Draw(0.6f);
    death->OnLastSavePressed(nullptr);
    death->OnLoadGamePressed(nullptr);
    death->HandleInputEvent(41, 1);
    manager.RemovePanel(death);
    delete death;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static StatusPanelsWorld* world = qelfuzz::DeletedAtExit(new StatusPanelsWorld());
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    for (const char* name : {"statussummary_p", "barkbubble_p", "areatrans_p", "gameover_p"}) {
        if (!world->source.Put(name, bytes))
            return 0;
    }
    RunSummary(world->manager);
    RunBark(world->manager);
    RunPrompt(world->manager);
    RunDeath(world->manager);
    world->manager.ReloadPanels(1280, 720);
    // Puts back the size the constructor set, so the next input starts at 800 by 600 again.
    world->manager.ReloadPanels(800, 600);
    return 0;
}
