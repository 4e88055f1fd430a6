#include "CQVGuiInGameInventory.h"

#include "CResRef.h"

CQVGuiInGameInventory::CQVGuiInGameInventory(CQVGuiManager* manager) : CQVGuiPanel(manager) {
    StartLoadFromLayout(CResRef("inventory_p"), 1, 1);
    StopLoadFromLayout();
}

CQVGuiInGameInventory::~CQVGuiInGameInventory() = default;
