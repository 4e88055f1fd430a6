#pragma once
// The item upgrade workbench screen. Its controls and behaviour are not built
// yet: the panel loads its layout "upgradesel_p" and does nothing else.
#include "CQVGuiPanel.h"

class CQVGuiUpgradeSelection : public CQVGuiPanel {
public:
    explicit CQVGuiUpgradeSelection(CQVGuiManager* manager);
    ~CQVGuiUpgradeSelection() override;
};
