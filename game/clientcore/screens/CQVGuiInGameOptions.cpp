#include "CQVGuiInGameOptions.h"

#include "CResRef.h"

CQVGuiInGameOptions::CQVGuiInGameOptions(CQVGuiManager* manager) : CQVGuiPanel(manager) {
    StartLoadFromLayout(CResRef("optionsingame_p"), 1, 1);
    StopLoadFromLayout();
}

CQVGuiInGameOptions::~CQVGuiInGameOptions() = default;
