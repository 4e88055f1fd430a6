#include "CQVGuiMainInterface.h"

#include "CResRef.h"

CQVGuiMainInterface::CQVGuiMainInterface(CQVGuiManager* manager) : CQVGuiPanel(manager) {
    StartLoadFromLayout(CResRef("mipc28x6_p"), 1, 1);
    StopLoadFromLayout();
}

CQVGuiMainInterface::~CQVGuiMainInterface() = default;
