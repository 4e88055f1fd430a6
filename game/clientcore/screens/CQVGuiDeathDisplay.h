#pragma once
// The death display. Its controls and behaviour are not built
// yet: the panel loads its layout "gameover_p" and does nothing else.
#include "CQVGuiPanel.h"

class CQVGuiDeathDisplay : public CQVGuiPanel {
public:
    explicit CQVGuiDeathDisplay(CQVGuiManager* manager);
    ~CQVGuiDeathDisplay() override;
};
