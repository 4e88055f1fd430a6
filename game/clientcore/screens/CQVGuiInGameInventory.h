#pragma once
// The inventory screen, screen 1 of the top menu. Its controls and behaviour are not built
// yet: the panel loads its layout "inventory_p" and does nothing else.
#include "CQVGuiPanel.h"

class CQVGuiInGameInventory : public CQVGuiPanel {
public:
    explicit CQVGuiInGameInventory(CQVGuiManager* manager);
    ~CQVGuiInGameInventory() override;
};
