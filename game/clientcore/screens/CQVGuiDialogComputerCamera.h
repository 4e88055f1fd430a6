#pragma once
// The computer conversation panel of a remote camera. Its controls and behaviour are not built
// yet: the panel loads its layout "computercam_p" and does nothing else.
#include "CQVGuiPanel.h"

class CQVGuiDialogComputerCamera : public CQVGuiPanel {
public:
    explicit CQVGuiDialogComputerCamera(CQVGuiManager* manager);
    ~CQVGuiDialogComputerCamera() override;
};
