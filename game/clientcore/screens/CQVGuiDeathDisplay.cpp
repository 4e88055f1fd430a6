#include "CQVGuiDeathDisplay.h"

#include "CResRef.h"

CQVGuiDeathDisplay::CQVGuiDeathDisplay(CQVGuiManager* manager) : CQVGuiPanel(manager) {
    StartLoadFromLayout(CResRef("gameover_p"), 1, 1);
    StopLoadFromLayout();
}

CQVGuiDeathDisplay::~CQVGuiDeathDisplay() = default;
