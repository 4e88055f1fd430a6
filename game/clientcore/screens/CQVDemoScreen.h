#pragma once
// The demo screen. Its controls and behaviour are not built
// yet: the panel loads its layout "demo_p" and does nothing else.
#include "CQVGuiPanel.h"

class CQVDemoScreen : public CQVGuiPanel {
public:
    explicit CQVDemoScreen(CQVGuiManager* manager);
    ~CQVDemoScreen() override;
};
