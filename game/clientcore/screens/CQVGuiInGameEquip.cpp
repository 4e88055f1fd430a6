#include "CQVGuiInGameEquip.h"

#include "CResRef.h"

CQVGuiInGameEquip::CQVGuiInGameEquip(CQVGuiManager* manager) : CQVGuiPanel(manager) {
    StartLoadFromLayout(CResRef("equip_p"), 1, 1);
    StopLoadFromLayout();
}

CQVGuiInGameEquip::~CQVGuiInGameEquip() = default;
