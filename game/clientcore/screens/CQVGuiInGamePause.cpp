#include "CQVGuiInGamePause.h"

#include "CResRef.h"

CQVGuiInGamePause::CQVGuiInGamePause(CQVGuiManager* manager) : CQVGuiPanel(manager) {
    StartLoadFromLayout(CResRef("pause_p"), 1, 1);
    StopLoadFromLayout();
}

CQVGuiInGamePause::~CQVGuiInGamePause() = default;
