#pragma once
// The in-game options screen, screen 7 of the top menu. Its controls and behaviour are not built
// yet: the panel loads its layout "optionsingame_p" and does nothing else.
#include "CQVGuiPanel.h"

class CQVGuiInGameOptions : public CQVGuiPanel {
public:
    explicit CQVGuiInGameOptions(CQVGuiManager* manager);
    ~CQVGuiInGameOptions() override;
};
