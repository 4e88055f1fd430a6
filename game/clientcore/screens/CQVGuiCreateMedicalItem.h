#pragma once
// The medical-item workbench screen. Its controls and behaviour are not built
// yet: the panel loads its layout "medical_p" and does nothing else.
#include "CQVGuiPanel.h"

class CQVGuiCreateMedicalItem : public CQVGuiPanel {
public:
    explicit CQVGuiCreateMedicalItem(CQVGuiManager* manager);
    ~CQVGuiCreateMedicalItem() override;
};
