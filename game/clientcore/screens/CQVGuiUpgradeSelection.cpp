#include "CQVGuiUpgradeSelection.h"

#include "CResRef.h"

CQVGuiUpgradeSelection::CQVGuiUpgradeSelection(CQVGuiManager* manager) : CQVGuiPanel(manager) {
    StartLoadFromLayout(CResRef("upgradesel_p"), 1, 1);
    StopLoadFromLayout();
}

CQVGuiUpgradeSelection::~CQVGuiUpgradeSelection() = default;
