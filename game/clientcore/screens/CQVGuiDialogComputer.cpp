#include "CQVGuiDialogComputer.h"

#include "CResRef.h"

CQVGuiDialogComputer::CQVGuiDialogComputer(CQVGuiManager* manager) : CQVGuiPanel(manager) {
    StartLoadFromLayout(CResRef("computer_p"), 1, 1);
    StopLoadFromLayout();
}

CQVGuiDialogComputer::~CQVGuiDialogComputer() = default;
