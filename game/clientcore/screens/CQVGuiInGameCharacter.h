#pragma once
// The character sheet, screen 2 of the top menu. Its controls and behaviour are not built
// yet: the panel loads its layout "charrec_p" and does nothing else.
#include "CQVGuiPanel.h"

class CQVGuiInGameCharacter : public CQVGuiPanel {
public:
    explicit CQVGuiInGameCharacter(CQVGuiManager* manager);
    ~CQVGuiInGameCharacter() override;
};
