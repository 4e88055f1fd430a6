#include "CQVGuiDialogComputerCamera.h"

#include "CResRef.h"

CQVGuiDialogComputerCamera::CQVGuiDialogComputerCamera(CQVGuiManager* manager) : CQVGuiPanel(manager) {
    StartLoadFromLayout(CResRef("computercam_p"), 1, 1);
    StopLoadFromLayout();
}

CQVGuiDialogComputerCamera::~CQVGuiDialogComputerCamera() = default;
