#include "CQVGuiContainer.h"

#include "CResRef.h"

CQVGuiContainer::CQVGuiContainer(CQVGuiManager* manager) : CQVGuiPanel(manager) {
    StartLoadFromLayout(CResRef("container_p"), 1, 1);
    StopLoadFromLayout();
}

CQVGuiContainer::~CQVGuiContainer() = default;
