#include "CQVGuiInGameMap.h"

#include "CResRef.h"

int g_bShowFogOfWar = 1;

CQVGuiInGameMap::CQVGuiInGameMap(CQVGuiManager* manager) : CQVGuiPanel(manager) {
    StartLoadFromLayout(CResRef("map_p"), 1, 1);
    StopLoadFromLayout();
}

CQVGuiInGameMap::~CQVGuiInGameMap() = default;
