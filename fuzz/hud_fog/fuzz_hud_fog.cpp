// Draws the HUD's minimap (demo layout) from each input as an area map: a
// header of grid width and height, zoom, leader place and camera rotation,
// then the explored words, however few the input holds. The words come
// from saves, so the grid and the words need not agree.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "../common/FuzzScratch.h"
#include "CGuiInGame.h"
#include "CQVGuiMainInterface.h"
#include "CQVGuiMainInterfaceServices.h"
#include "CQVGuiManager.h"
#include "DemoGui.h"
#include "GuiRecordingLayer.h"
#include "LayoutWriter.h"
#include "OzmGlobals.h"

namespace {

CQVGuiHudMap s_cFogMap;
std::vector<uint32_t> s_aFogWords;

struct FogWorld {
    FogWorld() {
        g_nScreenWidth = 800;
        g_nScreenHeight = 600;
        manager.SetSize(800, 600);
        layer.m_bRecord = false;
        source.Put("mipc28x6_p", demodata::DemoGuiLayoutBytes("mipc28x6_p"));
        CQVGuiMainInterfaceServices s;
        s.GetPlayerCharacterId = [] { return uint64_t{0x80000001}; };
        s.GetMap = [](CQVGuiHudMap* out) {
            *out = s_cFogMap;
            out->m_pExplored = s_aFogWords.empty() ? nullptr : s_aFogWords.data();
            out->m_nWords = static_cast<int32_t>(s_aFogWords.size());
            return 1;
        };
        g_cQVGuiMainInterfaceServices = s;
        hud = new CQVGuiMainInterface(&manager);
        hud->SetInGameGui(&gui);
        gui.SetMainInterface(hud);
    }
    qeltest::GuiLayoutSource source;
    qeltest::GuiRecordingLayer layer;
    CQVGuiManager manager;
    CGuiInGame gui{&manager};
    CQVGuiMainInterface* hud = nullptr;
};

template <typename T>
T FogRead(const uint8_t*& data, size_t& size) {
    T value{};
    if (size >= sizeof(T)) {
        std::memcpy(&value, data, sizeof(T));
        data += sizeof(T);
        size -= sizeof(T);
    }
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FogWorld* world = qelfuzz::DeletedAtExit(new FogWorld());
    CQVGuiHudMap map;
    map.m_bHasData = 1;
    map.m_nGridWidth = FogRead<int32_t>(data, size);
    map.m_nGridHeight = FogRead<int32_t>(data, size);
    map.m_fZoom = FogRead<float>(data, size);
    map.m_bHasLeader = 1;
    map.m_fLeaderX = FogRead<float>(data, size);
    map.m_fLeaderY = FogRead<float>(data, size);
    map.m_fArrowRotation = FogRead<float>(data, size);
    map.m_szModule = "demo";
    s_cFogMap = map;
    s_aFogWords.assign(size / 4, 0u);
    if (!s_aFogWords.empty())
        std::memcpy(s_aFogWords.data(), data, s_aFogWords.size() * 4);
    world->hud->m_bMapInitialized = 0;
    world->hud->DrawMap(0.016f);
    return 0;
}
