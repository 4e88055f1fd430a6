// Serves each input as the GUI sound table "guisounds", loads the GUI
// manager's sounds from it and plays every index, in and out of range.
#include <cstddef>
#include <cstdint>
#include <string>

#include "../common/FuzzScratch.h"
#include "CQVGuiManager.h"
#include "CQelResMan.h"
#include "CRes.h"
#include "GuiRecordingLayer.h"
#include "LayoutWriter.h"

namespace {

struct World {
    qeltest::GuiLayoutSource source;
    qeltest::GuiRecordingLayer layer;
    CQVGuiManager manager;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World* world = qelfuzz::DeletedAtExit(new World());
    if (!world->source.PutFile("guisounds.2da", std::string(reinterpret_cast<const char*>(data), size)))
        return 0;
    g_pQelResMan->UpdateResourceDirectory("GUITEST:");
    if (CRes* res = g_pQelResMan->GetResObject(CResRef("guisounds"), 2017))
        res->Dump();
    CQVGuiManager& manager = world->manager;
    manager.LoadGuiSounds();
    for (int index = -2; index <= 130; ++index)
        manager.PlayGuiSound(index);
    manager.PlayGuiSound(255);
    manager.UnloadGuiSounds();
    return 0;
}
