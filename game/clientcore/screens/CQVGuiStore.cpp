#include "CQVGuiStore.h"

#include "CResRef.h"

CQVGuiStore::CQVGuiStore(CQVGuiManager* manager) : CQVGuiPanel(manager) {
    StartLoadFromLayout(CResRef("store_p"), 1, 1);
    StopLoadFromLayout();
}

CQVGuiStore::~CQVGuiStore() = default;
