#pragma once
#include "CQVGuiPanel.h"

// The load-screen panel. Its layout ("loadscreen_p") and controls come with
// the in-game screens; until then it shows nothing.
class CQVGuiLoadScreen : public CQVGuiPanel {
public:
    explicit CQVGuiLoadScreen(CQVGuiManager* manager) : CQVGuiPanel(manager) {}
};
