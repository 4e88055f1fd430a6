#include "CQVGuiInGameAreaTransition.h"

#include "CResRef.h"

CQVGuiInGameAreaTransition::CQVGuiInGameAreaTransition(CQVGuiManager* manager) : CQVGuiPanel(manager) {
    StartLoadFromLayout(CResRef("areatrans_p"), 1, 1);
    StopLoadFromLayout();
}

CQVGuiInGameAreaTransition::~CQVGuiInGameAreaTransition() = default;
