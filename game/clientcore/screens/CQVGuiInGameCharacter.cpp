#include "CQVGuiInGameCharacter.h"

#include "CResRef.h"

CQVGuiInGameCharacter::CQVGuiInGameCharacter(CQVGuiManager* manager) : CQVGuiPanel(manager) {
    StartLoadFromLayout(CResRef("charrec_p"), 1, 1);
    StopLoadFromLayout();
}

CQVGuiInGameCharacter::~CQVGuiInGameCharacter() = default;
