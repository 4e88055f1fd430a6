#pragma once
// The equipment screen, screen 0 of the top menu. Its controls and behaviour are not built
// yet: the panel loads its layout "equip_p" and does nothing else.
#include "CQVGuiPanel.h"

class CQVGuiInGameEquip : public CQVGuiPanel {
public:
    explicit CQVGuiInGameEquip(CQVGuiManager* manager);
    ~CQVGuiInGameEquip() override;
};
