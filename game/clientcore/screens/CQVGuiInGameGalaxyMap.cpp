#include "CQVGuiInGameGalaxyMap.h"

#include "CResRef.h"

CQVGuiInGameGalaxyMap::CQVGuiInGameGalaxyMap(CQVGuiManager* manager) : CQVGuiPanel(manager) {
    StartLoadFromLayout(CResRef("galaxymap_p"), 1, 1);
    StopLoadFromLayout();
}

CQVGuiInGameGalaxyMap::~CQVGuiInGameGalaxyMap() = default;
