#include "CQVGuiCreateMedicalItem.h"

#include "CResRef.h"

CQVGuiCreateMedicalItem::CQVGuiCreateMedicalItem(CQVGuiManager* manager) : CQVGuiPanel(manager) {
    StartLoadFromLayout(CResRef("medical_p"), 1, 1);
    StopLoadFromLayout();
}

CQVGuiCreateMedicalItem::~CQVGuiCreateMedicalItem() = default;
