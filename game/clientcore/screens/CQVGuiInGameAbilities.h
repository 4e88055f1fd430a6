#pragma once
// The abilities screen, screen 3 of the top menu. Its controls and behaviour are not built
// yet: the panel loads its layout "abilities_p" and does nothing else.
#include "CQVGuiPanel.h"

class CQVGuiInGameAbilities : public CQVGuiPanel {
public:
    explicit CQVGuiInGameAbilities(CQVGuiManager* manager);
    ~CQVGuiInGameAbilities() override;
};
