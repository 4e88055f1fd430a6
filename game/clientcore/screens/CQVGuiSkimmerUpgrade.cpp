#include "CQVGuiSkimmerUpgrade.h"

#include "CResRef.h"

CQVGuiSkimmerUpgrade::CQVGuiSkimmerUpgrade(CQVGuiManager* manager) : CQVGuiPanel(manager) {
    StartLoadFromLayout(CResRef("skimmerupgrade_p"), 1, 1);
    StopLoadFromLayout();
}

CQVGuiSkimmerUpgrade::~CQVGuiSkimmerUpgrade() = default;
