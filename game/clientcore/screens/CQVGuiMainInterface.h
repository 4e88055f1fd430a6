#pragma once
// The HUD. Its controls and behaviour are not built yet: the
// panel loads its layout "mipc28x6_p" and does nothing else.
#include "CQVGuiPanel.h"

class CQVGuiMainInterface : public CQVGuiPanel {
public:
    explicit CQVGuiMainInterface(CQVGuiManager* manager);
    ~CQVGuiMainInterface() override;
};
