#include "CQVGuiDialogCinematic.h"

#include "CResRef.h"

CQVGuiDialogCinematic::CQVGuiDialogCinematic(CQVGuiManager* manager) : CQVGuiPanel(manager) {
    StartLoadFromLayout(CResRef("dialog_p"), 1, 1);
    StopLoadFromLayout();
}

CQVGuiDialogCinematic::~CQVGuiDialogCinematic() = default;
