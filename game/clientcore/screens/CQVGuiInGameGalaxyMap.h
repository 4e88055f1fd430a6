#pragma once
// The galaxy map. Its controls and behaviour are not built
// yet: the panel loads its layout "galaxymap_p" and does nothing else.
#include "CQVGuiPanel.h"

class CQVGuiInGameGalaxyMap : public CQVGuiPanel {
public:
    explicit CQVGuiInGameGalaxyMap(CQVGuiManager* manager);
    ~CQVGuiInGameGalaxyMap() override;
};
