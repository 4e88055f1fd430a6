#pragma once
// The area-transition prompt. Its controls and behaviour are not built
// yet: the panel loads its layout "areatrans_p" and does nothing else.
#include "CQVGuiPanel.h"

class CQVGuiInGameAreaTransition : public CQVGuiPanel {
public:
    explicit CQVGuiInGameAreaTransition(CQVGuiManager* manager);
    ~CQVGuiInGameAreaTransition() override;
};
