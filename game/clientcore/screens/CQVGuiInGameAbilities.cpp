#include "CQVGuiInGameAbilities.h"

#include "CResRef.h"

CQVGuiInGameAbilities::CQVGuiInGameAbilities(CQVGuiManager* manager) : CQVGuiPanel(manager) {
    StartLoadFromLayout(CResRef("abilities_p"), 1, 1);
    StopLoadFromLayout();
}

CQVGuiInGameAbilities::~CQVGuiInGameAbilities() = default;
